// The main routine of the window build tarnwin: platform and suite directory, the last
// directory, the main window with its menu and two panes, the command-line start, the event loop
// (menu, zoom rectangle, full-range reset, repaint, resize, close) and the shutdown.
#pragma once

#include <string>
#include <vector>

namespace tarnvale::window {

// The whole program; returns 1 after the event loop has ended and the kit is closed.
int Window_Main_Program(int argc, char** argv);

// The steps of the program, in their order (Window_Main_Program runs them all).
// Screen unit, platform, suite directory and its files, the "shorten" key of the dimensions
// file, and the run directory: the working directory with arguments, else line 1 of the
// last-directory file.
void Start_Up_Settings(int argument_count);
// The menu and the dialog of the program registered with the kit.
void Register_Window_Resources();
// The main window at the screen's size times Window_State.Window_Size_Factor, its menu, the text pane with
// its editor and the plot pane.
void Open_Main_Window();
// The start from the command line (arguments from 1): a sequential series, or a control file
// with an optional data file.
void Command_Line_Start(const std::vector<std::string>& arguments);
// Waits for events and handles them until Exit or a close request.
void Run_Event_Loop();
// Saves the last directory, closes its file and the kit.
void Shut_Down();

// Writes the run directory and the file code as the two lines of the last-directory file.
void Save_Last_Directory();
// Starts the control-file editor morvo on code.pcr by an argument vector, found in the suite
// directory (TARNVALE, else the install or build tree of this program) or its bin/ folder, or
// without either on the search path; a missing editor is reported in the error box with the
// places looked in.
void Start_Editor();
// The file code of a control-file argument: the text between its first and last double quote
// when it has them, and without an extension "pcr", "PCR", "Pcr" or "PCr".
std::string Control_File_Argument(const std::string& argument);

}  // namespace tarnvale::window
