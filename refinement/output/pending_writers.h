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


}  // namespace tarnvale
