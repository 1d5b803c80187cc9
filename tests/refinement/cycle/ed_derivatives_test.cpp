// Energy-dispersive reflections and point sums: peak centres, derivatives of the point value
// against central differences for every kind of parameter, and the faults they must not have.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cw_cycle_fixture.h"
#include "driver/cycle_records.h"
#include "cycle/ed_profile.h"
#include "profile/peak_shapes.h"
#include "cycle/reflection_order.h"
#include "metrics/cell.h"
#include "sfac/sf_model.h"
#include "spacegroups/set_spacegroup.h"

namespace tarnvale {
namespace {

using testing::Item;

// Checks energy-dispersive reflections and their point sums on one simulated pattern held in the
// program's global records. Make_ED_Run fills pattern 1 and phase 1. A derivative test then
// numbers its parameters, prepares the ring, binds the derivative vector, computes background and
// reflections, and orders the reflections over the points, in that sequence because each step
// reads what the earlier ones left. ED_Point_Value repeats the model calculation at one point, so
// a test compares the derivatives it leaves in Refined_Params.DERIV with differences of the values
// it returns. Other tests inspect positions, widths and ring slots directly.
constexpr float Ed_K = 69.69f;  // keV angstrom

// One energy-dispersive pattern, 12 to 62 keV in steps of 0.02, a cubic phase of profile nprof
// whose intensities are kept (profile matching), a polynomial background.
void Make_ED_Run(int nprof) {
  // The constant-wavelength fixture supplies the base run; the assignments below turn it into an
  // energy pattern, so they must follow this call or it would overwrite them.
  testing::Make_CW_Run(nprof);
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  PCR_Phase_Type& ph = PCR_Phases[1];
  pat.Uni = 2;
  pat.Thmin = 12.0f;
  pat.Step = 0.02f;
  pat.NPTS = 2501;
  // The last abscissa is derived from the other two: 12 + 0.02 x 2500 = 62, since 2501 points span
  // 2500 steps.
  pat.Thmax = pat.Thmin + pat.Step * static_cast<float>(pat.NPTS - 1);
  pat.Bkpos = 30.0f;
  pat.Wdt = 8.0f;
  std::fill(pat.GLB.begin(), pat.GLB.end(), 0.0f);
  pat.GLB[1] = -0.03f;  // Zero
  pat.GLB[2] = Ed_K;    // StE1
  pat.GLB[3] = 0.4f;    // StE2
  pat.GLB[14] = 80.0f;
  pat.GLB[15] = -10.0f;
  pat.Dtt1_Total = pat.GLB[2];
  pat.Dtt2_Total = pat.GLB[3];
  ph.PAR(3, 1) = 1.0e-4f;                          // U
  ph.PAR(4, 1) = 6.0e-4f;                          // V
  ph.PAR(5, 1) = 0.012f;                           // W
  ph.PAR(34, 1) = 0.002f;                          // G-Size
  ph.PAR(2, 1) = 0.3f;                             // overall B
  ph.PAR(15, 1) = nprof == 7 ? 2.0e-3f : 4.0e-3f;  // X
  ph.PAR(16, 1) = 0.05f;                           // Y
  ph.PAR(17, 1) = 0.3f;                            // Shape1
  ph.PAR(33, 1) = 0.2f;                            // LorStr
  // Slot 6 holds the squared reciprocal cell edge, so q below is 1/d^2 and the energy is Ed_K
  // times its root.
  const float a2 = ph.PAR(6, 1);
  struct R {
    int h, k, l;
    float q;
  };
  std::vector<R> list;
  // With h >= k >= l each set of cubic equivalents is visited once: 34 triples up to 4 4 4,
  // besides 0 0 0.
  for (int h = 0; h <= 4; ++h)
    for (int k = 0; k <= h; ++k)
      for (int l = 0; l <= k; ++l) {
        if (h + k + l == 0) continue;
        const float q = a2 * static_cast<float>(h * h + k * k + l * l);
        const float e = Ed_K * std::sqrt(q);
        // A margin of 2 keV to either end of the pattern leaves room for test points on both
        // flanks of the first and last peaks.
        if (e > 14.0f && e < 60.0f) list.push_back({h, k, l, q});
      }
  // Ascending q means ascending energy. Distinct reflections can tie, as 2 2 1 and 3 0 0 do with a
  // sum of squares of 9; the stable sort keeps them in the order generated, so numbering is
  // reproducible.
  std::stable_sort(list.begin(), list.end(), [](const R& a, const R& b) { return a.q < b.q; });
  const int nr = static_cast<int>(list.size());
  PCR.Phase_Pattern_Count[1][1] = nr;
  Refl_Arrays_Type& ra = Refl_Arrays;
  for (int k = 1; k <= nr; ++k) {
    const R& r = list[k - 1];
    std::int32_t code = 0;
    Make_Reflection_Code(r.h, r.k, r.l, 1, 1, code);
    ra.IREFS(k, 1) = code;
    ra.IHKL(k, 1) = 0;
    // Intensities fall as 1000, 500, 333 and so on, so no two reflections are interchangeable and
    // a mixed-up index changes the sum.
    ra.FF(k, 1) = 1000.0f / static_cast<float>(k);
    ra.CORR(k, 1) = 1.0f;
    ra.REFS(k, 3, 1) = 10.0f + static_cast<float>(k % 3);
    ra.GGI(k, 1) = 0.0f;
    ra.CCI(k, 1) = 0.0f;
  }
  for (int i = 1; i <= pat.NPTS; ++i) {
    Pattern_Arrays.TXV(i, 1) = pat.Thmin + pat.Step * static_cast<float>(i - 1);
    Pattern_Arrays.VAR(i, 1) = 1.0f;
  }
}

// Recalculates the whole reflection list from the current model. The constants are copied first
// because the tests change GLB itself: after GLB[3] is set to 0, a stale Dtt2_Total would still
// hold 0.4.
void Compute_ED_Reflections() {
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  // The totals follow the refined constants, as the shift listing keeps them.
  pat.Dtt1_Total = pat.GLB[2];
  pat.Dtt2_Total = pat.GLB[3];
  int g = 0, l = 0;
  // The whole list is computed before a point is summed, and tests read slots 1 and nr afterwards.
  // Ring entries repeat modulo MaxOVERL, so the ring needs at least as many slots as there are
  // reflections here, or late ones replace early ones.
  for (int k = 1; k <= PCR.Phase_Pattern_Count[1][1]; ++k) Calc_Reflection_Params_ED(The_Sweep_Records(), k, 1, g, l);
}

// Returns the calculated value at point i, profile sum plus background, for the model as it stands
// now. As a side effect it refills DERIV, so callers must copy an analytic derivative before they
// evaluate a displaced model.
float ED_Point_Value(int i) {
  // The background is rebuilt on each call because its coefficients are among the varied
  // parameters.
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  Compute_ED_Reflections();
  // The range comes from the last Order_Reflections and is not renewed here, so both sides of a
  // difference sum the same reflections. First 0 marks a point that meets none; otherwise the sum
  // starts at reflection 1, not at First.
  const Point_Reflections e = Pattern_Arrays.KR(i, 1);
  Calc_Profile_Points_ED(The_Sweep_Records(), i, 1, Pattern_Arrays.TXV(i, 1), e.First == 0 ? 0 : 1, e.Last);
  return Pattern_Arrays.YC(i, 1) + Get_Background_Value(PCR_Patterns, Background_Modes, Pattern_Arrays, i, 1);
}

// Cubic cell record and harmonic strain (model 14), quadratic size (30) and quartic shifts (114).
void Set_Microstructure() {
  // Call this after Make_ED_Run and before the reflections are computed. The cell has to be
  // recorded as lengths and angles too, not just as the reciprocal terms in PAR.
  PCR_Phase_Type& ph = PCR_Phases[1];
  const float a = testing::Cubic_A;
  quellix::metrics::Set_Cell_From_Parameters(quellix::Vec3f{a, a, a}, quellix::Vec3f{90.0f, 90.0f, 90.0f},
                                             ph.Phase_Cell, "A");
  ph.Phase_Cell_Set = true;
  for (int i = 1; i <= 3; ++i) ph.Cell_Pattern(i, 1) = a;
  for (int i = 4; i <= 6; ++i) ph.Cell_Pattern(i, 1) = 90.0f;
  ph.Magnetic.Laue = 14;
  ph.Str = 1;
  ph.Strain_Model = 14;
  ph.PAR(18, 1) = 0.02f;
  ph.PAR(19, 1) = -0.006f;
  ph.Size_Model = 30;
  // Slots 51 to 56 get 0.30, 0.36, 0.42, 0.48, 0.54 and 0.60: unequal values, so that swapped size
  // coefficients would show.
  for (int i = 0; i < 6; ++i) ph.PAR(51 + i, 1) = 0.3f * (1.0f + 0.2f * static_cast<float>(i));
  ph.ModS = 114;
  ph.PAR(64, 1) = 0.4f;
  ph.PAR(70, 1) = -0.05f;
}

struct ED_Case {
  // Used modulo 100: 105 computes profile 5 and 107 profile 7. The microstructure flag, not the
  // hundreds, switches the extra model on.
  int nprof;
  std::vector<Item> items;
  bool microstructure = false;
};

// The flag tells a pattern constant (true, a slot of GLB) from a phase parameter (false, a slot of
// PAR). An item's place in the list becomes its parameter number, so Scale is 1 and Bck_1 is 12.
std::vector<Item> ED_Common() {
  return {{"Scale", false, 1},      {"Bov", false, 2},           {"U", false, 3, 2e-6f},   {"V", false, 4},
          {"W", false, 5},          {"G-Size", false, 34},       {"Zero", true, 1, 4e-3f}, {"StE1", true, 2, 0.05f},
          {"StE2", true, 3, 0.05f}, {"Cell_A", false, 6, 1e-5f}, {"Bck_0", true, 14},      {"Bck_1", true, 15}};
}

// Appends b to a copy of a, which keeps the numbers of the common items: after ED_Common the first
// extra item is parameter 13.
std::vector<Item> With(std::vector<Item> a, const std::vector<Item>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ED_Derivatives : public ::testing::TestWithParam<ED_Case> {};

TEST_P(ED_Derivatives, AgreeWithCentralDifferencesOfThePointValue) {
  const ED_Case& pc = GetParam();
  const int nprof = pc.nprof % 100;
  Make_ED_Run(nprof);
  if (pc.microstructure) Set_Microstructure();
  // Parameter numbers must exist before the reflections are computed, because the derivative
  // entries of a ring slot are made for refined parameters.
  testing::Refine(pc.items);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  // Point sums write through this binding into DERIV, where the analytic derivatives are read
  // back.
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  Compute_ED_Reflections();
  // Ordering needs the positions and widths just computed, and it has to run before the first
  // ED_Point_Value, which reads the point ranges from KR.
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);

  const int nr = PCR.Phase_Pattern_Count[1][1];
  // Two reflections at each end of the pattern and four offsets give up to 16 points. None sits at
  // a centre, where the slope of a symmetric peak vanishes and a wrong position derivative could
  // pass.
  const std::vector<int> points = testing::Points_Around({1, 2, nr - 1, nr}, {-1.3f, -0.45f, 0.35f, 1.1f},
                                                         [](int k) { return CW_Slot(CW_Ring, k).T; });
  ASSERT_GE(points.size(), 12u);
  const auto tolerance = [](const testing::Difference_Sample& d) {
    const Item& it = d.item;
    // Single-precision noise of the point value, magnified by the division by the step: a value of
    // 1000 and a step of 0.004 allow 2.
    const double noise = 8.0e-6 * d.value / d.step;
    // A position held in single precision moves in steps of its last place.
    const bool position = (it.global && it.slot <= 3) || (!it.global && (it.slot == 6 || it.slot >= 64));
    // Lower bounds of dT/dp over the pattern: Zero 1, StE1 1/d, StE2 1/d^2.
    const double dtdp = it.global && it.slot == 2 ? 0.2 : it.global && it.slot == 3 ? 0.04 : 1.0;
    // The relative error of a small energy shift. One last place at 62 keV is about 3.7e-6, set
    // against half the step times dT/dp. The bounds 0.2 and 0.04 come from the lowest peak, 14 /
    // 69.69 = 0.2 and its square. For StE2 with a step of 0.05 the allowance is 1.7 x 3.7e-6 /
    // 0.001, about 0.6 % of the derivative.
    const double rounding = position ? 1.7 * std::fabs(d.numeric) * (62.0 * 6.0e-8) / (0.5 * d.step * dtdp) : 0.0;
    // The last term keeps the tolerance above zero where derivative and value both vanish.
    return 1.0e-3 * std::fabs(d.numeric) + noise + rounding + 1.0e-6;
  };
  testing::Check_Point_Derivatives(pc.items, points, ED_Point_Value, testing::Set_Slot, tolerance,
                                   "profile " + std::to_string(nprof));
}

// Each shape is given the parameters that enter it: Shape1 and X for 5; X, Y and LorStr for 7. The
// microstructure cases refine strain, shift and size terms without the common list.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ED_Derivatives,
    ::testing::Values(ED_Case{0, ED_Common()}, ED_Case{1, ED_Common()}, ED_Case{2, ED_Common()},
                      ED_Case{5, With(ED_Common(), {{"Shape1", false, 17}, {"X", false, 15}})},
                      ED_Case{7, With(ED_Common(), {{"X", false, 15}, {"Y", false, 16}, {"LorStr", false, 33}})},
                      ED_Case{105, {{"Str1", false, 18}, {"Str2", false, 19}, {"Shf1", false, 64, 0.01f}}, true},
                      ED_Case{107,
                              {{"Str1", false, 18},
                               {"Str2", false, 19},
                               {"Shf1", false, 64, 0.01f},
                               {"Size1", false, 51},
                               {"Size4", false, 54},
                               {"LorStr", false, 33}},
                              true}),
    [](const ::testing::TestParamInfo<ED_Case>& info) {
      // Test names must be unique within a suite, and 5 and 105 would both be Profile5 without the
      // suffix.
      return "Profile" + std::to_string(info.param.nprof % 100) + (info.param.microstructure ? "Microstructure" : "");
    });

// Satellites: every reflection is h + k; a component of k moves the energy (and with it the
// widths) as the cell does. Like the cell, it is differentiated through the peak only, not through
// the s-dependence of the intensity (the overall B is 0 here).
TEST(ED_Reflections, PropagationVectorComponentsAgreeWithCentralDifferences) {
  for (int nprof : {5, 7}) {
    Make_ED_Run(nprof);
    testing::Refine({{"Scale", false, 1}});
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.PAR(2, 1) = 0.0f;
    ph.Magnetic.Kvec[1] = quellix::Vec3f{0.05f, 0.0f, 0.12f};
    // Scale is parameter 1, so the third component becomes parameter 2 with multiplier 1. The
    // zeros leave the other components fixed, and Num_Refined is raised by hand because Refine
    // knew of Scale alone.
    ph.Magnetic.Kvec_Par[1] = quellix::Vec3f{0.0f, 0.0f, 2.0f};
    ph.Magnetic.Kvec_Code[1] = quellix::Vec3f{0.0f, 0.0f, 1.0f};
    PCR.Num_Refined = 2;
    // Index 1 ties each reflection to Kvec[1]; Make_ED_Run had set 0, a reflection without a
    // vector.
    for (int k = 1; k <= PCR.Phase_Pattern_Count[1][1]; ++k) Refl_Arrays.IHKL(k, 1) = 1;
    Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
    Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
    Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
    Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
    Compute_ED_Reflections();
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      PCR_Patterns[1].NPTS);
    float& kz = ph.Magnetic.Kvec[1][2];
    const int nr = PCR.Phase_Pattern_Count[1][1];
    int checked = 0;
    for (int k : {1, nr}) {
      const float t = CW_Slot(CW_Ring, k).T, h = Refl_Arrays.REFS(k, 1, 1);
      for (float f : {-0.45f, 0.35f}) {
        // Nearest one-based point to an energy: 20.02 keV is (20.02 - 12) / 0.02 = 401 steps,
        // hence point 402.
        const int i = static_cast<int>(std::lround((t + f * h - PCR_Patterns[1].Thmin) / PCR_Patterns[1].Step)) + 1;
        if (i < 1 || i > PCR_Patterns[1].NPTS) continue;
        ED_Point_Value(i);
        // Taken before the differences, whose calls to ED_Point_Value overwrite DERIV with values
        // for a displaced kz.
        const double analytic = Refined_Params.DERIV[2];
        const float step = 4.0e-3f;
        const double numeric = testing::Combined_Central_Difference(
            kz, step, [&](float x) { kz = x; }, [&] { return ED_Point_Value(i); });
        EXPECT_NEAR(analytic, numeric, 1.0e-3 * std::fabs(numeric) + 8.0e-6 * std::fabs(ED_Point_Value(i)) / step)
            << "profile " << nprof << " point " << i;
        ++checked;
      }
    }
    // Two reflections with two offsets make four candidates per profile; at most one may fall
    // outside the pattern.
    EXPECT_GE(checked, 3);
  }
}

// A crystal-structure phase (group P 21 21 21, three atoms of one scattering length): the
// positions and displacement factors enter through the structure factor's intensity derivatives,
// the overall B through the intensity factor.
TEST(ED_Reflections, StructureParametersAgreeWithCentralDifferences) {
  Make_ED_Run(7);
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup("P 21 21 21", g);
  // Replaces the global structure-factor data, so nothing from an earlier test enters the sums.
  SF_Data = SF_Run_Data{};
  SF_Data.Size(1);
  SF_Data.Patterns[1].FF_Val[1][9] = 0.6646f;
  PCR_Phase_Type& ph = PCR_Phases[1];
  // With type 0 the intensities are calculated from the atoms instead of being kept from FF.
  ph.Jbt = 0;
  ph.Jtyp[1] = 1;
  ph.Nat = 3;
  SF_Phase_Type& sp = SF_Data.Phases[1];
  sp.Nat = 3;
  sp.Nsym = g.Num_Reduced_Ops;
  sp.Cen = 1;
  sp.Nlat = 1;
  sp.Jtyp[1] = 1;
  sp.Ops.Resize(0);
  for (int o = 0; o < g.Num_Reduced_Ops; ++o) sp.Ops.Push_Back(g.Operators[o]);
  // Derives its factors from the phase record, so the operators and counts must already be in
  // place.
  Set_Phase_Group_Factors(sp);
  testing::Refine({{"Bov", false, 2}});
  int q = PCR.Num_Refined;
  const float xyz[3][3] = {{0.11f, 0.23f, 0.37f}, {0.41f, 0.07f, 0.29f}, {0.73f, 0.61f, 0.13f}};
  for (int a = 1; a <= 3; ++a) {
    PCR_Atom_Type& at = PCR_Atoms[a];
    at = PCR_Atom_Type{};
    for (int c = 1; c <= 3; ++c) at.Atom_Par[c] = xyz[a - 1][c - 1];
    at.Atom_Par[4] = 0.4f + 0.2f * static_cast<float>(a);
    at.Atom_Par[5] = 1.0f;
    // Only x and the displacement factor are refined. Bov holds number 1, so atom 1 takes 2 and 3,
    // atom 2 takes 4 and 5, atom 3 takes 6 and 7.
    for (int c : {1, 4}) {
      at.Atom_Aux[c] = static_cast<float>(++q);
      at.Atom_Codes[c] = 1.0f;
    }
    SF_Data.Atom_Species(a, 1, 1) = 1;
  }
  PCR.Num_Refined = q;
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
  Calc_Cycle_Background(PCR_Patterns, Setup_State, Background_Modes, Pattern_Arrays, 1);
  Compute_ED_Reflections();
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);
  // Parameter 1 is Bov; then x and Biso of each atom.
  std::vector<float*> values = {&ph.PAR(2, 1)};
  // This order must match the numbering above, because values[p] is compared with DERIV[p + 1].
  for (int a = 1; a <= 3; ++a) {
    values.push_back(&PCR_Atoms[a].Atom_Par[1]);
    values.push_back(&PCR_Atoms[a].Atom_Par[4]);
  }
  const int nr = PCR.Phase_Pattern_Count[1][1];
  int checked = 0;
  for (int k : {2, nr / 2, nr}) {
    const float t = CW_Slot(CW_Ring, k).T, h = Refl_Arrays.REFS(k, 1, 1);
    const int i = static_cast<int>(std::lround((t + 0.3f * h - PCR_Patterns[1].Thmin) / PCR_Patterns[1].Step)) + 1;
    for (std::size_t p = 0; p < values.size(); ++p) {
      // Needed for each parameter anew: the previous difference left DERIV as computed for a
      // displaced model.
      ED_Point_Value(i);
      const double analytic = Refined_Params.DERIV[static_cast<std::int64_t>(p + 1)];
      float& v = *values[p];
      const float step = 2.0e-3f;
      const double numeric = testing::Combined_Central_Difference(
          v, step, [&](float x) { v = x; }, [&] { return ED_Point_Value(i); });
      const double y = std::fabs(ED_Point_Value(i));
      EXPECT_NEAR(analytic, numeric, 1.0e-3 * std::fabs(numeric) + 8.0e-6 * y / step + 1.0e-6)
          << "parameter " << p + 1 << " point " << i;
      // Counts the comparisons where the derivative exceeds 1 % of the value. Of 3 x 7 = 21, 18
      // must do so; otherwise zeros on both sides could pass unnoticed.
      if (std::fabs(numeric) > 1.0e-2 * y) ++checked;
    }
  }
  EXPECT_GE(checked, 18);  // the structure moves the value
}

// E = Zero + StE1/d + StE2/d^2: the peak's maximum stands there.
TEST(ED_Reflections, PeakCentresFollowTheEnergyConstants) {
  for (int nprof : {5, 7}) {
    Make_ED_Run(nprof);
    testing::Refine({});
    Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
    Point_Deriv.Bind(Refined_Params.DERIV.data(), Run_Dimensions.MaxPARAM);
    Compute_ED_Reflections();
    const PCR_Pattern_Type& pat = PCR_Patterns[1];
    for (int k = 1; k <= PCR.Phase_Pattern_Count[1][1]; ++k) {
      const float d = Refl_Arrays.REFS(k, 4, 1);
      const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(k, 1));
      const double dd = testing::Cubic_A / std::sqrt(double(c.h * c.h + c.k * c.k + c.l * c.l));
      EXPECT_NEAR(d, dd, 1e-5 * dd);
      // For d = 2 this gives -0.03 + 34.845 + 0.1 = 34.915 keV.
      const double e = pat.GLB[1] + Ed_K / dd + pat.GLB[3] / (dd * dd);
      EXPECT_NEAR(CW_Slot(CW_Ring, k).T, e, 2e-5 * e) << k;
      // REFS(k, 2) keeps the StE1/d term alone, 34.845 in that example; the zero shift and the
      // quadratic term appear in the slot's T.
      EXPECT_NEAR(Refl_Arrays.REFS(k, 2, 1), Ed_K / dd, 2e-5 * e);
      EXPECT_FLOAT_EQ(Refl_Arrays.TANN[k % Run_Dimensions.MaxOVERL + 1], Refl_Arrays.REFS(k, 2, 1));
    }
    // With Zero = StE2 = 0 the peak of the profile sum is at StE1/d.
    PCR_Patterns[1].GLB[1] = 0.0f;
    PCR_Patterns[1].GLB[3] = 0.0f;
    Compute_ED_Reflections();
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      PCR_Patterns[1].NPTS);
    const int k = 3;
    const float t = CW_Slot(CW_Ring, k).T;
    EXPECT_FLOAT_EQ(t, Refl_Arrays.REFS(k, 2, 1));
    // The sum is symmetric about T: equal values at T +- 0.05 (no axial asymmetry in energy).
    auto value_at = [&](float x) {
      // Sums reflection k by itself at an arbitrary energy, with point 1 as a scratch cell. The
      // value is returned as a copy, so two calls can stand in one comparison.
      Calc_Profile_Points_ED(The_Sweep_Records(), 1, 1, x, k, k);
      return Pattern_Arrays.YC(1, 1);
    };
    PCR_Patterns[1].AsyLim = 180.0f;  // an angle limit does not make an energy peak asymmetric
    EXPECT_NEAR(value_at(t - 0.05f), value_at(t + 0.05f), 1e-4f * value_at(t));
    EXPECT_GT(value_at(t), value_at(t + 0.02f));
  }
}

TEST(ED_Reflections, WidthsArePolynomialsInTheEnergyAndNegativeOnesAreFixed) {
  Make_ED_Run(7);
  testing::Refine({});
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Compute_ED_Reflections();
  const PCR_Phase_Type& ph = PCR_Phases[1];
  for (int k = 1; k <= PCR.Phase_Pattern_Count[1][1]; ++k) {
    const float e = Refl_Arrays.REFS(k, 2, 1);
    // At 30 keV the Gaussian part is 0.012 + 0.002 + 0.018 + 0.09 = 0.122, a width of 0.349; the
    // Lorentzian is 0.06 + 0.05 = 0.11. The energy used is StE1/d, not the shifted peak position.
    const float hg2 = ph.PAR(5, 1) + ph.PAR(34, 1) + ph.PAR(4, 1) * e + ph.PAR(3, 1) * e * e;
    EXPECT_NEAR(Refl_Arrays.HALFG(k, 1), std::sqrt(hg2), 1e-6f);
    EXPECT_NEAR(Refl_Arrays.HALFL(k, 1), ph.PAR(15, 1) * e + ph.PAR(16, 1), 1e-6f);
    float h = 0.0f, eta = 0.0f;
    Calc_TCH_Width_Eta(Refl_Arrays.HALFG(k, 1), Refl_Arrays.HALFL(k, 1), h, eta);
    EXPECT_FLOAT_EQ(Refl_Arrays.REFS(k, 1, 1), h);
    EXPECT_FLOAT_EQ(Refl_Arrays.GAM(k, 1), eta);
  }
  // Both constants outweigh the other terms, which stay below 0.4 and 0.13 up to 60 keV, so both
  // widths turn negative. The flags then become -1 and the widths a tiny positive number.
  PCR_Phases[1].PAR(5, 1) = -5.0f;
  PCR_Phases[1].PAR(16, 1) = -5.0f;
  int g = 0, l = 0;
  Calc_Reflection_Params_ED(The_Sweep_Records(), 1, 1, g, l);
  EXPECT_EQ(g, -1);
  EXPECT_EQ(l, -1);
  EXPECT_EQ(Refl_Arrays.HALFG(1, 1), 1.0e-10f);
  EXPECT_EQ(Refl_Arrays.HALFL(1, 1), 1.0e-10f);
}

TEST(ED_Reflections, APhaseThatDoesNotContributeLeavesItsReflectionsAlone) {
  Make_ED_Run(5);
  testing::Refine({{"Scale", false, 1}});
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  PCR_Phases[1].Contrib[1] = 0;
  // Marker values: a skipped phase must leave them exactly as they are, not zero them.
  Refl_Arrays.FF(2, 1) = 123.0f;
  Refl_Arrays.REFS(2, 1, 1) = 7.0f;
  int g = 0, l = 0;
  Calc_Reflection_Params_ED(The_Sweep_Records(), 2, 1, g, l);
  EXPECT_EQ(Refl_Arrays.FF(2, 1), 123.0f);
  EXPECT_EQ(Refl_Arrays.REFS(2, 1, 1), 7.0f);
  EXPECT_NE(CW_Slot(CW_Ring, 2).k, 2);  // and the point sum skips it
}

// Parameters that do not enter a profile's value get no derivative at all (a mixing parameter
// under a Gaussian would otherwise be taken for an intensity and make the matrix singular for
// the wrong reason); a phase type without an energy-dispersive structure factor gives 0.
TEST(ED_Reflections, ParametersOutsideTheProfileGetNoDerivativeAndUnknownPhaseTypesNoIntensity) {
  Make_ED_Run(0);
  testing::Refine({{"X", false, 15}, {"Y", false, 16}, {"Shape1", false, 17}, {"LorStr", false, 33}});
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  int g = 0, l = 0;
  for (int k = 1; k <= PCR.Phase_Pattern_Count[1][1]; ++k) {
    Calc_Reflection_Params_ED(The_Sweep_Records(), k, 1, g, l);
    EXPECT_TRUE(CW_Slot(CW_Ring, k).entries.empty()) << k;
  }
  PCR_Phases[1].Jbt = 1;  // magnetic: no energy-dispersive routine
  // Unlike a phase that does not contribute, an unsupported type must overwrite the old intensity
  // with 0, or the 55 would remain in the sum.
  Refl_Arrays.FF(1, 1) = 55.0f;
  Calc_Reflection_Params_ED(The_Sweep_Records(), 1, 1, g, l);
  EXPECT_EQ(Refl_Arrays.FF(1, 1), 0.0f);
  EXPECT_EQ(CW_Slot(CW_Ring, 1).Intensity, 0.0f);
}

TEST(ED_Profiles, OnlyTheShapesTheSumEvaluatesAreAccepted) {
  // The two lists together cover 0 to 13, so a newly supported shape has to move from one to the
  // other.
  for (int p : {0, 1, 2, 3, 5, 7}) EXPECT_TRUE(ED_Profile_Supported(p)) << p;
  for (int p : {4, 6, 8, 9, 10, 11, 12, 13}) EXPECT_FALSE(ED_Profile_Supported(p)) << p;
}

}  // namespace
}  // namespace tarnvale
