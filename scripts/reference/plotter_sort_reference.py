#!/usr/bin/python3
"""Writes tests/data/plotter/sort_reference.txt: keys with ties and the order in which Python's
stable sort puts their indices, ascending and descending, for the plotter's profile ordering.

Run: /usr/bin/python3 scripts/reference/plotter_sort_reference.py
Lines: "keys k1 k2 ...", "ascending i1 i2 ...", "descending i1 i2 ..." (1-based indices).
"""
import os
import random


def main():
    rng = random.Random(62)
    keys = [float(rng.choice([1, 2, 2.5, 3, 7, -4])) for _ in range(40)]
    index = list(range(1, len(keys) + 1))
    up = sorted(index, key=lambda i: keys[i - 1])
    down = sorted(index, key=lambda i: keys[i - 1], reverse=True)
    out = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "plotter", "sort_reference.txt")
    with open(out, "w") as f:
        f.write("keys " + " ".join(repr(k) for k in keys) + "\n")
        f.write("ascending " + " ".join(map(str, up)) + "\n")
        f.write("descending " + " ".join(map(str, down)) + "\n")


if __name__ == "__main__":
    main()
