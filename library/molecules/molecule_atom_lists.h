// Molecules handed over as atom lists: the atoms of one molecule in a requested coordinate
// kind, and a molecular crystal's free atoms and placed molecules as one fractional list.
#pragma once

#include <optional>
#include <string_view>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "molecules/molecular_crystal.h"
#include "molecules/molecule_types.h"

namespace quellix::molecules {

// One atom record per atom (label, species, symbol, coordinates of the kind named by the first
// character of `kind`, "F" when absent, with multipliers and codes, Biso, occupancy,
// multiplicity 1); the molecule is not changed. A molecule without atoms gives an empty list;
// a kind letter (of the request or of the molecule) other than "C", "F", "S", "Z" takes the
// coordinates as they are. Conversions to or from "F" need the cell. Clears the error state
// at entry; a failed conversion leaves the list empty.
void Molecule_To_Atom_List(const Molecule_Type& molecule, atoms::Atom_List_Type& list,
                           std::optional<std::string_view> kind = std::nullopt,
                           const metrics::Cell_Type* cell = nullptr);

// The free atoms as they are, then the atoms of every placed molecule with atoms, in fractional
// coordinates of the crystal's cell. Clears the error state at entry; when a molecule fails,
// the error state holds its message and the records from that molecule on keep their initial
// values.
void Convert_Molcrys_To_Atom_List(const Molecular_Crystal_Type& crystal, atoms::Atom_List_Type& list);

}  // namespace quellix::molecules
