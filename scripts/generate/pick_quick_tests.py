#!/usr/bin/python3
"""Picks the tests of the ctest label `quick`: the fastest tests of every area, from the run
times of a full run of a build directory, and writes tests/quick_tests.txt to standard output.

    ctest --test-dir build -j 6
    /usr/bin/python3 scripts/generate/pick_quick_tests.py build > tests/quick_tests.txt

A second argument names another file of run times in ctest's form (name, runs, seconds a line),
for times gathered from a run's log.

Every area gives its fastest tests (at most PER_AREA, each under SLOWEST seconds); an area whose
fastest test is slower still gives that one, so that each area is looked at. The real-X sessions
are left out: they need an X server and run under their own timeouts."""
import json
import subprocess
import sys
from collections import defaultdict

PER_AREA = 4
SLOWEST = 0.5
LEFT_OUT = {"x_sessions"}
BUDGET = 60.0  # seconds of test time in all (under 15 s on 4 cores, start-up included)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: pick_quick_tests.py <build directory> [<run times>]")
    build = sys.argv[1]
    times = sys.argv[2] if len(sys.argv) == 3 else f"{build}/Testing/Temporary/CTestCostData.txt"
    listing = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    area_of = {}
    for test in json.loads(listing)["tests"]:
        labels = [v for p in test.get("properties", []) if p["name"] == "LABELS" for v in p["value"]]
        area = next((label for label in labels if label != "quick"), None)
        if area and area not in LEFT_OUT:
            area_of[test["name"]] = area
    cost = {}
    with open(times) as f:
        for line in f:
            if line.strip() == "---":
                break  # the failed tests follow
            parts = line.rsplit(None, 2)
            if len(parts) == 3 and parts[0] in area_of and int(parts[1]) > 0:
                cost[parts[0]] = float(parts[2])
    by_area = defaultdict(list)
    for name, seconds in cost.items():
        by_area[area_of[name]].append((seconds, name))
    picked = []
    for area in sorted(by_area):
        tests = sorted(by_area[area])
        chosen = [t for t in tests if t[0] < SLOWEST][:PER_AREA] or tests[:1]
        picked.extend((area, seconds, name) for seconds, name in chosen)
    total = sum(seconds for _, seconds, _ in picked)
    if total > BUDGET:
        sys.exit(f"the picked tests take {total:.1f} s, more than {BUDGET} s: lower PER_AREA or SLOWEST")
    missing = sorted(set(area_of.values()) - set(by_area))
    print("# The tests of the ctest label quick: the fastest of every area, picked by")
    print("# scripts/generate/pick_quick_tests.py from the run times of a full Release run; one name a line.")
    print(f"# {len(picked)} tests of {len(by_area)} areas, {total:.1f} s of test time when picked.")
    if missing:
        print("# Areas without a timed test: " + " ".join(missing))
    for area, seconds, name in picked:
        print(name)


if __name__ == "__main__":
    main()
