#!/usr/bin/env python3
"""Runs a console program of the suite on copies of one input file in which each number in
turn is replaced by NaN, an infinity, a negative value, zeros of both signs, a huge value, the
largest integer, a count beyond the integer range and a count of a hundred million, and reports
the runs that show undefined behaviour (a sanitizer's "runtime error" or an AddressSanitizer
report), that end by an uncaught exception or a signal, that end with status 0 while an output
file or the screen (standard output) holds NaN or an infinity, that did not end in time, that
changed an input file, or whose resident memory went beyond a bound. (A binary output is
searched in its text before its first NUL byte.)

    sweep_numeric_fields.py PROGRAM INPUT [--arg TEXT]... [--with FILE]... [--keyboard TEXT] [--timeout S]
                            [--stdin] [--rewrites] [--comment TEXT]... [--symbol TEXT]... [--jobs N]
                            [--lines FIRST-LAST]... [--memory-cap MB] [--memory-report MB]
                            [--values V,V,...] [--round-trip]

PROGRAM is the executable (the sanitizer build's, for undefined behaviour), INPUT the example
file; the program runs in a scratch folder holding the changed copy under the same name, with
the arguments given (default: the file's name), the files named by --with beside it (left as
they are) and the keyboard text as standard input. With --stdin the changed text itself is the
standard input (for programs that only hold a dialogue) and no file is written. With --rewrites
the program rewrites its input by design (the refinement's control file): a change is reported
only when the run refused its input (status 1 or 2), and the input, when rewritten, is searched
for NaN and infinities with the outputs. The
numbers of a line after a --comment text (the control file's "!") are left as they are, since a
program copies its comments unread. The lines that hold a --symbol text are symbols, not numbers
(the control file's space-group lines: "P -1" made "P nan" is the group P n a n), and are left
as they are. A number glued to a "#" is the index of a label ("IRREPR#1(A):"), which programs
copy unread, and is left as it is too. --jobs runs that many programs at a time; --lines keeps the numbers of those lines
only (from 1).

--values replaces the values put in turn for each number (a list separated by commas; "+"
stands for the number itself with a leading plus sign, which every reader takes). With
--round-trip (and --rewrites) a run that ends with status 0 and rewrote its input runs again on
the rewritten input, as the next run of a user would, without cycles (the first number of the
line after the "!NCY" comment made 0, so that the second run refines nothing and writes back
the model it read): a second run that refuses it (status 1 or 2) is reported with its last
screen line, since a file the program wrote must read again, and so is a second rewrite whose
data lines (those outside comments) differ from the first's by more than a unit of a number's
last decimal, with the first line that differs (not for a global search, whose next run searches
anew),
since the model read must be the one written (the number of cycles aside). The input swept is then the
program's own rewrite of the input, run once without cycles and given back its number of cycles
(line numbers are that file's), so
that every number of it stands at the precision its field writes: a value given with more
decimals than its field holds would be rounded by the first rewrite, and what the run derives
from it (the ATZ of a phase, say) would change in the second.

--memory-cap bounds each run's memory: its address space (as ulimit -v) for a plain build; for
a sanitizer build, whose shadow memory alone is larger than any such cap, any one allocation
and the resident memory of the run (the sanitizer then reports the run). Each run's peak
resident memory comes from its own rusage; a run above --memory-report MB (default 2048) is
reported. The last lines count the reported runs by kind, name the run of the largest peak and
count those above the bound. Exit status 1 when any run is reported.
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

NUMBER = re.compile(r"(?<![A-Za-z_0-9.#])[-+]?(\d+\.?\d*|\.\d+)([eEdD][-+]?\d+)?(?![A-Za-z_0-9.])")
VALUES = ["nan", "inf", "-1", "0", "-0", "1e30", "2147483647", "2147483648", "100000000"]


def in_comment(text, at, comments):
    start = text.rfind("\n", 0, at) + 1
    return any(c in text[start:at] for c in comments)


def on_symbol_line(text, at, symbols):
    start = text.rfind("\n", 0, at) + 1
    end = text.find("\n", at)
    return any(s in text[start:end if end >= 0 else len(text)] for s in symbols)


def variants(text, comments=(), symbols=(), values=VALUES):
    for match in NUMBER.finditer(text):
        if comments and in_comment(text, match.start(), comments):
            continue
        if symbols and on_symbol_line(text, match.start(), symbols):
            continue
        for value in values:
            if value == "+":
                # The number as written with the sign a reader must take before it ("+0.5").
                if match.group(0)[0] in "+-":
                    continue
                value = "+" + match.group(0)
            if value == match.group(0):
                continue
            yield match.start(), match.group(0), value, text[: match.start()] + value + text[match.end():]


def changed(path, digest):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest() != digest


# What a reported run shows, counted per kind at the end.
KINDS = ["sanitizer", "signal", "exception", "non-finite", "timeout", "input changed", "memory", "rewrite refused",
         "rewrite changed"]


def with_cycles(text, cycles):
    """The control file with the number of cycles given: the first number of the line after the
    "!NCY" comment (the file as it is without that line)."""
    lines = text.split("\n")
    for i, line in enumerate(lines[:-1]):
        if line.lstrip().startswith("!NCY"):
            lines[i + 1] = re.sub(r"^\s*\d+", lambda m: cycles.rjust(len(m.group(0))), lines[i + 1], count=1)
            break
    return "\n".join(lines)


def cycles_of(text):
    """The number of cycles the file gives ("" without an "!NCY" line)."""
    lines = text.split("\n")
    for i, line in enumerate(lines[:-1]):
        if line.lstrip().startswith("!NCY"):
            m = re.match(r"\s*(\d+)", lines[i + 1])
            return m.group(1) if m else ""
    return ""


def without_cycles(text):
    return with_cycles(text, "0")


def own_rewrite(a, program, name, args, env, text):
    """The program's rewrite of the input, run once without cycles, with the input's number of
    cycles (the input itself when the run writes no other)."""
    with tempfile.TemporaryDirectory(prefix="sweep_") as d:
        for other in a.others:
            shutil.copy(other, d)
        path = os.path.join(d, name)
        with open(path, "w", encoding="latin-1") as f:
            f.write(without_cycles(text))
        done = run_measured(a.wrap + [program] + args, d, a.keyboard.encode("latin-1"), a.timeout, env)
        with open(path, encoding="latin-1") as f:
            rewritten = f.read()
        cycles = cycles_of(text)
        return with_cycles(rewritten, cycles) if done.returncode == 0 and cycles else text


def searches(text):
    """Whether the control file asks for a global search (annealing or Monte Carlo): its run
    rewrites the configuration it found, which the next search moves again."""
    return any(l.lstrip().startswith(("!  T_ini", "! Nconfg")) for l in text.split("\n"))


def same_numbers(la, lb):
    """Whether two lines hold the same words, a number of one within a unit of the last decimal
    either prints of the other's (a value the run derives again from values written rounded, as
    the atoms of a rigid group, may end one digit apart)."""
    wa, wb = la.split(), lb.split()
    if len(wa) != len(wb):
        return False
    for x, y in zip(wa, wb):
        if x == y:
            continue
        try:
            fx, fy = float(x), float(y)
        except ValueError:
            return False
        if abs(fx - fy) > 1.0001 * max(last_digit(x), last_digit(y)):
            return False
    return True


def last_digit(word):
    """The value of a unit of the last digit a number prints (of its mantissa in exponent form)."""
    mantissa, _, exponent = word.lower().replace("d", "e").partition("e")
    places = len(mantissa.split(".")[1]) if "." in mantissa else 0
    return 10.0 ** ((int(exponent) if exponent else 0) - places)


def first_data_difference(first, second):
    """The first data line (outside comments) in which two control files differ, or ""."""
    def data(text):
        return [(n + 1, l.rstrip()) for n, l in enumerate(text.split("\n")) if l.strip() and not l.lstrip().startswith("!")]
    a, b = data(first), data(second)
    for (na, la), (nb, lb) in zip(a, b):
        if la != lb and not same_numbers(la, lb):
            return f"line {na} {la.strip()[:70]!r} against {lb.strip()[:70]!r}"
    if len(a) != len(b):
        return f"{len(a)} data lines against {len(b)}"
    return ""


def sanitized(program):
    """True for a program built with the address sanitizer (its runtime is linked in)."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


class Run:
    def __init__(self, status, out, err, peak_mb, timed_out):
        self.returncode, self.stdout, self.stderr, self.peak_mb, self.timed_out = status, out, err, peak_mb, timed_out


def run_measured(argv, cwd, keyboard, timeout, env):
    """Runs argv in its own process group and returns its status, screen, error output, peak
    resident memory (MB, from the child's own rusage) and whether it was killed at the timeout."""
    with tempfile.TemporaryFile() as given, tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        given.write(keyboard)
        given.seek(0)
        child = subprocess.Popen(argv, cwd=cwd, stdin=given, stdout=out, stderr=err, env=env, start_new_session=True)
        lock = threading.Lock()
        state = {"reaped": False, "killed": False}

        def kill():
            with lock:
                if state["reaped"]:
                    return
                state["killed"] = True
                try:
                    os.killpg(child.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass

        timer = threading.Timer(timeout, kill)
        timer.start()
        _, status, usage = os.wait4(child.pid, 0)
        with lock:
            state["reaped"] = True
        timer.cancel()
        child.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        return Run(child.returncode, out.read(), err.read(), usage.ru_maxrss / 1024.0, state["killed"])


class SweepBroken(Exception):
    """A run that says nothing of the input: the machine could not give it what it needs."""


def run_one(a, program, name, args, env, original, at, old, new, text):
    """One changed copy: (report line or None, the kinds of fault found, peak memory in MB, the
    run's status or None when it did not end in time)."""
    work = tempfile.mkdtemp(prefix="sweep_")
    try:
        path = os.path.join(work, name)
        if not a.stdin:
            with open(path, "w", encoding="latin-1") as f:
                f.write(text)
        for other in a.others:
            shutil.copy(other, work)
        others = {os.path.basename(o): hashlib.sha256(open(o, "rb").read()).hexdigest() for o in a.others}
        before = hashlib.sha256(text.encode("latin-1")).hexdigest()
        line = original.count("\n", 0, at) + 1
        where = f"line {line}: {old} -> {new}"
        keyboard = text if a.stdin else a.keyboard
        done = run_measured(a.wrap + [program] + args, work, keyboard.encode("latin-1"), a.timeout, env)
        peak = f"peak {done.peak_mb:.0f} MB"
        if done.timed_out:
            return f"TIMEOUT  {where} ({peak})", ["timeout"], done.peak_mb, None
        faults, kinds = [], []
        errors = done.stderr.decode("latin-1") + done.stdout.decode("latin-1")
        if "No space left on device" in errors:
            raise SweepBroken(f"{where}: the disk is full")
        if "runtime error" in errors or "ERROR: AddressSanitizer" in errors or "ERROR: LeakSanitizer" in errors:
            first = next(l for l in errors.splitlines() if "runtime error" in l or "Sanitizer" in l)
            faults.append("UB " + first.strip()[:160])
            kinds.append("sanitizer")
        if "terminate called" in errors or "uncaught exception" in errors:
            first = next(l for l in errors.splitlines() if "terminate called" in l or "uncaught exception" in l)
            faults.append(first.strip()[:160])
            kinds.append("exception")
        elif done.returncode < 0:
            faults.append(f"killed by signal {-done.returncode}")
            kinds.append("signal")
        if done.returncode == 0:
            nonfinite = []
            screen = done.stdout.lower()
            if re.search(rb"(?<![a-z])nan(?![a-z])", screen):
                nonfinite.append("status 0 with NaN on the screen")
            elif re.search(rb"(?<![a-z])[-+]?inf(inity)?(?![a-z])", screen):
                nonfinite.append("status 0 with an infinity on the screen")
            for entry in sorted(os.listdir(work)):
                if entry in others:
                    continue
                if entry == name and not (a.rewrites and changed(path, before)):
                    continue
                full = os.path.join(work, entry)
                if not os.path.isfile(full):
                    continue
                # A binary file (a map, or a VTK file whose data follow its XML head) is searched
                # in its text before the first NUL byte only: its bytes spell "nan" and "inf"
                # by chance. It is not read whole either: read into the sweep's own memory, a map
                # of hundreds of megabytes stayed in the peak of every run forked after it.
                with open(full, "rb") as f:
                    head = f.read(65536)
                    body = head if b"\0" in head else head + f.read()
                body = body.split(b"\0", 1)[0].lower()
                if re.search(rb"(?<![a-z])nan(?![a-z])", body):
                    nonfinite.append(f"status 0 with NaN in {entry}")
                elif re.search(rb"(?<![a-z])[-+]?inf(inity)?(?![a-z])", body):
                    nonfinite.append(f"status 0 with an infinity in {entry}")
            if nonfinite:
                faults += nonfinite
                kinds.append("non-finite")
        # A refused input (status 1 or 2) leaves every input as it was, the rewritten one too.
        if not a.stdin and (not a.rewrites or done.returncode in (1, 2)) and changed(path, before):
            faults.append("input changed")
            kinds.append("input changed")
        changed_others = [o for o, digest in others.items() if changed(os.path.join(work, o), digest)]
        if changed_others:
            faults.append("changed " + ", ".join(changed_others))
            kinds.append("input changed")
        if a.round_trip and done.returncode == 0 and not a.stdin and changed(path, before):
            with open(path, encoding="latin-1") as f:
                first = without_cycles(f.read())
            with open(path, "w", encoding="latin-1") as f:
                f.write(first)
            again = run_measured(a.wrap + [program] + args, work, keyboard.encode("latin-1"), a.timeout, env)
            if again.timed_out:
                faults.append("the run on the rewritten input did not end in time")
                kinds.append("timeout")
            elif again.returncode in (1, 2) or again.returncode < 0:
                said = [l.strip() for l in (again.stdout + again.stderr).decode("latin-1").splitlines() if l.strip()]
                faults.append(f"the rewritten input is refused (status {again.returncode}): "
                              + (said[-1][:160] if said else "nothing said"))
                kinds.append("rewrite refused")
            elif again.returncode == 0 and not searches(first):
                with open(path, encoding="latin-1") as f:
                    difference = first_data_difference(first, without_cycles(f.read()))
                if difference:
                    faults.append("the second rewrite differs from the first: " + difference)
                    kinds.append("rewrite changed")
        if done.peak_mb > a.memory_report:
            faults.append(f"{peak} above {a.memory_report:.0f} MB")
            kinds.append("memory")
        if faults:
            return (f"FAULT    {where} (status {done.returncode}, {peak}): " + "; ".join(faults), kinds, done.peak_mb,
                    done.returncode)
        return None, [], done.peak_mb, done.returncode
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
    parser.add_argument("--memory-cap", type=int, default=0)
    parser.add_argument("--memory-report", type=float, default=2048.0)
    parser.add_argument("--values", default="")
    parser.add_argument("--round-trip", action="store_true")
    a = parser.parse_args()
    values = [v for v in a.values.split(",") if v] or VALUES
    program = os.path.abspath(a.program)
    name = os.path.basename(a.input)
    with open(a.input, encoding="latin-1") as f:
        original = f.read()
    args = a.arg if a.arg is not None else ([] if a.stdin else [name])
    asan = "detect_leaks=0"
    a.wrap = []
    if a.memory_cap > 0 and sanitized(program):
        # The sanitizer's shadow memory takes more address space than any cap: its allocator
        # is bounded instead, one allocation and the resident memory of the whole run.
        asan += f":max_allocation_size_mb={a.memory_cap}:hard_rss_limit_mb={a.memory_cap}"
    elif a.memory_cap > 0:
        # Never above the limit the sweep itself runs under (ulimit -v): prlimit could not raise
        # it, and every run would end at once with prlimit's refusal.
        cap = a.memory_cap << 20
        hard = resource.getrlimit(resource.RLIMIT_AS)[1]
        if hard != resource.RLIM_INFINITY:
            cap = min(cap, hard)
        a.wrap = ["prlimit", f"--as={cap}", "--"]
    env = dict(os.environ, ASAN_OPTIONS=asan, UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0")
    # The input as it is must run to its end: a sweep of runs that all stop before the program's
    # work (a wrapper that cannot start it, a missing data file) would report nothing.
    def run_unchanged():
        with tempfile.TemporaryDirectory(prefix="sweep_") as d:
            for other in a.others:
                shutil.copy(other, d)
            if not a.stdin:
                with open(os.path.join(d, name), "w", encoding="latin-1") as f:
                    f.write(original)
            keyboard = original if a.stdin else a.keyboard
            return run_measured(a.wrap + [program] + args, d, keyboard.encode("latin-1"), a.timeout, env)

    plain = run_unchanged()
    if plain.returncode != 0:
        print(f"the unchanged input ends with status {plain.returncode}: nothing swept")
        print((plain.stdout + plain.stderr).decode("latin-1")[-2000:])
        return 2
    if a.round_trip and a.rewrites and not a.stdin:
        # The rewrite, unless it runs only beside a file its run wrote (the reflection file a
        # profile-matching phase reads): then the input as given.
        given = original
        original = own_rewrite(a, program, name, args, env, original)
        if original != given and run_unchanged().returncode != 0:
            print("the rewrite of the input needs a file its run wrote: the input as given is swept")
            original = given
    ranges = [tuple(int(n) for n in r.split("-", 1)) if "-" in r else (int(r), int(r)) for r in a.lines]
    cases = [c for c in variants(original, a.comment, a.symbol, values)
             if not ranges or any(lo <= original.count("\n", 0, c[0]) + 1 <= hi for lo, hi in ranges)]
    reported = 0
    kinds = {k: 0 for k in KINDS}
    largest, largest_at, above, ended_0 = 0.0, "", 0, 0
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
            # Reports in the order of the file, each as soon as the runs before it are done.
            for c, (report, found, peak, status) in zip(
                    cases, pool.map(lambda c: run_one(a, program, name, args, env, original, *c), cases)):
                if report is not None:
                    reported += 1
                    print(report, flush=True)
                for k in set(found):
                    kinds[k] += 1
                if peak > largest:
                    largest, largest_at = peak, f"line {original.count(chr(10), 0, c[0]) + 1}: {c[1]} -> {c[2]}"
                above += peak > a.memory_report
                ended_0 += status == 0
    except (SweepBroken, OSError) as e:
        print(f"the sweep stopped, its runs cannot be trusted: {e}")
        return 2
    # Runs that failed for want of the machine (a full disk, a lost data file) look like refused
    # inputs: the unchanged input must still run to its end after them.
    plain = run_unchanged()
    if plain.returncode != 0:
        print(f"after the sweep the unchanged input ends with status {plain.returncode}: its runs cannot be trusted")
        print((plain.stdout + plain.stderr).decode("latin-1")[-2000:])
        return 2
    print("by kind: " + ", ".join(f"{k} {n}" for k, n in kinds.items()))
    print(f"peak memory: largest {largest:.0f} MB ({largest_at}), {above} runs above {a.memory_report:.0f} MB")
    print(f"{ended_0} runs ended with status 0")
    print(f"{len(cases)} runs, {reported} reported")
    return 1 if reported else 0


if __name__ == "__main__":
    sys.exit(main())
