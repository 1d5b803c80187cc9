// Writer of the viewer's scene files (.orx), in the fixed layout its reader takes back.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace orrimex {

// Files open in the program's text editor; the writer refuses to replace them.
inline std::vector<std::string> Files_Being_Edited;

// Writes the scene with the given orientation. On failure nothing is written and message
// holds the reason (" The file is being edited! ..." or " Error opening the file ...").
bool Write_Scene_File(std::string_view file_name, const std::array<float, 4>& orientation, std::string& message);

// The records of one list, appended to the lines of the file.
void Write_Scene_Atoms(std::vector<std::string>& lines);
void Write_Scene_Bonds(std::vector<std::string>& lines);
void Write_Scene_Magnetic(std::vector<std::string>& lines);
void Write_Scene_Polyhedra(std::vector<std::string>& lines);

// The head records and the four lists, as the file holds them.
std::vector<std::string> Scene_File_Lines(const std::array<float, 4>& orientation);

// True when the group built from its own symbol has the same operators (translations taken
// modulo one) as the scene group, so the symbol alone describes it.
bool Symbol_Rebuilds_Group();

}  // namespace orrimex
