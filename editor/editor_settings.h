// The editor's settings file morvo.set: text editor, refinement program, browser, last working
// directory and up to ten user tools. Lines are read whole, so every line the writer produces
// reads back unchanged.
#pragma once

#include <string>

namespace tarnvale::editor {

// The settings file's full name for the system kind (HOME/.tvs/morvo.set on UNIX).
std::string Settings_File_Name();

// Fills the system kind, separator, suite and help directories and the settings of Editor.
void Read_Editor_Settings();

// Writes the settings (the last directory becomes the working directory). False, with an
// error box, when the file cannot be written.
bool Write_Editor_Settings();

}  // namespace tarnvale::editor
