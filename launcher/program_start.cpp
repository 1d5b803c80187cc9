// Program starting: argument vectors of the plain and console forms and the launcher's starters.
#include "program_start.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "system/format_engine.h"
#include "toolbar_settings.h"
#include "system/checked_files.h"

namespace tarnvale::launcher {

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

}  // namespace

bool Is_Suite_Program(const std::string& name) {
  static constexpr std::array<std::string_view, 21> programs = {
      "tarnwin", "tarncon",  "morvo",   "vistrell-2006", "orrimex", "lunmaris", "fourier",
      "wdraskel", "gwendral", "wsorbane", "quendel",      "pravik06", "sombrix", "stavel",
      "pelgrin", "varcosin", "trelvik",  "felvarin",      "brennic", "nmorvo",  "launcher"};
  for (std::string_view program : programs)
    if (name == program) return true;
  return false;
}

std::vector<std::string> Program_Words(const std::string& text) {
  const std::string trimmed = Trim(text);
  if (trimmed.empty()) return {};
  if (Has_Quote(trimmed)) return Split_Words(trimmed);
  return {trimmed};
}

Launcher_Command Program_Command(const std::string& raw_name, int mode, const std::vector<std::string>& args,
                                 bool console) {
  Launcher_Command command;
  command.Mode = mode;
  command.Directory = Current_Directory();
  const std::string name = Trim(raw_name);
  if (name.empty()) return command;
  std::vector<std::string> words = Program_Words(name);
  if (words.empty()) return command;
  const std::string& suite = Toolbar_Settings.Suite_Directory;
  if (console) {
    command.Argv = Split_Words(Toolbar_Settings.Prefix);
    words[0] = suite + words[0];
  } else if (Is_Suite_Program(words[0]) && !suite.empty()) {
    words[0] = suite + words[0];
  }
  command.Argv.insert(command.Argv.end(), words.begin(), words.end());
  for (const std::string& arg : args)
    if (!Trim(arg).empty()) command.Argv.push_back(Trim(arg));
  return command;
}

void Run_Program(const std::string& name, int mode, const std::vector<std::string>& args, bool console) {
  Run_Launcher_Command(Program_Command(name, mode, args, console));
}

Launcher_Command Editor_Command(const std::string& raw_file) {
  Launcher_Command command;
  command.Directory = Current_Directory();
  const std::string editor = Trim(Toolbar_Settings.Editor);
  if (editor.empty()) return command;
  if (Has_Quote(editor)) {
    command.Argv = Split_Words(editor);
  } else {
    const auto options = editor.find(" -");
    command.Argv.push_back(Trim(editor.substr(0, options)));
    if (options != std::string::npos) {
      const auto rest = Split_Words(editor.substr(options));
      command.Argv.insert(command.Argv.end(), rest.begin(), rest.end());
    }
  }
  const std::string file = Trim(raw_file);
  if (!file.empty()) {
    if (Has_Quote(file)) {
      const auto words = Split_Words(file);
      command.Argv.insert(command.Argv.end(), words.begin(), words.end());
    } else {
      command.Argv.push_back(file);
    }
  }
  return command;
}

void Run_Editor(const std::string& file) {
  if (Trim(Toolbar_Settings.Editor).empty()) {
    if (Editor_Window != -1) return;
    if (Hooks.Open_Editor_Window)
      Hooks.Open_Editor_Window(Trim(file));
    else
      Recorded_Messages.push_back("Tarnvale Suite Editor: " + Trim(file));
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
  if (!Trim(target).empty()) command.Argv.push_back(Trim(target));
  Run_Launcher_Command(command);
}

Launcher_Command Script_Command(const std::string& path) {
  Launcher_Command command;
  command.Directory = Current_Directory();
  if (Trim(path).empty()) return command;
  command.Argv = Split_Words(Toolbar_Settings.Prefix);
  command.Argv.push_back(Trim(path));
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
  const std::string code = Trim(Selected_File.Code);
  Launcher_Command command;
  command.Directory = Current_Directory();
  const bool windows = s.System == "WIND";
  command.Argv = Split_Words(windows ? s.Keep_Open_Prefix : s.Prefix);
  command.Argv.push_back(Trim(s.Dysnomia));
  const bool both = File_Exists(code + "_dys.prf") && File_Exists(code + "_dys.mem");
  if (both && use_parameters) {
    command.Argv.push_back(code + "_dys.prf");
    if (windows) {
      command.Argv.push_back("&&");
      command.Argv.push_back("pause");
    }
  }
  return command;
}

void Run_Dysnomia(bool use_parameters) { Run_Launcher_Command(Dysnomia_Command(use_parameters)); }

std::string Strip_Quote_Characters(const std::string& text) {
  if (Trim(text).empty()) return text;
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
  const std::string script = "display dialog \"" + Trim(Strip_Quote_Characters(first)) + "\\n" +
                             Trim(Strip_Quote_Characters(second)) +
                             "\" buttons {\"Okay\"} default button 1 with icon 2";
  command.Argv = {"osascript", "-e", script};
  return command;
}

void Show_Message_MacOS(const std::string& first, const std::string& second) {
  Run_Launcher_Command(Message_Command_MacOS(first, second));
}

void Open_Document_MacOS(const std::string& raw_file) {
  const std::string file = Trim(raw_file);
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
