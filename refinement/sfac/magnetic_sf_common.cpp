// Shared pieces of the magnetic structure factors.
#include "sfac/magnetic_sf_common.h"

#include <cmath>

namespace tarnvale {

// Supplies the geometry and selection rules of the magnetic sums. Make_Interaction_Metric prepares
// the cell metric that Perpendicular_Square and its gradient must share, so that intensity and
// derivatives agree. The other functions choose k signs and atoms, convert moments, reduce phases
// and store the scaled sums.
Interaction_Metric Make_Interaction_Metric(const SF_Phase_Type& ph, int pattern, const Vec3f& h, float s2) {
  Interaction_Metric m;
  const auto& cell = ph.Cell[pattern];
  m.Lengths = cell.Lengths;
  const float ca = std::cos(cell.Angles[0] * Deg_To_Rad), cb = std::cos(cell.Angles[1] * Deg_To_Rad),
              cg = std::cos(cell.Angles[2] * Deg_To_Rad);
  m.G = {{{1.0f, cg, cb}, {cg, 1.0f, ca}, {cb, ca, 1.0f}}};
  // A null scattering vector gives D2 = 0, so no projection is subtracted.
  m.D2 = s2 > 0.0f ? 0.25f / s2 : 0.0f;
  for (int i = 0; i < 3; ++i) m.Q[i] = h[i] / m.Lengths[i];
  return m;
}

float Perpendicular_Square(const Interaction_Metric& m, const Vec3f& v) {
  const Vec3f gv = Times(m.G, v);
  const float p = Dot(m.Q, v);
  return Dot(v, gv) - m.D2 * p * p;
}

Vec3f Perpendicular_Gradient(const Interaction_Metric& m, const Vec3f& v) {
  const Vec3f gv = Times(m.G, v);
  const float p = Dot(m.Q, v);
  Vec3f g{};
  for (int i = 0; i < 3; ++i) g[i] = 2.0f * (gv[i] - m.D2 * p * m.Q[i]);
  return g;
}

int K_Sign(const SF_Phase_Type& ph, int kappa) {
  // With Nvk = 4, only indices 3 and 4 can give +1.
  if (kappa > ph.Nvk / 2 && kappa >= 0 && kappa <= ph.K_Equiv_Minus_K.Last() && ph.K_Equiv_Minus_K[kappa] == 0)
    return 1;
  return -1;
}

bool Atom_Contributes(const SF_Phase_Type& ph, const PCR_Atom_Type& atom, int kappa) {
  if (atom.N_t == 0 || atom.N_t == 2) return false;
  if (atom.Vek == 0) return true;
  const int v = atom.Vek < 0 ? -atom.Vek : atom.Vek;
  int v2 = atom.Vek;
  // For Vek = -1 and Nvk = 4, the atom contributes to k indices 1 and 3 if Minus_K_Added is set,
  // otherwise to 1 and 2.
  if (atom.Vek < 0) v2 = ph.Minus_K_Added ? v + ph.Nvk / 2 : v + 1;
  return kappa == v || kappa == v2;
}

Vec3f Cartesian_To_Cell_Axes(const Mat3f& orth_cr, const Vec3f& lengths, const Vec3f& m) {
  const Vec3f c = Times(orth_cr, m);
  return {lengths[0] * c[0], lengths[1] * c[1], lengths[2] * c[2]};
}

void Reduce_Magnetic_Phase(PCR_Atom_Type& atom, int k) {
  if (Npar(atom, (k)) != 0) {
    float& x = atom.Atom_Par[k];
    // trunc keeps the sign: -1.25 becomes -0.25.
    x = x - std::trunc(x);
  }
}

void Store_Mhv(SF_Reflection_Ref rv, float scale, const Vec3f& mr, const Vec3f& mi) {
  for (int i = 0; i < 3; ++i) {
    rv.Mhv[i] = std::complex<float>(scale * mr[i], scale * mi[i]);
  }
}

}  // namespace tarnvale
