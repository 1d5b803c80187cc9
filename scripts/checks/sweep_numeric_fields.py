#!/usr/bin/env python3
"""Runs a console program of the suite on copies of one input file in which each number in
turn is replaced by NaN, an infinity, zero, a negative value, a huge value and a count beyond
the integer range, and reports the runs that show undefined behaviour (a sanitizer's
"runtime error" or an AddressSanitizer report), that end with status 0 while an output file
or the screen (standard output) holds NaN or an infinity, that were killed by a signal, that
did not end in time, or that changed the input file.

    sweep_numeric_fields.py PROGRAM INPUT [--arg TEXT]... [--with FILE]... [--keyboard TEXT] [--timeout S]
                            [--stdin] [--rewrites] [--comment TEXT]... [--symbol TEXT]... [--jobs N]
                            [--lines FIRST-LAST]...

PROGRAM is the executable (the sanitizer build's, for undefined behaviour), INPUT the example
file; the program runs in a scratch folder holding the changed copy under the same name, with
the arguments given (default: the file's name), the files named by --with beside it (left as
they are) and the keyboard text as standard input. With --stdin the changed text itself is the
standard input (for programs that only hold a dialogue) and no file is written. With --rewrites
the program rewrites its input by design (the refinement's control file): a change is not
reported, and the input, when rewritten, is searched for NaN and infinities with the outputs. The
numbers of a line after a --comment text (the control file's "!") are left as they are, since a
program copies its comments unread. The lines that hold a --symbol text are symbols, not numbers
(the control file's space-group lines: "P -1" made "P nan" is the group P n a n), and are left
as they are. --jobs runs that many programs at a time; --lines keeps the numbers of those lines
only (from 1). Exit status 1 when any run is reported.
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

NUMBER = re.compile(r"(?<![A-Za-z_0-9.])[-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?(?![A-Za-z_0-9.])")
VALUES = ["nan", "inf", "-1", "0", "-0", "1e30", "2147483647", "2147483648", "100000000"]


def in_comment(text, at, comments):
    start = text.rfind("\n", 0, at) + 1
    return any(c in text[start:at] for c in comments)


def on_symbol_line(text, at, symbols):
    start = text.rfind("\n", 0, at) + 1
    end = text.find("\n", at)
    return any(s in text[start:end if end >= 0 else len(text)] for s in symbols)


def variants(text, comments=(), symbols=()):
    for match in NUMBER.finditer(text):
        if comments and in_comment(text, match.start(), comments):
            continue
        if symbols and on_symbol_line(text, match.start(), symbols):
            continue
        for value in VALUES:
            if value == match.group(0):
                continue
            yield match.start(), match.group(0), value, text[: match.start()] + value + text[match.end():]


def changed(path, digest):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest() != digest


def run_one(a, program, name, args, env, original, at, old, new, text):
    """One changed copy: the report line, or None when nothing was found."""
    work = tempfile.mkdtemp(prefix="sweep_")
    try:
        path = os.path.join(work, name)
        if not a.stdin:
            with open(path, "w", encoding="latin-1") as f:
                f.write(text)
        for other in a.others:
            shutil.copy(other, work)
        before = hashlib.sha256(text.encode("latin-1")).hexdigest()
        line = original.count("\n", 0, at) + 1
        where = f"line {line}: {old} -> {new}"
        keyboard = text if a.stdin else a.keyboard
        try:
            done = subprocess.run([program] + args, cwd=work, input=keyboard.encode("latin-1"), capture_output=True,
                                  timeout=a.timeout, env=env)
        except subprocess.TimeoutExpired:
            return f"TIMEOUT  {where}"
        faults = []
        errors = done.stderr.decode("latin-1") + done.stdout.decode("latin-1")
        if "runtime error" in errors or "ERROR: AddressSanitizer" in errors:
            first = next(l for l in errors.splitlines() if "runtime error" in l or "AddressSanitizer" in l)
            faults.append("UB " + first.strip()[:160])
        if done.returncode < 0:
            faults.append(f"killed by signal {-done.returncode}")
        if done.returncode == 0:
            screen = done.stdout.lower()
            if re.search(rb"(?<![a-z])nan(?![a-z])", screen):
                faults.append("status 0 with NaN on the screen")
            elif re.search(rb"(?<![a-z])[-+]?inf(inity)?(?![a-z])", screen):
                faults.append("status 0 with an infinity on the screen")
            for entry in sorted(os.listdir(work)):
                if entry in {os.path.basename(o) for o in a.others}:
                    continue
                if entry == name and not (a.rewrites and changed(path, before)):
                    continue
                full = os.path.join(work, entry)
                if not os.path.isfile(full):
                    continue
                with open(full, "rb") as f:
                    body = f.read().lower()
                if re.search(rb"(?<![a-z])nan(?![a-z])", body):
                    faults.append(f"status 0 with NaN in {entry}")
                elif re.search(rb"(?<![a-z])[-+]?inf(inity)?(?![a-z])", body):
                    faults.append(f"status 0 with an infinity in {entry}")
        if not a.stdin and not a.rewrites and changed(path, before):
            faults.append("input changed")
        if faults:
            return f"FAULT    {where} (status {done.returncode}): " + "; ".join(faults)
        return None
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("input")
    parser.add_argument("--arg", action="append", default=None)
    parser.add_argument("--with", dest="others", action="append", default=[])
    parser.add_argument("--keyboard", default="\n\n\n")
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--stdin", action="store_true")
    parser.add_argument("--rewrites", action="store_true")
    parser.add_argument("--comment", action="append", default=[])
    parser.add_argument("--symbol", action="append", default=[])
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--lines", action="append", default=[])
    a = parser.parse_args()
    program = os.path.abspath(a.program)
    name = os.path.basename(a.input)
    with open(a.input, encoding="latin-1") as f:
        original = f.read()
    args = a.arg if a.arg is not None else ([] if a.stdin else [name])
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0", UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0")
    ranges = [tuple(int(n) for n in r.split("-", 1)) if "-" in r else (int(r), int(r)) for r in a.lines]
    cases = [c for c in variants(original, a.comment, a.symbol)
             if not ranges or any(lo <= original.count("\n", 0, c[0]) + 1 <= hi for lo, hi in ranges)]
    reported = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        # Reports in the order of the file, each as soon as the runs before it are done.
        for r in pool.map(lambda c: run_one(a, program, name, args, env, original, *c), cases):
            if r is not None:
                reported += 1
                print(r, flush=True)
    print(f"{len(cases)} runs, {reported} reported")
    return 1 if reported else 0


if __name__ == "__main__":
    sys.exit(main())
