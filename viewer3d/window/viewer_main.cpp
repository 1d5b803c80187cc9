/*
 * Runs the viewer from start to end: it sets up the kit, window and dialogs, reads the scene named
 * on the command line, then takes events one by one and redraws after them. Menu events go to
 * Command, dialog events to the dialog handlers, and mouse drags turn, zoom or shift the view.
 * View_Orientation holds the rotation as a quaternion and View_Rotation the matrix made from it,
 * so changing the first calls for Set_Rotation_From_Orientation. Saved_Scene keeps the scene's
 * lines as last read or written, for comparison when the program ends.
 */
#include "viewer_main.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "atoms.h"
#include "bonds.h"
#include "choosers.h"
#include "dialogs.h"
#include "editor.h"
#include "events.h"
#include "graphics.h"
#include "menus.h"
#include "message_box.h"
#include "moment_list.h"
#include "opengl.h"
#include "os_calls.h"
#include "pictures.h"
#include "primitives.h"
#include "scene_drawing.h"
#include "scene_geometry.h"
#include "scene_reader.h"
#include "scene_writer.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/units.h"
#include "viewer_dialogs.h"
#include "viewer_resources.h"
#include "windows.h"

namespace orrimex {

namespace qs = quellix::strings;

namespace {

Viewer_Shell_State& S() { return Viewer_State; }

void Show_File_Name(std::string_view text) {
  kit::WDialogSelect(View_Panel);
  kit::WDialogPutString(Panel_Status, text);
}

// The window has to be split before this is called, since the split fills in view_pane.
void Select_View_Target() {
  kit::WglSelect(1, S().view_pane, 2);
  Init_GL_View();
}

// Init_GL_View starts the view afresh; a new target keeps the user's view.
void Reselect_Keeping_View(int kind, int handle) {
  // Kind 1 is a pane of the window and kind 2 a bitmap. The three values are copied before
  // Init_GL_View and put back after it; restoring them any earlier would be undone by that call.
  const float zoom = View_Zoom;
  const auto pan = View_Pan;
  const auto rotation = View_Rotation;
  kit::WglSelect(kind, handle, 2);
  Init_GL_View();
  View_Zoom = zoom;
  View_Pan = pan;
  View_Rotation = rotation;
}

void Set_Rotation_From_Orientation() { View_Rotation = Quaternion_To_Matrix(View_Orientation); }

void Show_Error(const std::string& message) {
  kit::WMessageBox(kit::Ok_Only, kit::Stop_Icon, 1, message, "Error Message");
}

// The lines the reader refused, after a read the user asked for (not in continuous reading).
void Show_Read_Messages() {
  // The first ten messages are shown and the rest are counted: 13 messages give ten lines and "...
  // and 3 more".
  if (Scene_Read_Messages.empty()) return;
  std::string text;
  for (std::size_t k = 0; k < Scene_Read_Messages.size() && k < 10; ++k) text += Scene_Read_Messages[k] + "\r";
  if (Scene_Read_Messages.size() > 10) text += "... and " + std::to_string(Scene_Read_Messages.size() - 10) + " more";
  kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1, text, "Information Message");
}

// The scene as its file holds it, the view's orientation left out: what was last read or
// written, so that the end of the program offers a scene changed since for saving.
std::vector<std::string> Scene_Content() { return Scene_File_Lines({1.0f, 0.0f, 0.0f, 0.0f}); }
// May_End compares these lines with the present content, so an edit that was taken back by hand
// does not count as a change.
std::vector<std::string> Saved_Scene;
void Remember_Saved_Scene() { Saved_Scene = Scene_Content(); }

// A null orientation leaves the view as the user turned it, which Reload uses. The lines to
// compare with are taken from the scene after the read, not from the file, so a record the reader
// refused does not make the scene look changed.
void Read_Asked(std::array<float, 4>* orientation) {
  Read_Scene_File(S().file_name, orientation, false);
  Remember_Saved_Scene();
  Show_Read_Messages();
}

// Saved_Scene moves on only after a successful write, so after a failure May_End still finds the
// unsaved changes. A file open in the editor is one such failure.
bool Save_To(const std::string& name) {
  std::string message;
  if (!Write_Scene_File(name, View_Orientation, message)) {
    Show_Error(message);
    return false;
  }
  Remember_Saved_Scene();
  return true;
}

// Exit code 1 means the chooser was confirmed; a cancelled chooser or a blank name changes
// nothing. The chosen name becomes the scene's name before the write, so later saves go to it.
bool Save_As() {
  std::string name = S().file_name;
  kit::WSelectFile("Orrimex Input File|*.orx;*.xtd|",
                   kit::Save_Dialog | kit::Prompt_On_Overwrite | kit::Append_Extension | kit::Dir_Change, name,
                   "Save Orrimex files");
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || qs::Trim_Right(name).empty()) return false;
  S().file_name = std::string(qs::Trim_Right(name));
  Show_File_Name(S().file_name);
  return Save_To(S().file_name);
}

// Before the program ends: a scene changed since it was read or written is offered for saving
// (Yes, No, Cancel). False when the program is to go on: Cancel, or a save that did not happen.
bool May_End() {
  if (Scene_Content() == Saved_Scene) return true;
  kit::WMessageBox(kit::Yes_No_Cancel, kit::Question_Icon, 1, "Do you want to save the changes ?", "Save");
  // Yes is 1 and Cancel is 3; the remaining answer, No, lets the program end without saving.
  const int answer = kit::Dialog_Info(kit::Exit_Button);
  if (answer == 3) return false;
  if (answer != 1) return true;
  return S().file_name.empty() ? Save_As() : Save_To(S().file_name);
}

// The orientation stored in the file replaces the user's view here, unlike in Reload, and the
// matrix is then built again from it.
void Open_File() {
  std::string name = S().file_name;
  kit::WSelectFile("Orrimex Input File (*.orx or *.xtd))|*.orx;*.xtd|", kit::Must_Exist | kit::Dir_Change, name,
                   "Open Orrimex files");
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || qs::Trim_Right(name).empty()) return;
  S().file_name = std::string(qs::Trim_Right(name));
  Read_Asked(&View_Orientation);
  Set_Rotation_From_Orientation();
  Refresh_All_Dialogs();
}

// Acts only when the scene has a file name. The emptied scene is remembered as the saved one, so
// ending the program next does not ask about it.
void Close_Scene() {
  if (S().file_name.empty()) return;
  kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 1, "Do you want to save the changes ?", "Save");
  if (kit::Dialog_Info(kit::Exit_Button) == 1) Save_To(S().file_name);
  Set_Default_Box();
  Set_Default_Group();
  Delete_All_Atoms();
  Delete_All_Bonds();
  Delete_All_Magnetic_Atoms();
  S().editor_open = false;
  // The scene is empty now: without a name a later Save asks for one instead of writing the
  // empty scene over the file.
  S().file_name.clear();
  Remember_Saved_Scene();
  Refresh_All_Dialogs();
}

// Draws the scene once more into a bitmap of 600 by 480, whatever the size of the pane. The bitmap
// stops being the drawing target before it is destroyed. Cancelled or not, the pane is selected
// again at the end, because later drawing needs it as the target.
void Export_Graphics() {
  std::string name;
  kit::WSelectFile("Bitmap file|*.bmp|", kit::Save_Dialog | kit::Prompt_On_Overwrite | kit::Append_Extension, name,
                   "Save as Bitmap");
  if (kit::Dialog_Info(kit::Exit_Button) == 1 && !qs::Trim_Right(name).empty()) {
    int bitmap = 0;
    kit::WBitmapCreate(bitmap, 600, 480);
    Reselect_Keeping_View(2, bitmap);
    Draw_Scene();
    if (!kit::IGrSaveImage(std::string(qs::Trim_Right(name)))) Show_Error(" Error writing the picture " + name);
    kit::WglSelect(0);
    kit::WBitmapDestroy(bitmap);
  } else {
    kit::WglSelect(0);
  }
  Reselect_Keeping_View(1, S().view_pane);
}

void List_Moments() {
  // A file of this run's own in the temporary folder, not a fixed name in the working directory.
  std::string pattern = (std::filesystem::temp_directory_path() / "orrimex_moments_XXXXXX").string();
  // mkstemp replaces the six X in the string itself and creates the file, so pattern is the real
  // name from here on. The descriptor is closed at once because the list is written through a unit
  // opened by name.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    Show_Error(" Error opening a file for the moment list");
    return;
  }
  ::close(fd);
  int unit = -1;
  qs::Get_Free_Logical_Unit(unit);
  namespace sys = quellix::system;
  if (unit < 0 || sys::Open_Unit(unit, pattern, {sys::File_Status::Replace, sys::File_Action::Write}) != 0) {
    Show_Error(" Error opening the file " + pattern);
    return;
  }
  Write_Moment_List(unit);
  // Closed before the window opens, so that the whole list is in the file when it is shown.
  sys::Close_Unit(unit);
  // Kept for Finish, which removes the lists when the program ends.
  S().moment_lists.push_back(pattern);
  kit::WindowOpenChild(S().child_window, {.Title = "Orrimex Magnetic list"});
  kit::WEditFile(pattern, kit::Edit_View_Only);
}

// Allows one editor at a time. While the name is in Files_Being_Edited the writer refuses to
// replace the file; closing the editor window clears the list in Viewer_Main.
void Edit_File() {
  if (S().file_name.empty() || S().editor_open) return;
  kit::WindowOpenChild(S().editor_window, {.Title = "Edition of file: " + S().file_name});
  kit::WEditFile(S().file_name);
  S().editor_open = true;
  S().child_window = S().editor_window;
  Files_Being_Edited = {S().file_name};
}

// The colour chosen, divided by 256; nothing when the chooser was cancelled.
bool Choose_Colour(Colour& colour) {
  // Packs red into the lowest byte, then green, then blue: 0.5, 0.25 and 0 give 128 + 256 * 64 =
  // 16512. The fourth component of the colour is not touched.
  int rgb = static_cast<int>(colour[0] * 256) + 256 * static_cast<int>(colour[1] * 256) +
            65536 * static_cast<int>(colour[2] * 256);
  kit::WSelectColour(rgb);
  if (kit::Dialog_Info(kit::Exit_Button) != 1 || rgb < 0) return false;
  colour[0] = static_cast<float>(rgb & 255) / 256.0f;
  colour[1] = static_cast<float>((rgb >> 8) & 255) / 256.0f;
  colour[2] = static_cast<float>((rgb >> 16) & 255) / 256.0f;
  return true;
}

// Does nothing when the environment variable read at the start gave no directory. Windows gets the
// compiled help file, and the other systems get the HTML page.
void Open_Manual() {
  if (qs::Trim_Right(S().suite_directory).empty()) return;
  const std::string d(qs::Trim_Right(S().suite_directory));
  const std::string& sep = S().separator;
  kit::WHelpFile(S().system_tag == "WIND" ? d + sep + "Help" + sep + "orrimex.chm"
                                          : d + sep + "Html" + sep + "orrimex.html");
}

// Lets go of the drawing target before the kit is closed, and removes the moment lists this run
// wrote.
void Finish() {
  kit::WglSelect(0);
  for (const auto& f : S().moment_lists) std::remove(f.c_str());
  S().moment_lists.clear();
  Files_Being_Edited.clear();
  kit::Kit_Close();
}

// Returns false when the program is to end.
bool Command(int id) {
  switch (id) {
    case Cmd_Open:
    case Cmd_Open_File: Open_File(); break;
    case Cmd_Close: Close_Scene(); break;
    case Cmd_Save:
    case Cmd_Save_File:
      if (S().file_name.empty()) {
        Save_As();
      } else {
        Save_To(S().file_name);
      }
      break;
    case Cmd_Save_As:
    case Cmd_Save_As_File: Save_As(); break;
    case Cmd_Reload:
      if (!S().file_name.empty()) {
        Read_Asked(nullptr);
        Refresh_All_Dialogs();
      }
      break;
    case Cmd_Symmetry: Show_Viewer_Dialog(Symmetry_Dialog); break;
    case Cmd_Lattice: Show_Viewer_Dialog(Cell_Dialog); break;
    case Cmd_Atoms: Show_Viewer_Dialog(Atom_Dialog); break;
    case Cmd_Bonds: Show_Viewer_Dialog(Bond_Dialog); break;
    case Cmd_K_Vectors: Show_Viewer_Dialog(Magnetic_Phase_Dialog); break;
    case Cmd_Graphics: Show_Viewer_Dialog(Graphics_Dialog); break;
    case Cmd_Box: Show_Viewer_Dialog(Box_Dialog); break;
    case Cmd_Moment_Options: Show_Viewer_Dialog(Moment_Dialog); break;
    case Cmd_Lamp: Show_Viewer_Dialog(Lamp_Dialog); break;
    case Cmd_Axes_Dialog: Show_Viewer_Dialog(Axes_Dialog); break;
    case Cmd_Magnetic_Operators: Show_Viewer_Dialog(Magnetic_Operator_Dialog); break;
    case Cmd_About:
      // Shown modal, whereas Show_Viewer_Dialog opens its dialogs modeless.
      kit::WDialogSelect(About_Dialog);
      kit::WDialogShow(-1, -1, 0, kit::Modal);
      kit::WDialogSelect(View_Panel);
      break;
    case Cmd_Export: Export_Graphics(); break;
    // Here true means go on, the opposite of May_End, hence the negation.
    case Cmd_Exit: return !May_End();
    case Cmd_Edit: Edit_File(); break;
    case Cmd_List_Moments: List_Moments(); break;
    case Cmd_Manual: Open_Manual(); break;
    case Cmd_Background: Choose_Colour(Background_Colour); break;
    case Cmd_Cell_Colour:
      // The flag is raised only when a colour was really chosen; a cancelled chooser leaves the
      // cell alone.
      if (Scene_Cell && Choose_Colour(Scene_Cell->colour)) Cell_Changed = true;
      break;
    case Cmd_Hide_Cell:
      // Hiding keeps the multiple flag, while the two commands that show the cell set both flags.
      if (Scene_Cell) Scene_Cell->hidden = true;
      break;
    case Cmd_Single_Cell:
      if (Scene_Cell) Scene_Cell->hidden = Scene_Cell->multiple = false;
      break;
    case Cmd_Multiple_Cells:
      if (Scene_Cell) {
        Scene_Cell->hidden = false;
        Scene_Cell->multiple = true;
      }
      break;
    case Cmd_Hide_Axes:
      if (Axes_Marker) Axes_Marker->hidden = true;
      break;
    case Cmd_Show_Axes:
      if (Axes_Marker) Axes_Marker->hidden = false;
      break;
    case Cmd_Hide_Atoms:
      // The argument says hidden, so true hides. The page is filled again to bring its Show atom
      // box in line with the scene; the moments have no such box, so their commands refresh
      // nothing.
      Set_Atoms_Display(true);
      Refresh_Atom_Page();
      break;
    case Cmd_Show_Atoms:
      Set_Atoms_Display(false);
      Refresh_Atom_Page();
      break;
    case Cmd_Show_H:
      Set_Hydrogens_Display(false);
      Refresh_Atom_Page();
      break;
    case Cmd_Hide_H:
      Set_Hydrogens_Display(true);
      Refresh_Atom_Page();
      break;
    case Cmd_Hide_Bonds:
      Set_Bonds_Display(true);
      Refresh_Bond_Page();
      break;
    case Cmd_Show_Bonds:
      Set_Bonds_Display(false);
      Refresh_Bond_Page();
      break;
    case Cmd_Hide_Moments: Set_Magnetic_Atoms_Display(true); break;
    case Cmd_Show_Moments: Set_Magnetic_Atoms_Display(false); break;
    default: break;
  }
  return true;
}

// Position 1 rotates, 2 zooms and 3 shifts the view, as Mouse_Moved reads it. Any other number
// falls back to rotating.
void Mouse_Mode_From_Panel() {
  kit::WDialogSelect(View_Panel);
  int selected = 1;
  kit::WDialogGetRadioButton(Panel_Rotate, selected);
  S().mouse_mode = selected >= 1 && selected <= 3 ? selected : 1;
}

// Moves count only after a button went down in the view pane, so a drag begun elsewhere changes
// nothing.
void Mouse_Moved(const kit::Win_Message& m) {
  if (!S().button_down) return;
  const int w = kit::Wgl_Width(), h = kit::Wgl_Height();
  switch (S().mouse_mode) {
    case 1: Rotate_View_Step(Trackball_Point(float(m.X), float(m.Y), float(w), float(h))); break;
    case 2:
      // The factor applies to each move event whatever its distance: ten moves towards larger Y
      // enlarge the view about 1.63 times.
      View_Zoom *= m.Y > S().previous_y ? 1.05f : 0.95f;
      S().previous_y = m.Y;
      break;
    case 3:
      // The vertical difference is taken the other way round from the horizontal one: a drag from
      // (100, 100) to (110, 90) adds 10 to both components.
      View_Pan[0] += m.X - S().previous_x;
      View_Pan[1] += S().previous_y - m.Y;
      S().previous_x = m.X;
      S().previous_y = m.Y;
      break;
    default: break;
  }
}

}  // namespace

// Quotes anywhere in the argument become blanks, and blanks at both ends are then removed. A name
// left empty is returned without an extension, so that it still means no file.
std::string Command_Line_File_Name(std::string_view argument) {
  std::string name(argument);
  for (char& c : name)
    if (c == '"') c = ' ';
  const std::size_t first = name.find_first_not_of(' ');
  // A name of blanks alone has no first character, and substr would throw when given npos.
  name = first == std::string::npos ? std::string() : name.substr(first);
  name = std::string(qs::Trim_Right(name));
  if (name.empty()) return name;
  const std::string upper = qs::Make_Upper_Case(name);
  // The extension is looked for in upper case and anywhere in the name: Quartz.ORX stays as it is,
  // and quartz becomes quartz.orx.
  if (upper.find(".ORX") == std::string::npos && upper.find(".XTD") == std::string::npos) name += ".orx";
  return name;
}

// Turns the view by the step from the last trackball point to p1. Quaternion products do not
// commute, so the order of the two factors is part of the result.
void Rotate_View_Step(const Vec3f& p1) {
  S().increment = Trackball_Rotation(S().trackball_start, p1);
  // Renormalised at each step: rounding would otherwise scale the drawn scene over a long drag.
  View_Orientation = Normalise_Quaternion(Quaternion_Product(S().increment, View_Orientation));
  Set_Rotation_From_Orientation();
  // The start moves along, so that the next step covers only the new movement; otherwise the
  // earlier part of the drag would be applied again.
  S().trackball_start = p1;
}

int Viewer_Main(int argc, char** argv) {
  // Has to come before the command line is read, since this assignment would wipe the file name.
  S() = Viewer_Shell_State{};
  if (argc > 1) S().file_name = Command_Line_File_Name(argv[1]);
  kit::Kit_Init("", argc, argv);
  const int family = kit::Os_Info(kit::Os_Family);
  S().system_tag = family == kit::Os_Windows ? "WIND" : family == kit::Os_Linux ? "LINU" : "MACO";
  S().separator = kit::Os_Separator();
  kit::IOsVariable("TARNVALE", S().suite_directory);
  // The menu, toolbars, panel and dialogs are registered before the window and its panes refer to
  // them by number.
  Register_Viewer_Resources();
  Register_Viewer_Dialogs();
  kit::WindowOpen({.Flags = kit::System_Menu | kit::Min_Button | kit::Max_Button,
                   .Width = 900,
                   .Height = 700,
                   .Menu = Viewer_Menu,
                   .Title = "Orrimex Ver-2.0",
                   .Toolbars = {File_Toolbar, View_Toolbar}});
  // Polyhedra come from the scene file only: the item has no dialog to open.
  kit::WMenuSetState(Cmd_Polyhedra, kit::Item_Enabled, 0);
  // The splash, shown for two seconds while the windows are served.
  {
    const int W = kit::Screen_Info(1), H = kit::Screen_Info(2);
    kit::WDialogLoad(119);
    // Centred on the screen and then lowered by 42: on 1920 by 1080 the position is 718, 368.
    kit::WDialogShow((W - 483) / 2, (H - 427) / 2 + 42, 0, kit::Modeless);
    for (int k = 0; k < 100; ++k) {
      kit::Kit_Pump();
      ::usleep(20000);
    }
    kit::WDialogSelect(119);
    kit::WDialogHide();
  }
  // Fills in both panes; Select_View_Target and the test on mouse clicks depend on view_pane.
  kit::WindowSplit(2, S().panel_pane, S().view_pane, 1024, 1024, View_Panel, 0, 170);
  Load_Viewer_Dialogs();
  kit::WDialogSelect(View_Panel);
  kit::WDialogPutRadioButton(Panel_Rotate);
  kit::WDialogPutCheckBox(Panel_Continuous, 0);
  for (int kind : {kit::Mouse_Button_Up, kit::Mouse_Move, kit::Field_Changed}) kit::Event_Enable(kind, true);
  Select_View_Target();
  // The scene at the start counts as saved, so a run without a file asks about saving only if
  // something was changed.
  Remember_Saved_Scene();
  if (!S().file_name.empty()) {
    Read_Asked(&View_Orientation);
    Set_Rotation_From_Orientation();
  }
  Refresh_All_Dialogs();
  Draw_Scene();

  while (true) {
    int kind = 0;
    kit::Win_Message m;
    // Polling comes back with kind 0 when no event is waiting, and the file is then read again.
    // Waiting leaves the program idle until there is something to do.
    if (S().continuous) {
      kit::Event_Poll(kind, m);
    } else {
      kit::Event_Wait(kind, m);
    }
    bool go_on = true;
    switch (kind) {
      case 0:  // nothing waiting, in continuous reading
        if (!S().file_name.empty()) {
          Read_Scene_File(S().file_name, nullptr, true);
          Remember_Saved_Scene();
          // Reads all six limits from the dialog whichever field is named, so the box fields set
          // the box again after each reading.
          Dialog_Field_Changed(Box_Dialog, 1015);  // the box of dialog 103 again
          Show_File_Name("READ CONTINUOUS");
        }
        break;
      case kit::Menu_Select: go_on = Command(m.Command_Value); break;
      case kit::Push_Button:
        if (m.Command_Value == Panel_Reset_Pan) {
          View_Pan = {0, 0};
        } else if (m.Command_Value == kit::Id_Help) {
          Open_Manual();
        } else if (m.Command_Value == kit::Id_Cancel && m.Window_Id != View_Panel) {
          kit::WDialogSelect(m.Window_Id);
          kit::WDialogHide();
          kit::WDialogSelect(View_Panel);
        } else if (m.Command_Value == kit::Id_OK) {
          Dialog_OK(m.Window_Id);
        } else {
          Dialog_Button(m.Window_Id, m.Command_Value);
        }
        break;
      case kit::Field_Changed:
        if (m.Window_Id == View_Panel) {
          kit::WDialogSelect(View_Panel);
          int state = 0;
          kit::WDialogGetCheckBox(Panel_Continuous, state);
          S().continuous = state != 0;
          // Puts the file name back over the text that continuous reading shows in its place.
          if (!S().continuous) Show_File_Name(S().file_name);
          Mouse_Mode_From_Panel();
        } else {
          Dialog_Field_Changed(m.Window_Id, m.Command_Value);
        }
        break;
      case kit::Mouse_Button_Down:
        // A click outside the view pane starts no drag.
        if (m.Window_Id != S().view_pane) break;
        Mouse_Mode_From_Panel();
        // Simpler shapes are drawn while the drag lasts; releasing the button brings the detailed
        // ones back.
        Set_Fast_Primitives();
        S().trackball_start =
            Trackball_Point(float(m.X), float(m.Y), float(kit::Wgl_Width()), float(kit::Wgl_Height()));
        S().previous_x = m.X;
        S().previous_y = m.Y;
        S().button_down = true;
        break;
      case kit::Mouse_Button_Up:
        // A release without a drag begun in the pane is ignored, as the primitives were not
        // switched.
        if (!S().button_down) break;
        S().button_down = false;
        Set_Detailed_Primitives();
        break;
      case kit::Mouse_Move: Mouse_Moved(m); break;
      case kit::Close_Request:
        // Window 0 is the main window, whose closing may be refused; other windows close without a
        // question.
        if (m.Window_Id == 0) {
          go_on = !May_End();
        } else {
          kit::WindowCloseChild(m.Window_Id);
          // Closing the editor lets the scene file be written again and another editor be opened.
          if (m.Window_Id == S().editor_window) {
            S().editor_open = false;
            Files_Being_Edited.clear();
          }
        }
        break;
      default: break;
    }
    // Leaves before drawing, as the program is about to close the kit.
    if (!go_on) break;
    if (kit::Wgl_Ready()) Draw_Scene();
  }
  Finish();
  return 0;
}

}  // namespace orrimex
