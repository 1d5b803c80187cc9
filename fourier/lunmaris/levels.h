// The contour levels of the map view: their range in density values or in multiples of the
// map's standard deviation, the levels of a drawing, and the isosurface level.
#pragma once

#include <array>
#include <vector>

#include "lunmaris_state.h"

namespace lunmaris {

// The range the Level Density dialog shows for the unit asked: the density range, or the sigma
// pair as multiples of sigma. A map without spread (sigma 0) has no sigma form: false, and the
// density values are given.
bool Level_Range_Shown(bool in_sigma, std::array<float, 2>& shown);
// The range the user confirmed, with the number of levels; a sigma range is kept in density
// units (multiplied by sigma). False, nothing changed, for sigma units on a map without spread.
bool Confirm_Level_Range(int count, bool in_sigma, const std::array<float, 2>& typed);
// Before a range was confirmed, both pairs are the map's smallest and largest density.
void Default_Level_Ranges();

// The range (lo, hi) a drawing takes and its Level_Count levels, lo + i (hi - lo) / (n + 1).
std::array<float, 2> Drawing_Level_Range();
void Drawing_Levels(std::vector<float>& levels);

// A new isosurface level in sigma multiples: false when it is within 0.0001 of the current one;
// else the level is kept, the bond list re-centred, the surface computed again and turned to
// the view's orientation.
bool Set_Isosurface_Level(float sigma_level);

}  // namespace lunmaris
