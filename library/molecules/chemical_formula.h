// Chemical formula and formula weight of an atom list, a molecular crystal or a molecule.
//
// Atoms are counted per element of the element table and written in the table's order, each
// symbol followed by its count with no separators (water: "H2O1"; a count beyond five digits
// is "*****"). Atoms whose symbol names no element are left out. The weight (when asked for)
// is the sum of the standard atomic weights of the counted atoms, 0 when none is counted.
#pragma once

#include <string>

#include "atoms/atom_types.h"
#include "molecules/molecular_crystal.h"
#include "molecules/molecule_types.h"

namespace quellix::molecules {

// Every atom counted by its chemical symbol.
void Calc_Formula_Atom_List(const atoms::Atom_List_Type& list, std::string& formula, float* weight = nullptr);
// The free atoms by their chemical symbols, then every atom of every molecule, placed or not,
// by its species as Calc_Formula_Molecule reads it.
void Calc_Formula_Molcrys(const Molecular_Crystal_Type& crystal, std::string& formula, float* weight = nullptr);
// Every atom by the element symbol of its species ("O2-" and " O" mean oxygen).
void Calc_Formula_Molecule(const Molecule_Type& molecule, std::string& formula, float* weight = nullptr);

}  // namespace quellix::molecules
