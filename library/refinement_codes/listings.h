// Listings of the refinable parameters of an atom list, their EQUAL relations and the whole
// list of refinable parameters.
#pragma once

#include <optional>

#include "atoms/atom_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::refinement_codes {

// The refined quantities of the atoms, one row each, then the relations between quantities
// that share a parameter (each entry other than the parameter's own), then the restraints with
// the symmetry operators of their atoms. Unit 6 when absent.
void Write_Refinement_Info_Atoms(const atoms::Atom_List_Type& atoms, const spacegroups::Spg_Type& spg,
                                 std::optional<int> unit = std::nullopt);

// Every entry of the list of refinable parameters.
void Write_Number_Refinable(std::optional<int> unit = std::nullopt);

}  // namespace quellix::refinement_codes
