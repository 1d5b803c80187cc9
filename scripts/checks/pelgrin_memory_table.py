#!/usr/bin/python3
"""Measures what pelgrin's calculation takes at several atom counts and ranges: its peak resident
memory (/usr/bin/time -v), the size of the pairs list it writes, and the kinds of pairs and bins
the list holds, from which the page's formula is checked.

  /usr/bin/python3 scripts/checks/pelgrin_memory_table.py BUILD [--cases 60:20,180:20,1000:20]
      [--cap-gb 3] [--keep FOLDER] [--compare OTHER_BUILD]

BUILD is a build folder (pdf/pelgrin in it) or a folder holding the program. Each case atoms:rmax
is a P1 phase of that many distinctly labelled carbon atoms, made as the speed table makes them
(tool_speed_pelgrin_stavel.py: about 11 A^3 an atom), its G(r) from 0.5 A to rmax in steps of
0.01 A, run as "calc" (which writes the pairs list) under an address-space cap of --cap-gb. The
1,000-atom case at 20 A takes about 2 GB and 1.3 GB of disk; the default cases stay below that.
With --compare the same cases run with the other build too, and the table says whether the
pairs list and the profile file are the same bytes.
"""
import argparse
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from tool_speed_pelgrin_stavel import pelgrin_input, program  # noqa: E402


def run(exe, folder, cap_gb):
    """Exit status and peak resident kB of one "calc" run in `folder`, under the cap."""
    cap = str(int(cap_gb * (1 << 30)))
    res = subprocess.run(["/usr/bin/time", "-v", "prlimit", "--as=" + cap, str(exe), "r", "calc"], cwd=folder,
                         stdin=subprocess.DEVNULL, capture_output=True, text=True)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", res.stderr)
    return res.returncode, int(m.group(1)) if m else 0


def list_counts(path):
    """Kinds of pairs and bins of a pairs list: its header's count and the sum of the kinds' counts."""
    kinds = bins = 0
    with open(path) as f:
        for n, line in enumerate(f):
            if n == 1:
                kinds = int(line.split(":")[1])
            elif 3 <= n < 3 + kinds:
                bins += int(line.split()[0])
            elif n >= 3 + kinds:
                break
    return kinds, bins


def same(a, b):
    if not (a.exists() and b.exists()):
        return "-"
    with open(a, "rb") as fa, open(b, "rb") as fb:
        while True:
            x, y = fa.read(1 << 24), fb.read(1 << 24)
            if x != y:
                return "DIFFER"
            if not x:
                return "same"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--cases", default="60:20,180:20,400:20,1000:5,1000:10")
    parser.add_argument("--cap-gb", type=float, default=3.0)
    parser.add_argument("--keep", help="folder for the runs (kept); a temporary one otherwise")
    parser.add_argument("--compare", help="another build whose files are compared")
    args = parser.parse_args()
    exes = {"run": program(args.build, "pdf", "pelgrin")}
    if args.compare:
        exes["other"] = program(args.compare, "pdf", "pelgrin")
    root = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="pelgrin_memory_"))
    print("%6s %6s %8s %10s %10s %12s %10s %8s" % ("atoms", "rmax", "status", "kinds", "bins", "resident MB",
                                                   "list MB", "same"))
    for case in args.cases.split(","):
        atoms, rmax = int(case.split(":")[0]), float(case.split(":")[1])
        rows = {}
        for k, exe in exes.items():
            folder = root / ("%s_%d_%g" % (k, atoms, rmax))
            folder.mkdir(parents=True, exist_ok=True)
            pelgrin_input(folder / "r.xtd", atoms, rmax)
            rows[k] = (folder,) + run(exe, folder, args.cap_gb)
        folder, status, kb = rows["run"]
        listing = folder / "r_pairs.lst"
        kinds, bins = list_counts(listing) if status == 0 and listing.exists() else (0, 0)
        size = listing.stat().st_size / 1e6 if listing.exists() else 0.0
        verdict = "-"
        if "other" in rows:
            other = rows["other"][0]
            verdict = same(listing, other / "r_pairs.lst") + "/" + same(folder / "r.prf", other / "r.prf")
        print("%6d %6g %8d %10d %10d %12.0f %10.0f %8s" % (atoms, rmax, status, kinds, bins, kb * 1024 / 1e6, size,
                                                           verdict))
        # The lists of the large cases fill the disk: each goes once its line is printed.
        if not args.keep:
            for folder, _, _ in rows.values():
                shutil.rmtree(folder)
    if not args.keep:
        shutil.rmtree(root)


if __name__ == "__main__":
    main()
