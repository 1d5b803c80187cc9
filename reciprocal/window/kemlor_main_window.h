// The reciprocal-space viewer's main routine, main window, status-bar writers, about box and
// event loop.
#pragma once

#include <string>

#include "kit_types.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace reciprocal::window {

// Window state the loop and its handlers share.
struct Window_State_Type {
  int Quit_Requested = 0;
  bool Plot_2D = false;
  bool Plot_3D = false;
  int Map_Window = -1;                                  // child window of the intensity map; -1 when closed
  float Surface_Tilt = 22.5f, Surface_Rotation = 0.0f;  // viewing angles of the map's surface (degrees)
  bool Dragging = false;
  bool Planes_Dialog_Open = false, Cell_Dialog_Open = false;  // the modeless dialogs 112 and 106
  bool Dynamic_Dialog_Open = false;                           // and 115
  // Where the drag's last step ended: pixels and plot units.
  int Drag_X = 0, Drag_Y = 0;
  float Drag_GX = 0.0f, Drag_GY = 0.0f;
  quellix::Vec3i Picked_Hkl{};
  quellix::Vec3i Hover_Hkl{};
  std::string Plot_File_Name;    // base name of exported plots: the input file's code
  std::string Editor_File_Name;  // the file last chosen for "Open a file in editor"
};

inline Window_State_Type Window_State;

// What "Change ED-planes angles" says when no electron-diffraction planes are loaded.
inline constexpr const char* No_ED_Planes_Text =
    "No electron-diffraction planes are loaded: the angles between them can be changed after opening "
    "an input whose ELDFIL line names an ED-plane file.";

// Settings read, the first argument's directory applied, the window opened, the loop run, the
// settings written and every window closed. A termination request (SIGTERM) ends the loop as
// Exit does, so that the settings are still written.
int Run_Kemlor(int argc, char** argv);

// The kit started, the main window "Kemlor Program" opened with menu 30001, tool bar 30101 and the
// seven status-bar parts, the map window marked closed.
void Open_Viewer_Window();
void Init_Status_Bar();

void Show_Cell_Status(const quellix::metrics::Cell_Type& cell);
void Show_Space_Group_Status(const quellix::spacegroups::Spg_Type& group);
void Show_Hkl_Status(int h, int k, int l);
void Show_About_Box();

// Returns when the user exits (Exit or the main window's close box).
void Run_Event_Loop();
void Handle_Menu_Command(int command);
// Every start value of the model and of the drawing state; no file loaded.
void Reset_Viewer_State();
// The Open command's chooser: false when cancelled (Input_File_Name then keeps the file shown).
bool Select_Input_File();
void Handle_Mouse_Down(const kit::Win_Message& message);
void Handle_Mouse_Move(const kit::Win_Message& message);
void Handle_Mouse_Up(const kit::Win_Message& message);
// OK, Cancel and Exit of the modeless dialogs, and "Calculate Cell".
void Handle_Push_Button(const kit::Win_Message& message);
void Handle_Expose();
// The modal settings dialogs: -1 when cancelled (or, for the resolution, refused), 0 after OK.
// The zone axis [uvw] and the two shortest reciprocal basis vectors of its plane: 0 found (the
// view becomes 4), 1 no basis, -1 cancelled or fewer than three numbers.
int Ask_Zone_Axis();
int Edit_Unit_Cells();
int Edit_Space_Group();
int Edit_Resolution_And_Wavelength();
// The plane generated again from its basis and d_min, rescaled and drawn.
void Refresh_Plane_View();
// The spot list rebuilt in the view's rotation (ED planes, measured angles or the lattice's
// observed reflections), refitted, the bitmap re-created and the 3-D view drawn.
void Refresh_Space_View();
void Handle_Resize();

}  // namespace reciprocal::window
