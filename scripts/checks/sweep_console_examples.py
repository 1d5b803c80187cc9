#!/usr/bin/env python3
"""Sweeps the example inputs of the console programs other than the refinement (whose control
files sweep_refinement_examples.py sweeps) through sweep_numeric_fields.py: every
number of an input in turn becomes nan, inf, -1, 0, -0, 1e30, 2147483647, 2147483648 and
100000000, and each program runs in a scratch folder with the changed copy and the files it
reads beside it, its memory bounded (4000 MB by default, --memory-cap). The inputs are those of
docs/examples/<program>/ and of the program pages' examples; a data file is swept on its first
lines (its header and first records: the rest repeats their form), a dialogue (trelvik,
pir_irreps) as the standard input the page gives, ombrel's command line as its instruction
file. A run is reported when the sanitizer finds undefined behaviour or a fault of memory, when
it ends by an uncaught exception or a signal, when it ends with status 0 while an output or the
screen holds NaN or an infinity, when it changed an input, when its resident memory went beyond
2048 MB, or when it does not end in time.

    sweep_console_examples.py BUILD [--jobs N] [--only NAME]... [--timeout S] [--memory-cap MB]
                              [--values V,V,...]

BUILD is the build folder, the sanitizer build's for undefined behaviour (build-asan). The
inputs run in a fixed order and the reports of each come in the order of its lines, then a table
of the runs per input (runs, reported, the largest peak of memory and the reported runs by
kind). --only keeps the inputs whose name (as the table gives it) or program is NAME; --values
goes to sweep_numeric_fields.py (other values in turn for each number, "+" the number with a
leading plus sign: the degenerate values `--values 0.0005,-1e4,1e-40,+`). Exit status 1 when any
run is reported.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
EXAMPLES = os.path.join(ROOT, "docs", "examples")

# The runs: name in the table, program (in the build), the swept input (under docs/examples, or
# None for a text of its own below), the files beside it (under docs/examples), the arguments
# (default: the input's name), the keyboard text and the options of the sweep.
SORBANE_CONTROLS = [f"{g}_{k}.red" for g in ("c2c", "p212121") for k in (0, 1, 2, 4, 5, 6, 9)]
SORBANE_DATA = {"0": "hk0", "1": "hk1", "2": "fsq", "4": "col", "5": "co5", "6": "pd5", "9": "co9"}
STAVEL = ["fcc_faults.flts", "fcc_faults_fit.flts", "fcc_sadp.flts", "fcc_streak.flts"]
# ombrel's page: -ins kl7 -dir ../docs/examples/ombrel -num 55005 55007 -cod garnet, as the
# instruction file that -fil reads, the numors beside it.
OMBREL_INSTRUCTIONS = "-ins kl7 -dir . -num 55005 55007 -cod garnet\n"
# The keyword files' titles and space-group symbols are text, and a "!" begins a comment that
# is read by no one (a title "k = 0" made "k = nan" is copied into the outputs as it stands).
KEYWORD_FILE = ["--comment", "!", "--symbol", "TITLE", "--symbol", "SPGR", "--symbol", "_space_group_name"]
NUMORS = ["ombrel/055005", "ombrel/055006", "ombrel/055007"]


def cases():
    out = []

    def add(name, program, swept, others=(), args=None, keyboard="", options=(), text=None):
        out.append({"name": name, "program": program, "input": swept, "others": list(others), "args": args,
                    "keyboard": keyboard, "options": list(options), "text": text})

    add("felvarin srtio3.cif", "converters/felvarin", "draskel/srtio3.cif", options=KEYWORD_FILE)
    add("brennic brennic_mol.xtd", "converters/brennic", "brennic_mol.xtd", args=["brennic_mol"], options=KEYWORD_FILE)
    for f in STAVEL:
        # The line after TITLE is the title.
        add(f"stavel {f}", "stavel/stavel", f"stavel/{f}", others=["stavel/fcc_faults_obs.dat"],
            options=["--lines", "3-999", "--comment", "!"])
    add("stavel fcc_faults_obs.dat", "stavel/stavel", "stavel/fcc_faults_obs.dat", others=["stavel/fcc_faults_fit.flts"],
        args=["fcc_faults_fit.flts"], options=["--lines", "1-8", "--comment", "!"])
    add("varcosin rutile.xtd", "optimizer/varcosin", "varcosin/rutile.xtd", args=["rutile"],
        options=KEYWORD_FILE + ["--symbol", "COSTNAM"])
    add("varcosin catio3.xtd", "optimizer/varcosin", "varcosin/catio3.xtd", others=["varcosin/catio3_xray_f2.hkl"],
        args=["catio3"], options=KEYWORD_FILE + ["--symbol", "COSTNAM"])
    add("varcosin catio3_xray_f2.hkl", "optimizer/varcosin", "varcosin/catio3_xray_f2.hkl",
        others=["varcosin/catio3.xtd"], args=["catio3"], options=["--lines", "1-6"])
    add("pelgrin ni.xtd", "pdf/pelgrin", "pelgrin/ni.xtd", args=["ni", "calcp"], options=KEYWORD_FILE)
    add("pelgrin ni_fit.xtd", "pdf/pelgrin", "pelgrin/ni_fit.xtd", others=["pelgrin/ni_obs.gr"], args=["ni_fit"],
        options=KEYWORD_FILE)
    add("pelgrin ni_obs.gr", "pdf/pelgrin", "pelgrin/ni_obs.gr", others=["pelgrin/ni_fit.xtd"], args=["ni_fit"],
        options=["--lines", "1-12", "--comment", "!"])
    add("wendral pnma_4b.smb", "irreps/wendral", "wendral/pnma_4b.smb", args=["pnma_4b"], options=KEYWORD_FILE)
    add("wendral ptwo_read_irreps.smb", "irreps/wendral", "wendral/ptwo_read_irreps.smb", args=["ptwo_read_irreps"],
        options=KEYWORD_FILE)
    add("pravik06 nacl.prv", "indexing/pravik06", "pravik/nacl.prv", keyboard="y\n1\n")
    for control in SORBANE_CONTROLS:
        group, layout = control[:-4].split("_")
        # The first line is the title.
        add(f"sorbane {control}", "tools/sorbane/sorbane", f"sorbane/{control}",
            others=[f"sorbane/{group}.{SORBANE_DATA[layout]}"], args=[control[:-4]],
            options=["--lines", "2-999", "--symbol", "SPGR"])
    for layout, ext in SORBANE_DATA.items():
        add(f"sorbane p212121.{ext}", "tools/sorbane/sorbane", f"sorbane/p212121.{ext}",
            others=[f"sorbane/p212121_{layout}.red"], args=[f"p212121_{layout}"], options=["--lines", "1-6"])
    add("ombrel instructions", "tools/ombrel/ombrel", None, others=NUMORS, args=["-fil", "instructions.txt"],
        text=("instructions.txt", OMBREL_INSTRUCTIONS))
    # Line 5 of a numor is its instrument, user and date (the date is copied as it stands).
    add("ombrel 055005", "tools/ombrel/ombrel", "ombrel/055005", others=NUMORS[1:],
        args=["-ins", "kl7", "-dir", ".", "-num", "55005", "55007", "-cod", "garnet"],
        options=["--lines", "1-4", "--lines", "6-999"])
    add("trelvik dialogue", "tools/trelvik/trelvik", None, options=["--stdin"], text=("dialogue.txt", "1\n1\n444\n\n\n0\n"))
    for f in ("monoclinic_p.sat", "orthorhombic_c.sat"):
        add(f"sombrix {f}", "tools/sombrix/sombrix", f"sombrix/{f}", args=[f[:-4]], options=KEYWORD_FILE)
    add("draskel rutile.xtd", "tools/draskel/draskel", "draskel/rutile.xtd", args=["rutile"], options=KEYWORD_FILE)
    add("draskel srtio3.cif", "tools/draskel/draskel", "draskel/srtio3.cif", options=KEYWORD_FILE)
    add("pir_irreps dialogue", "irreps/gwendral/pir_irreps", None, options=["--stdin"],
        text=("dialogue.txt", "62\n0.5 0 0\nFI\n\n"))
    # The Fourier program's control file (its title on the first line) and its reflections.
    add("fourier p212121.inp", "fourier/fourier", "fourier/p212121.inp", others=["fourier/p212121.fou"],
        args=["p212121"], options=["--lines", "2-999", "--comment", "!", "--symbol", "titl", "--symbol", "spgr"])
    add("fourier p212121.fou", "fourier/fourier", "fourier/p212121.fou", others=["fourier/p212121.inp"],
        args=["p212121"], options=["--lines", "1-6"])
    return out


KIND_LINE = re.compile(r"^by kind: (.*)$", re.M)
PEAK_LINE = re.compile(r"^peak memory: largest (\d+) MB", re.M)
COUNTS = re.compile(r"^(\d+) runs, (\d+) reported$", re.M)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--only", action="append", default=[])
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--memory-cap", type=int, default=4000)
    parser.add_argument("--values", default="")
    a = parser.parse_args()
    sweep = os.path.join(HERE, "sweep_numeric_fields.py")
    with open(sweep, encoding="utf-8") as f:
        if "--memory-cap" not in f.read():
            print("sweep_numeric_fields.py has no --memory-cap: it cannot bound the runs' memory")
            return 2
    table = []
    with tempfile.TemporaryDirectory(prefix="sweep_inputs_") as scratch:
        for c in cases():
            if a.only and c["name"] not in a.only and c["program"].split("/")[-1] not in a.only:
                continue
            program = os.path.join(a.build, c["program"])
            if not os.path.exists(program):
                print(f"== {c['name']} left out: {program} is not built", flush=True)
                continue
            if c["text"] is not None:
                path = os.path.join(scratch, c["text"][0])
                with open(path, "w", encoding="latin-1") as f:
                    f.write(c["text"][1])
            else:
                path = os.path.join(EXAMPLES, c["input"])
            print(f"== {c['name']}", flush=True)
            command = [sys.executable, sweep, program, path, "--jobs", str(a.jobs), "--timeout", str(a.timeout),
                       "--keyboard", c["keyboard"], "--memory-cap", str(a.memory_cap)] + c["options"]
            if a.values:
                command += ["--values", a.values]
            for other in c["others"]:
                command += ["--with", os.path.join(EXAMPLES, other)]
            for arg in c["args"] or []:
                command.append("--arg=" + arg)
            done = subprocess.run(command, stdout=subprocess.PIPE, text=True, encoding="latin-1")
            sys.stdout.write(done.stdout)
            counts, kinds, peak = COUNTS.search(done.stdout), KIND_LINE.search(done.stdout), PEAK_LINE.search(done.stdout)
            if not counts or not kinds or not peak:
                print(f"the sweep of {c['name']} ended with status {done.returncode} and no count")
                return 2
            table.append((c["name"], int(counts.group(1)), int(counts.group(2)), int(peak.group(1)), kinds.group(1)))
    print(f"{'input':32s} {'runs':>6s} {'reported':>8s} {'peak MB':>7s}  by kind")
    for name, runs, reported, peak, kinds in table:
        print(f"{name:32s} {runs:6d} {reported:8d} {peak:7d}  {kinds}")
    total_runs = sum(t[1] for t in table)
    total_reported = sum(t[2] for t in table)
    print(f"in all: {total_runs} runs, {total_reported} reported")
    return 1 if total_reported else 0


if __name__ == "__main__":
    sys.exit(main())
