// Pieces shared by the magnetic structure factors: the call set-up (k index, k sign, the
// scattering vector of a twin), the atom selection by propagation vector, the interaction
// term |M|^2 - |e.M|^2 in the metric of the unit cell-axis vectors and its gradient, Mhv.
#pragma once

#include <optional>
#include <vector>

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

// The part of a call that the basis-function and the moment-operator factors set up alike: the
// reflection, its k index, the domain matrix TM (unity without one) and the scattering vector Hp
// (h through TM when TM acts on h), |Jbt|.
struct Magnetic_Call {
  SF_Reflection_Ref rv;
  int kappa = 0;
  bool twin = false;
  Mat3f TM{};
  Vec3f Hp{};
  int jbt = 0;
};
inline Magnetic_Call Start_Magnetic_Call(const SF_Phase_Type& ph, int pattern, int reflection, bool annealing,
                                         const Vec3f& h, const Magnetic_Call_Options& opt) {
  Magnetic_Call m{SF_Data.Refl(pattern, reflection)};
  m.kappa = (!annealing && opt.K_Index) ? *opt.K_Index : m.rv.IHKL;
  m.twin = opt.TM && opt.Selector == 'T';
  m.TM = opt.TM ? To_Real(*opt.TM) : Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  m.Hp = m.twin ? Row_Times(h, m.TM) : h;
  m.jbt = ph.Jbt < 0 ? -ph.Jbt : ph.Jbt;
  return m;
}

// Operators 1..n: the rotated vector Hs, the translation phase Taus and the phase's gradient Gs
// with respect to the atom's own coordinates (through TM with an origin).
inline void Fill_Operator_Vectors(const SF_Phase_Type& ph, const Magnetic_Call& m, const Magnetic_Call_Options& opt,
                                  int n, quellix::Slot_Vector<Vec3f>& Hs, quellix::Slot_Vector<float>& Taus,
                                  quellix::Slot_Vector<Vec3f>& Gs) {
  for (int s = 1; s <= n; ++s) {
    const auto& op = ph.Ops[s];
    Hs[s] = s == 1 ? m.Hp : Row_Times(m.Hp, op.Rotation);
    Taus[s] = s == 1 ? 0.0f : Dot(m.Hp, op.Translation);
    Gs[s] = opt.Origin ? Row_Times(Hs[s], m.TM) : Hs[s];
  }
}

// The atom's position, moved by TM and the origin when the call gives both.
inline Vec3f Atom_Position(Vec3f r, const Mat3f& TM, const Magnetic_Call_Options& opt) {
  if (opt.Origin && opt.TM) {
    const Vec3f tr = Times(TM, r);
    r = {tr[0] + (*opt.Origin)[0], tr[1] + (*opt.Origin)[1], tr[2] + (*opt.Origin)[2]};
  }
  return r;
}

// The weights of atom j (atom number iat) of a reflection: w0 = p0 T F and w = occupancy w0,
// with F the annealing table's form factor (row (r2 - reflection) nat + j) or the pattern's.
struct Magnetic_Weights {
  float w = 0, w0 = 0;
};
inline Magnetic_Weights Magnetic_Atom_Weights(bool annealing, int pattern, int reflection, int r2, int nat, int j,
                                              int iat, float s2, double p0, float T, float occupancy) {
  float F;
  if (annealing) {
    const std::size_t row = (r2 - reflection) * nat + j;
    F = Annealing_Form_Factor(row);
  } else {
    F = Magnetic_Form_Factor(pattern, iat, s2);
  }
  Magnetic_Weights m;
  m.w0 = static_cast<float>(p0 * static_cast<double>(T) * static_cast<double>(F));
  m.w = static_cast<float>(p0 * static_cast<double>(occupancy) * static_cast<double>(T) * static_cast<double>(F));
  return m;
}

// The intensity Mq (|MR|^2 perp + |MI|^2 perp, the second with c = 1 only) with Mhv stored; Mq
// is returned for the derivatives.
inline float Store_Magnetic_Intensity(const SF_Phase_Type& ph, SF_Reflection_Ref rv, const Interaction_Metric& metric,
                                      int c, const Vec3f& MR, const Vec3f& MI, float& result) {
  const float Mq = static_cast<float>(ph.Lattice_Factor_Sq);
  float value = Perpendicular_Square(metric, MR);
  if (c == 1) value += Perpendicular_Square(metric, MI);
  result = Mq * value;
  Store_Mhv(rv, ph.Lattice_Factor, MR, MI);
  return Mq;
}

// The gradients of the perpendicular squares of MR and (with c = 1) MI.
struct Perpendicular_Gradients {
  Vec3f GR{}, GI{};
};
inline Perpendicular_Gradients Gradients_Of(const Interaction_Metric& metric, int c, const Vec3f& MR, const Vec3f& MI) {
  return {Perpendicular_Gradient(metric, MR), c == 1 ? Perpendicular_Gradient(metric, MI) : Vec3f{}};
}

}  // namespace tarnvale
