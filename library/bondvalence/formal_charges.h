// Formal charges of the atoms of a structure from the tabulated oxidation states: the
// electroneutral combinations of valences, ranked by how unusual their valences are and then by
// their Ewald energy, with a report of every step.
#pragma once

#include <optional>
#include <string>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::bondvalence {

// Error state of the formal-charge assignment, cleared by every call.
inline bool FC_Error = false;
inline std::string FC_Error_Message;

// Writes Z and the formal charge into every atom of a (charges unchanged on failure) and the
// report to lun (standard output by default). tol is the comparison tolerance used meanwhile
// (0.01 by default); the caller's tolerance is restored on return. Neutrality counts every
// atom with its multiplicity and occupancy.
void Set_Formal_Charges(const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell, atoms::Atom_List_Type& a,
                        std::optional<float> tol = std::nullopt, std::optional<int> lun = std::nullopt);

}  // namespace quellix::bondvalence
