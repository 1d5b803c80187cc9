// The molecular crystal (cell, space group, free atoms and molecules), its initialisation and
// the reading of its free atoms from a text unit.
#pragma once

#include <optional>
#include <vector>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "molecules/molecule_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::molecules {

struct Molecular_Crystal_Type {
  int N_Free = 0;      // free atoms in Atm
  int N_Mol = 0;       // molecules in Mol
  int Reserved_1 = 0;  // carried for the modules that share the record
  int Reserved_2 = 0;
  metrics::Cell_Type Cell;
  spacegroups::Spg_Type SpG;
  std::vector<atoms::Atom_Type> Atm;
  std::vector<Molecule_Type> Mol;
};

// Empties the crystal; a positive count of molecules gives that many blank molecules (no
// atoms), a positive count of free atoms that many default atoms. Reports nothing.
void Init_Molecular_Crystal(Molecular_Crystal_Type& crystal, std::optional<int> n_free = std::nullopt,
                            std::optional<int> n_mol = std::nullopt);

// Reads the free-atom section: lines are passed over up to one opening with ATOM (any case)
// and holding exactly one number, the count n; then n atom lines "label species x y z Biso
// Occ", each optionally ending in VARY and followed by a codes line of three or five numbers.
// Labels are cut to 6 characters, species to 2. The array grows to n when it is shorter.
// Failures set Molecule_Error.
void Read_Free_Atoms(int unit, std::vector<atoms::Atom_Type>& atoms, int& n);

}  // namespace quellix::molecules
