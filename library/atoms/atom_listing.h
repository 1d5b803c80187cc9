// The readable listing of an atom list, with the anisotropic tensors and their principal axes.
#pragma once

#include "atoms/atom_types.h"
#include "metrics/cell.h"

namespace quellix::atoms {

// Form 0: label, symbol, coordinates, Biso, occupancy, multiplicity; form 1 adds moment, charge
// and an active mark; any other form lists only the anisotropic part. Unit 6 by default; with a
// cell the tensors are converted to every kind and analysed into principal axes.
void Write_Atom_List(const Atom_List_Type& list, int form = 0, int unit = 6, const metrics::Cell_Type* cell = nullptr);

}  // namespace quellix::atoms
