// Sizes of the structure-factor store, the rotation table and the group factors of a phase.
#include "sfac/sf_model.h"

#include "spacegroups/point_rotations.h"

namespace tarnvale {

// The extra element in each dimension makes room for indices counted from 1; column 1 of Species
// holds the scattering row of an atom, column 2 its magnetic row.
void SF_Run_Data::Size(int patterns) {
  Patterns.Resize_Keeping(patterns);
  Species.Resize(SF_Max_Atoms + 1, 3, patterns + 1, 0);
}

void SF_Run_Data::Size_Basis_Tables(int operators) {
  Bas_Real_Table.Resize(4, 13, 10, operators + 1, 0.0f);
  Bas_Imag_Table.Resize(4, 13, 10, operators + 1, 0.0f);
}

// A negative j gives the rotation times -1. Zero or a magnitude above 36 yields the zero matrix,
// not the identity.
Mat3f Point_Rotation_Table(int j) {
  const int k = j < 0 ? -j : j;
  Mat3f m{};
  if (k < 1 || k > 36) return m;
  const Mat3i& r = quellix::spacegroups::Point_Rotation_Matrices[k - 1];
  const float sign = j < 0 ? -1.0f : 1.0f;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) m[a][b] = sign * static_cast<float>(r[a][b]);
  return m;
}

// Cen = 2 and Nlat = 4 give 8 and 64, but 4 and 16 once MagMat or Ireps is set. Call it again
// whenever one of these four changes.
void Set_Phase_Group_Factors(SF_Phase_Type& phase) {
  const bool explicit_magnetic = phase.MagMat != 0 || phase.Ireps != 0;
  const int factor = explicit_magnetic ? phase.Nlat : phase.Cen * phase.Nlat;
  phase.Lattice_Factor = static_cast<float>(factor);
  phase.Lattice_Factor_Sq = factor * factor;
}

}  // namespace tarnvale
