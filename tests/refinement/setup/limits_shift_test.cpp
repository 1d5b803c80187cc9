// Parameter limits with the conversion of cell limits, the search listings and the peak-shift
// model listings.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_readers.h"
#include "setup/search_limits.h"
#include "setup/shift_models.h"
#include "base/parameter_slots.h"
#include "base/run_arrays.h"

namespace tarnvale::testing {
namespace {

// Checks how limits given on cell edges and angles become limits on the refined reciprocal metric
// coefficients, and what is listed for limits, searches and peak-shift models. A parameter number
// ties the data together: a limit entry names it, a PAR_Aux slot of the phase gives it to a cell
// position, and the conversion overwrites the limits stored under it. This state is global, so a
// test that converts twice first resets the count of entries or rebuilds the run. The shift tests
// reuse the fixture and set model, parameters and codes before listing.
class Limits_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Make_Small_Run(1, 20, 50, 30);
    PCR.Pattern_Refined[1] = 1;
  }
  static PCR_Phase_Type& Ph(int k) { return PCR_Phases[k]; }
  // Positions 1 to 6 are a, b, c, alpha, beta, gamma, while the array passed in counts from 0.
  static void Cell(int k, const std::array<float, 6>& c) {
    for (int s = 1; s <= 6; ++s) Ph(k).Cell_Pattern(s, 1) = c[s - 1];
  }
  // Limit entry t on parameter n.
  static void Limit(int t, int n, float low, float high) {
    // The entry holds just the parameter number; the bounds are stored under that number and not
    // under t. Nre is raised to the highest entry and not lowered, so a test that wants fewer
    // entries resets it first.
    Refined_Params.ILI[t] = n;
    Refined_Params.VLIM1[n] = low;
    Refined_Params.VLIM2[n] = high;
    PCR.Nre = std::max(PCR.Nre, t);
  }
};

// Limits on all six cell parameters become the ordered G* coefficients of the two limit
// cells (numpy), and the limit cells keep what was given.
TEST_F(Limits_Test, CellLimitsBecomeOrderedMetricLimits) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_setup/cell_limit_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line, word;
  // The first line of the file is a heading. A record is the word cells, the low cell and the high
  // cell, then a word before each of the two rows of expected coefficients.
  std::getline(in, line);
  int pairs = 0;
  while (in >> word) {
    ASSERT_EQ(word, "cells");
    std::array<float, 6> low{}, high{};
    std::array<double, 6> want_low{}, want_high{};
    for (float& v : low) in >> v;
    for (float& v : high) in >> v;
    in >> word;
    for (double& v : want_low) in >> v;
    in >> word;
    for (double& v : want_high) in >> v;
    SCOPED_TRACE(pairs);
    PCR.Nre = 0;
    Cell(1, low);
    for (int s = 1; s <= 6; ++s) {
      // Slots 6 to 11 hold the parameter numbers of the cell, so here position s is refined as
      // parameter s.
      Ph(1).PAR_Aux(5 + s, 1) = static_cast<float>(s);
      Limit(s, s, low[s - 1], high[s - 1]);
    }
    EXPECT_TRUE(Check_Cell_Limits());
    for (int s = 1; s <= 6; ++s) {
      EXPECT_NEAR(Refined_Params.VLIM1[s], want_low[s - 1], 1e-6) << "position " << s + 5;
      EXPECT_NEAR(Refined_Params.VLIM2[s], want_high[s - 1], 1e-6) << "position " << s + 5;
      // Longer edges give smaller reciprocal coefficients, so the low cell can yield the larger
      // value; the pair must still be stored in rising order.
      EXPECT_LE(Refined_Params.VLIM1[s], Refined_Params.VLIM2[s]);
      EXPECT_EQ(Ph(1).Cell_Limit_Low[s], low[s - 1]);
      EXPECT_EQ(Ph(1).Cell_Limit_High[s], high[s - 1]);
    }
    EXPECT_TRUE(Ph(1).Cell_Limits_Set);
    ++pairs;
  }
  EXPECT_EQ(pairs, 4);
}

// Two limits in one phase and one in another are all converted; an atom limit is not a cell's.
TEST_F(Limits_Test, SeveralPhasesAndNonCellLimits) {
  PCR.Nph = 2;
  Cell(1, {5.0f, 6.0f, 7.0f, 90, 90, 90});
  Cell(2, {4.0f, 4.0f, 9.0f, 90, 90, 90});
  Ph(1).PAR_Aux(6, 1) = 3;  // a of phase 1
  Ph(1).PAR_Aux(8, 1) = 4;  // c of phase 1
  Ph(2).PAR_Aux(7, 1) = 5;  // b of phase 2
  Limit(1, 3, 5.0f, 5.2f);
  Limit(2, 4, 6.9f, 7.1f);
  Limit(3, 5, 3.9f, 4.1f);
  Limit(4, 9, 0.1f, 0.3f);  // an atom coordinate
  Run_Files files;
  List_Limits_And_Search();
  // With right angles the coefficient of a is 1/a², so the limits 5.0 and 5.2 change places:
  // 1/5.2² = 0.03698 becomes the lower one and 1/5.0² = 0.04 the upper one.
  EXPECT_NEAR(Refined_Params.VLIM1[3], 1 / (5.2 * 5.2), 1e-7);
  EXPECT_NEAR(Refined_Params.VLIM2[3], 1 / (5.0 * 5.0), 1e-7);
  EXPECT_NEAR(Refined_Params.VLIM1[4], 1 / (7.1 * 7.1), 1e-7);
  EXPECT_NEAR(Refined_Params.VLIM2[5], 1 / (3.9 * 3.9), 1e-7);
  // No cell slot carries the number 9, so this limit stays as it was given.
  EXPECT_FLOAT_EQ(Refined_Params.VLIM1[9], 0.1f);
  EXPECT_FLOAT_EQ(Ph(1).Cell_Limit_Low[1], 5.0f);
  EXPECT_FLOAT_EQ(Ph(1).Cell_Limit_High[3], 7.1f);
  EXPECT_FLOAT_EQ(Ph(1).Cell_Limit_High[2], 6.0f);  // b of phase 1 keeps the cell's value
  const std::string out = files.Text(7);
  EXPECT_TRUE(Has_Line(out, " => The following parameter limits have been read:"));
  // This line shows 5.0 and 5.2 as they were read, although by now VLIM1 and VLIM2 hold the
  // converted values, which the line checked next reports.
  EXPECT_TRUE(Has_Line(
      out, "  -> Parameter no.:    3 Limits:     5.0000    5.2000 Step for SA & BoundaryCond:     0.0000    0"))
      << out;
  EXPECT_TRUE(
      Has_Line(out, "  -> Modified internal limit for cell parameter no.:    3 Limits:      0.03698     0.04000"));
  EXPECT_EQ(out.find("cell parameter no.:    9"), std::string::npos);

  // Only a limit on an atom: nothing converted, nothing listed as modified.
  PCR.Nre = 0;
  Limit(1, 9, 0.1f, 0.3f);
  Ph(1).Cell_Limits_Set = false;
  EXPECT_FALSE(Check_Cell_Limits());
  EXPECT_FALSE(Ph(1).Cell_Limits_Set);
}

// A limit on an angle bounds the coefficient that the control-file reader stores in the slot of
// that angle: the limits of alpha, beta and gamma bracket the cell's own D (kl), E (hl) and F (hk).
TEST_F(Limits_Test, AngleLimitsBracketTheCoefficientsOfTheirSlots) {
  struct Case {
    const char* name;
    std::array<float, 6> cell;
    std::vector<int> limited;  // cell positions 1..6 (a, b, c, alpha, beta, gamma) given limits
  };
  const Case cases[] = {
      {"monoclinic, unique axis c", {5.0f, 6.0f, 7.0f, 90.0f, 90.0f, 100.0f}, {6}},
      {"monoclinic, unique axis a", {5.0f, 6.0f, 7.0f, 105.0f, 90.0f, 90.0f}, {4}},
      {"monoclinic, unique axis b", {5.0f, 6.0f, 7.0f, 90.0f, 110.0f, 90.0f}, {5}},
      {"triclinic", {4.9f, 7.7f, 9.6f, 102.0f, 79.0f, 95.0f}, {1, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The parameter numbers of the case before must go: gamma is parameter 1 in the first case and
    // alpha in the second, and a number left in the old slot would tie the limit to both.
    Make_Small_Run(1, 20, 50, 30);
    PCR.Pattern_Refined[1] = 1;
    for (int s = 1; s <= 6; ++s) Work_Cell.Cell[s] = c.cell[s - 1];
    // Turns the working cell into the pattern's coefficients, the values read back from PAR below
    // and expected strictly between the converted limits.
    ASSERT_TRUE(Set_Pattern_Cell(1, 1));
    int t = 0;
    for (int s : c.limited) {
      ++t;
      Ph(1).PAR_Aux(par::Cell(s), 1) = static_cast<float>(t);
      // Edges get 0.1 either way and angles 2 degrees, so gamma = 100 is limited to 98 and 102.
      const float half = s <= 3 ? 0.1f : 2.0f;
      Limit(t, t, c.cell[s - 1] - half, c.cell[s - 1] + half);
    }
    EXPECT_TRUE(Check_Cell_Limits());
    // The second walk counts again from 1 in the same order, so t names the parameter that the
    // first walk gave to position s.
    t = 0;
    for (int s : c.limited) {
      ++t;
      const float coefficient = Ph(1).PAR(par::Cell(s), 1);
      SCOPED_TRACE("position " + std::to_string(s) + ": " + std::to_string(coefficient));
      EXPECT_LT(Refined_Params.VLIM1[t], coefficient);
      EXPECT_GT(Refined_Params.VLIM2[t], coefficient);
    }
  }
}

TEST_F(Limits_Test, NoLimitsNoBlock) {
  PCR.Nre = 0;
  PCR.Cry = 0;
  Run_Files files;
  List_Limits_And_Search();
  EXPECT_EQ(files.Text(7), "");
}

TEST_F(Limits_Test, SearchListings) {
  PCR_Run_Settings_Type& s = PCR_Settings;
  s.NCyclM = 500;
  s.Num_Ref = 120;
  s.Nsolu = 3;
  s.Nscalef = 1;
  s.T_ini = 2.5f;
  s.Anneal = 0.9f;
  s.Accept = 0.1f;
  s.NumTemps = 80;
  s.NumThCyc = 5;
  s.ISwap = 1;
  s.Var_Real_Imag = 2;
  s.Real_Imag_Switch[1] = 4;
  s.Real_Imag_Switch[2] = 11;
  PCR.Cry = 2;
  {
    Run_Files files;
    List_Limits_And_Search();
    const std::string out = files.Text(7);
    EXPECT_TRUE(Has_Line(out, "  => A number of     500 random configurations will be tested on  120 observations"))
        << out;
    EXPECT_TRUE(Has_Line(out, "     The best   3 solutions will be printed"));
    EXPECT_TRUE(Has_Line(out, "     The scale factor will be calculated automatically"));
  }
  // The settings stay the same but are read differently: the 500 of NCyclM were random
  // configurations for Cry 2 and are now cycles per temperature.
  PCR.Cry = 3;
  Run_Files files;
  List_Limits_And_Search();
  const std::string out = files.Text(7);
  for (const char* line :
       {"  => SIMULATED ANNELING PARAMETERS    ", "  => The Initial temperature for SA is    :  2.50000",
        "  => The annealing parameter        is    :    0.900", "  => The maximum number of temperatures is:       80",
        "  => The initial configuration is selected at random",
        "  => A number of     500 cycles/temperature will be performed on  120 observations",
        "  => A number of       5 thermalization cycles will be performed before taking averages",
        "  => Swaping of coordinates are allowed in this SAn run",
        " => Coefficients allowed to switch Real/Imaginary:   4  11",
        "     The scale factor will be calculated automatically",
        "     The Corana Algorithm is selected (variable steps)"})
    EXPECT_TRUE(Has_Line(out, line)) << line << "\n" << out;
}

class Shift_Test : public Limits_Test {};

TEST_F(Shift_Test, ModelListings) {
  struct Case {
    int mods;
    const char* line;  // a line the listing holds
  };
  // The last three values select no model. Their rows also show that the number is printed three
  // characters wide, sign included.
  const std::vector<Case> cases = {
      {-1, "     Where Phi is the angle: between [hkl] and [S1,S2,S3]"},
      {2, "     reflection read in CODFILn.hkl"},
      {-4, "     conditions given below, of the form: n1.H+n2.K+n3.L = n4. n + n5"},
      {107, "     and quartic, D4_HKL, forms. A maximum of 21 (6+15) parameters are refinable "},
      {3, " ==> Sorry, no shift model available!   3"},
      {100, " ==> Sorry, no shift model available! 100"},
      {-11, " ==> Sorry, no shift model available! -11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mods);
    Ph(1).ModS = c.mods;
    PAR(1, 38, 1) = 0.25f;
    PAR_Code(1, 38, 1) = 21.0f;
    // The axis is listed from index 1, so the leading 0 fills index 0 and the axis reads 0 0 1.
    Ph(1).Shift_Axis = {0, 0.0f, 0.0f, 1.0f, 0};
    Run_Files files;
    List_Shift_Model(1, 1);
    const std::string out = files.Text(7);
    EXPECT_TRUE(Has_Line(out, c.line)) << out;
    // The parameters and codes are expected for every row, also where no model is available.
    EXPECT_TRUE(Has_Line(out, " => Shift parameters:    0.25000   0.00000   0.00000"));
    EXPECT_TRUE(Has_Line(out, "              Codes :   21.00000   0.00000   0.00000"));
    // Comparing the two truth values also checks that the axis line is absent for the other
    // models.
    EXPECT_EQ(Has_Line(out, " => Shift-cos(1) or Shift-sin(-1) axis:   0.0000  0.0000  1.0000"), c.mods == -1);
  }
  Ph(1).ModS = 0;
  Run_Files files;
  List_Shift_Model(1, 1);
  EXPECT_EQ(files.Text(7), "");
}

TEST_F(Shift_Test, SelectiveConditionsAndIndexFreeCount) {
  Ph(1).ModS = -3;
  // A row holds the factors of H, K and L, then the factor of n and the added term. The first and
  // third rows have no index factor at all; the second is H = 2n.
  const int cond[3][5] = {{0, 0, 0, 2, 1}, {1, 0, 0, 2, 0}, {0, 0, 0, 1, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 5; ++j) Ph(1).Shift_Cond(j, i) = cond[i - 1][j - 1];
  PAR(1, 65, 1) = -0.5f;
  PAR_Code(1, 65, 1) = 31.0f;
  // A stale count: the call has to replace it by the 2 conditions without an index, not add to it
  // and reach 9.
  Index_Free_Shift_Conditions[1] = 7;
  Run_Files files;
  List_Shift_Model(1, 1);
  const std::string out = files.Text(7);
  EXPECT_EQ(Index_Free_Shift_Conditions[1], 2);
  EXPECT_TRUE(Has_Line(out, " => The -3th model for hkl-dependent Shift is used"));
  EXPECT_TRUE(Has_Line(out, " => Shift conditions and shift parameters"));
  // Slot 65 belongs to the second condition, so -0.5 and its code stand on the H line, while the
  // third condition shows zeros.
  EXPECT_TRUE(Has_Line(out, "     1H +   0K +   0L =   2n +/-   0 ;    Shift-param:    -0.50000  Code:     31.000"))
      << out;
  EXPECT_TRUE(Has_Line(out, "     0H +   0K +   0L =   1n +/-   0 ;    Shift-param:     0.00000  Code:      0.000"));
}

}  // namespace
}  // namespace tarnvale::testing
