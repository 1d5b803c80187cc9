#!/usr/bin/python3
"""Reference data of the plotter's 2-D detector viewer, computed independently with numpy.

Writes into tests/data/plotter_detector2d/:
  numors/040123      a KE7 omega-scan numor (32 x 32 pixels, 11 frames) with one Gaussian spot
                     placed from a known hkl: the omega of the frame where hkl meets the Ewald
                     sphere and the pixel that sees it come from inverting the frame geometry;
  spot_reference.txt the reciprocal grid (range, steps, divisions) and the volume binned with
                     numpy.histogramdd (edges half a step round each grid point), averaged and
                     filled; the frame sums and the projection of all frames; a line section
                     of the spot's frame by scipy.ndimage.map_coordinates (order 1).

Geometry as the numor is read: flat detector (type 2) at 488 mm with 2 mm pixels, the column
(first pixel index, fastest in a frame) horizontal, the detector centre at (N - 1) / 2 of the
pixel numbers 1 .. N; q = (sin g cos n, cos g cos n - 1, sin n) / lambda turned by omega, chi
and phi into the phi-axis frame, and (h, k, l) = UB^-1 q.

Run: /usr/bin/python3 scripts/reference/gen_detector2d_reference.py
"""
import math
import os

import numpy as np
from scipy import ndimage

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "plotter_detector2d")
NUMOR = 40123
NC = NR = 32
NF = 11
DIST, GAP = 488.0, 2.0
WAVE = 1.2
UB = np.array([[-0.0989455, 0.0045075, -0.1588914],
               [0.0671905, -0.1487497, -0.0460609],
               [-0.1005396, -0.0642365, 0.0607861]])
HKL0 = np.array([1.0, 2.0, -1.0])
PHI = 35.0
ROW_OFFSET = 3.4  # pixels above the centre row where the spot lands
OMEGA_STEP = 0.5
SPOT_FRAME = 6
SECTION = ((5.3, 7.1), (27.6, 20.4))


def phi_vectors(omega, gamma_c, chi, phi):
    """Scattering vectors of all pixels of one frame, shape (NR, NC, 3), row-major [row][col]."""
    col = np.arange(1, NC + 1, dtype=float)[None, :]
    row = np.arange(1, NR + 1, dtype=float)[:, None]
    x = GAP * (0.5 * (NC - 1) - col) + 0.0 * row
    y = DIST + 0.0 * x
    z = GAP * (row - 0.5 * (NR - 1)) + 0.0 * col
    g = np.radians(gamma_c) + np.arctan2(x, y)
    n = np.arctan2(z, np.sqrt(x * x + y * y))
    q1 = np.stack([np.sin(g) * np.cos(n), np.cos(g) * np.cos(n) - 1.0, np.sin(n)], axis=-1) / WAVE
    co, so = math.cos(math.radians(omega)), math.sin(math.radians(omega))
    q2 = np.stack([co * q1[..., 0] - so * q1[..., 1], so * q1[..., 0] + co * q1[..., 1], q1[..., 2]], axis=-1)
    cc, sc = math.cos(math.radians(chi)), math.sin(math.radians(chi))
    q3 = np.stack([cc * q2[..., 0] - sc * q2[..., 2], q2[..., 1], sc * q2[..., 0] + cc * q2[..., 2]], axis=-1)
    cp, sp = math.cos(math.radians(phi)), math.sin(math.radians(phi))
    return np.stack([cp * q3[..., 0] - sp * q3[..., 1], sp * q3[..., 0] + cp * q3[..., 1], q3[..., 2]], axis=-1)


def spot_chi():
    """Chi that puts HKL0 at the elevation of ROW_OFFSET pixels."""
    zphi = UB @ HKL0
    cp, sp = math.cos(math.radians(PHI)), math.sin(math.radians(PHI))
    v = np.array([cp * zphi[0] + sp * zphi[1], -sp * zphi[0] + cp * zphi[1], zphi[2]])
    t = math.sin(math.atan2(ROW_OFFSET * GAP, DIST)) / WAVE
    # cos(chi) v_z - sin(chi) v_x = R cos(chi + b) = t
    r, b = math.hypot(v[0], v[2]), math.atan2(v[0], v[2])
    return round(math.degrees(math.acos(t / r) - b), 3)


CHI = None


def spot_setting():
    """Omega of diffraction of HKL0 and its gamma, nu (degrees)."""
    zphi = UB @ HKL0
    # Back from the phi-axis frame: w = R_chi^-1 R_phi^-1 z, then lab = R_omega w.
    cp, sp = math.cos(math.radians(PHI)), math.sin(math.radians(PHI))
    v = np.array([cp * zphi[0] + sp * zphi[1], -sp * zphi[0] + cp * zphi[1], zphi[2]])
    cc, sc = math.cos(math.radians(CHI)), math.sin(math.radians(CHI))
    w = np.array([cc * v[0] + sc * v[2], v[1], -sc * v[0] + cc * v[2]])
    q2 = float(zphi @ zphi)
    target = -WAVE * q2 / 2.0  # lab_y on the Ewald sphere
    r = math.hypot(w[0], w[1])
    # w = R_omega q1, so q1 = R_omega^-1 w and its y is cos(omega) w_y - sin(omega) w_x
    # = r cos(omega + a) with a = atan2(w_x, w_y).
    a = math.atan2(w[0], w[1])
    omega = math.degrees(math.acos(target / r) - a)
    c, s = math.cos(math.radians(omega)), math.sin(math.radians(omega))
    lab = np.array([c * w[0] + s * w[1], -s * w[0] + c * w[1], w[2]]) * WAVE
    nu = math.degrees(math.asin(lab[2]))
    gamma = math.degrees(math.atan2(lab[0], lab[1] + 1.0))
    return omega, gamma, nu


def main():
    global CHI
    CHI = spot_chi()
    omega0, gamma, nu = spot_setting()
    gamma_c = round(gamma - 1.3, 1)
    # Pixel of the spot from the flat detector's inverse.
    xc, yc = 0.5 * (NC - 1), 0.5 * (NR - 1)
    x = DIST * math.tan(math.radians(gamma - gamma_c))
    c0 = xc - x / GAP
    r0 = yc + math.hypot(x, DIST) * math.tan(math.radians(nu)) / GAP
    omegas = [omega0 + (k - SPOT_FRAME) * OMEGA_STEP for k in range(1, NF + 1)]
    omegas = [round(o, 3) for o in omegas]
    col = np.arange(1, NC + 1)[None, :]
    row = np.arange(1, NR + 1)[:, None]
    frames = []
    for k in range(1, NF + 1):
        spot = 1000.0 * np.exp(-((col - c0) ** 2 + (row - r0) ** 2) / (2 * 1.5 ** 2) - (k - SPOT_FRAME) ** 2 / 2.0)
        frames.append(np.floor(3.0 + spot + 0.5 * ((col + 2 * row + 3 * k) % 5)).astype(int))

    os.makedirs(os.path.join(ROOT, "numors"), exist_ok=True)
    write_numor(os.path.join(ROOT, "numors", "%06d" % NUMOR), omegas, gamma_c, frames)

    # The points as the numor file gives them (angles written with 3 decimals).
    ubinv = np.linalg.inv(UB)
    pts = []
    for k in range(NF):
        pts.append((phi_vectors(omegas[k], gamma_c, CHI, PHI) @ ubinv.T).reshape(-1, 3))
    allp = np.stack(pts)  # (NF, NR * NC, 3): frame, pixel (column fastest)

    def hkl(c, r, k):
        return allp[k - 1, (r - 1) * NC + (c - 1)]

    lo = HKL0.copy()
    hi = HKL0.copy()
    for c, r, k in [(1, 1, 1), (1, NR, 1), (NC, 1, 1), (NC, NR, 1), (1, 1, NF), (1, NR, NF), (NC, 1, NF), (NC, NR, NF)]:
        lo = np.minimum(lo, hkl(c, r, k))
        hi = np.maximum(hi, hkl(c, r, k))
    ci, cj, cf = NC // 2, NR // 2, NF // 2
    s0 = hkl(ci, cj, cf)
    step = np.max(np.abs(np.stack([hkl(ci + 1, cj, cf) - s0, hkl(ci, cj + 1, cf) - s0, hkl(ci, cj, cf + 1) - s0])), axis=0)
    rng = hi - lo

    def nint(v):
        return np.where(v >= 0, np.floor(v + 0.5), -np.floor(-v + 0.5)).astype(int)

    initial = nint(rng / step)
    f = (int(np.prod(initial)) / float(NF * NR * NC)) ** (1.0 / 3.0)
    step = step * f
    n = nint(rng / step)

    edges = [lo[a] + (np.arange(n[a] + 1) - 0.5) * step[a] for a in range(3)]
    flat = allp.reshape(-1, 3)
    weights = np.stack([fr.reshape(-1) for fr in frames]).reshape(-1).astype(float)
    # histogramdd closes its last bin on the right; the grid drops a point half a step past it.
    keep = np.all([(flat[:, a] - lo[a]) / step[a] < n[a] - 0.5 for a in range(3)], axis=0)
    counts, _ = np.histogramdd(flat[keep], bins=edges)
    sums, _ = np.histogramdd(flat[keep], bins=edges, weights=weights[keep])
    volume = np.where(counts > 0, sums / np.maximum(counts, 1), 0.0)
    copy = volume.copy()
    if min(n) >= 3:
        inner = copy[1:-1, 1:-1, 1:-1]
        neigh = (copy[:-2, 1:-1, 1:-1] + copy[2:, 1:-1, 1:-1] + copy[1:-1, :-2, 1:-1] + copy[1:-1, 2:, 1:-1] +
                 copy[1:-1, 1:-1, :-2] + copy[1:-1, 1:-1, 2:]) / 6.0
        volume[1:-1, 1:-1, 1:-1] = np.where(inner < 0.001, neigh, inner)
    # Points within 1e-4 of a step from an edge may fall either side in single precision.
    t = np.stack([(flat[:, a] - lo[a]) / step[a] for a in range(3)], axis=1)
    near = int(np.sum(np.any(np.abs(t - np.floor(t) - 0.5) < 1e-4, axis=1)))

    frame_sum = sum(fr.astype(float) for fr in frames)
    spot_img = frames[SPOT_FRAME - 1].astype(float)
    (x0, y0), (x1, y1) = SECTION
    xs = np.linspace(x0, x1, 50)
    ys = np.linspace(y0, y1, 50)
    section = ndimage.map_coordinates(spot_img, [ys - 1.0, xs - 1.0], order=1)

    with open(os.path.join(ROOT, "spot_reference.txt"), "w") as out:
        out.write("# 2-D viewer reference of numor %d (scripts/reference/gen_detector2d_reference.py)\n" % NUMOR)
        out.write("hkl0 %.6f %.6f %.6f\n" % tuple(HKL0))
        out.write("spot_pixel %.4f %.4f %d\n" % (c0, r0, SPOT_FRAME))
        out.write("min %.7g %.7g %.7g\n" % tuple(lo))
        out.write("max %.7g %.7g %.7g\n" % tuple(hi))
        out.write("initial %d %d %d\n" % tuple(initial))
        out.write("steps %.7g %.7g %.7g\n" % tuple(step))
        out.write("divisions %d %d %d\n" % tuple(n))
        out.write("near_edge_points %d\n" % near)
        out.write("frame_totals " + " ".join("%d" % fr.sum() for fr in frames) + "\n")
        out.write("projection_columns " + " ".join("%.1f" % v for v in frame_sum.sum(axis=0)) + "\n")
        out.write("projection_rows " + " ".join("%.1f" % v for v in frame_sum.sum(axis=1)) + "\n")
        out.write("section_points %.4f %.4f %.4f %.4f\n" % (x0, y0, x1, y1))
        out.write("section " + " ".join("%.5f" % v for v in section) + "\n")
        out.write("volume h k l (h fastest)\n")
        vals = volume.transpose(2, 1, 0).reshape(-1)  # l slowest, h fastest
        for i in range(0, len(vals), 8):
            out.write(" ".join("%.6g" % v for v in vals[i:i + 8]) + "\n")


def write_numor(path, omegas, gamma_c, frames):
    def block(ch):
        return ch * 80 + "\n"

    def ints(values):
        lines = ""
        for i in range(0, len(values), 10):
            lines += "".join("%8d" % v for v in values[i:i + 10]) + "\n"
        return lines

    def reals(values):
        lines = ""
        for i in range(0, len(values), 5):
            lines += "".join("%16.8f" % v for v in values[i:i + 5]) + "\n"
        return lines

    header_ints = list(range(1, 32))
    header_ints[1] = 2        # area detector
    header_ints[4] = 2        # angles per frame (omega, 2-theta)
    header_ints[6] = NF       # frames
    header_ints[23] = NC * NR  # pixels
    f = [0.0] * 50
    f[0:3] = list(HKL0)
    f[3:8] = [PHI, CHI, omegas[SPOT_FRAME - 1], gamma_c, 0.0]
    f[8:17] = list(UB.reshape(-1))
    f[17] = WAVE
    f[21:24] = list(HKL0)
    text = block("R") + "%8d%8d%8d\n" % (NUMOR, 0, 0)
    text += block("A") + "%8d%8d\n" % (32, 0) + "KE7 spottest  20-Dec-26 06:00:00\n"
    text += block("A") + "%8d%8d\n" % (80, 0) + ("Gaussian spot of KE7".ljust(72) + "omega".ljust(8)) + "\n"
    text += block("I") + "%8d%8d\n" % (31, 0) + ints(header_ints)
    text += block("F") + "%8d%8d\n" % (50, 0) + reals(f)
    for k, fr in enumerate(frames, start=1):
        text += block("S") + "%8d%8d%8d%8d%8d%8d\n" % (k, 0, 0, 0, 0, 0)
        vals = [1000.0, 500.0 + k, float(fr.sum()), omegas[k - 1] * 1000.0, gamma_c * 1000.0]
        text += block("F") + "%8d%8d\n" % (len(vals), 0) + reals(vals)
        text += block("I") + "%8d%8d\n" % (NC * NR, 0) + ints(list(fr.reshape(-1)))
    with open(path, "w") as out:
        out.write(text)


if __name__ == "__main__":
    main()
