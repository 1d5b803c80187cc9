#!/usr/bin/python3
"""Sub-grid peak shifts by numpy.linalg.lstsq, for the grid peak refinement tests.

Each case is a noisy Gaussian sampled as integers at a grid point and its 18 face and edge
neighbours; the quadratic c0 + g.d + d.H.d/2 is fitted to ln(max(1, value)) over the 19 points
by numpy's general least squares, and the stationary point d = -H^-1 g is written (in grid
steps) after the 19 offsets and values.  Run:
    /usr/bin/python3 scripts/reference/make_peak_fit_reference.py > tests/data/densitymaps/peak_fit_shifts.txt
"""
import numpy as np

OFFSETS = [(0, 0, 0)] + [o for o in
                         [(dx, dy, dz) for dz in (-1, 0, 1) for dy in (-1, 0, 1) for dx in (-1, 0, 1)]
                         if 0 < sum(abs(v) for v in o) <= 2]


def main():
    rng = np.random.RandomState(2741)
    print("# case: 19 lines 'dx dy dz value', then 'shift sx sy sz' (numpy.linalg.lstsq)")
    print("# made by scripts/reference/make_peak_fit_reference.py")
    for case in range(24):
        centre = rng.uniform(-0.6, 0.6, 3)
        widths = rng.uniform(1.2, 2.5, 3)
        values = []
        for o in OFFSETS:
            d = np.array(o, float) - centre
            v = 900.0 * np.exp(-0.5 * np.sum((d / widths) ** 2)) + rng.randint(-25, 26)
            values.append(int(round(v)))
        f = np.log(np.maximum(1, np.array(values, float)))
        a = np.array([[1, dx, dy, dz, dx * dx / 2, dy * dy / 2, dz * dz / 2, dx * dy, dx * dz, dy * dz]
                      for dx, dy, dz in OFFSETS], float)
        c = np.linalg.lstsq(a, f, rcond=None)[0]
        g = c[1:4]
        h = np.array([[c[4], c[7], c[8]], [c[7], c[5], c[9]], [c[8], c[9], c[6]]])
        s = np.linalg.solve(h, -g)
        print(f"case {case}")
        for o, v in zip(OFFSETS, values):
            print(f"{o[0]} {o[1]} {o[2]} {v}")
        print("shift " + " ".join(f"{x:.9g}" for x in s))


if __name__ == "__main__":
    main()
