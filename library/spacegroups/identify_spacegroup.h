// Identification of a space group given by its operators: its Hall symbol is derived from the
// reduced operators and looked up in the space-group information table.
#pragma once

#include <string>

#include "spacegroups/spg_types.h"

namespace quellix::spacegroups {

// Derives the Hall symbol of the group's reduced operators (with its centre code, centre and
// lattice letter) and, when the information table (loaded beforehand) holds it, writes the
// entry's number, symbols, classes, setting code, asymmetric unit and "Tabulated Setting";
// otherwise marks the group "Unknown" / "Gen." / "Non-standard Setting". `hall_text` receives
// the derived symbol (" P 4w", "-P 2ybc"). A group with a translation (or twice its centre) off
// the grid of twelfths that Hall's notation writes is marked so without a derived symbol
// (`hall_text` blank). More than four generators set " Error in generators"
// and leave the record and hall_text untouched.
void Identify_SpaceGroup(Spg_Type& group, std::string* hall_text = nullptr);

}  // namespace quellix::spacegroups
