// The resource tables of the reciprocal-space viewer, registered with the kit at start-up.
#include "kemlor_resources.h"

#include "kit_types.h"
#include "resources.h"

namespace reciprocal::window {

namespace {

kit::Menu_Entry Item(int id, const char* caption, const char* hint = "") { return {id, caption, hint, {}, false}; }
kit::Menu_Entry Bar() {
  kit::Menu_Entry e;
  e.Separator = true;
  return e;
}
kit::Menu_Entry Popup(int id, const char* caption, std::vector<kit::Menu_Entry> entries) {
  return {id, caption, "", std::move(entries), false};
}
kit::Tool_Button Button(int id, const char* caption, const char* tip, bool checkable = false) {
  return {id, caption, tip, "", checkable};
}
kit::Tool_Button Gap() { return {0, "", "", "", false}; }

kit::Control Make(int id, kit::Control_Kind kind, const char* caption = "") {
  kit::Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = caption;
  return c;
}

// Identifiers of the menu bar's pop-ups (not commands).
enum : int { File_Popup = 30002, Export_Popup, View_Popup, Direction_Popup, Intensity_Popup, Settings_Popup,
             Calculation_Popup, Help_Popup };

}  // namespace

void Register_Viewer_Resources() {
  kit::Menu_Resource menu;
  menu.Id = Main_Menu;
  menu.Entries = {
      Popup(File_Popup, "&File",
            {Item(Cmd_Open, "&Open\tCtrl+O", "Open Data File"), Item(Cmd_Edit_Input, "Edit input XTD file", "Edit input file"),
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

  kit::Register_Toolbar({Main_Toolbar,
                         {Button(Cmd_Open, "Open", "Open Data File"), Button(Cmd_Close, "Close", "Close Data File"), Gap(),
                          Button(Cmd_Edit_Input, "Edit", "Edit input file"), Gap(), Button(Cmd_Print, "Print", "Print Plot"),
                          Gap(), Button(Cmd_View_2D, "2D", "2D Visualization", true),
                          Button(Cmd_View_3D, "3D", "3D Visualization", true), Gap(), Button(Cmd_Help_Button, "Help", "Help"),
                          Gap(), Button(Cmd_Exit, "Exit", "Exit of the Kemlor Program")}});
  kit::Register_Toolbar({Plane_Toolbar,
                         {Button(Cmd_View_A, "a*", "View in a*", true), Button(Cmd_View_B, "b*", "View in b*", true),
                          Button(Cmd_View_C, "c*", "View in c*", true), Gap(),
                          Button(Cmd_View_User, "uvw", "View on User choice", true), Gap(),
                          Button(Cmd_Layer_Up, "Up", "Up direction"), Button(Cmd_Layer_Down, "Down", "Down direction"), Gap(),
                          Button(Cmd_Circles_On, "Res", "Active the resolution circles", true), Gap(),
                          Button(Cmd_Observed, "Obs", "Observed reflections", true),
                          Button(Cmd_Absences, "Abs", "Show the Systematic abscenses", true), Gap(),
                          Button(Cmd_Reciprocal_Cell, "Cell", "Plot reciprocal cell", true)}});
  kit::Register_Toolbar({Space_Toolbar,
                         {Button(Cmd_Observed, "Obs", "Observed reflections", true),
                          Button(Cmd_Reciprocal_Cell, "Cell", "Plot reciprocal cell", true), Gap(),
                          Button(Cmd_Rotate_XY, "XY", "Rotation on X or Y axis", true),
                          Button(Cmd_Rotate_Z, "Z", "Rotation on Z axis", true), Gap(),
                          Button(Cmd_Translate, "Move", "Traslation", true), Button(Cmd_New_Centre, "Centre", "Locate new center", true),
                          Gap(), Button(Cmd_Zoom, "Zoom", "Zoom", true)}});

  kit::Dialog_Resource about{About_Dialog, "About...", {}, 0, 0};
  about.Controls.push_back(Make(1182, kit::Control_Kind::Label, "Kemlor"));
  about.Controls.push_back(Make(1183, kit::Control_Kind::Label, "Reciprocal-space viewer of the Tarnvale suite"));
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
  for (int i = 0; i < 3; ++i) resolution.Controls[i].Format = "(f10.4)";
  kit::Register_Dialog(resolution);

  kit::Dialog_Resource cells{Unit_Cell_Dialog, "Unit Cell Parameters", {}, 0, 0};
  cells.Controls = {Make(1042, kit::Control_Kind::String, "Cell Parameters (1)"),
                    Make(1043, kit::Control_Kind::String, "Cell Parameters (2)"),
                    Make(1045, kit::Control_Kind::String, "Cell Parameters (3)"),
                    Make(1044, kit::Control_Kind::Check_Box,
                         "Use multiple unit cells for 3d representations. If not checked only the first cell parameters are read."),
                    Make(kit::Id_OK, kit::Control_Kind::Push_Button, "OK"),
                    Make(kit::Id_Cancel, kit::Control_Kind::Push_Button, "Cancel")};
  kit::Register_Dialog(cells);
}

}  // namespace reciprocal::window
