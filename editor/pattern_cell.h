// The cell of a phase in a pattern as a page stores it: the control-file reader keeps the cell,
// made to obey the Laue class, in Cell_Pattern and its reciprocal metric in PAR slots 6 to 11,
// so a page that changes the cell leaves both as a reading of the written file gives them.
#pragma once

#include <array>

namespace tarnvale::editor {

// Stores a, b, c, alpha, beta, gamma (cell[0..5]) as the cell of phase ph in pattern p. A cell
// equal bit for bit to the stored one leaves the model as it is. Otherwise the reader's
// Set_Pattern_Cell stores it: tied by the phase's Laue class with the cell codes (PAR_Code slots
// 6 to 11), into Cell_Pattern, and its reciprocal metric (G*11, G*22, G*33, 2G*23, 2G*13,
// 2G*12) into PAR slots 6 to 11. A cell that makes no lattice is stored tied, the slots kept.
void Store_Pattern_Cell(int ph, int p, const std::array<float, 6>& cell);

}  // namespace tarnvale::editor
