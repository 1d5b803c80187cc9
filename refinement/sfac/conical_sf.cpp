// Conical spiral: fm = F(c) |sum_j p_j m_j exp(2 pi i (H.x_j + p_j))|^2, c the cosine between the
// scattering vector and the cone axis, F = |1 - c^2| for the axial and (1 + c^2)/4 for the
// rotating components.
#include "sfac/conical_sf.h"

#include <cmath>

namespace tarnvale {
namespace {

// Computes the magnetic intensity of a conical spiral and its derivatives from one sum over the
// atoms. The cone axis and its angle derivatives come from the first atom and are cached per phase
// while the setup flag is 0, so changed angles take effect only after the flag is cleared. Each
// call then stores every atom's terms in Scratch.Terms, forms fm from their totals A and B, and
// reuses the terms for the derivatives.
struct Cone_Cache {
  Vec3f ut{}, dut_phi{}, dut_theta{};
};

// pm carries the occupancy and pm0 does not; dm_mom and dm_half are the derivatives of m by Rmom
// and by RPhi in degrees.
struct Cone_Atom {
  float A, B, pm, pm0, c, s, m, dm_mom, dm_half;
};

// The cones of each phase and the atoms' terms, kept between calls.
struct Conical_Scratch {
  quellix::Slots<Cone_Cache, SF_Max_Phases> Cones;
  quellix::Slot_Vector<Cone_Atom> Terms;  // atoms 1..SF_Max_Atoms
};
Conical_Scratch Scratch;

}  // namespace

void Calc_Conical_Magnetic_SF(int pattern, int reflection, int phase, int nat, int offset,
                              const std::array<int, 3>& hint, const Vec3f& h, float s2, float& fm,
                              std::optional<int> kv_arg) {
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  const int kv = kv_arg ? *kv_arg : SF_Data.Refl(pattern, reflection).IHKL;
  float sigma = -1.0f;
  // With NK = 4, kv 1 and 2 keep -1 while 3 and 4 give +1, unless that k is equivalent to -k. The
  // test against Nvk comes first to bound the index.
  if (kv > ph.NK / 2 && !(kv <= ph.Nvk && ph.K_Equiv_Minus_K[kv] != 0)) sigma = 1.0f;
  Cone_Cache& cone = Scratch.Cones[phase];
  // The cone is read from atom offset + 1, so an empty phase must not enter, and its flag stays 0.
  if (SF_Setup_Done.Magnetic[phase] == 0 && nat > 0) {
    const PCR_Atom_Type& first = PCR_Atoms[offset + 1];
    const float pc = first.Atom_Par[apar::PhCon] * Deg_To_Rad, tc = first.Atom_Par[apar::ThCon] * Deg_To_Rad;
    const Mat3f& O = ph.Orth_Cr_cel;
    auto times = [&](const Vec3f& v) {
      Vec3f r{};
      for (int i = 0; i < 3; ++i) r[i] = O[i][0] * v[0] + O[i][1] * v[1] + O[i][2] * v[2];
      return r;
    };
    cone.ut = times({std::sin(tc) * std::cos(pc), std::sin(tc) * std::sin(pc), std::cos(tc)});
    const Vec3f dphi = times({-std::sin(tc) * std::sin(pc), std::sin(tc) * std::cos(pc), 0.0f});
    const Vec3f dtheta = times({std::cos(tc) * std::cos(pc), std::cos(tc) * std::sin(pc), -std::sin(tc)});
    for (int i = 0; i < 3; ++i) {
      // The angles are refined in degrees, hence the factor on both derivatives.
      cone.dut_phi[i] = dphi[i] * Deg_To_Rad;
      cone.dut_theta[i] = dtheta[i] * Deg_To_Rad;
    }
    for (int j = 1; j <= nat; ++j) {
      PCR_Atom_Type& a = PCR_Atoms[offset + j];
      // Dropping whole turns leaves the cosine and sine unchanged; trunc keeps the sign, so 1.25
      // becomes 0.25 and -1.25 becomes -0.25.
      if (Npar(a, apar::Cone_Mphas) != 0) a.Atom_Par[apar::Cone_Mphas] -= std::trunc(a.Atom_Par[apar::Cone_Mphas]);
    }
    SF_Setup_Done.Magnetic[phase] = 1;
  }
  // q is the length 1/d that turns h.ut into a cosine, 0.2 for s2 = 0.01; s2 must be positive.
  const float q = 2.0f * std::sqrt(s2);
  const float c = Dot(h, cone.ut) / q;
  // For c = 0.6 the axial factor is 0.64 and the rotating one 0.34. fabs keeps the intensity from
  // going negative when rounding puts c just above 1.
  const float F = kv == 0 ? std::fabs(1.0f - c * c) : 0.25f * (1.0f + c * c);
  if (Scratch.Terms.Last() < SF_Max_Atoms) Scratch.Terms.Resize(SF_Max_Atoms);
  float A = 0.0f, B = 0.0f;
  for (int j = 1; j <= nat; ++j) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + j];
    const auto& x = a.Atom_Par;
    const float half = x[apar::RPhi] * Deg_To_Rad;
    Cone_Atom& t = Scratch.Terms[j];
    t.dm_mom = kv == 0 ? std::cos(half) : std::sin(half);
    t.dm_half = x[apar::Rmom] * Deg_To_Rad * (kv == 0 ? -std::sin(half) : std::cos(half));
    // Rmom = 2 and RPhi = 30 give 1.73 along the axis (kv = 0) and 1 for the rotating part.
    t.m = x[apar::Rmom] * t.dm_mom;
    const float p = kv == 0 ? 0.0f : sigma * x[apar::Cone_Mphas];
    const float psi = Two_Pi * (hint[0] * x[apar::X] + hint[1] * x[apar::Y] + hint[2] * x[apar::Z] + p);
    t.c = std::cos(psi);
    t.s = std::sin(psi);
    const float T = std::exp(-x[apar::Biso] * s2);
    const float f = Magnetic_Form_Factor(pattern, offset + j, s2);
    t.pm0 = static_cast<float>(Magnetic_Constant * double(f) * double(T));
    t.pm = static_cast<float>(double(x[apar::Occ]) * Magnetic_Constant * double(f) * double(T));
    t.A = t.pm * t.m * t.c;
    t.B = t.pm * t.m * t.s;
    A += t.A;
    B += t.B;
  }
  fm = F * (A * A + B * B);
  if (!Derivatives_Wanted(phase)) return;
  for (int j = 1; j <= nat; ++j) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + j];
    const Cone_Atom& t = Scratch.Terms[j];
    auto add = [&](int k, float d) {
      if (Npar(a, (k)) != 0) Add_Derivative(Npar(a, (k)), Mult(a, (k)) * d);
    };
    const int hk[3] = {hint[0], hint[1], hint[2]};
    // A shift in x turns the atom's term, dA = -2 pi h B_j and dB = 2 pi h A_j, which leaves this
    // cross product. The index k - 1 relies on apar::X being 1.
    for (int k = apar::X; k <= apar::Z; ++k) add(k, 2.0f * F * Two_Pi * hk[k - 1] * (B * t.A - A * t.B));
    add(apar::Biso, -2.0f * F * s2 * (A * t.A + B * t.B));
    // Occupancy and moment formed without dividing by them.
    add(apar::Occ, 2.0f * F * t.pm0 * t.m * (A * t.c + B * t.s));
    add(apar::Rmom, 2.0f * F * t.pm * t.dm_mom * (A * t.c + B * t.s));
    add(apar::RPhi, 2.0f * F * t.pm * t.dm_half * (A * t.c + B * t.s));
    if (kv != 0) add(apar::Cone_Mphas, 2.0f * F * Two_Pi * sigma * (B * t.A - A * t.B));
    // The cone angles belong to the first atom alone, so codes on other atoms' angles have no
    // effect.
    if (j == 1) {
      // Follows the sign inside fabs: at c = 0.6 the slope is -1.2 for the axial factor and 0.3
      // for the rotating one.
      const float dFdc = kv == 0 ? (1.0f - c * c >= 0.0f ? -2.0f * c : 2.0f * c) : 0.5f * c;
      add(apar::PhCon, (A * A + B * B) * dFdc * Dot(h, cone.dut_phi) / q);
      add(apar::ThCon, (A * A + B * B) * dFdc * Dot(h, cone.dut_theta) / q);
    }
  }
}

}  // namespace tarnvale
