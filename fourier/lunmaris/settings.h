// The settings file lunmaris.set (colours and contour-level styles) and the last-directory files.
#pragma once

#include <array>
#include <string>

#include "lunmaris_state.h"

namespace lunmaris {

// The two built-in level colour sets: red, green, blue of levels 1 to 20.
extern const std::array<std::array<std::array<int, 3>, 20>, 2> Builtin_Level_Colours;

// Packed colours (r + 256 g + 65536 b) of the 20 levels in the current colour mode.
std::array<int, 20> Level_Colours();

// The settings file's path: $HOME/.tvs/lunmaris.set here ("UNIX"), or under the directory the
// variable names on Windows.
std::string Settings_Path(const std::string& variable);
// Reads lunmaris.set when it exists (the values before stay otherwise); sets Suite_Dir from the
// variable.
void Read_Settings(const std::string& variable);
// Writes lunmaris.set, creating its directory; false when it cannot be written.
bool Write_Settings(const std::string& variable);
// Read mode (absent, or a first letter other than w): the launcher's LastD, else the program's
// own last directory, becomes Work_Dir and the current directory. Write mode records the current
// directory.
void Last_Directory(const std::string& mode = "read");

}  // namespace lunmaris
