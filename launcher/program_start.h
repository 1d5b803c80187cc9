// Starting programs from the launcher: every program becomes an argument vector (never a shell
// line) in the plain or the console form; the editor, browser, script, maximum-entropy and
// document-opening commands; the debug log.
#pragma once

#include <string>
#include <vector>

#include "launcher_state.h"

namespace tarnvale::launcher {

// Whether a name is one of the suite's own programs, which start from the suite directory.
bool Is_Suite_Program(const std::string& name);
// The words of a program setting: one word, or the shell-like words when it holds a quote.
std::vector<std::string> Program_Words(const std::string& text);

// The command of a program: plain [program, arguments] (a suite program from the suite
// directory) or, in the console form, [prefix words, suite directory + program, arguments].
// A blank name gives an empty argument vector.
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
