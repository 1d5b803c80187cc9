// G(r) of every active pattern with its derivatives by the refinable parameters.
#pragma once

#include <span>

namespace pelgrin {

// Ycalc of every active pattern, and in fjac (m rows, column k for the refinable parameter of
// code k + 1, leading dimension m) the derivatives dYcalc/dp of the active patterns' rows in
// order. Scale, damping, broadening, deltas, concentrations, particle size, coordinates, Biso,
// occupancies and the cell (of phases without anisotropic atoms) are differentiated in the
// pair sum; the columns of anisotropic displacements, and of the cells of phases with
// anisotropic atoms, by central differences of the same model.
void Compute_PDF_And_Derivatives(int m, int n, std::span<float> fjac);

}  // namespace pelgrin
