// The optimised calculation modes give the general mode's calculated pattern and normal
// equations: a structure phase with refined profile, cell, zero, background and atom parameters,
// for profiles 5, 7 and 12 in modes 0, 1 and 10, also with a phase zero shift, extra Gaussian
// widths, layer broadening and weighting scheme 2; and the restricted shape selector.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "cw_cycle_fixture.h"
#include "driver/cycle_records.h"
#include "cycle/optimised_modes.h"
#include "cycle/point_sweep.h"
#include "cycle/sweep_threads.h"
#include "profile/peak_shapes.h"
#include "cycle/reflection_order.h"
#include "sfac/sf_model.h"
#include "system/units.h"
#include "../../common/temp_path.h"

namespace tarnvale::testing {
namespace {

// Phase 1 becomes a crystal structure in P1 of three atoms with one coefficient record.
void Make_Structure_Phase(int jtyp) {
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = 0;
  ph.Nat = 3;
  ph.Jtyp[1] = jtyp;
  SF_Data = SF_Run_Data{};
  SF_Data.Size(1);
  SF_Phase_Type& sp = SF_Data.Phases[1];
  sp.Nat = 3;
  sp.Nsym = 1;
  sp.Cen = 1;
  sp.Nlat = 1;
  sp.Jtyp[1] = jtyp;
  Set_Phase_Group_Factors(sp);
  auto& c = SF_Data.Patterns[1].FF_Val[1];
  const float coef[10] = {0, 2.31f, 20.84f, 1.02f, 10.21f, 1.59f, 0.57f, 0.87f, 51.65f, 0.22f};
  for (int j = 1; j <= 9; ++j) c[j] = coef[j];
  const float xyz[3][3] = {{0.0f, 0.0f, 0.0f}, {0.31f, 0.12f, 0.47f}, {0.62f, 0.71f, 0.19f}};
  for (int a = 1; a <= 3; ++a) {
    PCR_Atom_Type& at = PCR_Atoms[a];
    at = PCR_Atom_Type{};
    at.N_t = 0;
    for (int j = 0; j < 3; ++j) at.Atom_Par[j + 1] = xyz[a - 1][j];
    at.Atom_Par[4] = 0.6f;
    at.Atom_Par[5] = 1.0f;
    SF_Data.Atom_Species(a, 1, 1) = 1;
  }
}

struct Pattern_Result {
  std::vector<float> yc, vx, rjac;
};

// The pattern and normal equations of one sweep of pattern 1 from cleared sums: through the
// program's routine pair of its calculation mode, or through the pair given.
Pattern_Result Sweep_With(Reflection_Params_Routine params = nullptr, Profile_Points_Routine points = nullptr) {
  const int npar = PCR.Num_Refined;
  Refined_Params_Type& rp = Refined_Params;
  std::fill(rp.VX.begin(), rp.VX.end(), 0.0f);
  std::fill(rp.RJAC.values.begin(), rp.RJAC.values.end(), 0.0f);
  std::fill(rp.DERIV.begin(), rp.DERIV.end(), 0.0f);
  Point_Deriv.Bind(rp.DERIV.data(), Run_Dimensions.MaxPARAM);
  Prepare_CW_Ring(CW_Ring, Run_Dimensions, PCR);
  Set_Background_Flags(PCR_Patterns, Background_Modes, 1);
  int g = 0, l = 0;
  if (params == nullptr) Sweep_Pattern_Points_CW(The_Sweep_Records(), 1, g, l);
  else Sweep_Pattern_Points(The_Sweep_Records(), 1, params, points, g, l, Reflection_Threads::Declared_Safe);
  Pattern_Result r;
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) r.yc.push_back(Pattern_Arrays.YC(i, 1));
  for (int q = 1; q <= npar; ++q) {
    r.vx.push_back(rp.VX[q]);
    for (int c = q; c <= npar; ++c) r.rjac.push_back(rp.RJAC(q, c));
  }
  return r;
}

Pattern_Result Sweep(int mode) {
  Setup_State.Setup_Patterns[1].Calc_Mode = mode;
  return Sweep_With();
}

void Expect_Same(const std::vector<float>& a, const std::vector<float>& b, const char* what) {
  ASSERT_EQ(a.size(), b.size());
  float big = 0.0f;
  for (float v : b) big = std::max(big, std::fabs(v));
  ASSERT_GT(big, 0.0f) << what;
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-5f * big) << what << " entry " << i;
}

struct Mode_Case {
  int nprof, mode, jtyp;
  bool extras = false;  // phase zero shift, extra Gaussian widths, layer broadening, weighting 2
};

class OptimisedModes : public ::testing::TestWithParam<Mode_Case> {};

TEST_P(OptimisedModes, GiveTheGeneralPatternAndNormalEquations) {
  const Mode_Case c = GetParam();
  Make_CW_Run(c.nprof);
  Make_Structure_Phase(c.jtyp);
  PCR_Patterns[1].AsyLim = 45.0f;
  PCR_Phases[1].PAR(14, 1) = 0.05f;  // Asym1
  if (c.nprof != 5) {
    PCR_Phases[1].PAR(41, 1) = 0.02f;   // S_L
    PCR_Phases[1].PAR(42, 1) = 0.015f;  // D_L
  }
  std::vector<Item> items = {{"Scale", false, 1},  {"U", false, 3},   {"V", false, 4},
                             {"W", false, 5},      {"A", false, 6},   {"X", false, 15},
                             {"Asym1", false, 14}, {"Zero", true, 1}, {"B1", true, 14}};
  if (c.nprof == 5 || c.nprof == 12) items.push_back({"Eta", false, 17});
  if (c.nprof == 7) items.push_back({"Y", false, 16});
  if (c.extras) {
    PCR_Phase_Type& ph = PCR_Phases[1];
    ph.Ph_Shift[1] = 1;
    ph.PAR(95, 1) = 0.01f;
    items.push_back({"Shift-zero", false, 95});
    ph.Layer_Axis = 3;
    ph.Phase_Cell.Rec_Lengths = {1.0f / Cubic_A, 1.0f / Cubic_A, 1.0f / Cubic_A};
    for (int k = 1; k <= PCR.Phase_Pattern_Count[1][1]; ++k)
      Refl_Arrays.GGI(k, 1) = 1.0e-3f * static_cast<float>(k % 4);
    PCR_Patterns[1].Iwg = 2;
  }
  Refine(items);
  // Atom parameters: x and Biso of atom 2, Occ of atom 3.
  int q = PCR.Num_Refined;
  for (const auto& [a, k] : {std::pair{2, 1}, std::pair{2, 4}, std::pair{3, 5}}) {
    PCR_Atom_Type& at = PCR_Atoms[a];
    at.Atom_Aux[k] = static_cast<float>(++q);
    at.Atom_Codes[k] = 1.0f;
  }
  PCR.Num_Refined = q;
  for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) Pattern_Arrays.Y(i, 1) = 200.0f + 0.1f * static_cast<float>(i % 17);
  Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                    PCR_Patterns[1].NPTS);
  const Pattern_Result general = Sweep(0);
  const Pattern_Result optimised = Sweep(c.mode);
  Expect_Same(optimised.yc, general.yc, "YC");
  Expect_Same(optimised.vx, general.vx, "VX");
  Expect_Same(optimised.rjac, general.rjac, "RJAC");
  // The atom parameters carry derivatives (the structure factor took part).
  EXPECT_NE(optimised.vx[q - 1], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Profiles, OptimisedModes,
                         ::testing::Values(Mode_Case{5, 5, 0}, Mode_Case{12, 5, 0}, Mode_Case{7, 1, 1},
                                           Mode_Case{7, 10, 0}, Mode_Case{7, 11, 1}, Mode_Case{7, 15, 0},
                                           Mode_Case{5, 5, 0, true}, Mode_Case{7, 1, 1, true},
                                           Mode_Case{7, 15, 0, true}));

// The sweep of a pattern with axial divergence (S_L and D_L refined: their central differences
// take set-ups of their own) and a structure gives the same pattern and normal equations, bit for
// bit, on one thread, on several, and in the one-pass form that a ring too small for the
// pattern's reflections falls back to.
TEST(SweepThreads, EveryThreadCountGivesTheOnePassSums) {
  struct Case {
    int nprof, mode;
  };
  for (const Case c : {Case{7, 0}, Case{7, 10}, Case{5, 5}}) {
    SCOPED_TRACE("profile " + std::to_string(c.nprof) + " mode " + std::to_string(c.mode));
    Make_CW_Run(c.nprof);
    Make_Structure_Phase(0);
    PCR_Patterns[1].AsyLim = 60.0f;
    PCR_Patterns[1].Wdt = 20.0f;
    PCR_Phases[1].PAR(14, 1) = 0.05f;   // Asym1
    PCR_Phases[1].PAR(41, 1) = 0.02f;   // S_L
    PCR_Phases[1].PAR(42, 1) = 0.015f;  // D_L
    std::vector<Item> items = {{"Scale", false, 1},  {"U", false, 3},   {"W", false, 5}, {"A", false, 6},
                               {"Asym1", false, 14}, {"Zero", true, 1}, {"B1", true, 14}};
    if (c.nprof == 7) {
      items.push_back({"S_L", false, 41});
      items.push_back({"D_L", false, 42});
    } else {
      items.push_back({"Eta", false, 17});
    }
    Refine(items);
    int q = PCR.Num_Refined;
    PCR_Atom_Type& at = PCR_Atoms[2];
    at.Atom_Aux[1] = static_cast<float>(++q);
    at.Atom_Codes[1] = 1.0f;
    PCR.Num_Refined = q;
    for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) Pattern_Arrays.Y(i, 1) = 200.0f + 0.1f * static_cast<float>(i % 17);
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      PCR_Patterns[1].NPTS);
    Set_Sweep_Threads(1);
    const Pattern_Result one = Sweep(c.mode);
    Set_Sweep_Threads(3);
    const Pattern_Result three = Sweep(c.mode);
    Set_Sweep_Threads(8);
    const Pattern_Result eight = Sweep(c.mode);
    Set_Sweep_Threads(0);
    // A ring of no more slots than reflections, not widened: the sweep takes its blocks in one
    // step that leaves no slot to spare.
    Run_Dimensions.MaxOVERL = PCR.Phase_Pattern_Count[1][1];
    Use_CW_Ring_Widening(false);
    const Pattern_Result serial = Sweep(c.mode);
    Use_CW_Ring_Widening(true);
    Run_Dimensions.MaxOVERL = 200;
    for (const Pattern_Result* r : {&three, &eight, &serial}) {
      EXPECT_TRUE(r->yc == one.yc) << "YC";
      EXPECT_TRUE(r->vx == one.vx) << "VX";
      EXPECT_TRUE(r->rjac == one.rjac) << "RJAC";
    }
    EXPECT_NE(one.vx.back(), 0.0f) << "the atom's derivative reached the sums";
    float big = 0.0f;
    for (float v : one.rjac) big = std::max(big, std::fabs(v));
    EXPECT_GT(big, 0.0f);
  }
}

// Parameters beyond the model's: each reflection's intensity takes a derivative by each (as the
// atoms of a large structure would give), written into its ring slot alone.
int Model_Parameters = 0;
void Reflection_With_More_Parameters(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag) {
  Calc_Reflection_Params_CW(sweep, k, n, gauss_flag, lorentz_flag);
  CW_Ring_Slot& slot = CW_Slot(sweep.cw_ring, k);
  for (int q = Model_Parameters + 1; q <= PCR.Num_Refined; ++q)
    slot.entries.push_back({q, Q_Intensity, 0.01f * slot.Intensity * static_cast<float>((q + k) % 7 + 1)});
}
// The same point sums, but a routine the sweep does not know takes its points one at a time, each
// adding its terms straight to the normal equations.
void Points_One_At_A_Time(const Sweep_Records& sweep, int i, int n, float x, int first, int last) {
  Calc_Profile_Points_CW(sweep, i, n, x, first, last);
}

// The blocks' terms reach the normal equations in the order of the points, bit for bit as the
// points added one at a time give them, on every thread count: added while the blocks are summed
// (a few parameters) and after the sums in shares of the columns (many).
TEST(SweepThreads, TheBlocksAddTheTermsOfThePointsInTheirOrder) {
  for (const int npar : {40, 64, 65, 110}) {
    SCOPED_TRACE(std::to_string(npar) + " parameters");
    Make_CW_Run(7, 0.02f, 120);
    Refine({{"Scale", false, 1}, {"U", false, 3}, {"W", false, 5}, {"Zero", true, 1}, {"B1", true, 14}});
    Model_Parameters = PCR.Num_Refined;
    PCR.Num_Refined = npar;
    for (int i = 1; i <= PCR_Patterns[1].NPTS; ++i) Pattern_Arrays.Y(i, 1) = 300.0f + 0.3f * static_cast<float>(i % 23);
    Order_Reflections(PCR, PCR_Patterns, PCR_Phases, Background_Modes, Refl_Arrays, Pattern_Arrays, Run_Dimensions, 1,
                      PCR_Patterns[1].NPTS);
    Set_Sweep_Threads(1);
    const Pattern_Result points = Sweep_With(Reflection_With_More_Parameters, Points_One_At_A_Time);
    ASSERT_NE(points.vx.back(), 0.0f) << "the last parameter reached the sums";
    for (const int threads : {1, 3, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      Set_Sweep_Threads(threads);
      const Pattern_Result blocks = Sweep_With(Reflection_With_More_Parameters, Calc_Profile_Points_CW);
      EXPECT_TRUE(blocks.yc == points.yc) << "YC";
      EXPECT_TRUE(blocks.vx == points.vx) << "VX";
      EXPECT_TRUE(blocks.rjac == points.rjac) << "RJAC";
    }
    Set_Sweep_Threads(0);
  }
}

// A negative squared Gaussian width and a negative Lorentzian width are replaced by 1e-10, the
// flags raised and one listing line written per reflection, in the words of each family.
TEST(OptimisedModes, NegativeWidthsAreFixedAndListed) {
  struct Case {
    int mode;
    const char* gauss_line;
    const char* lorentz_line;
  };
  for (const Case c : {Case{0, " -> Fixing to HG=1.0e-10", " => Lorentzian FWHM < 0 at 2theta: "},
                       Case{1, "  Fixing to HG=1.0e-10", " => Lorentzian FWHM <0 at 2theta: "},
                       Case{10, " -> Fixing to HG=1.0e-10", " => Lorentzian FWHM < 0 at 2theta: "}}) {
    Make_CW_Run(7);
    PCR_Phases[1].PAR(5, 1) = -1.0f;   // W: HG^2 < 0 everywhere
    PCR_Phases[1].PAR(16, 1) = -1.0f;  // Y: HL < 0 everywhere
    Setup_State.Setup_Patterns[1].Calc_Mode = c.mode;
    const std::string path = quellix::testing_support::Unique_Temp_Path("opt_listing");
    quellix::system::Open_Unit(7, path, {quellix::system::File_Status::Replace});
    int g = 0, l = 0;
    const int k = 3;
    if (c.mode == 0) Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
    if (c.mode == 1) Calc_Reflection_Params_Opt(The_Sweep_Records(), k, 1, g, l);
    if (c.mode == 10) Calc_Reflection_Params_PV(The_Sweep_Records(), k, 1, g, l);
    quellix::system::Close_Unit(7);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    EXPECT_EQ(g, -1);
    EXPECT_EQ(l, -1);
    EXPECT_FLOAT_EQ(Refl_Arrays.HALFG(k, 1), 1.0e-10f);
    EXPECT_FLOAT_EQ(Refl_Arrays.HALFL(k, 1), 1.0e-10f);
    const std::string t = text.str();
    EXPECT_NE(t.find(" => Square of FWHM(G) < 0 at 2theta: "), std::string::npos) << t;
    EXPECT_NE(t.find(std::string(" for phase no.    1") + c.gauss_line), std::string::npos) << t;
    EXPECT_NE(t.find(c.lorentz_line), std::string::npos) << t;
    std::remove(path.c_str());
  }
}

// A reflection beyond 180 degrees (sin^2 theta above 1) leaves its ring slot unusable in every
// family: it adds nothing to the points, instead of its previous values.
TEST(OptimisedModes, ReflectionBeyondBackscatteringContributesNothing) {
  for (int mode : {0, 1, 10}) {
    Make_CW_Run(7);
    Setup_State.Setup_Patterns[1].Calc_Mode = mode;
    const int k = 2;
    const float x = Refl_Arrays.REFS(k, 2, 1);
    auto point_value = [&] {
      int g = 0, l = 0;
      if (mode == 0) Calc_Reflection_Params_CW(The_Sweep_Records(), k, 1, g, l);
      if (mode == 1) Calc_Reflection_Params_Opt(The_Sweep_Records(), k, 1, g, l);
      if (mode == 10) Calc_Reflection_Params_PV(The_Sweep_Records(), k, 1, g, l);
      Calc_Profile_Points_CW(The_Sweep_Records(), 1, 1, x, k, k);
      return Pattern_Arrays.YC(1, 1);
    };
    SCOPED_TRACE("mode " + std::to_string(mode));
    EXPECT_GT(point_value(), 0.0f);
    std::int32_t code = 0;
    Make_Reflection_Code(12, 12, 12, 1, 1, code);
    Refl_Arrays.IREFS(k, 1) = code;
    EXPECT_EQ(point_value(), 0.0f);
    EXPECT_NE(CW_Slot(CW_Ring, k).k, k);
  }
}

// The restricted selector gives the general selector's value, slope and derivatives.
TEST(OptimisedShape, EqualsTheGeneralSelector) {
  Make_CW_Run(5);
  Profile_Point_State_Type& st = Profile_Point_State;
  st.Iph = 1;
  st.Fwhm = 0.3f;
  st.SL_Eff = 0.02f;
  st.DL_Eff = 0.01f;
  st.T_Refl = 30.0f;
  st.Asym_On = true;
  Shape_Eta[1][1] = 0.35f;
  for (int nprof : {5, 7, 12})
    for (float x : {29.5f, 29.9f, 30.0f, 30.2f}) {
      st.X_Point = x;
      st.Delta = x - st.T_Refl;
      const float u = st.Delta * st.Delta / (st.Fwhm * st.Fwhm);
      const float general = Calc_Profile_Function(1, nprof, u, st.T_Refl);
      const Profile_Point_State_Type g = st;
      const float opt = Calc_Profile_Function_Opt(1, nprof, u);
      SCOPED_TRACE("profile " + std::to_string(nprof) + " x " + std::to_string(x));
      EXPECT_EQ(opt, general);
      EXPECT_EQ(st.Shape_Slope, g.Shape_Slope);
      EXPECT_EQ(st.dOmega_dT, g.dOmega_dT);
      EXPECT_EQ(st.dOmega_dH, g.dOmega_dH);
      EXPECT_EQ(st.dOmega_dEta, g.dOmega_dEta);
    }
}

// Any other profile ends the program with a failure status (the stop box).
TEST(OptimisedShapeDeathTest, OtherProfilesStopTheRun) {
  Make_CW_Run(5);
  Profile_Point_State.Iph = 1;
  Profile_Point_State.Fwhm = 0.3f;
  EXPECT_EXIT(
      Calc_Profile_Function_Opt(1, 6, 0.1f), [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) != 0; }, "");
}

}  // namespace
}  // namespace tarnvale::testing
