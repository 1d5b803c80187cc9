// Fixed-column listings of a molecule, of free atoms and of a molecular crystal.
#pragma once

#include <vector>

#include "atoms/atom_types.h"
#include "molecules/molecular_crystal.h"
#include "molecules/molecule_types.h"

namespace quellix::molecules {

// Name, description, atom count, the placement and tensors of a molecule in a crystal, the atom
// table, the geometrical centre (Cartesian and fractional only) and the orientation matrix.
void Write_Molecule_Report(const Molecule_Type& molecule, const int* unit = nullptr);

// Table of atoms 0 .. n-1 (label, symbol, x, y, z, Occ, Biso); n is limited to the array.
void Write_Free_Atoms(const std::vector<atoms::Atom_Type>& atoms, int n, const int* unit = nullptr);

// Title, cell report, space-group report, the free atoms (when there are any) and every
// molecule's report.
void Write_Molecular_Crystal_Report(const Molecular_Crystal_Type& crystal, const int* unit = nullptr);

}  // namespace quellix::molecules
