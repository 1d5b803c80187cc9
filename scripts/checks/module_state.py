#!/usr/bin/python3
"""Lists the mutable namespace-scope variables declared in refinement/: every variable at
namespace scope (inline, extern, file-static or thread_local, in a header or a source file) whose
type is not const, constexpr or an array of const elements. Each is listed once, as
"file:line: name" with the file relative to the source tree, sorted by file and name; the count
goes to the standard error.

It parses every translation unit of refinement/ in the build's compile_commands.json with
libclang (function bodies skipped), over the machine's cores, and merges the declarations in the
order of the compilation database, the first line seen standing for a name of a file.

  module_state.py build                  list the variables of the tree above this script
  module_state.py build /path/to/tree    list those of another checkout configured in build
  module_state.py build --limit 151      the same, exit status 1 when the count exceeds 151
  module_state.py build --jobs 3         parse on 3 processes (default: every core)
"""
import argparse
import json
import multiprocessing
import os
import shlex
import sys
from pathlib import Path

LIBCLANG = "/usr/lib/llvm-14/lib/libclang.so.1"

_root = ""
_cindex = None


def _init(root, libclang):
    global _root, _cindex
    from clang import cindex

    if not cindex.Config.loaded:
        cindex.Config.set_library_file(libclang)
    _root = root
    _cindex = cindex


def _is_mutable(cursor):
    kinds = _cindex.TypeKind
    t = cursor.type
    if t.is_const_qualified():
        return False
    if t.kind == kinds.CONSTANTARRAY and t.get_array_element_type().is_const_qualified():
        return False
    tokens = [x.spelling for x in cursor.get_tokens()][:6]
    return "constexpr" not in tokens


def _walk(cursor, found):
    kinds = _cindex.CursorKind
    for child in cursor.get_children():
        if child.kind in (kinds.NAMESPACE, kinds.LINKAGE_SPEC):
            _walk(child, found)
        elif child.kind == kinds.VAR_DECL:
            f = child.location.file
            if not f:
                continue
            path = os.path.realpath(f.name)
            if not path.startswith(_root + "refinement/"):
                continue
            if not _is_mutable(child):
                continue
            key = (path[len(_root):], child.spelling)
            if key not in found:
                found[key] = child.location.line


def _arguments(entry):
    source = entry["file"]
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    out = []
    skip = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a == "-c":
            continue
        if a == "-o":
            skip = True
            continue
        if a == source or (a.endswith(os.path.basename(source))
                           and os.path.exists(os.path.join(entry["directory"], a))):
            continue
        out.append(a)
    return out


def _parse(entry):
    index = _cindex.Index.create()
    options = _cindex.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES
    tu = index.parse(entry["file"], _arguments(entry), options=options)
    found = {}
    _walk(tu.cursor, found)
    return found


def module_state(build, root, jobs, libclang=LIBCLANG):
    """Returns {(file, name): line} of the mutable namespace-scope variables of refinement/."""
    root = os.path.realpath(root) + "/"
    with open(Path(build) / "compile_commands.json") as f:
        entries = json.load(f)
    entries = [e for e in entries if os.path.realpath(e["file"]).startswith(root + "refinement/")]
    found = {}
    with multiprocessing.Pool(jobs, initializer=_init, initargs=(root, libclang)) as pool:
        for part in pool.imap(_parse, entries, chunksize=4):
            for key, line in part.items():
                found.setdefault(key, line)
    return found


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("build", help="build tree holding compile_commands.json")
    parser.add_argument("root", nargs="?", default=str(Path(__file__).resolve().parents[2]),
                        help="source tree (default: the tree above this script)")
    parser.add_argument("--limit", type=int, help="exit status 1 when the count exceeds it")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(),
                        help="processes parsing at once (default: every core)")
    parser.add_argument("--libclang", default=LIBCLANG, help="path of libclang.so")
    args = parser.parse_args()
    found = module_state(args.build, args.root, args.jobs, args.libclang)
    for (path, name), line in sorted(found.items()):
        print(f"{path}:{line}: {name}")
    print(len(found), file=sys.stderr)
    if args.limit is not None and len(found) > args.limit:
        print(f"module state: {len(found)} variables, more than the limit {args.limit}",
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
