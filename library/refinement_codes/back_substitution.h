// Putting the vector of refinable parameters back into an atom list.
#pragma once

#include <optional>
#include <string_view>

#include "atoms/atom_types.h"

namespace quellix::refinement_codes {

// For every refined quantity (code k > 0) of every atom: mode "V" sets value = multiplier x
// Param_Value[k], mode "S" (also when the mode is absent) adds multiplier x Param_Shift[k];
// in every mode the deviation becomes multiplier x Param_Sigma[k]. Only the first character of
// the left-adjusted mode counts. A code above Param_Count is an error found before anything is
// changed ("Number of Refinable parameters is wrong"). Allocates nothing.
void Vector_To_Atoms(atoms::Atom_List_Type& atoms, std::optional<std::string_view> mode = std::nullopt);

}  // namespace quellix::refinement_codes
