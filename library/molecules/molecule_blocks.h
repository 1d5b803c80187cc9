// Molecule blocks (MOLE and MOLEX) of the keyword structure file, read from an open text unit
// or from lines held in memory.
//
// A block is a header "MOLE[X] N_Atoms Molecule_Name Coordinates_Type"; for MOLEX a placement
// line (centre, three angles, angle kind, thermal-model text), its codes line and the T, L, S
// tensor lines with their codes lines that the thermal text asks for; then one line per atom
// (label, species, up to eight numbers c1 c2 c3 N1 N2 N3 Biso Occ, optionally a last word
// VARY announcing a codes line). Lines starting with "!" inside the block are skipped and text
// after a "!" is dropped; blank lines are data. Success leaves Molecule_Error false; every
// failure sets it with a message and leaves a partly filled record the caller must not use.
#pragma once

#include <string>
#include <vector>

#include "molecules/molecule_types.h"

namespace quellix::molecules {

// Reads the next block of the unit from its current position; the unit is left on the line
// after the block's last line. Z-matrix torsions are brought into (-180, 180].
void read_molecule(int unit, Molecule_Type& molecule);

// Reads one block from lines[index] to lines[last] (0-based, last inclusive). On return index
// is the last line taken (on failure the line where it was found, or last + 1 when the lines
// ran out). Torsions are brought into (-180, 180], as read_molecule does.
void Read_Molecule_Lines(const std::vector<std::string>& lines, int& index, int last, Molecule_Type& molecule);

}  // namespace quellix::molecules
