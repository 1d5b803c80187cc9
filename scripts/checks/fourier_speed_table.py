#!/usr/bin/python3
"""Times the Fourier-map program's synthesis against gemmi's on the same reflections, interleaved,
and prints a table of the medians with fourier's speed as a fraction of gemmi's.

  /usr/bin/python3 scripts/checks/fourier_speed_table.py build [build-before] [--rounds 5]
      [--sizes 32,64,128,256] [--wrap "taskset -c 14"]

The reflections are every one of one half of the box |h|, |k|, |l| <= 15 of a P 1 cell (14,895),
amplitudes and phases from the linear congruential sequence of benchmarks/fourier_synthesis.cpp,
whose benchmark BM_Fourier_Map_P1_14895_Reflections/n times fourier's synthesis (the spreading of
the coefficients over their Friedel mates, the transform and the map's statistics) on a grid of
side n; gemmi's ComplexAsuData.transform_f_phi_to_map on the same grid (the coefficients put on
the grid and its real transform) is timed in a process of its own. Each build directory must hold
benchmarks/bench_fourier_synthesis; with a second one (a build before a change) its column is
added. --wrap puts a command in front of every timed process (split on blanks, run without a
shell), to pin them all to one core. Needs Debian's python3-gemmi and python3-numpy.
"""
import argparse
import json
import shlex
import statistics
import subprocess
import sys
import time
from pathlib import Path

BENCHMARK = "BM_Fourier_Map_P1_14895_Reflections/%d"


def box_reflections():
    """The benchmark's reflections: (h, k, l) and the complex coefficient, in its order."""
    hkl, values = [], []
    seed = 12345
    for l in range(0, 16):
        for k in range(-15, 16):
            for h in range(-15, 16):
                if l == 0 and (k < 0 or (k == 0 and h <= 0)):
                    continue
                seed = (seed * 1103515245 + 12345) % 2**32
                fo = 1.0 + (seed >> 16) / 65536.0 * 50.0
                phase = ((seed >> 8) % 360) * 3.141592653589793 / 180.0
                hkl.append((h, k, l))
                values.append((fo, phase))
    return hkl, values


def gemmi_child(size, repetitions):
    """Run in the child process: the median of gemmi's synthesis in ms."""
    import gemmi
    import numpy as np

    hkl, values = box_reflections()
    coefficients = np.array([fo * np.exp(1j * phase) for fo, phase in values], dtype=np.complex64)
    data = gemmi.ComplexAsuData(gemmi.UnitCell(10, 11, 12, 90, 90, 90), gemmi.SpaceGroup("P 1"),
                                np.array(hkl, dtype=np.int32), coefficients)
    data.ensure_asu()
    times = []
    for _ in range(repetitions):
        start = time.perf_counter()
        data.transform_f_phi_to_map(exact_size=[size, size, size])
        times.append(time.perf_counter() - start)
    print(json.dumps({"ms": 1000.0 * statistics.median(times), "reflections": len(hkl)}))


def time_gemmi(wrap, size, repetitions):
    cmd = wrap + [sys.executable, __file__, "--gemmi-child", str(size), str(repetitions)]
    res = subprocess.run(cmd, capture_output=True, text=True)
    if res.returncode != 0:
        sys.exit("gemmi run failed: " + " ".join(cmd) + "\n" + res.stderr)
    return json.loads(res.stdout)["ms"]


def time_fourier(wrap, build, size, repetitions):
    exe = Path(build) / "benchmarks" / "bench_fourier_synthesis"
    cmd = wrap + [str(exe), "--benchmark_filter=^" + BENCHMARK % size + "$",
                  "--benchmark_repetitions=" + str(repetitions), "--benchmark_format=json"]
    res = subprocess.run(cmd, capture_output=True, text=True)
    if res.returncode != 0:
        sys.exit("benchmark failed: " + " ".join(cmd) + "\n" + res.stderr)
    data = json.loads(res.stdout)
    times = [b["real_time"] for b in data["benchmarks"] if b.get("run_type") == "iteration"]
    if not times:
        sys.exit("no timing of " + BENCHMARK % size + " in " + str(exe))
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[data["benchmarks"][0].get("time_unit", "ns")]
    return statistics.median(times) * scale


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--gemmi-child":
        gemmi_child(int(sys.argv[2]), int(sys.argv[3]))
        return 0
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("before", nargs="?")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--sizes", default="32,64,128,256")
    parser.add_argument("--wrap", default="")
    a = parser.parse_args()
    wrap = shlex.split(a.wrap)
    sizes = [int(s) for s in a.sizes.split(",")]
    runs = {(kind, n): [] for n in sizes for kind in ("gemmi", "after", "before")}
    # Every round times each size once for each program, in turn, so that a change of the
    # machine's load falls on all of them alike.
    for _ in range(a.rounds):
        for n in sizes:
            repetitions = 3 if n >= 256 else 5
            runs[("gemmi", n)].append(time_gemmi(wrap, n, repetitions))
            runs[("after", n)].append(time_fourier(wrap, a.build, n, repetitions))
            if a.before:
                runs[("before", n)].append(time_fourier(wrap, a.before, n, repetitions))
    head = "  grid   gemmi ms  fourier ms  speed of gemmi's"
    if a.before:
        head += "   before ms  before's speed"
    print("14,895 reflections of P 1, medians of %d rounds" % a.rounds)
    print(head)
    for n in sizes:
        g = statistics.median(runs[("gemmi", n)])
        f = statistics.median(runs[("after", n)])
        line = "%6s %10.2f %11.2f %17.2f" % ("%d^3" % n, g, f, g / f)
        if a.before:
            b = statistics.median(runs[("before", n)])
            line += " %11.2f %15.2f" % (b, g / b)
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
