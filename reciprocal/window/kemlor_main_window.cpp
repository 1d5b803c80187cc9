// The viewer's spine: main routine, main window, status bar, about box and event loop.
#include "kemlor_main_window.h"

#include <csignal>
#include <cmath>
#include <array>
#include <map>
#include <vector>
#include <string>

#include "choosers.h"
#include "dialogs.h"
#include "graphics.h"
#include "hardcopy.h"
#include "editor.h"
#include "events.h"
#include "kemlor_dialogs.h"
#include "kemlor_map_view.h"
#include "kemlor_plane_view.h"
#include "intensity_map.h"
#include "kemlor_space_view.h"
#include "measured_reflections.h"
#include "cell_search.h"
#include "space_navigation.h"
#include "space_view.h"
#include "kemlor_resources.h"
#include "message_box.h"
#include "orientation.h"
#include "plane_plot.h"
#include "settings_dialogs.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/words_and_numbers.h"
#include "point_generators.h"
#include "viewer_input.h"
#include "kit_types.h"
#include "menus.h"
#include "metrics/frames.h"
#include "os_calls.h"
#include "viewer_model.h"
#include "viewer_settings.h"
#include "windows.h"

namespace reciprocal::window {

namespace {

// Runs the viewer's main window from start to shutdown. Run_Kemlor prepares directories, window
// and signal handler; Run_Event_Loop then waits for events and hands them to the handlers, with
// menu commands going through Handle_Menu_Command. Commands change the shared state and then
// generate points, set the plot units and draw, in that order. Plot_2D and Plot_3D tell the
// handlers which picture is shown, with neither set for the title screen. Marks records the menu
// checks and is what toggling goes by.
volatile std::sig_atomic_t Termination_Requested = 0;
// Very little is allowed inside a signal handler, so this one just sets a flag of the type the
// language provides for that. Run_Event_Loop tests it after each wait, and the timer started there
// makes the wait end even when the user does nothing.
void Request_Termination(int) { Termination_Requested = 1; }
constexpr int Termination_Timer = 85;

// The labels keep the width of their text; the parts they label share what is left.
void Write_Status_Labels() {
  kit::Status_Bar_Label(1, "Cell Parameters:");
  kit::Status_Bar_Label(3, "Space group:");
  kit::Status_Bar_Label(5, "HKL:");
}

}  // namespace

// Of the seven parts, 1, 3 and 5 hold the labels, and 2, 4 and 6 the texts written by the three
// status routines below.
void Init_Status_Bar() {
  kit::Window_Select(0);
  kit::Status_Bar_Parts({900, 5000, 720, 850, 290, 600, -1});
  Write_Status_Labels();
}

void Open_Viewer_Window() {
  // Menu and tool bar are named by id below, so the resources are registered before the window is
  // opened.
  Register_Viewer_Resources();
  kit::Window_Spec spec;
  spec.Flags |= kit::Status_Bar;
  spec.Menu = Main_Menu;
  spec.Toolbars = {Main_Toolbar};
  spec.Title = "Kemlor Program";
  kit::WindowOpen(spec);
  Init_Status_Bar();
  // -1 stands for no map window; the handlers test for 1 or more.
  Window_State.Map_Window = -1;
}

void Show_Cell_Status(const quellix::metrics::Cell_Type& cell) {
  kit::Window_Select(0);
  kit::Status_Bar_Text(2, Cell_Status_Text(cell));
}

void Show_Space_Group_Status(const quellix::spacegroups::Spg_Type& group) {
  kit::Window_Select(0);
  kit::Status_Bar_Text(4, Space_Group_Status_Text(group));
}

void Show_Hkl_Status(int h, int k, int l) {
  kit::Window_Select(0);
  kit::Status_Bar_Text(6, Hkl_Status_Text(h, k, l));
}

void Show_About_Box() {
  kit::WDialogLoad(About_Dialog);
  kit::WDialogPutString(1180, "02.00");
  kit::WDialogPutString(1181, "June - 2013");
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  kit::Window_Select(0);
}

// Puts the viewer in the state without a file, at start and when one is closed. The dialog flags
// are cleared without unloading the dialogs, so a caller with dialogs open has to unload them
// first, as Close_Command does. The input file name, the cells and the space group are not touched
// in the model.
void Reset_Viewer_State() {
  Viewer_Model_Type& m = Viewer_Model;
  m.Model_Title.clear();
  m.Laue_Class.clear();
  m.Radiation_Text.clear();
  m.Obs_Reflections = {};
  m.Plane_Reflections = {};
  m.Plane_Coords.clear();
  m.Measured_Reflections = {};
  m.N_Measured = 0;
  m.Spots.clear();
  m.N_Spots = 0;
  m.N_Cells = 0;
  for (auto& axes : m.Cell_Axes) axes.fill(0.0f);
  for (auto& axes : m.View_Cell_Axes) axes.fill(0.0f);
  m.Diff_Geometry = -1;
  m.Wavelength = 0.0f;
  m.Det_Sample_Distance = 0.0f;
  m.D_Min = 1.0f;
  m.D_Max = 50.0f;
  m.XYZ_Limits.fill(0.0f);
  m.ED_Planes_Loaded = false;
  m.Angles_Loaded = false;
  m.Intensity_Kind = 0;
  m.Current_Layer.fill(0);
  for (auto& range : m.Layer_Range) range = {0, 0};
  Reset_Plane_Plot(Plane_Plot);
  Reset_Space_Plot(Space_Plot);
  Space_View = Space_View_Type{};
  Window_State.Plot_2D = false;
  Window_State.Plot_3D = false;
  Window_State.Dragging = false;
  Window_State.Picked_Hkl = {0, 0, 0};
  Window_State.Surface_Tilt = 22.5f;
  Window_State.Surface_Rotation = 0.0f;
  Window_State.Planes_Dialog_Open = false;
  Window_State.Cell_Dialog_Open = false;
  Window_State.Dynamic_Dialog_Open = false;
  Window_State.Plot_File_Name.clear();
}

// On success the model holds the bare file name (/data/run1.xtd gives run1.xtd), so opening it
// later depends on the current directory being the file's folder. File_Buffer keeps the full path,
// or the *.xtd pattern after a cancel.
bool Select_Input_File() {
  Viewer_Start.File_Buffer = "*.xtd";
  std::string path = Viewer_Start.File_Buffer;
  kit::WSelectFile("Kemlor File|*.xtd|", kit::Must_Exist | kit::Dir_Change, path, "Kemlor Files");
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || path.empty()) return false;
  Viewer_Start.File_Buffer = path;
  const auto last = path.find_last_of("/\\");
  const std::string name = last == std::string::npos ? path : path.substr(last + 1);
  if (name.find_first_not_of(' ') == std::string::npos) return false;
  Viewer_Model.Input_File_Name = name;
  return true;
}

namespace {

// The check marks the viewer set: the record of the toggles' state. A click on a checkable item
// flips its mark before the command arrives, so the command first puts back the recorded mark.
std::map<int, bool> Marks;
// Asking about a command not yet recorded enters it as unchecked, so Handle_Menu_Command finds it
// in Marks from then on.
bool Checked(int command) { return Marks[command]; }
void Check(int command, bool on) {
  Marks[command] = on;
  kit::WMenuSetState(command, kit::Item_Checked, on ? 1 : 0);
}
void Enable(int command, bool on) { kit::WMenuSetState(command, kit::Item_Enabled, on ? 1 : 0); }

// Exactly one of the four mouse modes of the 3-D view, and only its mark among the four.
void Set_Mouse_Mode(int command) {
  Space_View_Type& v = Space_View;
  v.Rotate_XY_Mode = command == Cmd_Rotate_XY;
  v.Rotate_Z_Mode = command == Cmd_Rotate_Z;
  v.Translate_Mode = command == Cmd_Translate;
  v.Zoom_Mode = command == Cmd_Zoom;
  for (int c : {Cmd_Rotate_XY, Cmd_Rotate_Z, Cmd_Translate, Cmd_Zoom}) Check(c, c == command);
}

// The code of the input file: its name without directory and extension.
std::string File_Code(const std::string& name) {
  // run.v2.xtd gives run.v2; a name without a dot, or with its only dot in front, is returned
  // whole.
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Builds the nodes of the plane spanned by Plane_Basis, which callers set beforehand together with
// View_Axis. Read_Status is cleared first because it decides the result, and an old failure would
// otherwise be returned as a new one. On false the callers skip the drawing.
bool Generate_Plane() {
  Viewer_Model.Read_Status = 0;
  // The nodes of the layer shown along a*, b* or c*, not those of the zero layer renamed.
  quellix::Vec3f layer{0, 0, 0};
  const int axis = Plane_Plot.View_Axis;
  // Axis 3 with layer 2 gives (0, 0, 2). A zone-axis view has View_Axis 4 and keeps the zero
  // offset.
  if (axis >= 1 && axis <= 3) layer[axis - 1] = static_cast<float>(Viewer_Model.Current_Layer[axis - 1]);
  Generate_Plane_Nodes(Plane_Plot.Plane_Basis[0], Plane_Plot.Plane_Basis[1], Viewer_Model.D_Min, layer);
  Plane_Plot.Symbol_Size = Orientation_Reference_Length;
  return Viewer_Model.Read_Status == 0;
}

// The second tool-bar row, the 2-D/3-D marks and the flags of the view shown.
void Show_Space_Mode() {
  Window_State.Plot_2D = false;
  Window_State.Plot_3D = true;
  Check(Cmd_View_2D, false);
  Check(Cmd_View_3D, true);
  kit::WMenuToolbar(0, 2);
  kit::WMenuToolbar(Space_Toolbar, 2);
  Set_Mouse_Mode(Cmd_Rotate_XY);
}

void Show_Observed_In_Space() {
  if (Viewer_Model.Obs_Reflections.Nref <= 0) return;
  Plane_Plot.Show_Intensities = true;
  Check(Cmd_Observed, true);
}

// Makes the first picture of a file whose Diff_Geometry is not -1. The points come from the ED
// planes or else from the measured reflections; then axes and units are set, the bitmap is created
// and the scene drawn. The 2-D command stays disabled for such a file.
void Open_In_Space_View() {
  Viewer_Model_Type& m = Viewer_Model;
  Enable(Cmd_Close, true);
  Enable(Cmd_Print, true);
  Enable(Cmd_View_2D, false);
  Enable(Cmd_View_3D, true);
  Show_Space_Mode();
  if (!m.ED_Planes_Loaded) {
    Set_Measured_Reflection_Vectors(nullptr);
  } else {
    Plane_Plot.Show_Intensities = true;
    Enable(Cmd_ED_Plane_Angles, true);
    Generate_ED_Points(m.ED_Planes, m.N_ED_Planes, m.D_Min);
  }
  Set_Cell_Axes();
  Set_Space_Plot_Units();
  Create_Space_Bitmap();
  if (m.Obs_Reflections.Nref > 0) {
    Show_Observed_In_Space();
    Check(Cmd_I_Obs, true);
  }
  Draw_Reciprocal_3D();
}

// Switches a file opened in the plane view to 3-D, with generated lattice nodes as its points.
// Nothing happens when the view is already shown or no file is open.
void Space_View_Command() {
  if (Checked(Cmd_View_3D) || Viewer_Model.Input_File_Name.empty()) return;
  Show_Space_Mode();
  Generate_Lattice_Nodes(nullptr);
  Set_Cell_Axes();
  Set_Space_Plot_Units();
  Create_Space_Bitmap();
  Show_Observed_In_Space();
  Draw_Reciprocal_3D();
}

void Plane_View_Command() {
  if (Checked(Cmd_View_2D) || Viewer_Model.Input_File_Name.empty()) return;
  Destroy_Space_Bitmap();
  Window_State.Plot_2D = true;
  Window_State.Plot_3D = false;
  // A drag left on from the 3-D view would be taken by Handle_Mouse_Move for a turn of the map
  // surface.
  Window_State.Dragging = false;
  Check(Cmd_View_2D, true);
  Check(Cmd_View_3D, false);
  kit::WMenuToolbar(0, 2);
  kit::WMenuToolbar(Plane_Toolbar, 2);
  if (Viewer_Model.Obs_Reflections.Nref > 0) {
    Plane_Plot.Show_Intensities = true;
    Check(Cmd_Observed, true);
  }
  Clear_Viewer_Area();
  if (Generate_Plane()) {
    Set_Plot_Units();
    Draw_Reciprocal_Plane();
  }
}

void Mouse_Mode_Command(int command) {
  if (Checked(command)) return;
  Set_Mouse_Mode(command);
}

void New_Centre_Command() {
  Set_Mouse_Mode(Cmd_Rotate_XY);
  Space_View.Shift_X = 0.0f;
  Space_View.Shift_Y = 0.0f;
  if (Window_State.Plot_3D) Draw_Reciprocal_3D();
}

// The cell axes drawn unzoomed again (the resolution and limits dialogs start from an unzoomed view).
void Undo_Zoom() {
  // The axes carry the zoom as a factor, so it is divided out: with factor 2 a value of 0.5
  // becomes 0.25. The factor is then set to 1, or a second call would divide again. Zero is
  // skipped because nothing can be divided by it.
  const float f = Space_View.Zoom_Factor;
  if (f != 0.0f && f != 1.0f)
    for (auto& block : Viewer_Model.View_Cell_Axes)
      for (float& value : block) value /= f;
  Space_View.Zoom_Factor = 1.0f;
}

void Open_Command() {
  // A cancelled chooser keeps the file shown: the reader is not called.
  if (!Select_Input_File()) return;
  Read_Viewer_Input();
  // A status of -1 ends the command before the status bar, the marks or the picture are touched.
  if (Viewer_Model.Read_Status == -1) return;
  Viewer_Model_Type& m = Viewer_Model;
  Window_State.Plot_File_Name = File_Code(m.Input_File_Name);
  Show_Cell_Status(m.Cells[0]);
  Show_Space_Group_Status(m.Space_Group);
  // Files with a diffraction geometry start in the 3-D view; the rest start in the plane of a* and
  // b*, seen along c*.
  if (m.Diff_Geometry != -1) {
    Open_In_Space_View();
    return;
  }
  for (int command : {Cmd_Close, Cmd_Print, Cmd_View_2D, Cmd_View_3D}) Enable(command, true);
  Check(Cmd_View_2D, true);
  kit::WMenuToolbar(Plane_Toolbar, 2);
  for (int command : {Cmd_View_A, Cmd_View_B}) Check(command, false);
  Check(Cmd_View_C, true);
  Enable(Cmd_ED_Plane_Angles, false);
  Window_State.Plot_2D = true;
  Window_State.Plot_3D = false;
  Plane_Plot.Plane_Basis = {quellix::Vec3f{1, 0, 0}, quellix::Vec3f{0, 1, 0}};
  Plane_Plot.View_Axis = 3;
  // The layers first: the plane generated is that of the starting layer.
  Set_Layer_Ranges();
  if (!Generate_Plane()) return;
  Set_Plot_Units();
  if (m.Obs_Reflections.Nref > 0) {
    Plane_Plot.Show_Intensities = true;
    Check(Cmd_Observed, true);
    Check(Cmd_I_Obs, true);
  }
  Draw_Reciprocal_Plane();
}

void Close_Command() {
  Viewer_Model.Input_File_Name.clear();
  Window_State.Plot_File_Name.clear();
  Enable(Cmd_Close, false);
  Enable(Cmd_Print, false);
  for (int command : {Cmd_View_2D, Cmd_View_3D}) {
    Check(command, false);
    Enable(command, false);
  }
  kit::WMenuToolbar(0, 2);
  for (int part : {2, 4, 6}) kit::Status_Bar_Text(part, " ");
  // The modeless dialogs show the file being closed: they go with it.
  if (Window_State.Cell_Dialog_Open) kit::WDialogUnload(Cells_Settings_Dialog);
  if (Window_State.Planes_Dialog_Open) kit::WDialogUnload(ED_Planes_Dialog);
  if (Window_State.Dynamic_Dialog_Open) kit::WDialogUnload(Dynamic_Cell_Dialog_Id);
  // Dialogs and bitmap go before Reset_Viewer_State, which clears the flags telling which dialogs
  // are open and resets Space_Plot, where the bitmap handle is kept.
  Destroy_Space_Bitmap();
  Clear_Viewer_Area();
  Reset_Viewer_State();
  Draw_Title_Screen();
}

void View_Axis_Command(int command) {
  // User_View_Command clears the marks of all three axis views, so this test does not block the
  // way back from there.
  if (Checked(command)) return;
  struct Row {
    int Command, Axis;
    quellix::Vec3f U1, U2;
  };
  // Each row pairs an axis with the two others, which span its layers: the view along a* needs b*
  // and c*.
  static const Row rows[] = {{Cmd_View_A, 1, {0, 1, 0}, {0, 0, 1}},
                             {Cmd_View_B, 2, {1, 0, 0}, {0, 0, 1}},
                             {Cmd_View_C, 3, {1, 0, 0}, {0, 1, 0}}};
  for (const Row& r : rows) {
    Check(r.Command, r.Command == command);
    if (r.Command != command) continue;
    Plane_Plot.Plane_Basis = {r.U1, r.U2};
    Plane_Plot.View_Axis = r.Axis;
  }
  Check(Cmd_View_User, false);
  for (int c : {Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Reciprocal_Cell}) Enable(c, true);
  if (!Window_State.Plot_2D) return;
  if (Generate_Plane()) {
    Set_Plot_Units();
    Draw_Reciprocal_Plane();
  }
}

void User_View_Command() {
  if (Checked(Cmd_View_User)) {
    // A second click goes back to the c* view.
    Check(Cmd_View_User, false);
    View_Axis_Command(Cmd_View_C);
    return;
  }
  for (int c : {Cmd_View_A, Cmd_View_B, Cmd_View_C, Cmd_Reciprocal_Cell}) Check(c, false);
  Check(Cmd_View_User, true);
  // A zone-axis plane has no layer to step through and is shown without the net, so these commands
  // are greyed until View_Axis_Command enables them again.
  for (int c : {Cmd_Layer_Up, Cmd_Layer_Down, Cmd_Reciprocal_Cell}) Enable(c, false);
  Plane_Plot.Show_Net = false;
  const int status = Ask_Zone_Axis();
  if (!Window_State.Plot_2D) return;
  // The zone basis is stored in another number type and converted element by element for
  // Generate_Plane. After a cancelled or failed question the plane already set is drawn again.
  if (status == 0) {
    quellix::Vec3f u1{}, u2{};
    for (int i = 0; i < 3; ++i) {
      u1[i] = static_cast<float>(Plane_Plot.Zone_Basis[0][i]);
      u2[i] = static_cast<float>(Plane_Plot.Zone_Basis[1][i]);
    }
    Plane_Plot.Plane_Basis = {u1, u2};
    if (!Generate_Plane()) return;
  }
  Set_Plot_Units();
  Draw_Reciprocal_Plane();
}

// The sign of step is all that counts. The layer stops at the ends of its range: with {-3, 3}, a
// step up from 3 stays at 3. With View_Axis 4 no layer changes.
void Layer_Command(int step) {
  const int axis = Plane_Plot.View_Axis;
  if (axis >= 1 && axis <= 3) {
    int& layer = Viewer_Model.Current_Layer[axis - 1];
    const auto& range = Viewer_Model.Layer_Range[axis - 1];
    layer = step > 0 ? std::min(layer + 1, range[1]) : std::max(layer - 1, range[0]);
  }
  if (Window_State.Plot_2D && Generate_Plane()) Draw_Reciprocal_Plane();
}

// The new value is the opposite of the recorded mark, and flag and mark are set together so that
// they agree. The callers pass a member of Plane_Plot by reference, which is why it is set before
// the drawing.
void Toggle_Command(int command, bool& flag) {
  flag = !Checked(command);
  Check(command, flag);
  if (Window_State.Plot_2D) Draw_Reciprocal_Plane();
  else if (Window_State.Plot_3D && (command == Cmd_Observed || command == Cmd_Reciprocal_Cell)) Draw_Reciprocal_3D();
}

// The net of the plane plot, or in the 3-D view the box of cell 1.
void Cell_Display_Command() {
  Plane_Plot.Show_Net = !Checked(Cmd_Reciprocal_Cell);
  Check(Cmd_Reciprocal_Cell, Plane_Plot.Show_Net);
  if (Window_State.Plot_3D) {
    Space_Plot.Show_Cell[0] = Plane_Plot.Show_Net;
    // The wanted state is compared with Cell_Dialog_Open so that a dialog already open is not
    // loaded twice and a closed one is not unloaded.
    if (Plane_Plot.Show_Net && !Window_State.Cell_Dialog_Open) Open_Cells_Settings();
    else if (!Plane_Plot.Show_Net && Window_State.Cell_Dialog_Open) kit::WDialogUnload(Cells_Settings_Dialog);
    Window_State.Cell_Dialog_Open = Plane_Plot.Show_Net;
    Draw_Reciprocal_3D();
  } else if (Window_State.Plot_2D) {
    Draw_Reciprocal_Plane();
  }
}

// Handle_Menu_Command passes kind 0 for observed, 1 for calculated and 2 for difference; the three
// marks work like radio buttons.
void Intensity_Command(int command, int kind) {
  Viewer_Model.Intensity_Kind = kind;
  for (int c : {Cmd_I_Obs, Cmd_I_Calc, Cmd_I_Difference}) Check(c, c == command);
  if (Window_State.Plot_2D) Draw_Reciprocal_Plane();
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

void Print_Command() {
  if (!Window_State.Plot_2D) return;
  kit::WHardcopyOptions(0);
  if (kit::Dialog_Info(kit::Exit_Button) != 1) return;
  kit::Hardcopy_Select(1, kit::Device_Printer);
  kit::Hardcopy_Option(5, 1);
  kit::Hardcopy_Option(6, 2);
  // What is drawn between the two IGrHardcopy calls goes to the selected device, so the plot is
  // drawn again here and the S call has to follow it.
  kit::IGrHardcopy(" ");
  Draw_Reciprocal_Plane();
  kit::IGrHardcopy("S");
}

// A child window "Kemlor ASCII Editor" editing a file.
void Edit_In_Window(const std::string& file) {
  // A handle still at 0 after the open call means that there is no child window, and the editor is
  // not started. Window 0 is selected at the end so that later drawing goes to the main window.
  int handle = 0;
  kit::Window_Spec spec;
  spec.Title = "Kemlor ASCII Editor";
  kit::WindowOpenChild(handle, spec);
  if (handle <= 0) return;
  kit::WEditFile(file);
  kit::Window_Select(0);
}

void Open_In_Editor_Command() {
  std::string name = Window_State.Editor_File_Name;
  kit::WSelectFile("All files|*.*|", kit::Must_Exist, name, "Editing-a-File");
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || Blank(name)) return;
  Window_State.Editor_File_Name = name;
  Edit_In_Window(name);
}

// Works in the plane view only. The file is named after the input file, such as run1.ps for
// run1.xtd, or kemlor.ps when no name is recorded.
void Export_Command(int device, const char* extension) {
  if (!Window_State.Plot_2D) return;
  kit::Hardcopy_Select(1, device);
  kit::Hardcopy_Option(5, 1);
  // The plot is drawn on black: on the white page its white dots come out dark.
  kit::Hardcopy_Option(6, 2);
  const std::string name =
      (Window_State.Plot_File_Name.empty() ? std::string("kemlor") : Window_State.Plot_File_Name) + extension;
  kit::IGrHardcopy(name);
  Draw_Reciprocal_Plane();
  kit::IGrHardcopy("S");
}

void Error_Box(const std::string& text) {
  kit::WMessageBox(kit::Ok_Only, kit::Stop_Icon, 1, text, "Error Message");
  kit::Window_Select(0);
}

bool Accepted() { return kit::Dialog_Info(kit::Exit_Button) == 1; }

std::string Dialog_Text(int field) {
  std::string text;
  kit::WDialogGetString(field, text);
  return text;
}

// Six reals in free format, or nothing.
bool Six_Reals(const std::string& text, std::array<float, 6>& values) {
  // GETNUM fills these buffers and reports how many numbers it found. The error flag is reset
  // first, since one left from an earlier text would refuse a good one. Numbers after the sixth
  // are ignored, and values is written only on success.
  std::vector<float> reals(20);
  std::vector<int> integers(20);
  int count = 0;
  quellix::strings::Reset_String_Error();
  quellix::strings::GETNUM(text, reals, integers, count);
  if (quellix::strings::String_Error_Flag || count < 6) return false;
  for (int i = 0; i < 6; ++i) values[i] = reals[i];
  return true;
}

void Refresh_After_Dialog() {
  if (Window_State.Plot_2D) Refresh_Plane_View();
  else if (Window_State.Plot_3D) Refresh_Space_View();
}

}  // namespace

void Refresh_Plane_View() {
  if (Generate_Plane()) {
    Set_Plot_Units();
    Draw_Reciprocal_Plane();
  }
}

// Rebuilds the 3-D picture after a dialog. The transform is updated first because turn refers to
// it and brings the new points into the present rotation. The points come from the ED planes if
// loaded, else from the measured angles, else from the lattice alone.
void Refresh_Space_View() {
  Viewer_Model_Type& m = Viewer_Model;
  Update_ED_Transform();
  const quellix::Mat3f& turn = Space_Plot.ED_Transform;
  if (m.ED_Planes_Loaded) Generate_ED_Points(m.ED_Planes, m.N_ED_Planes, m.D_Min, &turn);
  else if (m.Angles_Loaded) Set_Measured_Reflection_Vectors(&turn);
  else Generate_Lattice_Nodes(nullptr);
  Set_Space_Plot_Units();
  Create_Space_Bitmap();
  Draw_Reciprocal_3D();
}

// Returns 0 for an accepted axis, 1 when no basis is found for it, and -1 when the dialog is
// cancelled, left blank or holds fewer than three numbers. Plane_Plot changes in the first case
// alone, where View_Axis 4 marks a plane that belongs to none of the three axes.
int Ask_Zone_Axis() {
  kit::WDialogLoad(Zone_Axis_Dialog);
  kit::WDialogSelect(Zone_Axis_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int status = -1;
  if (Accepted()) {
    kit::WDialogSelect(Zone_Axis_Dialog);
    const std::string text = Dialog_Text(1034).substr(0, 40);
    if (!Blank(text)) {
      std::vector<float> reals(20);
      std::vector<int> integers(20);
      int count = 0;
      quellix::strings::GETNUM(text, reals, integers, count);
      if (count > 2) {
        const quellix::Vec3i uvw = {integers[0], integers[1], integers[2]};
        quellix::metrics::Zone_Basis_Type zone;
        bool ok = false;
        quellix::metrics::Get_Basis_Vectors_In_Plane(Viewer_Model.D_Min, uvw, Viewer_Model.Cells[0], zone, ok);
        if (ok) {
          Plane_Plot.Zone_Axis = uvw;
          Plane_Plot.Zone_Basis = {zone.Basis_1, zone.Basis_2};
          Plane_Plot.View_Axis = 4;
          status = 0;
        } else {
          status = 1;
        }
      }
    }
  }
  kit::WDialogUnload(Zone_Axis_Dialog);
  return status;
}

// Field 1042 is cell 1; 1043 and 1045 are cells 2 and 3, read when box 1044 is ticked. A blank
// field leaves its cell alone.
int Edit_Unit_Cells() {
  Viewer_Model_Type& m = Viewer_Model;
  kit::WDialogLoad(Unit_Cell_Dialog);
  kit::WDialogSelect(Unit_Cell_Dialog);
  kit::WDialogPutString(1042, Cell_Dialog_Text(m.Cells[0]));
  if (m.N_Cells > 1) kit::WDialogPutString(1043, Cell_Dialog_Text(m.Cells[1]));
  if (m.N_Cells > 2) kit::WDialogPutString(1045, Cell_Dialog_Text(m.Cells[2]));
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int status = -1;
  if (Accepted()) {
    status = 0;
    kit::WDialogSelect(Unit_Cell_Dialog);
    int multiple = 0;
    kit::WDialogGetCheckBox(1044, multiple);
    const std::string first = Dialog_Text(1042), second = Dialog_Text(1043), third = Dialog_Text(1045);
    if (!Blank(first)) {
      const std::string problem = Read_Cell_Text(first, m.Cells[0]);
      if (!problem.empty()) Error_Box(problem);
    }
    if (multiple == 1) {
      std::array<float, 6> values{};
      // Six_Reals serves as a gate here: values is not used further, and Read_Cell_Text puts the
      // cell into the model.
      if (!Blank(second) && Six_Reals(second, values)) {
        const std::string problem = Read_Cell_Text(second, m.Cells[1]);
        if (!problem.empty()) Error_Box(problem);
        m.N_Cells = 2;
      }
      if (!Blank(third) && Six_Reals(third, values)) {
        const std::string problem = Read_Cell_Text(third, m.Cells[2]);
        if (!problem.empty()) Error_Box(problem);
        m.N_Cells = 3;
      }
    }
  }
  // The axes and the status text are derived from the cells, so both are renewed before the caller
  // redraws.
  Set_Cell_Axes();
  Show_Cell_Status(m.Cells[0]);
  kit::WDialogUnload(Unit_Cell_Dialog);
  return status;
}

int Edit_Space_Group() {
  Viewer_Model_Type& m = Viewer_Model;
  // Set_SpaceGroup works directly on the model's group, so a copy is kept to put back when the
  // symbol is refused.
  const quellix::spacegroups::Spg_Type saved = m.Space_Group;
  kit::WDialogLoad(Space_Group_Dialog);
  kit::WDialogSelect(Space_Group_Dialog);
  kit::WDialogPutString(1039, m.Space_Group.HM_Symbol);
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int status = -1;
  if (Accepted()) {
    status = 0;
    kit::WDialogSelect(Space_Group_Dialog);
    std::string symbol = Dialog_Text(1039).substr(0, 30);
    if (!Blank(symbol)) {
      symbol.erase(0, symbol.find_first_not_of(' '));
      quellix::spacegroups::Set_SpaceGroup(symbol, m.Space_Group);
      if (quellix::spacegroups::Symmetry_Error_Flag) {
        const std::string message = quellix::spacegroups::Symmetry_Error_Text;
        m.Space_Group = saved;
        Error_Box(message);
      }
    }
  }
  Show_Space_Group_Status(m.Space_Group);
  kit::WDialogUnload(Space_Group_Dialog);
  return status;
}

int Edit_Resolution_And_Wavelength() {
  Viewer_Model_Type& m = Viewer_Model;
  kit::WDialogLoad(Resolution_Dialog);
  kit::WDialogSelect(Resolution_Dialog);
  kit::WDialogPutReal(1040, m.D_Min);
  kit::WDialogPutReal(1065, m.D_Max);
  kit::WDialogPutReal(1041, m.Wavelength);
  const float old_d_min = m.D_Min;
  kit::WDialogShow(-1, -1, 0, kit::Modal);
  int status = -1;
  if (Accepted()) {
    status = 0;
    kit::WDialogSelect(Resolution_Dialog);
    // The fields are read into locals and checked together, so a refused pair changes nothing in
    // the model; the -1 then keeps the caller from refreshing.
    float d_min = m.D_Min, d_max = m.D_Max, wavelength = m.Wavelength;
    kit::WDialogGetReal(1040, d_min);
    kit::WDialogGetReal(1065, d_max);
    kit::WDialogGetReal(1041, wavelength);
    // Limits that would let the generators run without bound are refused; the old ones stay.
    const std::string problem = Resolution_Error(d_min, d_max);
    if (!problem.empty()) {
      kit::WDialogUnload(Resolution_Dialog);
      Error_Box(problem);
      return -1;
    }
    m.D_Min = d_min;
    m.D_Max = d_max;
    m.Wavelength = wavelength;
    // A smaller D_Min reaches further out in reciprocal space: going from 1.0 to 0.5 sets the box
    // to -2 to 2 on each axis. A larger one leaves the limits as they are.
    if (m.D_Min < old_d_min)
      m.XYZ_Limits = {-1 / m.D_Min, -1 / m.D_Min, -1 / m.D_Min, 1 / m.D_Min, 1 / m.D_Min, 1 / m.D_Min};
  }
  kit::WDialogUnload(Resolution_Dialog);
  return status;
}

void Handle_Menu_Command(int command) {
  // Set anew for each command; Run_Event_Loop tests it right after the call.
  Window_State.Quit_Requested = command == Cmd_Exit ? 1 : 0;
  kit::Window_Select(0);
  // The menu item and its tool-bar button are toggled apart by their clicks: both get the
  // recorded mark back (a view already chosen stays pressed).
  if (Marks.count(command) != 0) Check(command, Checked(command));
  switch (command) {
    case Cmd_Open: Open_Command(); break;
    case Cmd_Close: Close_Command(); break;
    case Cmd_View_A:
    case Cmd_View_B:
    case Cmd_View_C: View_Axis_Command(command); break;
    case Cmd_View_User: User_View_Command(); break;
    case Cmd_Layer_Up: Layer_Command(1); break;
    case Cmd_Layer_Down: Layer_Command(-1); break;
    case Cmd_Observed: Toggle_Command(command, Plane_Plot.Show_Intensities); break;
    case Cmd_Absences: Toggle_Command(command, Plane_Plot.Show_Absences); break;
    case Cmd_Circles_On: Toggle_Command(command, Plane_Plot.Show_Circles); break;
    case Cmd_Reciprocal_Cell: Cell_Display_Command(); break;
    case Cmd_I_Obs: Intensity_Command(command, 0); break;
    case Cmd_I_Calc: Intensity_Command(command, 1); break;
    case Cmd_I_Difference: Intensity_Command(command, 2); break;
    case Cmd_Print: Print_Command(); break;
    case Cmd_Open_In_Editor: Open_In_Editor_Command(); break;
    case Cmd_Edit_Input: Edit_In_Window(Viewer_Model.Input_File_Name); break;
    case Cmd_Export_PostScript: Export_Command(kit::Device_PostScript, ".ps"); break;
    case Cmd_Export_Metafile: Export_Command(kit::Device_Metafile, ".emf"); break;
    case Cmd_About: Show_About_Box(); break;
    case Cmd_Change_Cells:
      if (Edit_Unit_Cells() == 0) Refresh_After_Dialog();
      break;
    case Cmd_Change_Space_Group:
      if (Edit_Space_Group() == 0) Refresh_After_Dialog();
      break;
    case Cmd_Change_D_Min: {
      // With no file open there is nothing to refresh.
      const int status = Edit_Resolution_And_Wavelength();
      Undo_Zoom();
      if (status == 0) Refresh_After_Dialog();
      break;
    }
    case Cmd_Resolution_Circles: {
      const float d_min = Viewer_Model.D_Min;
      Edit_Resolution_Circles();
      if (!Window_State.Plot_2D) break;
      // Changed circles need just a redraw. The nodes are generated again when D_Min moved by more
      // than 0.01, as from 1.00 to 1.20.
      if (std::fabs(Viewer_Model.D_Min - d_min) > 0.01f) {
        if (!Generate_Plane()) break;
        Set_Plot_Units();
      }
      Draw_Reciprocal_Plane();
      break;
    }
    case Cmd_XYZ_Limits: {
      Undo_Zoom();
      if (Edit_XYZ_Limits() == 0) Refresh_After_Dialog();
      break;
    }
    case Cmd_ED_Plane_Angles:
      // The dialog lists the planes of an ED-plane file: without one there is nothing to show,
      // and the user is told what the entry needs.
      if (!Viewer_Model.ED_Planes_Loaded) {
        kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1, No_ED_Planes_Text, "Information Message");
      } else if (!Window_State.Planes_Dialog_Open) {
        Open_ED_Plane_Angles();
        Window_State.Planes_Dialog_Open = true;
      }
      break;
    case Cmd_Dynamic_Cell:
      if (!Window_State.Dynamic_Dialog_Open) Open_Dynamic_Cell_Dialog();
      Window_State.Dynamic_Dialog_Open = true;
      break;
    case Cmd_Determine_Cell: {
      bool found = false;
      Determine_Unit_Cell(found);
      break;
    }
    case Cmd_View_3D: Space_View_Command(); break;
    case Cmd_View_2D: Plane_View_Command(); break;
    case Cmd_Rotate_XY:
    case Cmd_Rotate_Z:
    case Cmd_Translate:
    case Cmd_Zoom: Mouse_Mode_Command(command); break;
    case Cmd_New_Centre: New_Centre_Command(); break;
    default: break;
  }
  kit::Window_Select(0);
}

// A press starts a drag in the 3-D view or in the map window; elsewhere in the plane view the left
// button picks a reflection and the right one maps the last pick. Button-up events are enabled
// when a drag starts, and Handle_Mouse_Up disables them again.
void Handle_Mouse_Down(const kit::Win_Message& message) {
  if (Window_State.Plot_3D) {
    if (message.Command_Value != kit::Left_Button && message.Command_Value != kit::Right_Button) return;
    kit::Event_Enable(kit::Mouse_Button_Up, true);
    Window_State.Drag_X = message.X;
    Window_State.Drag_Y = message.Y;
    Window_State.Drag_GX = message.GX;
    Window_State.Drag_GY = message.GY;
    Window_State.Dragging = true;
    return;
  }
  if (!Window_State.Plot_2D) return;
  const bool in_map = Window_State.Map_Window >= 1 && message.Window_Id == Window_State.Map_Window;
  if (message.Command_Value == kit::Right_Button) {
    if (!in_map) Show_Hkl_Map(Window_State.Picked_Hkl, 0);
    return;
  }
  if (message.Command_Value != kit::Left_Button) return;
  if (in_map) {
    // A drag in the map window turns its surface.
    kit::Event_Enable(kit::Mouse_Button_Up, true);
    Window_State.Dragging = true;
    Window_State.Drag_GX = message.GX;
    Window_State.Drag_GY = message.GY;
    return;
  }
  const int n = Pick_Plane_Reflection(Viewer_Model, Plane_Plot.Plot_Scale, message.GX, message.GY);
  if (n <= 0) {
    // A click that hits no reflection resets the pick to (0, 0, 0), which a following right click
    // then maps.
    Window_State.Picked_Hkl = {0, 0, 0};
    return;
  }
  // The pick is a 1-based number, hence n - 1. The indices pass through Layer_Indices with the
  // axis and layer shown, as in the hover code, so both report a reflection alike.
  const quellix::Vec3i h =
      Layer_Indices(Viewer_Model.Plane_Reflections.Ref[n - 1].H, Plane_Plot.View_Axis, Viewer_Model.Current_Layer);
  Window_State.Picked_Hkl = h;
  Show_Hkl_Status(h[0], h[1], h[2]);
}

void Handle_Push_Button(const kit::Win_Message& message) {
  const int button = message.Command_Value, dialog = message.Window_Id;
  // The closing buttons act alike, because the fields were already applied as they changed. The
  // dialog's open flag is cleared along with it; a flag left set would keep the menu command from
  // opening the dialog again.
  if (button == kit::Id_OK || button == kit::Id_Cancel || button == Id_Exit) {
    kit::WDialogUnload(dialog);
    if (dialog == ED_Planes_Dialog) Window_State.Planes_Dialog_Open = false;
    if (dialog == Dynamic_Cell_Dialog_Id) Window_State.Dynamic_Dialog_Open = false;
    if (dialog == Cells_Settings_Dialog) {
      Window_State.Cell_Dialog_Open = false;
      // Closing the cells settings also ends the cell display that opened them, and Move_Cell goes
      // back to true for the cells present.
      Check(Cmd_Reciprocal_Cell, false);
      Plane_Plot.Show_Net = false;
      for (int i = 0; i < std::clamp(Viewer_Model.N_Cells, 0, 3); ++i) Space_View.Move_Cell[i] = true;
    }
  } else if (button == Id_Calculate_Cell && dialog == ED_Planes_Dialog) {
    Calculate_Cell_From_Planes();
  }
  kit::Window_Select(0);
}

void Handle_Mouse_Up(const kit::Win_Message& message) {
  if (!Window_State.Plot_3D && !(Window_State.Map_Window >= 1 && message.Window_Id == Window_State.Map_Window)) return;
  kit::Event_Enable(kit::Mouse_Button_Up, false);
  Window_State.Dragging = false;
}

void Handle_Mouse_Move(const kit::Win_Message& message) {
  if (Window_State.Plot_3D) {
    if (!Window_State.Dragging) return;
    kit::Window_Select(0);
    // Rotation and zoom follow the "Observed reflections" switch of the picture.
    Apply_Drag_Step(Viewer_Model, Space_View, Plane_Plot.Show_Intensities, message.Command_Value,
                    message.X - Window_State.Drag_X, message.Y - Window_State.Drag_Y, message.GX - Window_State.Drag_GX,
                    message.GY - Window_State.Drag_GY, kit::Window_Info(1), kit::Window_Info(2), Plane_Plot.Plot_Scale);
    Draw_Reciprocal_3D();
    // The drag position follows the pointer, so each step is the distance since the last event:
    // positions 10, 14 and 19 give 4 and 5. Held at the start it would give 4 and 9, counting the
    // first step twice.
    Window_State.Drag_X = message.X;
    Window_State.Drag_Y = message.Y;
    Window_State.Drag_GX = message.GX;
    Window_State.Drag_GY = message.GY;
    return;
  }
  if (!Window_State.Plot_2D) return;
  if (Window_State.Dragging) {
    Turn_Map_Surface(Window_State.Surface_Rotation, Window_State.Surface_Tilt, message.GX - Window_State.Drag_GX,
                     message.GY - Window_State.Drag_GY);
    Window_State.Drag_GX = message.GX;
    Window_State.Drag_GY = message.GY;
    Show_Hkl_Map(Window_State.Hover_Hkl, 1);
    return;
  }
  if (message.Window_Id != 0) return;
  // Hover: the first plane reflection within 5 plot units; nothing changes when none is that close.
  const int n = Pick_Plane_Reflection(Viewer_Model, Plane_Plot.Plot_Scale, message.GX, message.GY);
  if (n <= 0) return;
  Window_State.Hover_Hkl =
      Layer_Indices(Viewer_Model.Plane_Reflections.Ref[n - 1].H, Plane_Plot.View_Axis, Viewer_Model.Current_Layer);
  Show_Hkl_Status(Window_State.Hover_Hkl[0], Window_State.Hover_Hkl[1], Window_State.Hover_Hkl[2]);
}

void Handle_Expose() {
  if (Window_State.Plot_2D) {
    Draw_Reciprocal_Plane();
  } else if (Window_State.Plot_3D) {
    kit::Window_Select(0);
    // The finished bitmap is copied to the window without drawing the scene again; 0 means that
    // none exists.
    if (Space_Plot.Bitmap_3D != 0) kit::WBitmapPut(Space_Plot.Bitmap_3D, 0, 0, 0);
  } else {
    Draw_Title_Screen();
  }
}

void Handle_Resize() {
  if (Window_State.Plot_2D) {
    Set_Plot_Units();
    Draw_Reciprocal_Plane();
  } else if (Window_State.Plot_3D) {
    Create_Space_Bitmap();
    Draw_Reciprocal_3D();
  } else {
    Draw_Title_Screen();
  }
}

void Run_Event_Loop() {
  Window_State.Quit_Requested = 0;
  Marks.clear();
  Reset_Viewer_State();
  kit::Window_Select(0);
  // Installed before the first Clear_Plot_Area so that this call can already use it, and removed
  // when the loop ends.
  Clear_Plot_Area_Hook = Clear_Viewer_Area;
  Clear_Plot_Area();
  Draw_Title_Screen();
  // No file is loaded: the commands that need one are greyed.
  for (int command : {Cmd_Close, Cmd_Print, Cmd_View_2D, Cmd_View_3D})
    kit::WMenuSetState(command, kit::Item_Enabled, 0);
  kit::Event_Enable(kit::Field_Changed, true);
  kit::Event_Enable(kit::Mouse_Move, true);
  kit::Event_Enable(kit::Timer_Expired, true);
  // The loop has no branch for the timer event; its use is to make Event_Wait return, so that the
  // termination flag is seen without any user input.
  kit::Timer_Start(250, Termination_Timer);
  for (;;) {
    int kind = 0;
    kit::Win_Message message;
    kit::Event_Wait(kind, message);
    // Tested before the dispatch, so the event that ended the wait is dropped once termination has
    // been requested.
    if (Termination_Requested) break;
    if (kind == kit::Menu_Select) {
      Handle_Menu_Command(message.Command_Value);
      if (Window_State.Quit_Requested == 1) break;
    } else if (kind == kit::Mouse_Button_Down) {
      Handle_Mouse_Down(message);
    } else if (kind == kit::Push_Button) {
      Handle_Push_Button(message);
    } else if (kind == kit::Field_Changed) {
      Handle_Field_Change(message);
      kit::Window_Select(0);
    } else if (kind == kit::Mouse_Button_Up) {
      Handle_Mouse_Up(message);
    } else if (kind == kit::Mouse_Move) {
      Handle_Mouse_Move(message);
    } else if (kind == kit::Expose) {
      Handle_Expose();
    } else if (kind == kit::Resize) {
      Handle_Resize();
    } else if (kind == kit::Close_Request) {
      // Closing the map window removes just that window and resets its handle; a close request
      // from elsewhere ends the viewer.
      if (Window_State.Map_Window >= 1 && message.Window_Id == Window_State.Map_Window) {
        kit::WindowCloseChild(Window_State.Map_Window);
        Window_State.Map_Window = -1;
        continue;
      }
      break;
    }
  }
  kit::Timer_Stop(Termination_Timer);
  kit::Event_Enable(kit::Mouse_Move, false);
  kit::Event_Enable(kit::Field_Changed, false);
  Clear_Plot_Area_Hook = nullptr;
}

// The settings are read first because that records the starting directory and sets the path
// separator. The command-line directory comes second so that it wins over the remembered one. The
// settings are written after the loop, when the current directory is the one to remember.
int Run_Kemlor(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  Read_Viewer_Settings();
  Use_Command_Line_Directory(argc > 1 ? argv[1] : "");
  Open_Viewer_Window();
  // Cleared before the handler is installed, so that a signal arriving from then on is not wiped
  // out.
  Termination_Requested = 0;
  std::signal(SIGTERM, Request_Termination);
  Run_Event_Loop();
  // From here a termination signal has its default effect again, as no loop is left to see the
  // flag.
  std::signal(SIGTERM, SIG_DFL);
  Write_Viewer_Settings();
  kit::Kit_Close();
  return 0;
}

}  // namespace reciprocal::window
