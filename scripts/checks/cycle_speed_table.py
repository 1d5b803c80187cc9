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
fits on 1 and 8 threads; the rounds interleave every benchmark of the two builds.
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
    """The median real time in ms of one benchmark (its name matched exactly)."""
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
    times = [b["real_time"] for b in data["benchmarks"] if b.get("run_type") == "iteration"]
    units = {b.get("time_unit", "ns") for b in data["benchmarks"]}
    if not times:
        sys.exit("no timing for " + name)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[units.pop()]
    return statistics.median(times) * scale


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
    big = {"300 parameters, 1 thread": "BM_Cycle_Pattern/300", "300 parameters, 8 threads":
           "BM_Cycle_Pattern_8_Threads/300/real_time", "300 parameters, the solution": "BM_Solve_Normal_Equations/300"}
    tables.append(("The sweep of the synthetic pattern", list(big), [{k: v for k, v in big.items() if v in n}
                                                                    for n in names]))
    samples = {}  # (build, name) -> times
    for _ in range(args.rounds):
        for _title, _labels, rows in tables:
            for b in (0, 1):
                for name in sorted(set(rows[b].values())):
                    samples.setdefault((b, name), []).append(run_bench(wrap, exes[b], name, args.repetitions))

    for title, labels, rows in tables:
        print()
        print("%s (median ms)" % title)
        print("| threads | before | after | speed-up |")
        print("|---|---|---|---|")
        for t in labels:
            if t not in rows[0] or t not in rows[1]:
                continue
            a = statistics.median(samples[(0, rows[0][t])])
            b = statistics.median(samples[(1, rows[1][t])])
            print("| %s | %.1f | %.1f | %.2fx |" % (t, a, b, a / b))


if __name__ == "__main__":
    main()
