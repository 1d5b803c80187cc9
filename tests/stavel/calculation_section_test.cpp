// The CALCULATION section of the control file.
#include <gtest/gtest.h>

#include "calculation_section.h"
#include "control_file.h"
#include "engine_fixture.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// Sets the body under the full run of section headers. CALCULATION comes last, so its section
// reaches to the end of the lines. Model, Reader and Run are globals: they are reset first so that
// no value or error of an earlier call can satisfy a later check, and the caller reads the results
// from them afterwards.
bool Calculation(const std::vector<std::string>& body) {
  Reset_Layer_Stack_Model();
  Reader = Reader_State();
  stavel::Run = Run_Settings();
  std::vector<std::string> lines = {"TITLE",    "INSTRUMENTAL", "STRUCTURAL", "LAYER 1",
                                    "STACKING", "TRANSITIONS",  "CALCULATION"};
  lines.insert(lines.end(), body.begin(), body.end());
  Set_Control_Lines(lines);
  Find_Sections();
  return Read_Calculation_Section();
}
}  // namespace

TEST(CalculationSection, PowderRangesAndModes) {
  Screen_Capture screen;
  ASSERT_TRUE(Calculation({"SIMULATION", "POWDER 5 120 0.02"}));
  // (120 - 5) / 0.02 is 5750 steps, and both ends count, hence 5751 points. Run needs its
  // namespace here because the plain name in a TEST body finds the member function of
  // testing::Test.
  EXPECT_EQ(stavel::Run.n_points, 5751);
  // The increment is written in degrees of 2theta, while d_theta is half of it in radians: 0.02
  // becomes 0.01 degrees.
  EXPECT_NEAR(stavel::Run.d_theta, 0.01 * M_PI / 180, 1e-15);
  EXPECT_FLOAT_EQ(Model.ScaleF, 1.0f);
  ASSERT_TRUE(Calculation({"SIMULATION", "POWDER 5 180 0.05"}));
  EXPECT_EQ(stavel::Run.n_points, 3501);
  // A level that is written must be a number: "abc" once took 100 without a word.
  EXPECT_FALSE(Calculation({"SIMULATION", "POWDER 5 80 0.02 BCKG_LEVEL abc"}));
  EXPECT_EQ(Reader.err_flts_mess.substr(0, 42), "ERROR reading the BCKG_LEVEL of the POWDER");
  ASSERT_TRUE(Calculation({"SIMULATION", "POWDER 5 80 0.02 BCKG_LEVEL 20 SCALEF 3"}));
  EXPECT_FLOAT_EQ(Model.Bckg_Level, 20.0f);
  EXPECT_FLOAT_EQ(Model.ScaleF, 3.0f);
  // A STREAK line is accepted without SIMULATION above it. From l0 = 0.0 to l1 = 1.0 by 0.01 there
  // are 100 steps and so 101 points.
  ASSERT_TRUE(Calculation({"STREAK 0 1 0 0.0 1.0 0.01"}));
  EXPECT_EQ(stavel::Run.n_points, 101);
  EXPECT_EQ(stavel::Run.streak_npts[2], 101);
  // The order of these lines counts: the same four with NPRINT ahead of TOL are among the refusals
  // below.
  ASSERT_TRUE(Calculation({"LMA", "CORRMAX 30", "MAXFUN 200", "TOL 0.0001", "NPRINT 1"}));
  EXPECT_EQ(stavel::Run.corrmax, 30);
  ASSERT_TRUE(Calculation({"SIMULATION", "SADP 1 1.0 0 1.0", "REPLACE_FILES"}));
  EXPECT_TRUE(stavel::Run.replace_files);
  struct Case {
    std::vector<std::string> body;
    const char* message;  // err_flts_mess, else a screen line
    // When true, the refusal is only printed and err_flts stays unset; when false, err_flts_mess
    // must equal the message exactly.
    bool screen_only;
  };
  // Equal limits (10 to 10) are refused like reversed ones. The step limits are exceeded by a wide
  // margin: 99 / 0.0001 is 990000 steps for POWDER and 100 / 0.0001 is a million for STREAK.
  const std::vector<Case> refusals = {
      {{"SIMULATION", "POWDER 10 10 0.1"}, " => ERROR: 2theta min is larger than 2theta max.", true},
      {{"SIMULATION", "POWDER 10 10.05 0.1"},
       " => ERROR: 2theta increment is larger than 2theta max - 2theta min.",
       true},
      {{"SIMULATION", "POWDER -1 10 0.1"}, " => ERROR: 2theta min is negative.", true},
      {{"SIMULATION", "POWDER 1 190 0.1"}, " => ERROR: 2theta max exceeds 180 degrees.", true},
      {{"SIMULATION", "POWDER 1 100 0"}, " => ERROR: Negative (or zero) value for 2theta increment.", true},
      {{"SIMULATION", "POWDER 1 100 0.0001"}, " => ERROR: the 2theta range holds more than 200001 steps.", true},
      {{"SIMULATION", "POWDER BCKG_LEVEL 10 5 80 0.02"}, "ERROR reading 2theta ranges", false},
      {{"SIMULATION"}, "ERROR:  calculation parameters missing!", false},
      {{"LMA", "CORRMAX 30", "MAXFUN 200", "NPRINT 1", "TOL 0.0001"}, "ERROR:  calculation parameters missing!", false},
      {{"SIMULATION", "SADP 5 1.0 0 1.0"}, " => ERROR: Illegal reciprocal plane choice", true},
      {{"SIMULATION", "SADP 1 1.0 2 1.0"}, " => ERROR: Illegal intensity scaling type.", true},
      {{"STREAK 0 1 0 0.0 1.0 0"},
       "ERROR reading STREAK information: the l step must be non-zero and go from l0 to l1",
       false},
      {{"STREAK 0 1 0 0.0 1.0 -0.01"},
       "ERROR reading STREAK information: the l step must be non-zero and go from l0 to l1",
       false},
      {{"STREAK 0 1 0 0.0 100.0 0.0001"}, "ERROR reading STREAK information: more than 200001 points", false},
      {{"STREAK 0 1"}, "ERROR reading STREAK information", false},
      // A '/' ends the numbers: "1/2" was an l1 of 1 and the step lost.
      {{"STREAK 0 1 0 0.0 1/2 0.01"},
       "ERROR reading STREAK information: a '/' ends the numbers of \"0 1 0 0.0 1/2 0.01\"",
       false},
      {{"SIMULATION", "POWDER 10 80/2 0.02"},
       "ERROR reading 2theta ranges: a '/' ends the numbers of \"10 80/2 0.02\"",
       false},
  };
  for (const auto& c : refusals) {
    // One capture serves the whole loop, so it is emptied lest the message of an earlier case be
    // found again.
    screen.lines.clear();
    EXPECT_FALSE(Calculation(c.body)) << c.message;
    if (c.screen_only) {
      EXPECT_FALSE(Reader.err_flts) << c.message;
      EXPECT_TRUE(screen.Has(c.message)) << c.message;
    } else {
      EXPECT_EQ(Reader.err_flts_mess, c.message);
    }
  }
}
