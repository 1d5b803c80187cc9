// The hkl-dependent peak-shift models of a phase: their description and parameters in the
// run listing, and the count of selective conditions that involve no Miller index.
#pragma once

#include "system/one_based.h"

namespace tarnvale {

// Per phase (1..16): the selective shift conditions with n1 = n2 = n3 = 0, counted when listed.
inline quellix::Slots<int, 16> Index_Free_Shift_Conditions{};

// The description of shift model ModS in the listing.
void Write_Shift_Model_Info(int mods);

// The shift block of phase k in pattern p (nothing for ModS 0): the model line, its
// description, the parameters and codes, and the axis or the conditions.
void List_Shift_Model(int k, int p);

}  // namespace tarnvale
