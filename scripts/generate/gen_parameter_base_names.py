#!/usr/bin/python3
"""Writes the three base-name tables of the parameter-name parser as C++ source.

Usage: /usr/bin/python3 scripts/generate/gen_parameter_base_names.py <path-to-table-text>

The table text is the suite's own Markdown text of the refinement codes and parameter names. Its
section on the parsing of parameter names gives the global and atom base names as tables (name
and index) and the profile base names as a list in table order; the index of a profile base name
is the profile index at which the naming of profile and phase parameters produces it, read here
from that section's tables of indices 1 to 63 and 64 to 97, with the exceptions the parsing
section states. Run from the repository root; writes refinement/codes/parameter_base_names.cpp.
"""

import re
import sys
from pathlib import Path

OUT = Path(__file__).resolve().parents[2] / "refinement" / "codes" / "parameter_base_names.cpp"
QUOTED = re.compile(r'"([^"]+)"')


def fail(message):
    sys.exit("gen_parameter_base_names: " + message)


def section(text, title):
    start = text.find(": " + title + "\n")
    if start < 0:
        fail("section '%s' not found" % title)
    end = text.find("\n# ", start)
    return text[start:end if end >= 0 else len(text)]


def table_rows(block, header):
    """Cells of the rows of the Markdown table whose header line starts with `header`."""
    start = block.find(header)
    if start < 0:
        fail("table '%s' not found" % header)
    rows = []
    for line in block[start:].split("\n")[2:]:
        if not line.startswith("|"):
            break
        rows.append([c.strip() for c in line.strip().strip("|").split("|")])
    return rows


def indices_of(spec):
    """'6..11' -> 6..11, '43, 44, 45' -> [43, 44, 45], '12' -> [12]."""
    out = []
    for part in spec.split(","):
        part = part.strip()
        m = re.fullmatch(r"(\d+)\.\.(\d+)", part)
        if m:
            out.extend(range(int(m.group(1)), int(m.group(2)) + 1))
        elif re.fullmatch(r"\d+", part):
            out.append(int(part))
    return out


def profile_names_by_index(naming):
    """Every name the naming tables of profile indices 1..97 produce, with its index."""
    found = {}

    def add(name, index):
        found.setdefault(name.upper(), index)

    rows = table_rows(naming, "| index | Irf = 4 |") + table_rows(naming, "| index | name |")
    for cells in rows:
        idx = indices_of(cells[0].split(",")[0] if "when" in cells[0] else cells[0])
        if not idx:
            continue
        for cell in cells[1:]:
            # Numbered families: "Base" i - c (a..b).
            for m in re.finditer(r'"([^"]+)" i − (\d+)', cell):
                for i in idx:
                    add(m.group(1) + str(i - int(m.group(2))), i)
            plain = [n for n in QUOTED.findall(re.sub(r'"[^"]+" i − \d+', "", cell))]
            if len(idx) == 1:
                for n in plain:
                    add(n, idx[0])
            elif len(plain) == len(idx):
                for n, i in zip(plain, idx):
                    add(n, i)
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    text = Path(sys.argv[1]).read_text(encoding="utf-8")
    naming = section(text, "Profile and phase parameter names")
    parsing = section(text, "Parsing of parameter names")

    glob = []
    for cells in table_rows(parsing, "| base name | index |"):
        index = int(re.match(r"\d+", cells[1]).group(0))
        glob.extend((n, index) for n in QUOTED.findall(cells[0]))
    atom = []
    for cells in table_rows(parsing, "| index | base names |"):
        index = int(cells[0])
        names = QUOTED.findall(cells[1])
        atom.extend((n, index) for n in names[:1] if index == 19)
        if index != 19:
            atom.extend((n, index) for n in names)

    m = re.search(r"The entries, in table order: (.*?)\.\n", parsing, re.S)
    if not m:
        fail("the list of profile base names was not found")
    entries = []
    for item in re.finditer(r'"([^"]+)" to "([^"]+)" \((\d+) entries\)|"([^"]+)"', m.group(1)):
        if item.group(1):
            a, b = re.fullmatch(r"(\D+)(\d+)", item.group(1)), re.fullmatch(r"(\D+)(\d+)", item.group(2))
            run = [a.group(1) + str(k) for k in range(int(a.group(2)), int(b.group(2)) + 1)]
            if len(run) != int(item.group(3)):
                fail("range %s to %s does not hold %s entries" % (item.group(1), item.group(2), item.group(3)))
            entries.extend(run)
        else:
            entries.append(item.group(4))

    exceptions = {}
    m = re.search(r'"(\w+)" has index (\d+)', parsing)
    exceptions[m.group(1).upper()] = int(m.group(2))
    m = re.search(r'numbered families ((?:"[^"]+",? ?)+) have the index of their first member \(([\d, ]+)\)', parsing)
    for n, i in zip(QUOTED.findall(m.group(1)), m.group(2).split(",")):
        exceptions[n.upper()] = int(i)
    m = re.search(r'((?:"[^"]+",? ?)+) have (\d+), (\d+) and (\d+) and are not used', parsing)
    for n, i in zip(QUOTED.findall(m.group(1)), m.group(2, 3, 4)):
        exceptions[n.upper()] = int(i)

    produced = profile_names_by_index(naming)
    profile = []
    for n in entries:
        key = n.upper()
        if key in exceptions:
            profile.append((n, exceptions[key]))
        elif key in produced:
            profile.append((n, produced[key]))
        else:
            fail("no index for the profile base name " + n)

    counts = {"global": (len(glob), 17), "atom": (len(atom), 48), "profile": (len(profile), 133)}
    for what, (got, want) in counts.items():
        if got != want:
            fail("%s table: %d entries, %d expected" % (what, got, want))

    def rows(entries):
        return "\n".join('    {"%s", %d},' % e for e in entries)

    OUT.write_text(
        "// The base names of the parameter-name parser: global, atom and profile parameters with the\n"
        "// index each stands for.\n"
        "// Generated by scripts/generate/gen_parameter_base_names.py; do not edit.\n"
        "// Regenerate with: /usr/bin/python3 scripts/generate/gen_parameter_base_names.py <path-to-table-text>\n"
        "// Source: the base-name tables of the refinement's parameter names (the names under which\n"
        "// the control file's refinable values are listed).\n"
        '#include "codes/parameter_name_parsing.h"\n\n'
        "namespace tarnvale {\n\n"
        "const std::array<Base_Name_Entry, 17> Global_Base_Names = {{\n" + rows(glob) + "\n}};\n\n"
        "const std::array<Base_Name_Entry, 48> Atom_Base_Names = {{\n" + rows(atom) + "\n}};\n\n"
        "const std::array<Base_Name_Entry, 133> Profile_Base_Names = {{\n" + rows(profile) + "\n}};\n\n"
        "}  // namespace tarnvale\n")


if __name__ == "__main__":
    main()
