// Figures of merit of a structure from its bond-valence sums, and the electrostatic energy of a
// periodic set of point charges by Ewald summation.
#pragma once

#include <vector>

#include "math/small_types.h"

namespace quellix::bondvalence {

// Point charges of one cell: fractional positions and charges in units of e, Num_Charges long.
struct Point_Charge_List {
  int Num_Charges = 0;
  std::vector<Vec3f> X;
  std::vector<float> Q;
};

// Electrostatic energy in eV per charge of the periodic charges (Ewald parameter 0.4 per
// angstrom, real-space cut-off 12 angstrom, reciprocal cut-off 4 per angstrom). cart has the
// Cartesian components of a, b, c in its columns; volume in cubic angstrom. An empty list has
// energy 0.
void Calc_Ewald_Energy(const Mat3f& cart, float volume, const Point_Charge_List& charges, double& energy);

}  // namespace quellix::bondvalence
