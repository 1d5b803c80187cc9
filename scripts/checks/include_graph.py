#!/usr/bin/python3
"""Checks the include graph of the tree as the build sees it: every source file of a configured
build's compile_commands.json and every project header it reaches, each #include resolved as the
compiler resolves it (the includer's folder for a quoted name, then the -I folders in order).

The rules, on the edges between the tree's own files (the tests, benchmarks, fuzz targets and
scripts may include anything):
  - the library (library/) includes nothing outside itself;
  - the kit (kit/) includes the library and itself only;
  - a program includes the library, the kit, its own sources and the libraries the suite shares
    between programs (the refinement's routines and its exchange writers), never another
    program's sources, save the known links listed below;
  - inside refinement/ no folder includes a folder of a higher layer (LAYERS), and no two
    folders include each other.

  include_graph.py BUILD_DIR            check, list every broken rule, exit status 1 if any
  include_graph.py BUILD_DIR --edges    print the folder edges of refinement/ with their counts
  include_graph.py --self-test          check the checker on a table of edges
"""
import argparse
import json
import os
import re
import shlex
import sys
from collections import Counter
from pathlib import Path

# The refinement's layers, from the bottom: a folder may include its own layer and those below,
# and no two folders may include each other.
# exchange/ is a library of its own below them all (it includes the suite's library only).
LAYERS = {
    "exchange": 0,
    "base": 1,
    "model": 2,
    "codes": 3,
    "data": 4,
    "pcr": 5,
    "profile": 6,
    "sfac": 7,
    "setup": 8,
    "cycle": 9,
    "output": 10,
    "search": 11,
    "driver": 12,
    "console": 13, "window": 13,  # the two main routines; neither includes the other
}

# Upward edges of refinement/ that still stand, by file: (including file, included file) -> why.
KNOWN_UPWARD = {}

# Programs that include another program's sources, each kept only until the code they share moves
# to the library or the kit: (including program, included program) -> what they share. None stand.
KNOWN_SIDEWAYS = {}

# Programs whose routines other programs link as libraries, by folder (refinement/console and
# refinement/window are the refinement's own mains and stay private).
SHARED_PROGRAM_FOLDERS = ("refinement/",)
PRIVATE_FOLDERS = ("refinement/console/", "refinement/window/")

FREE_FOLDERS = ("tests/", "benchmarks/", "fuzz/", "scripts/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)


def include_dirs(entry, root):
    words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    dirs = []
    i = 0
    while i < len(words):
        w = words[i]
        value = None
        for flag in ("-I", "-isystem", "-iquote"):
            if w == flag and i + 1 < len(words):
                value = words[i + 1]
                i += 1
            elif w.startswith(flag) and len(w) > len(flag):
                value = w[len(flag):]
        if value is not None:
            path = Path(entry["directory"], value).resolve()
            if path.is_relative_to(root):
                dirs.append(path)
        i += 1
    return tuple(dirs)


class Graph:
    def __init__(self, root):
        self.root = root
        self.includes = {}  # file -> [(kind, name)]
        self.resolved = {}  # (file, dirs) -> [file]
        self.edges = set()

    def names(self, path):
        if path not in self.includes:
            try:
                text = path.read_text(errors="replace")
            except OSError:
                text = ""
            self.includes[path] = INCLUDE.findall(text)
        return self.includes[path]

    def resolve(self, path, dirs):
        key = (path, dirs)
        if key not in self.resolved:
            found = []
            for kind, name in self.names(path):
                places = ((path.parent,) if kind == '"' else ()) + dirs
                for d in places:
                    candidate = (d / name).resolve()
                    if candidate.is_file():
                        if candidate.is_relative_to(self.root):
                            found.append(candidate)
                        break
            self.resolved[key] = found
        return self.resolved[key]

    def walk(self, source, dirs):
        stack = [source]
        seen = {source}
        while stack:
            path = stack.pop()
            for target in self.resolve(path, dirs):
                self.edges.add((path, target))
                if target not in seen:
                    seen.add(target)
                    stack.append(target)


def program_of(rel):
    parts = rel.split("/")
    if parts[0] in ("tools",) and len(parts) > 2:
        return "/".join(parts[:2])
    if parts[0] == "irreps" and len(parts) > 2 and parts[1] == "gwendral":
        return "irreps/gwendral"
    return parts[0]


def refinement_folder(rel):
    parts = rel.split("/")
    if parts[0] == "refinement" and len(parts) > 2:
        return parts[1]
    return None


def check(edges, known_upward=None, known_sideways=None):
    """The broken rules of a set of (including file, included file) edges, paths of the tree."""
    known_upward = KNOWN_UPWARD if known_upward is None else known_upward
    known_sideways = KNOWN_SIDEWAYS if known_sideways is None else known_sideways
    faults = []
    met_upward = set()
    met_sideways = set()
    programs = set()
    folder_pairs = {}  # (including folder, included folder) of refinement/ -> its first edge
    for a, b in sorted(edges):
        if a.startswith(FREE_FOLDERS) or a == b:
            continue
        pa, pb = program_of(a), program_of(b)
        programs.add(pa)
        if pa == "library":
            if pb != "library":
                faults.append(f"{a} -> {b}: the library includes outside itself")
            continue
        if pa == "kit":
            if pb not in ("kit", "library"):
                faults.append(f"{a} -> {b}: the kit includes more than the library")
            continue
        if pb in ("library", "kit"):
            continue
        if pa != pb:
            shared = b.startswith(SHARED_PROGRAM_FOLDERS) and not b.startswith(PRIVATE_FOLDERS)
            if shared:
                continue
            if (pa, pb) in known_sideways:
                met_sideways.add((pa, pb))
            else:
                faults.append(f"{a} -> {b}: program {pa} includes the sources of {pb}")
            continue
        fa, fb = refinement_folder(a), refinement_folder(b)
        if fa is None or fb is None or fa == fb:
            continue
        if fa not in LAYERS or fb not in LAYERS:
            faults.append(f"{a} -> {b}: refinement/{fa if fa not in LAYERS else fb} has no layer")
            continue
        folder_pairs.setdefault((fa, fb), (a, b))
        if LAYERS[fb] > LAYERS[fa]:
            if (a, b) in known_upward:
                met_upward.add((a, b))
            else:
                faults.append(f"{a} -> {b}: refinement/{fa} includes refinement/{fb}, a higher layer")
    for fa, fb in sorted(folder_pairs):
        if fa < fb and (fb, fa) in folder_pairs:
            a, b = folder_pairs[(fa, fb)]
            c, d = folder_pairs[(fb, fa)]
            faults.append(f"{a} -> {b} and {c} -> {d}: refinement/{fa} and refinement/{fb} include each other")
    for a, b in sorted(set(known_upward) - met_upward):
        faults.append(f"{a} -> {b} is listed as a known upward edge but is gone: take it off the list")
    # A listed link of a program the build leaves out (a build without window programs) is not
    # looked for.
    for pa, pb in sorted(set(known_sideways) - met_sideways):
        if pa in programs:
            faults.append(f"{pa} -> {pb} is listed as a known link between programs but is gone: take it off the list")
    return faults


# Edges and the rule each breaks (None: no rule broken), for --self-test: the checker must find
# every broken rule and pass every sound edge.
SELF_TEST = [
    (("library/system/units.cpp", "library/system/units.h"), None),
    (("library/system/units.cpp", "refinement/base/run_units.h"), "the library includes outside itself"),
    (("library/atoms/atom.cpp", "kit/widgets.h"), "the library includes outside itself"),
    (("kit/window.cpp", "library/system/units.h"), None),
    (("kit/window.cpp", "editor/editor_state.h"), "the kit includes more than the library"),
    (("editor/page.cpp", "kit/window.h"), None),
    (("editor/page.cpp", "refinement/model/pcr_model.h"), None),
    (("editor/page.cpp", "refinement/console/console_prompts.h"), "program editor includes the sources of refinement"),
    (("tools/wdraskel/bv_input.cpp", "launcher/launcher_state.h"), None),
    (("tools/symcalc/symcalc_main.cpp", "library/system/units.h"), None),
    (("tools/wdraskel/bv_input.cpp", "fourier/fourier_map.h"), "program tools/wdraskel includes the sources of fourier"),
    (("tools/ostrevan/main.cpp", "tools/quendel/quendel_core.h"), "program tools/ostrevan includes the sources of tools/quendel"),
    (("irreps/gwendral/window.cpp", "irreps/wendral_core.h"), "program irreps/gwendral includes the sources of irreps"),
    (("tests/refinement/x_test.cpp", "refinement/console/console_prompts.h"), None),
    (("refinement/output/final_output.cpp", "refinement/cycle/r_factors.h"), None),
    (("refinement/setup/phases.cpp", "refinement/sfac/sf_model.h"), None),
    (("refinement/sfac/sf_model.cpp", "refinement/base/setup_state.h"), None),
    (("refinement/sfac/sx_structure_factor.cpp", "refinement/setup/magnetic_vectors.h"), "a higher layer"),
    (("refinement/profile/peak_shapes.cpp", "refinement/setup/profile_setup.h"), "a higher layer"),
    (("refinement/setup/profile_setup.cpp", "refinement/profile/numerical_profile_tables.h"), None),
    (("refinement/window/window_main.cpp", "refinement/console/console_prompts.h"), None),
    (("refinement/driver/run_refinement.cpp", "refinement/output/final_output.h"), None),
    (("refinement/cycle/lsq_cycles.cpp", "refinement/output/cycle_listing.h"), None),
    (("refinement/cycle/lsq_cycles.cpp", "refinement/output/orx_scene.h"), "a higher layer"),
    (("refinement/base/run_arrays.cpp", "refinement/model/pcr_model.h"), "a higher layer"),
    (("refinement/pcr/pcr_reader.cpp", "refinement/data/resolution_file.h"), None),
    (("refinement/data/resolution_file.cpp", "refinement/model/pcr_model.h"), None),
    (("refinement/codes/refinement_codes.cpp", "refinement/pcr/pcr_lines.h"), "a higher layer"),
    (("refinement/data/resolution_file.cpp", "refinement/pcr/pcr_lines.h"), "a higher layer"),
    (("refinement/codes/code_items.h", "refinement/data/pattern_data.h"), "a higher layer"),
    (("refinement/exchange/cif_report.cpp", "refinement/base/run_units.h"), "a higher layer"),
    (("refinement/output/final_output.cpp", "refinement/driver/run_refinement.h"), "a higher layer"),
    (("refinement/cycle/lsq_cycles.cpp", "refinement/newfolder/thing.h"), "has no layer"),
]


def self_test():
    known_upward = {("refinement/cycle/lsq_cycles.cpp", "refinement/output/cycle_listing.h"): "",
                    ("refinement/setup/gone.cpp", "refinement/cycle/gone.h"): ""}
    known_sideways = {("tools/wdraskel", "launcher"): "", ("tools/symcalc", "tools/vandrelix"): "",
                      ("tools/unbuilt", "launcher"): ""}
    failures = 0
    for edge, rule in SELF_TEST:
        faults = check({edge}, known_upward, known_sideways)
        faults = [f for f in faults if "is listed as a known" not in f]
        if rule is None and faults or rule is not None and not (len(faults) == 1 and rule in faults[0]):
            print(f"self-test: {edge[0]} -> {edge[1]}: expected {rule or 'no fault'}, found {faults}")
            failures += 1
    # Two folders of one layer may include one another one way, never both ways.
    pair = {("refinement/window/window_main.cpp", "refinement/console/console_prompts.h"),
            ("refinement/console/tarncon_main.cpp", "refinement/window/window_state.h")}
    faults = check(pair, {}, {})
    if len(faults) != 1 or "include each other" not in faults[0]:
        print(f"self-test: console <-> window: expected one pair including each other, found {faults}")
        failures += 1
    # Listed exceptions that no longer occur are faults, save those of a program left out of the build.
    faults = check({edge for edge, _ in SELF_TEST}, known_upward, known_sideways)
    gone = [f for f in faults if "is listed as a known" in f]
    expected = ["refinement/setup/gone.cpp -> refinement/cycle/gone.h is listed as a known upward edge",
                "tools/symcalc -> tools/vandrelix is listed as a known link"]
    if len(gone) != len(expected) or not all(any(e in g for g in gone) for e in expected):
        print(f"self-test: listed exceptions that are gone: expected {expected}, found {gone}")
        failures += 1
    print(f"include_graph self-test: {len(SELF_TEST) + 2} cases, {failures} failed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", help="a configured build folder (holding compile_commands.json)")
    parser.add_argument("--self-test", action="store_true", help="check the checker on a table of edges")
    parser.add_argument("--edges", action="store_true", help="print the folder edges of refinement/")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if not args.build:
        parser.error("name the build folder")
    root = Path(__file__).resolve().parents[2]
    database = Path(args.build, "compile_commands.json")
    entries = json.loads(database.read_text())
    graph = Graph(root)
    sources = 0
    for entry in entries:
        source = Path(entry["directory"], entry["file"]).resolve()
        if not source.is_relative_to(root) or source.is_relative_to(Path(args.build).resolve()):
            continue
        sources += 1
        graph.walk(source, include_dirs(entry, root))
    edges = {(str(a.relative_to(root)), str(b.relative_to(root))) for a, b in graph.edges}
    if args.edges:
        counts = Counter()
        for a, b in edges:
            fa, fb = refinement_folder(a), refinement_folder(b)
            if fa and fb and fa != fb and program_of(a) == "refinement" and program_of(b) == "refinement":
                counts[(fa, fb)] += 1
        for (fa, fb), n in sorted(counts.items()):
            mark = "  UP" if LAYERS.get(fb, 0) > LAYERS.get(fa, 0) else ""
            print(f"{fa:>9} -> {fb:<9} {n:4}{mark}")
        return 0
    if sources == 0:
        print(f"include_graph: {database} names no source of the tree", file=sys.stderr)
        return 1
    faults = check(edges)
    for f in faults:
        print(f)
    print(f"include_graph: {sources} sources, {len(edges)} include edges, {len(faults)} broken rules")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
