#!/usr/bin/python3
"""Reference extinction corrections E and their derivatives dE/dExt_j for the extinction tests.

Regenerate with: /usr/bin/python3 scripts/reference/make_extinction_reference.py > tests/data/refinement_setup/extinction_reference.txt

E is evaluated in double precision from the model formulas; the derivatives are central finite
differences of E, independent of any analytic form.
Columns: model jtyp lambda h1 h2 h3 F2 R A B Ext1..Ext6 | s E dE/dExt1..dE/dExt6
"""
import numpy as np

G_STAR = np.diag([1 / 5.2 ** 2, 1 / 7.1 ** 2, 1 / 9.3 ** 2])  # orthorhombic reciprocal metric


def extinction(model, jtyp, lam, h, f2, r, A, B, ext):
    s = h @ G_STAR @ h / 4.0
    sin_t = lam * np.sqrt(s)
    theta = np.arcsin(sin_t)
    sin_2t = np.sin(2 * theta)
    if model == 1:
        y = 0.001 * lam ** 3 * f2 / sin_2t
        return (1 + ext[0] * y) ** -0.5
    if model == 4:
        c = 1e-6 if jtyp in (0, 2) else 1e-3
        y = 0.25 * c * lam ** 3 * f2 / (s * sin_2t)
        m = np.array([h[0] ** 2, h[1] ** 2, h[2] ** 2, h[0] * h[1], h[0] * h[2], h[1] * h[2]])
        return (1 + (ext[:6] @ m) * y) ** -0.5
    q = 1 / s if jtyp == -1 else lam / sin_2t
    u = 1.5 * ext[0] / q
    if model == 2:
        g = (1 + u ** 2 / (2 * ext[1] ** 2)) ** -0.5
    else:
        g = 1 / (1 + u / (1.5 * ext[1]))
    x = r * f2 * u * g / 1.5
    return (1 + 2 * x + A * x ** 2 / (1 + B * x)) ** -0.5


CASES = [
    (1, 0, 0.71, (1, 2, 3), 250.0, 0, 0, 0, (0.08, 0, 0, 0, 0, 0)),
    (1, 1, 1.2, (2, 0, 4), 4000.0, 0, 0, 0, (0.5, 0, 0, 0, 0, 0)),
    (4, 0, 0.71, (1, 2, 3), 900.0, 0, 0, 0, (0.3, 0.5, 0.2, 0.1, -0.05, 0.07)),
    (4, 1, 1.5, (3, -1, 2), 1200.0, 0, 0, 0, (0.02, 0.01, 0.03, 0.005, 0.002, -0.004)),
    (2, 1, 0.84, (2, 1, 1), 600.0, 0.8, 0.2, 0.15, (0.4, 0.9, 0, 0, 0, 0)),
    (3, 1, 0.84, (0, 3, 5), 600.0, 0.8, 0.2, 0.15, (0.4, 0.9, 0, 0, 0, 0)),
    (2, -1, 1.9, (1, 4, 2), 2000.0, 0.3, 0.5, 0.3, (0.2, 1.4, 0, 0, 0, 0)),
    (3, 0, 1.54, (4, 2, 1), 100.0, 2.0, 0.1, 0.05, (1.5, 0.6, 0, 0, 0, 0)),
]

print("# E and dE/dExt of the extinction models (scripts/reference/make_extinction_reference.py)")
for model, jtyp, lam, h, f2, r, A, B, ext in CASES:
    h = np.array(h, float)
    ext = np.array(ext, float)
    s = h @ G_STAR @ h / 4.0
    e = extinction(model, jtyp, lam, h, f2, r, A, B, ext)
    d = []
    for j in range(6):
        step = 1e-6 * max(abs(ext[j]), 1.0)
        up, down = ext.copy(), ext.copy()
        up[j] += step
        down[j] -= step
        if model in (2, 3) and j >= 2 or model == 1 and j >= 1:
            d.append(0.0)
            continue
        d.append((extinction(model, jtyp, lam, h, f2, r, A, B, up) -
                  extinction(model, jtyp, lam, h, f2, r, A, B, down)) / (2 * step))
    head = " ".join(str(v) for v in (model, jtyp, lam, *h, f2, r, A, B, *ext))
    print(head, "|", f"{s:.10g}", f"{e:.10g}", " ".join(f"{v:.10g}" for v in d))
