// Control-file choice, data-file search, the sequential options dialog and the run start of the
// window build.
#include "window/run_start.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "choosers.h"
#include "dialogs.h"
#include "events.h"
#include "graphics.h"
#include "kit_types.h"
#include "menus.h"
#include "message_box.h"
#include "model/pcr_model.h"
#include "resources.h"
#include "pcr/control_header.h"
#include "cycle/r_factors.h"
#include "driver/run_refinement.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "base/stop_file_and_clocks.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "window/live_plot_window.h"
#include "window/window_state.h"
#include "windows.h"
#include "model/pcr_codes.h"

namespace tarnvale::window {
namespace {

namespace sys = quellix::system;

// Takes the user from choosing a control file and its data to a finished run, and keeps the
// window's menus in step while the run goes on. The choosers fill the shared file names,
// extension, directory and mode flags, which must be settled before Start_Run reads the mode.
// Start_Run then takes the sequential or the single path, and both go through Run_Answering_Exit,
// which marks the run as going. Only while that mark stands does Take_Exit_During_Run turn an exit
// request into a request to finish. Installed launchers, held in function-local statics, replace
// the built-in runs.
Run_Launcher& Launcher() {
  static Run_Launcher launcher;
  return launcher;
}

// Being a local static, it is constructed on first use, so a launcher can be installed at any
// point of start-up.
Series_Launcher& Series() {
  static Series_Launcher launcher;
  return launcher;
}

// The error_code form reports a failed lookup as false and not as an exception. A directory of
// that name does not count as a file.
bool Exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// The control-file and data-file choosers (must exist, default extension, directory change).
constexpr int Chooser_Flags = kit::Must_Exist | kit::Append_Extension | kit::Dir_Change;

// Reads the exit state of the dialog closed last, so call it directly after the chooser, before
// another dialog opens.
bool Chooser_Accepted() { return kit::Dialog_Info(kit::Exit_Button) == 1; }

}  // namespace

// Replaces the previous launcher; setting an empty one brings the built-in run back.
void Set_Run_Launcher(Run_Launcher launcher) { Launcher() = std::move(launcher); }
void Set_Series_Launcher(Series_Launcher launcher) { Series() = std::move(launcher); }

// The line goes by reference, so the runner may change it; a caller that needs the original passes
// a copy, as Start_Run does. Capturing the reference is sound because the run ends before this
// returns.
void Run_Series(std::string& argument_line) {
  Run_Answering_Exit([&argument_line] {
    if (Series()) {
      Series()(argument_line);
    } else {
      Run_Sequential_Mode(argument_line);
    }
  });
}

// The outermost call owns the run state. A nested call, say from a launcher that starts a run
// itself, only runs its function, so it cannot enable the menus or clear the flags while the outer
// run is still going.
void Run_Answering_Exit(const std::function<void()>& run) {
  if (Window_State.Run_Going) {
    run();
    return;
  }
  // The pop-up Mode is greyed itself, not only its two items.
  static constexpr int Off_During_Run[] = {Menu_Load, Menu_Edit_PCR, Menu_Mode, Menu_Sequential, Menu_Normal, Menu_Run};
  Window_State.Run_Going = true;
  // Cleared before the run so that an old request does not stop it at once, and again afterwards
  // so that none is left over. Exit_Asked is left alone, so a wish to leave the program outlasts
  // the run.
  Finish_Asked_By_User = false;
  for (int item : Off_During_Run) kit::WMenuSetState(item, kit::Item_Enabled, 0);
  Run_Guarded(run);
  // Must cover the same items as the loop before the run, which is why both walk one table.
  for (int item : Off_During_Run) kit::WMenuSetState(item, kit::Item_Enabled, 1);
  Window_State.Run_Going = false;
  Finish_Asked_By_User = false;
}

// Meant to be called repeatedly during a run. Once an exit has been noted it returns at once, so
// the message appears a single time.
void Take_Exit_During_Run() {
  if (!Window_State.Run_Going || Window_State.Exit_Asked) return;
  kit::Win_Message m;
  // The close request is looked for only when no Exit choice was waiting, so one call takes at
  // most one of the two.
  if (!kit::Event_Take(kit::Menu_Select, Menu_Exit, m) && !kit::Event_Take(kit::Close_Request, -1, m)) return;
  Window_State.Exit_Asked = true;
  Finish_Asked_By_User = true;
  Write_Screen_Message(" => Exit chosen: the run finishes after the cycle in hand, then the program ends");
}

// The directory keeps its trailing separator: with '/' as separator, "/data/si.pcr" gives "/data/"
// and "si.pcr". A path without one clears the directory. The outputs are written while path is
// still being read, so neither may be the same string as path.
void Split_Path(const std::string& path, std::string& name, std::string& directory) {
  const std::size_t cut = path.find_last_of(Window_State.Dir_Separator);
  if (cut == std::string::npos) {
    directory.clear();
    name = std::string(quellix::strings::Trim_Right(path));
  } else {
    directory = path.substr(0, cut + 1);
    name = std::string(quellix::strings::Trim_Right(path.substr(cut + 1)));
  }
}

void Write_Run_Banner() {
  Write_Screen_Message(" ");
  Write_Screen_Message("  **********************************************************");
  Write_Screen_Message("  ** PROGRAM Tarnvale.2k (Version 6.20 - Jan. 2018 - KVR) **");
  Write_Screen_Message("  **********************************************************");
  Write_Screen_Message("                  M U L T I -- P A T T E R N                ");
  Write_Screen_Message("       Rietveld, Profile Matching & Integrated Intensity");
  Write_Screen_Message("           Refinement of X-ray and/or Neutron Data");
  // Any other combination of tag and code gets no platform line.
  if (Run_Place.Platform_Tag == "WIND") {
    Write_Screen_Message("              (Multi_Pattern: Windows-version)");
  } else if (Run_Place.Platform_Tag == "UNIX" && Run_Place.Platform_Code == "LIN") {
    Write_Screen_Message("              (Multi_Pattern:  Linux-version)");
  } else if (Run_Place.Platform_Tag == "UNIX" && Run_Place.Platform_Code == "MAC") {
    Write_Screen_Message("              (Multi_Pattern:  MAC OS-version)");
  }
  Write_Screen_Message(" ");
}

void Start_Run() {
  if (Window_State.Plot_Pane >= 1) {
    kit::Window_Select(Window_State.Plot_Pane);
    kit::Clear_Area();
  }
  if (Shell_Modes.Sequential != 0) {
    // The flag is only ever raised here; arguments without the word leave it as it was.
    if (Window_State.Sequential_Arguments.find("multi_pattern") != std::string::npos)
      Shell_Modes.Multi_Pattern_Form = true;
    // A copy, because Run_Series may alter its line and the stored arguments must serve the next
    // run too.
    std::string line = Window_State.Sequential_Arguments;
    Run_Series(line);
  } else {
    Write_Run_Banner();
    Series_State.Processed_File_Count = 0;
    // Only this run's figures are shown at its end.
    Pattern_Statistics = Pattern_Statistics_Type{};
    // The statistics are cleared before this call and printed after it, so the factors shown at
    // the end belong to this run.
    Run_Answering_Exit([] {
      if (Launcher()) {
        Launcher()();
      } else {
        Run_Refinement(0, 1);
      }
    });
    Write_Agreement_Factors();
  }
  // Raised after the run on both paths, so the next plot update takes its limits from the data
  // then loaded.
  Live_Plot_State.Plot_Reset_Pending = true;
}

void Write_Agreement_Factors() {
  // The figures of the summary file, for every pattern the run's statistics cover.
  for (int n = 1; n <= std::min(PCR.NPATT, 80); ++n) {
    const Agreement_Factors& all = Pattern_Statistics.All[n];
    // A pattern with no observations counted has no meaningful factors and gets no line.
    if (all.N <= 0) continue;
    Write_Screen_Message(sys::Write_Format("(A,I3,4(A,F8.2))", " => Pattern#", n, "  Rp: ", all.Rp, "  Rwp: ", all.Rwp,
                                           "  Rexp: ", all.Rexp, "  Chi2: ", all.Chi2));
  }
}

// Returns whether the job was read, not whether the whole head was: a missing title alone shows
// the message but still gives true. Both outputs are set first, so they are defined on each
// return.
bool Read_Control_File_Head(const std::string& name, int& job, bool& multi_pattern) {
  multi_pattern = false;
  job = 0;
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  if (sys::Open_Unit(Header_Probe_Unit, name, options) != 0) {
    Show_Error_Message_Box("! error opening the " + name + " file !");
    return false;
  }
  const Control_Header h =
      Read_Control_Header([](std::string& line) { return sys::Read_Record(Header_Probe_Unit, line) == 0; });
  // Closed as soon as the head is taken, which frees the probe unit for the next file.
  sys::Close_Unit(Header_Probe_Unit);
  if (!h.title_read || !h.job_read) Show_Error_Message_Box("! Error reading the " + name + " file !");
  multi_pattern = h.multi_pattern;
  job = h.job;
  return h.job_read;
}

// Returns 0 when control file and data are settled and -1 when the user backs out. Sequential mode
// and the old data file are dropped before the chooser opens, so a cancelled choice clears them
// too.
int Choose_Control_File() {
  Shell_Modes.Sequential = 0;
  Data_File(1).clear();
  Data_Ext(1).clear();
  std::string chosen(quellix::strings::Trim_Right(Run_Place.Directory));
  kit::WSelectFile("PCR files|*.pcr;*.new|", Chooser_Flags, chosen, "Select input PCR file");
  if (!Chooser_Accepted()) return -1;
  std::string name;
  // From here on the name carries no directory; opening it relies on the chooser having changed to
  // the chosen folder.
  Split_Path(chosen, name, Run_Place.Directory);
  Shell_Files.Names[1] = name;

  // A chosen updated copy (".new") becomes the control file: copied onto the ".pcr" of the same
  // name, an existing one replaced only when the user agrees.
  const std::size_t dot = name.rfind('.');
  // Only the part from the last dot is searched, so "newton.pcr" is not taken for an updated copy,
  // while "lab.new" leads to "lab.pcr". A mixed-case ".New" does not match.
  if (dot != std::string::npos) {
    const std::string tail = name.substr(dot);
    if (tail.find("new") != std::string::npos || tail.find("NEW") != std::string::npos) {
      const std::string target = name.substr(0, dot + 1) + "pcr";
      bool copy = true;
      if (Exists(target)) {
        kit::WMessageBox(kit::Yes_No, kit::Question_Icon, 2,
                         "The file " + target + " exists. Replace it by " + name + "?", "Tarnvale Program");
        // The message box reports through the same exit state as the choosers, so it is read
        // straight away.
        copy = kit::Dialog_Info(kit::Exit_Button) == 1;
      }
      if (!copy) return -1;
      std::error_code ec;
      std::filesystem::copy_file(name, target, std::filesystem::copy_options::overwrite_existing, ec);
      name = target;
      Shell_Files.Names[1] = name;
    }
  }

  int job = 0;
  bool multi = false;
  Shell_Modes.Multi_Pattern_Form = false;
  const bool have_job = Read_Control_File_Head(name, job, multi);
  Shell_Modes.Multi_Pattern_Form = multi;
  // The head had to be read under the full name; only now is the extension cut, at the last dot,
  // so "run.v2.pcr" becomes "run.v2". The data search builds on this shortened name.
  const std::size_t last_dot = name.rfind('.');
  Shell_Files.Names[1] = last_dot == std::string::npos ? name : name.substr(0, last_dot);
  // Pure calculations need no measured data and a multi-pattern file skips the single-file search,
  // so the code itself stands as data name with no extension.
  if ((have_job && (job == Job_Xray_Calc || job == Job_Neutron_Calc || job == Job_Neutron_TOF_Calc)) ||
      Shell_Modes.Multi_Pattern_Form) {
    Data_File(1) = Shell_Files.Names[1];
    Data_Ext(1).clear();
    return 0;
  }
  // Find_Data_File answers true for a cancelled search, hence the reversed look of this line.
  return Find_Data_File() ? -1 : 0;
}

// Returns true when no data file was settled and false on success. The user is asked only if none
// of the usual names exists.
bool Find_Data_File() {
  const std::string code(quellix::strings::Trim_Right(Shell_Files.Names[1]));
  struct Candidate {
    // The ending appended to the code for the test, while the second member is what gets recorded.
    // They differ for "1.int": finding "lab1.int" records "lab" with ".int".
    const char* tried;
    const char* extension;
  };
  static constexpr std::array<Candidate, 8> Candidates = {{{".dat", ".dat"},
                                                           {".uxd", ".uxd"},
                                                           {".int", ".int"},
                                                           {"1.int", ".int"},
                                                           {".udf", ".udf"},
                                                           {".csv", ".csv"},
                                                           {".xrdml", ".xrdml"},
                                                           {".xys", ".xys"}}};
  // The first hit wins, so with both "lab.dat" and "lab.xys" present the ".dat" file is taken.
  for (const Candidate& c : Candidates) {
    if (Exists(code + c.tried)) {
      Data_File(1) = code;
      Data_Ext(1) = c.extension;
      return false;
    }
  }
  std::string chosen = Data_File(1);
  kit::WSelectFile("Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|", Chooser_Flags, chosen,
                   "Select data file");
  if (!Chooser_Accepted()) {
    Data_File(1).clear();
    Data_Ext(1).clear();
    return true;
  }
  std::string name;
  Split_Path(chosen, name, Run_Place.Directory);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    // Keeps the dot and at most five more characters, just enough for ".xrdml". This line must
    // come before the resize, which cuts the extension off the name.
    Data_Ext(1) = name.substr(dot, 6);
    name.resize(dot);
  } else {
    Data_Ext(1).clear();
  }
  Data_File(1) = name;
  return false;
}

// The control numbers are the link to Get_Sequential_Options, which reads the fields by them;
// change a number in both places.
void Register_Sequential_Dialog() {
  using kit::Control_Kind;
  kit::Dialog_Resource d;
  d.Id = Sequential_Dialog;
  d.Caption = "Tarnvale Sequential Options";
  auto control = [](int id, Control_Kind kind, std::string caption) {
    kit::Control c;
    c.Id = id;
    c.Kind = kind;
    c.Caption = std::move(caption);
    return c;
  };
  kit::Control first = control(1014, Control_Kind::Integer_Spinner, "First:");
  first.Min = 0;
  // The largest 32-bit signed integer, so the spinner's values always fit the int they are read
  // into.
  first.Max = 2147483647;
  kit::Control last = control(1015, Control_Kind::Integer_Spinner, "Last:");
  last.Min = 0;
  last.Max = 2147483647;
  d.Controls = {control(1003, Control_Kind::Group_Box, "Starting PCR File"),
                control(1007, Control_Kind::String, ""),
                control(1002, Control_Kind::Push_Button, "Browse"),
                control(1004, Control_Kind::Group_Box, "Data File Code"),
                control(1009, Control_Kind::String, ""),
                control(1011, Control_Kind::String, "Extension:"),
                first,
                last,
                control(1016, Control_Kind::Group_Box, "Options"),
                control(1017, Control_Kind::Check_Box, "Save PRF files"),
                control(1018, Control_Kind::Check_Box, "Save HKL files of each phase"),
                control(1019, Control_Kind::Check_Box, "Save MIC/STR/SIZ files of each phase"),
                control(1020, Control_Kind::Check_Box, "Save DIS files of each phase"),
                control(1001, Control_Kind::Check_Box, "Save CALC files"),
                control(kit::Id_OK, Control_Kind::Push_Button, "OK"),
                control(kit::Id_Cancel, Control_Kind::Push_Button, "Cancel")};
  kit::Register_Dialog(d);
}

// Returns false on Cancel, with the options still at their defaults. The dialog fields hold the
// truth until OK, and nothing but OK reads them.
bool Get_Sequential_Options(Sequential_Options& options) {
  options = Sequential_Options{};
  bool cancelled = false;
  kit::WDialogLoad(Sequential_Dialog);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    // Only button presses matter here; other events go by and the wait resumes.
    if (kind != kit::Push_Button) continue;
    if (m.Command_Value == 1002) {
      options.start_file.clear();
      std::string chosen;
      kit::WSelectFile("Starting PCR File (*.pcr)|*.pcr|", kit::Append_Extension | kit::Dir_Change, chosen,
                       "Select PCR file");
      if (Chooser_Accepted()) {
        const std::size_t dot = chosen.rfind('.');
        const std::size_t slash = chosen.find_last_of(Window_State.Dir_Separator);
        // The dot must come after the last separator, so a dotted folder is not cut: "/run.1/lab"
        // stays whole and "/run.1/lab.pcr" becomes "/run.1/lab". The directory remains part of the
        // name.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) chosen.resize(dot);
        // Selects the options dialog again after the chooser, so that the string goes into its
        // field.
        kit::WDialogSelect(Sequential_Dialog);
        kit::WDialogPutString(1007, chosen);
      }
    } else if (m.Command_Value == kit::Id_Cancel) {
      cancelled = true;
      break;
    } else if (m.Command_Value == kit::Id_OK) {
      kit::WDialogSelect(Sequential_Dialog);
      kit::WDialogGetString(1007, options.start_file);
      kit::WDialogGetString(1009, options.data_code);
      kit::WDialogGetString(1011, options.extension);
      kit::WDialogGetInteger(1014, options.first);
      kit::WDialogGetInteger(1015, options.last);
      // The order fixes the meaning of save, which is filled from index 1: PRF is 1 and CALC,
      // despite the lowest control number, is 5.
      const std::array<int, 5> boxes = {1017, 1018, 1019, 1020, 1001};
      for (std::size_t k = 0; k < boxes.size(); ++k) {
        int state = 0;
        kit::WDialogGetCheckBox(boxes[k], state);
        options.save[k + 1] = state == 1;
      }
      break;
    }
  }
  // Reached from both OK and Cancel, after the fields have been read, since they are gone once the
  // dialog is unloaded.
  kit::WDialogUnload(Sequential_Dialog);
  options.start_file = std::string(quellix::strings::Trim_Right(options.start_file));
  options.data_code = std::string(quellix::strings::Trim_Right(options.data_code));
  options.extension = std::string(quellix::strings::Trim_Right(options.extension));
  return !cancelled;
}

}  // namespace tarnvale::window
