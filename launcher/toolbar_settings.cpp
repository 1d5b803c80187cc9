// The launcher's settings file tarnbar.set.
#include "toolbar_settings.h"

#include <filesystem>
#include "system/checked_files.h"
#include "strings/trimming.h"

namespace tarnvale::launcher {

namespace strings = quellix::strings;

namespace {

std::string Cut(const std::string& text, std::size_t width) {
  return text.size() > width ? text.substr(0, width) : text;
}

}  // namespace

std::string Settings_File_Path() {
  return quellix::system::Toolbar_Settings_File_Path(Toolbar_Settings.System, Toolbar_Settings.Separator);
}

void Set_Default_Settings(const std::string& system, char separator) {
  Toolbar_Settings = quellix::system::Default_Toolbar_Settings(system, separator);
}

void Apply_Settings_Line(const std::string& line) { quellix::system::Apply_Settings_Line(Toolbar_Settings, line); }

void Load_Toolbar_Settings(const std::string& system, char separator) {
  Toolbar_Settings = quellix::system::Load_Toolbar_Settings(system, separator);
}

// Unlike the plain load, this also moves the process into the saved directory, which later
// relative file names depend on.
void Read_Toolbar_Settings(const std::string& system, char separator) {
  Load_Toolbar_Settings(system, separator);
  Toolbar_Settings_Type& s = Toolbar_Settings;
  if (s.Last_Directory.empty()) return;
  Selected_File.Working_Directory = s.Last_Directory;
  std::error_code error;
  // The error-code form does not throw when the saved directory is gone: the process then stays
  // where it is, while the working directory shown still names the saved one.
  std::filesystem::current_path(s.Last_Directory, error);
}

std::vector<std::string> Settings_File_Lines() { return quellix::system::Settings_File_Lines(Toolbar_Settings); }

bool Write_Toolbar_Settings(const std::string& mode) {
  Toolbar_Settings_Type& s = Toolbar_Settings;
  // The path is worked out again at each save, so the settings record holds the name that is
  // really written.
  s.Settings_File = Settings_File_Path();
  std::error_code error;
  if (s.System != "WIND") {
    const std::filesystem::path directory = std::filesystem::path(s.Settings_File).parent_path();
    if (!directory.empty()) std::filesystem::create_directories(directory, error);
  }
  s.Last_Directory = Current_Directory();
  // The saved directory ends in one separator: "/data/run" is stored as "/data/run/", and a root
  // "/" stays as it is.
  if (!s.Last_Directory.empty() && s.Last_Directory.back() != s.Separator) s.Last_Directory += s.Separator;
  quellix::system::Checked_Ofstream out(s.Settings_File, std::ios::trunc);
  for (const std::string& line : Settings_File_Lines()) out << line << '\n';
  // Closing flushes the last buffered lines, so the test below also sees an error that appears
  // only then.
  out.close();
  if (!out) {
    Show_Error_Box("The settings file " + s.Settings_File + " could not be written");
    return false;
  }
  const std::string trimmed = std::string(strings::Trim_Blanks_Tabs_CR_LF(mode));
  // A blank mode, as at the launcher's end, saves without a message.
  if (trimmed.size() >= 10 && trimmed.starts_with("dialog_box"))
    Show_Info_Box(" Preferences have been saved in " + s.Settings_File + " setting file");
  return true;
}

// Gaps are closed up: with rows 1 and 3 filled, they become tools 1 and 2. The old tools are
// cleared before the rows are read, so the rows must be a separate array and not the settings'
// own. Commands are cut to 80 characters and labels to 20.
void Apply_Tool_Rows(const External_Tool rows[3]) {
  Toolbar_Settings_Type& s = Toolbar_Settings;
  s.Tools_Defined = 0;
  for (auto& tool : s.Tools) tool = External_Tool{};
  for (int n = 0; n < 3; ++n) {
    if (strings::Trim_Blanks_Tabs_CR_LF(rows[n].Command).empty()) continue;
    s.Tools[s.Tools_Defined].Command = Cut(std::string(strings::Trim_Blanks_Tabs_CR_LF(rows[n].Command)), 80);
    s.Tools[s.Tools_Defined].Label = Cut(std::string(strings::Trim_Blanks_Tabs_CR_LF(rows[n].Label)), 20);
    ++s.Tools_Defined;
  }
}

// Must run after each change of the tools, since the menu keeps its own texts. Hooks that are not
// set are passed over, so this also works without a window.
void Update_External_Menu() {
  const Toolbar_Settings_Type& s = Toolbar_Settings;
  for (int n = 0; n < 3; ++n) {
    const bool defined = n < s.Tools_Defined;
    if (Hooks.Menu_State) Hooks.Menu_State(External_Tool_Items[n], defined);
    if (Hooks.Menu_Text) Hooks.Menu_Text(External_Tool_Items[n], defined ? s.Tools[n].Label : "---- Not Defined ----");
  }
  if (Hooks.Menu_State) Hooks.Menu_State(External_Programs_Popup, s.Tools_Defined > 0);
}

}  // namespace tarnvale::launcher
