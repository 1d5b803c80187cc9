// Start-up state of the reciprocal-space viewer: the settings file keml.set that remembers the
// last working directory, the directory of the first command-line argument, and the texts the
// main window's status bar shows for a cell, a space group and the reflection under the mouse.
// Nothing here needs the window kit; the window program calls these routines around its loop.
#pragma once

#include <string>
#include <string_view>

#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace reciprocal {

// Paths and system facts of the run (texts are trimmed std::strings; the lengths below are the
// limits kept: File_Buffer 512, the directories 150 characters).
struct Viewer_Start_Type {
  std::string File_Buffer;
  std::string Suite_Directory;   // TARNVALE, blank when unset
  std::string Start_Directory;   // current directory when the settings were read
  std::string Last_Directory;    // from, and later for, the settings file
  std::string Os_Kind = "UNIX";  // "WIND" or "UNIX"
  char Path_Separator = '/';
};

inline Viewer_Start_Type Viewer_Start;

// The settings file's path as the reader (for_writing false) or the writer finds it: on "WIND"
// "KemL.set" (reader) or "keml.set" (writer) in TARNVALE or else the current directory; on
// "UNIX" HOME/.tvs/keml.set. Also refreshes Os_Kind, Path_Separator and Suite_Directory and
// leaves the path in File_Buffer. The writer's form creates HOME/.tvs when it is missing.
std::string Locate_Viewer_Settings(bool for_writing);

// Reads the settings file (a missing file is silent): the last "lastd..." key line's value
// becomes Last_Directory (kept whole: a path is never cut) and, when not blank, the current directory.
void Read_Viewer_Settings();

// Writes the three lines of the settings file with the current directory as last directory, then
// goes back to Start_Directory when it is known.
void Write_Viewer_Settings();

// The directory part of the first command-line argument (blank for none) becomes the current
// directory; the file itself is not opened.
void Use_Command_Line_Directory(std::string_view argument);

// Status-bar texts, trailing blanks removed: a, b, c in 12 columns with 4 decimals and the three
// angles in 8 columns with 2 decimals; the Hermann-Mauguin symbol, else the Hall symbol, else
// "Unknown"; and h, k, l each left-adjusted from 5 columns, joined by two blanks.
std::string Cell_Status_Text(const quellix::metrics::Cell_Type& cell);
std::string Space_Group_Status_Text(const quellix::spacegroups::Spg_Type& group);
std::string Hkl_Status_Text(int h, int k, int l);

}  // namespace reciprocal
