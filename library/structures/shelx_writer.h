// The SHELX instruction-file writer: crystal data, SFAC and UNIT from the atoms, and a
// structure-solution request or a refinement deck with the atom list.
#pragma once

#include <string_view>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::structures {

// Writes (creates or overwrites) the file. task_code 0 asks for a Patterson solution, 1 for
// direct methods, 2 for least-squares refinement with the atoms; any other value writes no
// task lines. The file is closed on return.
void Write_SHELX_Template(std::string_view file_name, int task_code, std::string_view title_text, float lambda, int z,
                          const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                          const atoms::Atom_List_Type& atm);

}  // namespace quellix::structures
