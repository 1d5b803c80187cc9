// Reader of the viewer's scene files (.orx) and of keyword structure files (.xtd): a
// line-oriented keyword text, case-insensitive, with keywords found anywhere in a line.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "scene_model.h"

namespace orrimex {

// The text with every parenthesised group, from "(" to the first ")" after it, turned to
// blanks; an unmatched parenthesis is left as it stands. The length is kept.
std::string Blank_Parenthesised(std::string_view text);

// Messages of the lines the last read refused (a list longer than the reader takes, a
// Fourier component naming a propagation vector or operator set that does not exist, ...).
// Such lines are skipped; the rest of the file is read.
inline std::vector<std::string> Scene_Read_Messages;

// Reads a scene or keyword structure file into the scene. With an orientation, it is set to
// the identity and then to what the file's view records say; without one those records are
// ignored. With retry the open is tried up to ten times. Returns 0 when the file was opened
// and read, otherwise the status of the failed open (the scene's objects are then kept).
int Read_Scene_File(std::string_view file_name, std::array<float, 4>* orientation = nullptr, bool retry = false);

// Capacities of the reader.
inline constexpr int Max_Scene_Operators = 384;  // generators, operators
inline constexpr int Max_Scene_K_Vectors = 24;
inline constexpr int Max_Scene_Magnetic_Operators = 24;  // per operator
inline constexpr int Max_Scene_Fourier_Lines = 24;       // per magnetic atom

}  // namespace orrimex
