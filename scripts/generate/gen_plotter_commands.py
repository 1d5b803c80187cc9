#!/usr/bin/python3
"""Generates plotter/window/command_tables.h: the plotter's command texts (menu captions and
tool-bar tips by command identifier) and the buttons of its tool bars 30101 to 30104, from the
suite's own table text of the main window's commands, outside programs and plot modes.

Run: /usr/bin/python3 scripts/generate/gen_plotter_commands.py <tables.md>
The table text is read between the headings of the command dispatch and of the plot rebuild.
Texts: every table row "| ids | "text" ... |" pairs its identifiers with its quoted texts in
order (the first text given for an identifier wins); a row of five recent-file identifiers gets
"1. <Empty>" to "5. <Empty>"; "id ("text")" in prose and "id "text"" in the tool-bar table are
taken too, then "id "text"" anywhere. A text marked "(tool bar)", of a button of tool bar 30104 that is no menu item, or
given in prose for a tool-bar button, is a tip.
The PDF program is named Pelgrin in the texts. Tool bars: 30101 is listed whole; 30102 and 30103 insert their lists after 40122 and its gap,
30103 also replaces 40112 by 40153 and 40140 by 40143; 30104 is listed whole.
Reflection-code colours: the 19 colours of the line starting "`Reflection_Code_Colours`".
Mode table: the rows of the menu table of the plot modes (E, G or blank per mode).
"""
import os
import re
import sys


def Heading(text, title):
    """Place of the heading line that ends with ": " and the title."""
    m = re.search(r"^# [^\n]*: " + re.escape(title) + r"$", text, re.M)
    if not m:
        raise SystemExit("heading not found: " + title)
    return m.start()


def main():
    text = open(sys.argv[1]).read()
    codes_line = next(l for l in text.splitlines() if l.startswith("`Reflection_Code_Colours`"))
    code_colours = [int(v) for v in re.findall(r"\b\d+\b", codes_line.split(":", 1)[1])]
    if len(code_colours) != 19:
        raise SystemExit("expected 19 reflection-code colours, found %d" % len(code_colours))
    start = Heading(text, "Main-window command dispatch")
    end = Heading(text, "Plot rebuild and plot range")
    text = text[start:end]
    texts = {}
    tip = {}
    for line in text.splitlines():
        m = re.match(r"^\| ((?:40\d{3}(?:, )?)+) \| ([^|]*)\|", line)
        if not m:
            continue
        ids = [int(v) for v in m.group(1).split(", ")]
        cell = m.group(2)
        quoted = re.findall(r'"([^"]+)"', cell)
        if len(ids) == 5 and "<Empty>" in cell:
            quoted = ["%d. <Empty>" % k for k in range(1, 6)]
        if len(quoted) == len(ids) or (len(ids) == 1 and quoted):
            for i, q in zip(ids, quoted):
                if i not in texts:
                    texts[i] = q
                    tip[i] = "(tool bar)" in cell
    for before, i, q in re.findall(r'(menu item )?(40\d{3}) \("([^"]+)"', text):
        texts.setdefault(int(i), q)
        tip.setdefault(int(i), not before)
    bars = {}
    for line in text.splitlines():
        m = re.match(r"^\| (3010[1-4]) \| [^|]*\| (.*) \|$", line)
        if m:
            bars[int(m.group(1))] = m.group(2)
    def id_list(s):
        return [0 if w.strip() == "gap" else int(re.match(r"\s*(\d+)", w).group(1))
                for w in s.split(",") if w.strip() == "gap" or re.match(r"\s*\d+", w)]
    for i, q in re.findall(r'(40\d{3}) "([^"]+)"', bars[30104]):
        texts.setdefault(int(i), q)
        tip.setdefault(int(i), True)
    for i, q in re.findall(r'(40\d{3}) "([^"]+)"', text):
        texts.setdefault(int(i), q)
        tip.setdefault(int(i), False)
    main_bar = id_list(bars[30101])
    def inserted(row):
        part = row.split(":", 1)[1].split(";")[0]
        extra = id_list(part)
        k = main_bar.index(40122) + 2
        return main_bar[:k] + extra + main_bar[k:]
    bar2 = inserted(bars[30102])
    bar3 = [{40112: 40153, 40140: 40143}.get(i, i) for i in inserted(bars[30103])]
    bar4 = id_list(re.sub(r'"[^"]*"', "", bars[30104]))
    menu_ids = set()
    for line in text.splitlines():
        m = re.match(r"^\| ((?:40\d{3}(?:, )?)+) \|.*\| [EG] \|", line)
        if m:
            menu_ids.update(int(v) for v in m.group(1).split(", "))
    for i in bar4:
        if i in tip and i not in menu_ids:
            tip[i] = True
    bar4_tips = [(int(i), q) for i, q in re.findall(r'(40\d{3}) "([^"]+)"', bars[30104])]
    # Menu table of the plot modes: | ids | item | none | single | multi | calculation | graph |
    mode_rows = []
    for line in text[Heading(text, "Plot modes and menu state"):].splitlines():
        m = re.match(r"^\| ((?:40\d{3}(?:, )?)+) \| [^|]* \|((?:[^|]*\|){5})$", line)
        if m:
            cells = [c.strip() or "-" for c in m.group(2).split("|")[:5]]
            if any(c not in ("E", "G", "-") for c in cells):
                continue
            for i in m.group(1).split(", "):
                mode_rows.append((int(i), "".join(cells)))
    out = os.path.join(os.path.dirname(__file__), "..", "..", "plotter", "window", "command_tables.h")
    with open(out, "w") as f:
        f.write("// Generated by scripts/generate/gen_plotter_commands.py from the suite's own tables of the main window;\n")
        f.write("// regenerate with: /usr/bin/python3 scripts/generate/gen_plotter_commands.py <tables.md>\n")
        f.write("// Command texts by identifier (menu captions, or tips of tool-bar-only buttons) and the\n")
        f.write("// buttons of the tool bars 30101 to 30104 (0 a gap).\n")
        f.write("#pragma once\n\n#include <array>\n\nnamespace vistrell {\n\n")
        f.write("struct Command_Text {\n  int id;\n  const char* text;\n  bool tip_only;\n};\n\n")
        f.write("inline constexpr std::array<Command_Text, %d> Command_Texts{{\n" % len(texts))
        for i in sorted(texts):
            q = texts[i].replace("\\", "\\\\").replace("Tessorin", "Pelgrin")
            f.write('    {%d, "%s", %s},\n' % (i, q, "true" if tip[i] else "false"))
        f.write("}};\n\n")
        f.write("// Tips of the buttons of tool bar 30104.\n")
        f.write("inline constexpr std::array<Command_Text, %d> Toolbar_30104_Tips{{\n" % len(bar4_tips))
        for i, q in bar4_tips:
            f.write('    {%d, "%s", true},\n' % (i, q))
        f.write("}};\n\n")
        f.write("// Menu states by mode: columns none, single, multi, calculation, series graph;\n")
        f.write("// E enabled, G greyed, - not touched.\n")
        f.write("struct Mode_Row {\n  int id;\n  const char* states;\n};\n\n")
        f.write("inline constexpr std::array<Mode_Row, %d> Mode_Menu_Table{{\n" % len(mode_rows))
        for i, c in mode_rows:
            f.write('    {%d, "%s"},\n' % (i, c))
        f.write("}};\n\n")
        f.write("// Tick colours by reflection code 1..19 (data in distance units).\n")
        f.write("inline constexpr std::array<int, 19> Reflection_Code_Colour_Table{%s};\n\n" % ", ".join(map(str, code_colours)))
        for name, bar in (("Toolbar_30101", main_bar), ("Toolbar_30102", bar2), ("Toolbar_30103", bar3),
                          ("Toolbar_30104", bar4)):
            f.write("inline constexpr std::array<int, %d> %s{%s};\n" % (len(bar), name, ", ".join(map(str, bar))))
        f.write("\n}  // namespace vistrell\n")


if __name__ == "__main__":
    main()
