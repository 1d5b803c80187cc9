// G(r) of every active pattern with its derivatives by the refinable parameters.
#pragma once

#include <span>

namespace pelgrin {

// Ycalc of every active pattern, and in fjac (m rows, column k for the refinable parameter of
// code k + 1, leading dimension m) the derivatives dYcalc/dp of the active patterns' rows in
// order: scale, damping, broadening, deltas, concentrations, particle size, cell (the density
// following it when DNS is absent), coordinates, Biso, occupancies (with the atoms of the cell
// and the density) and anisotropic U_ij, each differentiated in the pair sum.
void Compute_PDF_And_Derivatives(int m, int n, std::span<float> fjac);

// The same without the particle-size envelope and the sharpening factor (their columns stay 0),
// with pairs taken within 0.5 A of the grid's range and peaks summed over +-2.12 FWHM.
void Compute_PDF_And_Derivatives_Basic(int m, int n, std::span<float> fjac);

}  // namespace pelgrin
