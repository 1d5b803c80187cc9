#!/usr/bin/python3
"""Extracts the normal equations that a tarncon run lists with Mat 3 (the block after
" => LSQ matrix and vector before inversion at cycle:") into the dump read by
scripts/reference/make_normal_matrix_reference.py: n, then the n rows of the symmetric matrix (the listing
holds its upper triangle), then the vector.

    /usr/bin/python3 scripts/reference/extract_listed_normal_equations.py run.out CYCLE dumped_cycle.txt

The committed dump tests/data/refinement_cycle/dumped_cycle.txt comes from the first cycle of
docs/examples/si.pcr with Mat 3, NCY 1 and ten refined parameters (zero, three background
terms, Biso, scale, U, V, W and the cell), whose U, V, W and cell columns make the matrix
ill-conditioned.
"""
import sys

MARK = " => LSQ matrix and vector before inversion at cycle:"


def main(listing, cycle, out):
    lines = open(listing).read().split("\n")
    start = None
    for i, line in enumerate(lines):
        if line.startswith(MARK) and int(line[len(MARK):]) == cycle:
            start = i + 1
    if start is None:
        sys.exit("no listed normal equations of cycle %d in %s" % (cycle, listing))
    rows = []
    for line in lines[start:]:
        try:
            float(line[0:10])
        except ValueError:
            break
        rows.append(line)
    n = len(rows)
    a = [[0.0] * n for _ in range(n)]
    b = []
    for p, line in enumerate(rows):
        for q in range(n):
            a[p][q] = float(line[10 * q:10 * q + 10])
        b.append(float(line[10 * n:]))
    for p in range(n):
        for q in range(p):
            a[p][q] = a[q][p]
    with open(out, "w") as f:
        f.write("%d\n" % n)
        for row in a:
            f.write(" ".join(repr(v) for v in row) + "\n")
        f.write(" ".join(repr(v) for v in b) + "\n")


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), sys.argv[3])
