// File, directory and colour choosers; each records how it was left for Dialog_Info(Exit_Button)
// (1 chosen, 2 cancelled).
#pragma once

#include <string>
#include <string_view>

namespace kit {

// Filter as description|patterns| pairs ("Data Files|*.dat;*.xy|"). Name: the initial name or
// directory in, the chosen path out (blank after cancel). Flags: Save_Dialog, Prompt_On_Overwrite,
// Multiple_Files (several files come back as the directory and the names, each after a NUL),
// Dir_Change (the chosen file's directory becomes the working directory), Append_Extension (the
// filter's first extension added to a name without one), Must_Exist.
void WSelectFile(std::string_view filter, int flags, std::string& name, std::string_view title);
// A directory; the same Dir_Change flag.
void WSelectDir(int flags, std::string& directory, std::string_view title);
// A colour as an RGB triple, or packed (R + 256 G + 65536 B).
void WSelectColour(int& red, int& green, int& blue);
void WSelectColour(int& rgb);

}  // namespace kit
