// Outputs of a run's closing: the share of the main phase and of every background pattern in
// the calculated pattern.
#pragma once

#include <ostream>
#include <vector>

#include "layer_stack_model.h"
#include "system/one_based.h"

namespace stavel {

// Percentages left by the last evaluation of the calculated pattern (0 until one has run);
// phase_pct is 1-based, one entry per background pattern.
struct Phase_Shares {
  float main_phase_pct = 0.0f;
  quellix::Slot_Vector<float> phase_pct = quellix::Slot_Vector<float>(Max_Background_Patterns, 0.0f);
};

extern Phase_Shares Shares;

void Reset_Phase_Shares();

// With background patterns, the percentages on the screen and then on the listing (when open).
void Write_Phase_Percentages(std::ostream* listing);

}  // namespace stavel
