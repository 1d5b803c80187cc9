// The atoms a torsion of a Z-matrix turns on the near side of its bond.
//
// The torsion of an atom turns it about the bond from its N1 to its N2, and with it every atom
// placed from it (through any of N1, N2, N3, and so on down the list). A torsion that is refined
// or searched must turn one side of that bond only, the side of N1 (beyond the bond): an atom of
// the side of N2 (the near side) placed from a turned atom swings with it, and the molecule is
// torn apart (bond angles of 109 become 20, atoms come 0.5 A apart).
#pragma once

#include <string>
#include <vector>

#include "math/small_types.h"

namespace quellix::molecules {

// Two atoms are bonded when their distance is above 0.1 A and at most the sum of their covalent
// radii (by their species; 1.4 A for a species the element table lacks) and this much.
inline constexpr float Bond_Tolerance = 0.45f;

// The atoms (0-based, in increasing order) that turning the torsion of atom `atom` (0-based)
// moves on the near side of its bond N1-N2: the side of N2 once the bond is cut, by the bonds
// of the Cartesian positions. partners holds N1, N2, N3 of every atom (1-based, 0 for none; an
// atom with a zero partner from the fourth on is not placed and turns with nothing), species
// and positions atom for atom. Empty when the torsion turns none of them, and when there is
// nothing to tell: an atom without three partners, N1 and N2 not bonded, or a bond that lies in
// a ring (its two ends still joined with the bond cut).
std::vector<int> Near_Side_Atoms_Turned(const std::vector<Vec3i>& partners, const std::vector<std::string>& species,
                                        const std::vector<Vec3f>& positions, int atom);

}  // namespace quellix::molecules
