// Flipping ratios against I+/I- evaluated independently, extinction factors, the amplitude from
// the observed ratio, and every derivative against a central difference.
#include <gtest/gtest.h>

#include <complex>

#include "ff_fixture.h"
#include "reflections/hkl_symmetry.h"
#include "sfac/flipping_ratio.h"
#include "base/run_dimensions.h"

namespace ff_test {
namespace {

using CD = std::complex<double>;
// The checks link the stored parts to FM through this constant: BSFA is compared with FM.imag() /
// K, and ASFA and BSFA are multiplied by K to get FM back.
constexpr float K = 0.269542f;
// Index 2 gives PAR row 2, but index 6 jumps to row 12. The edge-case test writes PAR(12, 1) and
// expects reflection code 6 to pick it up.
constexpr int Scale_Slot[7] = {0, 1, 2, 3, 4, 5, 12};

// Sizes the per-reflection arrays for n reflections of one pattern. The 100 rows of BK must agree
// with MaxPOINT: with n = 2 the first test finds the entry of reflection 1 in row 100 - 2 + 1 =
// 99, at the end of the array.
void Allocate_Reflections(int n) {
  for (auto* a : {&Refl_Arrays.GAM, &Refl_Arrays.GGI, &Refl_Arrays.CCI, &Refl_Arrays.ASFA, &Refl_Arrays.BSFA,
                  &Refl_Arrays.HALFL, &Refl_Arrays.HALFG, &Refl_Arrays.CORR, &Refl_Arrays.FHASEN, &Refl_Arrays.ALFI,
                  &Refl_Arrays.BETI, &Refl_Arrays.FOBS, &Refl_Arrays.SIGM})
    Make_Array(*a, n, 1);
  Make_Array(Refl_Arrays.ICOD, n, 1);
  Refl_Arrays.REFS.Resize(n, 6, 1, 0.0f);
  Make_Array(Refl_Arrays.Aux_Arr, 4, n);
  Run_Dimensions.MaxPOINT = 100;
  Run_Dimensions.MaxREFLX = n;
  Make_Array(Pattern_Arrays.BK, 100, 1);
  // Indexed by refined-parameter number. The derivative test sets Num_Refined to 17, so 40 slots
  // leave room.
  Make_Array(Refined_Params.DERIV, 40);
}

// A phase in P 2_1 (acentric) with a nuclear-only atom, a DIPO atom and an MPOL atom.
void Flipping_Phase(int icent_group = 1) {
  // This has to come first, because it replaces SF_Data and blanks the atoms; anything set before
  // it would be lost.
  Reset_Store();
  Allocate_Reflections(2);
  // Reset_Store does not touch this global flag, so it is cleared here to keep given structure
  // factors of one test out of the next.
  Nuclear_SF_Given = false;
  Reset_Flipping_Ratio_Reports();
  Set_Phase_Group(1, icent_group == 1 ? "P 21" : "P 21/c", {5.2f, 6.1f, 7.3f}, {90, 103, 90});
  SF_Data.Phases[1].ipow[1] = 0;
  // Species: 1 nuclear Fe-like (b = 0.945), 2 nuclear O-like (0.5803), 3 magnetic row.
  SF_Data.Patterns[1].Dfp[1] = 0.945f;
  SF_Data.Patterns[1].Dfp[2] = 0.5803f;
  Set_Magnetic_Row(3, {{{0.4f, 12.f, 0.5f, 4.f, 0.1f, 1.f, -0.01f}, {1.1f, 9.f, 0.7f, 3.f, 0.2f, 1.f, 0.01f}, {}, {}}});
  PCR_Atoms[1].Typ = "O";
  // The value points at a Dfp row: 2 gives 0.5803 for the plain atom, while the two atoms with
  // model keywords carry -1 and use 0.945 from row 1. The table b in Independent_Structure_Factors
  // repeats these numbers per atom and must change with them.
  SF_Data.Atom_Species(1, 1, 1) = 2;
  // Parameters 1 to 3 are the position, 5 multiplies the atom's contribution, and 4 enters as
  // exp(-P4 * s2), as the independent sum below applies them.
  P(1, 1) = 0.11f, P(1, 2) = 0.23f, P(1, 3) = 0.37f, P(1, 5) = 1.0f, P(1, 4) = 0.4f;
  Make_Model_Atom(2, "DIPO", {0, 3, 0, 0, 0, 0});
  SF_Data.Atom_Species(2, 1, 1) = -1;
  P(2, 1) = 0.31f, P(2, 2) = 0.05f, P(2, 3) = 0.62f, P(2, 5) = 0.9f, P(2, 4) = 0.3f;
  P(2, 19) = 1.1f, P(2, 20) = 0.4f, P(2, 21) = 0.7f, P(2, 22) = 30.0f, P(2, 23) = 0.5f, P(2, 24) = -50.0f,
       P(2, 25) = 5.0f;
  // This must follow Make_Model_Atom, which writes an identity frame into the same record. The
  // cyclic matrix turns v into (v[1], v[2], v[0]), whereas its transpose would give (v[2], v[0],
  // v[1]), so a frame applied the wrong way round changes the result.
  Form_Factor_Records.Multipole_Records[2].Rotation = quellix::Mat3f{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  PCR_Atoms[3].Typ = "MPOL";
  PCR_Atoms[3].N_t = 4;
  SF_Data.Atom_Species(3, 1, 1) = -1;
  SF_Data.Atom_Species(3, 2, 1) = -3;
  P(3, 1) = 0.71f, P(3, 2) = 0.44f, P(3, 3) = 0.18f, P(3, 5) = 1.0f;
  P(3, 19) = 1.3f, P(3, 20) = 0.2f;
  PCR_Phases[1] = PCR_Phase_Type{};
  PCR_Phases[1].PAR(Scale_Slot[2], 1) = 0.8f;  // Sc2
  PCR_Settings.SX_Lambda = 0.84f;
  PCR_Settings.Polarp = 0.95f;
  PCR_Settings.Polarm = 0.93f;
  PCR_Patterns[1].Fou = 0;
  // Code 2 selects the scale in PAR row 2, here 0.8. That is why the tests multiply the
  // independently summed FM by 0.8 before comparing.
  Refl_Arrays.ICOD(1, 1) = 2;
  // This is the q2 of the independent formulas, the weight on the magnetic terms. At 0 they
  // vanish; at 0.7 the spin-flip weight q2 (1 - q2) is 0.21.
  Refl_Arrays.GAM(1, 1) = 0.7f;
}

// Returns h^T GR h / 4, which the extinction check multiplies by the squared wavelength to get
// sin^2 theta. For 0 1 0 with b = 6.1 it is 1 / (4 * 37.21), about 0.00672.
float S2_Of(const quellix::Vec3f& h) {
  const auto& cell = SF_Data.Phases[1].Cell[1];
  float s2 = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) s2 += h[r] * cell.GR[r][c] * h[c];
  return s2 / 4.0f;
}

// FN and FM (unscaled) summed independently: the P1 atoms with their own frames.
void Independent_Structure_Factors(const quellix::Vec3f& h, CD& FN, CD& FM) {
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  const auto& cell = ph.Cell[1];
  const float s2 = S2_Of(h);
  const quellix::Vec3f uh = quellix::reflections::Get_Unit_Hkl_Cartesian(h, cell);
  FN = FM = 0.0;
  const double b[4] = {0, 0.5803, 0.945, 0.945};
  for (int a = 1; a <= 3; ++a) {
    const double w = P(a, 5) * std::exp(-P(a, 4) * s2);
    // Only the Nsym reduced operators are summed, with no inversion and no centring translations.
    // The sum is therefore complete for P 21, but would miss half of the atoms in P 21/c.
    for (int i = 1; i <= ph.Nsym; ++i) {
      const auto& op = ph.Ops[i];
      double arg = 0.0;
      for (int r = 0; r < 3; ++r) {
        double x = op.Translation[r];
        for (int c = 0; c < 3; ++c) x += op.Rotation[r][c] * P(a, 1 + c);
        arg += h[r] * x;
      }
      const CD e = std::polar(1.0, 2.0 * 3.141592653589793 * arg);
      FN += w * b[a] * e;
      if (a == 2) {
        // The operator acts on fractional coordinates, so it is changed to the Cartesian basis as
        // Cr_Orth * R * Orth_Cr before it can act on the unit scattering vector.
        double Rc[3][3] = {};
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
              for (int m = 0; m < 3; ++m)
                Rc[r][c] += cell.Cr_Orth_cel[r][k] * op.Rotation[k][m] * cell.Orth_Cr_cel[m][c];
        // Indexing Rc[c][r] applies the transpose, which is the inverse of a Cartesian rotation.
        // The scattering vector is thus carried back to the original atom instead of rotating the
        // orbital to each equivalent one; L then takes it into the atom's own frame.
        quellix::Vec3f v{}, d{};
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) v[r] += static_cast<float>(Rc[c][r]) * uh[c];
        const auto& L = Form_Factor_Records.Multipole_Records[2].Rotation;
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) d[r] += L[r][c] * v[c];
        float fr = 0, fi = 0;
        // The DIPO factor depends on direction and can be complex, so both parts enter FM. The
        // MPOL factor below needs only s2 and is the same for every operator.
        Select_Form_Factor_Model_Plain(1, 2, s2, d, fr, fi);
        FM += w * CD(fr, fi) * e;
      } else if (a == 3) {
        float f = 0, f2 = 0;
        Calc_Mpol_Form_Factor(1, 3, 3, s2, f, f2);
        FM += w * f * e;
      }
    }
  }
}

// R = I(P+)/I(-P-) from the three intensity components and their extinction factors.
double Independent_Ratio(CD FN, CD FM, double q2, double yp, double ym, double ys) {
  // With all three factors equal to 1 the ratio reduces to (S + 2 Pp q2 P + Is) / (S - 2 Pm q2 P +
  // Is), where S = |FN|^2 + q2 |FM|^2 and P = Re(FN* FM). The last check of the next test uses
  // exactly this form.
  const double Pp = PCR_Settings.Polarp, Pm = PCR_Settings.Polarm;
  const double Ip = std::norm(FN) + q2 * (std::norm(FM) + 2 * (std::conj(FN) * FM).real());
  const double Im = std::norm(FN) + q2 * (std::norm(FM) - 2 * (std::conj(FN) * FM).real());
  const double Is = q2 * (1 - q2) * std::norm(FM);
  return (yp * (1 + Pp) * Ip / 2 + ym * (1 - Pp) * Im / 2 + ys * Is) /
         (yp * (1 - Pm) * Ip / 2 + ym * (1 + Pm) * Im / 2 + ys * Is);
}

TEST(FlippingRatio, AgreesWithIndependentIntensities) {
  Flipping_Phase();
  const quellix::Vec3f h{1, 2, -1};
  const float s2 = S2_Of(h);
  CD FN, FM;
  Independent_Structure_Factors(h, FN, FM);
  FM *= 0.8;
  const double q2 = 0.7;
  // No extinction model.
  float R = 0;
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  const double Pp = 0.95, Pm = 0.93, P = (std::conj(FN) * FM).real(), S = std::norm(FN) + q2 * std::norm(FM);
  // The spin-flip term is in neither part here, unlike the two later checks of this test. With q2
  // = 0.7 the expected value is (S + 1.33 P) / (S - 1.302 P).
  EXPECT_NEAR(R, (S + 2 * Pp * q2 * P) / (S - 2 * Pm * q2 * P), 2e-5);
  EXPECT_NEAR(Refl_Arrays.GGI(1, 1), FN.real(), 2e-5);
  // Dividing by K enlarges rounding errors nearly four times, hence the wider tolerance than for
  // FN.
  EXPECT_NEAR(Refl_Arrays.BSFA(1, 1), FM.imag() / K, 2e-4);
  EXPECT_NEAR(Pattern_Arrays.BK(100 - 2 + 1, 1), std::norm(FM), 2e-5);
  // Isotropic extinction.
  PCR_Phases[1].Ext_Model = 1;
  PCR_Phases[1].PAR(13, 1) = 0.6f;
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  // sl is sin^2 theta, so 2 sqrt(sl (1 - sl)) is sin 2theta without computing an angle. It divides
  // the intensity in y, which is why a reflection with s2 = 0 needs separate treatment.
  const double lam = 0.84, sl = s2 * lam * lam, sin2t = 2 * std::sqrt(sl * (1 - sl));
  auto y = [&](double I) { return 1.0 / std::sqrt(1.0 + 0.6 * 0.001 * lam * lam * lam * I / sin2t); };
  const double Ip = S + 2 * q2 * P, Im = S - 2 * q2 * P, Is = q2 * (1 - q2) * std::norm(FM);
  // Each intensity component gets a factor computed from its own size, so the factors do not
  // cancel between numerator and denominator.
  EXPECT_NEAR(R, Independent_Ratio(FN, FM, q2, y(Ip), y(Im), y(Is)), 2e-5);
  EXPECT_NEAR(Refl_Arrays.HALFL(1, 1), y(Ip), 1e-6);
  EXPECT_NEAR(Refl_Arrays.CORR(1, 1), y(Is), 1e-6);
  // All factors 1 (|ipow| > 1): the spin-flip term stays in numerator and denominator.
  SF_Data.Phases[1].ipow[1] = 3;
  // The extinction model and its coefficient 0.6 are still set, so this also shows that |ipow| > 1
  // overrides them. The result still differs from the run without a model, because the spin-flip
  // term is counted.
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  EXPECT_NEAR(R, (S + 2 * Pp * q2 * P + Is) / (S - 2 * Pm * q2 * P + Is), 2e-5);
}

TEST(FlippingRatio, EdgeCasesOfScaleFieldAndEmptyStructures) {
  Flipping_Phase();
  const quellix::Vec3f h{0, 1, 1};
  const float s2 = S2_Of(h);
  float R = 0;
  Refl_Arrays.GAM(1, 1) = 0.0f;  // field along the scattering vector
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  // With q2 = 0 both spin states give |FN|^2 and the spin-flip term is 0, so the ratio is 1
  // whatever the moments are.
  EXPECT_NEAR(R, 1.0f, 1e-6);
  Refl_Arrays.GAM(1, 1) = 0.5f;
  // Sc6 is selected by 6; 7 and 0 give FM = 0 and R = 1, and the box once per reflection.
  PCR_Phases[1].PAR(12, 1) = 2.0f;
  // The negative code shows that only its magnitude selects the scale. FM is proportional to the
  // scale, so BSFA has to grow by 2.0 / 0.8 = 2.5 against code 2.
  Refl_Arrays.ICOD(1, 1) = -6;
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  const float b6 = Refl_Arrays.BSFA(1, 1);
  Refl_Arrays.ICOD(1, 1) = 2;
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  EXPECT_NEAR(b6, 2.5f * Refl_Arrays.BSFA(1, 1), 1e-5);
  for (int code : {7, 0}) {
    Refl_Arrays.ICOD(1, 1) = code;
    testing::internal::CaptureStdout();
    Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
    // Code 7 runs first and must print the message; code 0 follows on the same reflection and must
    // not print that text. The order matters because reports are remembered until
    // Reset_Flipping_Ratio_Reports is called.
    const std::string first = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
    const std::string second = testing::internal::GetCapturedStdout();
    EXPECT_EQ(R, 1.0f);
    EXPECT_EQ(Refl_Arrays.ASFA(1, 1), 0.0f);
    // Reported on the first call for reflection 1 in this run, not again.
    EXPECT_EQ(first.find("larger than 6") != std::string::npos, code == 7) << first;
    EXPECT_EQ(second, "");
  }
  // FN = FM = 0: no atoms at all gives R = 1, no derivatives, no NaN.
  Refl_Arrays.ICOD(1, 1) = 2;
  // A refined parameter is registered so that the derivative path has something to compute when
  // both structure factors are zero and the ratio would otherwise be 0 / 0.
  Refine(3, 19, 1);
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 0, 0, 1, h, s2, R);
  EXPECT_EQ(R, 1.0f);
  EXPECT_EQ(Refined_Params.DERIV[1], 0.0f);
  // A reflection 0 0 0 and |ipow| > 1 get factors of 1 from the extinction routine.
  PCR_Phases[1].Ext_Model = 4;
  std::array<float, 6> dyp, dym, dys, dyf;
  // Starting from 0 makes the checks for 1 prove that the routine wrote its outputs.
  float yp = 0, ym = 0, ys = 0;
  Calc_Multipolar_Extinction_Factors(1, 1, 1, {0, 0, 0}, 0.0f, 1, 0, 1, 0, yp, ym, ys, dyp, dym, dys, dyf);
  EXPECT_EQ(yp, 1.0f);
  EXPECT_EQ(ys, 1.0f);
}

TEST(FlippingRatio, AmplitudeFromTheObservedRatioIsTheModelsOwn) {
  for (int ext : {0, 1}) {
    // P 21/c is centrosymmetric, so the calls below pass 2 instead of 1 for the centre argument.
    // Flipping_Phase also replaces PCR_Phases[1], so the extinction settings have to come after
    // it.
    Flipping_Phase(2);
    PCR_Patterns[1].Fou = 6;
    PCR_Phases[1].Ext_Model = ext;
    PCR_Phases[1].PAR(13, 1) = 0.3f;
    PCR_Atoms[1].Typ = "O";
    const quellix::Vec3f h{1, 1, 0};
    const float s2 = S2_Of(h);
    float R = 0;
    Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 2, h, s2, R);
    // With an inversion centre at the origin the structure factor is real, and its phase can only
    // be 0 or pi.
    const float fhasen = Refl_Arrays.FHASEN(1, 1);
    EXPECT_TRUE(fhasen == 0.0f || fhasen == 3.1415927f);
    // Observed = calculated: one root is the model's amplitude |ASFA|, chosen as the nearer.
    Refl_Arrays.FOBS(1, 1) = R;
    Refl_Arrays.SIGM(1, 1) = 0.01f;
    // A second call is needed because the observed ratio was not known before the first one. It
    // solves for the amplitude with the observed value set equal to the calculated one.
    Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 2, h, s2, R);
    EXPECT_NEAR(Refl_Arrays.ALFI(1, 1), std::fabs(Refl_Arrays.ASFA(1, 1)),
                2e-3 * std::fabs(Refl_Arrays.ASFA(1, 1)) + 1e-4)
        << "extinction " << ext;
    const float m0 = Refl_Arrays.ALFI(1, 1);
    // The standard deviation is the amplitude's change per unit of ratio times SIGM.
    Refl_Arrays.FOBS(1, 1) = R + 1e-3f;
    Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 2, h, s2, R);
    const float m_up = Refl_Arrays.ALFI(1, 1), beti = Refl_Arrays.BETI(1, 1);
    // The expected deviation is the slope times SIGM: 0.01 * |m_up - m0| / 0.001, ten times the
    // amplitude change seen for a shift of 0.001 in the ratio. The 5 percent margin allows for the
    // one-sided difference.
    EXPECT_NEAR(beti, 0.01f * std::fabs(m_up - m0) / 1e-3f, 0.05f * beti + 1e-5f);
    EXPECT_GT(beti, 0.0f);
    // No field component: a divisor vanishes and no amplitude is stored.
    Refl_Arrays.GAM(1, 1) = 0.0f;
    Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 2, h, s2, R);
    EXPECT_EQ(Refl_Arrays.ALFI(1, 1), 0.0f);
    EXPECT_EQ(Refl_Arrays.BETI(1, 1), 0.0f);
  }
}

TEST(FlippingRatio, DerivativesMatchCentralDifferences) {
  for (int model : {0, 1, 2, 3, 4}) {
    Flipping_Phase();
    PCR_Phases[1].Ext_Model = model;
    for (int k = 1; k <= 6; ++k)
      PCR_Phases[1].PAR(12 + k, 1) = model >= 2 && model <= 3 ? (k == 1 ? 0.02f : 0.05f) : 0.2f + 0.05f * k;
    if (model == 2 || model == 3) {
      // These per-reflection values are set just for models 2 and 3, replacing the zeros that
      // Allocate_Reflections put there.
      Refl_Arrays.REFS(1, 1, 1) = 3.0f;
      Refl_Arrays.REFS(1, 2, 1) = 0.58f;
      Refl_Arrays.REFS(1, 3, 1) = 0.02f;
    }
    // Parameters: 1 Sc2, 2..7 Ext1..6 (models 1 and 4; 1-2 for Becker-Coppens), 8.. form factors.
    PCR_Phases[1].PAR_Aux(2, 1) = 1;
    // PAR_Aux holds the refined-parameter number and PAR_Code its multiplier, the same pair that
    // Refine sets for an atom. A multiplier of 1 lets DERIV be compared directly with the plain
    // difference quotient.
    PCR_Phases[1].PAR_Code(2, 1) = 1;
    const int n_ext = model == 0 ? 0 : (model == 1 ? 1 : (model == 4 ? 6 : 2));
    for (int k = 1; k <= n_ext; ++k) {
      PCR_Phases[1].PAR_Aux(12 + k, 1) = static_cast<float>(1 + k);
      PCR_Phases[1].PAR_Code(12 + k, 1) = 1;
    }
    const int ff_slots[][2] = {{2, 19}, {2, 20}, {2, 21}, {2, 22}, {2, 23}, {2, 24}, {2, 25}, {3, 19}, {3, 20}};
    // Numbering starts at 8 for every model, so the form-factor slots keep numbers 8 to 16 even
    // when fewer extinction coefficients are refined and some numbers from 2 to 7 stay unused.
    int np = 8;
    for (auto [a, k] : ff_slots) Refine(a, k, np++);
    PCR.Num_Refined = np;
    const quellix::Vec3f h{1, 2, -1};
    const float s2 = S2_Of(h);
    // The probing calls run with Num_Refined at 0 so that the derivatives already stored in DERIV
    // survive; they are read after and between these calls. The saved count is put back each time.
    auto ratio = [&] {
      const int saved = PCR.Num_Refined;
      PCR.Num_Refined = 0;
      float R = 0;
      Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
      PCR.Num_Refined = saved;
      return static_cast<double>(R);
    };
    // Cleared so that nothing left from an earlier call can count as a derivative of this one.
    std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
    float R = 0;
    Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
    auto phase_fd = [&](int slot, float step) {
      float& v = PCR_Phases[1].PAR(slot, 1);
      const float v0 = v;
      v = v0 + step;
      const double up = ratio();
      v = v0 - step;
      const double down = ratio();
      v = v0;
      return (up - down) / (2 * step);
    };
    EXPECT_NEAR(Refined_Params.DERIV[1], phase_fd(2, 1e-3f), 2e-3) << "scale, model " << model;
    for (int k = 1; k <= n_ext; ++k)
      EXPECT_NEAR(Refined_Params.DERIV[1 + k], phase_fd(12 + k, model >= 2 && model <= 3 ? 2e-4f : 1e-2f), 2e-3)
          << "Ext" << k << " model " << model;
    np = 8;
    for (auto [a, k] : ff_slots) {
      // Parameters 22 and 24 of the DIPO atom hold 30 and -50, so a step of 0.01 would drown in
      // single-precision noise. The others are about 1 or smaller, apart from 25, and keep the
      // small step.
      const float step = (k == 22 || k == 24) && a == 2 ? 0.5f : 1e-2f;
      EXPECT_NEAR(Refined_Params.DERIV[np], Central_Difference(ratio, a, k, step), 2e-3)
          << "atom " << a << " k " << k << " model " << model;
      ++np;
    }
  }
}

TEST(FlippingRatio, DerivativesSurviveZeroScaleAndZeroMpolFactor) {
  Flipping_Phase();
  // A zero scale makes FM vanish, yet the ratio still changes with the scale. Its derivative
  // therefore cannot be obtained by dividing a scaled quantity by the scale.
  PCR_Phases[1].PAR(2, 1) = 0.0f;  // Sc2 = 0
  PCR_Phases[1].PAR_Aux(2, 1) = 1;
  PCR_Phases[1].PAR_Code(2, 1) = 1;
  P(3, 19) = 0.0f;
  P(3, 20) = 0.0f;  // F1 = 0 for the MPOL atom
  Refine(3, 19, 2);
  PCR.Num_Refined = 2;
  const quellix::Vec3f h{1, 0, 2};
  const float s2 = S2_Of(h);
  float R = 0;
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  auto ratio = [&] {
    PCR.Num_Refined = 0;
    float r = 0;
    Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, r);
    PCR.Num_Refined = 2;
    return static_cast<double>(r);
  };
  float& sc = PCR_Phases[1].PAR(2, 1);
  sc = 1e-3f;
  // The scale is moved to +0.001 and -0.001 around zero, so the quotient below divides by 0.002.
  const double up = ratio();
  sc = -1e-3f;
  const double down = ratio();
  sc = 0.0f;
  EXPECT_NE(Refined_Params.DERIV[1], 0.0f);
  EXPECT_NEAR(Refined_Params.DERIV[1], (up - down) / 2e-3, 1e-3);
  // With Sc = 0 the MPOL coefficient reaches R only through Sc: its derivative is 0, not NaN.
  EXPECT_EQ(Refined_Params.DERIV[2], 0.0f);
  sc = 0.8f;
  std::fill(Refined_Params.DERIV.begin(), Refined_Params.DERIV.end(), 0.0f);
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  // Both MPOL coefficients are still 0 here, so only the scale has changed. The derivative must be
  // nonzero although the form factor itself is 0, which rules out forming it by dividing by that
  // factor.
  EXPECT_NE(Refined_Params.DERIV[2], 0.0f);
  EXPECT_NEAR(Refined_Params.DERIV[2], Central_Difference(ratio, 3, 19, 1e-2f), 1e-3);
}

TEST(BeckerCoppens, FactorsLimitsAndDerivatives) {
  const std::array<float, 4> G = {2.5f, 0.9f, 0.58f, 0.02f};
  for (int model : {1, 2}) {
    // The factor against its definition: x = g0 I f h / 1.5 with f = 1.5 c / g1.
    const float I = 40.0f, c = 0.03f, d = 0.05f;
    float y = 0;
    Calc_Becker_Coppens_Extinction(I, G, c, d, model, y);
    // With these numbers f = 1.5 * 0.03 / 0.9 = 0.05. Then h is 0.8165 for model 1 and 0.6 for
    // model 2, x is 2.72 and 2.0, and model 2 gives y = 1 / sqrt(7.231), about 0.372.
    const double f = 1.5 * c / G[1];
    const double h = model == 1 ? 1.0 / std::sqrt(1.0 + f * f / (2.0 * d * d)) : 1.0 / (1.0 + f / (1.5 * d));
    const double x = G[0] * I * f * h / 1.5;
    EXPECT_NEAR(y, 1.0 / std::sqrt(1.0 + 2 * x + G[2] * x * x / (1 + G[3] * x)), 1e-6);
    // Derivatives by central differences, also at c = 0 and at d = 0 (one-sided there).
    for (auto [c0, d0] : std::vector<std::pair<float, float>>{{0.03f, 0.05f}, {0.0f, 0.05f}, {0.03f, 0.0f}}) {
      // At d = 0 the ratio f / d in h has no finite value, and at c = 0 f itself is 0. Both end in
      // y = 1, but the derivatives must come from the limits, which the finiteness check guards.
      float dc = 0, dd = 0, di = 0, yy = 0;
      Calc_Becker_Coppens_Extinction(I, G, c0, d0, model, yy, &dc, &dd, &di);
      EXPECT_TRUE(std::isfinite(dc) && std::isfinite(dd) && std::isfinite(di));
      auto at = [&](float cc, float dd2, float ii) {
        float v = 0;
        Calc_Becker_Coppens_Extinction(ii, G, cc, dd2, model, v);
        return static_cast<double>(v);
      };
      const float e = 1e-4f;
      const double fdc =
          c0 == 0 ? (at(c0 + e, d0, I) - at(c0, d0, I)) / e : (at(c0 + e, d0, I) - at(c0 - e, d0, I)) / (2 * e);
      const double fdd =
          d0 == 0 ? (at(c0, d0 + e, I) - at(c0, d0, I)) / e : (at(c0, d0 + e, I) - at(c0, d0 - e, I)) / (2 * e);
      EXPECT_NEAR(dc, fdc, 0.02 * std::max(1.0, std::fabs(fdc))) << model << " c " << c0 << " d " << d0;
      EXPECT_NEAR(dd, fdd, 0.02 * std::max(1.0, std::fabs(fdd))) << model << " c " << c0 << " d " << d0;
      EXPECT_NEAR(di, (at(c0, d0, I + 0.1f) - at(c0, d0, I - 0.1f)) / 0.2, 1e-4);
    }
  }
  // The derivatives start at 5 so that the zeros expected below must have been written. Model 3 is
  // neither of the two forms and has to give y = 1 with no dependence on c or d.
  float y = 0, dc = 5, dd = 5;
  Calc_Becker_Coppens_Extinction(10.0f, G, 0.1f, 0.1f, 3, y, &dc, &dd);
  EXPECT_EQ(y, 1.0f);
  EXPECT_EQ(dc, 0.0f);
  EXPECT_EQ(dd, 0.0f);
  // Zero intensity makes x = 0, so the factor is 1 for any coefficients.
  Calc_Becker_Coppens_Extinction(0.0f, G, 0.1f, 0.1f, 1, y);
  EXPECT_EQ(y, 1.0f);
}

}  // namespace
}  // namespace ff_test

namespace ff_test {
namespace {

TEST(FlippingRatio, GivenNuclearStructureFactorsReplaceTheSum) {
  Flipping_Phase();
  const quellix::Vec3f h{1, 2, -1};
  const float s2 = S2_Of(h);
  float R = 0;
  // This first call records the magnetic sum over the atoms, which the second call must reproduce
  // exactly although its nuclear part is replaced.
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  const float asfa = Refl_Arrays.ASFA(1, 1), bsfa = Refl_Arrays.BSFA(1, 1);
  Nuclear_SF_Given = true;
  // Columns 5 and 6 hold the real and imaginary parts of the given FN; they must come back
  // unchanged in GGI and CCI.
  Refl_Arrays.REFS(1, 5, 1) = 2.0f;
  Refl_Arrays.REFS(1, 6, 1) = -0.5f;
  Calc_Multipolar_Magnetic_SF(1, 1, 1, SF_Data.Phases[1].Nsym, 3, 0, 1, h, s2, R);
  Nuclear_SF_Given = false;
  EXPECT_EQ(Refl_Arrays.GGI(1, 1), 2.0f);
  EXPECT_EQ(Refl_Arrays.CCI(1, 1), -0.5f);
  EXPECT_EQ(Refl_Arrays.ASFA(1, 1), asfa);  // FM is the atoms' sum still
  EXPECT_EQ(Refl_Arrays.BSFA(1, 1), bsfa);
  // The stored parts already contain the scale 0.8, so multiplying by K is enough to recover the
  // FM that enters the ratio.
  const std::complex<double> FN(2.0, -0.5), FM(asfa * K / 1.0, bsfa * K / 1.0);
  const double q2 = 0.7, P = (std::conj(FN) * FM).real(), S = std::norm(FN) + q2 * std::norm(FM);
  EXPECT_NEAR(R, (S + 2 * 0.95 * q2 * P) / (S - 2 * 0.93 * q2 * P), 1e-5);
}

}  // namespace
}  // namespace ff_test
