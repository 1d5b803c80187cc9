// Fast nuclear structure factor: one real pass over atoms and operators gathers the cosine and
// sine sums of every atom together with the position and displacement sums its derivatives need.
#include "sfac/fast_sf.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sfac/nuclear_sf.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

// Per-atom sums: S_A, S_B, then the position sums (3) and the six displacement products, each
// for the cosine (A) and the sine (B) part, and the weights of the atom.
struct Atom_Sums {
  float SA, SB;
  float PA[3], PB[3];
  float QA[6], QB[6];
  float Fr, Fi;    // f Occ T_B and f'' Occ T_B
  float F0r, F0i;  // f T_B and f'' T_B (the occupancy derivative, defined at Occ = 0)
};

// The rotated index of one operator, fixed for the reflection: h' = h R, the six products of
// its components (for the displacement factor) and h.t.
struct Rotated_Index {
  float hp[3];
  float q6[6];
  float ht;
};

// The scratch buffers of the fast sums, grown to the largest phase met and reused: the sums of
// atoms 0..nat-1, the rotated index of operators 1..nsym, and an atom's operator numbers in the
// order summed (entries 0..count-1, with room for operator 1 even at nsym 0). One set per
// thread: the reflections of a pass may be summed on several at once.
struct Fast_Work {
  std::vector<Atom_Sums> Sums;
  quellix::Slot_Vector<Rotated_Index> Rotated;
  std::vector<int> Operator_List;
};
thread_local Fast_Work Thread_Work;

// True when every atom of the phase can be summed here: no object or SASH species (their
// complex multipliers belong to the general routine) and, for the fast routine, no operator range.
bool Served(int pattern, int nat, int offset, bool ranges) {
  for (int i = 1; i <= nat; ++i) {
    const int iat = offset + i;
    if (SF_Data.Atom_Species(iat, 1, pattern) < 0) return false;
    const PCR_Atom_Type& a = PCR_Atoms[iat];
    if (!ranges && a.In != 0 && a.Fin != 0) return false;
  }
  return true;
}

// Operators of an atom under its own range: operator 1, then first..last without repeating 1.
int Atom_Range(const PCR_Atom_Type& a, int nsym, int* ops) {
  int n = 0;
  if (a.In == 0 || a.Fin == 0) {
    for (int s = 1; s <= nsym; ++s) ops[n++] = s;
    return n;
  }
  ops[n++] = 1;
  for (int s = std::max(a.In, 2); s <= a.Fin && s <= nsym; ++s) ops[n++] = s;
  return n;
}

template <bool Ranges>
void Fast_Sum(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen, const Vec3f& h, float s2,
              float& result) {
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  const bool deriv = Derivatives_Wanted(phase) && nat > 0;
  const int natoms = nat > 0 ? nat : 0;
  Fast_Work& work = Thread_Work;
  if (work.Sums.size() < static_cast<std::size_t>(natoms)) work.Sums.resize(natoms);
  if (work.Operator_List.size() < static_cast<std::size_t>(nsym) + 1) work.Operator_List.resize(nsym + 1);
  if (work.Rotated.Last() < nsym) work.Rotated.Resize_Keeping(nsym);
  for (int j = 1; j <= nsym; ++j) {
    const auto& op = ph.Ops[j];
    const auto& R = op.Rotation;
    Rotated_Index& r = work.Rotated[j];
    for (int m = 0; m < 3; ++m)
      r.hp[m] =
          h[0] * static_cast<float>(R[0][m]) + h[1] * static_cast<float>(R[1][m]) + h[2] * static_cast<float>(R[2][m]);
    r.q6[0] = r.hp[0] * r.hp[0];
    r.q6[1] = r.hp[1] * r.hp[1];
    r.q6[2] = r.hp[2] * r.hp[2];
    r.q6[3] = r.hp[0] * r.hp[1];
    r.q6[4] = r.hp[0] * r.hp[2];
    r.q6[5] = r.hp[1] * r.hp[2];
    r.ht = h[0] * op.Translation[0] + h[1] * op.Translation[1] + h[2] * op.Translation[2];
  }
  const bool acentric = cen == 1;
  float Ap = 0.0f, App = 0.0f, Bp = 0.0f, Bpp = 0.0f;

  for (int i = 0; i < natoms; ++i) {
    const int iat = offset + 1 + i;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const auto& x = atom.Atom_Par;
    Atom_Sums& a = work.Sums[i];
    a = Atom_Sums{};
    const float tb = std::exp(-x[apar::Biso] * s2);
    float f = 1.0f, fpp = 0.0f;
    Atom_Scattering_Factor(pattern, phase, iat, s2, f, fpp);
    const bool aniso = x[apar::bet11] != 0.0f || x[apar::bet22] != 0.0f || x[apar::bet33] != 0.0f ||
                       x[apar::bet12] != 0.0f || x[apar::bet13] != 0.0f || x[apar::bet23] != 0.0f;
    const bool beta_sums = deriv && atom.N_t > 1;
    int nops = nsym;
    const int* ops = nullptr;
    if constexpr (Ranges) {
      nops = Atom_Range(atom, nsym, work.Operator_List.data());
      ops = work.Operator_List.data();
    }
    float sa = 0.0f, sb = 0.0f;
    float pa[3] = {0.0f, 0.0f, 0.0f}, pb[3] = {0.0f, 0.0f, 0.0f};
    float qa[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, qb[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const float b[6] = {x[apar::bet11],        x[apar::bet22],        x[apar::bet33],
                        2.0f * x[apar::bet12], 2.0f * x[apar::bet13], 2.0f * x[apar::bet23]};
    for (int o = 0; o < nops; ++o) {
      const Rotated_Index& r = work.Rotated[Ranges ? ops[o] : o + 1];
      const float t = aniso ? std::exp(-(b[0] * r.q6[0] + b[1] * r.q6[1] + b[2] * r.q6[2] + b[3] * r.q6[3] +
                                         b[4] * r.q6[4] + b[5] * r.q6[5]))
                            : 1.0f;
      const float arg = Two_Pi * (r.hp[0] * x[apar::X] + r.hp[1] * x[apar::Y] + r.hp[2] * x[apar::Z] + r.ht);
      const float tc = t * std::cos(arg);
      sa += tc;
      const float ts = acentric || deriv ? t * std::sin(arg) : 0.0f;
      if (acentric) sb += ts;
      if (!deriv) continue;
      for (int m = 0; m < 3; ++m) pa[m] += r.hp[m] * ts;
      if (acentric)
        for (int m = 0; m < 3; ++m) pb[m] += r.hp[m] * tc;
      if (beta_sums) {
        for (int m = 0; m < 6; ++m) qa[m] += r.q6[m] * tc;
        if (acentric)
          for (int m = 0; m < 6; ++m) qb[m] += r.q6[m] * ts;
      }
    }
    a.SA = sa;
    a.SB = sb;
    for (int m = 0; m < 3; ++m) {
      a.PA[m] = pa[m];
      a.PB[m] = pb[m];
    }
    for (int m = 0; m < 6; ++m) {
      a.QA[m] = qa[m];
      a.QB[m] = qb[m];
    }
    a.F0r = f * tb;
    a.F0i = fpp * tb;
    a.Fr = a.F0r * x[apar::Occ];
    a.Fi = a.F0i * x[apar::Occ];
    Ap += a.Fr * a.SA;
    App += a.Fi * a.SA;
    Bp += a.Fr * a.SB;
    Bpp += a.Fi * a.SB;
  }

  const float M = ph.Lattice_Factor;
  SF_Reflection_Ref rv = SF_Data.Refl(pattern, reflection);
  const int irf = ph.Irf[pattern];
  if (irf == Irf_List_AB || irf == -Irf_Integrated) {
    Ap += rv.ASFA / M;
    Bp += rv.BSFA / M;
  } else {
    rv.ASFA = (Ap - Bpp) * M;
    rv.BSFA = (App + Bp) * M;
  }
  // F = (A' - B'') + i (A'' + B'); F(-h) = (A' + B'') + i (A'' - B').
  const int fou = PCR_Patterns[pattern].Fou;
  if (fou != Fou_None || PCR.Rpa == Rpa_CIF || PCR.Rpa == Rpa_Sequence_Append_CIF || PCR.Rpa == Rpa_Sequence_New_CIF)
    rv.FHASEN = Structure_Factor_Phase(Ap - Bpp, App + Bp);
  const int ipow = ph.ipow[pattern];
  const bool single = (irf == Irf_Integrated || irf == -Irf_Integrated) && ipow > -2 && ipow < 2;
  const float M2 = static_cast<float>(ph.Lattice_Factor_Sq);
  float f2 = Ap * Ap + App * App + Bp * Bp + Bpp * Bpp;
  if (single) f2 += 2.0f * (App * Bp - Bpp * Ap);
  result = f2 * M2;
  if (!deriv) return;

  const float X = single ? 1.0f : 0.0f;  // weight of the Friedel cross terms
  for (int i = 0; i < natoms; ++i) {
    const int iat = offset + 1 + i;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    const Atom_Sums& a = work.Sums[i];
    const float fr2 = 2.0f * a.Fr, fi2 = 2.0f * a.Fi;
    auto put = [&](int k, float d) {
      const int n = Npar(atom, k);
      if (n != 0) Add_Derivative(n, Code_Sign(Mult(atom, k)) * M2 * d);
    };
    for (int m = 0; m < 3; ++m) {
      const float pa = a.PA[m], pb = a.PB[m];
      float d = -Two_Pi * (fr2 * (Ap * pa - Bp * pb) + fi2 * (App * pa - Bpp * pb));
      d += X * Two_Pi * (fr2 * (App * pb + Bpp * pa) - fi2 * (Bp * pa + Ap * pb));
      put(apar::X + m, d);
    }
    {
      float d = -s2 * (fr2 * (Ap * a.SA + Bp * a.SB) + fi2 * (App * a.SA + Bpp * a.SB));
      d -= X * s2 * (fr2 * (App * a.SB - Bpp * a.SA) + fi2 * (Bp * a.SA - Ap * a.SB));
      put(apar::Biso, d);
    }
    {
      const float f02 = 2.0f * a.F0r, fi02 = 2.0f * a.F0i;
      float d = f02 * (Ap * a.SA + Bp * a.SB) + fi02 * (App * a.SA + Bpp * a.SB);
      d += X * (f02 * (App * a.SB - Bpp * a.SA) + fi02 * (Bp * a.SA - Ap * a.SB));
      put(apar::Occ, d);
    }
    if (atom.N_t <= 1) continue;
    for (int m = 0; m < 6; ++m) {
      const float c = m < 3 ? 1.0f : 2.0f;
      const float qa = a.QA[m], qb = a.QB[m];
      float d = -c * (fr2 * (Ap * qa + Bp * qb) + fi2 * (App * qa + Bpp * qb));
      d += X * c * (fr2 * (Bpp * qa - App * qb) + fi2 * (Ap * qb - Bp * qa));
      put(apar::bet11 + m, d);
    }
  }
}

}  // namespace

void Calc_Structure_Factor_Fast(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                const Vec3f& h, float s2, float& result) {
  if (!Served(pattern, nat, offset, false)) {
    Calc_Nuclear_Structure_Factor(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
    return;
  }
  Fast_Sum<false>(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
}

void Calc_Nuclear_SF_Atom_Operators(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                    const Vec3f& h, float s2, float& result) {
  if (!Served(pattern, nat, offset, true)) {
    Calc_Nuclear_Structure_Factor(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
    return;
  }
  Fast_Sum<true>(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result);
}

}  // namespace tarnvale
