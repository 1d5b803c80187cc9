// The main routine of the window build and its event loop.
#include "window/window_main.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

#include "editor.h"
#include "events.h"
#include "graphics.h"
#include "graphics_units.h"
#include "kit_types.h"
#include "menus.h"
#include "os_calls.h"
#include "model/pcr_model.h"
#include "presentation.h"
#include "resources.h"
#include "pcr/control_header.h"
#include "base/screen_messages.h"
#include "driver/sequential_mode.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "window/live_plot_window.h"
#include "window/run_start.h"
#include "window/window_messages.h"
#include "window/window_state.h"
#include "windows.h"
#include "model/pcr_codes.h"
#include "system/paths.h"

namespace tarnvale::window {
namespace {

namespace sys = quellix::system;
namespace fs = std::filesystem;

// A blank directory stays blank, so that joining a name to it gives a relative name and not one at
// the root. Otherwise exactly one separator ends the result: "/data " and "/data/" both give
// "/data/", which lets callers join names by plain concatenation.
std::string With_Separator(std::string directory) {
  directory = std::string(quellix::strings::Trim_Right(directory));
  if (!directory.empty() && directory.back() != Window_State.Dir_Separator[0]) directory += Window_State.Dir_Separator;
  return directory;
}

// The error_code form keeps a failing query, such as one on an unreadable directory, from
// throwing; it then counts as not found.
bool Exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::exists(name, ec);
}

// A single quote mark is both the first and the last one found, so the text then comes back
// unchanged, as it does with none.
std::string Without_Quotes(const std::string& text) {
  const std::size_t a = text.find('"');
  const std::size_t b = text.rfind('"');
  if (a != std::string::npos && b != a) return text.substr(a + 1, b - a - 1);
  return text;
}

// The mode and the two check marks change together here, so that the menu shows what Start_Run
// will do. Any nonzero mode counts as sequential.
void Set_Mode(int mode) {
  Shell_Modes.Sequential = mode;
  kit::WMenuSetState(Menu_Sequential, kit::Item_Checked, mode != 0 ? 1 : 0);
  kit::WMenuSetState(Menu_Normal, kit::Item_Checked, mode != 0 ? 0 : 1);
}

// The outcome is kept in Last_Directory_Open, which the reading at start-up, Save_Last_Directory
// and Shut_Down test before they touch the unit. A failed open is not reported; the directory is
// then simply not saved.
void Open_Last_Directory(sys::File_Status status) {
  sys::Open_Options options;
  options.status = status;
  options.action = sys::File_Action::Read_Write;
  Window_State.Last_Directory_Open =
      sys::Open_Unit(Last_Directory_Unit, Window_State.Last_Directory_Path, options) == 0;
}

// The window-size key of the dimensions file: the first line holding "shorten" ends the scan;
// with a "=" the real after it is the factor (0.7 when it cannot be read).
void Read_Window_Size_Key() {
  // Without the file the factor stays at the default that Start_Up_Settings has set just before.
  if (!Exists(Window_State.Dimensions_Path)) return;
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  if (sys::Open_Unit(Window_Size_Unit, Window_State.Dimensions_Path, options) != 0) return;
  std::string line;
  while (sys::Read_Record(Window_Size_Unit, line) == 0) {
    if (line.find("shorten") == std::string::npos) continue;
    const std::size_t eq = line.find('=');
    if (eq != std::string::npos) {
      float factor = 0.7f;
      // The default is set again after a failed read, which may have touched the variable, and
      // after an infinity or a NaN, which would spoil the window size. "shorten = 0.5" gives 0.5
      // and "shorten = abc" gives 0.7.
      if (sys::Read_List(line.substr(eq + 1), factor) != 0 || !std::isfinite(factor)) factor = 0.7f;
      Window_State.Window_Size_Factor = factor;
    }
    break;
  }
  sys::Close_Unit(Window_Size_Unit);
}

// Probe of the command line's control file: "NPATT" in the first ten lines sets the
// multi-pattern form; a job code of magnitude 2 or 3 on the line after "!Job" names the data
// file by the file code.
void Probe_Command_Line_File(const std::string& code) {
  // The form is cleared first, so a file that cannot be opened leaves it false; Command_Line_Start
  // then still goes on to the data file.
  Shell_Modes.Multi_Pattern_Form = false;
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  if (sys::Open_Unit(Header_Probe_Unit, code + ".pcr", options) != 0) {
    Show_Error_Message_Box("! Error opening the " + code + ".pcr" + " file !");
    return;
  }
  const Control_Header h =
      Probe_Control_Header([](std::string& line) { return sys::Read_Record(Header_Probe_Unit, line) == 0; });
  sys::Close_Unit(Header_Probe_Unit);
  if (h.multi_pattern) Shell_Modes.Multi_Pattern_Form = true;
  if (h.job_read && (h.job == Job_Xray_Calc || h.job == -Job_Xray_Calc || h.job == Job_Neutron_Calc ||
                     h.job == Job_Neutron_TOF_Calc)) {
    // Setting the multi-pattern form as well makes Command_Line_Start pass over its search for a
    // data file, so no chooser opens for these jobs.
    Data_File(1) = code;
    Shell_Modes.Multi_Pattern_Form = true;
  }
}

// The zoom rectangle of the plot pane, in its graphics units.
struct Zoom_Drag {
  bool dragging = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

void Redraw_Plot() {
  Setup_Plot_Frame();
  Draw_Live_Plot(true);
}

// Move and release events are enabled for the length of the drag and disabled again by
// Zoom_Release. Both corners start at the press point, so the first rectangle has no size, and the
// plot mode set here stays in force for the moves.
void Zoom_Press(Zoom_Drag& z, const kit::Win_Message& m) {
  kit::Event_Enable(kit::Mouse_Move, true);
  kit::Event_Enable(kit::Mouse_Button_Up, true);
  kit::IGrColour("Red");
  z.x0 = z.x1 = m.GX;
  z.y0 = z.y1 = m.GY;
  kit::Plot_Mode(3);
  kit::Fill_Style(0);
  kit::IGrRectangle(z.x0, z.y0, z.x1, z.y1);
  z.dragging = true;
}

void Zoom_Move(Zoom_Drag& z, const kit::Win_Message& m) {
  kit::Window_Select(Window_State.Plot_Pane);
  // The previous rectangle is drawn a second time before the new one, so x1 and y1 must hold the
  // corner drawn last until both calls are done.
  kit::IGrRectangle(z.x0, z.y0, z.x1, z.y1);
  kit::IGrRectangle(z.x0, z.y0, m.GX, m.GY);
  z.x1 = m.GX;
  z.y1 = m.GY;
}

void Zoom_Release(Zoom_Drag& z, const kit::Win_Message& m) {
  kit::Event_Enable(kit::Mouse_Move, false);
  kit::Event_Enable(kit::Mouse_Button_Up, false);
  kit::Window_Select(Window_State.Plot_Pane);
  kit::Fill_Style(0);
  // The last rectangle of the drag is repeated while the drag's plot mode still holds; the final
  // one is drawn after the mode is back to 0.
  kit::IGrRectangle(z.x0, z.y0, z.x1, z.y1);
  kit::Plot_Mode(0);
  kit::IGrRectangle(z.x0, z.y0, m.GX, m.GY);
  z.x1 = m.GX;
  z.y1 = m.GY;
  z.dragging = false;
  // A click without a real drag leaves the limits alone. Both sides must be within 0.001 for that:
  // a rectangle 0.2 wide and 0.0005 high still zooms.
  if (std::abs(z.x1 - z.x0) <= 0.001f && std::abs(z.y1 - z.y0) <= 0.001f) return;
  // The pane's graphics units run 0 to 1; the plot's units are those of the frame.
  kit::Pg_Area(0.15f, 0.15f, 0.85f, 0.85f);
  // These units come from the limits still in force, so they must be set and both corners
  // converted before the limits below are overwritten. With Ymin 0, Ymax 100 and Margin 8, the
  // vertical axis runs from -24 to 108.
  kit::IPgUnits(
      Live_Plot_State.Plot_Limits.Xmin, Live_Plot_State.Plot_Limits.Ymin - 3.0f * Live_Plot_State.Plot_Limits.Margin,
      Live_Plot_State.Plot_Limits.Xmax, Live_Plot_State.Plot_Limits.Ymax + Live_Plot_State.Plot_Limits.Margin);
  double ax, ay, bx, by;
  kit::Graphics_To_Pg(z.x0, z.y0, ax, ay);
  kit::Graphics_To_Pg(z.x1, z.y1, bx, by);
  // Taking the smaller and the larger value lets the user drag in any direction and keeps each
  // minimum at or below its maximum.
  Live_Plot_State.Plot_Limits.Xmin = static_cast<float>(std::min(ax, bx));
  Live_Plot_State.Plot_Limits.Xmax = static_cast<float>(std::max(ax, bx));
  Live_Plot_State.Plot_Limits.Ymin = static_cast<float>(std::min(ay, by));
  Live_Plot_State.Plot_Limits.Ymax = static_cast<float>(std::max(ay, by));
  // The margin follows the new height: a zoom to 20 to 70 gives 0.08 * 50 = 4.
  Live_Plot_State.Plot_Limits.Margin = 0.08f * (Live_Plot_State.Plot_Limits.Ymax - Live_Plot_State.Plot_Limits.Ymin);
  Redraw_Plot();
}

}  // namespace

std::string Control_File_Argument(const std::string& argument) {
  std::string name = Without_Quotes(argument);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    // Three characters after the last dot are compared, so "lab6.pcr" followed by blanks also
    // gives "lab6", while "run.2" keeps its ending.
    const std::string ext = name.substr(dot + 1, 3);
    if (ext == "pcr" || ext == "PCR" || ext == "Pcr" || ext == "PCr") name.resize(dot);
  }
  return name;
}

// The order matters: the platform tag chooses the environment variable and the file name, the
// separator must be known before With_Separator is called, and the factor needs its default before
// the dimensions file is read.
void Start_Up_Settings(int argument_count) {
  Message_Unit = 6;
  Window_State.Sequential_Arguments.clear();
  for (std::string& ext : Shell_Files.Data_Extensions) ext.clear();
  Window_State.Window_Size_Factor = 0.7f;
  if (kit::Os_Info(kit::Os_Kind) == kit::Os_Windows) {
    Run_Place.Platform_Tag = "WIND";
    Run_Place.Platform_Code = "WIN";
  } else if (kit::Os_Info(kit::Os_Family) == kit::Os_Linux) {
    Run_Place.Platform_Tag = "UNIX";
    Run_Place.Platform_Code = "LIN";
  } else {
    Run_Place.Platform_Tag = "UNIX";
    Run_Place.Platform_Code = "MAC";
  }
  Window_State.Dir_Separator = kit::Os_Separator();
  std::string suite;
  kit::IOsVariable(Run_Place.Platform_Tag == "WIND" ? "TARNVALE" : "HOME", suite);
  Window_State.Suite_Directory = With_Separator(suite.substr(0, 512));
  Window_State.Last_Directory_Path =
      Window_State.Suite_Directory + (Run_Place.Platform_Tag == "WIND" ? "tarnvale.dir" : ".tarnvale_dir");
  Window_State.Dimensions_Path = Window_State.Suite_Directory + "tarnvale.dim";
  Read_Window_Size_Key();

  if (argument_count >= 1) {
    std::string cwd;
    kit::IOsDirName(cwd);
    Run_Place.Directory = With_Separator(cwd);
    // The stored directory is not wanted here, since the working directory takes its place; the
    // file is emptied and waits for Save_Last_Directory.
    Open_Last_Directory(sys::File_Status::Replace);
  } else {
    Run_Place.Directory.clear();
    if (Exists(Window_State.Last_Directory_Path)) {
      Open_Last_Directory(sys::File_Status::Old);
      std::string line;
      if (Window_State.Last_Directory_Open && sys::Read_Record(Last_Directory_Unit, line) == 0)
        Run_Place.Directory = With_Separator(std::string(quellix::strings::Trim_Blanks(line)));
    } else {
      Open_Last_Directory(sys::File_Status::New);
    }
  }
  std::error_code ec;
  // A stored directory that no longer exists is not entered, and the process stays where it was
  // started.
  if (!quellix::strings::Trim_Right(Run_Place.Directory).empty() &&
      fs::is_directory(std::string(quellix::strings::Trim_Right(Run_Place.Directory)), ec))
    kit::IOsDirChange(std::string(quellix::strings::Trim_Right(Run_Place.Directory)));
}

// The item numbers are the command values that Run_Event_Loop switches on, so a new entry needs a
// case there too. Registration comes before Open_Main_Window, which asks for the menu by its
// number.
void Register_Window_Resources() {
  kit::Menu_Resource menu;
  menu.Id = Main_Menu;
  menu.Entries = {
      {Menu_Load, "Load", "Load PCR File"},
      {Menu_Edit_PCR, "Edit PCR", ""},
      {Menu_Mode, "Mode", "", {{Menu_Sequential, "Sequential", ""}, {Menu_Normal, "Normal", "Normal Operation"}}},
      {Menu_Run, "Run", "Execute Tarnvale Program"},
      {Menu_Exit, "Exit", "Quit of the Program"}};
  kit::Register_Menu(menu);
  Register_Sequential_Dialog();
}

void Open_Main_Window() {
  // The size in pixels is kept within what an int holds, whatever factor the key gave.
  auto scaled = [](int screen) {
    // The product is clamped as a double because converting an out-of-range value to int is
    // undefined. A screen 1920 wide at 0.7 gives 1344; a zero or negative result is raised to 1
    // below.
    const double v = std::clamp(screen * static_cast<double>(Window_State.Window_Size_Factor), -1.0e6, 1.0e6);
    return static_cast<int>(std::lround(v));
  };
  const int width = scaled(kit::Screen_Info(1));
  const int height = scaled(kit::Screen_Info(2));
  kit::Window_Spec spec;
  spec.Flags = kit::System_Menu | kit::Min_Button | kit::Max_Button;
  spec.Width = std::max(width, 1);
  spec.Height = std::max(height, 1);
  spec.Menu = Main_Menu;
  spec.Title = "Tarnvale Program";
  kit::WindowOpen(spec);
  kit::WMenu(Main_Menu);
  kit::WindowSplit(1, Window_State.Text_Pane, Window_State.Plot_Pane, 1024, 1024);
  if (Window_State.Text_Pane >= 1) {
    kit::Window_Select(Window_State.Text_Pane);
    // Append_Text_Pane_Line writes the run's lines into this editor, so it has to be open before
    // the first run starts.
    kit::WEditFile("", kit::Edit_No_File_Menu | kit::Edit_No_Menu | kit::Edit_View_Only, 4);
  }
  // The check marks belong to the menu, so this follows its installation; Command_Line_Start may
  // switch to sequential afterwards.
  Set_Mode(0);
  Data_File(1).clear();
  Data_Ext(1).clear();
}

// A whole run or series is carried out before this returns, and the event loop starts after that.
// File_Loaded is set at the end, so the plot pane's mouse handling and Edit PCR become available
// once the run is over.
void Command_Line_Start(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  const std::string& first = arguments[0];
  std::string head = first.substr(0, 3);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Three letters decide, in either case: "SEQ", "cyc" and "sequential" all start a series.
  if (head == "cyc" || head == "seq") {
    std::string line;
    // The keyword itself is dropped and the rest joined by single blanks: seq, a, 1, 10 becomes "a
    // 1 10".
    for (std::size_t i = 1; i < arguments.size(); ++i) {
      if (i > 1) line += ' ';
      line += std::string(quellix::strings::Trim_Right(arguments[i]));
    }
    Window_State.Sequential_Arguments = std::string(quellix::strings::Trim_Blanks(line));
    Set_Mode(1);
    if (Window_State.Sequential_Arguments.find("multi_pattern") != std::string::npos)
      Shell_Modes.Multi_Pattern_Form = true;
    // Run_Series takes its line by a non-const reference, so it gets a copy and the stored
    // arguments stay as given.
    std::string argument_line = Window_State.Sequential_Arguments;
    Run_Series(argument_line);
    Live_Plot_State.Plot_Reset_Pending = true;
    Window_State.File_Loaded = true;
    return;
  }

  // A relative name is taken from the working directory; an absolute one stands as it is.
  const std::string given = Without_Quotes(first);
  const bool absolute = !given.empty() && given[0] == Window_State.Dir_Separator[0];
  std::string name;
  // Run_Place.Directory ends with its separator, so the names join directly: "/data/" and
  // "lab6/run.pcr" give the directory "/data/lab6/" and the name "run.pcr". The joined path is a
  // separate string, so overwriting the directory does not disturb it.
  Split_Path(absolute ? given : std::string(quellix::strings::Trim_Right(Run_Place.Directory)) + given, name,
             Run_Place.Directory);
  // The directory is entered before the probe, which opens the control file by its bare name.
  if (!quellix::strings::Trim_Right(Run_Place.Directory).empty())
    kit::IOsDirChange(std::string(quellix::strings::Trim_Right(Run_Place.Directory)));
  Shell_Files.Names[1] = Control_File_Argument(name);
  const std::string code = Shell_Files.Names[1];
  Probe_Command_Line_File(code);

  if (!Shell_Modes.Multi_Pattern_Form) {
    bool settled = false;
    if (arguments.size() >= 2) {
      const std::string data(quellix::strings::Trim_Blanks(Without_Quotes(arguments[1])));
      const std::size_t dot = data.rfind('.');
      if (dot != std::string::npos) {
        Data_File(1) = data.substr(0, dot);
        // The extension keeps its dot and at most five characters after it: "lab6.xy" splits into
        // "lab6" and ".xy". A name without a dot gets ".dat".
        Data_Ext(1) = data.substr(dot, 6);
      } else {
        Data_File(1) = data;
        Data_Ext(1) = ".dat";
      }
      // A file of the same name ending in ".int" is accepted too; with neither present,
      // Find_Data_File takes over.
      settled = !Data_File(1).empty() && (Exists(Data_File(1) + Data_Ext(1)) || Exists(Data_File(1) + ".int"));
    }
    // A chooser cancelled here leaves the data file blank, and the run starts all the same.
    if (!settled) (void)Find_Data_File();
  }
  Set_Mode(0);
  Start_Run();
  Window_State.File_Loaded = true;
}

void Save_Last_Directory() {
  if (!Window_State.Last_Directory_Open) return;
  sys::Close_Unit(Last_Directory_Unit);
  // Reopening with Replace discards the old lines, so a shorter path leaves nothing of a longer
  // one behind. The unit stays open afterwards for the next save.
  Open_Last_Directory(sys::File_Status::Replace);
  if (!Window_State.Last_Directory_Open) return;
  sys::Write_Record(Last_Directory_Unit, std::string(quellix::strings::Trim_Right(Run_Place.Directory)));
  sys::Write_Record(Last_Directory_Unit, std::string(quellix::strings::Trim_Right(Shell_Files.Names[1])));
  // Flushed at once, so that the two lines are in the file even if the run that follows ends the
  // program.
  sys::Flush_Unit(Last_Directory_Unit);
}

void Start_Editor() {
  if (!Window_State.File_Loaded) return;
  const std::string file = std::string(quellix::strings::Trim_Right(Shell_Files.Names[1])) + ".pcr";
  // The editor as every starter of the suite finds it: in the suite directory (TARNVALE, else the
  // install or build tree this program belongs to) or its bin/ folder, else on the search path.
  const std::string suite = quellix::system::Suite_Directory_For_Starts("bin/tarnwin");
  const std::string program = quellix::system::Suite_Program_Path(suite, "morvo");
  const std::string missing = quellix::system::Suite_Program_Missing(suite, "morvo");
  if (!missing.empty()) {
    Show_Error_Message_Box("! The control-file editor cannot be started. " + missing + " !");
    return;
  }
  if (kit::IOsCommand(std::vector<std::string>{program, quellix::system::Program_File_Argument(file)}, 0) != 0)
    Show_Error_Message_Box("! The control-file editor " + program + " could not be started !");
}

// Runs are carried out inside the menu cases, so the loop stands still until they return.
// Exit_Asked is tested before the wait; otherwise the program would need one more event before it
// could end.
void Run_Event_Loop() {
  Zoom_Drag zoom;
  for (;;) {
    // Exit chosen during a run ends the program once the run has finished.
    if (Window_State.Exit_Asked) return;
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    switch (kind) {
      case kit::Menu_Select:
        switch (m.Command_Value) {
          case Menu_Load:
            if (Shell_Modes.Sequential != 0) {
              // A blank line makes Run_Series open its options dialog, so arguments left from the
              // command line are not used again.
              Window_State.Sequential_Arguments.clear();
              std::string line;
              Run_Series(line);
              Live_Plot_State.Plot_Reset_Pending = true;
              Window_State.File_Loaded = true;
            } else if (Choose_Control_File() == 0) {
              Start_Run();
              Window_State.File_Loaded = true;
            }
            break;
          case Menu_Run:
            // Saved before the run, because an exception in the run can end the program without
            // reaching Shut_Down.
            Save_Last_Directory();
            Start_Run();
            break;
          case Menu_Exit: return;
          case Menu_Sequential: Set_Mode(1); break;
          case Menu_Normal: Set_Mode(0); break;
          case Menu_Edit_PCR: Start_Editor(); break;
          default: break;
        }
        break;
      case kit::Mouse_Button_Down:
        if (Window_State.Plot_Pane >= 1 && Window_State.File_Loaded) {
          kit::Window_Select(Window_State.Plot_Pane);
          if (m.Command_Value == kit::Left_Button) {
            Zoom_Press(zoom, m);
          } else if (m.Command_Value == kit::Right_Button) {
            Reset_Plot_Limits();
            Redraw_Plot();
          }
        }
        break;
      case kit::Mouse_Move:
        if (zoom.dragging && Window_State.File_Loaded) Zoom_Move(zoom, m);
        break;
      case kit::Mouse_Button_Up:
        if (Window_State.Plot_Pane >= 1 && Window_State.File_Loaded && m.Command_Value == kit::Left_Button &&
            zoom.dragging)
          Zoom_Release(zoom, m);
        break;
      case kit::Expose:
        // A repaint copies the stored bitmap back and does not draw the plot anew; a handle of 0
        // means there is none to copy.
        if (Window_State.Plot_Pane >= 1 && Window_State.File_Loaded && Live_Plot_State.Plot_Bitmap != 0) {
          kit::Window_Select(Window_State.Plot_Pane);
          kit::WBitmapPut(Live_Plot_State.Plot_Bitmap, 0, 0, 0);
        }
        break;
      case kit::Resize:
        // A pane in which no run has drawn yet has no plot to fit to its new size.
        if (Window_State.Plot_Pane >= 1 && Window_State.File_Loaded && Live_Plot_State.Plot_Initialised) Redraw_Plot();
        break;
      case kit::Close_Request: return;
      default: break;
    }
  }
}

// Save_Last_Directory leaves its unit open, hence the close here. The kit is closed last.
void Shut_Down() {
  if (Window_State.Last_Directory_Open) {
    Save_Last_Directory();
    sys::Close_Unit(Last_Directory_Unit);
    Window_State.Last_Directory_Open = false;
  }
  kit::Kit_Close();
}

int Window_Main_Program(int argc, char** argv) {
  Register_Window_Resources();
  // The kit is started before it is asked for the platform and the argument count.
  kit::Kit_Init("", argc, argv);
  const int count = kit::Os_Info(kit::Os_Argument_Count);
  Start_Up_Settings(count);
  Open_Main_Window();
  // The window forms need the text pane, and the command-line start needs the forms: its run
  // already writes lines, shows boxes and draws the plot.
  Install_Window_Forms();
  Set_Sequential_Options_Dialog(Get_Sequential_Options);
  if (count >= 1) {
    std::vector<std::string> arguments;
    // The count leaves out the program name, so the arguments run from 1 to count inclusive and
    // the first one lands at index 0.
    for (int i = 1; i <= count; ++i) arguments.push_back(kit::Command_Argument(i));
    Command_Line_Start(arguments);
  }
  Run_Event_Loop();
  Shut_Down();
  return 1;
}

}  // namespace tarnvale::window
