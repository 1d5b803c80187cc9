#!/usr/bin/python3
"""Observed reflections of the hk0 layer for the reciprocal viewer's intensity-disc test, and the
disc class of each computed with numpy: class = nint((Fo - min) / step) clamped to 1..18, with
step = (max - min) / 18 over the list (nint rounding half away from zero).

Writes tests/data/reciprocal/mono_obs.hkl (h k l Fo Fc sigma) and mono_obs_classes.txt (h k l class).
Run from the repository root: /usr/bin/python3 tools/gen_kemlor_intensity_reference.py
"""
import pathlib

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parent.parent / "tests/data/reciprocal"


def main():
    rows = []
    for h in range(-3, 4):
        for k in range(-3, 4):
            # 0k0 with k odd is absent in P 1 21/c 1; the origin has no reflection.
            if (h == 0 and k == 0) or (h == 0 and k % 2 != 0):
                continue
            fo = 3.0 + ((h * 37 + k * 11) % 23) * 4.5
            rows.append((h, k, 0, fo))
    fo = np.array([r[3] for r in rows])
    step = (fo.max() - fo.min()) / 18.0
    classes = np.clip(np.floor((fo - fo.min()) / step + 0.5), 1, 18).astype(int)
    (ROOT / "mono_obs.hkl").write_text(
        "".join(f"{h:4d}{k:4d}{l:4d}{f:10.3f}{f:10.3f}{1.0:8.3f}\n" for h, k, l, f in rows))
    (ROOT / "mono_obs_classes.txt").write_text(
        "# h k l class of the disc of Fo (numpy)\n" +
        "".join(f"{r[0]:4d}{r[1]:4d}{r[2]:4d}{c:4d}\n" for r, c in zip(rows, classes)))
    print(len(rows), np.bincount(classes))


if __name__ == "__main__":
    main()
