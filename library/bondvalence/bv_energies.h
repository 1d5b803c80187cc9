// Figures of merit of a structure from its bond-valence sums, and the electrostatic energy of a
// periodic set of point charges by Ewald summation.
#pragma once

#include <vector>

#include "bondvalence/bv_atom_list.h"
#include "math/small_types.h"

namespace quellix::bondvalence {

// Point charges of one cell: fractional positions and charges in units of e, Num_Charges long.
struct Point_Charge_List {
  int Num_Charges = 0;
  std::vector<Vec3f> X;
  std::vector<float> Q;
};

// Cost functions over the neighbours of the geometry module's last search (same atom numbering
// as a) and the pair matrices of Set_BV_Table. Each writes the effective coordination of every
// atom it sums into Free_Value[2]. A bond joins ions of opposite sign closer than the sum of
// their radii enlarged by the list's tolerance. A list whose N_Atoms_UCell is not positive
// gives cost 0 with the error state set.

// 100 x the mean over the cell of |BVS - |q||, or with rms the root-mean-square; atoms whose
// Free_Value[4] is above 0.01 are left out (they still count as neighbours). repulsion, when
// given, receives the sum over like-charge contacts of (0.8 (r_i + r_k) / d)^18.
void Calc_BVS_Cost(BV_Atom_List_Type& a, float& cost, float* repulsion = nullptr, bool rms = false);

// The mean deviation cost over all atoms, and in energy the sum over like-charge contacts (each
// pair twice) of q_i q_k / d + ((r_i + r_k) / d)^18.
void Calc_BVS_Coulomb_Cost(BV_Atom_List_Type& a, float& cost, float& energy);

// Electrostatic energy in eV per charge of the periodic charges (Ewald parameter 0.4 per
// angstrom, real-space cut-off 12 angstrom, reciprocal cut-off 4 per angstrom). cart has the
// Cartesian components of a, b, c in its columns; volume in cubic angstrom. An empty list has
// energy 0.
void Calc_Ewald_Energy(const Mat3f& cart, float volume, const Point_Charge_List& charges, double& energy);

}  // namespace quellix::bondvalence
