// Working quantities, plot range and multiplicities of a phase in a pattern.
#include <gtest/gtest.h>

#include "setup/scattering_setup.h"
#include "setup_fixture.h"

namespace tarnvale {
namespace {

TEST(PhasePatternSetup, WorkingHalfWidthsOfBothWavelengths) {
  testing::Make_Small_Run();
  for (int k = 1; k <= 50; ++k) PAR(1, k, 1) = static_cast<float>(k);
  PCR_Phases[1].Npr[1] = 7;
  for (int j = 1; j <= 6; ++j) PCR_Phases[1].Cell_Pattern(j, 1) = 0.1f * static_cast<float>(j);
  Set_Pattern_Working_Quantities(1, 1);
  const Setup_Pattern_State& st = Setup_State.Setup_Patterns[1];
  EXPECT_FLOAT_EQ(st.U[2], 3.0f);  // the second wavelength shares U, V, W
  EXPECT_FLOAT_EQ(st.W[2], 5.0f);
  EXPECT_FLOAT_EQ(st.X, 15.0f);
  EXPECT_FLOAT_EQ(st.Y, 16.0f);
  // Q holds the reciprocal coefficients A..F of slots 6 to 11, not the direct cell.
  EXPECT_FLOAT_EQ(st.Q[0][0], 6.0f);
  EXPECT_FLOAT_EQ(st.Q[2][2], 8.0f);
  EXPECT_FLOAT_EQ(st.Q[1][2], 9.0f);
  EXPECT_FLOAT_EQ(st.Q[0][2], 10.0f);
  EXPECT_FLOAT_EQ(st.Q[0][1], 11.0f);
  PCR_Patterns[1].Ratio_Negative = 1;  // its own U, V, W
  Set_Pattern_Working_Quantities(1, 1);
  EXPECT_FLOAT_EQ(st.U[1], 3.0f);
  EXPECT_FLOAT_EQ(st.U[2], 43.0f);
  EXPECT_FLOAT_EQ(st.V[2], 44.0f);
  EXPECT_FLOAT_EQ(st.W[2], 45.0f);
}

TEST(PhasePatternSetup, PlotRangeInsideDataAndExcludedRegions) {
  testing::Make_Small_Run();
  PCR_Pattern_Type& pat = PCR_Patterns[1];
  pat.Thmin = 5.0f;
  pat.Thmax = 120.0f;
  pat.Nex = 2;
  pat.Excl_Low[1] = 0.0f;
  pat.Excl_High[1] = 10.0f;
  pat.Excl_Low[2] = 110.0f;
  pat.Excl_High[2] = 180.0f;
  pat.Th1_TOF1 = pat.Th2_TOF2 = 0.0f;
  Set_Plot_Range(1);
  EXPECT_FLOAT_EQ(pat.Th1_TOF1, 10.0f);
  EXPECT_FLOAT_EQ(pat.Th2_TOF2, 110.0f);
  // A range wider than the data is pulled in; a range inside it stays.
  pat.Nex = 0;
  pat.Th1_TOF1 = 1.0f;
  pat.Th2_TOF2 = 150.0f;
  Set_Plot_Range(1);
  EXPECT_FLOAT_EQ(pat.Th1_TOF1, 5.0f);
  EXPECT_FLOAT_EQ(pat.Th2_TOF2, 120.0f);
  pat.Th1_TOF1 = 20.0f;
  pat.Th2_TOF2 = 60.0f;
  Set_Plot_Range(1);
  EXPECT_FLOAT_EQ(pat.Th1_TOF1, 20.0f);
  EXPECT_FLOAT_EQ(pat.Th2_TOF2, 60.0f);
}

TEST(PhasePatternSetup, MultiplicityEntersLpWhateverThePrintSwitch) {
  for (int ls1 : {0, 1, 2}) {
    testing::Make_Small_Run();
    PCR.Nph = 2;
    PCR.Phase_Pattern_Count[1][1] = 1;
    PCR.Phase_Pattern_Count[1][2] = 2;
    PCR_Patterns[1].Ls1 = ls1;
    for (int n = 1; n <= 3; ++n) {
      Refl_Arrays.REFS(n, 3, 1) = 2.0f;
      Refl_Arrays.MLT(n, 1) = 6 * n;
    }
    Apply_Multiplicity_To_LP(2, 1);
    EXPECT_FLOAT_EQ(Refl_Arrays.REFS(1, 3, 1), 2.0f);  // phase 1 untouched
    EXPECT_FLOAT_EQ(Refl_Arrays.REFS(2, 3, 1), 24.0f);
    EXPECT_FLOAT_EQ(Refl_Arrays.REFS(3, 3, 1), 36.0f);
  }
}

}  // namespace
}  // namespace tarnvale
