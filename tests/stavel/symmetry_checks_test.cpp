// Model checks before a calculation, the threshold sampling and the symmetry tests.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "layer_intensity.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// One close-packed layer stacked A B C (fcc along [111]).
void Build_Fcc() {
  const double a = 2.5;
  Begin_Model(a, a, a * std::sqrt(2.0 / 3.0), 120, Neutron);
  int ni = Add_Atom_Type("Ni", 10.3);
  Add_Layer({{ni, 0, 0, 0, 1, 0}});
  Set_Transition(1, 1, 1.0, 1.0 / 3, 2.0 / 3, 1.0);
}
}  // namespace

TEST(SymmetryTests, RunAfterTheSamplingIsSetUp) {
  Screen_Capture screen;
  Build_Fcc();
  Scale_Atom_Positions();
  ASSERT_TRUE(GET_G());
  Set_Layer_Pair_Factors();
  bool ok = true;
  // Before the checks there are no trials: every test fails and nothing is found.
  EXPECT_EQ(Eng.n_sym_trials, 0);
  EXPECT_EQ(GET_SYM(ok), 1);
  OPTIMZ("x", ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(Eng.n_sym_trials, 25);
  EXPECT_GT(Eng.threshold_intensity, 0.0);
  EXPECT_EQ(Eng.h_trial_max, 2);  // lambda halved once for a 2.5 Angstrom cell
  EXPECT_DOUBLE_EQ(Eng.lambda, 1.5406);
  EXPECT_EQ(GET_SYM(ok), 6);
  // A named group is checked with real trials: a wrong one shows its deviation.
  Eng.symm_code = 10;
  Eng.symm_label = Symmetry_Symbol(10);
  screen.lines.clear();
  CHK_SYM(ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(screen.Has(" => The diffraction data fits the point group symmetry '6/MMM'"));
  EXPECT_TRUE(screen.Has("   with a tolerance of one part in"));
  EXPECT_GT(Eng.sym_deviation, 1e-3);
  // The same model twice gives the same threshold.
  const double first = Eng.threshold_intensity;
  OPTIMZ("x", ok);
  EXPECT_EQ(Eng.threshold_intensity, first);
}

TEST(SymmetryTests, CellRulesAndFallbacks) {
  Screen_Capture screen;
  // gamma 100 degrees: only the 2-fold axis is tested.
  Begin_Model(3.0, 3.4, 5, 100, Neutron);
  int t = Add_Atom_Type("A", 5.0);
  Add_Layer({{t, 0.1, 0.3, 0.2, 1, 0}});
  Set_Transition(1, 1, 1.0, 0.2, 0.1, 1.0);
  ASSERT_TRUE(Prepare_Model());
  bool ok = true;
  EXPECT_EQ(GET_SYM(ok), 1);
  EXPECT_FALSE(Eng.mirror_hl);
  // 4/M on a cell with a != b is re-evaluated.
  Eng.symm_code = 7;
  Eng.symm_label = Symmetry_Symbol(7);
  CHK_SYM(ok);
  EXPECT_TRUE(screen.Has(" The cell a and b dimensions,   3.000 Angstroms by   3.400 Angstroms,"));
  EXPECT_TRUE(screen.Has("    are inconsistent with point group symmetry '4/M'"));
  EXPECT_TRUE(screen.Has(" Re-evaluating diffraction symmetry"));
  EXPECT_TRUE(screen.Has(" Diffraction point symmetry is found to be '-1'"));
  EXPECT_EQ(Eng.symm_code, 1);
  // 2/M(2) with no single vertical mirror falls back on -1 with the full circle.
  screen.lines.clear();
  Eng.symm_code = 3;
  Eng.mirror_hl = Eng.mirror_kl = false;
  Set_Integration_Symmetry();
  EXPECT_TRUE(screen.Has(" => Plicax is confused about vertical mirrors."));
  EXPECT_EQ(Eng.symm_code, 1);
  EXPECT_EQ(Eng.symm_label, "-1          ");
  EXPECT_DOUBLE_EQ(Eng.phi_min, -M_PI);
  // Orders and kinds outside the tests give false at once.
  int seed = -1;
  EXPECT_FALSE(TST_ROT(6, seed, ok));
  EXPECT_FALSE(TST_MIR(4, seed, ok));
}

TEST(SymmetryTests, WedgeOfSixOverMMMOnAHexagonalCell) {
  Build_Fcc();
  Eng.symm_code = 10;
  Set_Integration_Symmetry();
  EXPECT_EQ(Eng.wedge_mult, 12);
  EXPECT_EQ(Eng.wedge_edge_weight, 0.5);
  EXPECT_FALSE(Eng.wedge_edges_full);
  EXPECT_NEAR(Eng.phi_max - Eng.phi_min, M_PI / 6, 1e-12);
  EXPECT_TRUE(Eng.sad_symmetric);
}

TEST(UniformDeviates, RestartWithANegativeSeed) {
  int seed = -1;
  const double a = Draw_Uniform_Deviate(seed);
  EXPECT_EQ(seed, 1);
  const double b = Draw_Uniform_Deviate(seed);
  EXPECT_NE(a, b);
  seed = -1;
  EXPECT_EQ(Draw_Uniform_Deviate(seed), a);
  for (int i = 0; i < 1000; ++i) {
    const double u = Draw_Uniform_Deviate(seed);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(ModelChecks, RefusalsAndDerivedFlags) {
  Screen_Capture screen;
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"C12 too large", [] { Eng.FW11[1][1] = Eng.FW22[1][1] = 1.0, Eng.FW12[1][1] = 1.0001; },
       " ERROR: Non-physical interlayer uncertainty factor C12"},
      {"1023 layers", [] { Eng.infinite_stack = false, Eng.l_cnt = 1023; }, " => ERROR returned by BINPOW to OPTIMZ"},
      {"no layer", [] { Eng.infinite_stack = false, Eng.l_cnt = 0.4f; }, "at least one layer"},
      {"sequence too long", [] { Eng.recursive = false, Eng.l_cnt = 5001; }, "from 1 to  5000 layers"},
  };
  for (const auto& c : cases) {
    Build_Fcc();
    Scale_Atom_Positions();
    GET_G();
    Set_Layer_Pair_Factors();
    c.change();
    screen.lines.clear();
    bool ok = true;
    OPTIMZ("x", ok);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_TRUE(screen.Has(c.message)) << c.name << "\n" << screen.All();
  }
  // Accepted edges: C12 just inside, 1022 layers with all ten digits.
  Build_Fcc();
  Scale_Atom_Positions();
  GET_G();
  Set_Layer_Pair_Factors();
  Eng.FW11[1][1] = Eng.FW22[1][1] = 1.0, Eng.FW12[1][1] = 0.9999;
  Eng.infinite_stack = false;
  Eng.l_cnt = 1022;
  bool ok = true;
  OPTIMZ("x", ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Eng.n_pow_digits, 10);
  EXPECT_TRUE(Eng.same_FW);
  EXPECT_FALSE(Eng.all_FW_zero);
}

TEST(ModelChecks, FailedThresholdPointLeavesTheWavelength) {
  Screen_Capture screen;
  Build_Fcc();
  Scale_Atom_Positions();
  GET_G();
  Set_Layer_Pair_Factors();
  Eng.pair_factor[1][1] = 1.0;  // undamped: the one-type recursion is singular at 00l, l = 0
  Eng.Rx[1][1] = Eng.Ry[1][1] = 0;
  Eng.Rz[1][1] = 0.0;
  bool ok = true;
  OPTIMZ("x", ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(screen.Has(" ERROR in intensity calculation in THRESH"));
  EXPECT_DOUBLE_EQ(Eng.lambda, 1.5406);
}
