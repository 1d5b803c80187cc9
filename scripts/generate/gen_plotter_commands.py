#!/usr/bin/python3
"""Generates plotter/window/command_tables.h: the plotter's command texts (menu captions and
tool-bar tips by command identifier) and the buttons of its tool bars 30101 to 30104, from the
suite's own table text of the main window's commands, outside programs and plot modes; and
plotter/core/command_ids.h: a name for each command identifier (COMMAND_NAMES below), so that
the code dispatches on cmd::Open_Pattern_File rather than on 40014.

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

# Names of the main window's command identifiers (menu items and tool-bar buttons).
COMMAND_NAMES = {
    40002: "Save_Background", 40005: "Exit", 40006: "X_Space", 40008: "Save_Peaks",
    40009: "Save_Buffer_File", 40010: "Peaks_Free_Format", 40014: "Open_Pattern_File",
    40015: "Open_Buffer_File", 40016: "Open_Prf_File", 40017: "To_D_Space", 40018: "About",
    40019: "Reset", 40020: "Fourier_Filtering", 40021: "Focus", 40022: "OpenGL_3D_Model",
    40023: "Show_Profiles", 40024: "Profile_Fitting", 40025: "Sort_Profiles",
    40026: "Normalize_Monitor", 40027: "Graph_2D", 40028: "Graph_3D", 40030: "Quick_View_Prf",
    40031: "Graph_2D_Contour", 40033: "Preferences", 40034: "Admin_Excluded_Regions",
    40035: "Smoothing", 40036: "Focus_Profile", 40037: "Delete_Profiles", 40038: "Recent_File_1",
    40042: "To_Two_Theta", 40043: "To_TOF", 40044: "Save_Graphic", 40067: "Recent_File_2",
    40068: "Recent_File_3", 40069: "Recent_File_4", 40070: "Recent_File_5",
    40076: "Help_News", 40079: "Download_Suite", 40080: "Download_Plotter", 40081: "To_S_Space",
    40082: "Help_Guide_Text", 40084: "Help_Guide_HTML", 40085: "Help_Guide_PDF",
    40086: "Help_Studio_Guide", 40087: "Change_Wavelength", 40088: "Change_DTT1_DTT2",
    40089: "To_Q_Space", 40090: "Polynomial_Filtering", 40091: "Peak_Detection",
    40092: "Peaks_Auto_Detection", 40093: "Insert_Peak", 40094: "Delete_Peak",
    40095: "Fitting_Enable", 40096: "Peaks_Enable", 40097: "Peaks_Disable", 40098: "Peaks_Pravik_Format",
    40099: "Fitting_Disable", 40100: "Sum_Profiles", 40101: "Difference_Profiles",
    40102: "Copy_Profile", 40104: "Edit_PCR_File", 40105: "Shift_Graphically", 40106: "Pan_Left",
    40107: "Text_Editor", 40108: "Run_Studio", 40109: "Pan_Right", 40110: "Select_Excluded_Regions",
    40111: "View_Target_At_Centre", 40113: "End_Shift_Graphically", 40115: "Scale_Y",
    40116: "All_Right", 40117: "Run_Editor", 40118: "Go_Up", 40119: "Go_Down", 40120: "Background",
    40121: "News_Text_Editor", 40122: "Print", 40123: "Average_Profiles", 40124: "Scale_X",
    40125: "Graph_3D_Surface", 40128: "Open_Terminal", 40129: "Run_Bond_Valence",
    40130: "Web_Site", 40132: "File_Manager", 40133: "All_Left", 40134: "Run_Fourier",
    40135: "Run_Refinement", 40136: "Contract_Graph", 40137: "Expand_Graph",
    40138: "Background_Enable", 40139: "Background_Disable", 40140: "Crystallographic_Calc",
    40141: "Shift_Profiles", 40142: "Run_Irreps", 40143: "Run_Crystallographic_Calculator",
    40144: "Insert_Background_Point", 40145: "Delete_Background_Point", 40146: "Fitting_Clear_All",
    40147: "Peaks_Clear_All", 40148: "Background_Clear_All", 40149: "Offset_Align",
    40150: "Start_Refinement", 40151: "Insert_Excluded_Region", 40153: "View_CIF_File",
    40154: "HKL_Gen", 40155: "View_Sequential_Results", 40156: "News_HTML",
    40157: "Open_Raw_Data_File", 40158: "Playing", 40159: "Background_Auto_Detection",
    40160: "Peaks_Ito_Format", 40161: "Run_Sequential_Refinement",
    40162: "Multiply_Shift_Normalize", 40163: "Efficiency_Correction", 40169: "Detector_2D",
    40177: "Peaks_Sombrix_Format", 40178: "Run_Sombrix", 40179: "Generic_Graphs",
    40180: "Satellites_Detection", 40188: "Run_Pravik", 40191: "Peaks_Treor_Format",
    40192: "Run_Ito", 40193: "Run_Treor", 40194: "Fitting_Auto_Detection", 40197: "Run_Ombrel",
    40207: "Run_PDF_Program", 40208: "Export_Free_Format", 40209: "Export_XYS",
    40210: "View_Numor_Header", 40211: "Open_Instrument_Numors", 40212: "Open_Numor_File",
    40213: "Prepare_PDF_Input", 40215: "Spectral_Lines", 40216: "Line_K_Alpha1",
    40217: "Line_K_Alpha2", 40218: "Line_K_Beta", 40219: "Line_L_Alpha1",
    40220: "Spectral_Lines_Enable", 40221: "Spectral_Lines_Disable", 40222: "Spectral_Lines_Settings",
    40224: "Load_PIK_File", 40225: "Edit_PIK_File", 40226: "Graph_2D_Log", 40227: "Graph_2D_Contour_Log",
}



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
    missing = sorted(set(texts) - set(COMMAND_NAMES))
    if missing:
        raise SystemExit("command identifiers without a name: %s" % missing)
    ids_out = os.path.join(os.path.dirname(__file__), "..", "..", "plotter", "core", "command_ids.h")
    with open(ids_out, "w") as f:
        f.write("// Generated by scripts/generate/gen_plotter_commands.py (its table COMMAND_NAMES);\n")
        f.write("// regenerate with: /usr/bin/python3 scripts/generate/gen_plotter_commands.py <tables.md>\n")
        f.write("// The identifiers of the main window's menu items and tool-bar buttons, by name, each with\n")
        f.write("// its menu caption (or tool-bar tip). The numbers are those the menus and tool bars hold.\n")
        f.write("#pragma once\n\nnamespace vistrell::cmd {\n\n")
        for i in sorted(COMMAND_NAMES):
            caption = texts.get(i, "tool-bar button without tip").replace("Tessorin", "Pelgrin")
            f.write("inline constexpr int %s = %d;  // %s\n" % (COMMAND_NAMES[i], i, caption))
        f.write("\n}  // namespace vistrell::cmd\n")


if __name__ == "__main__":
    main()
