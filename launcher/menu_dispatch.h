// The launcher's menu and tool-bar commands.
#pragma once

#include <string>
#include <vector>

namespace tarnvale::launcher {

// Command numbers of the launcher's dialogs, handed to the window program's dialog call.
inline constexpr int Command_Settings = 40010, Command_Dimensions = 40071, Command_Buffer_File = 40140,
                     Command_Run_Script = 40070, Command_About = 40014, Command_Converter = 40132, Command_Exit = 40009;

// Carries out one command (numbers outside 40003 to 40140 and the pop-ups' numbers do nothing).
void Dispatch_Menu_Command(int id);

// Whether a control file needs no separate data file: one of its first five lines holds "NPATT"
// in its first 20 characters, or a "!Job" line is followed by a line whose first integer is 2 or
// more in absolute value.
bool Control_File_Needs_No_Data(const std::string& path);
// The argument of a program "on the code with .ext": the file when it exists, else none.
std::vector<std::string> On_Code_With(const std::string& extension);
// The refinement command (with its data-file search and follow-up programs).
void Run_Refinement();
// The document of a help command as a path (blank for commands that have none).
std::string Help_Document(int id);

// The web pages the browser commands open.
inline constexpr const char* Calculator_Home_Page = "https://tarnvale-suite.org/helvox/";
inline constexpr const char* Suite_News_Page = "https://tarnvale-suite.org/news/";
inline constexpr const char* Suite_Download_Page = "https://tarnvale-suite.org/download/";

}  // namespace tarnvale::launcher
