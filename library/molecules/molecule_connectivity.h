// Connectivity of a Cartesian molecule: for every atom three earlier reference atoms N1, N2,
// N3 (bond partner, angle partner, torsion partner), found from bonds by a distance window.
#pragma once

#include <optional>

#include "molecules/molecule_types.h"

namespace quellix::molecules {

// Two atoms are bonded when dmin <= distance <= dmax (0.6 and 3.0 by default) unless both are
// hydrogen (species exactly "H"). When some atom has no bonded atom before it, the atoms are
// first renumbered (every per-atom array permuted) in the order in which bonds reach them from
// atom 1. Atom_Conn then holds the references; Connectivity_Set is left to the caller.
void Connectivity(Molecule_Type& molecule, std::optional<float> dmin = std::nullopt,
                  std::optional<float> dmax = std::nullopt);

}  // namespace quellix::molecules
