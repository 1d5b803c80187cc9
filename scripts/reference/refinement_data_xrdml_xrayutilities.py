#!/usr/bin/python3
"""Reference of the XRDML fixture as an independent reader sees it: xrayutilities' XRDML
reader gives the 2theta positions and the counts of each scan; the table holds the positions
and the point-by-point sum of the scans (what the refinement's XRDML reader stores).

    /usr/bin/python3 scripts/reference/refinement_data_xrdml_xrayutilities.py > tests/data/refinement_data/xrdml_xrayutilities.txt
"""
import os

import numpy as np
import xrayutilities as xu

path = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "patterns", "pattern.xrdml")
f = xu.io.XRDMLFile(path)
# Each scan of the file is one row of xrayutilities' arrays (one block per file part).
x_rows, y_rows = [], []
for s in f.scans:
    x_rows += list(np.atleast_2d(np.asarray(s["2Theta"], dtype=float)))
    y_rows += list(np.atleast_2d(np.asarray(s["detector"], dtype=float)))
x = x_rows[0]
y = np.sum(y_rows, axis=0)
print("# 2theta counts (sum of %d scans, xrayutilities %s)" % (len(y_rows), xu.__version__))
for a, b in zip(x, y):
    print("%.6f %.3f" % (a, b))
