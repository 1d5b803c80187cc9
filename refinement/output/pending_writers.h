// Writers that the final output calls and that belong to other modules not yet part of the
// program: each is declared with the arguments the final output passes and, for now, writes
// nothing. The module that builds one removes it from here (pending_writers.cpp) and keeps the
// declaration's arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "output/final_output.h"

namespace tarnvale {

// Listings and exchange files of a phase or a pattern.
void Write_Mode_Structures(int phase, int nat);
void Write_Magnetic_Domain_ORX(int phase);
void Write_Profile_Blocks_SPR(int pattern, int points);
void Write_XTD_Distances(int phase);

// The size or strain diagram D(theta, phi) (91 x 361, theta fastest) as the binary map and grid
// exports named from `base`.
void Write_Diagram_Binary(int phase, const std::vector<float>& d, const std::string& base, std::string_view kind);

}  // namespace tarnvale
