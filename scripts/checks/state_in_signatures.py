#!/usr/bin/python3
"""Lists the functions of a folder of refinement/ that read or write module state in their bodies
instead of taking it in their signatures: every use, in a function defined in a source or header
of the folder, of a mutable namespace-scope variable (as module_state.py finds them) declared in
another file. A file's own scratch (a variable declared in the file that uses it) and per-thread
scratch (thread_local) are not counted: they are listed in refinement/README.md with their reasons.

Each use is printed once per function and variable, as "file:line: function: variable", sorted;
the count of such pairs goes to the standard error.

  state_in_signatures.py build                       the functions of refinement/cycle/
  state_in_signatures.py build --folder refinement/output
  state_in_signatures.py build --limit 0             exit status 1 when any is found
"""
import argparse
import json
import multiprocessing
import os
import sys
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


def main():
    parser = argparse.ArgumentParser(
        description=__doc__.split("\n\n")[0],
        formatter_class=argparse.RawDescriptionHelpFormatter,
        epilog="\n\n".join(__doc__.split("\n\n")[1:]))
    parser.add_argument("build", help="build tree holding compile_commands.json")
    parser.add_argument("root", nargs="?", default=str(Path(__file__).resolve().parents[2]),
                        help="source tree (default: the tree above this script)")
    parser.add_argument("--folder", default="refinement/cycle", help="folder of the functions, from the root")
    parser.add_argument("--limit", type=int, help="exit status 1 when the count exceeds it")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(),
                        help="processes parsing at once (default: every core)")
    parser.add_argument("--libclang", default=module_state.LIBCLANG, help="path of libclang.so")
    args = parser.parse_args()
    found = state_uses(args.build, args.root, args.folder, args.jobs, args.libclang)
    for (path, function, variable), line in sorted(found.items()):
        print(f"{path}:{line}: {function}: {variable}")
    print(len(found), file=sys.stderr)
    if args.limit is not None and len(found) > args.limit:
        print(f"state in bodies: {len(found)} uses, more than the limit {args.limit}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
