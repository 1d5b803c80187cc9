// The 3-D model window.
#include "model3d_window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "choosers.h"
#include "command_ids.h"
#include "dialogs.h"
#include "events.h"
#include "graphics.h"
#include "graphics_units.h"
#include "hardcopy.h"
#include "kit_types.h"
#include "menu_state.h"
#include "menus.h"
#include "message_box.h"
#include "messages/message_boxes.h"
#include "model3d.h"
#include "model3d_geometry.h"
#include "opengl.h"
#include "os_calls.h"
#include "plot_redraw.h"
#include "plotter_state.h"
#include "resources.h"
#include "root_handler.h"
#include "series_grid.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "windows.h"
#include "child_command_ids.h"

namespace vistrell {

namespace {

namespace qm = quellix::messages;
using kit::Control;
using kit::Control_Kind;

// Minus one means no model window; Model3D_Draw then returns at once. Model3D_Main sets it and
// Close_Model_Window puts it back.
int window_handle = -1;
// Raised by Close_Model_Window to end the event loop in Model3D_Main, which lowers it again at
// each opening.
bool closing = false;
constexpr int Light_Picture = 1045, View_Picture = 1311;

// Eight characters wide with two decimals: 12.5 gives 12.50 with three blanks before it.
std::string F82(float value) { return quellix::system::Write_Format("(F8.2)", value); }

Control Make(int id, Control_Kind kind, std::string caption = {}) { return Control{id, kind, std::move(caption)}; }
Control Track(int id, double low, double high) {
  Control c{id, Control_Kind::Track_Bar, ""};
  c.Min = low;
  c.Max = high;
  return c;
}
Control Picture(int id) { return Control{id, Control_Kind::Picture, ""}; }

// Run by Model3D_Main at each opening, before the window names its menu and before a command loads
// one of these dialogs.
void Register_Resources() {
  using kit::Menu_Entry;
  Menu_Entry file{0, "&File", "", {}};
  file.Entries = {{child_cmd::Model_Save_As, "Save as...", "", {}},
                  {child_cmd::Model_Save_W3D, "Save as W3D file", "", {}},
                  {child_cmd::Model_Print, "Print...(low quality)", "", {}},
                  {child_cmd::Model_Exit, "Exit 3D OpenGL Model", "", {}}};
  Menu_Entry render{0, "&Render Method", "", {}};
  render.Entries = {{child_cmd::Model_Wireframe, "Wireframe", "", {}},
                    {child_cmd::Model_Wireframe_Hidden, "Wireframe / Hidden lines", "", {}},
                    {child_cmd::Model_Solid_Unlit, "Solid / unlit", "", {}},
                    {child_cmd::Model_Flat_Shading, "Lit / Flat shading", "", {}},
                    {child_cmd::Model_Gouraud_Shading, "Lit / Gouraud shading", "", {}},
                    {child_cmd::Model_Phong_Shading, "Lit / Phong shading", "", {}}};
  Menu_Entry controls{0, "&Controls", "", {}};
  controls.Entries = {{child_cmd::Model_Light_Position, "Light position", "", {}},
                      {child_cmd::Model_View_Position, "View position", "", {}},
                      {child_cmd::Model_Scale_Factor, "Scale factor", "", {}}};
  Menu_Entry processing{0, "&Processing", "", {}};
  processing.Entries = {{child_cmd::Model_Low_Pass_Filter, "LowPass Filter", "", {}},
                        {child_cmd::Model_Material_Colour, "Color of model material", "", {}},
                        {child_cmd::Model_Edge_Colour, "Color of edge lines", "", {}}};
  Menu_Entry play{0, "Play", "", {}};
  play.Entries = {{child_cmd::Model_Spin_High, "High", "", {}},
                  {child_cmd::Model_Spin_Medium, "Medium", "", {}},
                  {child_cmd::Model_Spin_Low, "Low", "", {}}};
  Menu_Entry direction{0, "Direction", "", {}};
  direction.Entries = {{child_cmd::Model_Clockwise, "Clockwise", "", {}},
                       {child_cmd::Model_Anti_Clockwise, "Anti Clockwise", "", {}}};
  Menu_Entry animate{0, "&Animate", "", {}};
  animate.Entries = {play, direction, {child_cmd::Model_Stop, "Stop", "", {}}};
  Menu_Entry help{0, "&Help", "", {}};
  help.Entries = {{child_cmd::Model_Web_Site, "Vistrell-2006 Web Site", "", {}},
                  {child_cmd::Model_Info, "Info model", "", {}},
                  {child_cmd::Model_About, "About...", "", {}}};
  kit::Register_Menu({Model3D_Menu, {file, render, controls, processing, animate, help}});

  // The light and view dialogs share 1257 as the id of their close button, which lets
  // Run_Position_Dialog end both with one test. The track bar limits are whole degrees.
  kit::Register_Dialog(
      {Light_Dialog,
       "Vistrellux 3D Light Control",
       {Make(0, Control_Kind::Label, "Elevation  -90 .. +90"), Track(1258, -90, 90),
        Make(0, Control_Kind::Label, "Rotation  -180 .. +180"), Track(1259, -180, 180),
        Make(1271, Control_Kind::Label, ""), Make(1272, Control_Kind::Label, ""), Make(1293, Control_Kind::Label, ""),
        Picture(Light_Picture), Make(1257, Control_Kind::Push_Button, "Close Light Control")}});
  kit::Register_Dialog(
      {View_Dialog,
       "Vistrellux 3D Obs. Control",
       {Make(0, Control_Kind::Label, "Elevation  -90 .. +90"), Track(1263, -90, 90),
        Make(0, Control_Kind::Label, "Rotation  -180 .. +180"), Track(1265, -180, 180),
        Make(0, Control_Kind::Label, "Distance  2 .. 30"), Track(1262, 2, 30), Make(1268, Control_Kind::Label, ""),
        Make(1269, Control_Kind::Label, ""), Make(1270, Control_Kind::Label, ""), Picture(View_Picture),
        Make(1257, Control_Kind::Push_Button, "Close Obs. Control")}});
  // No limits are set on these fields; the range in the captions is enforced in Menu_Command after
  // OK, so the two must be changed together.
  Control sx{1308, Control_Kind::Real, "X Axis (Right/Left)"}, sy{1309, Control_Kind::Real, "Y Axis (Up/Down)"},
      sz{1310, Control_Kind::Real, "Z Axis (Front/Back)"};
  sx.Format = sy.Format = sz.Format = "(F8.3)";
  kit::Register_Dialog({Scale_Dialog,
                        "Scaling model 3D",
                        {Make(0, Control_Kind::Label, "X Axis (Right/Left)  0.2-5.0"), sx,
                         Make(0, Control_Kind::Label, "Y Axis (Up/Down)  0.2-5.0"), sy,
                         Make(0, Control_Kind::Label, "Z Axis (Front/Back)  0.2-5.0"), sz,
                         Make(1, Control_Kind::Push_Button, "OK"), Make(2, Control_Kind::Push_Button, "Cancel")}});
  kit::Register_Dialog({Model_Info_Dialog,
                        "Info model",
                        {Make(0, Control_Kind::Label, "Vertices :"), Make(1246, Control_Kind::Integer),
                         Make(0, Control_Kind::Label, "Facets :"), Make(1261, Control_Kind::Integer),
                         Make(0, Control_Kind::Label, "Max. Vertices :"), Make(1312, Control_Kind::Integer),
                         Make(0, Control_Kind::Label, "Max. Facets :"), Make(1313, Control_Kind::Integer),
                         Make(1, Control_Kind::Push_Button, "OK")}});
}

// The reset keeps the transform of the part before from adding to this one. The steps run in list
// order, which matters because turning and then shifting ends elsewhere than shifting and then
// turning.
void Apply(const std::vector<W3d_Step>& steps) {
  kit::W3d_Transform_Reset();
  for (const W3d_Step& step : steps) {
    if (step.Rotate) kit::W3d_Rotate(step.Angle, step.Axis);
    else kit::W3d_Translate(step.Shift[0], step.Shift[1], step.Shift[2]);
  }
}

// The rod's transform stays in force afterwards; the next Apply or the final reset in Model3D_Make
// removes it. Material 6 is shared with the labels.
void Revolve(const Model3D_Rod& rod) {
  Apply(rod.Steps);
  kit::W3dMaterialN(6);
  const std::vector<float> radius(rod.Radius.begin(), rod.Radius.end()),
      position(rod.Position.begin(), rod.Position.end());
  kit::W3dRevolve(radius, position, 20, 0);
}

// Steps through the ids from Model_Wireframe, so the six render commands must be numbered without
// a gap. A method outside 0 to 5 leaves all six unticked.
void Check_Render(int method) {
  for (int k = 0; k <= 5; ++k)
    kit::WMenuSetState(child_cmd::Model_Wireframe + k, kit::Item_Checked, k == method ? 1 : 0);
}

// The kit's render methods for the menu's six: wire frame, hidden lines, solid, flat, smooth,
// smooth.
int Kit_Render(int method) {
  // Methods 2 and 3 share the kit's method 3, and 4 and 5 share 4. The clamp keeps the index
  // inside the table: -1 is treated as 0 and 7 as 5.
  static constexpr int table[6] = {1, 2, 3, 3, 4, 4};
  return table[std::clamp(method, 0, 5)];
}

void Status_Angles() {
  const Model3D_State& m = Model3D();
  // A dialog or its picture may be selected at this point, and the status bar belongs to the model
  // window.
  kit::Window_Select(window_handle);
  kit::Status_Bar_Text(3, " Rotation : " + F82(m.View_Rotation));
  kit::Status_Bar_Text(4, " Elevation : " + F82(m.View_Elevation));
}

// Two small views of a direction in a picture of 300 by 100: the rotation seen from above on
// the left, the elevation seen from the side on the right.
void Diagram(int dialog, int picture, float rotation, float elevation) {
  // The angles arrive in degrees and the sine and cosine below need radians.
  const double r = rotation * M_PI / 180.0, e = elevation * M_PI / 180.0;
  kit::WDialogSelect(dialog);
  // From here the drawing goes to the dialog's picture, in units of its own, until the window is
  // selected again at the end.
  kit::IGrSelect(3, picture);
  kit::IGrUnits(0.0, 0.0, 300.0, 100.0);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::Palette_Colour(0, Pack_Colour(192, 192, 192));
  kit::Clear_Area();
  kit::IGrColourN(0);
  kit::IGrRectangle(0.5, 0.5, 299.5, 99.5);
  kit::IGrCircle(75.0, 50.0, 40.0);
  // Half a circle is enough on this side, since the elevation runs from -90 to 90 degrees.
  kit::IGrArc(225.0, 50.0, 40.0, -90.0, 180.0);
  kit::WGrTextFont(101, 0, 0.03f, 0.12f);
  kit::Draw_Text(70.0, 94.0, "+Z");
  kit::Draw_Text(120.0, 50.0, "+X");
  kit::Draw_Text(220.0, 94.0, "+Y");
  kit::Draw_Text(220.0, 6.0, "-Y");
  kit::IGrColourN(Pack_Colour(192, 0, 0));
  // The dot runs on the circle around (75, 50): rotation 0 puts it at (75, 10), rotation 90 at
  // (115, 50) beside "+X".
  kit::IGrCircle(75.0 + 40.0 * std::sin(r), 50.0 - 40.0 * std::cos(r), 5.0);
  // Elevation 0 gives (265, 50), 90 gives (225, 90) below "+Y", and -90 gives (225, 10) above
  // "-Y".
  kit::IGrCircle(225.0 + 40.0 * std::cos(e), 50.0 + 40.0 * std::sin(e), 5.0);
  kit::Palette_Colour(0, Pack_Colour(192, 192, 192));
  // The window, its OpenGL drawing and the plot units are restored, since the picture's 300 by 100
  // units would otherwise stay in force for what is drawn next.
  kit::Window_Select(window_handle);
  kit::WglSelect(1, window_handle, 2);
  const Plotter_State& s = State();
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
}

// A dialog's own loop: track bars change the state, its close buttons end it.
void Run_Position_Dialog(int dialog, bool light) {
  // Track bar messages are wanted just during this loop and are switched off again behind it.
  kit::Event_Enable(kit::Field_Changed, true);
  while (true) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    // Either button id ends the loop, and so does the close request of this dialog, but not that
    // of another window.
    if ((kind == kit::Push_Button && (m.Command_Value == 2 || m.Command_Value == 1257)) ||
        (kind == kit::Close_Request && m.Window_Id == dialog))
      break;
    // Menu, mouse and timer events are read here and dropped, so a spinning model stands still
    // while the dialog is open.
    if (kind != kit::Field_Changed || m.Command_Value != m.Value2) continue;
    kit::WDialogSelect(dialog);
    Model3D_State& st = Model3D();
    int value = 0;
    if (light) {
      // The comma joins reading and storing into one statement under the if, so a bar that did not
      // move leaves its angle alone.
      if (m.Command_Value == 1258) kit::WDialogGetTrackbar(1258, value), st.Light_Elevation = static_cast<float>(value);
      if (m.Command_Value == 1259) kit::WDialogGetTrackbar(1259, value), st.Light_Rotation = static_cast<float>(value);
      // The position is recomputed from the angles first, because the diagram prints it and
      // Model3D_Draw lights the model from it.
      Model3D_Light_Update();
      Model3D_Light_Diagram();
    } else {
      if (m.Command_Value == 1265) kit::WDialogGetTrackbar(1265, value), st.View_Rotation = static_cast<float>(value);
      if (m.Command_Value == 1262) kit::WDialogGetTrackbar(1262, value), st.View_Distance = static_cast<float>(value);
      // The bar reaches -90 and 90, so its raw value passes through the clamp before it is stored.
      if (m.Command_Value == 1263)
        kit::WDialogGetTrackbar(1263, value), st.View_Elevation = Model3D_Clamp_Elevation(static_cast<float>(value));
      // The eye position must be current before the diagram shows its coordinates and the model is
      // drawn from it.
      Model3D_Eye_Update();
      Model3D_View_Diagram();
    }
    Model3D_Draw();
  }
  kit::WDialogUnload(dialog);
  kit::Event_Enable(kit::Field_Changed, false);
}

void Save_W3d() {
  kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1,
                   std::string("This option saves the image to the disk as a file with extension .w3d. The file can be "
                               "visualized with the utility: Quorvis. ") +
                       "From Quorvis you can change the orientation and save the image " + "in various formats",
                   "Information");
  std::string name;
  kit::WSelectFile("3D model files|*.w3d|", kit::Save_Dialog | kit::Append_Extension, name, "Save 3D model file");
  // A cancelled dialog or a blank name ends the command without a message and before anything is
  // written.
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || quellix::strings::Trim_Blanks(name).empty()) return;
  // The name goes through Model3D_W3d_Name here and in the message, so the message names the file
  // that was really tried.
  if (!kit::W3dSave(Model3D_W3d_Name(name)))
    qm::Show_Error_Box("Unable to write the model file " + Model3D_W3d_Name(name));
}

// On Linux and macOS the output is a PostScript file, on Windows it goes to the printer; any other
// system code is refused before a device is selected.
void Print_Model() {
  Plotter_State& s = State();
  std::string file = "filename.ps";
  if (s.OS_Code == "LINU" || s.OS_Code == "MACO") {
    kit::Hardcopy_Select(1, kit::Device_PostScript);
    // The options dialog receives the address of the name and may change it, hence the test for a
    // blank one after it.
    kit::WHardcopyOptions(1, &file);
    if (quellix::strings::Trim_Blanks(file).empty()) {
      qm::Show_Error_Box("Incorrect Filename ");
      return;
    }
  } else if (s.OS_Code == "WIND") {
    kit::Hardcopy_Select(1, kit::Device_Printer);
    kit::WHardcopyOptions(1);
    // The printer needs no file name, so a single blank goes to IGrHardcopy in its place.
    file = " ";
  } else {
    qm::Show_Error_Box("Error detecting the Operating System");
    return;
  }
  // This call starts the output and the one with "S" ends it. The light, eye, target and render
  // calls between them repeat those of Model3D_Draw, so that the print shows the present view.
  if (!kit::IGrHardcopy(file)) {
    qm::Show_Error_Box("Unable to print into " + file);
    return;
  }
  const Model3D_State& m = Model3D();
  kit::W3d_Light_Position(m.Light_Position[0], m.Light_Position[1], m.Light_Position[2]);
  kit::W3d_Eye_Position(m.Eye_Position[0], m.Eye_Position[1], m.Eye_Position[2]);
  kit::W3d_Target_Position(0.0f, 0.0f, 0.0f);
  kit::W3d_Render(Kit_Render(m.Render_Method));
  Draw_Program_Stamp();
  if (!kit::IGrHardcopy("S")) {
    qm::Show_Error_Box("Unable to print into " + file);
    return;
  }
  // On Windows there is no output file to name, so no message follows.
  if (s.OS_Code != "WIND") qm::Show_Info_Box(Printed_File_Message(file));
}

// The order matters: the timer stops before its window goes, and the OpenGL drawing is released
// while the handle is still valid. The handle then becomes -1, which turns later calls of
// Model3D_Draw into no-ops.
void Close_Model_Window() {
  Plotter_State& s = State();
  kit::Timer_Stop(1);
  kit::WglSelect(0, window_handle, 0);
  kit::WindowCloseChild(window_handle);
  window_handle = -1;
  closing = true;
  // The main window is selected first, because the mode routines below set its menus, tool bars
  // and status bar.
  kit::Window_Select(0);
  // The mode text tells which graph the model was opened from, and that mode's menus are set up
  // again. An unexpected text brings a fault message, and the redraw still follows.
  switch (Model3D_Return_Mode(s.Plot_Mode)) {
    case 1: Set_Menu_State_Multi(); break;
    case 2: Set_Menu_State_Multi("log"); break;
    case 3: Set_Menu_State_Contour(); break;
    case 4: Set_Menu_State_Contour_Log(); break;
    case 5: Set_Menu_State_Graph3D(); break;
    case 6: Set_Menu_State_Graph3D_Surface(); break;
    default: qm::Show_Error_Box("Fault: /vstrl_3dmodel/Model3D_Main/019", std::nullopt, std::nullopt, true);
  }
  Update_Recent_Files();
  Redraw_Plot();
}

// Commands that change the geometry or the colours call Model3D_Make before Model3D_Draw; a new
// render method, light or eye position needs the drawing alone.
void Menu_Command(int command) {
  Model3D_State& m = Model3D();
  switch (command) {
    case child_cmd::Model_Save_As:
      qm::Show_Info_Box("This option is not working presently, please use the W3D option. ");
      return;
    case child_cmd::Model_Save_W3D: Save_W3d(); return;
    case child_cmd::Model_Print: Print_Model(); return;
    case child_cmd::Model_Exit: Close_Model_Window(); return;
    case child_cmd::Model_Wireframe:
    case child_cmd::Model_Wireframe_Hidden:
    case child_cmd::Model_Solid_Unlit:
    case child_cmd::Model_Flat_Shading:
    case child_cmd::Model_Gouraud_Shading:
    case child_cmd::Model_Phong_Shading:
      // The method is the distance from the first render command, the same numbering that
      // Check_Render and Kit_Render use.
      m.Render_Method = command - child_cmd::Model_Wireframe;
      Check_Render(m.Render_Method);
      Model3D_Draw();
      return;
    case child_cmd::Model_Light_Position: {
      kit::WDialogLoad(Light_Dialog, window_handle);
      // The cast drops the fraction: an elevation of 22.7 puts the bar at 22, while the state
      // keeps 22.7 until the bar is moved.
      kit::WDialogPutTrackbar(1258, static_cast<int>(m.Light_Elevation));
      kit::WDialogPutTrackbar(1259, static_cast<int>(m.Light_Rotation));
      Model3D_Light_Update();
      // The call has to return with the dialog still up, because Run_Position_Dialog reads the
      // events itself.
      kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
      Model3D_Light_Diagram();
      Run_Position_Dialog(Light_Dialog, true);
      return;
    }
    case child_cmd::Model_View_Position: {
      kit::WDialogLoad(View_Dialog, window_handle);
      kit::WDialogPutTrackbar(1265, static_cast<int>(m.View_Rotation));
      kit::WDialogPutTrackbar(1262, static_cast<int>(m.View_Distance));
      kit::WDialogPutTrackbar(1263, static_cast<int>(m.View_Elevation));
      // Computed before the diagram, which prints the eye's coordinates.
      Model3D_Eye_Update();
      kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
      Model3D_View_Diagram();
      Run_Position_Dialog(View_Dialog, false);
      return;
    }
    case child_cmd::Model_Scale_Factor: {
      kit::WDialogLoad(Scale_Dialog, window_handle);
      kit::WDialogPutReal(1308, m.Scale_X);
      kit::WDialogPutReal(1309, m.Scale_Y);
      kit::WDialogPutReal(1310, m.Scale_Z);
      kit::WDialogShow(-1, -1, 0, kit::Modal);
      if (kit::Dialog_Info(kit::Exit_Button) == 1) {
        float x = 0, y = 0, z = 0;
        kit::WDialogGetReal(1308, x);
        kit::WDialogGetReal(1309, y);
        kit::WDialogGetReal(1310, z);
        // Both ends are allowed, and a NaN fails the comparison. One bad value refuses all three,
        // so the model never takes a partly changed scale from this dialog.
        const auto in = [](float v) { return v >= 0.2f && v <= 5.0f; };
        if (in(x) && in(y) && in(z)) {
          m.Scale_X = x, m.Scale_Y = y, m.Scale_Z = z;
          kit::WDialogUnload(Scale_Dialog);
          Model3D_Make();
          Model3D_Draw();
          return;
        }
        qm::Show_Error_Box("Invalid value. Try again.");
      }
      // Reached after Cancel as well as after a refused value; the accepted path has unloaded the
      // dialog already.
      kit::WDialogUnload(Scale_Dialog);
      return;
    }
    case child_cmd::Model_Low_Pass_Filter:
      Model3D_Filter();
      Model3D_Make();
      Model3D_Draw();
      return;
    case child_cmd::Model_Material_Colour:
    case child_cmd::Model_Edge_Colour: {
      // The chooser works on a copy, so a cancel leaves the stored colour untouched.
      int rgb = command == child_cmd::Model_Material_Colour ? m.Model_Colour : m.Edge_Colour;
      kit::WSelectColour(rgb);
      if (kit::Dialog_Info(kit::Exit_Button) != 1) return;
      (command == child_cmd::Model_Material_Colour ? m.Model_Colour : m.Edge_Colour) = rgb;
      Model3D_Make();
      Model3D_Draw();
      return;
    }
    case child_cmd::Model_Spin_High:
    case child_cmd::Model_Spin_Medium:
    case child_cmd::Model_Spin_Low:
      // A speed is stored as a positive step, which is the clockwise sense; Anti Clockwise turns 5
      // into -5 afterwards.
      m.Spin_Step = command == child_cmd::Model_Spin_High     ? 5.0f
                    : command == child_cmd::Model_Spin_Medium ? 2.0f
                                                              : 1.0f;
      kit::Event_Enable(kit::Timer_Expired, true);
      // Each expiry of timer 1 reaches the loop in Model3D_Main, which turns the model by one step
      // and draws it.
      kit::Timer_Start(30, 1);
      return;
    // Just the sign changes, so the speed is kept, and the timer is neither started nor stopped.
    case child_cmd::Model_Clockwise: m.Spin_Step = std::fabs(m.Spin_Step); return;
    case child_cmd::Model_Anti_Clockwise: m.Spin_Step = -std::fabs(m.Spin_Step); return;
    case child_cmd::Model_Stop: kit::Timer_Stop(1); return;
    case child_cmd::Model_Web_Site: {
      const Plotter_State& s = State();
      const std::vector<std::string> argv = Model3D_Web_Arguments(s.Browser_Command, s.Web_Site_Address);
      // An empty argument list means there is nothing to launch, and the command then does
      // nothing.
      if (!argv.empty()) kit::IOsCommand(argv, 0);
      return;
    }
    case child_cmd::Model_Info: {
      kit::WDialogLoad(Model_Info_Dialog, window_handle);
      kit::WDialogPutInteger(1246, kit::W3d_Vertex_Count());
      kit::WDialogPutInteger(1261, kit::W3d_Facet_Count());
      // The larger of the two keeps the shown maximum from falling below the present count. A grid
      // of 1000 values shows at least 3000 vertices and 9000 facets.
      kit::WDialogPutInteger(1312, std::max(kit::W3d_Vertex_Count(), 3 * static_cast<int>(State().Grid_Z.size())));
      kit::WDialogPutInteger(1313, std::max(kit::W3d_Facet_Count(), 9 * static_cast<int>(State().Grid_Z.size())));
      kit::WDialogShow(-1, -1, 0, kit::Modal);
      kit::WDialogUnload(Model_Info_Dialog);
      return;
    }
    case child_cmd::Model_About: {
      const Plotter_State& s = State();
      kit::WDialogLoad(About_Dialog, window_handle);
      kit::WDialogPutString(1230, s.Program_Name);
      kit::WDialogPutString(1231, s.Program_Version + s.Program_Date);
      kit::WDialogShow(-1, -1, 0, kit::Modal);
      kit::WDialogUnload(About_Dialog);
      return;
    }
    default: return;
  }
}

}  // namespace

// Builds the whole model anew from the state: Model3D_Build fills the geometry, and the kit then
// receives the room, vertices, surface facets, axes, labels and materials. Nothing appears until
// Model3D_Draw.
void Model3D_Make() {
  Model3D_Geometry g;
  Model3D_Build(g);
  const Model3D_State& m = Model3D();
  // The room is stated before anything is added, so Model3D_Build must have counted the axes and
  // labels as well as the surface.
  kit::W3d_New_Model(g.Vertex_Room, g.Facet_Room, 30);
  kit::W3dVertices(g.X, g.Y, g.Z, static_cast<int>(g.X.size()));
  kit::IGrColourN(m.Edge_Colour);
  kit::W3dMaterialN(1);
  std::vector<int> facet(5);
  for (const auto& f : g.Facets) {
    // The kit call takes a vector, so the five entries are copied into one that is reused for all
    // facets.
    facet.assign(f.begin(), f.end());
    kit::W3dFacet(facet, 5, 1);
  }
  Revolve(g.X_Axis);
  Revolve(g.Series_Axis);
  kit::W3dMaterialN(6);
  for (const Model3D_Label& label : g.Labels) {
    Apply(label.Steps);
    kit::W3d_Text(label.Text);
  }
  // Without this the last label's transform would stay in force after the model is finished.
  kit::W3d_Transform_Reset();
  // The materials are numbered from 1, so g.Materials needs at least seven entries, and entry 0 is
  // not used here.
  for (int k = 1; k <= 6; ++k) kit::W3dMaterial(k, g.Materials[k]);
}

void Model3D_Draw() {
  // Makes the call harmless before the window is opened and after it is closed.
  if (window_handle < 0) return;
  const Model3D_State& m = Model3D();
  kit::Window_Select(window_handle);
  // The drawing calls act on the selected window, and a dialog may have been selected since the
  // last drawing.
  kit::WglSelect(1, window_handle, 2);
  kit::IGrColourN(m.Edge_Colour);
  kit::W3d_Light_Position(m.Light_Position[0], m.Light_Position[1], m.Light_Position[2]);
  kit::W3d_Eye_Position(m.Eye_Position[0], m.Eye_Position[1], m.Eye_Position[2]);
  kit::W3d_Target_Position(0.0f, 0.0f, 0.0f);  // the eye looks at the model's centre
  kit::W3d_Render(Kit_Render(m.Render_Method));
  // The picture is built out of sight and shown by this swap, so it has to be the last step.
  kit::Wgl_Swap_Buffers();
}

// Prints the stored position and does not compute it, so Model3D_Light_Update has to run before
// this, with the light dialog loaded.
void Model3D_Light_Diagram() {
  const Model3D_State& m = Model3D();
  kit::WDialogSelect(Light_Dialog);
  kit::WDialogPutString(1271, F82(m.Light_Position[0]));
  kit::WDialogPutString(1272, F82(m.Light_Position[1]));
  kit::WDialogPutString(1293, F82(m.Light_Position[2]));
  Diagram(Light_Dialog, Light_Picture, m.Light_Rotation, m.Light_Elevation);
}

void Model3D_View_Diagram() {
  const Model3D_State& m = Model3D();
  kit::WDialogSelect(View_Dialog);
  kit::WDialogPutString(1268, F82(m.Eye_Position[0]));
  kit::WDialogPutString(1269, F82(m.Eye_Position[1]));
  kit::WDialogPutString(1270, F82(m.Eye_Position[2]));
  Diagram(View_Dialog, View_Picture, m.View_Rotation, m.View_Elevation);
  // Comes last because it selects the model window, which ends the work on the dialog.
  Status_Angles();
}

// Opens the window and stays in its own event loop until the window is closed; the caller goes on
// after that.
void Model3D_Main() {
  Plotter_State& s = State();
  Register_Resources();
  kit::Window_Spec spec;
  spec.Flags = kit::System_Menu | kit::Min_Button | kit::Max_Button | kit::Status_Bar;
  spec.Width = 800;
  spec.Height = 600;
  spec.Menu = Model3D_Menu;
  spec.Title = std::string(quellix::strings::Trim_Blanks(s.Program_Name)) + " " +
               std::string(quellix::strings::Trim_Blanks(s.Program_Version));
  int handle = 0;
  // The local handle is kept beside the global one: Close_Model_Window resets the global to -1,
  // while the loop goes on comparing events with the local.
  kit::WindowOpenChild(handle, spec);
  window_handle = handle;
  closing = false;
  kit::Window_Select(handle);
  kit::Status_Bar_Parts({4500, 1500, 1500, 1500, -1});
  kit::WMenuSetState(child_cmd::Model_Wireframe_Hidden, kit::Item_Enabled, 0);
  kit::WMenuSetState(child_cmd::Model_Phong_Shading, kit::Item_Enabled, 0);
  kit::Status_Bar_Text(5, "Model 3D");
  kit::Colour_Mode(24);
  kit::IGrArea(0.0f, 0.0f, 1.0f, 1.0f);
  kit::IGrUnits(s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax);
  kit::Palette_Colour(0, Pack_Colour(192, 192, 192));
  kit::WglSelect(1, handle, 2);
  kit::Event_Enable(kit::Mouse_Button_Down, true);
  kit::Event_Enable(kit::Mouse_Button_Up, true);
  Model3D_Open_State();
  // The tick is given by number and not read from Render_Method, so this 4 and the method set by
  // Model3D_Open_State must agree.
  Check_Render(4);
  Model3D_Filter();
  Model3D_Make();
  Model3D_Draw();
  // Copied once at the opening, so a drag is measured in the same units throughout the window's
  // life.
  const std::array<float, 4> units{s.Win_Xmin, s.Win_Ymin, s.Win_Xmax, s.Win_Ymax};
  // The pointer in the plot units from its pixels in the drawing area (y downwards).
  const auto to_units = [&](const kit::Win_Message& m, float& x, float& y) {
    kit::Window_Select(handle);
    // At least 1, because a window without height or width would lead to a division by zero.
    const float w = static_cast<float>(std::max(1, kit::Window_Info(1)));
    const float h = static_cast<float>(std::max(1, kit::Window_Info(2)));
    x = units[0] + static_cast<float>(m.X) / w * (units[2] - units[0]);
    // Pixel rows count downwards and plot units upwards, hence the 1 minus: with a height of 600,
    // row 0 gives units[3] and row 600 gives units[1].
    y = units[1] + (1.0f - static_cast<float>(m.Y) / h) * (units[3] - units[1]);
  };
  while (!closing) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    Model3D_State& st = Model3D();
    // Timer events are handled before the window test below, whatever window id they carry.
    if (kind == kit::Timer_Expired) {
      if (m.Command_Value == 1) {
        Model3D_Spin();
        Model3D_Draw();
      }
      continue;
    }
    // Events of other windows are read and dropped, so the main window does not react while the
    // model is open.
    if (m.Window_Id != handle) continue;
    switch (kind) {
      case kit::Menu_Select: Menu_Command(m.Command_Value); break;
      case kit::Mouse_Button_Down:
        if (m.Command_Value == 1) {
          // Movement messages are enabled just for the length of a drag; the release of a button
          // turns them off again.
          kit::Event_Enable(kit::Mouse_Move, true);
          st.Dragging = true;
          // The starting point is stored in plot units, the same units in which Model3D_Turn gets
          // the later positions.
          to_units(m, st.Drag_X, st.Drag_Y);
        } else if (m.Command_Value == 4 || m.Command_Value == 5) {
          Model3D_Wheel(m.Command_Value);
          Model3D_Draw();
        }
        break;
      case kit::Mouse_Button_Up:
        kit::Event_Enable(kit::Mouse_Move, false);
        st.Dragging = false;
        break;
      case kit::Mouse_Move:
        if (st.Dragging) {
          float x = 0, y = 0;
          to_units(m, x, y);
          Model3D_Turn(x, y, units);
          Model3D_Draw();
        }
        break;
      case kit::Expose:
      // The picture is not kept by the window, so uncovering or resizing it needs a new drawing.
      case kit::Resize: Model3D_Draw(); break;
      case kit::Close_Request: Close_Model_Window(); break;
      default: break;
    }
  }
}

int Model3D_Window_Handle() { return window_handle; }

void Install_Model3D() {
  Register_Root_Command(cmd::OpenGL_3D_Model, [] {
    Plotter_State& s = State();
    int status = 0;
    // Matches every mode text with "_log" in it, so "graph2dcontour_log" gets logarithmic labels
    // just as "multi_log" does.
    if (s.Plot_Mode.rfind("multi_log", 0) == 0 || s.Plot_Mode.find("_log") != std::string::npos)
      Set_Graph_Axes_Labels(s.X_Plot_Min, s.X_Plot_Max, 1, s.nperfiles, status, s.Message_Text, "log");
    else Set_Graph_Axes_Labels(s.X_Plot_Min, s.X_Plot_Max, 1, s.nperfiles, status, s.Message_Text);
    // The model's axes depend on these labels, so a failure here keeps the window from opening.
    if (status != 0) {
      qm::Show_Error_Box("ERROR: " + s.Message_Text);
      return;
    }
    Model3D_Main();
  });
}

}  // namespace vistrell
