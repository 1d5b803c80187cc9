// Refinable parameters: the occurrence lists built from the decoded codes, their names, and the
// transfer of parameter values into the engine and the model.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "system/one_based.h"

namespace stavel {

// Occurrences grouped by parameter number 1..n_par; false, with the reader's message, when
// more values are coded than the lists hold (300).
bool Build_Occurrence_Lists(int n_par);

// Puts value c (1-based) into the quantity that occurrence c names.
void Apply_Parameter_Values(std::span<const float> values);

// final[p] (1-based) is the final value of parameter p: the occurrences move by their
// multiplier times the parameter's shift from its starting value, and are applied.
void Apply_Final_Parameters(const quellix::Slot_Vector<float>& final_values);

// Sets the engine's refined-quantity flags from the names of occurrences 1..n_occ (a flag is
// only ever set: transitions "t"/"alpha", cell "cell", "alpha", layer count "num", "Biso", and
// the structure flag for any of "t", "alpha", "num", "Biso", "pos", "cell", "Occ", "FW",
// "diameter"; the width flag for "FW" and "diameter").
void Set_Refined_Quantity_Flags();

}  // namespace stavel
