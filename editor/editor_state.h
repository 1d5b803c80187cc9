// The control-file editor's own state for the whole run, the hooks through which its file
// commands talk to the window (choosers, questions, boxes, control states, started programs),
// and the stamp of the open control file on disk.
//
// The file and model logic is headless: the window program installs its kit calls into
// Editor_Hooks; without them a chooser is cancelled, a question is answered No, a message is
// kept in Reported_Messages and a program is started directly from its argument vector.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system/one_based.h"

namespace tarnvale::editor {

struct User_Tool_Type {
  int Menu_Id = 0;
  std::string Menu_Text;  // at most 20 characters
  std::string Command;    // the command line of morvo.set
};

inline constexpr int Max_User_Tools = 10;

// Size in bytes and local last-write year, month, day, hour, minute, second; all zero when unknown.
using Disk_Stamp_Type = std::array<long long, 7>;

struct Editor_State {
  std::string Code_File;  // control file without ".pcr", blank when none is open
  std::string System_Kind = "UNIX";
  char Dir_Separator = '/';
  std::string Suite_Dir, Help_Dir;
  std::string Editor_Command, Browser_Command, Refinement_Program, Last_Directory;
  quellix::Slots<User_Tool_Type, Max_User_Tools> User_Tools{};  // 1..N_User_Tools
  int N_User_Tools = 0;
  std::string Settings_File;
  // True only while the model equals the control file last written or read from disk.
  bool Saved = false;
  // True when a dialog or import changed the model since it was read, begun or written.
  bool Changed = false;
  // The model's control-file text as it was then: a change that left the text as it was (a
  // dialog closed with OK and no value touched) leaves nothing to save.
  std::string Clean_Text;
  bool New_Model = false;
  Disk_Stamp_Type Disk_Stamp{};
  std::string Picture_File;
};

inline Editor_State Editor;

// What a file chooser is asked for.
enum class Chooser_Kind { Open, Save, Run, Run_Data, Print };

struct Editor_Hooks {
  // The chosen file name, or nothing when the chooser was cancelled.
  std::function<std::optional<std::string>(Chooser_Kind)> Choose_File;
  std::function<bool(const std::string&)> Ask_Yes_No;
  // The question whether to save a changed model: 1 Yes, 2 No, 3 Cancel (offered when asked).
  // Without it the question goes to Ask_Yes_No.
  std::function<int(const std::string&, bool cancel)> Ask_Save_Changes;
  std::function<void(const std::string&)> Show_Error;
  std::function<void(const std::string&)> Show_Info;
  // The nine file-dependent menu entries and the seven main buttons.
  std::function<void(bool)> Set_File_Menu_State;
  std::function<void(bool)> Set_Main_Buttons_State;
  // A single Editor-menu entry by command number.
  std::function<void(int, bool)> Set_Menu_Entry_State;
  // Status bar and picture after a change of file or model.
  std::function<void()> Refresh_Main_Window;
  // Puts the main dialog's built-in picture back.
  std::function<void()> Restore_Picture;
  // Starts a program from its argument vector in a directory ("" for the working one); waits
  // for its end when asked. Returns false when it could not be started.
  std::function<bool(const std::vector<std::string>&, const std::string&, bool)> Start_Program;
  // Prints a text file (portrait); false when it could not be printed.
  std::function<bool(const std::string&)> Print_Text_File;
  // Shows a text file in the kit's own editor window and returns when it is closed.
  std::function<void(const std::string&)> Edit_Text_File;
};

inline Editor_Hooks Hooks;

// Messages shown while no window hook is installed (error and information boxes).
inline std::vector<std::string> Reported_Messages;

void Show_Error(const std::string& text);
void Show_Info(const std::string& text);
bool Ask_Yes_No(const std::string& text);
std::optional<std::string> Choose_File(Chooser_Kind kind);
bool Start_Program(const std::vector<std::string>& argv, const std::string& directory, bool wait);

// Starts a program from its argument vector with fork and exec (no shell); waits for it when
// asked. False when it cannot be started (or, waited for, when it could not be executed).
bool Spawn_Program(const std::vector<std::string>& argv, const std::string& directory, bool wait);

// The stamp of a file; all zero when it does not exist.
Disk_Stamp_Type File_Disk_Stamp(const std::string& file);

// A dialog or import changed the model: it no longer equals the file on disk.
void Mark_Model_Changed();

// The part of a name before its last "." (the whole name when it has none); a "." inside a
// directory part counts too.
std::string Cut_Before_Last_Dot(const std::string& name);
// The part of a name after its last separator.
std::string Cut_After_Last_Separator(const std::string& name, char separator);
// The part of a name before its last separator (blank when it has none).
std::string Directory_Part(const std::string& name, char separator);

}  // namespace tarnvale::editor
