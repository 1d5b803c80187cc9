#!/usr/bin/python3
"""Lists the parameter slots that refinement/ and editor/ still give by number instead of by the
names of refinement/base/parameter_slots.h (par::Scale, par::Cell_A, glb::Zero, ...).

A slot is given by number when the slot argument of a parameter-table access starts with an
integer literal: the slot of PAR(ph, k, p), PAR_Code, PAR_Aux (k; with two arguments, f.PAR(k, p),
the first), of Par(k), and the index of GLB[k], GLB_Code[k], GLB_Aux[k] and the other GLB_ arrays
of a pattern; a braced list of integers given to a slot helper (a call whose name holds "Slot",
"Pairs" or "Keyword" and whose first argument is the phase or the pattern); and a loop over slots by number: a for loop whose bounds start with an integer
literal other than 0 and 1, or that runs over a braced list of integers, and whose variable is the
slot of such an access within the loop's first lines.

Files that still hold slots by number are listed in STILL_NUMBERED with their count; the check
fails on a slot by number in any other file, on a count above the one listed, and on a listed
count that is now too high (lower it as the file's slots get their names).

  slot_literals.py             check the tree, list every slot by number, exit status 1 on a fault
  slot_literals.py --list      list every slot by number, the listed files included
  slot_literals.py --self-test check the checker on a table of lines
"""
import argparse
import re
import sys
from pathlib import Path

FOLDERS = ("refinement", "editor")

# Files whose slots are still given by number, with the count this check finds in each.
STILL_NUMBERED = {
    "refinement/output/cycle_patterns.cpp": 1,
}

ACCESS = re.compile(r"\b(?:(PAR|PAR_Code|PAR_Aux|Par)\s*\(|(GLB|GLB_Code|GLB_Aux|GLB_[A-Za-z]+)\s*[\(\[])")
FOR_RANGE = re.compile(r"\bfor\s*\(\s*(?:int|auto|const int)\s+(\w+)\s*=\s*([^;]+);\s*\w+\s*<=?\s*([^;]+);")
FOR_LIST = re.compile(r"\bfor\s*\(\s*(?:int|auto|const int)\s+(\w+)\s*:\s*\{\s*\d+\s*(?:,\s*\d+\s*)*\}\s*\)")
# The first argument of a slot helper of the phase or pattern tables (atoms' helpers take others).
TABLE_OWNERS = ("f", "p", "pat", "ph", "phase")
HELPER = re.compile(r"\b(\w*(?:Slot|Pairs|Keyword)\w*)\s*\(")
BRACED_NUMBERS = re.compile(r"^\s*\{\s*\d+\s*(?:,\s*\d+\s*)*\}\s*$")
LEADING_NUMBER = re.compile(r"^[\s(]*(\d+)\b(?!\.)")
LOOP_LINES = 4


def strip_comments_and_strings(line):
    line = re.sub(r'"(?:\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(?:\\.|[^'\\])'", "''", line)
    return line.split("//", 1)[0]


def arguments(text, start):
    """The top-level arguments of the bracket opened just before start, and the end position."""
    depth, args, current, i = 1, [], "", start
    while i < len(text):
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(current)
                return args, i
        if c == "," and depth == 1:
            args.append(current)
            current = ""
        else:
            current += c
        i += 1
    return None, len(text)


def slot_arguments(line):
    """(table, slot expression) of each parameter-table access on the line."""
    found = []
    for m in ACCESS.finditer(line):
        name = m.group(1) or m.group(2)
        args, _ = arguments(line, m.end())
        if not args or args == [""]:
            continue
        if name.startswith("GLB"):
            slot = args[0]
        elif name == "Par":
            slot = args[0]
        else:
            slot = args[1] if len(args) == 3 else args[0]
        found.append((name, slot.strip()))
    return found


def numbered_slot(expression):
    return LEADING_NUMBER.match(expression) is not None


def helper_with_numbers(line):
    """Whether a slot helper on the line gets a braced list of slots by number."""
    for m in HELPER.finditer(line):
        args, _ = arguments(line, m.end())
        if args and args[0].strip() in TABLE_OWNERS and any(BRACED_NUMBERS.match(a) for a in args):
            return True
    return False


def faults_in(lines):
    """(line number, text) of every slot by number in the lines of one file."""
    clean = [strip_comments_and_strings(l) for l in lines]
    found = []
    for i, line in enumerate(clean):
        if any(numbered_slot(slot) for _, slot in slot_arguments(line)) or helper_with_numbers(line):
            found.append((i + 1, lines[i].strip()))
            continue
        variable = None
        m = FOR_RANGE.search(line)
        if m:
            first, bound = m.group(2).strip(), m.group(3).strip()
            numbers = [int(n.group(1)) for n in (LEADING_NUMBER.match(first), LEADING_NUMBER.match(bound)) if n]
            if any(n > 1 for n in numbers):
                variable = m.group(1)
        m = FOR_LIST.search(line)
        if m:
            variable = m.group(1)
        if variable is None:
            continue
        uses = re.compile(r"^\s*" + re.escape(variable) + r"\s*(?:[-+]\s*\w+\s*)?$")
        for following in clean[i : i + LOOP_LINES]:
            if any(uses.match(slot) for _, slot in slot_arguments(following)):
                found.append((i + 1, lines[i].strip()))
                break
    return found


def scan(root):
    result = {}
    for folder in FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            lines = path.read_text(errors="replace").splitlines()
            found = faults_in(lines)
            if found:
                result[path.relative_to(root).as_posix()] = found
    return result


def check(result, still_numbered):
    faults = []
    for name, found in sorted(result.items()):
        allowed = still_numbered.get(name, 0)
        if len(found) > allowed:
            faults.append(f"{name}: {len(found)} slots by number" + (f" (listed: {allowed})" if allowed else ""))
            if not allowed:
                faults.extend(f"  {name}:{n}: {text}" for n, text in found)
    for name, allowed in sorted(still_numbered.items()):
        count = len(result.get(name, []))
        if count < allowed:
            faults.append(f"{name}: listed with {allowed} slots by number, {count} left: lower the count")
    return faults


SELF_TEST = [
    ("  f.PAR(1, p) = 0.0f;", 1),
    ("  PAR(ph, 15, p) += x;", 1),
    ("  x = f.PAR_Code(97 + i, p);", 1),
    ("  y = r.Par(3);", 1),
    ("  z = pat.GLB[9] * 2;", 1),
    ("  z = pat.GLB_Code[13 + k];", 1),
    ("  z = GLB_Sigma[14];", 1),
    ("  e.Par[k] = xl(a, 19 + k);", 0),
    ("  x = Slots(a, {1, 2, 3}, false);", 0),
    ("  f.PAR(par::Scale, p) = 0.0f;", 0),
    ("  PAR(ph, par::Cell_A + c, p) = 1;", 0),
    ("  y = r.Par(r.su + 1);", 0),
    ("  z = pat.GLB[glb::Background(j)];", 0),
    ('  Write("PAR(1, p)");  // PAR(2, p)', 0),
    ("  for (int k = 6; k <= 11; ++k) f.PAR(k, p) = 0;", 1),
    ("  for (int k = 0; k < 6; ++k) f.PAR(par::Cell_A + k, p) = 0;", 0),
    ("  for (int k = 1; k <= n; ++k) f.PAR(k, p) = 0;", 0),
    ("  for (int k : {1, 3, 4}) f.PAR(k, p) = 0;", 1),
    ("  for (int s = 14; s <= last; ++s) {\n    p.GLB_Code[s] = 0.0f;\n  }", 1),
    ("  for (int j = 26; j <= 31; ++j) x += w[j];", 0),
    ("  if (!Read_Slots(f, p, {12, 13, 14})) return false;", 1),
    ('  Apply_Keyword(p, "zero", {1});', 1),
    ("  if (!Read_Slot_Run(f, p, par::phZero, 3)) return false;", 0),
    ("  Zero_Slots(f, p, {par::Cell_A, par::Cell_B}, false);", 0),
]


def self_test():
    failures = 0
    for text, expected in SELF_TEST:
        found = faults_in(text.split("\n"))
        if len(found) != expected:
            print(f"self-test: {text!r}: expected {expected}, found {found}")
            failures += 1
    result = {"refinement/a.cpp": [(1, "")] * 2, "refinement/b.cpp": [(1, "")], "editor/c.cpp": [(1, "")]}
    faults = check(result, {"refinement/a.cpp": 2, "refinement/b.cpp": 3})
    expected = ["refinement/b.cpp: listed with 3", "editor/c.cpp: 1 slots by number"]
    if not all(any(f.startswith(e) for f in faults) for e in expected) or any("a.cpp" in f for f in faults):
        print(f"self-test: the listed counts: expected {expected}, found {faults}")
        failures += 1
    print(f"slot_literals self-test: {len(SELF_TEST) + 1} cases, {failures} failed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true", help="list every slot by number")
    parser.add_argument("--self-test", action="store_true", help="check the checker on a table of lines")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    root = Path(__file__).resolve().parents[2]
    result = scan(root)
    if args.list:
        for name, found in sorted(result.items()):
            for n, text in found:
                print(f"{name}:{n}: {text}")
        print(f"{sum(len(f) for f in result.values())} slots by number in {len(result)} files")
        return 0
    faults = check(result, STILL_NUMBERED)
    for f in faults:
        print(f)
    left = sum(len(f) for f in result.values())
    print(f"slot_literals: {left} slots by number left in {len(result)} files, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
