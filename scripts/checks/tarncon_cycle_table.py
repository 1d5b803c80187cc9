#!/usr/bin/python3
"""Times the least-squares cycle of two builds' console programs as they run it, interleaved, and
prints a table of the medians with the ratio of the second to the first.

  /usr/bin/python3 scripts/checks/tarncon_cycle_table.py BEFORE/refinement/tarncon AFTER/refinement/tarncon \\
      [--bench build/benchmarks/bench_refinement_run_cycles] [--models 0,3,4] [--threads 1,8] \\
      [--rounds 9] [--wrap "taskset -c 12"]

The benchmark BM_Tarncon_Cycle (benchmarks/refinement_run_cycles.cpp) times a cycle from the
difference between whole runs of many cycles and of one; here it runs once per round, model and
thread count for each program in turn (TARNVALE_BENCH_TARNCON naming it), the two programs
alternating within every round, so that a change of the machine's load falls on both. The models
are those of the benchmark (0-2 the PbSO4 round robin's X-ray, neutron and joint fits, which need
TARNVALE_ROUND_ROBIN; 3 the X-ray cell doubled; 4 the P 1 model of 283 parameters; 5 that model
doubled along a). Each row gives the medians in ms, their ratio, the range of the ratios of the
rounds, and the largest resident memory of each program's longer runs. --wrap puts a command in
front of every benchmark run (split on blanks, run without a shell), for instance to pin it to
cores.
"""
import argparse
import json
import os
import shlex
import statistics
import subprocess
import sys

MODEL_NAMES = {0: "PbSO4 X-ray", 1: "PbSO4 neutron", 2: "PbSO4 joint", 3: "PbSO4 cell doubled",
               4: "P 1, 283 parameters", 5: "P 1 doubled, 550 parameters"}


def run_once(wrap, bench, program, model, threads, min_time):
    """The cycle time in ms and the largest resident memory in MB of one benchmark run."""
    name = "BM_Tarncon_Cycle/model:%d/threads:%d/" % (model, threads)
    cmd = wrap + [bench, "--benchmark_filter=^" + name, "--benchmark_min_time=%g" % min_time,
                  "--benchmark_format=json"]
    env = dict(os.environ, TARNVALE_BENCH_TARNCON=program)
    res = subprocess.run(cmd, capture_output=True, text=True, env=env)
    if res.returncode != 0:
        sys.exit("benchmark failed: " + " ".join(cmd) + "\n" + res.stderr)
    runs = [b for b in json.loads(res.stdout)["benchmarks"] if b.get("run_type") == "iteration"]
    if not runs:
        sys.exit("no timing for " + name)
    if runs[0].get("error_occurred"):
        sys.exit("benchmark failed: " + name + ": " + runs[0].get("error_message", ""))
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[runs[0].get("time_unit", "ns")]
    return runs[0]["real_time"] * scale, runs[0].get("max_rss_MB", 0.0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before", help="the first console program")
    parser.add_argument("after", help="the second console program")
    parser.add_argument("--bench", default="build/benchmarks/bench_refinement_run_cycles")
    parser.add_argument("--models", default="0,3,4", help="models of the benchmark")
    parser.add_argument("--threads", default="1", help="thread counts")
    parser.add_argument("--rounds", type=int, default=9, help="interleaved rounds")
    parser.add_argument("--min-time", type=float, default=0.3, help="seconds of cycles timed per run")
    parser.add_argument("--wrap", default="", help="command put in front of every benchmark run")
    args = parser.parse_args()
    wrap = shlex.split(args.wrap)
    programs = [os.path.abspath(args.before), os.path.abspath(args.after)]
    rows = [(int(m), int(t)) for m in args.models.split(",") for t in args.threads.split(",")]
    times = {(r, p): [] for r in rows for p in range(2)}
    memory = {(r, p): 0.0 for r in rows for p in range(2)}
    for k in range(args.rounds):
        for r in rows:
            # The programs take turns going first from round to round.
            for p in ([0, 1] if k % 2 == 0 else [1, 0]):
                t, mb = run_once(wrap, args.bench, programs[p], r[0], r[1], args.min_time)
                times[(r, p)].append(t)
                memory[(r, p)] = max(memory[(r, p)], mb)
    print("| model | threads | first (ms) | second (ms) | second / first | rounds' ratios | memory (MB) |")
    print("|---|---|---|---|---|---|---|")
    for r in rows:
        a, b = statistics.median(times[(r, 0)]), statistics.median(times[(r, 1)])
        ratios = [y / x for x, y in zip(times[(r, 0)], times[(r, 1)])]
        print("| %s | %d | %.2f | %.2f | %.3f | %.3f to %.3f | %.0f / %.0f |" %
              (MODEL_NAMES.get(r[0], str(r[0])), r[1], a, b, b / a, min(ratios), max(ratios), memory[(r, 0)],
               memory[(r, 1)]))


if __name__ == "__main__":
    main()
