// The magnetic CIF writer: one data block with the group, its representations and propagation
// vectors, the moment constraints, the operators, the atom sites and the moments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "magnetic/magnetic_types.h"
#include "metrics/cell.h"

namespace quellix::magnetic {

// The block code of a data block named `name`: a character that a block code cannot hold (a blank,
// a control or non-ASCII character) becomes "_", the code is cut at 75 characters, and an empty
// name gives "magnetic_structure".
std::string MCIF_Block_Name(std::string_view name);

// The lines of the block "data_<block_name>", with the data names of the current magnetic CIF
// dictionary. The cell is the magnetic cell when the group's Magnetic_Cell is true, otherwise
// `second_cell` (no cell lines when it is absent).
std::vector<std::string> MCIF_Lines(const metrics::Cell_Type& cell, const Magnetic_Space_Group_Type& group,
                                    const atoms::Mag_Atom_List_Type& atoms,
                                    const metrics::Cell_Type* second_cell = nullptr, std::string_view block_name = {});

// Writes the block on a unit the caller has opened; the unit stays open.
void Write_MCIF(int unit, const metrics::Cell_Type& cell, const Magnetic_Space_Group_Type& group,
                const atoms::Mag_Atom_List_Type& atoms, const metrics::Cell_Type* second_cell = nullptr,
                std::string_view block_name = {});

}  // namespace quellix::magnetic
