// The launcher's settings file tarnbar.set on the launcher's own record Toolbar_Settings (read
// and written through the library's routines), the writer and the settings taken from the
// settings dialog's tool rows.
#pragma once

#include <string>

#include "launcher_state.h"

namespace tarnvale::launcher {

// Sets every default of the system ("WIND", "LINU" or "MACO") with the given separator, from the
// environment variables TARNVALE and HOME, then overrides them from the settings file when it
// exists. A non-blank last directory becomes the working and the current directory.
void Read_Toolbar_Settings(const std::string& system, char separator);
// The same reading of defaults and file, moving no directory: the settings as the programs that
// the launcher starts take them (suite directory, console prefix, VESTA), which work in the
// directory of their own file.
void Load_Toolbar_Settings(const std::string& system, char separator);
// Only the defaults (the reader's first steps).
void Set_Default_Settings(const std::string& system, char separator);
// The settings file's path as the settings give it (the environment read again).
std::string Settings_File_Path();
// Rewrites the settings file; the current directory becomes the last directory. Mode
// "dialog_box" shows the saved message. False (with an error box) when the file cannot be
// written.
bool Write_Toolbar_Settings(const std::string& mode);
// The lines the writer puts in the file.
std::vector<std::string> Settings_File_Lines();
// One line of the file applied to the settings (comment and blank lines do nothing); a last
// directory is only noted.
void Apply_Settings_Line(const std::string& line);
// The dialog's three tool rows into the tools: rows with a command become tools 1, 2, ...
void Apply_Tool_Rows(const External_Tool rows[3]);
// The External Programs menu entries from the tools (labels, greyed entries, the pop-up).
void Update_External_Menu();

inline constexpr int External_Tool_Items[3] = {40117, 40112, 40114};
inline constexpr int External_Programs_Popup = 40138;

}  // namespace tarnvale::launcher
