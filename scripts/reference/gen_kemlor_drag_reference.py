#!/usr/bin/python3
"""Reference turn of the reciprocal viewer's 3-D view for a scripted drag, computed with numpy.

A left-button drag of dx pixels to the right and dy pixels down in the rotation mode turns the
spots about y by 180 dx / W degrees and then about x by 180 dy / H degrees (right-handed turns of
the vectors). Writes the 3 x 3 matrix of the whole turn, row by row, for W = 600, H = 500,
dx = 50, dy = 20 into tests/data/reciprocal/drag_rotation.txt.

Run from the repository root: /usr/bin/python3 scripts/reference/gen_kemlor_drag_reference.py
"""
import pathlib

import numpy as np

WIDTH, HEIGHT, DX, DY = 600, 500, 50, 20


def about_x(deg):
    t = np.radians(deg)
    return np.array([[1, 0, 0], [0, np.cos(t), -np.sin(t)], [0, np.sin(t), np.cos(t)]])


def about_y(deg):
    t = np.radians(deg)
    return np.array([[np.cos(t), 0, np.sin(t)], [0, 1, 0], [-np.sin(t), 0, np.cos(t)]])


def main():
    turn = about_x(180.0 * DY / HEIGHT) @ about_y(180.0 * DX / WIDTH)
    out = pathlib.Path(__file__).resolve().parents[2] / "tests/data/reciprocal/drag_rotation.txt"
    lines = [f"# turn of a drag of {DX} right and {DY} down in a {WIDTH} x {HEIGHT} view (numpy)"]
    lines += [" ".join(f"{v:.9f}" for v in row) for row in turn]
    out.write_text("\n".join(lines) + "\n")
    print(out)


if __name__ == "__main__":
    main()
