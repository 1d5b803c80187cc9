// Start-up of the plotter and its message loop.
#include "plotter_main.h"
#include "detector2d_window.h"
#include "profile_list_dialogs.h"
#include "hkl_gen_dialogs.h"
#include "preferences_dialog.h"
#include "file_commands.h"
#include "run_dialogs.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "configuration.h"
#include "events.h"
#include "kit_types.h"
#include "menu_state.h"
#include "menus.h"
#include "message_box.h"
#include "plot_view.h"
#include "plotter_resources.h"
#include "main_commands.h"
#include "messages/message_boxes.h"
#include "plot_redraw.h"
#include "plotter_state.h"
#include "peak_fit_dialogs.h"
#include "profile_operation_dialogs.h"
#include "root_handler.h"
#include "strings/string_utilities.h"
#include "windows.h"
#include "graphics.h"

namespace vistrell {

namespace fs = std::filesystem;

namespace {

// The handler table lives in a function so that it is built on first use, whichever caller comes
// first. Slots are empty until Set_Window_Handler fills them.
std::array<Window_Handler, 5>& Handlers() {
  static std::array<Window_Handler, 5> handlers;
  return handlers;
}

// A whole number in free form, as the command line gives it.
bool Whole_Number(const std::string& text, int& value) {
  std::size_t first = text.find_first_not_of(' ');
  std::size_t last = text.find_last_not_of(' ');
  if (first == std::string::npos) return false;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // std::from_chars takes no leading plus sign, so it is stepped over.
  if (*begin == '+') ++begin;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // The whole text must be used up: "800" is accepted and "800x" is not. In the second case value
  // has already become 800, so a caller must set it again after a failure.
  return ec == std::errc() && ptr == end;
}

// The data files a name on the command line opens: those that File > Open Pattern offers, the
// extensions that decide a format themselves, and the ISIS bank files; Load_Data_File asks the
// format where the extension does not decide it.
bool Command_Line_Data_Extension(const std::string& ext) {
  // Compared exactly, in lower case and without the dot, so the caller lowers the extension first.
  // The prf and xrf extensions are not listed, because start-up opens them by another route.
  static constexpr const char* known[] = {"dat", "xys", "xy",  "uxd", "xrdml", "csv", "xye", "udf", "gr",
                                          "sub", "bac", "gsa", "gss", "sim",   "mdi", "cif", "jcp", "isis"};
  for (const char* k : known)
    if (ext == k) return true;
  return false;
}

std::string Command_Line_Name(const std::string& argument) {
  std::string name = Fit_Field(argument, 256);
  // Quotes at either end become blanks, and the leading ones are then cut off. A name of blanks or
  // quotes alone gives an empty string, which start-up takes as no file.
  if (!name.empty() && name.front() == '"') name.front() = ' ';
  if (!name.empty() && name.back() == '"') name.back() = ' ';
  const std::size_t first = name.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : Fit_Field(name.substr(first), 256);
}

bool File_Exists(const std::string& path) {
  // With the error code the query does not throw; a missing path, a directory or a failed query
  // gives false.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

// Holds the functions for reading preferences and opening files. Each is tested before its call,
// so they must be set before Plotter_Start_Up to have any effect.
Start_Up_Services& Start_Up() {
  static Start_Up_Services services;
  return services;
}

void Set_Window_Handler(int which, Window_Handler handler) {
  // A slot number outside 0 to 4 is ignored, and a later handler replaces the earlier one. An
  // empty handler for the root slot brings back the built-in Ihand_WinRoot.
  if (which >= 0 && which < static_cast<int>(Handlers().size())) Handlers()[which] = std::move(handler);
}

// Runs once before the message loop. The order matters: directories and preferences give the
// window size, dialogs and commands are registered before the window opens, and the file from the
// command line is loaded last, when there is a window to draw in.
void Plotter_Start_Up(const std::vector<std::string>& arguments) {
  Plotter_State& s = State();
  Install_File_Hooks();
  const int n = static_cast<int>(arguments.size());
  if (n > 0) s.Command_Line_File = Command_Line_Name(arguments[0]);
  init_configure();
  {
    std::error_code ec;
    // Kept because the current directory may change during start-up, while a relative file name on
    // the command line refers to this one.
    s.Start_Directory = Fit_Field(fs::current_path(ec).string(), 512);
  }
  Set_Up_Directories();
  Set_Default_Plot_Attributes();

  // The preference file: the working directory, then the suite directory, on Windows; the
  // settings folder in the home directory elsewhere.
  const std::string& sep = s.Dir_Separator;
  if (s.OS_Code == "WIND") {
    std::error_code ec;
    s.Working_Directory = Fit_Field(fs::current_path(ec).string(), 512);
    s.Preferences_Path = Fit_Field(s.Working_Directory + sep + s.Settings_File_Name, 512);
    if (!File_Exists(s.Preferences_Path))
      s.Preferences_Path = Fit_Field(s.Suite_Directory + sep + s.Settings_File_Name, 512);
  } else {
    // If HOME is not set, the path simply starts at the separator; the file is then most likely
    // not found, and the defaults are used.
    const char* home = std::getenv("HOME");
    s.Preferences_Path = Fit_Field(std::string(home ? home : "") + sep + ".tvs" + sep + s.Settings_File_Name, 512);
  }
  // Only noted here, because the message boxes are shown after the main window has been opened.
  bool preferences_missing = false, preferences_failed = false;
  if (File_Exists(s.Preferences_Path)) {
    if (Start_Up().read_preferences) {
      // Starts as true, so a reader that returns without setting it counts as failed.
      bool error = true;
      std::string message;
      Start_Up().read_preferences(s.Preferences_Path, error, message);
      s.Preferences_Message = Fit_Field(message, 512);
      if (error) {
        // A reader that stopped halfway may have changed some attributes, so the defaults are set
        // once more.
        Set_Default_Plot_Attributes();
        preferences_failed = true;
      }
    }
  } else {
    Set_Default_Plot_Attributes();
    preferences_missing = true;
  }

  int width = s.Window_Width, height = s.Window_Height;
  // The size is taken only when a file, a width and a height are all given; with two arguments the
  // configured size stays.
  if (n > 2) {
    s.Argument_Text = Fit_Field(arguments[1], 30);
    // Whole_Number may have stored the leading digits before it failed, so the configured width is
    // put back.
    if (!Whole_Number(s.Argument_Text, width)) width = s.Window_Width;
    s.Argument_Text = Fit_Field(arguments[2], 30);
    if (!Whole_Number(s.Argument_Text, height)) height = s.Window_Height;
  }

  Register_Plotter_Resources();
  Install_Root_Handlers();
  Register_Profile_Operation_Dialogs();
  Register_Peak_Fit_Dialogs();
  Register_Run_Dialogs();
  Register_File_Commands();
  Register_Profile_List_Dialogs();
  Register_HKL_Gen_Dialogs();
  Register_Preferences_Dialog();
  Register_Detector2D_Commands();
  quellix::messages::Set_Message_Backend(kit::Window_Message_Backend());
  Set_Reflection_Code_Colours();
  kit::Window_Spec spec;
  spec.Flags = kit::System_Menu | kit::Min_Button | kit::Max_Button | kit::Status_Bar;  // style 39
  spec.Width = width;
  spec.Height = height;
  spec.Menu = Main_Menu;
  spec.Toolbars = {Toolbar_None, 0, 0, 0};
  spec.Title = s.Program_Name + " " + s.Program_Version + "-2012";
  kit::WindowOpen(spec);
  kit::Status_Bar_Parts({4500, 1500, 1500, 1500, -1});
  kit::WMenu(Main_Menu);
  // The list has to be read before its entries are written into the menu, and the menu has to be
  // loaded before that.
  Read_Recent_File_List();
  Update_Recent_Files();

  if (preferences_missing)
    kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1,
                     "WARNING: No preferences file.\rDefault preferences will be used\r"
                     "Go to <Options> menu, click on <Preferences>\rand then on <Save global preferences>",
                     "Loading preferences file");
  if (preferences_failed)
    kit::WMessageBox(
        kit::Ok_Only, kit::Information_Icon, 1,
        "ERROR: loading preferences file.\r" + s.Preferences_Message + "\rDefault preferences will be used",
        "Loading preferences file");

  Reset_Plot_View();
  Clear_Loaded_Profiles();
  Set_Menu_State_None();
  Reset_Plot_View();
  kit::Window_Select(0);

  if (!s.Command_Line_File.empty()) {
    std::error_code ec;
    // Back to the starting directory, so that a relative file name is found where the user gave
    // it.
    fs::current_path(s.Start_Directory, ec);
    // The last dot decides: "run.1.prf" gives the extension prf. A name without a dot is reported,
    // and start-up ends there with the start screen in place.
    const std::size_t dot = s.Command_Line_File.rfind('.');
    if (dot == std::string::npos) {
      kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1, "ERROR: Unkown Data File format", "Vistrell-2006");
      return;
    }
    s.Command_Line_Extension = quellix::strings::Make_Lower_Case(Fit_Field(s.Command_Line_File.substr(dot + 1), 6));
    const std::string& ext = s.Command_Line_Extension;
    // A profile file is opened only while the pending flag is set, and the flag is cleared
    // afterwards. With the flag already cleared, such a name matches none of the branches and
    // passes without a message.
    if ((ext == "prf" || ext == "xrf") && s.Command_Line_Prf_Pending) {
      if (Start_Up().open_prf_file) Start_Up().open_prf_file(s.Command_Line_File);
      Plot_ReMake();
      s.Command_Line_Prf_Pending = false;
    } else if (Command_Line_Data_Extension(ext)) {
      if (Start_Up().load_data_file) Start_Up().load_data_file(s.Command_Line_File);
      // The rebuild follows the load whether or not it brought anything in; with no profile
      // loaded, Plot_ReMake falls back to the start screen.
      Plot_ReMake();
    } else if (ext != "prf" && ext != "xrf") {
      kit::WMessageBox(kit::Ok_Only, kit::Information_Icon, 1,
                       "ERROR: Unkown Data File format\rThe extension ." + ext + " of " + s.Command_Line_File +
                           " is not one of a data file",
                       "Vistrell-2006");
    }
  }
}

void Plotter_Dispatch_One() {
  Plotter_State& s = State();
  kit::Win_Message message;
  int kind = 0;
  // Waits for the next event, which is then copied into the state, where the handlers find it
  // since they are called without arguments.
  kit::Event_Wait(kind, message);
  s.Event_Type = kind;
  s.Event_Message.Window_Id = message.Window_Id;
  s.Event_Message.Command_Value = message.Command_Value;
  // The numbering shifts by one here: the kit's Value2 and Value3 become Value1 and Value2 of the
  // state.
  s.Event_Message.Value1 = message.Value2;
  s.Event_Message.Value2 = message.Value3;
  s.Event_Message.Plot_X = message.GX;
  s.Event_Message.Plot_Y = message.GY;
  s.Event_Message.Pixel_X = message.X;
  s.Event_Message.Pixel_Y = message.Y;
  s.Event_Window = message.Window_Id;
  auto call = [](int which) {
    const Window_Handler& h = Handlers()[which];
    // An empty slot drops the event, except the root slot, which falls back to Ihand_WinRoot.
    if (h) h();
    else if (which == Root_Handler) Ihand_WinRoot();
  };
  // These are separate tests, not a chain, so an event goes to each slot whose window matches.
  // Event_Window and the handles are read again each time, so a handler that changes them affects
  // the tests after it.
  if (s.Event_Window == 0) call(Root_Handler);
  if (s.Event_Window == s.Quick_View_Window_Handle) call(Quick_View_Handler);
  if (s.Event_Window == s.Editor_Window_Handle) call(Editor_Handler);
  if (s.Event_Window == 128) call(Clipboard_Handler);
  if (s.Event_Window == 156) call(HKL_Gen_Handler);
}

void Plotter_Main(int argc, char** argv) {
  kit::Kit_Init("", argc, argv);
  std::vector<std::string> arguments;
  // Starts at 1 to leave out the program name, so arguments[0] is the data file.
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  Plotter_Start_Up(arguments);
  // The loop has no exit of its own, so the program has to be ended from within a handler.
  for (;;) Plotter_Dispatch_One();
}

}  // namespace vistrell
