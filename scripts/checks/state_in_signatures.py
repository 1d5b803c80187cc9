#!/usr/bin/python3
"""Lists the functions of a folder of refinement/ that read or write module state in their bodies
instead of taking it in their signatures: every use, in a function defined in a source or header
of the folder, of a mutable namespace-scope variable (as module_state.py finds them) declared in
another file. A file's own scratch (a variable declared in the file that uses it) and per-thread
scratch (thread_local) are not counted: they are listed in refinement/README.md with their reasons;
nor are the few uses ALLOWED names, each with its reason, which are listed apart.

Each use is printed once per function and variable, as "file:line: function: variable", sorted;
the count of such pairs goes to the standard error.

  state_in_signatures.py build                       the functions of refinement/cycle/
  state_in_signatures.py build --folder refinement/output
  state_in_signatures.py build --limit 0             exit status 1 when any is found
  state_in_signatures.py --self-test                 check the checker on a small tree of its own
"""
import argparse
import json
import multiprocessing
import os
import sys
import tempfile
from pathlib import Path

import module_state

_root = ""
_folder = ""
_cindex = None


def _init(root, folder, libclang):
    global _root, _folder, _cindex
    module_state._init(root, libclang)
    _root = root
    _folder = folder
    _cindex = module_state._cindex


def _file_of(cursor):
    f = cursor.location.file
    return os.path.realpath(f.name) if f else ""


def _namespace_scope(decl):
    parent = decl.semantic_parent
    kinds = _cindex.CursorKind
    return parent is not None and parent.kind in (kinds.NAMESPACE, kinds.TRANSLATION_UNIT, kinds.LINKAGE_SPEC)


def _thread_local(decl):
    return decl.tls_kind != _cindex.TLSKind.NONE


def _uses(function, found, name):
    kinds = _cindex.CursorKind
    own = _file_of(function)
    for node in function.walk_preorder():
        if node.kind != kinds.DECL_REF_EXPR:
            continue
        decl = node.referenced
        if decl is None or decl.kind != kinds.VAR_DECL or not _namespace_scope(decl):
            continue
        if _file_of(decl) == own or _thread_local(decl) or not module_state._is_mutable(decl):
            continue
        key = (own[len(_root):], name, decl.spelling)
        line = node.location.line
        if key not in found or found[key] > line:
            found[key] = line


_FUNCTIONS = None

# Uses that stay, by (function, variable), each with its reason; they are listed apart and not
# counted.
ALLOWED = {
    ("TOF_Shape", "TOF_Lorentzian_Component"):
        "the library's mode flag of its time-of-flight shapes, set per reflection; the profile "
        "layer's shapes read it after the sweeps (the phase contributions of the final output)",
}


def _walk(cursor, found, scope):
    kinds = _cindex.CursorKind
    for child in cursor.get_children():
        if child.kind in (kinds.NAMESPACE, kinds.LINKAGE_SPEC, kinds.STRUCT_DECL, kinds.CLASS_DECL,
                          kinds.CLASS_TEMPLATE):
            inner = scope + [child.spelling] if child.kind != kinds.LINKAGE_SPEC and child.spelling else scope
            _walk(child, found, inner)
        elif child.kind in _FUNCTIONS and child.is_definition():
            if not _file_of(child).startswith(_root + _folder):
                continue
            outer = [s for s in scope if s not in ("tarnvale", "quellix")]
            _uses(child, found, "::".join(outer + [child.spelling]))


def _parse(entry):
    global _FUNCTIONS
    kinds = _cindex.CursorKind
    _FUNCTIONS = (kinds.FUNCTION_DECL, kinds.CXX_METHOD, kinds.FUNCTION_TEMPLATE, kinds.CONSTRUCTOR,
                  kinds.DESTRUCTOR)
    index = _cindex.Index.create()
    tu = index.parse(entry["file"], module_state._arguments(entry))
    found = {}
    _walk(tu.cursor, found, [])
    return found


def state_uses(build, root, folder, jobs, libclang=module_state.LIBCLANG):
    """Returns {(file, function, variable): first line} for the functions defined in folder."""
    root = os.path.realpath(root) + "/"
    folder = folder.rstrip("/") + "/"
    with open(Path(build) / "compile_commands.json") as f:
        entries = json.load(f)
    # The folder's own sources, which include its headers.
    entries = [e for e in entries if os.path.realpath(e["file"]).startswith(root + folder)]
    found = {}
    with multiprocessing.Pool(jobs, initializer=_init, initargs=(root, folder, libclang)) as pool:
        for part in pool.imap(_parse, entries, chunksize=2):
            for key, line in part.items():
                if key not in found or found[key] > line:
                    found[key] = line
    return found


# A small tree for --self-test: the uses the checker must find (file, function, variable), and
# beside them a file's own scratch, per-thread scratch, a constant and a parameter it must pass.
_SELF_TEST_FILES = {
    "refinement/base/state.h": """
#pragma once
namespace tarnvale {
inline int Global_Count = 0;
inline thread_local int Scratch_Row = 0;
inline const int Limit = 3;
struct Model { int atoms = 0; };
inline Model The_Model;
}
""",
    "refinement/cycle/steps.h": """
#pragma once
#include "base/state.h"
namespace tarnvale {
inline int Count_Twice() { return 2 * Global_Count; }
int Takes_Its_Record(const Model& model);
}
""",
    "refinement/cycle/steps.cpp": """
#include "cycle/steps.h"
namespace tarnvale {
namespace {
int Own_Work = 0;
}
int Takes_Its_Record(const Model& model) { return model.atoms + Own_Work + Scratch_Row + Limit; }
int Reads_The_Model() { return The_Model.atoms; }
void Writes_In_A_Lambda() {
  auto add = [] { ++Global_Count; };
  add();
}
struct Step {
  int Run() { return Global_Count; }
};
int Uses_Step() { return Step{}.Run(); }
}
""",
    "refinement/output/listing.cpp": """
#include "base/state.h"
namespace tarnvale {
int Outside_The_Folder() { return Global_Count; }
}
""",
}
_SELF_TEST_EXPECTED = {
    ("refinement/cycle/steps.h", "Count_Twice", "Global_Count"),
    ("refinement/cycle/steps.cpp", "Reads_The_Model", "The_Model"),
    ("refinement/cycle/steps.cpp", "Writes_In_A_Lambda", "Global_Count"),
    ("refinement/cycle/steps.cpp", "Step::Run", "Global_Count"),
}


def self_test(libclang):
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp)
        for name, text in _SELF_TEST_FILES.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        entries = [{"directory": str(root), "file": str(root / name),
                    "arguments": ["clang++", "-std=c++20", "-I" + str(root / "refinement"), "-c", str(root / name)]}
                   for name in _SELF_TEST_FILES if name.endswith(".cpp")]
        (root / "compile_commands.json").write_text(json.dumps(entries))
        found = set(state_uses(root, root, "refinement/cycle", 1, libclang))
    if found != _SELF_TEST_EXPECTED:
        print("self-test: missed " + str(sorted(_SELF_TEST_EXPECTED - found)) + ", found besides " +
              str(sorted(found - _SELF_TEST_EXPECTED)))
        return 1
    print(f"self-test: {len(found)} uses found, as expected")
    return 0


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("build", nargs="?", help="build tree holding compile_commands.json")
    parser.add_argument("root", nargs="?", default=str(Path(__file__).resolve().parents[2]),
                        help="source tree (default: the tree above this script)")
    parser.add_argument("--folder", default="refinement/cycle", help="folder of the functions, from the root")
    parser.add_argument("--limit", type=int, help="exit status 1 when the count exceeds it")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(),
                        help="processes parsing at once (default: every core)")
    parser.add_argument("--libclang", default=module_state.LIBCLANG, help="path of libclang.so")
    parser.add_argument("--self-test", action="store_true", help="check the checker on a small tree of its own")
    args = parser.parse_args()
    if args.self_test:
        return self_test(args.libclang)
    if not args.build:
        parser.error("the build tree is needed")
    found = state_uses(args.build, args.root, args.folder, args.jobs, args.libclang)
    for (path, function, variable), line in sorted(found.items()):
        if (function, variable) in ALLOWED:
            print(f"allowed: {path}:{line}: {function}: {variable}: {ALLOWED[(function, variable)]}")
    found = {k: v for k, v in found.items() if (k[1], k[2]) not in ALLOWED}
    for (path, function, variable), line in sorted(found.items()):
        print(f"{path}:{line}: {function}: {variable}")
    print(len(found), file=sys.stderr)
    if args.limit is not None and len(found) > args.limit:
        print(f"state in bodies: {len(found)} uses, more than the limit {args.limit}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
