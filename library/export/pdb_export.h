// PDB file of a crystal structure: title, cell and space group, identity origin matrix, the
// Cartesian-to-fractional scale matrix and one ATOM record per distinct position that each
// atom takes in the unit cell.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "atoms/atom_types.h"
#include "export/export_error.h"
#include "math/small_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::exports {

// What the export reads of one atom of the asymmetric unit: its chemical symbol as stored
// (2 characters, e.g. "O " or "Fe") and its fractional coordinates. Every atom given is
// exported.
struct PDB_Atom_Type {
  std::string Chem;
  Vec3f X{};
};

// Writes filecode (trailing blanks removed) + ".pdb". The ATOM coordinates are Cartesian in the
// cell's own frame (Cr_Orth_cel), the SCALE rows are those of Orth_Cr_cel. False, with the
// export error state set, when the group has no operators or the file cannot be opened or
// written.
bool Export_PDB(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg, std::span<const PDB_Atom_Type> atoms,
                std::string_view filecode);

// The same for the first Natoms atoms of an atom list, whatever their other fields say.
bool Export_PDB(const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms,
                std::string_view filecode);

}  // namespace quellix::exports
