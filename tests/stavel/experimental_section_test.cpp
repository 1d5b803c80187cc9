// The EXPERIMENTAL section of a fitting run.
#include <gtest/gtest.h>

#include "calculation_section.h"
#include "control_file.h"
#include "engine_fixture.h"
#include "experimental_section.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// Runs the section reader on a minimal control file whose other sections are empty heads, with
// body as the EXPERIMENTAL section. The reader, the model and the run settings are cleared first,
// so a message or a count read afterwards comes from this call.
bool Experimental_Lines(const std::vector<std::string>& body) {
  Reset_Layer_Stack_Model();
  Reader = Reader_State();
  stavel::Run = Run_Settings();
  std::vector<std::string> lines = {"TITLE",    "INSTRUMENTAL", "STRUCTURAL",  "LAYER 1",
                                    "STACKING", "TRANSITIONS",  "CALCULATION", "EXPERIMENTAL"};
  // EXPERIMENTAL is the last head in the list, so lines appended at the end fall under it.
  lines.insert(lines.end(), body.begin(), body.end());
  Set_Control_Lines(lines);
  Find_Sections();
  return Read_Experimental_Section();
}
}  // namespace

TEST(ExperimentalSection, DataBackgroundsAndRefusals) {
  Screen_Capture screen;
  ASSERT_TRUE(Experimental_Lines({"FILE data.dat 1.0 0", "FFORMAT xye", "BGRCHEB 3", "1 2 3", "0 0 21.0"}))
      << Reader.err_flts_mess;
  EXPECT_EQ(Experimental.data_file, "data.dat");
  // The format is folded to upper case ("xye" becomes "XYE"), while the data file name keeps its
  // case.
  EXPECT_EQ(Experimental.data_format, "XYE");
  // Three coefficients end at slot 20, so 17 global slots lie before the background; the single
  // pattern scale further down ends at 18 for the same reason. The third coefficient is therefore
  // slot 20, and its multiplier holds the code as written, 21.0.
  EXPECT_EQ(Codes.n_glob, 20);
  EXPECT_FLOAT_EQ(Codes.glb_val[20], 3.0f);
  EXPECT_FLOAT_EQ(Codes.glb_mult[20], 21.0f);
  // The interpolation file keeps the case it is written in.
  ASSERT_TRUE(Experimental_Lines({"FILE data.dat 1.0 0", "FFORMAT xye", "BGRINTER Back_Ground.dat"}));
  EXPECT_EQ(Experimental.bgr_inter_file, "Back_Ground.dat");
  // A pattern without its hkl file is accepted with the two lines.
  ASSERT_TRUE(Experimental_Lines({"FILE data.dat 1.0 0", "FFORMAT xye", "BGRNUM 1", "BGRPATT bg1.dat 1.0 0"}));
  EXPECT_TRUE(screen.Has(" => No hkl file was found for background pattern #  1"));
  EXPECT_EQ(Model.bgr_file[1], "bg1.dat");
  EXPECT_EQ(Codes.n_glob, 18);
  // Observed streaks, a blank line skipped.
  ASSERT_TRUE(Experimental_Lines({"EXPSTREAK 2 1.0 0", "", "s1.dat 1 0", "s2.dat 0 1", "FFORMAT xye"}));
  // Neither FILE nor a background is given here, yet the section is accepted: observed streaks
  // replace both. The k of 1 comes from "0 1" on the second streak's line.
  EXPECT_EQ(Experimental.streak_file[2], "s2.dat");
  EXPECT_EQ(stavel::Run.k_streak[2], 1);
  struct Case {
    std::vector<std::string> body;
    const char* message;
  };
  // Messages are compared whole. The "! none" line is taken as region 1 and refused there, not
  // skipped as the blank line among the streaks is. An instruction's own numbers are quoted in
  // upper case ("INF"), a values line as written ("1 nan").
  const std::vector<Case> refusals = {
      {{"FILE data.dat 1.0 0", "FFORMAT xye"},
       "ERROR: file details, file format, background file name or background calculation missing!"},
      {{"FILE data.dat 1.0 0", "FFORMAT xye", "BGRPATT bg1.dat 1.0 0"},
       "ERROR: file details, file format, background file name or background calculation missing!"},
      {{"FILE data.dat 1.0 0", "FFORMAT xye", "BGRINTER x", "EXCLUDED_REGIONS 2", "! none", "10 20"},
       "ERROR reading the excluded region number   1"},
      {{"FILE data.dat 1.0 0", "FFORMAT xye", "BGRCHEB 25", "1", "0"},
       "ERROR reading background Chebychev instruction: 0 to 24 coefficients"},
      {{"FILE data.dat 1.0 0", "FFORMAT xye", "BGRCHEB 2", "1 2", "!"},
       "ERROR reading background Chebychev instruction"},
      {{"FILE", "FFORMAT xye", "BGRINTER x"}, "ERROR reading file instruction"},
      // A '/' ends the numbers: "2/3" was two coefficients, "1/2 2" a first coefficient of 1.
      {{"FILE data.dat 1.0 0", "FFORMAT xye", "BGRCHEB 2/3", "1 2", "0 0"},
       "ERROR reading background Chebychev instruction: a '/' ends the numbers of \"2/3\""},
      {{"FILE data.dat 1.0 0", "FFORMAT xye", "BGRCHEB 2", "1/2 2", "0 0"},
       "ERROR reading background Chebychev instruction: a '/' ends the numbers of \"1/2 2\""},
      {{"EXPSTREAK 2 1.0 0", "s1.dat 1 0"}, "ERROR reading experimental streak file instruction"},
      // A count or a coefficient that is not finite was taken as none, or as 0, without a word.
      {{"FILE data.dat 1.0 0", "FFORMAT xye", "BGRCHEB inf", "1 2", "0 0"},
       "ERROR reading background Chebychev instruction: \"INF\" holds a number that is not finite"},
      {{"FILE data.dat 1.0 0", "FFORMAT xye", "BGRCHEB 2", "1 nan", "0 0"},
       "ERROR reading background Chebychev instruction: \"1 nan\" holds a number that is not finite"},
  };
  for (const auto& c : refusals) {
    EXPECT_FALSE(Experimental_Lines(c.body)) << c.message;
    EXPECT_EQ(Reader.err_flts_mess, c.message);
  }
  // Sixteen background patterns are more than the model holds.
  std::vector<std::string> many = {"FILE data.dat 1.0 0", "FFORMAT xye", "BGRNUM 16"};
  for (int p = 0; p < 16; ++p) many.push_back("BGRPATT bg.dat 1.0 0 bg.hkl");
  // All sixteen announced lines are present, so the refusal comes from the limit of 15 and not
  // from a missing pattern.
  EXPECT_FALSE(Experimental_Lines(many));
  EXPECT_EQ(Reader.err_flts_mess, "ERROR reading background pattern instruction: at most 15 patterns");
}
