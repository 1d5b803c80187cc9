#!/usr/bin/python3
"""Runs every refinement example of docs/examples with two builds of the console program and
compares what they write: the listing (.out), the summary (.sum), the rewritten control file,
the profile file (.prf) and every other file a run leaves, number by number. Two numbers agree
when they differ by at most the tolerance (default 1) in units of the last digit printed, so a
value that rounds the other way at the last digit still agrees; any other text must be equal.
Lines that carry the date, the time of day or the CPU time are skipped, and so are the files
that hold the counting noise of a simulation (whose seed changes from run to run): the simulated
pattern (.sim) and, in a run that writes one, the profile file.

Typical use, before and after a change that must not move any result:

  cmake --build build-before --target tarncon ; cmake --build build --target tarncon
  /usr/bin/python3 scripts/checks/compare_refinement_results.py build-before/refinement/tarncon \\
      build/refinement/tarncon

Each example runs in a folder of its own (a copy of docs/examples), with no standard input and
TARNVALE unset. The exit status is 1 when any example differs, and every difference is listed
(the first few per file). With --keep DIR the run folders are kept under DIR; --only NAME (may be
repeated) runs only the examples whose control file is NAME.pcr; --threads N sets
TARNVALE_THREADS for the second build (to compare thread counts, give the same build twice).
With --shared DIR the real patterns of DIR (the shared data folder beside the repository:
pbso4/, nac/, garnet/, lamno3/) run instead of the examples, each case in a copy of its folder
with its compressed data unpacked.
"""
import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# The runs: control file (without .pcr) -> the arguments after the program name. Control files
# not named here run as "code code.dat" when that data file exists, else with the data file of
# the code without its suffix (_start, _calc, _sim, _true, _nm, _mc), else with the code alone.
RUNS = {
    "fr_fe": ["fr_fe", "fr_fe"],
    "nacl_clusters_start": ["nacl_clusters_start", "nacl_clusters"],
    "nacl_sx_start": ["nacl_sx_start", "nacl_sx"],
    "nacl_tof_sx_start": ["nacl_tof_sx_start", "nacl_tof_sx"],
    "pnma_s": ["seq", "pnma_s", "pnma_s.dat", "1", "3", "nnnnn"],
    "sol_x_le": ["sol_x_le", "sol_x"],
    "sol_x_rb": ["sol_x_rb", "sol_x"],
    "sol_x_sa": ["sol_x_sa", "sol_x_le_cltr"],
    "tor_x_sa": ["tor_x_sa", "tor_x_cltr"],
    # Debian's fityk examples hold the energy-dispersive pattern. (The Monte-Carlo searches
    # sa_*_mc draw a new seed at every run, so two runs of one build differ: they run with their
    # code alone, which finds no data.)
    "nacl01_ed": ["nacl01_ed", "/usr/share/fityk/samples/nacl01.dat"],
}
# The real-pattern cases of the shared data folder: name -> (folder, arguments).
SHARED_RUNS = {
    "pbax": ("pbso4", ["pbax_start", "PBSO4.XRA"]),
    "pban": ("pbso4", ["pban_start", "PBSO4.CWN"]),
    "pbanx": ("pbso4", ["pbanx_start"]),
    "nac": ("nac", ["nac", "nac.dat"]),
    "garnet": ("garnet", ["garnet_zero_cos_sin", "garnet.raw"]),
    "lamno3": ("lamno3", ["lamno3_shubnikov", "LaMnO3_50k.gsas"]),
}
SUFFIXES = ("_start", "_calc", "_sim", "_true", "_nm", "_mc")
SKIP_LINE = re.compile(r"Date|Time|CPU|minutes|seconds|Run finished|START|END", re.IGNORECASE)
NUMBER = re.compile(r"[-+]?(?:\d+\.\d*|\.\d+|\d+)(?:[EeDd][-+]?\d+)?")


def arguments(examples, code):
    if code in RUNS:
        return RUNS[code]
    if (examples / (code + ".dat")).exists():
        return [code, code + ".dat"]
    for s in SUFFIXES:
        if code.endswith(s) and (examples / (code[: -len(s)] + ".dat")).exists():
            return [code, code[: -len(s)] + ".dat"]
    return [code]


def run(exe, examples, folder, args, threads):
    shutil.copytree(examples, folder)
    for packed in folder.glob("*.gz"):
        with gzip.open(packed, "rb") as f:
            (folder / packed.stem).write_bytes(f.read())
    env = {k: v for k, v in os.environ.items() if k != "TARNVALE"}
    if threads is not None:
        env["TARNVALE_THREADS"] = str(threads)
    with open(folder / "screen.txt", "wb") as screen:
        status = subprocess.run([exe] + args, cwd=folder, stdin=subprocess.DEVNULL, stdout=screen,
                                stderr=subprocess.STDOUT, env=env, timeout=900).returncode
    return status


def last_digit_unit(token):
    m = re.match(r"([-+]?[\d.]+)(?:[EeDd]([-+]?\d+))?$", token)
    mantissa, exponent = m.group(1), int(m.group(2) or 0)
    decimals = len(mantissa) - mantissa.index(".") - 1 if "." in mantissa else 0
    return 10.0 ** (exponent - decimals)


def to_float(token):
    return float(token.replace("D", "E").replace("d", "e"))


def compare_text(a, b, tolerance, limit=8):
    """Differences between two texts, as lines of report."""
    la = [l for l in a.splitlines() if not SKIP_LINE.search(l)]
    lb = [l for l in b.splitlines() if not SKIP_LINE.search(l)]
    out = []
    if len(la) != len(lb):
        out.append(f"    {len(la)} lines against {len(lb)}")
    for n, (x, y) in enumerate(zip(la, lb), 1):
        if x == y:
            continue
        tx, ty = NUMBER.findall(x), NUMBER.findall(y)
        if NUMBER.sub("#", x) != NUMBER.sub("#", y) or len(tx) != len(ty):
            # The layout changed only where a number grew a digit or a sign: compare the numbers.
            if len(tx) != len(ty) or NUMBER.sub("#", x).replace(" ", "") != NUMBER.sub("#", y).replace(" ", ""):
                out.append(f"    line {n}: text\n      - {x}\n      + {y}")
                if len(out) >= limit:
                    break
                continue
        bad = []
        for u, v in zip(tx, ty):
            if u == v:
                continue
            unit = max(last_digit_unit(u), last_digit_unit(v))
            if abs(to_float(u) - to_float(v)) > tolerance * unit * (1 + 1e-6):
                bad.append((u, v))
        if bad:
            out.append(f"    line {n}: " + ", ".join(f"{u} -> {v}" for u, v in bad[:4]) + f"\n      - {x}\n      + {y}")
            if len(out) >= limit:
                break
    return out


def compare_folders(fa, fb, inputs, tolerance):
    report = []
    names = sorted({p.name for p in fa.iterdir()} | {p.name for p in fb.iterdir()})
    simulation = any(n.endswith(".sim") for n in names)
    for name in names:
        if simulation and (name.endswith(".sim") or name.endswith(".prf")):
            continue
        pa, pb = fa / name, fb / name
        if pa.is_dir() or pb.is_dir():
            continue
        if not pa.exists() or not pb.exists():
            report.append(f"  {name}: written by {'the first' if pa.exists() else 'the second'} build only")
            continue
        da, db = pa.read_bytes(), pb.read_bytes()
        if da == db:
            continue
        if name in inputs and inputs[name] == da == db:
            continue
        try:
            ta, tb = da.decode("latin-1"), db.decode("latin-1")
        except UnicodeDecodeError:
            report.append(f"  {name}: binary files differ")
            continue
        # A text file may carry a few NUL bytes that a data file's title brought into it (the
        # listing echoes the heading of a GSAS file as it stands): only a file of many is binary.
        if da.count(b"\0") * 100 > len(da) or db.count(b"\0") * 100 > len(db):
            report.append(f"  {name}: binary files differ")
            continue
        diff = compare_text(ta, tb, tolerance)
        if diff:
            report.append(f"  {name}:")
            report += diff
    return report


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before", help="the console program of the first build")
    parser.add_argument("after", help="the console program of the second build")
    parser.add_argument("--examples", default=str(Path(__file__).resolve().parents[2] / "docs" / "examples"))
    parser.add_argument("--tolerance", type=float, default=1.0, help="units of the last printed digit")
    parser.add_argument("--keep", help="keep the run folders under this folder")
    parser.add_argument("--only", action="append", help="run only this example (control file without .pcr)")
    parser.add_argument("--threads", type=int, help="TARNVALE_THREADS of the second run")
    parser.add_argument("--shared", help="run the real-pattern cases of this shared data folder")
    args = parser.parse_args()
    before, after = str(Path(args.before).resolve()), str(Path(args.after).resolve())
    if args.shared:
        shared = Path(args.shared).resolve()
        cases = {name: (shared / folder, argv) for name, (folder, argv) in SHARED_RUNS.items()}
    else:
        examples = Path(args.examples).resolve()
        cases = {p.stem: (examples, arguments(examples, p.stem)) for p in examples.glob("*.pcr")}
    codes = sorted(cases)
    if args.only:
        codes = [c for c in codes if c in args.only]
    root = Path(args.keep) if args.keep else Path(tempfile.mkdtemp(prefix="compare_runs_"))
    root.mkdir(parents=True, exist_ok=True)
    failed = 0
    for code in codes:
        folder, argv = cases[code]
        inputs = {p.name: p.read_bytes() for p in folder.iterdir() if p.is_file()}
        fa, fb = root / code / "before", root / code / "after"
        for f in (fa, fb):
            if f.exists():
                shutil.rmtree(f)
        fa.parent.mkdir(parents=True, exist_ok=True)
        sa = run(before, folder, fa, argv, None)
        sb = run(after, folder, fb, argv, args.threads)
        report = [] if sa == sb else [f"  exit status {sa} against {sb}"]
        report += compare_folders(fa, fb, inputs, args.tolerance)
        print(f"{code:24s} {'differs' if report else 'same'} (status {sa})")
        for line in report:
            print(line)
        failed += bool(report)
    if not args.keep:
        shutil.rmtree(root)
    print(f"{len(codes) - failed} of {len(codes)} {'cases' if args.shared else 'examples'} agree")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
