// The launcher's run-wide records and the headless forms of its window calls.
#include "launcher_state.h"

#include <filesystem>
#include <iostream>
#include <utility>

#include "system/paths.h"

namespace tarnvale::launcher {

// Passes each request to run, show, ask, choose or print to the function set in Hooks, and
// otherwise gives a headless result, so the launcher's routines also work without a window.
// Resetting empties the hooks and both records together; the settings and the selected file stay
// as they are.
void Reset_Hooks() {
  Hooks = Launcher_Hooks{};
  Recorded_Commands.clear();
  Recorded_Messages.clear();
}

void Run_Launcher_Command(const Launcher_Command& command) {
  if (command.Argv.empty() || command.Argv[0].empty()) return;
  if (Hooks.Run) Hooks.Run(command);
  else Recorded_Commands.push_back(command);
}

void Run_Launcher_Command_Then(const Launcher_Command& command, std::function<void()> then) {
  // Checked here too, so that the Run_Then hook never gets an empty command and the follow-up
  // still runs.
  if (command.Argv.empty() || command.Argv[0].empty()) {
    if (then) then();
    return;
  }
  if (Hooks.Run_Then) {
    Hooks.Run_Then(command, std::move(then));
    return;
  }
  Run_Launcher_Command(command);
  if (then) then();
}

std::string Missing_Program_Message(const Launcher_Command& command) {
  const std::string& program = command.Program;
  if (program.empty()) return {};
  // A suite program: the places of the suite directory looked at.
  if (!command.Suite_Name.empty()) return quellix::system::Suite_Program_Missing(command.Suite, command.Suite_Name);
  const std::string name = std::filesystem::path(program).filename().string();
  if (program.find('/') != std::string::npos) {
    std::filesystem::path file(program);
    // A relative path counts from the directory the command starts in: "bin/x" with Directory
    // "/work" is looked for as "/work/bin/x".
    if (file.is_relative() && !command.Directory.empty()) file = std::filesystem::path(command.Directory) / file;
    if (quellix::system::Executable_File(file.string())) return {};
    return "The program " + name + " cannot be started: there is no program " + program + " in this installation.";
  }
  return quellix::system::Search_Path_Missing(program);
}

void Show_Error_Box(const std::string& text) {
  if (Hooks.Error_Box) Hooks.Error_Box("Error Message", text);
  else Recorded_Messages.push_back("Error Message: " + text);
}

void Show_Info_Box(const std::string& text, const std::string& title) {
  if (Hooks.Info_Box) Hooks.Info_Box(title, text);
  else Recorded_Messages.push_back(title + ": " + text);
}

bool Ask_Yes_No(const std::string& text, const std::string& title) {
  if (Hooks.Ask_Yes_No) return Hooks.Ask_Yes_No(title, text);
  Recorded_Messages.push_back(title + "? " + text);
  // Without a window the answer is No, so callers must make No the choice that needs no user.
  return false;
}

std::optional<std::string> Choose(const Chooser_Request& request) {
  if (Hooks.Choose) return Hooks.Choose(request);
  return std::nullopt;
}

void Status_Text(int pane, const std::string& text) {
  // Without a hook the text is dropped, not recorded as the boxes are.
  if (Hooks.Status_Text) Hooks.Status_Text(pane, text);
}

void Print_Line(const std::string& line) {
  if (Hooks.Print) Hooks.Print(line);
  else std::cout << line << '\n';
}

bool File_Exists(const std::string& name) {
  if (name.empty()) return false;
  std::error_code error;
  // Directories do not count, and with the error code a failed lookup gives false instead of
  // throwing.
  return std::filesystem::is_regular_file(name, error);
}

std::string Current_Directory() {
  std::error_code error;
  // On failure the path is empty, so the result is an empty string.
  return std::filesystem::current_path(error).string();
}

}  // namespace tarnvale::launcher
