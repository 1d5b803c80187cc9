#!/usr/bin/python3
"""Reference tables of the Laue corrections of single reflections and of the intensities and
normal equations of a small Laue data set, evaluated with numpy.

Writes tests/data/laue/corrections.txt and tests/data/laue/intensities.txt. Regenerate with
    /usr/bin/python3 scripts/reference/make_laue_corrections_reference.py

The formulas, in double precision:
  x(l) = 2 (l - (lmin + lmax)/2) / (lmax - lmin),  D_k = cos(k arccos x(l)) - cos(k arccos x(l0))
  flux model 1:  Phi = exp(-sum c_k D_k),  dlnPhi/dc_k = -D_k
  flux histogram: linear interpolation between (L_i, f_i),  dlnPhi/df_i = (1 - t)/Phi, t/Phi
  efficiency 0:  eps = 1/cos(beta);  efficiency 1: eps = 1 + sum e_k D_k / cos(beta),
                 dln eps/de_k = D_k / cos(beta) / eps
  extinction 1:  y = (1 + E 0.001 F2 l^3 / sin 2theta)^(-1/2),  dlny/dE = -x/2 y^2
  extinction 4:  X = 0.001 F2 l^3 / sin 2theta / (4 s^2), Q = E1 h^2 + E2 k^2 + E3 l^2 + E4 hk + E5 hl + E6 kl,
                 y = (1 + X Q)^(-1/2), dlny/dEi = -X q_i y^2 / 2
  CORR = (4 d^2 / l^2) y Phi eps, with d = 1/(2 s) and sin theta = s l.
"""
import os
import numpy as np

LMIN, LMAX, LNORM = 0.8, 3.2, 1.5
FLUX = [0.3, -0.2, 0.05]                 # GLB(41..43)
EFF = [0.1, -0.05, 0.02]                 # GLB(1..3)
HIST_L = [0.8, 1.4, 2.2, 3.2]           # histogram of four points (Inc_Spect 4)
HIST_F = [0.5, 1.2, 0.9, 0.4]           # GLB(41..44)
E_ISO = 0.05
E_ANI = [0.02, 0.03, 0.01, 0.004, -0.002, 0.001]


def cheb(k, lam):
    x = 2.0 * (lam - 0.5 * (LMIN + LMAX)) / (LMAX - LMIN)
    x0 = 2.0 * (LNORM - 0.5 * (LMIN + LMAX)) / (LMAX - LMIN)
    return np.cos(k * np.arccos(x)) - np.cos(k * np.arccos(x0))


def case(h, k, l, s, lam, f2, beta, inc, det, ext):
    hkl = np.array([h, k, l], dtype=float)
    d = 0.5 / s
    base = 4.0 * d * d / (lam * lam)
    sin2t = np.sin(2.0 * np.arcsin(s * lam))
    y, dext = 1.0, [0.0] * 6
    if ext == 1:
        x = 0.001 * f2 * lam ** 3 / sin2t
        y = (1.0 + E_ISO * x) ** -0.5
        dext[0] = -0.5 * x * y * y
    elif ext == 4:
        X = 0.001 * f2 * lam ** 3 / sin2t * 0.25 / (s * s)
        q = [h * h, k * k, l * l, h * k, h * l, k * l]
        Q = sum(e * qi for e, qi in zip(E_ANI, q))
        y = (1.0 + X * Q) ** -0.5
        dext = [-0.5 * X * qi * y * y for qi in q]
    dflux = [0.0] * 4
    if inc == 1:
        D = [cheb(j, lam) for j in (1, 2, 3)]
        phi = np.exp(-sum(c * dk for c, dk in zip(FLUX, D)))
        dflux[:3] = [-dk for dk in D]
    elif inc == 4:
        i = int(np.searchsorted(HIST_L, lam, side="left")) - 1
        i = min(max(i, 0), len(HIST_L) - 2)
        t = (lam - HIST_L[i]) / (HIST_L[i + 1] - HIST_L[i])
        phi = HIST_F[i] + (HIST_F[i + 1] - HIST_F[i]) * t
        dflux[i] = (1.0 - t) / phi
        dflux[i + 1] = t / phi
    else:
        phi = 1.0
    cb = np.cos(np.radians(beta))
    deff = [0.0] * 3
    if det == 0:
        eps = 1.0 / cb
    else:
        D = [cheb(j, lam) for j in (1, 2, 3)]
        eps = 1.0 + sum(e * dk for e, dk in zip(EFF, D)) / cb
        deff = [dk / cb / eps for dk in D]
    corr = base * y * phi * eps
    return [h, k, l, s, lam, f2, beta, inc, det, ext, corr, phi, eps, y] + dext + dflux + deff


CASES = [
    (1, 0, 0, 0.125, 1.2, 50.0, 0.0, 1, 1, 1),
    (1, 1, 0, 0.1767767, 2.5, 400.0, 25.0, 1, 1, 1),
    (2, 1, 1, 0.3061862, 1.5, 120.0, 40.0, 1, 1, 4),
    (3, 1, 0, 0.3952847, 0.9, 900.0, 10.0, 1, 0, 4),
    (2, 2, 2, 0.4330127, 2.0, 30.0, 55.0, 4, 1, 1),
    (1, 1, 1, 0.2165064, 1.4, 75.0, 5.0, 4, 0, 0),
    (4, 0, 0, 0.5, 1.7, 10.0, 70.0, 4, 1, 4),
    (2, 0, 0, 0.25, 3.2, 200.0, 30.0, 4, 0, 1),
    (1, 0, 0, 0.125, 0.8, 60.0, 15.0, 4, 0, 1),
]


# The data set of intensities.txt: three generated reflections (h, k, l, s, |F|^2) and six
# observations in walking order (generated entry, lambda, beta, Fobs, sigma, scale number).
# Scale1 = 2.0 (parameter 1), Scale2 = 0.5, Ext1 = 0.05 (parameter 2), flux c1 = 0.3
# (parameter 3), detector efficiency 1/cos(beta), threshold 1 sigma, weights 1/sigma^2.
GEN = [(1, 0, 0, 0.125, 50.0), (1, 1, 0, 0.1767767, 30.0), (1, 1, 1, 0.2165064, 20.0)]
OBS = [(1, 1.2, 10.0, 120.0, 5.0, 1), (2, 2.0, 20.0, -1.0, 1.0, 1), (3, 1.0, 0.0, 90.0, 4.0, 2),
       (1, 2.5, 30.0, 2.0, 3.0, 1), (2, 1.6, 5.0, 70.0, 6.0, 0), (1, 1.4, 15.0, 80.0, 4.0, 1)]
SCALES = {1: 2.0, 2: 0.5}
C1 = 0.3


def intensities():
    npar = 3
    vx = np.zeros(npar)
    rj = np.zeros((npar, npar))
    rows = []
    g_sum = np.zeros(npar)
    i_sum = 0.0
    for g, lam, beta, fo, sig, k in OBS:
        h, kk, l, s, f2 = GEN[g - 1]
        if k == 0:
            ir, corr = 0.0, 1.0
        else:
            d = 0.5 / s
            base = 4.0 * d * d / (lam * lam)
            sin2t = np.sin(2.0 * np.arcsin(s * lam))
            x = 0.001 * f2 * lam ** 3 / sin2t
            y = (1.0 + E_ISO * x) ** -0.5
            d1 = cheb(1, lam)
            phi = np.exp(-C1 * d1)
            eps = 1.0 / np.cos(np.radians(beta))
            corr = base * y * phi * eps
            scale = SCALES[k]
            ir = corr * scale * f2
            rel = np.array([1.0 / scale if k == 1 else 0.0, -0.5 * x * y * y, -d1])
            g_sum += rel * ir
        rows.append((ir, corr))
        i_sum += ir
        if fo < sig and fo < 0:
            continue
        if fo < sig:
            g_sum[:] = 0.0
            i_sum = 0.0
            continue
        delta = fo - i_sum
        w = g_sum / (sig * sig)
        vx += delta * w
        rj += np.outer(w, g_sum)
        g_sum[:] = 0.0
        i_sum = 0.0
    return rows, vx, rj


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "tests", "data", "laue", "corrections.txt")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write("# Laue corrections evaluated with numpy by scripts/reference/make_laue_corrections_reference.py\n")
        f.write("# h k l s lambda F2 beta inc det ext | corr flux eff ext_y | dExt1..6 | dflux1..4 | deff1..3\n")
        for c in CASES:
            row = case(*c)
            f.write(" ".join(repr(float(v)) if isinstance(v, float) or isinstance(v, np.floating) else str(v)
                             for v in row) + "\n")
    rows, vx, rj = intensities()
    with open(os.path.join(os.path.dirname(out), "intensities.txt"), "w") as f:
        f.write("# Laue intensities and normal equations evaluated with numpy by scripts/reference/make_laue_corrections_reference.py\n")
        for i, (ir, corr) in enumerate(rows, 1):
            f.write("I %d %r %r\n" % (i, float(ir), float(corr)))
        for i in range(3):
            f.write("VX %d %r\n" % (i + 1, float(vx[i])))
            for l in range(i, 3):
                f.write("RJAC %d %d %r\n" % (i + 1, l + 1, float(rj[i, l])))


if __name__ == "__main__":
    main()
