// The atom-site loop of a CIF data block, with its anisotropic displacement loop.
#pragma once

#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "structures/cif_syntax.h"

namespace quellix::structures {

// 8 pi squared, B = 8 pi^2 U, to the precision the CIF readers convert isotropic values with.
inline constexpr float Eight_Pi_Squared = 78.95683f;

// The atoms of lines[n_ini..n_end] (0-based, inclusive): labels, species, fractional
// coordinates, occupancies and U or B (iso) with their standard uncertainties; U_ij (or B_ij)
// from the anisotropic loop, matched on whole labels. n_ini moves past the loops read. Without
// x, y and z columns: " Error reading atoms" and no atom.
void Read_CIF_Atoms(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_atoms,
                    atoms::Atom_List_Type& atm);

// The same from an already parsed range; false (error state set) when there is no atom-site
// loop with x, y and z.
bool CIF_Atoms_From_Data(const Cif_Block_Data& data, atoms::Atom_List_Type& atm, int* end_line = nullptr);

}  // namespace quellix::structures
