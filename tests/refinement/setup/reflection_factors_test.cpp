// Reflection code, the position sort of a reflection block, the Lorentz-polarisation factor and
// the per-reflection intensity factors with their derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/tof_absorption.h"
#include "math/trigonometry.h"
#include "setup/lp_factor.h"
#include "setup/pref_orientation.h"
#include "base/reflection_code.h"
#include "setup/reflection_sort.h"
#include "setup_fixture.h"

namespace tarnvale {
namespace {

using quellix::Mat3f;
using quellix::Vec3f;

// The routines that work on single reflections are checked here against results obtained another
// way: round trips, tags that travel with an entry, a reference table, closed formulas and central
// differences. Almost all input and output passes through global tables, so the tests set the
// pattern, phase and parameter entries first and then call the routine. SortTest fills
// Refl_Arrays, sorts and checks the tags. FactorTest marks parameters as refined through their
// codes, and the derivatives come back in Refined_Params.DERIV under the parameter number.
TEST(ReflectionCode, PacksAndUnpacksEveryField) {
  struct Case {
    int h, k, l, iw, phase;
  };
  // The cases sit on the edges of the fields: -128 and 127 for an index, both values of iw, and
  // phases 8, 9 and 16.
  for (const Case& c :
       {Case{0, 0, 0, 1, 1}, Case{-128, 127, -1, 2, 8}, Case{5, -3, 12, 1, 9}, Case{127, 127, 127, 2, 16}}) {
    std::int32_t code = 0;
    ASSERT_TRUE(Make_Reflection_Code(c.h, c.k, c.l, c.iw, c.phase, code));
    // 16 times 2^27 is 2^31, one more than a signed 32-bit integer holds, so the sign sets phases
    // 9 to 16 apart from 1 to 8.
    EXPECT_EQ(code<0, c.phase> 8);
    const Reflection_Code_Parts p = Decode_Reflection_Code(code);
    EXPECT_EQ(p.h, c.h);
    EXPECT_EQ(p.k, c.k);
    EXPECT_EQ(p.l, c.l);
    EXPECT_EQ(p.iw, c.iw);
    EXPECT_EQ(p.phase, c.phase);
  }
  // The phase number times 2^27 leads the code, as the live plot reads it.
  std::int32_t code = 0;
  ASSERT_TRUE(Make_Reflection_Code(1, 2, 3, 1, 3, code));
  // The division by 2^27 returns the phase only as long as all the other fields together stay
  // below 2^27.
  EXPECT_EQ(code / 134217728, 3);
  // Indices outside one byte, or a component or phase out of range, cannot be coded.
  for (const Case& c : {Case{128, 0, 0, 1, 1}, Case{0, -129, 0, 1, 1}, Case{0, 0, 0, 3, 1}, Case{0, 0, 0, 1, 17}}) {
    EXPECT_FALSE(Make_Reflection_Code(c.h, c.k, c.l, c.iw, c.phase, code));
    // On the first pass code still holds the value packed above, so this shows that a refusal
    // clears it.
    EXPECT_EQ(code, 0);
  }
}

// Every entry carries a tag from which the values in all its arrays are derived. An array that the
// sort forgets to move then shows the tag of another entry.
class SortTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::Make_Small_Run(1, 40); }
  // Entry n of the pattern's list: its position and a tag in every array the builders fill.
  static void Fill(int n, float position, int tag, int pattern = 1) {
    Refl_Arrays_Type& ra = Refl_Arrays;
    // Column 2 is the sort key. The other columns hold tag * 10 + col, so tag 11 puts 111 in
    // column 1 and 116 in column 6.
    for (int col = 1; col <= 6; ++col)
      ra.REFS(n, col, pattern) = col == 2 ? position : static_cast<float>(tag * 10 + col);
    ra.IREFS(n, pattern) = tag;
    ra.MLT(n, pattern) = tag + 100;
    ra.IHKL(n, pattern) = tag + 200;
    ra.ICOD(n, pattern) = tag + 300;
    ra.SPEC_REF(n, pattern) = static_cast<Run_Flag>(tag % 2);
    for (quellix::Table2<float>* a : {&ra.GAM, &ra.HALFL, &ra.HALFG, &ra.CCI, &ra.GGI, &ra.SL_I, &ra.DL_I, &ra.ALFI,
                                      &ra.BETI, &ra.FF, &ra.CORR, &ra.ASFA, &ra.BSFA, &ra.FHASEN})
      (*a)(n, pattern) = static_cast<float>(tag) + 0.5f;
  }
  static void Expect_Tag(int n, int tag, int pattern = 1) {
    Refl_Arrays_Type& ra = Refl_Arrays;
    EXPECT_EQ(ra.IREFS(n, pattern), tag) << n;
    EXPECT_EQ(ra.MLT(n, pattern), tag + 100);
    EXPECT_EQ(ra.IHKL(n, pattern), tag + 200);
    EXPECT_EQ(ra.ICOD(n, pattern), tag + 300);
    EXPECT_EQ(ra.SPEC_REF(n, pattern), tag % 2);
    EXPECT_FLOAT_EQ(ra.REFS(n, 1, pattern), static_cast<float>(tag * 10 + 1));
    EXPECT_FLOAT_EQ(ra.REFS(n, 6, pattern), static_cast<float>(tag * 10 + 6));
    for (quellix::Table2<float>* a : {&ra.GAM, &ra.HALFL, &ra.HALFG, &ra.CCI, &ra.GGI, &ra.SL_I, &ra.DL_I, &ra.ALFI,
                                      &ra.BETI, &ra.FF, &ra.CORR, &ra.ASFA, &ra.BSFA, &ra.FHASEN})
      EXPECT_FLOAT_EQ((*a)(n, pattern), static_cast<float>(tag) + 0.5f);
  }
};

TEST_F(SortTest, BlockOfOnePhaseMovesEveryArrayStably) {
  PCR.Nph = 2;
  // The counts are per phase, not running totals: phase 1 owns entries 1 and 2, phase 2 the five
  // entries from 3 to 7.
  PCR.Phase_Pattern_Count[1][1] = 2;
  PCR.Phase_Pattern_Count[1][2] = 5;
  Fill(1, 99.0f, 1);  // phase 1 stays where it is
  Fill(2, 1.0f, 2);
  // The two equal positions test stability. NaN compares false with everything, so a plain "less
  // than" gives no valid order for it and the sort needs a rule of its own.
  const float positions[] = {3.0f, 1.0f, 2.0f, 1.0f, std::nanf("")};
  for (int j = 0; j < 5; ++j) Fill(3 + j, positions[j], 10 + j);
  // Every profile kind moves the widths and the special-reflection marks with the positions.
  PCR_Phases[2].Npr[1] = 5;
  Sort_Reflections(1, Run_Dimensions.MaxREFLX, 2);
  Expect_Tag(1, 1);
  Expect_Tag(2, 2);
  // The positions 3, 1, 2, 1, NaN carry the tags 10 to 14; sorted they read 1 (11), 1 (13), 2
  // (12), 3 (10), NaN (14).
  const int order[] = {11, 13, 12, 10, 14};  // equal positions keep their order; NaN last
  for (int j = 0; j < 5; ++j) Expect_Tag(3 + j, order[j]);
}

TEST_F(SortTest, WholeListInterleavesPhases) {
  PCR.Nph = 2;
  PCR.Phase_Pattern_Count[1][1] = 3;
  PCR.Phase_Pattern_Count[1][2] = 3;
  const float positions[] = {10, 20, 30, 15, 25, 5};
  for (int j = 0; j < 6; ++j) Fill(1 + j, positions[j], j + 1);
  // Sort_All_Phases takes the place of a phase number and makes all 3 + 3 entries one block.
  // Afterwards the counts per phase no longer tell where a phase's entries lie.
  Sort_Reflections(1, Run_Dimensions.MaxREFLX, Sort_All_Phases);
  const int order[] = {6, 1, 4, 2, 5, 3};
  for (int j = 0; j < 6; ++j) Expect_Tag(1 + j, order[j]);
}

// ---- Lorentz-polarisation factor ---------------------------------------------------------------

TEST(LorentzPolarisation, AgreesWithNumpyForEveryGeometry) {
  testing::Make_Small_Run();
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_setup/lp_reference.txt");
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    float ilo, job, ins, cthm, k, mu, sw, sent0, psd, tt, want;
    // The order of the names is the column order of the reference file. Whole numbers are read as
    // floats too and cast below.
    w >> ilo >> job >> ins >> cthm >> k >> mu >> sw >> sent0 >> psd >> tt >> want;
    PCR_Pattern_Type& pat = PCR_Patterns[1];
    pat.Uni = 0;
    pat.Ilo = static_cast<int>(ilo);
    pat.Job = static_cast<int>(job);
    pat.Ins = static_cast<int>(ins);
    pat.Cthm = cthm;
    pat.Rpolarz = k;
    pat.muR[1] = mu;
    pat.Abs_Switch = static_cast<int>(sw);
    pat.Sent0 = sent0;
    pat.PSD = psd;
    // Switches the intensity correction off, since Calc_LP_Factor would otherwise multiply it in,
    // as the next test shows.
    pat.Cor = 0;
    // tt is the full scattering angle 2theta, while the sine and cosine passed on are those of
    // theta.
    const float s = quellix::math::Sin_Deg(tt / 2), c = quellix::math::Cos_Deg(tt / 2);
    float lp = 0;
    Calc_LP_Factor(1, 1, 0.0f, s, c, tt, lp, 1);
    EXPECT_NEAR(lp, want, 2e-5f * std::fabs(want)) << line;
    ++cases;
  }
  // A data file that cannot be opened would leave the loop without a single check; the count turns
  // that into a failure.
  EXPECT_EQ(cases, 77);
}

TEST(LorentzPolarisation, DispersiveSpacesAndCorrections) {
  testing::Make_Small_Run();
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  float lp = 0;
  pat.Uni = 2;
  Calc_LP_Factor(1, 1, 2.0f, 0, 0, 50.0f, lp, 1);
  EXPECT_FLOAT_EQ(lp, 4.0f);
  // Time of flight, bank at 90 degrees: 0.5 x 2 sin 45 x d^4.
  pat.Uni = 1;
  pat.GLB[9] = 2.0f * std::sin(0.78539816f);
  // With d = 1 the power of d drops out, so the corrections below show as plain multiples of
  // 0.7071.
  Calc_LP_Factor(1, 1, 1.0f, 0, 0, 5000.0f, lp, 1);
  EXPECT_NEAR(lp, 0.7071068f, 1e-6f);
  // A correction table: interpolated inside, the last factor from its end on.
  pat.Cor = 1;
  pat.Int_Cor_Counts[0] = 3;
  const float xs[] = {1000, 3000, 6000}, ys[] = {1.0f, 2.0f, 4.0f};
  for (int i = 0; i < 3; ++i) {
    pat.Int_Cor_Table1[i + 1] = xs[i];
    pat.Int_Cor_Table2[i + 1] = ys[i];
  }
  // 4500 lies halfway between 3000 and 6000, so the factor is halfway between 2 and 4, which is 3.
  Calc_LP_Factor(1, 1, 1.0f, 0, 0, 4500.0f, lp, 1);
  EXPECT_NEAR(lp, 0.7071068f * 3.0f, 1e-5f);
  Calc_LP_Factor(1, 1, 1.0f, 0, 0, 9000.0f, lp, 1);
  EXPECT_NEAR(lp, 0.7071068f * 4.0f, 1e-5f);
  // A polynomial correction 1 + 0.001 x.
  pat.Cor = 2;
  pat.Int_Cor_Counts = {2, 1, 1};
  pat.Int_Cor_Table1[1] = 1.0f;
  pat.Int_Cor_Table1[2] = 0.001f;
  // The correction is taken at the position, here 1000: 1 + 0.001 * 1000 = 2.
  Calc_LP_Factor(1, 1, 1.0f, 0, 0, 1000.0f, lp, 1);
  EXPECT_NEAR(lp, 0.7071068f * 2.0f, 1e-5f);
}

TEST(LorentzPolarisation, LayersInFrontAttenuate) {
  testing::Make_Small_Run();
  PCR.Nph = 3;
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Uni = 0;
  pat.Job = 0;
  pat.Ilo = 5;
  const float rm[] = {0.0f, 0.1f, 0.2f, 0.3f};
  for (int k = 1; k <= 3; ++k) PCR_Phases[k].Rmua[1] = rm[k];
  const float s = quellix::math::Sin_Deg(20.0f), c = quellix::math::Cos_Deg(20.0f);
  float lp = 0;
  // Phase 3 is asked for, so phases 1 and 2 count as the layers in front of it: phase order is
  // layer order.
  Calc_LP_Factor(3, 1, 0.0f, s, c, 40.0f, lp, 1);
  // Each layer in front is crossed on the way in and out, hence the 2 in its exponent. The layer
  // itself contributes (1 - exp(-2 m/s))/(2 m). In numbers: 0.557 * 0.311 * 1.378 = 0.239.
  const float a = std::exp(-2 * 0.1f / s) * std::exp(-2 * 0.2f / s) * 0.5f * (1 - std::exp(-2 * 0.3f / s)) / 0.3f;
  EXPECT_NEAR(lp, a / (2 * s * s * c), 1e-5f * lp);
}

TEST(LorentzPolarisation, CylinderTransmissionFormsMeet) {
  // Both forms of the tabulated transmission give the same value at muR = 3.
  for (float s : {0.1f, 0.4f, 0.7f, 0.95f}) {
    // The formula changes at 3, so the two arguments fall on either side of the switch; a jump of
    // more than one percent fails.
    const float below = Cylinder_Absorption_Tabulated(2.99999f, s), above = Cylinder_Absorption_Tabulated(3.0f, s);
    EXPECT_NEAR(below, above, 0.01f * above) << s;
    EXPECT_GT(below, 0.0f);
    EXPECT_LT(below, 1.0f);
  }
}

// ---- Intensity factors and their derivatives ------------------------------------------------------

class FactorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::Make_Small_Run(1, 20, 100, 12);
    testing::Set_Phase_Symmetry(1, "P 4/m m m", 4.0f, 4.0f, 6.0f, 90, 90, 90);
    // Read only after Set_Phase_Symmetry has filled the cell. It is the reciprocal metric, which
    // turns indices into 1/d^2.
    gr = PCR_Phases[1].Phase_Cell.GR;
    auto& axis = PCR_Phases[1].Pref_hkl(1, 1);
    axis = {0, 0, 0, 1, 0};
    // Elements 1 to 3 of an axis are its indices and element 4 is its squared length in the
    // reciprocal metric, here 1/36 for [001] with c = 6. It has to be set along with the indices.
    axis[4] = gr[2][2];
    PCR.Num_Refined = 12;
    PCR_Patterns[1].Uni = 0;
    PCR_Patterns[1].Job = 0;
    PCR_Patterns[1].Ilo = 0;
  }
  // Refines phase slot k as parameter p.
  static void Refine_Phase(int slot, int p) { PAR_Code(1, slot, 1) = 10.0f * static_cast<float>(p) + 1.0f; }
  // The code holds the parameter number in its tens: p = 3 gives 31.
  static void Refine_Global(int slot, int p) { PCR_Patterns[1].GLB_Code[slot] = 10.0f * static_cast<float>(p) + 1.0f; }

  float Intensity_CW(int iw, const Vec3f& h, float sin_theta, bool derivatives) {
    // The cross terms are left out, which holds only because all angles of this cell are 90
    // degrees.
    const float inv_d2 = h[0] * h[0] * gr[0][0] + h[1] * h[1] * gr[1][1] + h[2] * h[2] * gr[2][2];
    float intensity = 1000.0f;
    // Cleared on each call, so that a value left by an earlier call cannot pass for a new
    // derivative.
    for (int i = 1; i <= 12; ++i) Refined_Params.DERIV[i] = 0.0f;
    // The intensity is passed in as 1000 and comes back multiplied by the factor. The argument
    // inv_d2 / 4 is 1/(4 d^2), equal to (sin theta/lambda)^2 by Bragg's law.
    Calc_Pref_Orientation_CW(1, 1, iw, 1, inv_d2, inv_d2 / 4, h, gr, sin_theta, intensity, derivatives);
    return intensity;
  }

  // The derivative stored for parameter p against a central difference of the value held in v.
  void Check_Derivative(float& v, int p, int iw, const Vec3f& h, float sin_theta, float step) {
    Intensity_CW(iw, h, sin_theta, true);
    // Has to be saved now: the two calls below clear DERIV again.
    const float analytic = Refined_Params.DERIV[p];
    const float v0 = v;
    v = v0 + step;
    const float up = Intensity_CW(iw, h, sin_theta, false);
    v = v0 - step;
    const float down = Intensity_CW(iw, h, sin_theta, false);
    // v refers to an entry of the global tables, so without this the later checks would run on a
    // shifted value.
    v = v0;
    const float numeric = (up - down) / (2 * step);
    // The tolerance is 0.2 percent, with a floor of 0.002 for derivatives smaller than 1.
    EXPECT_NEAR(analytic, numeric, 2e-3f * std::max(1.0f, std::fabs(numeric))) << "parameter " << p;
  }

  Mat3f gr{};
};

TEST_F(FactorTest, NeutralFactorsAndTheSecondWavelength) {
  // Nothing refined and no model: F = 1, and 0.5 for the second wavelength of ratio 0.5.
  PCR_Patterns[1].Ratio[2] = 0.5f;
  EXPECT_FLOAT_EQ(Intensity_CW(1, {1, 1, 1}, 0.3f, false), 1000.0f);
  // CORR keeps the factor itself, while the function returns the intensity multiplied by it.
  EXPECT_FLOAT_EQ(Refl_Arrays.CORR(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(Intensity_CW(2, {1, 1, 1}, 0.3f, false), 500.0f);
  EXPECT_FLOAT_EQ(Refl_Arrays.CORR(1, 1), 0.5f);
}

TEST_F(FactorTest, PreferredOrientationModels) {
  PCR_Patterns[1].Nor = 1;
  // Parallel to the axis with G1 = 1: every equivalent gives 1.
  PAR(1, 12, 1) = 1.0f;
  EXPECT_NEAR(Intensity_CW(1, {0, 0, 2}, 0.3f, false), 1000.0f, 1e-3f);
  // Exponential model, perpendicular to the axis: G2 + (1 - G2) exp(G1 (pi/2)^2).
  PCR_Patterns[1].Nor = 0;
  PAR(1, 12, 1) = -0.2f;
  PAR(1, 13, 1) = 0.1f;
  // All equivalents of (1,0,0) are perpendicular to the fourfold axis, so one angle describes them
  // all. 2.4674 is (pi/2)^2, and the result is about 649.5.
  EXPECT_NEAR(Intensity_CW(1, {1, 0, 0}, 0.3f, false), 1000.0f * (0.1f + 0.9f * std::exp(-0.2f * 2.4674013f)), 1e-2f);
  // Two axes: the last fraction is 1 minus the others whatever is stored.
  PCR_Patterns[1].Nor = 2;
  PCR_Phases[1].naxes[1] = 2;
  auto& axis2 = PCR_Phases[1].Pref_hkl(2, 1);
  axis2 = {0, 1, 0, 0, 0};
  axis2[4] = gr[0][0];
  PAR(1, 85, 1) = 1.0f;  // r_1 = 1: no texture along axis 1
  PAR(1, 86, 1) = 0.7f;
  PAR(1, 87, 1) = 1.0f;
  PAR(1, 88, 1) = 5.0f;  // stored f_2, ignored
  // Both ratios are 1, so the factor is just the sum of the fractions: 0.7 + (1 - 0.7) = 1.
  EXPECT_NEAR(Intensity_CW(1, {1, 2, 3}, 0.3f, false), 1000.0f, 1e-2f);
  // A March-Dollase ratio of 0 or below gives no correction rather than NaN.
  PCR_Patterns[1].Nor = 1;
  PAR(1, 12, 1) = 0.0f;
  // Refined on purpose: the derivative must be 0 as well, not NaN, when the ratio gives no
  // correction.
  Refine_Phase(12, 1);
  EXPECT_FLOAT_EQ(Intensity_CW(1, {1, 2, 3}, 0.3f, true), 1000.0f);
  EXPECT_FLOAT_EQ(Refined_Params.DERIV[1], 0.0f);
}

TEST_F(FactorTest, DerivativesAgreeWithFiniteDifferences) {
  PCR_Patterns[1].MORE = 1;
  PCR_Patterns[1].Ratio[2] = 0.48f;
  auto& g = PCR_Patterns[1].GLB;
  g[10] = 0.05f;  // P0
  g[11] = 0.3f;   // Cp
  g[12] = 0.2f;   // Tau
  PAR(1, 2, 1) = 0.4f;
  Refine_Phase(2, 1);
  Refine_Global(10, 2);
  Refine_Global(11, 3);
  Refine_Global(12, 4);
  // Global code 13 belongs to Ratio[2], which is why parameter 5 is checked against that field
  // below.
  Refine_Global(13, 5);
  const Vec3f h{1, 2, 3};
  for (int nor : {0, 1, 2, 3}) {
    PCR_Patterns[1].Nor = nor;
    // The same slot means different things: the exponent of the exponential model for Nor = 0,
    // where a negative value is fine, and otherwise a March-Dollase ratio, which must be positive.
    PAR(1, 12, 1) = nor == 0 ? -0.15f : 0.8f;
    PAR(1, 13, 1) = 0.2f;
    Refine_Phase(12, 6);
    Refine_Phase(13, 7);
    if (nor >= 2) {
      PCR_Phases[1].naxes[1] = 2;
      PCR_Phases[1].N_Int_steps[1] = 12;
      auto& axis2 = PCR_Phases[1].Pref_hkl(2, 1);
      axis2 = {0, 1, 1, 0, 0};
      // [110] has the squared length 1/16 + 1/16 = 0.125; the cross term is zero in this cell.
      axis2[4] = gr[0][0] + gr[1][1];
      PAR(1, 85, 1) = 0.8f;
      PAR(1, 86, 1) = 0.6f;
      PAR(1, 87, 1) = 1.3f;
      Refine_Phase(85, 8);
      Refine_Phase(86, 9);
      Refine_Phase(87, 10);
      Check_Derivative(PAR(1, 85, 1), 8, 1, h, 0.35f, 1e-2f);
      // Raising the first fraction lowers the last one by the same amount, so the stored
      // derivative has to contain both effects.
      Check_Derivative(PAR(1, 86, 1), 9, 1, h, 0.35f, 1e-2f);
      Check_Derivative(PAR(1, 87, 1), 10, 1, h, 0.35f, 1e-2f);
    } else {
      Check_Derivative(PAR(1, 12, 1), 6, 1, h, 0.35f, 1e-2f);
      Check_Derivative(PAR(1, 13, 1), 7, 1, h, 0.35f, 1e-2f);
    }
    Check_Derivative(PAR(1, 2, 1), 1, 1, h, 0.35f, 1e-2f);
    Check_Derivative(g[10], 2, 1, h, 0.35f, 1e-2f);
    Check_Derivative(g[11], 3, 1, h, 0.35f, 1e-2f);
    Check_Derivative(g[12], 4, 1, h, 0.35f, 1e-2f);
    // Checked with iw = 2, because the ratio scales the second wavelength only.
    Check_Derivative(PCR_Patterns[1].Ratio[2], 5, 2, h, 0.35f, 1e-2f);
  }
  // The intensity ratio does not act on the first wavelength.
  Intensity_CW(1, h, 0.35f, true);
  EXPECT_FLOAT_EQ(Refined_Params.DERIV[5], 0.0f);
}

TEST(TimeOfFlightFactors, AbsorptionAndExtinctionDerivatives) {
  // Fills TOF_Absorption[1] for this angle and so must run before the coefficients are used.
  Set_Absorption_Coefficients(std::sin(0.7f), 1);
  const TOF_Absorption_Coefficients& c = TOF_Absorption[1];
  for (int k : {1, 2, 3, 4}) {
    for (float a1 : {0.0002f, 0.3f, 2.5f}) {
      // The floor keeps the step usable for tiny values: for a1 = 0.0002 it is 0.02 * 0.01 =
      // 0.0002, which takes the lower point down to about zero.
      const float a2 = 0.05f, lambda = 1.4f, step = 2e-2f * std::max(a1, 0.01f);
      const Log_Factor f = TOF_Absorption_Factor(k, c, a1, a2, lambda);
      EXPECT_GT(f.value, 0.0f);
      // g1 and g2 are derivatives of the logarithm of the factor, so logarithms are differenced.
      // The derivative of the factor itself would be value * g.
      const float num1 = (std::log(TOF_Absorption_Factor(k, c, a1 + step, a2, lambda).value) -
                          std::log(TOF_Absorption_Factor(k, c, a1 - step, a2, lambda).value)) /
                         (2 * step);
      EXPECT_NEAR(f.g1, num1, 5e-3f * std::max(1.0f, std::fabs(num1))) << k << " " << a1;
      const float num2 = (std::log(TOF_Absorption_Factor(k, c, a1, a2 + 1e-2f, lambda).value) -
                          std::log(TOF_Absorption_Factor(k, c, a1, a2 - 1e-2f, lambda).value)) /
                         2e-2f;
      EXPECT_NEAR(f.g2, num2, 5e-3f * std::max(1.0f, std::fabs(num2))) << k;
    }
  }
  // Extinction: both sides of x = 1, and none without a coefficient.
  EXPECT_FLOAT_EQ(TOF_Extinction(0.0f, 100, 1.0f, 100, 0.5f).value, 1.0f);
  for (float ext : {0.5f, 3.0f, 40.0f}) {
    const float ff = 1.0e4f, lambda = 2.0f, v = 200.0f, sb = 0.6f;
    const Log_Factor e = TOF_Extinction(ext, ff, lambda, v, sb);
    const float step = 1e-2f * ext;
    const float num = (std::log(TOF_Extinction(ext + step, ff, lambda, v, sb).value) -
                       std::log(TOF_Extinction(ext - step, ff, lambda, v, sb).value)) /
                      (2 * step);
    EXPECT_NEAR(e.g1, num, 5e-3f * std::max(0.01f, std::fabs(num))) << ext;
    EXPECT_GT(e.value, 0.0f);
    // Extinction can only weaken a reflection, so the factor stays above 0 and never exceeds 1.
    EXPECT_LE(e.value, 1.0f);
  }
}

}  // namespace
}  // namespace tarnvale
