// The reciprocal-space volume of the single-crystal area-detector instruments.
#pragma once

#include <array>
#include <vector>

#include "instrument/numor_records.h"

namespace ombrel {

// Kept from one call to the next.
inline std::array<float, 3> Grid_Min{};
inline std::array<float, 3> Grid_Max{};
inline std::array<int, 3> Divisions{};

// Asks for the hkl range and the divisions on the console, maps every pixel of every frame
// onto the grid, averages, fills isolated empty points and writes Z_hkl_<first>_<last>.bin.
// False (with a message) when the input ends before the answers are complete.
// Every interior point below 0.001 takes the mean of its six face neighbours as they were
// before any filling (divisor 6 always); faces are never filled, nor grids thinner than 3.
void Fill_Empty_Interior_Points(std::vector<float>& volume, const std::array<int, 3>& g);

bool Build_HKL_Volume(const std::vector<quellix::instrument::SXTAL_Numor_Type>& numors, int n);

}  // namespace ombrel
