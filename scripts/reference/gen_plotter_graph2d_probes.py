#!/usr/bin/python3
"""Writes tests/data/plotter/graph2d_probes.txt: where the plotter's 2-D graph of a fixed set of
three profiles (two patterns and a two-phase refinement profile, 1200 x 800 pixels) must show
which colour, from an independent mapping of the plot limits with numpy.

Run: /usr/bin/python3 scripts/reference/gen_plotter_graph2d_probes.py
The profiles (the test builds the same): x = 10, 10.5, ..., 20 (21 points);
  1: y = 100 + 10 i;  2: y = 300 - 5 i;  3 (refinement profile): y = 150, 500 at i = 10,
  calc = 0.9 y, excluded region 10..11, reflections at 12 (phase 1), 15 (phase 2), 17 (phase 1).
Ranges: x over the data, y from the smallest to the largest stored y with 5 % above and 20 %
below (room for the ticks); ticks of phase j from offset + band - (8j + 9) u to offset + band -
(8j + 2) u, band 0.14 of the y span, u = band / (8 phases + 20), offset = ymin - band; the
difference y - calc (0 over excluded regions) is drawn at offset. The plot frame is 0.15 to 0.85
of the picture in both directions, y upwards. Lines: "name px py red green blue".
"""
import os

import numpy as np

W, H = 1200, 800


def main():
    i = np.arange(21)
    x = 10 + 0.5 * i
    y1 = 100 + 10.0 * i
    y2 = 300 - 5.0 * i
    y3 = np.where(i == 10, 500.0, 150.0)
    ymin = min(y1.min(), y2.min(), y3.min())
    ymax = max(y1.max(), y2.max(), y3.max())
    dy = ymax - ymin
    top = ymax + 0.05 * dy
    bottom = ymin - 0.2 * dy
    band = 0.14 * dy
    offset = ymin - band
    unit = band / (8 * 2 + 20)
    xmin, xmax = x.min(), x.max()

    def pixel(px, py):
        fx = 0.15 + (px - xmin) / (xmax - xmin) * 0.7
        fy = 0.15 + (py - bottom) / (top - bottom) * 0.7
        return fx * W, (1 - fy) * H

    def row_middle(j):
        return offset + band - (8 * j + 5.5) * unit

    probes = []
    green, blue, red, grey, yellow = (0, 128, 0), (0, 0, 255), (255, 0, 0), (192, 192, 192), (255, 255, 0)
    probes.append(("tick phase 1 at 12", *pixel(12, row_middle(1)), *green))
    probes.append(("tick phase 2 at 15", *pixel(15, row_middle(2)), *green))
    probes.append(("tick phase 1 at 17", *pixel(17, row_middle(1)), *green))
    probes.append(("difference at 13.25", *pixel(13.25, 15 + offset), *blue))
    probes.append(("difference zero in the excluded region", *pixel(10.5, offset), *blue))
    probes.append(("marker of profile 1 at i = 4", *pixel(x[4], y1[4]), *red))
    probes.append(("marker of profile 2 at i = 16", *pixel(x[16], y2[16]), *blue))
    probes.append(("excluded-region point of profile 3", *pixel(10.5, 150), *grey))
    probes.append(("marker of profile 3 at i = 14", *pixel(x[14], y3[14]), *yellow))
    # Legend "In right": x 0.7 of the width, rows at (0.8 - 0.02 (b - 1)) of the height.
    for b, colour in ((1, red), (2, blue), (3, yellow)):
        probes.append(("legend mark %d" % b, 0.7 * W, (1 - (0.8 - 0.02 * (b - 1))) * H, *colour))
    # No tick of phase 2 in the row of phase 1, and none of phase 1 in the row of phase 2.
    absent = [("no phase-2 tick in row 1", *pixel(15, row_middle(1))), ("no phase-1 tick in row 2", *pixel(12, row_middle(2)))]
    out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "plotter", "graph2d_probes.txt")
    with open(out, "w") as f:
        f.write("# numpy %s (scripts/reference/gen_plotter_graph2d_probes.py)\n" % np.__version__)
        for name, px, py, r, g, b in probes:
            f.write("colour %.2f %.2f %d %d %d %s\n" % (px, py, r, g, b, name))
        for name, px, py in absent:
            f.write("absent %.2f %.2f 0 128 0 %s\n" % (px, py, name))


if __name__ == "__main__":
    main()
