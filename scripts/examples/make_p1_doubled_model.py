#!/usr/bin/python3
"""Makes the P 1 model of benchmarks/data/p1_283_parameters doubled along a: a cell of 18.2 A
instead of 9.1, each of the 30 anisotropic atoms at x/2 and a copy of it at (x + 1)/2, the copy
moved by up to 0.02 in each coordinate (a fixed seed) so that the cell is a true superstructure,
with reflections of odd h and no two atoms whose derivatives are the same. Every parameter the
model refines is refined for the copy too, with numbers of its own: 550 refined parameters,
about 17,000 peaks on the model's 5,697 points, more reflections than the 2,024 of the standard
MaxOVERL, with windows of 16 FWHM (each point meeting up to about 1,600 of them, a block of 64 points
more than 2,024). The anisotropic terms follow the cell: beta11 / 4, beta12 and beta13 / 2.

The control file takes one cycle that moves nothing (every relaxation factor 0), so that a run
is one cycle of the whole calculation whatever the data say: the data file is the small cell's
pattern. tarnvale.dim beside it raises MaxPARAM to 600 (550 parameters are more than the
standard 500) and keeps the other sizes standard.

It writes p1_doubled.pcr, p1_doubled.dat and tarnvale.dim into the folder given.

Usage: /usr/bin/python3 scripts/examples/make_p1_doubled_model.py benchmarks/data/p1_doubled_550_parameters
"""
import os
import random
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, "..", "..", "benchmarks", "data", "p1_283_parameters")
ATOM_LINES = 4  # the atom line, its codes, the betas and their codes


def codes_of(line):
    return [float(w) for w in line.split()]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(SOURCE, "p1_283.pcr")) as f:
        lines = f.read().split("\n")

    def index_of(head):
        for j, line in enumerate(lines):
            if line.startswith(head):
                return j
        sys.exit("no line starting " + repr(head))

    rng = random.Random(20240517)
    nat_line = index_of("!Nat") + 1
    nat = int(lines[nat_line].split()[0])
    first = index_of("!Atom") + 1
    atoms = lines[first:first + ATOM_LINES * nat]
    refined = int(lines[index_of("     283    !Number")].split()[0])
    number = refined

    def renumbered(code):
        nonlocal number
        if code == 0.0:
            return code
        number += 1
        return 10.0 * number + (abs(code) % 10.0)

    kept, copies = [], []
    for a in range(nat):
        head, codes, betas, beta_codes = atoms[ATOM_LINES * a:ATOM_LINES * (a + 1)]
        w = head.split()
        name, kind = w[0], w[1]
        x, y, z, biso, occ = (float(v) for v in w[2:7])
        rest = w[7:]
        b = [float(v) for v in betas.split()]
        b[0] /= 4.0
        b[3] /= 2.0
        b[4] /= 2.0
        beta_text = "  " + "  ".join("%.6f" % v for v in b)

        def atom_line(label, xa, ya, za):
            return "%-6s %-4s %9.5f %8.5f %8.5f %8.5f %9.5f   %s" % (label, kind, xa, ya, za, biso, occ, "   ".join(rest))

        kept += [atom_line(name, x / 2.0, y, z), codes, beta_text, beta_codes]
        shift = [rng.uniform(-0.02, 0.02) for _ in range(3)]
        xc, yc, zc = (x + 1.0) / 2.0 + shift[0] / 2.0, (y + shift[1]) % 1.0, (z + shift[2]) % 1.0
        copy_codes = [renumbered(c) for c in codes_of(codes)]
        copy_beta_codes = [renumbered(c) for c in codes_of(beta_codes)]
        copies += [atom_line(name + "b", xc, yc, zc), "              " + " ".join("%8.2f" % c for c in copy_codes),
                   beta_text, " " + " ".join("%9.2f" % c for c in copy_beta_codes)]

    lines[first:first + ATOM_LINES * nat] = kept + copies
    w = lines[nat_line].split(None, 1)
    lines[nat_line] = "%4d %s" % (2 * nat, w[1])
    lines[index_of("     283    !Number")] = "     %d    !Number of refined parameters" % number
    cell = index_of("!     a ") + 1
    c = lines[cell].split()
    c[0] = "%.6f" % (2.0 * float(c[0]))
    lines[cell] = "   " + "   ".join(c)
    # Windows of 16 FWHM: at 17 and more the last points would meet more than MaxOVERL reflections.
    wdt = index_of("! Lambda1") + 1
    v = lines[wdt].split()
    v[4] = "16.0000"
    lines[wdt] = " " + " ".join(v)
    ncy = index_of("!NCY") + 1
    v = lines[ncy].split()
    v[0] = "1"
    for j in range(2, 6):
        v[j] = "0.00"
    lines[ncy] = "  " + "  ".join(v)
    lines[0] = "COMM P 1 model doubled along a: 60 atoms, %d refined parameters, one cycle that moves nothing" % number
    with open(os.path.join(out, "p1_doubled.pcr"), "w") as f:
        f.write("\n".join(lines))
    shutil.copyfile(os.path.join(SOURCE, "p1_283.dat"), os.path.join(out, "p1_doubled.dat"))
    with open(os.path.join(out, "tarnvale.dim"), "w") as f:
        f.write("MaxPOINT = 70000 ! points of a pattern\nMaxREFLX = 20000 ! reflections of a pattern\n"
                "MaxPARAM = 600 ! refined parameters\nMaxOVERL = 2024 ! reflections at one point\n")


if __name__ == "__main__":
    main()
