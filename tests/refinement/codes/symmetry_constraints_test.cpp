// Automatic symmetry constraints of the model and the directive language that steers them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "codes/constraint_directives.h"
#include "codes/symmetry_constraints.h"
#include "model_fixture.h"
#include "base/screen_messages.h"
#include "magnetic/magnetic_pcr.h"
#include "magnetic/magnetic_types.h"
#include "spacegroups/class_names.h"
#include "spacegroups/set_spacegroup.h"

#include <gemmi/symmetry.hpp>

using namespace codes_test;

namespace {

// Screen lines of the test, collected.
std::vector<std::string> Screen;

// Fixture that gives each test a fresh model with automatic constraints on, phase 1 in P 1, and
// the program's screen lines diverted into Screen so that messages can be checked. A test that
// needs another group calls Set_Group again after SetUp.
class Constraints : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Model();
    // Screen has namespace scope and outlives each fixture object, so lines left by an earlier
    // test would satisfy Screen_Has here if they were not cleared.
    Screen.clear();
    Set_Screen_Line_Writer([](std::string_view line) { Screen.emplace_back(line); });
    PCR.Aut = true;
    Set_Group(1, "P 1");
  }
  void TearDown() override { Set_Screen_Line_Writer(nullptr); }

  // Fills the group, the Laue number and the cell of pattern 1: lengths of 5 in PAR 6 to 8, angles
  // of 90 in 9 to 11, whatever the symbol. The cell therefore need not fit the group, for instance
  // with hexagonal axes. Returns void because ASSERT_FALSE requires it; a failure leaves this
  // function, but a calling test body carries on.
  static void Set_Group(int phase, const std::string& symbol) {
    auto& m = PCR_Phases[phase].Magnetic;
    quellix::spacegroups::Set_SpaceGroup(symbol, m.SpG);
    ASSERT_FALSE(quellix::spacegroups::Symmetry_Error_Flag) << symbol;
    m.Laue = quellix::spacegroups::Get_Laue_Class_Number(m.SpG.Laue_Class);
    PCR_Phases[phase].PAR(6, 1) = PCR_Phases[phase].PAR(7, 1) = PCR_Phases[phase].PAR(8, 1) = 5.0f;
    PCR_Phases[phase].PAR(9, 1) = PCR_Phases[phase].PAR(10, 1) = PCR_Phases[phase].PAR(11, 1) = 90.0f;
  }
  // Command lines are stored from index 1, so the counter is raised before the text is written.
  static void Command(int phase, const std::string& text) {
    PCR_Phases[phase].Command_Text[++PCR_Phases[phase].Ncommands] = text;
  }
};

// A code packs a parameter number and a multiplier as 10 * number + multiplier, with the sign
// applied to the whole: 21 is parameter 2 times 1, -70.5 is parameter 7 times -0.5. Zero means
// fixed, and a small value such as 1 is a mark asking for a new number. Indices used here: 1 to 3
// positions, 4 Biso, 6 to 8 moment components, 13 to 18 betas.
float& Code(int atom, int k) { return PCR_Atoms[atom].Atom_Codes[k]; }
float& Value(int atom, int k) { return PCR_Atoms[atom].Atom_Par[k]; }
// Takes k from 1 to 6 for a, b, c, alpha, beta, gamma and shifts it to PAR_Code rows 6 to 11 of
// phase 1; p is the pattern.
float& Cell_Code(int k, int p = 1) { return PCR_Phases[1].PAR_Code(5 + k, p); }

bool Screen_Has(const std::string& part) {
  for (const std::string& s : Screen)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST_F(Constraints, WithAutOffOnlyOppositeVectorsAndNameLineDlimTakeEffect) {
  PCR.Aut = false;
  Set_Group(1, "P m m m");
  PCR_Phases[1].Phase_Name = "Phase one DLIM 1 2.5 VARY xyz";
  Command(1, "DLIM 1 3.5");
  Command(1, "VARY b");
  PCR_Phases[1].Nvk = 1;
  PCR_Phases[1].Nvk_Negative = 'Y';
  PCR_Phases[1].Magnetic.Kvec[1] = {0.5f, 0, 0.25f};
  PCR_Phases[1].Magnetic.Kvec_Code[1] = {1.0f, 0, 21.0f};
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.2f, 0.3f, 0);
  Code(a, 3) = 31.0f;
  // In P m m m an angle code would be cleared with Aut on, so its survival shows that the cell
  // constraints were skipped.
  Cell_Code(4) = 41.0f;
  Apply_Symmetry_Constraints();
  EXPECT_FLOAT_EQ(PCR_Phases[1].DLIM[1], 2.5f);
  // The opposite of vector 1 is appended behind the given ones, with the components and the codes
  // both negated, so 21 becomes -21 in slot 2.
  EXPECT_EQ(PCR_Phases[1].Nvk, 2);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Magnetic.Kvec[2][0], -0.5f);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Magnetic.Kvec_Code[2][2], -21.0f);
  EXPECT_FLOAT_EQ(PCR_Phases[1].Magnetic.Kvec_Code[1][0], 1.0f);  // not numbered with Aut off
  EXPECT_FLOAT_EQ(PCR_Phases[1].Magnetic.Kvec_Code[2][0], -1.0f);
  EXPECT_FLOAT_EQ(Code(a, 3), 31.0f);
  EXPECT_FLOAT_EQ(Code(a, 1), 0.0f);
  EXPECT_FLOAT_EQ(Cell_Code(4), 41.0f);
  EXPECT_TRUE(Screen_Has(" Values of n_pat and dlim:   1   2.500"));
}

TEST_F(Constraints, OppositeVectorsShareTheParametersOfTheirPartners) {
  PCR_Phases[1].Nvk = 2;
  PCR_Phases[1].Nvk_Negative = 'Y';
  PCR_Phases[1].Magnetic.Kvec[1] = {0.1f, 0.2f, 0.3f};
  PCR_Phases[1].Magnetic.Kvec[2] = {0.5f, 0.5f, 0.0f};
  PCR_Phases[1].Magnetic.Kvec_Code[1] = {1.0f, 1.0f, -0.5f};
  // Code 41 is the highest in the model, so new numbers must start at 5 to avoid tying a vector to
  // this global parameter.
  PCR_Patterns[1].GLB_Code[1] = 41.0f;  // H = 4
  Apply_Symmetry_Constraints();
  const auto& m = PCR_Phases[1].Magnetic;
  EXPECT_EQ(PCR_Phases[1].Nvk, 4);
  EXPECT_EQ(PCR_Phases[1].Nvk_Negative, 'Y');
  // The marks 1, 1 and -0.5 become parameters 5, 6 and 7 in order, each keeping its multiplier and
  // sign.
  EXPECT_FLOAT_EQ(m.Kvec_Code[1][0], 51.0f);
  EXPECT_FLOAT_EQ(m.Kvec_Code[1][1], 61.0f);
  EXPECT_FLOAT_EQ(m.Kvec_Code[1][2], -70.5f);
  // With two vectors given, the opposite of vector i sits in slot i + 2. It takes the numbered
  // code negated, so both move together in refinement and no new parameter is spent; the maximum
  // stays at 7.
  EXPECT_FLOAT_EQ(m.Kvec_Code[3][0], -51.0f);
  EXPECT_FLOAT_EQ(m.Kvec_Code[3][2], 70.5f);
  EXPECT_FLOAT_EQ(m.Kvec[3][1], -0.2f);
  EXPECT_FLOAT_EQ(m.Kvec[4][0], -0.5f);
  EXPECT_EQ(Maximum_Lcode, 7);
}

TEST_F(Constraints, OppositeVectorsThatDoNotFitAreRefused) {
  // One vector more than half the slots: doubling them would overrun the array, so the expansion
  // must be refused as a whole and the count left unchanged.
  PCR_Phases[1].Nvk = Max_Vector_Slots / 2 + 1;
  PCR_Phases[1].Nvk_Negative = 'Y';
  Apply_Symmetry_Constraints();
  EXPECT_EQ(PCR_Phases[1].Nvk, Max_Vector_Slots / 2 + 1);
  EXPECT_TRUE(Screen_Has("opposite propagation vectors of phase 1"));
}

// Checks which cell codes are cleared, tied or kept. Numbering happens after the highest code
// found in the input, even one that is then cleared: in P 4/m m m gamma's 61 makes the new number
// 7, so a and b get 70.5 while c keeps 31.
TEST_F(Constraints, CellCodesByLaueClass) {
  struct Case {
    std::string symbol;
    std::string setting;  // replaces the group's setting when not empty
    std::array<float, 6> codes_in;
    bool vary_cell;
    std::array<float, 6> codes_out;
  };
  // In the P 6/m m m row everything is switched on by VARY cell: a gets 11, b and gamma follow it,
  // and c is left at the mark 1, so not every mark is numbered when the call returns. In the last
  // row VARY cell does not renumber an a that already has a code.
  const std::vector<Case> cases = {
      {"P -1", "", {11, 21, 31, 41, 51, 61}, false, {11, 21, 31, 41, 51, 61}},
      {"P 1 2/m 1", "", {11, 21, 31, 41, 51, 61}, false, {11, 21, 31, 0, 51, 0}},
      {"P 1 1 2/m", "", {11, 21, 31, 41, 51, 61}, false, {11, 21, 31, 0, 0, 61}},
      {"P 1 2/m 1", "-b", {11, 21, 31, 41, 51, 61}, false, {11, 21, 31, 0, 51, 0}},
      {"P m m m", "", {11, 21, 31, 41, 51, 61}, false, {11, 21, 31, 0, 0, 0}},
      // A mark for automatic numbering gives the new parameter its multiplier, as everywhere
      // in the file: 0.5 itself, 1.5 one less.
      {"P 4/m m m", "", {0.5f, 21, 31, 41, 51, 61}, false, {70.5f, 70.5f, 31, 0, 0, 0}},
      {"P 4/m m m", "", {1.5f, 21, 31, 41, 51, 61}, false, {70.5f, 70.5f, 31, 0, 0, 0}},
      {"R -3 m:R", "", {1, 0, 0, -2.5f, 0, 0}, false, {11, 11, 11, -21.5f, -21.5f, -21.5f}},
      {"R -3 m:R", "", {1, 0, 0, 1, 0, 0}, false, {11, 11, 11, 21, 21, 21}},
      {"P 6/m m m", "", {0, 0, 0, 0, 0, 0}, true, {11, 11, 1, 0, 0, 11}},
      {"F m -3 m", "", {11, 21, 31, 41, 51, 61}, false, {11, 11, 11, 0, 0, 0}},
      {"F m -3 m", "", {11, 21, 31, 41, 51, 61}, true, {11, 11, 11, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Rebuilds the model for each row, because codes left by the previous row would raise the
    // first free number.
    Reset_Model();
    PCR.Aut = true;
    Set_Group(1, c.symbol);
    if (!c.setting.empty()) PCR_Phases[1].Magnetic.SpG.Setting_Choice = c.setting;
    // Overwrites the Laue number from Set_Group, so that the row runs with all three lengths tied
    // to a and all three angles tied to alpha.
    if (c.symbol == "R -3 m:R") PCR_Phases[1].Magnetic.Laue = 7;  // -3m in rhombohedral axes
    if (c.vary_cell) PCR_Phases[1].Phase_Name = "Phase VARY cell";
    for (int k = 0; k < 6; ++k) Cell_Code(k + 1) = c.codes_in[k];
    Apply_Symmetry_Constraints();
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(Cell_Code(k + 1), c.codes_out[k]) << c.symbol << " code " << k;
  }
  // Every pattern's cell codes, and FIX cell clears all six.
  Reset_Model(60, 2, 1);
  PCR.Aut = true;
  Set_Group(1, "P 4/m m m");
  PCR_Phases[1].Phase_Name = "Phase FIX cell";
  PCR_Phases[1].PAR_Code(6, 2) = 11.0f;
  PCR_Phases[1].PAR_Code(11, 2) = 21.0f;
  Apply_Symmetry_Constraints();
  for (int k = 6; k <= 11; ++k) EXPECT_FLOAT_EQ(PCR_Phases[1].PAR_Code(k, 2), 0.0f);
}

// For one group of each Laue class, every cell parameter refined: the codes tie exactly what the
// metric of the group requires. The invariant metric is the average of R^T G R over gemmi's
// rotations of the group's Hall symbol, from a metric of no special form.
TEST_F(Constraints, CellCodesTieWhatTheMetricRequires) {
  struct Case {
    std::string symbol;
    int laue;
  };
  const std::vector<Case> cases = {{"P -1", 1},       {"P 1 2/m 1", 2}, {"P 2/m 1 1", 2}, {"P m m m", 3},
                                   {"P 4/m", 4},      {"P 4/m m m", 5}, {"R -3:R", 6},    {"R -3 m:R", 7},
                                   {"P -3", 8},       {"P -3 m 1", 9},  {"P -3 1 m", 10}, {"P 6/m", 11},
                                   {"P 6/m m m", 12}, {"P m -3", 13},   {"P m -3 m", 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    Reset_Model();
    PCR.Aut = true;
    Set_Group(1, c.symbol);
    PCR_Phases[1].Magnetic.Laue = c.laue;
    // Gives the six parameters distinct numbers, 11 to 61, so two equal numbers afterwards can
    // only come from a tie.
    for (int k = 1; k <= 6; ++k) Cell_Code(k) = 10.0f * k + 1.0f;
    Apply_Symmetry_Constraints();
    std::array<int, 6> n{};
    // Keeps the parameter number and drops sign and multiplier: 31 gives 3, and a fixed code gives
    // 0.
    for (int k = 0; k < 6; ++k) n[k] = static_cast<int>(std::fabs(Cell_Code(k + 1)) / 10.0f);

    const gemmi::GroupOps ops = gemmi::symops_from_hall(PCR_Phases[1].Magnetic.SpG.Hall_Symbol.c_str());
    // All six terms differ and none is half of a squared, so any equality or zero in g comes from
    // the symmetry sum.
    const double g0[3][3] = {{17, 2.3, 1.1}, {2.3, 13, 3.7}, {1.1, 3.7, 11}};
    double g[3][3] = {};
    for (const gemmi::Op& op : ops.sym_ops) {
      double r[3][3];
      // gemmi stores rotations as integers scaled by Op::DEN, so they are divided back to plain
      // matrix elements.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = op.rot[i][j] / static_cast<double>(gemmi::Op::DEN);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) g[i][j] += r[p][i] * g0[p][q] * r[q][j];
    }
    // The tolerance grows with the size of the term, since the sums carry rounding errors from up
    // to dozens of products.
    auto same = [](double a, double b) { return std::fabs(a - b) < 1e-9 * (1 + std::fabs(a)); };
    auto zero = [](double a) { return std::fabs(a) < 1e-9; };
    // a, b, c: refined, and tied where the metric makes their squares equal.
    EXPECT_GT(n[0], 0);
    EXPECT_EQ(n[1] == n[0], same(g[1][1], g[0][0]));
    EXPECT_EQ(n[2] == n[0], same(g[2][2], g[0][0]));
    EXPECT_GT(n[2], 0);
    // alpha, beta, gamma (metric terms 23, 13, 12): fixed where the term vanishes; tied to each
    // other where the terms are equal, or to a where the term is a fixed fraction of a^2.
    const double off[3] = {g[1][2], g[0][2], g[0][1]};
    for (int k = 0; k < 3; ++k) {
      const int code = n[3 + k];
      if (zero(off[k])) {
        EXPECT_EQ(code, 0) << "angle " << k;
        continue;
      }
      EXPECT_GT(code, 0) << "angle " << k;
      // With hexagonal axes a and b at 120 degrees, a.b is -a^2/2, so gamma has no freedom of its
      // own and must carry a's number.
      const bool proportional_to_a = same(off[k], -0.5 * g[0][0]) || same(off[k], 0.5 * g[0][0]);
      EXPECT_EQ(code == n[0], proportional_to_a) << "angle " << k;
      // Compares with earlier angles that are not fixed; fixed ones all have number 0 and say
      // nothing about ties.
      for (int j = 0; j < k; ++j)
        if (!zero(off[j])) {
          EXPECT_EQ(code == n[3 + j], same(off[k], off[j])) << "angles " << j << " " << k;
        }
    }
  }
}

// The number after xyz on the name line is the multiplier of the new position codes, so parameter
// 1 gives 10 + 0.5 = 10.5.
TEST_F(Constraints, NameLineMultiplierOfThePositions) {
  Set_Group(1, "P 4 2 2");
  PCR_Phases[1].Phase_Name = "Phase VARY xyz 0.5";
  const int g = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  const int s = Add_Atom(1, "O1", "O", 0, 0.17f, 0.17f, 0);
  Apply_Symmetry_Constraints();
  EXPECT_FLOAT_EQ(Code(g, 1), 10.5f);
  EXPECT_FLOAT_EQ(Code(g, 2), 20.5f);
  EXPECT_FLOAT_EQ(Code(g, 3), 30.5f);
  // On the two-fold axis x,x,0: y follows x with the same multiplier, z is fixed.
  EXPECT_FLOAT_EQ(Code(s, 1), 40.5f);
  EXPECT_FLOAT_EQ(Code(s, 2), 40.5f);
  EXPECT_FLOAT_EQ(Code(s, 3), 0.0f);
  // The second atom uses parameter 4 alone, yet the maximum is 6: numbers are handed out to x, y
  // and z before the site ties y and fixes z, and the two released numbers are not reused.
  EXPECT_EQ(Maximum_Lcode, 6);
}

// A negative number after a type sets that B on all its atoms, while a positive one keeps the
// atoms' values: O becomes 0.5 and Fe stays at 0.7. Both types get one shared parameter each,
// numbered after the 3 in use.
TEST_F(Constraints, SameGivesEachTypeOneIsotropicB) {
  Command(1, "SAME     O -0.5 Fe 0.3");
  const int o1 = Add_Atom(1, "O1", "O", 0, 0.1f, 0.2f, 0.3f, 0.9f);
  const int fe = Add_Atom(1, "Fe1", "Fe", 0, 0.4f, 0.2f, 0.3f, 0.7f);
  const int o2 = Add_Atom(1, "O2", "O", 0, 0.6f, 0.2f, 0.3f, 1.1f);
  PCR_Patterns[1].GLB_Code[1] = 31.0f;  // H = 3
  Apply_Symmetry_Constraints();
  EXPECT_FLOAT_EQ(Value(o1, 4), 0.5f);
  EXPECT_FLOAT_EQ(Value(o2, 4), 0.5f);
  EXPECT_FLOAT_EQ(Code(o1, 4), 41.0f);
  EXPECT_FLOAT_EQ(Code(o2, 4), 41.0f);
  EXPECT_FLOAT_EQ(Value(fe, 4), 0.7f);
  EXPECT_FLOAT_EQ(Code(fe, 4), 51.0f);
  // The minus is replaced by a blank once the value has been applied, which keeps the line's
  // length and stops the next run from overwriting refined values.
  EXPECT_EQ(PCR_Phases[1].Command_Text[1], "SAME     O  0.5 Fe 0.3");
}

// The sign in O-2 belongs to the type name and must survive the rewriting of -0.5; if it were
// blanked, the type would no longer match its atoms.
TEST_F(Constraints, SameKeepsTheSignsOfIonTypes) {
  Command(1, "  SAME     O-2 -0.5 Fe+3 0.2 Cu");
  const int o = Add_Atom(1, "O1", "O-2", 0, 0.1f, 0.2f, 0.3f, 0.9f);
  const int cu = Add_Atom(1, "Cu1", "CU", 0, 0.4f, 0.2f, 0.3f, 0.7f);
  Apply_Symmetry_Constraints();
  EXPECT_EQ(PCR_Phases[1].Command_Text[1], "  SAME     O-2  0.5 Fe+3 0.2 Cu");
  EXPECT_FLOAT_EQ(Value(o, 4), 0.5f);
  EXPECT_FLOAT_EQ(Code(o, 4), 11.0f);
  // The odd last word has no pair: two numbers taken, Cu untouched.
  EXPECT_FLOAT_EQ(Code(cu, 4), 0.0f);
  // Fe+3 uses up number 2 although no atom has that type.
  EXPECT_EQ(Maximum_Lcode, 2);
  // The type still matches in the next run, and the value is now kept.
  Code(o, 4) = 0.0f;
  Value(o, 4) = 0.9f;
  Maximum_Lcode = 0;
  Apply_Symmetry_Constraints();
  EXPECT_FLOAT_EQ(Value(o, 4), 0.9f);
  EXPECT_FLOAT_EQ(Code(o, 4), 11.0f);
}

// The second atom lies 0.0004 from the first in x, close enough to count as the same site, so it
// takes over both position and codes. The third has the same coordinates but a different fourth
// argument, and is numbered separately.
TEST_F(Constraints, AtomOnTheSiteOfAnEarlierOneSharesItsCodes) {
  Set_Group(1, "P m m m");
  const int a = Add_Atom(1, "Fe1", "FE", 0, 0.2f, 0.3f, 0.0f);
  const int b = Add_Atom(1, "Co1", "CO", 0, 0.2004f, 0.3f, 0.0f);
  const int c = Add_Atom(1, "Ni1", "NI", 2, 0.2f, 0.3f, 0.0f);  // another kind: its own codes
  for (int at : {a, b, c})
    for (int k = 1; k <= 4; ++k) Code(at, k) = 1.0f;
  Apply_Symmetry_Constraints();
  EXPECT_FLOAT_EQ(Code(a, 1), 11.0f);
  EXPECT_FLOAT_EQ(Code(a, 3), 0.0f);
  EXPECT_FLOAT_EQ(Code(b, 1), 11.0f);
  EXPECT_FLOAT_EQ(Code(b, 2), 21.0f);
  EXPECT_FLOAT_EQ(Code(b, 3), 0.0f);
  EXPECT_FLOAT_EQ(Value(b, 1), 0.2f);
  EXPECT_FLOAT_EQ(Code(b, 4), 1.0f);  // Biso of the earlier atom, not yet numbered
  // Number 3 went to the first atom's z before the mirror plane fixed it, so the third atom starts
  // at 4.
  EXPECT_FLOAT_EQ(Code(c, 1), 41.0f);
}

TEST_F(Constraints, PhasesWithoutStructureKeepTheirAtomCodes) {
  // For these Jbt values the atom steps are skipped, so VARY xyz adds no code and the mark on z
  // stays unnumbered. The cell is still constrained, and alpha's code is cleared in P m m m.
  for (int jbt : {2, 4, 1}) {
    Reset_Model();
    PCR.Aut = true;
    Set_Group(1, "P m m m");
    PCR_Phases[1].Jbt = jbt;
    PCR_Phases[1].Phase_Name = "Phase VARY xyz";
    const int a = Add_Atom(1, "Fe1", "FE", 0, 0.2f, 0.3f, 0.0f);
    Code(a, 3) = 1.0f;
    Cell_Code(4) = 11.0f;
    Apply_Symmetry_Constraints();
    EXPECT_FLOAT_EQ(Code(a, 1), 0.0f) << jbt;
    EXPECT_FLOAT_EQ(Code(a, 3), 1.0f) << jbt;
    EXPECT_FLOAT_EQ(Cell_Code(4), 0.0f) << jbt;
  }
}

// N_t of -2 asks for conversion: the betas are computed from Biso, N_t turns to 2, and Biso loses
// its value and code. In numbers, 2.0 / (4 * 25) = 0.02.
TEST_F(Constraints, BetasFromBisoThenConstrained) {
  Set_Group(1, "P 4/m m m");
  const int a = Add_Atom(1, "Fe1", "FE", -2, 0, 0, 0.27f, 2.0f);
  Code(a, 4) = 11.0f;
  Apply_Symmetry_Constraints();
  EXPECT_EQ(PCR_Atoms[a].N_t, 2);
  EXPECT_FLOAT_EQ(Value(a, 4), 0.0f);
  EXPECT_FLOAT_EQ(Code(a, 4), 0.0f);
  // beta11 = beta22 = beta33 = B/(4 a^2) in the 5 A cell; b22 ties to b11, the cross terms vanish.
  EXPECT_NEAR(Value(a, 13), 0.02f, 1e-6f);
  EXPECT_NEAR(Value(a, 15), 0.02f, 1e-6f);
  EXPECT_FLOAT_EQ(Code(a, 13), 11.0f);
  EXPECT_FLOAT_EQ(Code(a, 14), 11.0f);
  // Number 2 was given to beta22 before it was tied to beta11, so beta33 holds 3.
  EXPECT_FLOAT_EQ(Code(a, 15), 31.0f);
  EXPECT_FLOAT_EQ(Code(a, 16), 0.0f);
  EXPECT_FLOAT_EQ(Code(a, 17), 0.0f);
  EXPECT_FLOAT_EQ(Code(a, 18), 0.0f);
}

// Mixes switches for single atoms, written as name_label, with FIX_ lines that name a chemical
// type. FIX acts after VARY, so the order of the lines does not let a VARY win over it.
TEST_F(Constraints, LabelsTypesAndPhaseSwitches) {
  Set_Group(1, "P 1");
  Command(1, "VARY xyz_Fe1 z_O1 b_O1");
  Command(1, "FIX_   XX");
  Command(1, "FIX_   CU");
  Command(1, "FIX x_Fe1");
  const int fe = Add_Atom(1, "Fe1", "FE", 0, 0.1f, 0.2f, 0.3f);
  const int o = Add_Atom(1, "O1", "O", 0, 0.4f, 0.5f, 0.6f);
  const int cu = Add_Atom(1, "Cu1", "CU", 0, 0.7f, 0.8f, 0.9f);
  // Marks set directly in the model, so the zeros expected later prove that FIX_ CU removed them.
  Code(cu, 1) = Code(cu, 4) = Code(cu, 5) = 1.0f;
  Apply_Symmetry_Constraints();
  // VARY xyz_Fe1 switched x, y, z on; FIX x_Fe1 took x off again.
  EXPECT_FLOAT_EQ(Code(fe, 1), 0.0f);
  EXPECT_GT(Code(fe, 2), 10.0f);
  EXPECT_GT(Code(fe, 3), 10.0f);
  EXPECT_FLOAT_EQ(Code(o, 1), 0.0f);
  EXPECT_GT(Code(o, 3), 10.0f);
  EXPECT_GT(Code(o, 4), 10.0f);                                // b_O1: Biso numbered
  for (int k : {1, 4, 5}) EXPECT_FLOAT_EQ(Code(cu, k), 0.0f);  // only the second FIX_ line counts
}

TEST_F(Constraints, MomentsConstrainedByTheMagneticSiteSymmetry) {
  // A Shubnikov phase in P 1 1 2 whose two-fold axis keeps the moment: on the axis only mz may
  // differ from zero.
  Set_Group(1, "P 1 1 2");
  PCR_Phases[1].Jbt = -6;
  auto& mag = PCR_Phases[1].Magnetic.Mag_Group;
  mag.Multip = 2;
  mag.Num_Ops = 2;
  mag.Symop.resize(2);
  mag.MSymop.resize(2);
  mag.Symop_Symb = {"x,y,z", "-x,-y,z"};
  // The moment part of the two-fold axis turns u and v round and keeps w, so on the axis mx = -mx
  // and my = -my force both to zero.
  mag.MSymop_Symb = {"u,v,w", "-u,-v,w"};
  mag.Symop[0].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  mag.Symop[1].Rotation = {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
  mag.MSymop[0].Rot = mag.Symop[0].Rotation;
  mag.MSymop[1].Rot = mag.Symop[1].Rotation;
  mag.MSymop[0].Phase = mag.MSymop[1].Phase = 1.0f;
  const int a = Add_Atom(1, "Mn1", "MN", 1, 0, 0, 0.3f);
  Value(a, 6) = 1.0f, Value(a, 7) = 2.0f, Value(a, 8) = 3.0f;
  Code(a, 6) = Code(a, 7) = Code(a, 8) = 1.0f;
  Apply_Symmetry_Constraints();
  EXPECT_FLOAT_EQ(Code(a, 6), 0.0f);
  EXPECT_FLOAT_EQ(Code(a, 7), 0.0f);
  EXPECT_GT(Code(a, 8), 10.0f);
  // Fixing a component also sets its value to zero, while the free mz keeps both its 3.0 and its
  // code.
  EXPECT_FLOAT_EQ(Value(a, 6), 0.0f);
  EXPECT_FLOAT_EQ(Value(a, 8), 3.0f);
}

// Operator 8 sends (x,x,0) to itself and (mx,my,mz) to (-my,-mx,mz), so the site requires my = -mx
// and leaves mz free.
TEST_F(Constraints, MomentsOnASiteOfTwoFreeDirectionsKeepBoth) {
  // P4_3'2_12' (96.145) as a control file writes it: on (x,x,0) the primed two-fold axis along
  // [1-10] keeps (mx,-mx,mz), whose mz the images of the rules' test vector tied to mx.
  Set_Group(1, "P 43 21 2");
  PCR_Phases[1].Jbt = -6;
  const std::vector<std::string> block = {"P4_3'2_12'  number:  96.145  <--Magnetic Space Group",
                                          "Transform to standard: a,b,c;0,0,0   <-- basis",
                                          "Parent Space Group: P1  IT_number:   1",
                                          "Transform from Parent: a,b,c;0,0,0",
                                          "!Nsym Cen N_Clat N_Ant",
                                          "8 1 0 0",
                                          "! Symmetry operators",
                                          "1 x,y,z mx,my,mz",
                                          "2 x+1/2,-y+1/2,-z+1/4 mx,-my,-mz",
                                          "3 -x+1/2,y+1/2,-z+3/4 -mx,my,-mz",
                                          "4 -x,-y,z+1/2 -mx,-my,mz",
                                          "5 -y,-x,-z+1/2 my,mx,mz",
                                          "6 -y+1/2,x+1/2,z+3/4 my,-mx,-mz",
                                          "7 y+1/2,-x+1/2,z+1/4 -my,mx,-mz",
                                          "8 y,x,-z -my,-mx,mz"};
  // The last argument is the index of the final line, not a count, hence size minus one.
  quellix::magnetic::Parse_Magnetic_Group_PCR(block, 0, static_cast<int>(block.size()) - 1,
                                              PCR_Phases[1].Magnetic.Mag_Group, "pcr");
  ASSERT_FALSE(quellix::magnetic::Err_Magnetic) << quellix::magnetic::Err_Magnetic_Mess;
  const int a = Add_Atom(1, "M2", "MMN0", 1, 0.1234f, 0.1234f, 0);
  Value(a, 6) = 1.1f, Value(a, 7) = -0.7f, Value(a, 8) = 2.3f;
  Code(a, 6) = Code(a, 7) = Code(a, 8) = 1.0f;
  Apply_Symmetry_Constraints();
  // Codes p, -p, q: mx and my one parameter of opposite multipliers, mz one of its own.
  EXPECT_GT(Code(a, 6), 10.0f);
  EXPECT_FLOAT_EQ(Code(a, 7), -Code(a, 6));
  EXPECT_GT(Code(a, 8), 10.0f);
  // Division by 10 strips the multiplier, so this compares parameter numbers: codes 11 and 31
  // would pass, 11 and 10.5 would not.
  EXPECT_NE(static_cast<int>(Code(a, 8) / 10), static_cast<int>(Code(a, 6) / 10));
  EXPECT_FLOAT_EQ(std::fmod(Code(a, 8), 10.0f), 1.0f);
  EXPECT_FLOAT_EQ(Value(a, 6), 1.1f);
  // The starting my of -0.7 is replaced by the value its tie demands, minus the 1.1 of mx.
  EXPECT_FLOAT_EQ(Value(a, 7), -1.1f);
  EXPECT_FLOAT_EQ(Value(a, 8), 2.3f);
}

// Reads the name line alone. A VARY region ends at a following FIX, but a FIX region runs to the
// end of the line: in the first row xyz counts as fixed although VARY stands before it. A
// multiplier is read if the next word is a number, otherwise it is 1, and it stays 0 when xyz is
// not switched on.
TEST(Directives, NameLineRegions) {
  struct Case {
    std::string name;
    bool vary_xyz, vary_b, vary_cell, vary_moments, fix_xyz, fix_b, fix_cell;
    float m_xyz;
  };
  const std::vector<Case> cases = {
      {"Phase FIX b VARY xyz", false, false, false, false, true, true, false, 0.0f},
      {"Phase VARY xyz 0.25 b FIX cell", true, true, false, false, false, false, true, 0.25f},
      {"Phase VARY xyz abc", true, false, false, false, false, false, false, 1.0f},
      {"Phase VARY mxmymz 2 cell", false, false, true, true, false, false, false, 0.0f},
      // Words inside other words open no region and switch nothing.
      {"MyFIXphase VARYING bxyz", false, false, false, false, false, false, false, 0.0f},
      {"Phase vary xyz", false, false, false, false, false, false, false, 0.0f},
  };
  for (const Case& c : cases) {
    Reset_Model();
    PCR_Phases[1].Phase_Name = c.name;
    Phase_Directives d;
    Read_Phase_Directives(1, d);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(d.Vary_xyz, c.vary_xyz);
    EXPECT_EQ(d.Vary_B, c.vary_b);
    EXPECT_EQ(d.Vary_Cell, c.vary_cell);
    EXPECT_EQ(d.Vary_Moments, c.vary_moments);
    EXPECT_EQ(d.Fix_xyz, c.fix_xyz);
    EXPECT_EQ(d.Fix_B, c.fix_b);
    EXPECT_EQ(d.Fix_Cell, c.fix_cell);
    EXPECT_FLOAT_EQ(d.M_xyz, c.m_xyz);
  }
}

// Covers command lines, where a plain word switches the whole phase and a word with an underscore
// adds a label to that quantity's list. Leading blanks before the keyword are accepted.
TEST(Directives, CommandLines) {
  Reset_Model();
  auto& ph = PCR_Phases[1];
  auto command = [&](const std::string& t) { ph.Command_Text[++ph.Ncommands] = t; };
  command("VARY xyz_Nb1 x_Abcdefgh y_O2 z_O3 b_O4 mxmymz");
  command("   FIX xyz b_Fe1 xyz_Fe2");
  command("SAME     O 0.5 Fe");
  command("VARYing cell");
  Phase_Directives d;
  Read_Phase_Directives(1, d);
  // The label Nb1 switches vary-b no longer; labels are cut to six characters.
  EXPECT_FALSE(d.Vary_B);
  EXPECT_EQ(d.Vary_Labels[List_xyz], std::vector<std::string>{"Nb1"});
  EXPECT_EQ(d.Vary_Labels[List_x], std::vector<std::string>{"Abcdef"});
  EXPECT_EQ(d.Vary_Labels[List_y], std::vector<std::string>{"O2"});
  EXPECT_EQ(d.Vary_Labels[List_z], std::vector<std::string>{"O3"});
  EXPECT_EQ(d.Vary_Labels[List_b], std::vector<std::string>{"O4"});
  EXPECT_TRUE(d.Vary_Moments);
  EXPECT_FLOAT_EQ(d.M_Moments, 1.0f);
  EXPECT_TRUE(d.Fix_xyz);
  EXPECT_EQ(d.Fix_Labels[List_b], std::vector<std::string>{"Fe1"});
  EXPECT_EQ(d.Fix_Labels[List_xyz], std::vector<std::string>{"Fe2"});
  // The words are kept without the keyword, and Same_Numbers holds the zero-based positions of the
  // numeric ones, here 1 for 0.5.
  EXPECT_EQ(d.Same_Words, (std::vector<std::string>{"O", "0.5", "Fe"}));
  EXPECT_EQ(d.Same_Numbers, std::vector<int>{1});
  // Classified by its first four characters: a VARY line.
  EXPECT_TRUE(d.Vary_Cell);
}

TEST(Directives, LimitsOfTheListsAndOfDlim) {
  // Two patterns are set up, so DLIM 2 is the last valid pattern number and DLIM 3 must be
  // rejected.
  Reset_Model(60, 2, 1);
  Screen.clear();
  Set_Screen_Line_Writer([](std::string_view line) { Screen.emplace_back(line); });
  auto& ph = PCR_Phases[1];
  // Twenty labels per line (a command line holds 132 characters), three lines.
  for (int line = 0; line < 3; ++line) {
    std::string many = "VARY";
    // The labels run without a gap from A11 to A70 across the three lines, so the last one kept
    // shows where the list filled up: A58 is the 48th.
    for (int i = 1; i <= 20; ++i) many += " b_A" + std::to_string(10 + 20 * line + i);
    ph.Command_Text[++ph.Ncommands] = many;
  }
  // Several DLIM entries may share a line. The first is applied, the second is reported but not
  // stored, and the third has no number to read.
  ph.Command_Text[++ph.Ncommands] = "DLIM 2 1.5 DLIM 3 2.0 DLIM x";
  Phase_Directives d;
  Read_Phase_Directives(1, d);
  EXPECT_EQ(d.Vary_Labels[List_b].size(), Max_Directive_Labels);
  EXPECT_EQ(d.Vary_Labels[List_b].back(), "A58");
  EXPECT_TRUE(Screen_Has("label not taken: A59"));
  EXPECT_FLOAT_EQ(ph.DLIM[2], 1.5f);
  EXPECT_FLOAT_EQ(ph.DLIM[3], 0.0f);
  EXPECT_TRUE(Screen_Has(" Values of n_pat and dlim:   3   2.000"));
  EXPECT_TRUE(Screen_Has("No pattern with that number"));
  EXPECT_TRUE(Screen_Has(" => W A R N I N G: Dlim not applied!"));
  // This test does not use the fixture, so it has to remove the writer itself; otherwise later
  // tests would keep adding lines to Screen.
  Set_Screen_Line_Writer(nullptr);
}
