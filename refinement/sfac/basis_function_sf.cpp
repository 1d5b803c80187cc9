// Basis-function magnetic structure factor: per operator the moment V_s = Q sum_b C_b u_b B_b(s)
// of the atom's representation, summed with exp(2 pi i (H_s.r + tau_s + eps MagPh)).
#include "sfac/basis_function_sf.h"
#include "model/pcr_codes.h"

#include <cmath>

namespace tarnvale {
namespace {

// Sums the magnetic structure factor of a phase whose moments are mixtures of basis vectors,
// together with its derivatives. Both public routines run Basis_SF, the annealing one without
// derivatives. A first loop over the atoms fills one record each in Scratch.Sums and adds the
// weighted sums into M; Store_Magnetic_Intensity turns M into the intensity, and a second loop
// forms the derivatives from the same records. The records hold good only within one call, and
// calls must not overlap because they share Scratch.
struct Basis_Atom_Sums {
  CVec3 A{};                                       // sum of V_s e_s
  std::array<CVec3, 3> P{};                        // sum of V_s e_s 2 pi i g_s,j
  // Leaves out C_b and fc, so the derivative by a coefficient stays defined where that coefficient
  // is zero.
  quellix::Slots<CVec3, SF_Max_Coefficients> D{};  // sum of e_s u_b B_b (unrotated)
  // w0 replaces w in the occupancy derivative, which therefore needs no division by Occ.
  float w = 0, w0 = 0;
};

// Scratch of the structure factors, grown to the largest structure met and kept between calls.
struct Basis_Function_Scratch {
  quellix::Slot_Vector<Basis_Atom_Sums> Sums;  // atoms 1..SF_Max_Atoms
  quellix::Slot_Vector<Vec3f> Hs, Gs;          // operators 1..SF_Max_Operators
  quellix::Slot_Vector<float> Taus;
};
Basis_Function_Scratch Scratch;

void Basis_SF(bool annealing, int pattern, int reflection, int r2, int phase, int nsym, int nat, int offset, int cen,
              const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt) {
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  const Magnetic_Call call = Start_Magnetic_Call(ph, pattern, reflection, annealing, h, opt);
  SF_Reflection_Ref rv = call.rv;
  const int kappa = call.kappa, jbt = call.jbt;
  const Mat3f& TM = call.TM;
  const Vec3f& Hp = call.Hp;
  // Without opt.TM, or for a twin, the moments stay unrotated; Atom_Position receives TM and opt
  // separately.
  const Mat3f Q = (opt.TM && !call.twin) ? TM : Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  int c = cen;
  // A -1 in the entry after the last operator makes a centred sum acentric: c = 1 keeps the
  // imaginary part of M, which c = 2 drops.
  if ((jbt == Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated) && ph.Time_Rev[nsym + 1] == -1) c = 1;
  const bool keq = kappa >= 0 && kappa <= ph.Nvk && ph.K_Equiv_Minus_K[kappa] != 0;
  // Full weight needs Nvk = 0, or k equivalent to -k with Hel other than 1; otherwise a
  // coefficient of 3 enters as 1.5.
  const float fc = (ph.Nvk == 0 || (ph.Hel != 1 && keq)) ? 1.0f : 0.5f;
  const float eps = static_cast<float>(K_Sign(ph, kappa));
  const float sigma = opt.Chirality ? -1.0f : 1.0f;
  // The atoms' Mphas are reduced before the sums read them, and not again until the flag returns
  // to 0.
  if (SF_Setup_Done.Magnetic[phase] == 0) {
    for (int j = 1; j <= nat; ++j) Reduce_Magnetic_Phase(PCR_Atoms[offset + j], apar::Mphas);
    SF_Setup_Done.Magnetic[phase] = 1;
  }
  // The size of Hs stands for all three vectors, so they must keep growing together.
  if (Scratch.Hs.Last() < SF_Max_Operators) {
    Scratch.Hs.Resize(SF_Max_Operators);
    Scratch.Gs.Resize(SF_Max_Operators);
    Scratch.Taus.Resize(SF_Max_Operators);
  }
  if (Scratch.Sums.Last() < SF_Max_Atoms) Scratch.Sums.Resize(SF_Max_Atoms);
  Fill_Operator_Vectors(ph, call, opt, nsym, Scratch.Hs, Scratch.Taus, Scratch.Gs);
  const Interaction_Metric metric = Make_Interaction_Metric(ph, pattern, Hp, s2);
  const bool deriv = !annealing && Derivatives_Wanted(phase);
  const double p0 =
      (jbt == Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated) && c == 2 ? Magnetic_Constant_Half : Magnetic_Constant;
  // Vectors 10 to 12 have no coefficient of their own (the reader refuses them).
  const int nbas = ph.N_Bas < SF_Max_Coefficients ? ph.N_Bas : SF_Max_Coefficients;
  const Complex I(0.0f, 1.0f);
  auto rotate = [&](const CVec3& v) {
    CVec3 r{};
    for (int a = 0; a < 3; ++a) r[a] = Q[a][0] * v[0] + Q[a][1] * v[1] + Q[a][2] * v[2];
    return r;
  };

  CVec3 M{};
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    // A skipped atom leaves an old record in Sums[j], so the derivative loop must apply this same
    // test.
    if (!Atom_Contributes(ph, atom, kappa)) continue;
    const auto& x = atom.Atom_Par;
    const Vec3f r = Atom_Position({x[apar::X], x[apar::Y], x[apar::Z]}, TM, opt);
    const int row = ph.Rep_Offset + atom.Mag;
    Basis_Atom_Sums& as = Scratch.Sums[j];
    as = Basis_Atom_Sums{};
    const Magnetic_Weights weights = Magnetic_Atom_Weights(annealing, pattern, reflection, r2, nat, j, iat, s2, p0,
                                                           std::exp(-x[apar::Biso] * s2), x[apar::Occ]);
    as.w0 = weights.w0;
    as.w = weights.w;
    for (int s = 1; s <= nsym; ++s) {
      // The bracket counts in turns: H.r = 0.25, tau = 0, MagPh = 0.5 and eps = -1 give -0.25, so
      // phi = -pi/2 and e = -i.
      const float phi = Two_Pi * (Dot(Scratch.Hs[s], r) + Scratch.Taus[s] + eps * x[apar::Mphas]);
      const Complex e(std::cos(phi), std::sin(phi));
      CVec3 V{};
      for (int b = 1; b <= nbas; ++b) {
        const int iota = ph.Ci_Indicator[b];
        // Changing the sign of eps conjugates both u and B: with sigma = 1 and a basis component 1
        // + 0.5i, an imaginary coefficient gives u B = -0.5 - i at eps = 1 and -0.5 + i at eps =
        // -1.
        const Complex u = iota ? Complex(0.0f, -eps) : Complex(1.0f, 0.0f);
        // The parameter numbers are not contiguous: C_6 is read from 11 and C_7 from 13.
        const float cb = fc * x[Coefficient_Parameter(b)];
        for (int a = 0; a < 3; ++a) {
          const Complex B(SF_Data.Bas_Real(a + 1, b, row, s), -sigma * eps * SF_Data.Bas_Imag(a + 1, b, row, s));
          V[a] += cb * u * B;
          if (deriv) as.D[b][a] += e * u * B;
        }
      }
      V = rotate(V);
      for (int a = 0; a < 3; ++a) {
        const Complex ve = V[a] * e;
        as.A[a] += ve;
        // Only e depends on the position, so each coordinate brings down a factor 2 pi i g_s,q; V
        // is already rotated here.
        if (deriv)
          for (int q = 0; q < 3; ++q) as.P[q][a] += ve * (I * (Two_Pi * Scratch.Gs[s][q]));
      }
    }
    for (int a = 0; a < 3; ++a) M[a] += as.w * as.A[a];
  }

  // With a centre at the origin (c = 2) the real part counts twice and the imaginary part not.
  const float cr = static_cast<float>(c);
  auto split = [&](const CVec3& m, Vec3f& mr, Vec3f& mi) {
    for (int a = 0; a < 3; ++a) {
      mr[a] = cr * m[a].real();
      mi[a] = c == 1 ? m[a].imag() : 0.0f;
    }
  };
  Vec3f MR, MI;
  split(M, MR, MI);
  const float Mq = Store_Magnetic_Intensity(ph, rv, metric, c, MR, MI, result);
  if (!deriv) return;

  const Perpendicular_Gradients gradients = Gradients_Of(metric, c, MR, MI);
  const Vec3f& GR = gradients.GR;
  const Vec3f& GI = gradients.GI;
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    if (!Atom_Contributes(ph, atom, kappa)) continue;
    const Basis_Atom_Sums& as = Scratch.Sums[j];
    // Takes dm, the derivative of M by parameter k, through the same split as M and projects it on
    // the gradients; a parameter with code number 0 is not refined and adds nothing.
    auto add = [&](int k, const CVec3& dm) {
      const int np = Npar(atom, (k));
      if (np == 0) return;
      Vec3f dr, di;
      split(dm, dr, di);
      Add_Derivative(np, Mult(atom, (k)) * Mq * (Dot(GR, dr) + Dot(GI, di)));
    };
    auto scaled = [](const CVec3& v, Complex f) { return CVec3{v[0] * f, v[1] * f, v[2] * f}; };
    for (int q = 0; q < 3; ++q) add(apar::X + q, scaled(as.P[q], as.w));
    add(apar::Biso, scaled(as.A, -s2 * as.w));
    add(apar::Occ, scaled(as.A, as.w0));
    // D was gathered unrotated and without fc, so both are applied here, once per coefficient
    // instead of once per operator.
    for (int b = 1; b <= nbas; ++b) add(Coefficient_Parameter(b), scaled(rotate(as.D[b]), fc * as.w));
    add(apar::Mphas, scaled(as.A, I * (Two_Pi * eps) * as.w));
  }
}

}  // namespace

void Calc_Magnetic_SF_Basis_Functions(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                                      const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt) {
  Basis_SF(false, pattern, reflection, 0, phase, nsym, nat, offset, cen, h, s2, result, opt);
}

// The public order is r2, r1, but Basis_SF takes r1 first, as its reflection, and r2 after it.
void Calc_Magnetic_SF_Basis_Functions_SA(int pattern, int r2, int r1, int phase, int nsym, int nat, int offset, int cen,
                                         const Vec3f& h, float s2, float& result, const Magnetic_Call_Options& opt) {
  Basis_SF(true, pattern, r1, r2, phase, nsym, nat, offset, cen, h, s2, result, opt);
}

}  // namespace tarnvale

namespace tarnvale {

std::string Check_Basis_Function_Phase(int phase) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  // Nine vectors pass and ten are refused; Basis_SF would otherwise cut the sum at nine without
  // notice.
  if (ph.N_Bas > SF_Max_Coefficients)
    return " N_Bas above 9: basis vectors 10 to 12 would have no coefficient (at most 9) ";
  return {};
}

}  // namespace tarnvale
