// The launcher's run-wide records: its settings, the selected file, the started commands and the
// calls through which the window program (or a test) shows boxes, choosers and dialogs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system/program_commands.h"
#include "system/toolbar_settings.h"

namespace tarnvale::launcher {

// The settings record of tarnbar.set, which the library reads for every front end.
using quellix::system::External_Tool;
using quellix::system::Toolbar_Settings_Type;

struct Selected_File_Type {
  std::string Working_Directory;  // ends with the separator
  std::string File_Name;
  std::string Code;
  std::string Type;  // up to five characters
  std::string Data_File;
};

inline Toolbar_Settings_Type Toolbar_Settings;
inline Selected_File_Type Selected_File;
// 1 once the Exit command was given.
inline int Exit_Flag = 0;
// The launcher's own editor window, -1 while none is open.
inline int Editor_Window = -1;

// Run modes of a started program: 0 started, 2 waited for, 3 hidden and waited for.
inline constexpr int Mode_Hidden = 1, Mode_Wait = 2;

// One started program: its argument vector (never a shell line), the mode and the directory it
// starts in; and the program itself (inside a console prefix the program the terminal runs), which
// must exist for the start to make sense (blank: not checked).
struct Launcher_Command {
  std::vector<std::string> Argv;
  int Mode = 0;
  std::string Directory;
  std::string Program;
  // A suite program: the suite directory it is taken from (empty: the search path) and the
  // program's name, for the places a missing one is said to have been looked for.
  std::string Suite, Suite_Name;
  bool operator==(const Launcher_Command& other) const {
    return Argv == other.Argv && Mode == other.Mode && Directory == other.Directory;
  }
};

// Kinds of the chooser calls, so that a test can answer each one.
struct Chooser_Request {
  std::string Title;
  std::string Filter;
  std::string Start_Name;
  bool Directory = false;  // a directory chooser
};

// The calls the launcher's routines make into the window program. Each has a headless default:
// commands are recorded, boxes recorded, questions answered No, choosers cancelled.
struct Launcher_Hooks {
  std::function<void(const Launcher_Command&)> Run;
  // A waited command started so that the launcher goes on meanwhile: then runs once it has ended.
  // Without it the command runs as Run does (waited for), and then follows.
  std::function<void(const Launcher_Command&, std::function<void()> then)> Run_Then;
  std::function<void(const std::string& title, const std::string& text)> Error_Box;
  std::function<void(const std::string& title, const std::string& text)> Info_Box;
  std::function<bool(const std::string& title, const std::string& text)> Ask_Yes_No;
  std::function<std::optional<std::string>(const Chooser_Request&)> Choose;
  // The kit's help-file call (a document shown by the system's viewer).
  std::function<void(const std::string& file)> Help_File;
  // The launcher's own editor window on a file (the window program remembers its handle).
  std::function<void(const std::string& file)> Open_Editor_Window;
  // The status-bar panes and the File menu's entries.
  std::function<void(int pane, const std::string& text)> Status_Text;
  std::function<void(int item, bool enabled)> Menu_State;
  std::function<void(int item, const std::string& text)> Menu_Text;
  // The launcher's dialogs and the About box (only the window program has them).
  std::function<void(int command)> Dialog;
  // Lines written to standard output.
  std::function<void(const std::string& line)> Print;
};

inline Launcher_Hooks Hooks;

// What the headless defaults recorded.
inline std::vector<Launcher_Command> Recorded_Commands;
inline std::vector<std::string> Recorded_Messages;

// Puts the headless defaults back and clears the records.
void Reset_Hooks();

void Run_Launcher_Command(const Launcher_Command& command);
// A command whose end is waited for without stopping the launcher; then runs after it (at once
// when the command is empty).
void Run_Launcher_Command_Then(const Launcher_Command& command, std::function<void()> then);
// Why the command's program cannot be started (it names the program), or blank: a program named
// by a path that is no executable file, or a bare name found on no folder of the search path.
std::string Missing_Program_Message(const Launcher_Command& command);
void Show_Error_Box(const std::string& text);
void Show_Info_Box(const std::string& text, const std::string& title = "Information Message");
bool Ask_Yes_No(const std::string& text, const std::string& title);
std::optional<std::string> Choose(const Chooser_Request& request);
void Status_Text(int pane, const std::string& text);
void Print_Line(const std::string& line);

// The words of a text split like a shell's words (the library's splitter).
using quellix::system::Split_Words;
// Whether a file exists, its name taken in the current directory when it has no directory part.
bool File_Exists(const std::string& name);
// The directory a name is found in: the current directory.
std::string Current_Directory();

}  // namespace tarnvale::launcher
