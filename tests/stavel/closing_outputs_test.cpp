// The phase percentages of a run's closing: screen and listing lines, and none without
// background patterns.
#include <gtest/gtest.h>

#include <sstream>

#include "closing_outputs.h"
#include "engine_fixture.h"
#include "layer_stack_model.h"

using namespace stavel_test;

TEST(PhasePercentages, OneLineForTheMainPhaseAndOneForEveryBackgroundPattern) {
  Reset_Layer_Stack_Model();
  Reset_Phase_Shares();
  struct Case {
    // This count decides what is printed: with 0 even the line of the main phase is left out, and
    // with 1 the share set for phase 2 is ignored.
    int patterns;
    bool listing;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {0, true, {}},
      {2,
       true,
       {" => Percentage area of Main Phase:   61.500 %", "        \"       \"    of Phase # 1:   30.250 %",
        "        \"       \"    of Phase # 2:    8.250 %"}},
      {1, false, {" => Percentage area of Main Phase:   61.500 %", "        \"       \"    of Phase # 1:   30.250 %"}},
  };
  // The shares are globals set once for all cases, with phase_pct counted from 1.
  Shares.main_phase_pct = 61.5f;
  Shares.phase_pct[1] = 30.25f;
  Shares.phase_pct[2] = 8.25f;
  for (const auto& c : cases) {
    Model.n_bgr_patt = c.patterns;
    Screen_Capture screen;
    std::ostringstream listing;
    Write_Phase_Percentages(c.listing ? &listing : nullptr);
    EXPECT_EQ(screen.lines, c.lines) << c.patterns;
    // The listing must repeat the screen lines, each ended by a newline. Without a listing a null
    // pointer is passed and the stream has to stay empty.
    std::string expected;
    if (c.listing)
      for (const auto& l : c.lines) expected += l + "\n";
    EXPECT_EQ(listing.str(), expected) << c.patterns;
  }
  // Model outlives the test, so the count is put back for whatever runs next.
  Model.n_bgr_patt = 0;
}

TEST(PhasePercentages, NoEvaluationLeavesZeroShares) {
  Reset_Layer_Stack_Model();
  Shares.main_phase_pct = 12.0f;
  Shares.phase_pct[3] = 4.0f;
  Reset_Phase_Shares();
  Model.n_bgr_patt = 3;
  Screen_Capture screen;
  Write_Phase_Percentages(nullptr);
  // One line for the main phase and three for the patterns; the indexing below relies on it.
  ASSERT_EQ(screen.lines.size(), 4u);
  EXPECT_EQ(screen.lines[0], " => Percentage area of Main Phase:    0.000 %");
  EXPECT_EQ(screen.lines[3], "        \"       \"    of Phase # 3:    0.000 %");
  Model.n_bgr_patt = 0;
}
