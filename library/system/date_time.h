// Date and time stamps, and the work directory.
#pragma once

#include <string>
#include <string_view>

namespace quellix::system {

// The last directory given to Set_Work_Directory (at most 512 characters), ending in "\" when
// not empty.
inline std::string Work_Directory;

// With a unit: writes an empty line and " => Date: dd/mm/yyyy  Time: hh:mm:ss.sss" to it. With a
// text: fills it (keeping its length, padded or cut) with "#   Date: dd/mm/yyyy  Time: ...".
void Write_Date_Time_Stamp(const int* unit = nullptr, std::string* text = nullptr);

// Stores the directory (a "\" appended) as the work directory; true when it exists.
bool Set_Work_Directory(std::string_view directory);

}  // namespace quellix::system
