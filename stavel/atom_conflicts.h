// Warnings about overlapping atoms within a layer and layers that reach into the one below.
#pragma once

namespace stavel {

// Reports, on the screen, close atom pairs whose occupancies sum above one (with the inverted
// copies of a centrosymmetric layer) and stackings whose layers overlap. Positions fractional.
void Check_Atom_Conflicts();

}  // namespace stavel
