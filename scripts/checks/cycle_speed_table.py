#!/usr/bin/python3
"""Times the PbSO4-like least-squares cycle and whole refinement of two builds, interleaved, and
prints a table of the medians with the speed-up of the second build over the first.

  /usr/bin/python3 scripts/checks/cycle_speed_table.py build-before build [--rounds 3] [--threads 1,2,4,8,0]
      [--wrap "taskset -c 11-14"]

Each build directory must hold benchmarks/bench_refinement_cycle and refinement/tarncon (the
whole refinement is that build's tarncon run as a process). The cycle benchmark of a build that
takes no thread count (a build older than the threaded sweep) is timed once, on its one thread,
and stands for every row. Thread count 0 is the machine's. --wrap puts a command in front of
every benchmark run (split on blanks, run without a shell), for instance to pin it to cores.
With TARNVALE_ROUND_ROBIN naming the folder of the PbSO4 round robin (see
benchmarks/refinement_cycle.cpp) the table also holds one cycle of its X-ray, neutron and joint
fits on 1 and 8 threads, and of larger cells on its X-ray pattern (the cell scaled by 1, 1.26,
1.587 and 2 with windows of 20 FWHM, and the largest with 283 refined parameters), each with the
point-reflection pairs of its windows and the time a pair; the rounds interleave every benchmark
of the two builds. A build without a row's benchmark leaves the row out.
"""
import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys
from pathlib import Path


def bench_names(exe):
    out = subprocess.run([str(exe), "--benchmark_list_tests"], capture_output=True, text=True, check=True).stdout
    return out.split()


def run_bench(wrap, exe, name, repetitions):
    """The median real time in ms of one benchmark (its name matched exactly) and the
    point-reflection pairs it counted (None where it counts none)."""
    pattern = "^" + name + "$"
    cmd = wrap + [str(exe), "--benchmark_filter=" + pattern, "--benchmark_repetitions=" + str(repetitions),
                  "--benchmark_format=json"]
    res = subprocess.run(cmd, capture_output=True, text=True)
    if res.returncode != 0:
        sys.exit("benchmark failed: " + " ".join(cmd) + "\n" + res.stderr)
    try:
        data = json.loads(res.stdout)
    except json.JSONDecodeError as e:
        sys.exit("unreadable output of " + " ".join(cmd) + ": " + str(e) + "\n" + res.stdout[:2000])
    runs = [b for b in data["benchmarks"] if b.get("run_type") == "iteration"]
    for b in runs:
        if b.get("error_occurred"):
            sys.exit("benchmark failed: " + name + ": " + b.get("error_message", ""))
    times = [b["real_time"] for b in runs]
    units = {b.get("time_unit", "ns") for b in data["benchmarks"]}
    if not times:
        sys.exit("no timing for " + name)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[units.pop()]
    pairs = runs[0].get("pairs")
    return statistics.median(times) * scale, pairs


def rows_of(names, threads, kind):
    """Benchmark name per thread count; a build without thread counts gives its one name."""
    rows = {}
    plain = "BM_PbSO4_%s/real_time" % kind
    for t in threads:
        name = "BM_PbSO4_%s/%d/real_time" % (kind, t)
        if name in names:
            rows[t] = name
        elif plain in names:
            rows[t] = plain
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before", help="build directory of the first build")
    parser.add_argument("after", help="build directory of the second build")
    parser.add_argument("--rounds", type=int, default=3, help="interleaved rounds (medians over all)")
    parser.add_argument("--repetitions", type=int, default=3, help="repetitions per benchmark run")
    parser.add_argument("--threads", default="1,2,4,8,0", help="thread counts of the cycle (0: the machine's)")
    parser.add_argument("--whole-threads", default="1,0", help="thread counts of the whole refinement")
    parser.add_argument("--wrap", default="", help="command put in front of every benchmark run")
    args = parser.parse_args()
    wrap = shlex.split(args.wrap)
    exes = [Path(d) / "benchmarks" / "bench_refinement_cycle" for d in (args.before, args.after)]
    for exe in exes:
        if not exe.exists():
            sys.exit("missing " + str(exe))
    names = [set(bench_names(e)) for e in exes]
    tables = []  # (title, row labels, rows of each build: label -> benchmark name)
    for kind, threads in (("Cycle", args.threads), ("Whole_Refinement", args.whole_threads)):
        counts = [int(t) for t in threads.split(",") if t.strip()]
        rows = [rows_of(n, counts, kind) for n in names]
        labels = ["all" if t == 0 else str(t) for t in counts]
        rows = [{("all" if t == 0 else str(t)): name for t, name in r.items()} for r in rows]
        tables.append(("One cycle" if kind == "Cycle" else "Whole refinement", labels, rows))
    # The round robin with the peer's model (when TARNVALE_ROUND_ROBIN names its folder) and the
    # sweep with 300 parameters, in the builds that have them.
    peer = {}
    for case, title in ((0, "X-rays"), (1, "neutrons"), (2, "joint")):
        for t in (1, 8):
            peer["%s, %d thread%s" % (title, t, "" if t == 1 else "s")] = \
                "BM_Round_Robin_Cycle/case:%d/threads:%d/real_time" % (case, t)
    if os.environ.get("TARNVALE_ROUND_ROBIN"):
        tables.append(("One cycle of the round robin, the peer's model", list(peer),
                       [{k: v for k, v in peer.items() if v in n} for n in names]))
    # Larger cells on the round robin's X-ray pattern: the cell scaled by 1, 1.26, 1.587 and 2, and
    # the largest with 63 more atoms refined (283 parameters).
    large = {}
    for scale, label in ((0, "cell x 1"), (1, "cell x 1.26"), (2, "cell x 1.587"), (3, "cell x 2")):
        for t in (1, 8):
            large["%s, %d thread%s" % (label, t, "" if t == 1 else "s")] = \
                "BM_Large_Cell_Cycle/scale:%d/atoms:0/threads:%d/real_time" % (scale, t)
    for t in (1, 8):
        large["cell x 2, 283 parameters, %d thread%s" % (t, "" if t == 1 else "s")] = \
            "BM_Large_Cell_Cycle/scale:3/atoms:1/threads:%d/real_time" % t
    if os.environ.get("TARNVALE_ROUND_ROBIN"):
        tables.append(("One cycle of larger cells on the round robin's X-ray pattern", list(large),
                       [{k: v for k, v in large.items() if v in n} for n in names]))
    big = {"300 parameters, 1 thread": "BM_Cycle_Pattern/300", "300 parameters, 8 threads":
           "BM_Cycle_Pattern_8_Threads/300/real_time", "300 parameters, the solution": "BM_Solve_Normal_Equations/300"}
    tables.append(("The sweep of the synthetic pattern", list(big), [{k: v for k, v in big.items() if v in n}
                                                                    for n in names]))
    samples = {}  # (build, name) -> times
    pairs = {}  # (build, name) -> point-reflection pairs
    for _ in range(args.rounds):
        for _title, _labels, rows in tables:
            for b in (0, 1):
                for name in sorted(set(rows[b].values())):
                    ms, count = run_bench(wrap, exes[b], name, args.repetitions)
                    samples.setdefault((b, name), []).append(ms)
                    if count is not None:
                        pairs[(b, name)] = count

    for title, labels, rows in tables:
        counted = any((b, rows[b][t]) in pairs for b in (0, 1) for t in labels if t in rows[b])
        print()
        print("%s (median ms%s)" % (title, "; pairs: point-reflection pairs of the windows" if counted else ""))
        if counted:
            print("| case | pairs | before | after | speed-up | ns a pair before | ns a pair after |")
            print("|---|---|---|---|---|---|---|")
        else:
            print("| threads | before | after | speed-up |")
            print("|---|---|---|---|")
        for t in labels:
            if t not in rows[0] or t not in rows[1]:
                continue
            a = statistics.median(samples[(0, rows[0][t])])
            b = statistics.median(samples[(1, rows[1][t])])
            if not counted:
                print("| %s | %.1f | %.1f | %.2fx |" % (t, a, b, a / b))
                continue
            pa, pb = pairs.get((0, rows[0][t])), pairs.get((1, rows[1][t]))
            per = lambda ms, n: "%.1f" % (ms * 1e6 / n) if n else "-"
            shown = "%d" % pb if pb else ("%d" % pa if pa else "-")
            if pa and pb and pa != pb:
                shown = "%d / %d" % (pa, pb)
            print("| %s | %s | %.1f | %.1f | %.2fx | %s | %s |" % (t, shown, a, b, a / b, per(a, pa), per(b, pb)))


if __name__ == "__main__":
    main()
