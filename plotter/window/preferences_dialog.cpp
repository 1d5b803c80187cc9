// The Preferences dialog and its tabs as the kit's declarative tables, and its loop.
#include "preferences_dialog.h"

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "choosers.h"
#include "command_ids.h"
#include "dialogs.h"
#include "events.h"
#include "kit_types.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "plot_range.h"
#include "plot_redraw.h"
#include "plotter_state.h"
#include "preference_file.h"
#include "preference_tabs.h"
#include "quick_view_window.h"
#include "resources.h"
#include "root_handler.h"
#include "system/format_engine.h"

namespace vistrell {

namespace {

using kit::Control;
using K = kit::Control_Kind;
namespace qm = quellix::messages;
using W_Member = int Preference_Working_Copies::*;

// The working copies of the open dialog.
Preference_Working_Copies& W() {
  // Built on first use and kept for the life of the program. Fill_Preferences_Dialog overwrites it
  // whole from the state, so edits that were not applied before the dialog closed are gone at the
  // next opening.
  static Preference_Working_Copies copies;
  return copies;
}

// The page of every control, so that a field is reached through its own tab.
std::map<int, int>& Page_Of() {
  // Page_Builder::Add fills this map while the tabs are registered, so Register_Pages has to run
  // before a field is put or read.
  static std::map<int, int> pages;
  return pages;
}

// The kit's field calls work on the currently selected dialog, so each helper below selects the
// field's tab first. An id that is not in the map falls back to the frame dialog. The tab stays
// selected afterwards, which is why callers that go on with the frame select Preferences_Dialog
// again.
void Select(int field) {
  const auto it = Page_Of().find(field);
  kit::WDialogSelect(it == Page_Of().end() ? Preferences_Dialog : it->second);
}

// One colour of a tab: the box that shows it, the button that opens the chooser and the working
// copy that holds it. Painting and button handling both run from these entries, so a new colour
// needs an entry here and its controls in Register_Pages.
struct Colour_Slot {
  int swatch, button;
  W_Member member;
};

// The colours of the tabs other than the profile rows and the contour levels.
const std::vector<Colour_Slot>& Colour_Slots(int page) {
  // The table is built once. Each member pointer names the int to read or change in whichever
  // Preference_Working_Copies it is applied to, as in W().*c.member.
  static const std::map<int, std::vector<Colour_Slot>> slots{
      {Graphic2D_Tab,
       {{1057, 1059, &Preference_Working_Copies::graph2d_background},
        {1058, 1060, &Preference_Working_Copies::graph2d_foreground},
        {1077, 1078, &Preference_Working_Copies::title_colour},
        {1083, 1084, &Preference_Working_Copies::x_title_colour},
        {1292, 1090, &Preference_Working_Copies::y_title_colour},
        {1095, 1096, &Preference_Working_Copies::x_axis_colour},
        {1101, 1102, &Preference_Working_Copies::y_axis_colour}}},
      {Graphic3D_Tab, {{1073, 1074, &Preference_Working_Copies::graph3d_background}}},
      {Surface_Tab,
       {{1061, 1065, &Preference_Working_Copies::surface_background},
        {1062, 1066, &Preference_Working_Copies::surface_lattice},
        {1063, 1067, &Preference_Working_Copies::surface_min},
        {1064, 1068, &Preference_Working_Copies::surface_max}}},
      {Quick_View_Tab,
       {{1069, 1071, &Preference_Working_Copies::quick_view_background},
        {1070, 1072, &Preference_Working_Copies::quick_view_foreground}}},
      {Contour_Tab,
       {{1273, 1277, &Preference_Working_Copies::contour_background},
        {1274, 1278, &Preference_Working_Copies::contour_foreground},
        {1275, 1279, &Preference_Working_Copies::contour_min},
        {1276, 1280, &Preference_Working_Copies::contour_max}}},
      {Profile_Prf_Tab,
       {{1252, 1256, &Preference_Working_Copies::reflections_colour},
        {1251, 1255, &Preference_Working_Copies::ycalc_colour},
        {1250, 1254, &Preference_Working_Copies::ydif_colour},
        {1399, 1398, &Preference_Working_Copies::excluded_colour}}},
  };
  // The function returns a reference, so the empty answer needs static storage too. A page without
  // colours then gives a loop of no turns instead of an error.
  static const std::vector<Colour_Slot> none;
  const auto it = slots.find(page);
  return it == slots.end() ? none : it->second;
}

// The controls of one profile row (1..12) of "Profiles Data".
struct Profile_Row {
  // These are control ids, not values. The swatches show the colours, the buttons open the
  // chooser, and match is the check box that ties the marker colour to the line colour.
  int line_swatch, line_button, style, pitch, marker_swatch, marker_button, marker, size, match;
};
// Entry 0 is a blank so that Rows[r] and styles[r] share the index r from 1 to 12. The ids follow
// no fixed step (the style list is 1108 in row 1 and 1205 in row 2), so they have to be looked up
// here and cannot be computed.
constexpr std::array<Profile_Row, 13> Rows{{{},
                                            {1107, 1187, 1108, 1109, 1110, 1199, 1213, 1082, 1114},
                                            {1115, 1191, 1205, 1209, 1116, 1200, 1214, 1089, 1117},
                                            {1118, 1195, 1206, 1210, 1119, 1201, 1215, 1094, 1120},
                                            {1121, 1196, 1122, 1123, 1124, 1202, 1216, 1097, 1125},
                                            {1126, 1197, 1207, 1211, 1127, 1203, 1217, 1106, 1128},
                                            {1129, 1198, 1208, 1212, 1130, 1204, 1131, 1132, 1133},
                                            {1134, 1139, 1135, 1136, 1137, 1140, 1218, 1138, 1141},
                                            {1142, 1143, 1144, 1145, 1182, 1147, 1148, 1149, 1150},
                                            {1151, 1152, 1153, 1154, 1146, 1156, 1157, 1158, 1159},
                                            {1160, 1161, 1162, 1163, 1155, 1165, 1166, 1167, 1168},
                                            {1169, 1170, 1171, 1172, 1164, 1174, 1175, 1176, 1177},
                                            {1178, 1179, 1180, 1181, 1173, 1183, 1184, 1185, 1186}}};

// Level 1 has swatch 1444 and button 1464, level 20 has swatch 1463 and button 1483. The two
// ranges touch without overlapping, and the next id, 1484, is the granularity field, so a
// twenty-first level would collide with existing controls.
constexpr int Level_Swatch0 = 1443, Level_Button0 = 1463;  // + level (1..20)

// ---- Resources ----------------------------------------------------------------------------------

struct Page_Builder {
  // Collects the controls of one tab in the order they are added; Register then hands the whole
  // list to the kit under this page's id.
  int page;
  std::vector<Control> controls;
  // Id 0 marks group boxes and plain labels that are not addressed later, so they get no entry in
  // Page_Of. The returned reference points into the vector and is valid only until the next Add,
  // which may move the elements; List and Integer use it at once.
  Control& Add(int id, K kind, std::string caption = {}) {
    Control c;
    c.Id = id;
    c.Kind = kind;
    c.Caption = std::move(caption);
    controls.push_back(c);
    if (id != 0) Page_Of()[id] = page;
    return controls.back();
  }
  // An empty entry list is allowed; the tabs use it for the lists that their fill routine
  // disables.
  void List(int id, std::string caption, const std::vector<std::string>& entries) {
    Add(id, K::Option_List, std::move(caption)).Entries = entries;
  }
  void Integer(int id, std::string caption, int low, int high) {
    Control& c = Add(id, K::Integer, std::move(caption));
    c.Min = low, c.Max = high;
  }
  // Adds the swatch before its button, and both go to the same tab. The contour levels pass the
  // short button caption "C" because twenty pairs share one tab.
  void Colour(int swatch, int button, std::string caption, std::string button_caption = "Color") {
    Add(swatch, K::Colour_Box, std::move(caption));
    Add(button, K::Push_Button, std::move(button_caption));
  }
  void Register(const char* caption) { kit::Register_Dialog({page, caption, controls}); }
};

// Adds the controls of one kind of text on the 2D tab. A zero id leaves a part out: the legend
// passes 0 for the swatch and so has no colour, and the two scales pass 0 for the position list.
void Text_Set(Page_Builder& b, int colour_swatch, int colour_button, int position,
              const std::vector<std::string>& positions, int font, int style, int size, const char* caption) {
  b.Add(0, K::Group_Box, caption);
  if (colour_swatch != 0) b.Colour(colour_swatch, colour_button, "");
  if (position != 0) b.List(position, "Position", positions);
  b.List(font, "Font", Fonts());
  b.List(style, "Style", Character_Styles());
  b.Integer(size, "Size", 1, 1000);
}

// Each block builds and registers one tab, and the frame that names them all comes last. Besides
// registering, this fills Page_Of, on which the put and get helpers depend.
void Register_Pages() {
  {
    Page_Builder b{Environment_Tab, {}};
    b.Add(0, K::Group_Box, " Tarnvale Suite context");
    b.Add(1232, K::String, "Path Tarnvale");
    b.Add(1237, K::Push_Button, "Search...");
    b.Add(1563, K::String, "Tarnvale exe");
    b.Add(1564, K::Push_Button, "Select...");
    b.Add(1235, K::Check_Box, "Always save context");
    b.Add(0, K::Group_Box, " Program utilities");
    // Each entry gives a text field, its chooser button and a caption. The same field and button
    // ids stand in Programs(), which fills, reads and handles them, so the two lists have to
    // agree.
    for (auto [field, button, caption] : {std::tuple{1233, 1238, "Text editor"},
                                          {1234, 1239, "Web navigator"},
                                          {1387, 1388, "PDF reader"},
                                          {1389, 1390, "CIF viewer"},
                                          {1391, 1392, "PS viewer"},
                                          {1645, 1646, "Compression"}}) {
      b.Add(field, K::String, caption);
      b.Add(button, K::Push_Button, "Select...");
      if (field == 1233) b.Add(1236, K::Check_Box, "Use internal text editor");
    }
    b.Add(1576, K::String, "Prefix command for invoking console programs");
    b.Register("Environment");
  }
  {
    Page_Builder b{Graphic2D_Tab, {}};
    b.Add(0, K::Group_Box, "Frame Graph 2D");
    b.Colour(1057, 1059, "Background");
    b.Colour(1058, 1060, "Foreground");
    b.Add(0, K::Group_Box, "Title graph 2D");
    b.Add(1301, K::String, "Single");
    b.Add(1283, K::String, "Multi");
    Text_Set(b, 1077, 1078, 1080, Title_Positions(), 1079, 1081, 1088, "Title");
    Text_Set(b, 1083, 1084, 1085, Title_Positions(), 1086, 1087, 1296, "Label X");
    Text_Set(b, 1292, 1090, 1091, Label_Y_Positions(), 1092, 1093, 1298, "Label Y");
    Text_Set(b, 0, 0, 1302, Legends(), 1303, 1295, 1297, "Legend");
    Text_Set(b, 1095, 1096, 0, {}, 1294, 1099, 1100, "Scale X");
    // This list and 1103 get no entries. PutFieldSubD_Pref_2D disables both, and
    // GetFieldSubD_Pref_2D does not read them.
    b.List(1098, "Format", {});
    Text_Set(b, 1101, 1102, 0, {}, 1104, 1105, 1304, "Scale Y");
    b.List(1103, "Format", {});
    b.Register("Graphic 2D");
  }
  {
    Page_Builder b{Graphic3D_Tab, {}};
    b.Add(1284, K::String, "Title for graph multi file 3D");
    b.Add(0, K::Group_Box, "Plot 3D");
    b.Colour(1073, 1074, "Background");
    b.List(1223, "Type", {});
    b.Register("Graphic 3D");
  }
  {
    Page_Builder b{Surface_Tab, {}};
    b.Add(1287, K::String, "Title for graph multi file 3D surface");
    b.List(1222, "Type graph", Surface_Types());
    b.Add(0, K::Group_Box, "Plot 3D Surface");
    b.Colour(1061, 1065, "Background");
    b.Colour(1062, 1066, "Lattice");
    b.Colour(1063, 1067, "Minimun Z");
    b.Colour(1064, 1068, "Maximum Z");
    b.Register("Graphic 3D Surf");
  }
  {
    Page_Builder b{Profiles_Data_Tab, {}};
    b.Add(0, K::Group_Box, "Line preferences / Marker preferences / Match color");
    for (int r = 1; r <= 12; ++r) {
      const Profile_Row& row = Rows[r];
      b.Add(0, K::Label, std::to_string(r));
      b.Colour(row.line_swatch, row.line_button, "");
      b.List(row.style, "Style", Profile_Line_Styles());
      b.List(row.pitch, "Pitch", Pitches());
      b.Colour(row.marker_swatch, row.marker_button, "");
      b.List(row.marker, "Type", Markers());
      b.Integer(row.size, "Size", 0, 1000);
      b.Add(row.match, K::Check_Box, "Match");
    }
    // The controls of this line act on all twelve rows. In its three lists position 1 is the
    // neutral entry that changes nothing, so the positions after it are one higher than in the
    // lists of a single row.
    b.Add(0, K::Label, "All");
    b.Add(1188, K::Push_Button, "Same color");
    b.List(1189, "Style", All_Line_Styles());
    b.List(1190, "Pitch", All_Pitches());
    b.Add(1192, K::Push_Button, "Same color");
    b.List(1193, "Type", All_Markers());
    b.Register("Profiles Data");
  }
  {
    Page_Builder b{Profile_Prf_Tab, {}};
    b.Add(0, K::Group_Box, "Yobs");
    // These two labels are filled at run time by PutFieldSubD_Pref_PRF, so unlike other labels
    // they need real ids.
    b.Add(1241, K::Label, "Filename :");
    b.Add(1240, K::Label, "Profile # :");
    b.Add(0, K::Group_Box, " Reflexions preferences .");
    b.Colour(1252, 1256, "Color");
    b.List(1253, "Pitch", Pitches());
    b.Add(1260, K::Check_Box, "Enable Live mode  Reflexions");
    b.Add(0, K::Group_Box, " Ycalc / Ydif preferences .");
    b.Colour(1251, 1255, "Ycalc");
    b.List(1243, "Style", Prf_Line_Styles());
    b.List(1242, "Pitch", Pitches());
    b.List(1244, "Marker", Markers());
    b.Integer(1194, "Size", 0, 1000);
    b.Colour(1250, 1254, "Ydif");
    b.List(1249, "Style", Prf_Line_Styles());
    b.List(1248, "Pitch", Pitches());
    b.List(1247, "Marker", Markers());
    b.Integer(1245, "Size", 0, 1000);
    b.Add(0, K::Group_Box, "Exclude regions preferences");
    b.Add(1394, K::Check_Box, "Show exclude regions");
    b.Colour(1399, 1398, "Color");
    b.Add(1396, K::Check_Box, "Match color with foreground");
    b.Add(1395, K::Check_Box, "Ignore exclude region at sides");
    b.Add(0, K::Group_Box, "Axe Y");
    b.Add(1397, K::Check_Box, "Hide negative values");
    b.Register("Profile PRF");
  }
  {
    Page_Builder b{Quick_View_Tab, {}};
    b.Colour(1069, 1071, "Background");
    b.Colour(1070, 1072, "Foreground");
    b.Register("QuickView PRF");
  }
  {
    Page_Builder b{Contour_Tab, {}};
    b.Add(1286, K::String, "Title for graph multi file 2D contour");
    b.List(1281, "Type graph", Contour_Types());
    b.Add(0, K::Group_Box, "Plot 2D contour");
    b.Colour(1273, 1277, "Background");
    b.Colour(1274, 1278, "Foreground");
    b.Colour(1275, 1279, "Minimun Z");
    b.Colour(1276, 1280, "Maximum Z");
    b.Add(0, K::Group_Box, "Type graph Fill Custom setting");
    b.List(1442, "# Levels", Custom_Levels());
    b.Integer(1484, "Granularity", 0, 1000);
    // All twenty pairs are created whatever the number of levels; Level_States and
    // Show_Pref_Swatches_Contour later disable and grey the ones beyond it.
    for (int level = 1; level <= 20; ++level)
      b.Colour(Level_Swatch0 + level, Level_Button0 + level, std::to_string(level), "C");
    b.Add(1506, K::Push_Button, "Palette A");
    b.Register("Graph 2D contour");
  }
  // The frame's own controls are built directly and not through Page_Builder, so they have no
  // entry in Page_Of and Select finds them through its fallback to Preferences_Dialog.
  Control tabs;
  tabs.Id = Preferences_Tabs;
  tabs.Kind = K::Tab;
  tabs.Pages = {Environment_Tab,   Graphic2D_Tab,   Graphic3D_Tab,  Surface_Tab,
                Profiles_Data_Tab, Profile_Prf_Tab, Quick_View_Tab, Contour_Tab};
  auto button = [](int id, const char* caption) {
    Control c;
    c.Id = id;
    c.Kind = K::Push_Button;
    c.Caption = caption;
    return c;
  };
  // The kit's OK button is captioned "Apply" and leaves the dialog open; the event loop ends on
  // Id_Cancel, captioned "Exit", or on a close request.
  kit::Register_Dialog(
      {Preferences_Dialog,
       "Preferences",
       {tabs, button(kit::Id_OK, "Apply"), button(kit::Id_Cancel, "Exit"), button(1076, "Save global preferences"),
        button(1321, "Save local pref."), button(1393, "Load local pref.")}});
}

// ---- Small helpers ------------------------------------------------------------------------------

void Put_List(int field, const std::vector<std::string>& entries, int position) {
  Select(field);
  const int n = static_cast<int>(entries.size());
  // A position outside 1..n shows the first entry. For a list of 8 entries, a stored 0 or 9 both
  // become 1, so a value from an odd preference file cannot select a missing entry.
  kit::WDialogPutMenu(field, entries, n, position >= 1 && position <= n ? position : 1);
}
// Positions count from 1. The variable starts at 1, so the first entry is the answer if the kit
// leaves it untouched.
int Get_List(int field) {
  Select(field);
  int position = 1;
  kit::WDialogGetMenu(field, position);
  return position;
}
void Put_Int(int field, int value) {
  Select(field);
  kit::WDialogPutInteger(field, value);
}
// When the kit reports an error for the field, the fallback is returned. Callers pass the value
// now in force, so an unreadable entry leaves the setting as it was.
int Get_Int(int field, int fallback) {
  Select(field);
  int value = fallback;
  kit::WDialogGetInteger(field, value);
  if (kit::Field_Error() != 0) return fallback;
  return value;
}
void Put_Text(int field, const std::string& text) {
  Select(field);
  kit::WDialogPutString(field, text);
}
// The length belongs to the setting, not to the control: 50 for most titles, 200 for program
// commands, 512 for the directory. The text goes through Fit_Field with that length before it
// reaches the state.
std::string Get_Text(int field, std::size_t length) {
  Select(field);
  std::string text;
  kit::WDialogGetString(field, text);
  return Fit_Field(text, length);
}
void Put_Box(int field, bool on) {
  Select(field);
  kit::WDialogPutCheckBox(field, on ? 1 : 0);
}
bool Get_Box(int field) {
  Select(field);
  int box = 0;
  kit::WDialogGetCheckBox(field, box);
  return box != 0;
}
void State_Of(int field, int state) {
  Select(field);
  kit::WDialogFieldState(field, state);
}
void Swatch(int field, int colour) {
  Select(field);
  kit::WDialogColour(field, colour);
}
// Painting a swatch leaves its tab selected, so the frame is selected again at the end.
void Swatches_Of(int page) {
  for (const Colour_Slot& c : Colour_Slots(page)) Swatch(c.swatch, W().*c.member);
  kit::WDialogSelect(Preferences_Dialog);
}

// The colour chooser on a colour; true when confirmed.
bool Choose_Colour(int& colour) {
  // The chooser works on a copy, so a cancelled dialog or a negative result leaves the caller's
  // colour untouched. Callers can therefore pass a working copy directly and need no undo.
  int rgb = colour;
  kit::WSelectColour(rgb);
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || rgb < 0) return false;
  colour = rgb;
  return true;
}

// The pitch list is disabled for line style code -1 and enabled for the other codes. The working
// copy is read, not the control, so the style has to be stored before this is called.
void Set_Pitch_States_Of_Row(int r) {
  const Profile_Row& row = Rows[r];
  State_Of(row.pitch, W().styles[r].line_style == -1 ? kit::Disabled : kit::Enabled);
}

// Sets only the buttons. The swatches depend on the same number of levels, so after a change
// Show_Pref_Swatches_Contour has to run as well, as the handler of field 1442 does.
void Level_States() {
  for (int level = 1; level <= 20; ++level)
    State_Of(Level_Button0 + level, Level_Enabled(level, W().contour_levels) ? kit::Enabled : kit::Disabled);
}

// Repaints the colours of all tabs from the working copies. It runs after a fill, after a colour
// choice on a tab and on each expose event.
void Refresh_All_Swatches() {
  Show_Pref_Swatches_Data();
  Show_Pref_Swatches_PRF();
  Show_Pref_Swatches_2D();
  Show_Pref_Swatches_3D();
  Show_Pref_Swatches_Surface();
  Show_Pref_Swatches_QView();
  Show_Pref_Swatches_Contour();
}

// The Environment's program settings by field and chooser button.
struct Program_Setting {
  // Ties a path field and its chooser button to the string in the plotter's state. The length
  // limits both what is read from the field and what the chooser may return, and the title heads
  // the file chooser.
  int field, button;
  std::string Plotter_State::*setting;
  std::size_t length;
  const char* title;
};
// The fill, the read-back and the button handler all loop over this table. A new program needs a
// row here and its two controls on the Environment tab.
const std::vector<Program_Setting>& Programs() {
  static const std::vector<Program_Setting> p{
      {1563, 1564, &Plotter_State::Refinement_Exe, 30, "Select Tarnvale Executable file"},
      {1233, 1238, &Plotter_State::Editor_Command, 200, "Select text editor program"},
      {1234, 1239, &Plotter_State::Browser_Command, 200, "Select web navigator program"},
      {1387, 1388, &Plotter_State::Pdf_Reader_Command, 200, "Select PDF reader program"},
      {1389, 1390, &Plotter_State::Cif_Viewer_Command, 200, "Select CIF viewer program"},
      {1391, 1392, &Plotter_State::Ps_Viewer_Command, 200, "Select PS viewer program"},
      {1645, 1646, &Plotter_State::Compression_Command, 200, "Select Compression program"},
  };
  return p;
}

// Reads the state and not the check box, so Use_Internal_Editor has to be set before the call.
// With the internal editor in use, both the command field and its chooser button are disabled.
void Editor_Field_State() {
  const int state = State().Use_Internal_Editor ? kit::Disabled : kit::Enabled;
  State_Of(1233, state);
  State_Of(1238, state);
}

}  // namespace

// ---- Fills ---------------------------------------------------------------------------------------

void PutFieldSubD_Pref_Env() {
  // This tab has no working copies: its fields show the state itself, and its choosers and check
  // boxes write straight to it.
  const Plotter_State& s = State();
  Put_Text(1232, s.Suite_Directory);
  for (const Program_Setting& p : Programs()) Put_Text(p.field, s.*p.setting);
  Put_Text(1576, s.Console_Prefix);
  Put_Box(1235, s.Always_Save_Context);
  Put_Box(1236, s.Use_Internal_Editor);
  Editor_Field_State();
}

// Only texts, list positions and sizes are put here. The colours of this tab live in the working
// copies and are painted by Show_Pref_Swatches_2D.
void PutFieldSubD_Pref_2D() {
  const Plotter_State& s = State();
  Put_Text(1301, s.Graph2D_Title);
  Put_Text(1283, s.Graph2D_Multi_Title);
  Put_List(1080, Title_Positions(), s.Graph_Title_Placement);
  Put_List(1079, Fonts(), s.Graph_Title_Font);
  Put_List(1081, Character_Styles(), s.Graph_Title_Style);
  Put_Int(1088, s.Graph_Title_Size);
  Put_List(1085, Title_Positions(), s.Graph_X_Title_Placement);
  Put_List(1086, Fonts(), s.Graph_X_Title_Font);
  Put_List(1087, Character_Styles(), s.Graph_X_Title_Style);
  Put_Int(1296, s.Graph_X_Title_Size);
  Put_List(1091, Label_Y_Positions(), s.Graph_Y_Title_Option);
  Put_List(1092, Fonts(), s.Graph_Y_Title_Font);
  Put_List(1093, Character_Styles(), s.Graph_Y_Title_Style);
  Put_Int(1298, s.Graph_Y_Title_Size);
  Put_List(1302, Legends(), s.Legend_Position);
  Put_List(1303, Fonts(), s.Legend_Font_Family);
  Put_List(1295, Character_Styles(), s.Legend_Font_Style);
  Put_Int(1297, s.Legend_Font_Size);
  Put_List(1294, Fonts(), s.Graph_X_Axis_Font);
  Put_List(1099, Character_Styles(), s.Graph_X_Axis_Style);
  Put_Int(1100, s.Graph_X_Axis_Size);
  Put_List(1104, Fonts(), s.Graph_Y_Axis_Font);
  Put_List(1105, Character_Styles(), s.Graph_Y_Axis_Style);
  Put_Int(1304, s.Graph_Y_Axis_Size);
  State_Of(1098, kit::Disabled);
  State_Of(1103, kit::Disabled);
}

void PutFieldSubD_Pref_3D() {
  Put_Text(1284, State().Graph3D_Title);
  State_Of(1223, kit::Disabled);
}

// The title comes from the state and is read back on Apply, while the type comes from the working
// copy, which follows each change of the list.
void PutFieldSubD_Pref_Surface() {
  Put_Text(1287, State().Surface_Title);
  Put_List(1222, Surface_Types(), W().surface_type);
}

// The Quick View tab holds nothing but colours, which Show_Pref_Swatches_QView paints, so there is
// no field to fill.
void PutFieldSubD_Pref_QView() {}

void PutFieldSubD_Pref_Data() {
  for (int r = 1; r <= 12; ++r) {
    const Profile_Row& row = Rows[r];
    // A reference, because the match rule below may change the working copy during the fill.
    Profile_Style& st = W().styles[r];
    // The style is stored as a code, not as a list position; Profile_Style_Position converts it
    // here and Profile_Style_Code converts it back on a change. The pitch is stored as the
    // position itself.
    Put_List(row.style, Profile_Line_Styles(), Profile_Style_Position(st.line_style));
    Put_List(row.pitch, Pitches(), st.line_pitch);
    Set_Pitch_States_Of_Row(r);
    Put_List(row.marker, Markers(), st.marker_type);
    Put_Int(row.size, st.marker_size);
    Put_Box(row.match, st.match_colour);
    // A matching marker takes the line colour before anything is painted. The swatches therefore
    // have to be drawn after this fill, as Fill_Preferences_Dialog does.
    if (st.match_colour) st.marker_colour = st.line_colour;
    State_Of(row.marker_button, st.match_colour ? kit::Disabled : kit::Enabled);
  }
  Put_List(1189, All_Line_Styles(), 1);
  Put_List(1190, All_Pitches(), 1);
  Put_List(1193, All_Markers(), 1);
}

void PutFieldSubD_Pref_PRF() {
  const Plotter_State& s = State();
  // Profile numbers count from 1, and the active one is checked against nperfiles before it is
  // used as an index. If the check fails, the two labels show placeholders.
  const bool prf = s.Prf_Loaded && s.ProfilePRFactive >= 1 && s.ProfilePRFactive <= s.nperfiles;
  std::string kind;
  if (prf) {
    const Profile_PRF_Type& r = s.Prf_Profiles[s.ProfilePRFactive];
    Put_Text(1241, Fit_Field(r.file_name, 250));
    // The number shown runs from 1 to 12 and then starts again, in step with the twelve style
    // rows: profile 12 shows 12, profile 13 shows 1 and profile 25 shows 1.
    Put_Text(1240, quellix::system::Write_Format("(I5)", (s.ProfilePRFactive - 1) % 12 + 1));
    kind = r.kind;
  } else {
    Put_Text(1241, "--- No file PRF loaded --");
    Put_Text(1240, "---");
  }
  Put_List(1253, Pitches(), W().reflections_pitch);
  Put_Box(1260, W().live_reflections);
  Put_List(1243, Prf_Line_Styles(), Prf_Style_Position(W().ycalc_style));
  Put_List(1242, Pitches(), W().ycalc_pitch);
  Put_List(1244, Markers(), s.Ycalc_Marker_Type);
  Put_Int(1194, s.Ycalc_Marker_Size);
  Put_List(1249, Prf_Line_Styles(), Prf_Style_Position(W().ydif_style));
  Put_List(1248, Pitches(), W().ydif_pitch);
  Put_List(1247, Markers(), s.Ydif_Marker_Type);
  Put_Int(1245, s.Ydif_Marker_Size);
  // For a profile of kind "MONO" the style and pitch lists of Ycalc and Ydif are disabled, while
  // their marker lists stay usable. Without a loaded profile the kind is empty, so the lists are
  // enabled.
  const int mono = kind == "MONO" ? kit::Disabled : kit::Enabled;
  for (int f : {1243, 1242, 1249, 1248}) State_Of(f, mono);
  Put_Box(1394, s.Show_Excluded_Regions);
  Put_Box(1396, s.Excluded_Region_Match_Foreground);
  Put_Box(1395, s.Use_Excluded_Regions);
  Put_Box(1397, s.Hide_Negative_Values);
  // While the excluded colour follows the foreground it cannot be chosen separately. The handler
  // of field 1396 keeps the same rule when the box is switched.
  State_Of(1398, s.Excluded_Region_Match_Foreground ? kit::Disabled : kit::Enabled);
}

void PutFieldSubD_Pref_Contour() {
  Plotter_State& s = State();
  Put_Text(1286, s.Contour_Title);
  Put_List(1281, Contour_Types(), W().contour_type);
  // The fill itself corrects the state here, so an out-of-range granularity is replaced even if
  // Apply is never pressed.
  s.Contour_Granularity = Clamp_Granularity(s.Contour_Granularity);
  Put_Int(1484, s.Contour_Granularity);
  // The number of levels is clamped before its list position and the button states are derived
  // from it; the swatches painted later use the clamped value too.
  W().contour_levels = Clamp_Levels(W().contour_levels);
  Put_List(1442, Custom_Levels(), Levels_Position(W().contour_levels));
  Level_States();
}

// The working copies are taken first because the fills read them, and the swatches come last
// because the fills may still change colours. It runs on opening and after loading local
// preferences; both times pending edits are replaced by the state.
void Fill_Preferences_Dialog() {
  W() = Working_Copies_From_State();
  PutFieldSubD_Pref_PRF();
  PutFieldSubD_Pref_Data();
  PutFieldSubD_Pref_2D();
  PutFieldSubD_Pref_Contour();
  PutFieldSubD_Pref_3D();
  PutFieldSubD_Pref_Surface();
  PutFieldSubD_Pref_Env();
  Refresh_All_Swatches();
}

// ---- Swatches ----------------------------------------------------------------------------------

void Show_Pref_Swatches_Data() {
  for (int r = 1; r <= 12; ++r) {
    const Profile_Style& st = W().styles[r];
    Swatch(Rows[r].line_swatch, st.line_colour);
    Swatch(Rows[r].marker_swatch, st.marker_colour);
  }
  kit::WDialogSelect(Preferences_Dialog);
}
void Show_Pref_Swatches_PRF() { Swatches_Of(Profile_Prf_Tab); }
void Show_Pref_Swatches_2D() { Swatches_Of(Graphic2D_Tab); }
void Show_Pref_Swatches_3D() { Swatches_Of(Graphic3D_Tab); }
void Show_Pref_Swatches_Surface() { Swatches_Of(Surface_Tab); }
void Show_Pref_Swatches_QView() { Swatches_Of(Quick_View_Tab); }
void Show_Pref_Swatches_Contour() {
  // Levels beyond the chosen number are painted grey, but their colours stay in the working copy.
  // Going from 20 levels to 10 and back therefore brings the old colours back.
  for (int level = 1; level <= 20; ++level)
    Swatch(Level_Swatch0 + level,
           Level_Enabled(level, W().contour_levels) ? W().level_colours[level] : RGB(192, 192, 192));
  Swatches_Of(Contour_Tab);
}

// ---- Read-backs ---------------------------------------------------------------------------------

void GetFieldSubD_Pref_Data() {
  Plotter_State& s = State();
  for (int r = 1; r <= 12; ++r) {
    const Profile_Row& row = Rows[r];
    Profile_Style& st = W().styles[r];
    // Marker type and size are not followed while the user edits, so they are fetched from the
    // controls here. The other members of the style are already current, and the whole style then
    // replaces the default of its row.
    st.marker_type = Get_List(row.marker);
    st.marker_size = Get_Int(row.size, st.marker_size);
    s.Default_Profile_Styles[r] = st;
  }
}

// Each size is read with the state's present value as fallback, so a field the kit rejects keeps
// its old size and does not stop the rest from being applied.
void GetFieldSubD_Pref_2D() {
  Plotter_State& s = State();
  s.Graph2D_Title = Get_Text(1301, 50);
  s.Graph2D_Multi_Title = Get_Text(1283, 50);
  s.Graph_Title_Placement = Get_List(1080);
  s.Graph_Title_Font = Get_List(1079);
  s.Graph_Title_Style = Get_List(1081);
  s.Graph_Title_Size = Get_Int(1088, s.Graph_Title_Size);
  s.Graph_X_Title_Placement = Get_List(1085);
  s.Graph_X_Title_Font = Get_List(1086);
  s.Graph_X_Title_Style = Get_List(1087);
  s.Graph_X_Title_Size = Get_Int(1296, s.Graph_X_Title_Size);
  s.Graph_Y_Title_Option = Get_List(1091);
  s.Graph_Y_Title_Font = Get_List(1092);
  s.Graph_Y_Title_Style = Get_List(1093);
  s.Graph_Y_Title_Size = Get_Int(1298, s.Graph_Y_Title_Size);
  s.Legend_Position = Get_List(1302);
  s.Legend_Font_Family = Get_List(1303);
  s.Legend_Font_Style = Get_List(1295);
  s.Legend_Font_Size = Get_Int(1297, s.Legend_Font_Size);
  s.Graph_X_Axis_Font = Get_List(1294);
  s.Graph_X_Axis_Style = Get_List(1099);
  s.Graph_X_Axis_Size = Get_Int(1100, s.Graph_X_Axis_Size);
  s.Graph_Y_Axis_Font = Get_List(1104);
  s.Graph_Y_Axis_Style = Get_List(1105);
  s.Graph_Y_Axis_Size = Get_Int(1304, s.Graph_Y_Axis_Size);
}

// Reads only the fields that Handle_Preferences_Field_Change does not put into the working copies.
// Line styles, pitches and the live mode reach the state through Apply_Working_Copies instead.
void GetFieldSubD_Pref_PRF() {
  Plotter_State& s = State();
  s.Ycalc_Marker_Type = Get_List(1244);
  s.Ycalc_Marker_Size = Get_Int(1194, s.Ycalc_Marker_Size);
  s.Ydif_Marker_Type = Get_List(1247);
  s.Ydif_Marker_Size = Get_Int(1245, s.Ydif_Marker_Size);
  s.Show_Excluded_Regions = Get_Box(1394);
  s.Excluded_Region_Match_Foreground = Get_Box(1396);
  s.Use_Excluded_Regions = Get_Box(1395);
  s.Hide_Negative_Values = Get_Box(1397);
}

void GetFieldSubD_Pref_QView() {}
void GetFieldSubD_Pref_3D() { State().Graph3D_Title = Get_Text(1284, 50); }
void GetFieldSubD_Pref_Contour() {
  Plotter_State& s = State();
  s.Contour_Title = Get_Text(1286, 120);
  // A typed granularity is clamped before it is stored; an unreadable one keeps the old value.
  s.Contour_Granularity = Clamp_Granularity(Get_Int(1484, s.Contour_Granularity));
}
void GetFieldSubD_Pref_Surface() { State().Surface_Title = Get_Text(1287, 50); }

// The two check boxes of this tab are not read here because their change handler has already
// stored them in the state.
void GetFieldSubD_Pref_Env() {
  Plotter_State& s = State();
  s.Suite_Directory = Get_Text(1232, 512);
  for (const Program_Setting& p : Programs()) s.*p.setting = Get_Text(p.field, p.length);
  s.Console_Prefix = Get_Text(1576, 30);
}

// ---- Events -------------------------------------------------------------------------------------

void Handle_Preferences_Button(int button) {
  // The button id is tested against each group in turn: the frame's buttons, the directory, the
  // programs, the tab colours, the profile rows and the contour levels. A colour choice changes
  // only the working copies, whereas a chosen path goes straight to the state.
  Plotter_State& s = State();
  Preference_Working_Copies& w = W();
  if (button == kit::Id_OK) {
    // The working copies first; then what the controls hold.
    Apply_Working_Copies(w);
    // These calls run after Apply_Working_Copies and complete the state with what only the
    // controls hold: texts, fonts, sizes and marker settings. The redraws below need both parts,
    // so they come after.
    GetFieldSubD_Pref_Data();
    GetFieldSubD_Pref_2D();
    GetFieldSubD_Pref_PRF();
    GetFieldSubD_Pref_QView();
    GetFieldSubD_Pref_3D();
    GetFieldSubD_Pref_Contour();
    GetFieldSubD_Pref_Surface();
    GetFieldSubD_Pref_Env();
    // The range now on display is fetched and drawn again, so the new settings appear without
    // losing the user's zoom.
    if (s.Quick_View_Open) {
      float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
      Quick_View_Displayed_Range(x1, x2, y1, y2);
      Draw_Quick_View_Plot(x1, x2, y1, y2);
    }
    if (s.Plot_Mode != "graph_2dcontour" && s.nperfiles > 0) {
      Get_Profiles_XRange();
      Redraw_Plot();
    }
    kit::WDialogSelect(Preferences_Dialog);
    return;
  }
  // This branch runs neither Apply_Working_Copies nor the read-backs, so edits still pending in
  // the dialog have to be applied first if they are to be in the state when the file is written.
  if (button == 1076 || button == 1321) {
    bool error = false;
    std::string message;
    Write_Preferences_File(error, message, button == 1076 ? "global" : "local");
    if (error) qm::Show_Error_Box("Trouble saving preferences! Check file!");
    return;
  }
  if (button == 1393) {
    // The file "Save local pref." writes.
    const std::string path = Preferences_File_Path("local");
    // With the error code the check does not throw; a path that cannot be examined counts as not
    // found and ends in the same message.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      kit::WMessageBox(kit::Ok_Only, kit::Exclamation_Icon, 1, "ERROR: Local preferences file not found",
                       "Loading preferences file");
      return;
    }
    bool error = true;  // the reader clears it only when the whole file was read
    std::string message;
    Read_Preferences_File(path, error, message);
    if (error) {
      kit::WMessageBox(kit::Ok_Only, kit::Exclamation_Icon, 1,
                       "ERROR: Reading local preferences file.\r" + Fit_Field(message, 180) +
                           "The preferences default will be restore",
                       "Loading preferences file");
      // A failed read may have changed part of the state already, so all plot attributes go back
      // to their defaults. The fill below then shows the defaults or the values just loaded, and
      // drops unapplied edits in both cases.
      Set_Default_Plot_Attributes();
    }
    Fill_Preferences_Dialog();
    if (s.nperfiles > 0) Redraw_Plot();
    return;
  }
  if (button == 1237) {
    // The chooser edits a copy, so cancelling it or having the path refused leaves the directory
    // as it was. An accepted folder is stored at once, without waiting for Apply.
    std::string folder = s.Suite_Directory;
    kit::WSelectDir(kit::Dir_Change, folder, "Select Tarnvale Directory");
    if (kit::Dialog_Info(kit::Exit_Button) != 1) return;
    // An empty answer means the path is accepted; otherwise the text is the message to show. The
    // limit of 512 is the length GetFieldSubD_Pref_Env uses for the same field.
    const std::string refusal = Chosen_Path_Refusal(folder, 512);
    if (!refusal.empty()) return qm::Show_Error_Box(refusal);
    s.Suite_Directory = folder;
    Put_Text(1232, folder);
    return;
  }
  for (const Program_Setting& p : Programs()) {
    if (button != p.button) continue;
    std::string name = s.*p.setting;
    kit::WSelectFile(p.button == 1564 ? "Input executable Tarnvale File |*.exe|" : "Programs files|*.exe;*|",
                     kit::Dir_Change, name, p.title);
    if (kit::Dialog_Info(kit::Exit_Button) != 1) return;
    // The limit comes from the same table row as the read-back, so an accepted name also fits when
    // Apply reads the field again.
    const std::string refusal = Chosen_Path_Refusal(name, p.length);
    if (!refusal.empty()) return qm::Show_Error_Box(refusal);
    s.*p.setting = name;
    Put_Text(p.field, name);
    return;
  }
  // Colours of the tabs.
  for (int page : {Graphic2D_Tab, Graphic3D_Tab, Surface_Tab, Quick_View_Tab, Contour_Tab, Profile_Prf_Tab})
    for (const Colour_Slot& c : Colour_Slots(page)) {
      if (button != c.button) continue;
      if (Choose_Colour(w.*c.member)) {
        // While the match box is ticked, a new 2D foreground is passed on to the excluded regions.
        // The control is asked because the state learns of this box only on Apply.
        if (c.member == &Preference_Working_Copies::graph2d_foreground && Get_Box(1396))
          w.excluded_colour = w.graph2d_foreground;
        // All tabs are repainted, since the line above may have changed a colour that belongs to
        // another tab.
        Refresh_All_Swatches();
      }
      return;
    }
  for (int r = 1; r <= 12; ++r) {
    const Profile_Row& row = Rows[r];
    Profile_Style& st = w.styles[r];
    // A cancelled chooser makes the condition false, so control runs on through the remaining
    // tests; none of them has this id, and nothing changes.
    if (button == row.line_button && Choose_Colour(st.line_colour)) {
      if (st.match_colour) st.marker_colour = st.line_colour;
      Show_Pref_Swatches_Data();
      return;
    }
    if (button == row.marker_button && Choose_Colour(st.marker_colour)) {
      Show_Pref_Swatches_Data();
      return;
    }
  }
  if (button == 1188) {
    // The chooser starts from the line colour of row 1 and works on a copy, so cancelling changes
    // no row. On confirmation, markers that match their line follow it.
    int colour = w.styles[1].line_colour;
    if (Choose_Colour(colour))
      for (int r = 1; r <= 12; ++r) {
        Profile_Style& st = w.styles[r];
        st.line_colour = colour;
        if (st.match_colour) st.marker_colour = colour;
      }
    Show_Pref_Swatches_Data();
    return;
  }
  if (button == 1192) {
    int colour = w.styles[1].marker_colour;
    if (Choose_Colour(colour)) {
      w.styles[1].marker_colour = colour;
      for (int r = 2; r <= 12; ++r)
        if (!w.styles[r].match_colour) w.styles[r].marker_colour = colour;
    }
    Show_Pref_Swatches_Data();
    return;
  }
  // The button id gives the level: 1470 is 1463 + 7, so it changes level 7. Only the contour tab
  // shows these colours, so only that tab is repainted.
  for (int level = 1; level <= 20; ++level)
    if (button == Level_Button0 + level) {
      if (Choose_Colour(w.level_colours[level])) Show_Pref_Swatches_Contour();
      return;
    }
  if (button == 1506) {
    Set_Palette_A(w);
    Show_Pref_Swatches_Contour();
  }
}

// Follows the fields whose value is kept in a working copy or that enable or repaint other
// controls. The remaining fields are left alone until Apply reads them.
void Handle_Preferences_Field_Change(int field) {
  Plotter_State& s = State();
  Preference_Working_Copies& w = W();
  // This box and the next one write to the state directly, so they take effect without Apply and
  // are not undone by Exit.
  if (field == 1235) s.Always_Save_Context = Get_Box(1235);
  if (field == 1236) {
    s.Use_Internal_Editor = Get_Box(1236);
    Editor_Field_State();
  }
  if (field == 1222) w.surface_type = Get_List(1222);
  if (field == 1281) w.contour_type = Get_List(1281);
  if (field == 1442) {
    // The list position is turned into the number of levels before the buttons and swatches are
    // updated, because both calls read it from the working copy.
    w.contour_levels = Levels_Code(Get_List(1442));
    Level_States();
    Show_Pref_Swatches_Contour();
  }
  if (field == 1243) w.ycalc_style = Prf_Style_Code(Get_List(1243));
  if (field == 1249) w.ydif_style = Prf_Style_Code(Get_List(1249));
  if (field == 1242) w.ycalc_pitch = Get_List(1242);
  if (field == 1248) w.ydif_pitch = Get_List(1248);
  if (field == 1253) w.reflections_pitch = Get_List(1253);
  if (field == 1260) w.live_reflections = Get_Box(1260);
  if (field == 1396) {
    const bool match = Get_Box(1396);
    State_Of(1398, match ? kit::Disabled : kit::Enabled);
    // The excluded colour is overwritten with the foreground. Clearing the box later enables the
    // button again but does not bring back the earlier colour.
    if (match) w.excluded_colour = w.graph2d_foreground;
    Show_Pref_Swatches_PRF();
  }
  for (int r = 1; r <= 12; ++r) {
    const Profile_Row& row = Rows[r];
    Profile_Style& st = w.styles[r];
    if (field == row.style) {
      st.line_style = Profile_Style_Code(Get_List(row.style));
      // Must follow the assignment above, since the pitch list is enabled or disabled by the
      // stored style.
      Set_Pitch_States_Of_Row(r);
    } else if (field == row.pitch) {
      st.line_pitch = Get_List(row.pitch);
    } else if (field == row.match) {
      st.match_colour = Get_Box(row.match);
      // Ticking the box copies the line colour over the marker colour; clearing it leaves that
      // copy in place until another marker colour is chosen.
      if (st.match_colour) st.marker_colour = st.line_colour;
      State_Of(row.marker_button, st.match_colour ? kit::Disabled : kit::Enabled);
      Show_Pref_Swatches_Data();
    }
  }
  if (field == 1189) {
    const int p = Get_List(1189);
    // Position 1 is the neutral entry, so there is nothing to apply. This also ends the matter if
    // putting the list back to 1 is itself reported as a change.
    if (p < 2) return;
    for (int r = 1; r <= 12; ++r) {
      // The position turns into a style code by subtracting 3 and into a row's list position by
      // subtracting 1. Position 2 gives code -1 and row entry 1, with the pitch lists disabled;
      // position 3 gives code 0 and row entry 2.
      w.styles[r].line_style = p - 3;
      Put_List(Rows[r].style, Profile_Line_Styles(), p - 1);
      State_Of(Rows[r].pitch, p == 2 ? kit::Disabled : kit::Enabled);
    }
    State_Of(1190, p == 2 ? kit::Disabled : kit::Enabled);
    // The list returns to its neutral entry, so it does not seem to describe rows that may be
    // changed one by one afterwards.
    Put_List(1189, All_Line_Styles(), 1);
  }
  if (field == 1190) {
    const int p = Get_List(1190);
    if (p < 2) return;
    for (int r = 1; r <= 12; ++r) {
      // The pitch is stored as a row position, so both lines subtract just the neutral entry:
      // position 2 gives pitch 1 in every row.
      w.styles[r].line_pitch = p - 1;
      Put_List(Rows[r].pitch, Pitches(), p - 1);
    }
    Put_List(1190, All_Pitches(), 1);
  }
  if (field == 1193) {
    const int p = Get_List(1193);
    if (p < 2) return;
    // Only the controls are changed here. The marker types reach the working copies and the state
    // when Apply runs GetFieldSubD_Pref_Data.
    for (int r = 1; r <= 12; ++r) Put_List(Rows[r].marker, Markers(), p - 1);
    Put_List(1193, All_Markers(), 1);
  }
  // The helpers above leave a tab selected, so the frame is made current again.
  kit::WDialogSelect(Preferences_Dialog);
}

// Loads, fills and shows the dialog, then runs its own event loop and returns only when the dialog
// has been closed. The first tab shown depends on the plot mode.
void Open_Preferences_Dialog(std::optional<int> owner) {
  Plotter_State& s = State();
  kit::WDialogLoad(Preferences_Dialog, owner);
  Fill_Preferences_Dialog();
  kit::WDialogSelect(Preferences_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  const std::string& mode = s.Plot_Mode;
  if (mode == "none") {
    kit::WDialogSetTab(Preferences_Tabs, Environment_Tab);
  } else if (mode == "single" || mode == "multi" || mode == "multi_log") {
    kit::WDialogSetTab(Preferences_Tabs, s.Prf_Loaded ? Profile_Prf_Tab : Graphic2D_Tab);
  } else if (mode == "graph2dcontour" || mode == "graph_2dcontour" || mode == "graph2dcontour_log" ||
             mode == "graph3d" || mode == "graph3dsurf") {
    kit::WDialogSetTab(Preferences_Tabs, mode == "graph3d"       ? Graphic3D_Tab
                                         : mode == "graph3dsurf" ? Surface_Tab
                                                                 : Contour_Tab);
    kit::WDialogTabState(Preferences_Tabs, Profiles_Data_Tab, 0);
    kit::WDialogTabState(Preferences_Tabs, Profile_Prf_Tab, 0);
  }
  // Comes after the choice by mode and overrides it: an open Quick View window brings its own tab
  // to the front.
  if (s.Quick_View_Open) kit::WDialogSetTab(Preferences_Tabs, Quick_View_Tab);
  // The working copies follow the lists and boxes through change events, so these are switched on
  // for as long as the dialog is open. The earlier setting is remembered and put back after the
  // loop.
  const bool reporting = kit::Event_Is_Enabled(kit::Field_Changed);
  kit::Event_Enable(kit::Field_Changed, true);
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m);
    // Tested before the window id, so an expose is answered whichever window it names: the
    // swatches are painted again and the plot is restored from its bitmap.
    if (type == kit::Expose) {
      Refresh_All_Swatches();
      Restore_Plot_Bitmap();
      continue;
    }
    // Messages for other windows are taken from the queue and dropped while the dialog is open, so
    // commands of the main window are not carried out from this loop.
    if (m.Window_Id != Preferences_Dialog) continue;
    kit::WDialogSelect(Preferences_Dialog);
    // A close request acts like "Exit": the loop ends without applying, and pending working copies
    // are left to be overwritten at the next opening.
    if (type == kit::Close_Request) break;
    if (type == kit::Push_Button) {
      if (m.Command_Value == kit::Id_Cancel) break;
      Handle_Preferences_Button(m.Command_Value);
    } else if (type == kit::Field_Changed && m.Command_Value == m.Value2) {
      // Reached only when both values of the event name the same field; change events with two
      // different values are ignored.
      Handle_Preferences_Field_Change(m.Command_Value);
    }
  }
  kit::Event_Enable(kit::Field_Changed, reporting);
  kit::WDialogUnload(Preferences_Dialog);
}

// Must run before the dialog is first opened, because it registers the dialogs with the kit and
// fills the map from field to tab. The command opens the dialog without naming an owner.
void Register_Preferences_Dialog() {
  Register_Pages();
  Register_Root_Command(cmd::Preferences, [] { Open_Preferences_Dialog(); });
}

}  // namespace vistrell
