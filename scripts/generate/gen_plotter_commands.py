#!/usr/bin/python3
"""Generates plotter/window/command_tables.h: the plotter's command texts (menu captions and
tool-bar tips by command identifier), the tips of tool bar 30104, the menu states of the plot
modes, the tick colours of the reflection codes and the buttons of its tool bars 30101 to 30104,
from the data file of the main window's commands; and plotter/core/command_ids.h: a name for
each command identifier (COMMAND_NAMES below), so that the code dispatches on
cmd::Open_Pattern_File rather than on 40014.

Run: /usr/bin/python3 scripts/generate/gen_plotter_commands.py scripts/generate/tables/plotter_commands.txt [<output root>]
The data file's sections begin with a line "[command texts]", "[tool bar 30104 tips]",
"[mode menu states]", "[reflection code colours]" or "[tool bars]" (its header lines, starting
with "#", give each section's fields). The files are written under <output root> (the
repository by default).
"""
import os
import re
import sys

from table_data import read_sections

DATA = "scripts/generate/tables/plotter_commands.txt"
SECTIONS = ("command texts", "tool bar 30104 tips", "mode menu states", "reflection code colours", "tool bars")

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


def fields(line, pattern):
    m = re.fullmatch(pattern, line)
    if not m:
        raise SystemExit("bad line: %r" % line)
    return m.groups()


def main():
    sections = read_sections(sys.argv[1], SECTIONS)
    texts = {}
    tip = {}
    for line in sections["command texts"]:
        i, kind, text = fields(line, r'(40\d{3}) (menu|tip) "([^"]+)"')
        if int(i) in texts:
            raise SystemExit("repeated command %s" % i)
        texts[int(i)] = text
        tip[int(i)] = kind == "tip"
    bar4_tips = [(int(i), q) for i, q in (fields(l, r'(40\d{3}) "([^"]+)"') for l in sections["tool bar 30104 tips"])]
    mode_rows = [(int(i), c) for i, c in (fields(l, r"(40\d{3}) ([EG-]{5})") for l in sections["mode menu states"])]
    code_colours = [int(fields(l, r"(\d+)")[0]) for l in sections["reflection code colours"]]
    if len(code_colours) != 19:
        raise SystemExit("expected 19 reflection-code colours, found %d" % len(code_colours))
    bars = {}
    for line in sections["tool bars"]:
        values = [int(v) for v in line.split()]
        bars[values[0]] = values[1:]
    if sorted(bars) != [30101, 30102, 30103, 30104]:
        raise SystemExit("expected the tool bars 30101 to 30104")
    main_bar, bar2, bar3, bar4 = (bars[n] for n in (30101, 30102, 30103, 30104))
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..")
    os.makedirs(os.path.join(root, "plotter", "window"), exist_ok=True)
    os.makedirs(os.path.join(root, "plotter", "core"), exist_ok=True)
    out = os.path.join(root, "plotter", "window", "command_tables.h")
    with open(out, "w") as f:
        f.write("// Generated by scripts/generate/gen_plotter_commands.py from the tables of the main window (the\n")
        f.write("// program's own menus and tool bars, no published table);\n")
        f.write("// regenerate with: /usr/bin/python3 scripts/generate/gen_plotter_commands.py %s\n" % DATA)
        f.write("// Command texts by identifier (menu captions, or tips of tool-bar-only buttons) and the\n")
        f.write("// buttons of the tool bars 30101 to 30104 (0 a gap).\n")
        f.write("#pragma once\n\n#include <array>\n\nnamespace vistrell {\n\n")
        f.write("struct Command_Text {\n  int id;\n  const char* text;\n  bool tip_only;\n};\n\n")
        f.write("inline constexpr std::array<Command_Text, %d> Command_Texts{{\n" % len(texts))
        for i in sorted(texts):
            q = texts[i].replace("\\", "\\\\")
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
    ids_out = os.path.join(root, "plotter", "core", "command_ids.h")
    with open(ids_out, "w") as f:
        f.write("// Generated by scripts/generate/gen_plotter_commands.py (its table COMMAND_NAMES);\n")
        f.write("// regenerate with: /usr/bin/python3 scripts/generate/gen_plotter_commands.py %s\n" % DATA)
        f.write("// The identifiers of the main window's menu items and tool-bar buttons, by name, each with\n")
        f.write("// its menu caption (or tool-bar tip). The numbers are those the menus and tool bars hold.\n")
        f.write("#pragma once\n\nnamespace vistrell::cmd {\n\n")
        for i in sorted(COMMAND_NAMES):
            caption = texts.get(i, "tool-bar button without tip")
            f.write("inline constexpr int %s = %d;  // %s\n" % (COMMAND_NAMES[i], i, caption))
        f.write("\n}  // namespace vistrell::cmd\n")


if __name__ == "__main__":
    main()
