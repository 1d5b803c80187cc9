// The structure of each PDF phase: thermal conversions, the super-cell atoms, the formula, the
// mean scattering weights and the densities.
#pragma once

#include <string_view>

namespace pelgrin {

// Reads the phase's cell, group and atoms from its numbered block of XTD_Lines, turns every
// displacement into U_ij and scales the occupancies so that the first atom's is Mult/Multip.
void Read_Phase_Structure(std::string_view file_name, std::string_view mode, int phase, bool& ok);

// Replaces the phase's cell by the super-cell of its Supcel multipliers, built from its unit cell.
void Set_Supercell_Metric(int phase);

// Rebuilds Supercell_Atoms(phase), Supercell_Op(phase) and Supercell_Parent(phase) from the
// asymmetric-unit atoms, the group and the Supcel multipliers.
void Generate_Supercell_Atoms(int phase);

// The steps after the phase's keywords: super-cell atoms, listing, formula, mean scattering
// weights, species check, densities, pair count and the acentric warning.
void Complete_Phase(int phase, bool& ok);

}  // namespace pelgrin
