// The crystal structure of one phase of a refinement control file (.pcr) held as lines: the
// cell, space-group and atom lines that the refinement program writes after its comment lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace quellix::structures {

// The phases of a control file: the number the file announces (its job line, or the line after
// "!Nph" in a multi-pattern file) and the 0-based line of each phase's name (the first line
// that is not a comment after each "Data for PHASE" line). Sets the error state when there is
// no phase count or fewer phases than announced; the phases located are returned in any case.
void Locate_PCR_Phases(const std::vector<std::string>& lines, int n_lines, int& announced,
                       std::vector<int>& phase_lines);

// Reads phase phase_number (1-based; absent: 1). Atm and SpG start empty; Cell is set only from
// a valid cell line. The error state is set on failure and not cleared on entry.
void Read_PCR_Crystal(const std::vector<std::string>& lines, int n_lines, metrics::Cell_Type& cell,
                      spacegroups::Spg_Type& spg, atoms::Atom_List_Type& atm,
                      std::optional<std::string_view> cartesian_frame = std::nullopt,
                      std::optional<int> phase_number = std::nullopt);

}  // namespace quellix::structures
