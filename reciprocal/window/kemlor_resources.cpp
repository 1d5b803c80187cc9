// The resource tables of the reciprocal-space viewer, registered with the kit at start-up.
#include "kemlor_resources.h"

#include "kit_types.h"
#include "resources.h"

namespace reciprocal::window {

namespace {

// Builds the viewer's menu, tool bars and dialogs as plain tables and hands each one to the kit.
// Small builders make the single entries, one function per group puts them together, and
// Register_Viewer_Resources runs all the groups. Menu entries and buttons carry the command
// numbers of the header, while dialog fields carry control numbers. Several tables are completed
// after their control list is set, by position in that list, so the order of the controls matters.
kit::Menu_Entry Item(int id, const char* caption, const char* hint = "") { return {id, caption, hint, {}, false}; }
// An entry with nothing but the separator flag set; it has no command number of its own to
// dispatch on.
kit::Menu_Entry Bar() {
  kit::Menu_Entry e;
  e.Separator = true;
  return e;
}
// Takes the entries by value and moves them in, so pop-ups can be nested in one expression, as
// Export Plot is inside File.
kit::Menu_Entry Popup(int id, const char* caption, std::vector<kit::Menu_Entry> entries) {
  return {id, caption, "", std::move(entries), false};
}
// A checkable button shows a state that stays on or off; the default is a plain button that just
// issues its command.
kit::Tool_Button Button(int id, const char* caption, const char* tip, bool checkable = false) {
  return {id, caption, tip, "", checkable};
}
// Number 0 and empty texts: a spacer between groups of buttons, not a command.
kit::Tool_Button Gap() { return {0, "", "", "", false}; }

// Sets just the number, kind and caption. Formats, limits, columns and rows keep the defaults of
// the kit's type until the caller fills them in.
kit::Control Make(int id, kit::Control_Kind kind, const char* caption = "") {
  kit::Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = caption;
  return c;
}

// Identifiers of the menu bar's pop-ups (not commands).
enum : int {
  // The numbers run on from here, so Help_Popup is 30009. They follow Main_Menu (30001) and have
  // to stay clear of the tool bars, which start at 30101.
  File_Popup = 30002,
  Export_Popup,
  View_Popup,
  Direction_Popup,
  Intensity_Popup,
  Settings_Popup,
  Calculation_Popup,
  Help_Popup
};

// Gives a column without format or limits; numeric columns get theirs from the caller afterwards.
kit::Grid_Column Column(const char* header, kit::Cell_Kind kind, int width = 60) {
  kit::Grid_Column c;
  c.Header = header;
  c.Kind = kind;
  c.Width = width;
  return c;
}

// The menu bar.
void Register_Main_Menu() {
  kit::Menu_Resource menu;
  menu.Id = Main_Menu;
  // An & marks the letter that opens an entry from the keyboard, and a tab sets off the text of
  // its shortcut. The nesting of the braces is the nesting of the menus.
  menu.Entries = {
      Popup(File_Popup, "&File",
            {Item(Cmd_Open, "&Open\tCtrl+O", "Open Data File"),
             Item(Cmd_Edit_Input, "Edit input XTD file", "Edit input file"),
             Item(Cmd_Open_In_Editor, "Open a file in editor"), Item(Cmd_Close, "&Close", "Close Data File"), Bar(),
             Item(Cmd_Print, "&Print", "Print current plot"),
             Popup(Export_Popup, "Export Plot",
                   {Item(Cmd_Export_PostScript, "PostScript File", "Export current plot to PostScript File"),
                    Item(Cmd_Export_Metafile, "Enhanced Windows Metafile", "Export current Plot to EMF file")}),
             Bar(), Item(Cmd_Exit, "E&xit", "Exit of the Kemlor Program")}),
      Popup(View_Popup, "&View",
            {Popup(Direction_Popup, "Direction",
                   {Item(Cmd_View_A, "a*", "View in a*"), Item(Cmd_View_B, "b*", "View in b*"),
                    Item(Cmd_View_C, "c*", "View in c*")}),
             Popup(Intensity_Popup, "Intensities",
                   {Item(Cmd_I_Obs, "I_Obs"), Item(Cmd_I_Calc, "I_Calc"), Item(Cmd_I_Difference, "( I_Obs - I_Calc)")}),
             Item(Cmd_List_Reflections, "List Reflections")}),
      Popup(Settings_Popup, "&Settings",
            {Item(Cmd_Resolution_Circles, "Resolucion circles", "Set resolution circles"),
             Item(Cmd_Change_Cells, "Change Unit Cells"), Item(Cmd_Dynamic_Cell, "Dynamic Change of Unit Cell"),
             Item(Cmd_Change_Space_Group, "Change Space Group"), Item(Cmd_Change_D_Min, "Change d_min"),
             Item(Cmd_XYZ_Limits, "Setting Limits in XYZ"), Item(Cmd_ED_Plane_Angles, "Change ED-planes angles")}),
      Popup(Calculation_Popup, "&Calculations", {Item(Cmd_Determine_Cell, "Determine Unit Cell")}),
      Popup(Help_Popup, "&Help", {Item(Cmd_About, "About Kemlor"), Item(Cmd_Help, "Kemlor Help\tF1")}),
  };
  kit::Register_Menu(menu);
}

// The tool bars of the window, of the plane view and of the space view.
void Register_Toolbars() {
  // Open, Close, Edit, Print and Exit use the same numbers as their menu entries, so one handler
  // serves both. Help is different: the button sends Cmd_Help_Button and the menu entry Cmd_Help,
  // and both have to be handled.
  kit::Register_Toolbar(
      {Main_Toolbar,
       {Button(Cmd_Open, "Open", "Open Data File"), Button(Cmd_Close, "Close", "Close Data File"), Gap(),
        Button(Cmd_Edit_Input, "Edit", "Edit input file"), Gap(), Button(Cmd_Print, "Print", "Print Plot"), Gap(),
        Button(Cmd_View_2D, "2D", "2D Visualization", true), Button(Cmd_View_3D, "3D", "3D Visualization", true), Gap(),
        Button(Cmd_Help_Button, "Help", "Help"), Gap(), Button(Cmd_Exit, "Exit", "Exit of the Kemlor Program")}});
  // The view directions and the display switches are checkable because they show a state; Up and
  // Down are plain buttons, since each press is a step to another layer.
  kit::Register_Toolbar(
      {Plane_Toolbar,
       {Button(Cmd_View_A, "a*", "View in a*", true), Button(Cmd_View_B, "b*", "View in b*", true),
        Button(Cmd_View_C, "c*", "View in c*", true), Gap(), Button(Cmd_View_User, "uvw", "View on User choice", true),
        Gap(), Button(Cmd_Layer_Up, "Up", "Up direction"), Button(Cmd_Layer_Down, "Down", "Down direction"), Gap(),
        Button(Cmd_Circles_On, "Res", "Active the resolution circles", true), Gap(),
        Button(Cmd_Observed, "Obs", "Observed reflections", true),
        Button(Cmd_Absences, "Abs", "Show the Systematic abscenses", true), Gap(),
        Button(Cmd_Reciprocal_Cell, "Cell", "Plot reciprocal cell", true)}});
  // Observed and Reciprocal_Cell also sit on the plane bar under the same numbers, so a change of
  // either state concerns a button on both bars.
  kit::Register_Toolbar(
      {Space_Toolbar,
       {Button(Cmd_Observed, "Obs", "Observed reflections", true),
        Button(Cmd_Reciprocal_Cell, "Cell", "Plot reciprocal cell", true), Gap(),
        Button(Cmd_Rotate_XY, "XY", "Rotation on X or Y axis", true),
        Button(Cmd_Rotate_Z, "Z", "Rotation on Z axis", true), Gap(), Button(Cmd_Translate, "Move", "Traslation", true),
        Button(Cmd_New_Centre, "Centre", "Locate new center", true), Gap(), Button(Cmd_Zoom, "Zoom", "Zoom", true)}});
}

// The dialogs of a few fields: about, zone axis, space group, resolution, unit cells.
void Register_Small_Dialogs() {
  kit::Dialog_Resource about{About_Dialog, "About...", {}, 0, 0};
  about.Controls.push_back(Make(1182, kit::Control_Kind::Label, "Kemlor"));
  about.Controls.push_back(Make(1183, kit::Control_Kind::Label, "Reciprocal-space viewer of the Tarnvale suite"));
  // Just the captions are given here; the version and date themselves are not part of the table.
  about.Controls.push_back(Make(1180, kit::Control_Kind::String, "Version:"));
  about.Controls.push_back(Make(1181, kit::Control_Kind::String, "Date:"));
  about.Controls.push_back(Make(kit::Id_OK, kit::Control_Kind::Push_Button, "OK"));
  kit::Register_Dialog(about);

  kit::Dialog_Resource zone{Zone_Axis_Dialog, "Zone Axis Direction", {}, 0, 0};
  zone.Controls = {Make(1034, kit::Control_Kind::String, "Direction [uvw]:"),
                   Make(kit::Id_OK, kit::Control_Kind::Push_Button, "OK"),
                   Make(kit::Id_Cancel, kit::Control_Kind::Push_Button, "Cancel")};
  kit::Register_Dialog(zone);

  kit::Dialog_Resource group{Space_Group_Dialog, "Space Group", {}, 0, 0};
  // A single text field takes either form of the space group, so telling a symbol from a number is
  // left to the code that reads it.
  group.Controls = {Make(1039, kit::Control_Kind::String, "Space Group Symbol or number"),
                    Make(kit::Id_OK, kit::Control_Kind::Push_Button, "OK"),
                    Make(kit::Id_Cancel, kit::Control_Kind::Push_Button, "Cancel")};
  kit::Register_Dialog(group);

  kit::Dialog_Resource resolution{Resolution_Dialog, "Resolution and Wavelength", {}, 0, 0};
  resolution.Controls = {Make(1040, kit::Control_Kind::Real, "D_Min (Angstroms)"),
                         Make(1065, kit::Control_Kind::Real, "D_Max (Angstroms)"),
                         Make(1041, kit::Control_Kind::Real, "Wavelength"),
                         Make(kit::Id_OK, kit::Control_Kind::Push_Button, "OK"),
                         Make(kit::Id_Cancel, kit::Control_Kind::Push_Button, "Cancel")};
  // Goes by position: the three real fields have to stay first in the list. The format is the
  // Fortran kind, ten characters wide with four decimals, so 1.5406 is padded with four blanks in
  // front.
  for (int i = 0; i < 3; ++i) resolution.Controls[i].Format = "(f10.4)";
  kit::Register_Dialog(resolution);

  kit::Dialog_Resource cells{Unit_Cell_Dialog, "Unit Cell Parameters", {}, 0, 0};
  // The numbers of the three cell fields are not consecutive: 1042, 1043 and 1045, with 1044 taken
  // by the check box. A loop counting up from 1042 would reach the check box instead of the third
  // cell.
  cells.Controls = {
      Make(1042, kit::Control_Kind::String, "Cell Parameters (1)"),
      Make(1043, kit::Control_Kind::String, "Cell Parameters (2)"),
      Make(1045, kit::Control_Kind::String, "Cell Parameters (3)"),
      Make(1044, kit::Control_Kind::Check_Box,
           "Use multiple unit cells for 3d representations. If not checked only the first cell parameters are read."),
      Make(kit::Id_OK, kit::Control_Kind::Push_Button, "OK"),
      Make(kit::Id_Cancel, kit::Control_Kind::Push_Button, "Cancel")};
  kit::Register_Dialog(cells);
}

// The dialogs of the XYZ limits and of the resolution circles.
void Register_Limit_Dialogs() {
  kit::Dialog_Resource limits{XYZ_Limits_Dialog, "XYZ Limits", {}, 0, 0};
  // The grid has to stay second in this list, as its columns and rows are set through Controls[1]
  // below. By the default named in the caption, a d_min of 0.8 gives limits of -1.25 and +1.25.
  limits.Controls = {
      Make(
          1001, kit::Control_Kind::Label,
          "Limits in reciprocal Angstroms along Cartesian XYZ axes.                Default values:( -1/dmin, +1/dmin)"),
      Make(1063, kit::Control_Kind::Grid), Make(1064, kit::Control_Kind::Check_Box, "Default Values"),
      Make(kit::Id_OK, kit::Control_Kind::Push_Button, "OK"),
      Make(kit::Id_Cancel, kit::Control_Kind::Push_Button, "Cancel")};
  limits.Controls[1].Columns = {Column("minimum", kit::Cell_Kind::Real, 90),
                                Column("maximum", kit::Cell_Kind::Real, 90)};
  for (auto& c : limits.Controls[1].Columns) c.Format = "(f10.4)";
  // One row for each of the axes X, Y and Z.
  limits.Controls[1].Rows = 3;
  kit::Register_Dialog(limits);

  kit::Dialog_Resource circles{Circles_Dialog, "Resolution Circles Plot", {}, 0, 0};
  circles.Controls = {Make(1005, kit::Control_Kind::Real, "Resolution d_min:"), Make(1009, kit::Control_Kind::Grid),
                      Make(kit::Id_OK, kit::Control_Kind::Push_Button, "OK"),
                      Make(kit::Id_Cancel, kit::Control_Kind::Push_Button, "Cancel")};
  circles.Controls[0].Format = "(f8.4)";
  // The same five columns are laid out twice, side by side. Group g starts at column 5 * g counted
  // from 0, so the d values stand in columns 2 and 7.
  for (int g = 0; g < 2; ++g) {
    auto& columns = circles.Controls[1].Columns;
    columns.push_back(Column("#", kit::Cell_Kind::String, 30));
    // Applies to the column pushed just before, so each such line has to stay directly behind its
    // push_back.
    columns.back().Read_Only = true;
    columns.push_back(Column("use", kit::Cell_Kind::Check_Box, 40));
    columns.push_back(Column("d", kit::Cell_Kind::Real, 70));
    columns.back().Format = "(f8.4)";
    columns.push_back(Column("colour", kit::Cell_Kind::String, 50));
    columns.back().Read_Only = true;
    columns.push_back(Column("choose", kit::Cell_Kind::Check_Box, 50));
  }
  // Five rows by two groups give ten circles, the same limit that Draw_Resolution_Circles keeps.
  circles.Controls[1].Rows = 5;
  kit::Register_Dialog(circles);
}

// The dialogs of the cells' settings and of the angles between the ED planes.
void Register_Cell_And_Plane_Dialogs() {
  kit::Dialog_Resource settings{Cells_Settings_Dialog, "Reciprocal Cells Settings", {}, 0, 0};
  // The two check-box grids come first and the index grid third; the loops below reach them by
  // these positions.
  settings.Controls = {Make(1035, kit::Control_Kind::Grid, "Plotting Units Cells"),
                       Make(1036, kit::Control_Kind::Grid, "Movement Selection"), Make(1046, kit::Control_Kind::Grid),
                       Make(Id_Exit, kit::Control_Kind::Push_Button, "Exit")};
  // Both grids get six check boxes in a single row, numbered from 1 in the headers but from 0 as
  // columns.
  for (int g = 0; g < 2; ++g) {
    for (const char* header : {"1", "2", "3", "4", "5", "6"})
      settings.Controls[g].Columns.push_back(Column(header, kit::Cell_Kind::Check_Box, 30));
    settings.Controls[g].Rows = 1;
  }
  for (const char* header : {"first index", "second index", "third index"}) {
    kit::Grid_Column c = Column(header, kit::Cell_Kind::Integer_Spinner, 80);
    // The limits have to be set before the push_back, which stores a copy of the column. Both ends
    // are included, so an index takes one of 51 values.
    c.Min = -25;
    c.Max = 25;
    settings.Controls[2].Columns.push_back(c);
  }
  // As many rows as the grids above have check boxes.
  settings.Controls[2].Rows = 6;
  kit::Register_Dialog(settings);

  kit::Dialog_Resource planes{ED_Planes_Dialog, "Angles between ED reciprocal planes", {}, 0, 0};
  // Number 1043 is also a field of the unit-cell dialog, so a control is identified only by its
  // dialog and number together. Id_Exit is likewise shared with the cells' settings.
  planes.Controls = {Make(1043, kit::Control_Kind::Grid),
                     Make(1047, kit::Control_Kind::Check_Box, "Check All"),
                     Make(1048, kit::Control_Kind::Check_Box, "UnCheck all except plane #"),
                     Make(1049, kit::Control_Kind::Integer_Spinner),
                     Make(Id_Calculate_Cell, kit::Control_Kind::Push_Button, "Calculate Cell"),
                     Make(Id_Exit, kit::Control_Kind::Push_Button, "Exit")};
  planes.Controls[0].Columns = {
      Column("Plane", kit::Cell_Kind::String, 160),         Column("u1, u2, angle", kit::Cell_Kind::String, 200),
      Column("visualize", kit::Cell_Kind::Check_Box, 60),   Column("angle", kit::Cell_Kind::Real, 70),
      Column("basis vectors", kit::Cell_Kind::String, 200), Column("zone axis", kit::Cell_Kind::String, 120)};
  // Column 3 is the angle, the one real column of this grid; a column inserted before it would
  // take over the format.
  planes.Controls[0].Columns[3].Format = "(f8.2)";
  // A fixed number of rows, not tied to how many planes have been loaded.
  planes.Controls[0].Rows = 40;
  planes.Controls[3].Min = 1;
  // The largest 32-bit integer, in effect no upper limit: the field itself does not hold the plane
  // number down to the planes that exist.
  planes.Controls[3].Max = 2147483647;
  kit::Register_Dialog(planes);
}

// The dialog of the dynamic change of the cell: an edit, a track bar and a fine switch per parameter.
void Register_Dynamic_Cell_Dialog() {
  kit::Dialog_Resource dynamic{Dynamic_Cell_Dialog_Id, "Dynamic Change of Unit Cell", {}, 0, 0};
  // The space group comes first, so the controls of parameter p start at position 1 + 5 * p, in
  // the order edit, left label, track bar, right label, fine switch.
  dynamic.Controls.push_back(Make(1050, kit::Control_Kind::String, "Space group :"));
  const char* names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  // The numbers do not rise with the parameter: c has 1510 and alpha 1509. Code that goes from a
  // number back to its parameter needs this table, not a difference from 1507.
  const int fine[6] = {1507, 1508, 1510, 1509, 1511, 1512};
  // The labels are out of step as well; for beta (p = 4) they are 1518 on the left and 1520 on the
  // right.
  const int left[6] = {1513, 1514, 1516, 1515, 1518, 1517}, right[6] = {1524, 1523, 1522, 1521, 1520, 1519};
  for (int p = 0; p < 6; ++p) {
    // Edits and track bars do run in step with p: 1051 to 1056 and 1057 to 1062, so the bar of an
    // edit is always 6 higher. For beta that is 1055 and 1061.
    kit::Control edit = Make(1051 + p, kit::Control_Kind::Real, names[p]);
    edit.Format = "(f10.4)";
    edit.Min = p < 2 ? 0.5 : p == 2 ? 0.00001 : 1.0;
    // Lengths end at 1000. Angles stay between 1 and 179 degrees, which keeps them away from 0 and
    // 180, where the cell would be flat.
    edit.Max = p < 3 ? 1000.0 : 179.0;
    dynamic.Controls.push_back(edit);
    dynamic.Controls.push_back(Make(left[p], kit::Control_Kind::Label, "-40%"));
    kit::Control bar = Make(1057 + p, kit::Control_Kind::Track_Bar);
    // The range is symmetric, so the bar's middle position is 0.
    bar.Min = -50;
    bar.Max = 50;
    dynamic.Controls.push_back(bar);
    dynamic.Controls.push_back(Make(right[p], kit::Control_Kind::Label, "+40%"));
    dynamic.Controls.push_back(Make(fine[p], kit::Control_Kind::Check_Box, "Fine"));
  }
  // The closing button carries Id_Cancel, and there is no OK button for a handler to wait for.
  dynamic.Controls.push_back(Make(kit::Id_Cancel, kit::Control_Kind::Push_Button, "Close"));
  kit::Register_Dialog(dynamic);
}

}  // namespace

// No group uses a table of another, so a new dialog needs just its own function and a call here.
void Register_Viewer_Resources() {
  Register_Main_Menu();
  Register_Toolbars();
  Register_Small_Dialogs();
  Register_Limit_Dialogs();
  Register_Cell_And_Plane_Dialogs();
  Register_Dynamic_Cell_Dialog();
}

}  // namespace reciprocal::window
