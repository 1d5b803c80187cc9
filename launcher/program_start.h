// Starting programs from the launcher: every program becomes an argument vector (never a shell
// line) in the plain or the console form; the editor, browser, script, maximum-entropy and
// document-opening commands; the debug log.
#pragma once

#include <string>
#include <vector>

#include "launcher_state.h"

namespace tarnvale::launcher {

using quellix::system::Is_Suite_Program;
using quellix::system::Program_Words;

// The command of a program in the current directory, its argument vector as the library's
// Program_Argv gives it on the launcher's settings.
Launcher_Command Program_Command(const std::string& name, int mode, const std::vector<std::string>& args, bool console);
void Run_Program(const std::string& name, int mode, const std::vector<std::string>& args = {}, bool console = false);

// The editor setting's command on a file (empty when the setting is blank).
Launcher_Command Editor_Command(const std::string& file);
// The editor of the settings, or the launcher's own editor window when none is set.
void Run_Editor(const std::string& file);
void Run_Browser(const std::string& target);
// The "Run a Script" command on a program or script path.
Launcher_Command Script_Command(const std::string& path);
// Writes debug-TB.txt in the current directory.
void Write_Debug_Log(const std::string& command, int mode);

// The maximum-entropy program, plain or with the code's _dys.prf file.
Launcher_Command Dysnomia_Command(bool use_parameters);
void Run_Dysnomia(bool use_parameters);

// Documents and messages through the system's opener (osascript on macOS).
std::string Strip_Quote_Characters(const std::string& text);
Launcher_Command Message_Command_MacOS(const std::string& first, const std::string& second);
void Show_Message_MacOS(const std::string& first, const std::string& second);
void Open_Document_MacOS(const std::string& file);

}  // namespace tarnvale::launcher
