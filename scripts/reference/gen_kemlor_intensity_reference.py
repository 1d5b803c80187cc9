#!/usr/bin/python3
"""Observed reflections of the hk0 layer for the reciprocal viewer's intensity-disc test, and the
disc class of each computed with numpy: class = nint((Fo - min) / step) clamped to 1..18, with
step = (max - min) / 18 over the list (nint rounding half away from zero).

Writes tests/data/reciprocal/mono_obs.hkl (h k l Fo Fc sigma) and mono_obs_classes.txt (h k l class),
and for the toggles between observed, calculated and difference values mono_kinds.hkl, whose Fc
differs from Fo, with mono_kinds_classes.txt (h k l class of Fo, of Fc, of Fo - Fc).
Run from the repository root: /usr/bin/python3 scripts/reference/gen_kemlor_intensity_reference.py
"""
import pathlib

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[2] / "tests/data/reciprocal"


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

    fc = np.round([25.0 + 7.3 * m + 0.37 * m * m for m in ((r[0] * 13 + r[1] * 29) % 17 for r in rows)], 3)
    kinds = []
    for values in (fo, fc, fo - fc):
        step = (values.max() - values.min()) / 18.0
        ratio = (values - values.min()) / step
        # No computed value on a class boundary, where single and double precision could round
        # apart (the Fo ratios that are halves are exact in both).
        assert values is fo or np.all(np.abs(ratio - np.floor(ratio) - 0.5) > 1e-3), ratio
        kinds.append(np.clip(np.floor(ratio + 0.5), 1, 18).astype(int))
    (ROOT / "mono_kinds.hkl").write_text(
        "".join(f"{r[0]:4d}{r[1]:4d}{r[2]:4d}{o:10.3f}{c:10.3f}{1.0:8.3f}\n" for r, o, c in zip(rows, fo, fc)))
    (ROOT / "mono_kinds_classes.txt").write_text(
        "# h k l class of the disc of Fo, of Fc and of Fo - Fc (numpy)\n" +
        "".join(f"{r[0]:4d}{r[1]:4d}{r[2]:4d}{a:4d}{b:4d}{c:4d}\n" for r, a, b, c in zip(rows, *kinds)))
    print([np.bincount(k).tolist() for k in kinds])


if __name__ == "__main__":
    main()
