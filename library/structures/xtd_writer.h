// Writers of the keyword structure file (.xtd): header, cell, space group, atoms with their
// anisotropic lines, and the MOLEX blocks of a molecular crystal. Absent units mean standard
// output; the writers neither open nor close a unit and report nothing.
#pragma once

#include <optional>
#include <string_view>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "molecules/molecular_crystal.h"
#include "spacegroups/spg_types.h"

namespace quellix::structures {

// A whole keyword file for one crystal.
void Write_XTD(int unit, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
               const atoms::Atom_List_Type& atm, std::optional<std::string_view> title = std::nullopt);
// A whole keyword file for a molecular crystal, with its molecules.
void Write_XTD_Molecular(int unit, const molecules::Molecular_Crystal_Type& molcrys,
                         std::optional<std::string_view> title = std::nullopt);
// The atom block of an atom list; the cell serves only the comment lines of anisotropic atoms.
void Write_XTD_Atoms(const atoms::Atom_List_Type& atm, std::optional<int> unit = std::nullopt,
                     const metrics::Cell_Type* cell = nullptr);
// The atom block of the free atoms of a molecular crystal, with the crystal's cell.
void Write_XTD_Atoms(const molecules::Molecular_Crystal_Type& molcrys, std::optional<int> unit = std::nullopt);
// The free atoms and one MOLEX block per molecule.
void Write_XTD_Molecular_Atoms(const molecules::Molecular_Crystal_Type& molcrys,
                               std::optional<int> unit = std::nullopt);

}  // namespace quellix::structures
