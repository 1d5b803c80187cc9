// The simple magnetic CIF of a commensurate magnetic phase: every site of the magnetic cell in
// P1 with its moment.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace tarnvale {

// Writes the file code, the phase number and ".mcif" for phase `phase` (atoms atom_offset + 1 ..);
// `multipliers` are the MULTCELL integers of the phase's cell line, when it has them.
void Write_Simple_MCIF(int phase, int atom_offset, std::optional<std::array<int, 3>> multipliers = std::nullopt);

// The name of that file.
std::string Simple_MCIF_Name(int phase);

}  // namespace tarnvale
