// Program starting: argument vectors of the plain and console forms and the launcher's starters.
#include "program_start.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "system/format_engine.h"
#include "toolbar_settings.h"
#include "system/checked_files.h"
#include "strings/trimming.h"
#include "system/paths.h"

namespace tarnvale::launcher {

namespace strings = quellix::strings;

namespace {

bool Has_Quote(const std::string& text) { return text.find_first_of("\"'") != std::string::npos; }

std::string Joined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += word.find(' ') != std::string::npos ? "\"" + word + "\"" : word;
  }
  return line;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value).substr(0, 256) : std::string{};
}

std::vector<std::string> Console_Argv(const std::string& prefix, const std::vector<std::string>& program) {
  return quellix::system::Console_Argv(Toolbar_Settings.System, prefix, program);
}

// A file name as one argument: one pair of double quotes around the whole name is taken off,
// the rest is kept as it is, blanks and quotes inside included.
std::string File_Argument(const std::string& raw) {
  std::string file = std::string(strings::Trim_Blanks_Tabs_CR_LF(raw));
  if (file.size() >= 2 && file.front() == '"' && file.back() == '"' && file.find('"', 1) == file.size() - 1)
    file = file.substr(1, file.size() - 2);
  return file;
}

}  // namespace

Launcher_Command Program_Command(const std::string& name, int mode, const std::vector<std::string>& args,
                                 bool console) {
  Launcher_Command command;
  command.Mode = mode;
  command.Directory = Current_Directory();
  command.Argv = quellix::system::Program_Argv(Toolbar_Settings, name, args, console);
  // The program itself: the word the plain form starts, or in the console form the one the
  // terminal runs (the suite's, inside its directory).
  const std::vector<std::string> words = Program_Words(name);
  if (words.empty()) return command;
  const std::string& suite = Toolbar_Settings.Suite_Directory;
  command.Program = console ? quellix::system::Suite_Program_Path(suite, words.front())
                            : quellix::system::Program_Argv(Toolbar_Settings, name, {}, false).front();
  // The suite's programs are looked for in the suite directory, or without one on the search
  // path; a box for one found nowhere names the places of that rule.
  if ((!suite.empty() && console) || Is_Suite_Program(words.front())) {
    command.Suite = suite;
    command.Suite_Name = words.front();
  }
  return command;
}

void Run_Program(const std::string& name, int mode, const std::vector<std::string>& args, bool console) {
  Run_Launcher_Command(Program_Command(name, mode, args, console));
}

Launcher_Command Editor_Command(const std::string& raw_file) {
  Launcher_Command command;
  command.Directory = Current_Directory();
  const std::string editor = std::string(strings::Trim_Blanks_Tabs_CR_LF(Toolbar_Settings.Editor));
  if (editor.empty()) return command;
  if (Has_Quote(editor)) {
    command.Argv = Split_Words(editor);
  } else {
    const auto options = editor.find(" -");
    command.Argv.push_back(std::string(strings::Trim_Blanks_Tabs_CR_LF(editor.substr(0, options))));
    if (options != std::string::npos) {
      const auto rest = Split_Words(editor.substr(options));
      command.Argv.insert(command.Argv.end(), rest.begin(), rest.end());
    }
  }
  // The file is one argument whatever it holds: a name with quotes or blanks is never split
  // into words, which the editor would take as its options.
  const std::string file = quellix::system::Program_File_Argument(File_Argument(raw_file));
  if (!file.empty()) command.Argv.push_back(file);
  return command;
}

void Run_Editor(const std::string& file) {
  if (strings::Trim_Blanks_Tabs_CR_LF(Toolbar_Settings.Editor).empty()) {
    if (Editor_Window != -1) return;
    if (Hooks.Open_Editor_Window) Hooks.Open_Editor_Window(std::string(strings::Trim_Blanks_Tabs_CR_LF(file)));
    else Recorded_Messages.push_back("Tarnvale Suite Editor: " + std::string(strings::Trim_Blanks_Tabs_CR_LF(file)));
    return;
  }
  const Launcher_Command command = Editor_Command(file);
  Print_Line("Prog_Editor: " + Joined(command.Argv));
  Run_Launcher_Command(command);
}

void Run_Browser(const std::string& target) {
  std::vector<std::string> words = Program_Words(Toolbar_Settings.Browser);
  if (words.empty()) return;
  Launcher_Command command;
  command.Directory = Current_Directory();
  command.Argv = words;
  if (!strings::Trim_Blanks_Tabs_CR_LF(target).empty())
    command.Argv.push_back(std::string(strings::Trim_Blanks_Tabs_CR_LF(target)));
  Run_Launcher_Command(command);
}

Launcher_Command Script_Command(const std::string& path) {
  Launcher_Command command;
  command.Directory = Current_Directory();
  std::string program = std::string(strings::Trim_Blanks_Tabs_CR_LF(path));
  if (program.empty()) return command;
  // A bare name is the file of the working directory, not a program searched for on the PATH
  // (nor an option of the program that executes it).
  if (Toolbar_Settings.System != "WIND" && program.find('/') == std::string::npos) program = "./" + program;
  command.Argv = Console_Argv(Toolbar_Settings.Prefix, {program});
  return command;
}

void Write_Debug_Log(const std::string& command, int mode) {
  quellix::system::Checked_Ofstream out("debug-TB.txt", std::ios::trunc);
  out << "PWD:      " << Environment("PWD") << '\n';
  out << "TARNVALE: " << Environment("TARNVALE") << '\n';
  out << "PATH    : " << Environment("PATH") << '\n';
  out << "Option: " << quellix::system::Write_Format("(i5)", mode) << '\n';
  out << "Command : " << command << '\n';
}

Launcher_Command Dysnomia_Command(bool use_parameters) {
  const Toolbar_Settings_Type& s = Toolbar_Settings;
  const std::string code = std::string(strings::Trim_Blanks_Tabs_CR_LF(Selected_File.Code));
  Launcher_Command command;
  command.Directory = Current_Directory();
  const bool windows = s.System == "WIND";
  std::vector<std::string> program = {std::string(strings::Trim_Blanks_Tabs_CR_LF(s.Dysnomia))};
  const bool both = File_Exists(code + "_dys.prf") && File_Exists(code + "_dys.mem");
  if (both && use_parameters) {
    program.push_back(code + "_dys.prf");
    if (windows) {
      program.push_back("&&");
      program.push_back("pause");
    }
  }
  command.Argv = Console_Argv(windows ? s.Keep_Open_Prefix : s.Prefix, program);
  return command;
}

void Run_Dysnomia(bool use_parameters) { Run_Launcher_Command(Dysnomia_Command(use_parameters)); }

std::string Strip_Quote_Characters(const std::string& text) {
  if (strings::Trim_Blanks_Tabs_CR_LF(text).empty()) return text;
  std::string result = text;
  bool removed = false;
  for (const char c : {'\'', '"', '\\'}) {
    for (auto at = result.find(c); at != std::string::npos; at = result.find(c)) {
      result.erase(at, 1);
      removed = true;
    }
  }
  if (removed) result = result.substr(0, result.find_last_not_of(' ') + 1);
  return result;
}

Launcher_Command Message_Command_MacOS(const std::string& first, const std::string& second) {
  Launcher_Command command;
  command.Mode = Mode_Wait;
  command.Directory = Current_Directory();
  const std::string script = "display dialog \"" +
                             std::string(strings::Trim_Blanks_Tabs_CR_LF(Strip_Quote_Characters(first))) + "\\n" +
                             std::string(strings::Trim_Blanks_Tabs_CR_LF(Strip_Quote_Characters(second))) +
                             "\" buttons {\"Okay\"} default button 1 with icon 2";
  command.Argv = {"osascript", "-e", script};
  return command;
}

void Show_Message_MacOS(const std::string& first, const std::string& second) {
  Run_Launcher_Command(Message_Command_MacOS(first, second));
}

void Open_Document_MacOS(const std::string& raw_file) {
  const std::string file = std::string(strings::Trim_Blanks_Tabs_CR_LF(raw_file));
  const bool exists = File_Exists(file);
  Launcher_Command command;
  command.Mode = Mode_Wait;
  command.Directory = Current_Directory();
  if (Toolbar_Settings.System == "MACO") {
    if (!exists) {
      Show_Message_MacOS("File not found:", file);
      return;
    }
    command.Argv = {"open", file};
  } else {
    if (!exists) {
      Print_Line("File not found: " + file);
      return;
    }
    // The file manager's opener hands the document to its viewer ("open" opens none here).
    command.Argv = Program_Words(Toolbar_Settings.File_Manager);
    command.Argv.push_back(file);
  }
  Run_Launcher_Command(command);
}

}  // namespace tarnvale::launcher
