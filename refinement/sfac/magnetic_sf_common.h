// Pieces shared by the magnetic structure factors: the call set-up (k index, k sign, the
// scattering vector of a twin), the atom selection by propagation vector, the interaction
// term |M|^2 - |e.M|^2 in the metric of the unit cell-axis vectors and its gradient, Mhv.
#pragma once

#include <optional>

#include "sfac/sf_common.h"

namespace tarnvale {

using CVec3 = std::array<Complex, 3>;
using CMat3 = std::array<std::array<Complex, 3>, 3>;

// Optional arguments of the magnetic routines: chirality flag, domain matrix TM (m[row][col],
// acting on column vectors), origin shift, selector ("T": TM acts on h) and k index.
struct Magnetic_Call_Options {
  bool Chirality = false;
  std::optional<Mat3i> TM;
  std::optional<Vec3f> Origin;
  char Selector = ' ';
  std::optional<int> K_Index;
};

// The metric of one phase and pattern for the interaction term: unit-axis metric G, the cell
// lengths and d^2 = 0.25 / s^2.
struct Interaction_Metric {
  Mat3f G{};
  Vec3f Lengths{};
  float D2 = 0.0f;
  Vec3f Q{};  // H'_i / a_i
};
Interaction_Metric Make_Interaction_Metric(const SF_Phase_Type& ph, int pattern, const Vec3f& h, float s2);

// |V|^2 - d^2 (q.V)^2 for a real vector in unit cell-axis components, and its gradient.
float Perpendicular_Square(const Interaction_Metric& m, const Vec3f& v);
Vec3f Perpendicular_Gradient(const Interaction_Metric& m, const Vec3f& v);

// k sign: -1, or +1 for the vectors of the second half of the list that are not equivalent to
// their opposites.
int K_Sign(const SF_Phase_Type& ph, int kappa);

// True when the atom's moment contributes to a reflection of k index kappa.
bool Atom_Contributes(const SF_Phase_Type& ph, const PCR_Atom_Type& atom, int kappa);

// Cell-axis components a_i (O m)_i of a Cartesian vector m.
Vec3f Cartesian_To_Cell_Axes(const Mat3f& orth_cr, const Vec3f& lengths, const Vec3f& m);

// Reduces a refined magnetic phase to its fractional part (sign kept).
void Reduce_Magnetic_Phase(PCR_Atom_Type& atom, int k);

// Stores Lattice_Factor (MR + i MI) in Mhv.
void Store_Mhv(SF_Reflection_Ref rv, float scale, const Vec3f& mr, const Vec3f& mi);

// Complex 3x3 matrix times complex vector and real matrix times vector.
inline CVec3 Times(const CMat3& m, const CVec3& v) {
  CVec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
inline Vec3f Times(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}
inline Mat3f To_Real(const Mat3i& m) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(m[i][j]);
  return r;
}
inline Mat3f Product(const Mat3f& a, const Mat3f& b) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

}  // namespace tarnvale
