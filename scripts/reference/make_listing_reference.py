#!/usr/bin/python3
"""Reference values for the refinement's cycle listings and plot files, computed with numpy.

Run:  /usr/bin/python3 scripts/reference/make_listing_reference.py > tests/data/refinement_listings/listing_reference.txt

Sections:
  rfactor NAME NPTS NPAR     then NPTS lines "mark yobs var ycal back" (mark 0 excluded point,
                             1 no reflection, 2 with reflections) and two lines
                             "all N Rp Rwp Rexp chi2 cRp cRwp cRexp DW" and "bragg ..." with the
                             published definitions of the profile R-factors (w = 1/var, yc the
                             calculated intensity with background, DW the Durbin-Watson statistic
                             of sqrt(w)(yo - yc) over the points of the line; a non-positive N - P gives
                             Rexp, cRexp and chi2 0)
  filter NAME L PTS          then L lines "y" (the profile) and L lines "f": one half of the
                             inverse real FFT of rfft(y zero-filled to M) times the window
                             max(0, 1 - (pts k / m)^2), the highest frequency times
                             max(0, 1 - pts^2 / 4), with m the smallest power of two >= 2L + 2 pts
                             and M = m / 2
  ueigen NAME a b c al be ga b11 b22 b33 b12 b13 b23   (betas x 1e4) then three lines
                             "lambda e1 e2 e3 A B C": numpy.linalg.eigh of U = M B M^T / (2 pi^2) in
                             A^2 (M the orthonormalisation matrix with a along x and c* along z) and
                             the angles in degrees of each axis with a, b and c
All inputs are single-precision numbers printed exactly.
"""
import numpy as np

rng = np.random.default_rng(20261219)


def f32(x):
    return np.asarray(x, dtype=np.float32).astype(np.float64)


def rfactor(name, npts, npar):
    x = np.linspace(10.0, 90.0, npts)
    back = f32(50.0 + 0.2 * x)
    peaks = np.zeros(npts)
    for pos, h in ((25.0, 900.0), (40.0, 400.0), (61.0, 1500.0), (77.0, 300.0)):
        peaks += h * np.exp(-((x - pos) / 0.6) ** 2)
    ycal = f32(back + peaks)
    yobs = f32(np.maximum(rng.poisson(ycal), 1.0))
    var = f32(np.maximum(yobs, 1.0))
    mark = np.where(peaks > 1.0, 2, 1)
    mark[(x > 50.0) & (x < 53.0)] = 0
    print(f"rfactor {name} {npts} {npar}")
    for i in range(npts):
        print(f"{mark[i]} {np.float32(yobs[i])!r} {np.float32(var[i])!r} {np.float32(ycal[i] - back[i])!r} {np.float32(back[i])!r}".replace("np.float32(", "").replace(")", ""))
    for label, sel in (("all", mark > 0), ("bragg", mark == 2)):
        yo, yc, w, b = yobs[sel], ycal[sel], 1.0 / var[sel], back[sel]
        n = yo.size
        dof = n - npar
        rp = 100 * np.sum(np.abs(yo - yc)) / np.sum(yo)
        rwp = 100 * np.sqrt(np.sum(w * (yo - yc) ** 2) / np.sum(w * yo ** 2))
        # A non-positive N - P gives Rexp, cRexp and chi2 0 (the refinement's guard).
        rexp = 100 * np.sqrt(dof / np.sum(w * yo ** 2)) if dof > 0 else 0.0
        chi2 = np.sum(w * (yo - yc) ** 2) / dof if dof > 0 else 0.0
        crp = 100 * np.sum(np.abs(yo - yc)) / np.sum(np.abs(yo - b))
        crwp = 100 * np.sqrt(np.sum(w * (yo - yc) ** 2) / np.sum(w * (yo - b) ** 2))
        crexp = 100 * np.sqrt(dof / np.sum(w * (yo - b) ** 2)) if dof > 0 else 0.0
        d = np.sqrt(w) * (yo - yc)
        dw = np.sum(np.diff(d) ** 2) / np.sum(d ** 2)
        print(f"{label} {n} {rp:.8g} {rwp:.8g} {rexp:.8g} {chi2:.8g} {crp:.8g} {crwp:.8g} {crexp:.8g} {dw:.8g}")


def lowpass(name, length, pts):
    t = np.arange(length)
    y = f32(100.0 + 40.0 * np.sin(t / 7.0) + 25.0 * np.cos(t / 2.3) + rng.normal(0.0, 5.0, length))
    m = 2
    while m < int(2 * length + 2 * pts):
        m *= 2
    mo2 = m // 2
    z = np.zeros(mo2)
    z[:length] = y
    spectrum = np.fft.rfft(z)
    k = np.arange(spectrum.size)
    win = np.maximum(0.0, 1.0 - (pts * k / m) ** 2)
    win[-1] = max(0.0, 1.0 - 0.25 * pts * pts)
    f = 0.5 * np.fft.irfft(spectrum * win, mo2)
    print(f"filter {name} {length} {pts!r}")
    for v in y:
        print(repr(np.float32(v)).replace("np.float32(", "").replace(")", ""))
    for v in f[:length]:
        print(f"{v:.9g}")


def orthonormalisation(a, b, c, al, be, ga):
    al, be, ga = np.radians([al, be, ga])
    ca, cb, cg = np.cos(al), np.cos(be), np.cos(ga)
    sg = np.sin(ga)
    v = np.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
    return np.array([[a, b * cg, c * cb],
                     [0.0, b * sg, c * (ca - cb * cg) / sg],
                     [0.0, 0.0, c * v / sg]])


def ueigen(name, cell, betas):
    cell = f32(cell)
    betas = f32(betas)
    m = orthonormalisation(*cell)
    b11, b22, b33, b12, b13, b23 = betas
    bm = np.array([[b11, b12, b13], [b12, b22, b23], [b13, b23, b33]]) * 1e-4 / (2 * np.pi ** 2)
    u = m @ bm @ m.T
    lam, vec = np.linalg.eigh(u)
    print("ueigen " + name + " " + " ".join(repr(np.float32(x)).replace("np.float32(", "").replace(")", "") for x in list(cell) + list(betas)))
    for k in range(3):
        ang = [np.degrees(np.arccos(np.clip(vec[:, k] @ m[:, j] / np.linalg.norm(m[:, j]), -1, 1))) for j in range(3)]
        print(f"{lam[k]:.9g} {vec[0, k]:.9g} {vec[1, k]:.9g} {vec[2, k]:.9g} {ang[0]:.6f} {ang[1]:.6f} {ang[2]:.6f}")


rfactor("peaks400", 400, 12)
rfactor("peaks150", 150, 30)
lowpass("wave300", 300, 12.0)
lowpass("wave1000", 1000, 40.0)
ueigen("triclinic", (5.1, 6.3, 7.2, 83.0, 97.5, 104.0), (60.0, 45.0, 30.0, 8.0, -5.0, 4.0))
ueigen("monoclinic", (9.4, 5.6, 7.8, 90.0, 113.2, 90.0), (35.0, 90.0, 40.0, 0.0, 12.0, 0.0))
ueigen("orthorhombic", (5.4, 7.6, 5.5, 90.0, 90.0, 90.0), (80.0, 40.0, 70.0, 5.0, 0.0, -6.0))
ueigen("tetragonal", (4.0, 4.0, 9.7, 90.0, 90.0, 90.0), (150.0, 150.0, 30.0, 20.0, 0.0, 0.0))
ueigen("hexagonal", (3.2, 3.2, 5.2, 90.0, 90.0, 120.0), (200.0, 200.0, 60.0, 100.0, 0.0, 0.0))
ueigen("cubic", (8.1, 8.1, 8.1, 90.0, 90.0, 90.0), (30.0, 30.0, 30.0, 0.0, 0.0, 0.0))
