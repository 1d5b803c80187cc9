// The info-window reports of the single-peak fits: values with deviations, background points,
// peaks and the intensity scale.
#include <gtest/gtest.h>

#include "fit_reports.h"
#include "peak_fit_file.h"
#include "plotter_state.h"
#include "strings/fixed_text.h"
#include "strings/value_sigma_format.h"

using namespace vistrell;

namespace {

TEST(FitReports, ConstantWavelengthLinesAndTheIntensityScale) {
  Reset_Plotter_State();
  State().N_Background_Points = 2;
  State().Bkg_Point_List[1] = {20.0f, 0.0f};
  State().Bkg_Point_List[2] = {40.0f, 0.0f};
  LSQ_State_Vector_Type vs;
  // Nine common parameters, one for each of the two background points and four for each of the two
  // peaks. Index 12 is therefore 9 + 2 + 1, the second parameter of the first peak.
  vs.n_par = 9 + 2 + 8;
  for (int p = 0; p < vs.n_par; ++p) {
    vs.value[p] = 1.5f;
    vs.sigma[p] = 0.1f;
  }
  vs.value[12] = 40000.0f;  // peak 1's intensity: scale 0.25
  vs.sigma[12] = 400.0f;
  const auto lines = Show_CW_Fit_Results(vs, 2, 2);
  EXPECT_TRUE(Fit_Intensities_Integrated);
  // Guards the fixed indices below. The terms follow the report's sections: 5 + 9 + 3 = 17 is the
  // first background line checked further down.
  ASSERT_GE(lines.size(), 5u + 9 + 3 + 2 + 3 + 3 + 2);
  EXPECT_EQ(lines[1], "  Final parameters and Standard Deviations");
  EXPECT_EQ(lines[5], "Kalph2/Kalph1 ratio:  1.50(10)");
  EXPECT_EQ(lines[17].substr(0, 14), "       20.0000");
  EXPECT_EQ(lines[20], "  Scale factor applied to all integrated intensities:   0.2500000");
  // The report ends with one line for each peak, so the second from the end is peak 1. It has four
  // fields of 18 characters.
  const std::string& peak = lines[lines.size() - 2];
  ASSERT_EQ(peak.size(), 72u);
  // The intensity and its deviation scaled by 0.25, right-adjusted in the second field.
  std::string expected(quellix::strings::Trim_Right(quellix::strings::Format_Value_Sigma(10000.0f, 100.0f, 18)));
  expected.erase(0, expected.find_first_not_of(' '));
  EXPECT_EQ(peak.substr(18, 18), std::string(18 - expected.size(), ' ') + expected);
}

TEST(FitReports, TimeOfFlightSummaryMarksTheFitDone) {
  Reset_Plotter_State();
  // The fit setup is cleared separately, so fit_done can only be true through the call below.
  Fit_Setup() = {};
  LSQ_State_Vector_Type vs;
  vs.n_par = 6 + 0 + 6;
  const auto lines = Write_TOF_Fit_Summary(vs, 0, 1);
  EXPECT_TRUE(Fit_Setup().fit_done);
  EXPECT_EQ(lines[5].substr(0, 21), "     Global-Alpha  : ");
  // One peak with six parameters gives six fields of 18 characters.
  EXPECT_EQ(lines.back().size(), 6u * 18u);
}

}  // namespace
