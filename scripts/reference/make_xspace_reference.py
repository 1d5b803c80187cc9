#!/usr/bin/python3
"""Reference values of the plotter's x-space conversions, in double precision with numpy.

Writes tests/data/plotter/xspace_reference.txt: one line per case,
"<kind> <c1> <c2> <x> <result>", where kind is one of
  2t_d   Bragg's law, d = c1 / (2 sin(x/2))        (x in degrees, c1 the wavelength)
  d_2t   2theta = 2 asin(c1 / (2 x))
  d_q    Q = 2 pi / d
  d_s    s = 1 / d
  tof_d  the positive root d of c2 d^2 + c1 d = x   (c1 = DTT1, c2 = DTT2)
  d_tof  t = c1 d + c2 d^2
Run: /usr/bin/python3 scripts/reference/make_xspace_reference.py
"""
import os
import numpy as np

out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "plotter", "xspace_reference.txt")
lines = []
lam = 1.5406
for tt in np.linspace(5.0, 160.0, 32):
    lines.append(("2t_d", lam, 0.0, tt, lam / (2.0 * np.sin(np.radians(tt / 2.0)))))
for d in np.linspace(0.8, 12.0, 24):
    lines.append(("d_2t", lam, 0.0, d, 2.0 * np.degrees(np.arcsin(lam / (2.0 * d)))))
    lines.append(("d_q", 0.0, 0.0, d, 2.0 * np.pi / d))
    lines.append(("d_s", 0.0, 0.0, d, 1.0 / d))
for dtt1, dtt2 in ((1000.0, 10.0), (7500.0, -3.5), (4200.0, 0.0)):
    for t in np.linspace(1500.0, 30000.0, 20):
        if dtt2 == 0.0:
            d = t / dtt1
        else:
            roots = np.roots([dtt2, dtt1, -t])
            d = min(r.real for r in roots if r.real > 0)
        lines.append(("tof_d", dtt1, dtt2, t, d))
        lines.append(("d_tof", dtt1, dtt2, d, dtt1 * d + dtt2 * d * d))
with open(out, "w") as f:
    f.write("# kind c1 c2 x result (numpy, double precision); made by scripts/reference/make_xspace_reference.py\n")
    for kind, c1, c2, x, r in lines:
        f.write("%s %.10g %.10g %.12g %.12g\n" % (kind, c1, c2, x, r))
