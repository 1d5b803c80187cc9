// The molecules (MOLE and MOLEX blocks, with their XYZ_FRAME lines) of one phase block of a
// keyword structure file, added to a molecular crystal.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "molecules/molecular_crystal.h"

namespace quellix::structures {

// Replaces the molecules of molcrys by those of phase block phase_number (1-based; absent: 1)
// of the first nlines lines; cell, group and free atoms are left alone. A block without
// molecule headers changes nothing. A molecule that fails ends the reading: N_Mol counts the
// molecules before it and the molecule reader's message becomes the module's.
void Read_XTD_Molecular_Crystal(const std::vector<std::string>& lines, int nlines,
                                molecules::Molecular_Crystal_Type& molcrys,
                                std::optional<int> phase_number = std::nullopt);

}  // namespace quellix::structures
