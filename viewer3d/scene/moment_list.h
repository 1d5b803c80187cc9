// The listing of the magnetic structure: lattice, propagation vectors, operators and, for every
// magnetic atom, the moment of each Fourier line and the total at every site of the box.
#pragma once

#include <string>
#include <vector>

namespace orrimex {

// The lines of the listing ("No moments found" alone without magnetic atoms).
std::vector<std::string> Moment_List_Lines();
// Writes the listing on an open text unit.
void Write_Moment_List(int unit);

}  // namespace orrimex
