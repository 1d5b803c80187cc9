// The search passes of a run: a known zero shift, the zero-point search, the stepwise tolerance,
// the harmonic check, density windows, the tolerance check and the ordered listing.
#include "indexing_fixture.h"
#include "refine/refinement.h"

namespace {

using namespace pravik_test;

// The rock-salt lines of the shipped example with another parameter line 4 (and line 1).
std::string Rock_Salt(const std::string& line4, const std::string& line1 = "15 2 1 1 1 1 0 0",
                      const std::string& line3 = "1.540598 0 0 0") {
  std::string text = Read(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv");
  std::istringstream in(text);
  std::string out, line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (n == 6) line = line1;
    if (n == 8) line = line3;
    if (n == 9) line = line4;
    out += line + "\n";
  }
  return out;
}

int Run_Text(const fs::path& dir, const std::string& text, std::string& listing, std::string& screen) {
  std::ofstream(dir / "run.prv") << text;
  const int status = Run_Pravik(dir, {"run.prv"});
  listing = Read(dir / "run.ind");
  screen = Read(dir / "screen.txt");
  return status;
}

TEST(IndexingPasses, ZeroShiftKnownSearchedOrNotFound) {
  const fs::path dir = Fresh_Folder("zero");
  std::string listing, screen;
  ASSERT_EQ(Run_Text(dir, Rock_Salt("0.03 10.0 0 0.05 0"), listing, screen), 0);
  EXPECT_NE(listing.find(">>>>  SEARCH OF SOLUTIONS WITH A ZERO ERROR ON INPUT DATA = 0.050 Deg. 2Theta\n\n"
                         ">>>>                            Search No. 1 (1/1)"),
            std::string::npos);
  // Lines in no integer ratio of d: the search finds nothing and says so.
  Input_Text input;
  input.line4 = "0.03 10.0 0 1 0";
  input.data = {"20.0", "22.0", "24.0", "26.0", "28.0", "30.0"};  // every ratio of d below 2
  ASSERT_EQ(Run_Text(dir, input.text(), listing, screen), 0);
  EXPECT_NE(listing.find("THE SEARCH OF A ZERO-POINT SHIFT IS UNSUCCESSFUL."), std::string::npos);
}

TEST(IndexingPasses, StepwiseToleranceRunsEverySearchForEachCount) {
  const fs::path dir = Fresh_Folder("stepwise");
  std::string listing, screen;
  ASSERT_EQ(Run_Text(dir, Rock_Salt("0.03 10.0 -2 0 0", "15 2 1 0 0 0 0 0"), listing, screen), 0);
  for (int t = 0; t <= 2; ++t)
    EXPECT_NE(screen.find("      NUMBER OF UNINDEXED LINES =  " + std::to_string(t)), std::string::npos) << t;
  EXPECT_NE(listing.find("INPUT LINES: (-) 2"), std::string::npos);
}

TEST(IndexingPasses, TooManyToleratedLinesEndTheRunWithTheOrderedListing) {
  const fs::path dir = Fresh_Folder("tolerance");
  std::string listing, screen;
  EXPECT_EQ(Run_Text(dir, Rock_Salt("0.03 10.0 5 0 0", "6 2 1 0 0 0 0 0"), listing, screen), 1);
  EXPECT_NE(listing.find(" The number of tolerated lines is equal or greater than\n  the number of input lines !!"),
            std::string::npos);
  const std::string ordered = Read(dir / "run.ord");
  EXPECT_NE(ordered.find("the number of input lines !!"), std::string::npos);
}

TEST(IndexingPasses, DensityWindowsAndTheirFormulaUnits) {
  const fs::path dir = Fresh_Folder("density");
  std::string listing, screen;
  // NaCl: 58.44 g/mol, 2.165 g/cm3: four formula units in the cell of 179.4 A^3.
  ASSERT_EQ(Run_Text(dir, Rock_Salt("0.03 10.0", "15 2 1 0 0 0 0 0", "1.540598 58.44 2.165 0.1"), listing, screen), 0);
  EXPECT_NE(listing.find("MOLECULAR WEIGHT =  58.4400  MEASURED DENSITY =  2.1650 +-  0.1000 G CM(-3)"),
            std::string::npos);
  EXPECT_NE(listing.find("NUMBER OF MOLECULES IN THE UNIT CELL :         Z=  4"), std::string::npos) << listing;
  EXPECT_NE(Read(dir / "run.ucp").find("  5.6402  5.6402  5.6402"), std::string::npos);
}

TEST(IndexingPasses, HarmonicSecondLineMovesToTheEnd) {
  const fs::path dir = Fresh_Folder("harmonic");
  // d 6, 3, ...: the second line is the second order of the first.
  Input_Text input;
  input.line1 = "8 3 0 1 0 0 0 0";
  input.data = {"6.0", "3.0", "2.5", "2.2", "1.9", "1.7", "1.5", "1.4"};
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  pravik::Search_Zero_Shift();
  pravik::Options.JT = 0;
  testing::internal::CaptureStdout();
  pravik::Run_Search_Pass(1);
  testing::internal::GetCapturedStdout();
  quellix::system::Close_All_Units();
  EXPECT_EQ(pravik::Lines.M, 7);
  EXPECT_FLOAT_EQ(pravik::Lines.d[8], 3.0f);
  EXPECT_FLOAT_EQ(pravik::Lines.d[2], 2.5f);
  // The listing shows the lines in their order before the move.
  EXPECT_EQ(pravik::refinement::Line_At(2), 8);
  EXPECT_EQ(pravik::refinement::Line_At(3), 2);
  EXPECT_EQ(pravik::refinement::Line_At(8), 7);
}

TEST(IndexingOrderedListing, SolutionsByDecreasingMerit) {
  const fs::path dir = Fresh_Folder("ordered");
  namespace sys = quellix::system;
  pravik::Reset_Run_State();
  pravik::Input_Name = (dir / "three.prv").string();
  pravik::Base_Name = (dir / "three").string();
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  ASSERT_EQ(sys::Open_Unit(pravik::Listing_Unit, pravik::Base_Name + ".ind", out), 0);
  auto put = [](const char* text) { sys::Write_Record(pravik::Listing_Unit, text); };
  put("head");
  pravik::Solution_Store.block_start0 = pravik::Listing_Position();
  const float merits[3] = {12.0f, 30.5f, 12.0f};
  const char* blocks[3] = {"block one", "block two", "block three"};
  for (int k = 1; k <= 3; ++k) {
    pravik::Cell_Solution_Type& e = pravik::Solution_Store.entry[k];
    e.merit = merits[k - 1];
    e.table_row = k;
    e.block_start = pravik::Listing_Position();
    put(blocks[k - 1]);
    e.block_end = pravik::Listing_Position();
  }
  pravik::Solution_Store.count = 3;
  pravik::Solution_Store.closing_start = pravik::Listing_Position();
  put("");
  put("closing");
  pravik::Solution_Store.closing_end = pravik::Listing_Position();
  pravik::Write_Ordered_Listing();
  sys::Close_All_Units();
  Put_Outputs_In_Place();
  const std::string tail = "                                    ---------\n\n\n\n ";
  // Each heading names the block's row of the solution table, whose number its files carry.
  EXPECT_EQ(Read(dir / "three.ord"),
            "head\n        SOLUTION NUMBER   1 /  3   (SOLUTION   2 OF THE TABLE: three_2.pcr)\n\nblock two\n" + tail +
                "        SOLUTION NUMBER   2 /  3   (SOLUTION   1 OF THE TABLE: three_1.pcr)\n\nblock one\n" + tail +
                "        SOLUTION NUMBER   3 /  3   (SOLUTION   3 OF THE TABLE: three_3.pcr)\n\nblock three\n" + tail +
                "closing\n");
}

}  // namespace

namespace {

using namespace pravik_test;
namespace sys = quellix::system;

// The passes of a zero-shift search are followed by a pass without a shift, which takes its turn
// unless a row of the table holds a cell inside VOLMIN..VOLMAX by then: a chance shift of exact
// lines can list a cell above VOLMAX, which its window did not count as a solution, and the lines
// as they are still hold the cell of the range. A row inside the range ends the search; a known
// shift has no pass without it.
TEST(IndexingPasses, PassWithoutShiftFollowsUnlessACellLiesInTheVolumeRange) {
  struct Case {
    const char* name;
    int zero_mode;
    std::vector<float> volumes;  // of the rows written by the shifted pass
    bool added;                  // a pass without a shift is planned and takes its turn
  };
  const Case cases[] = {
      {"no row", 1, {}, true},
      {"rows above VOLMAX only", 1, {1025.9f, 1300.0f}, true},
      {"a row below VOLMIN", 1, {40.0f}, true},
      {"a row inside the range", 1, {1025.9f, 664.8f}, false},
      {"a known shift", 2, {}, false},
  };
  const fs::path dir = Fresh_Folder("pass_without_shift");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys::Open_Options out;
    out.status = sys::File_Status::Replace;
    out.action = sys::File_Action::Write;
    ASSERT_EQ(sys::Open_Unit(pravik::Table_Unit, (dir / "run.ucp").string(), out), 0);
    pravik::Passes = pravik::Pass_Plan{};
    pravik::Passes.zero_mode = c.zero_mode;
    pravik::Passes.shift[1] = -0.199f;
    pravik::Options.VOLMIN = 100.0f;
    pravik::Options.VOLMAX = 1000.0f;
    const float cell[6] = {13.69f, 8.21f, 12.04f, 127.2f, 107.3f, 83.4f};
    for (const float v : c.volumes) pravik::Write_Table_Row(cell, "Tricl.", v, -0.13f, 10.1f, 23.6f, 22, 0);
    sys::Close_All_Units();
    pravik::Plan_Search_Passes();
    const bool ends = pravik::Passes.rows_in_volume_range > 0;
    EXPECT_EQ(pravik::Passes.passes == 2 && !ends, c.added);
    EXPECT_EQ(pravik::Passes.passes, c.zero_mode == 1 ? 2 : 1);
    EXPECT_EQ(pravik::Passes.shift[2], 0.0f);
  }
}

}  // namespace

namespace {

using namespace pravik_test;
namespace sys = quellix::system;

// The zero-point search weighs the shift of its clusters against no shift: when as many pairs of
// lines are integer ratios of d without a shift (their own shift within EPS) as the larger
// cluster has members, or one of them is exact (its shift within 1e-4 degree), pass 1 searches
// the lines as they are and the shifts wait as passes 2.., run only when pass 1 lists no cell
// inside VOLMIN..VOLMAX. Exact lines (low albite, kyanite) give chance near-ratios only, and
// their shift waits: with low albite's doublet split, a chance cluster of two pairs at -0.185
// degree outnumbers the one pair without shift, which is exact (0 0 1 and 0 0 2). Lines with a
// zero error of +0.05 degree keep theirs first.
TEST(IndexingPasses, LinesAsTheyAreComeFirstWhenNoShiftFitsAsManyPairs) {
  struct Case {
    const char* file;
    float first_shift;  // of pass 1
    int deferred;
    float waiting_shift;  // of pass 2 when deferred
  };
  const Case cases[] = {
      {"albite_exact.prv", 0.0f, 1, -0.199f},     {"kyanite_plain.prv", 0.0f, 1, 0.036f},
      {"low_albite_plain.prv", 0.0f, 1, -0.185f}, {"albite_noisy.prv", -0.049f, 0, 0.0f},
      {"kyanite_noisy.prv", -0.056f, 0, 0.0f},    {"low_albite_noisy.prv", -0.074f, 0, 0.0f},
  };
  const fs::path dir = Fresh_Folder("unshifted_first");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Read_In_Process(dir, Read(fs::path(TARNVALE_TEST_DATA) / "indexing" / c.file)), 0);
    pravik::Search_Zero_Shift();
    EXPECT_EQ(pravik::Passes.zero_mode, 1);
    EXPECT_EQ(pravik::Passes.passes, 1);
    EXPECT_NEAR(pravik::Passes.shift[1], c.first_shift, 0.0015f);
    EXPECT_EQ(pravik::Passes.deferred_passes, c.deferred);
    const bool outweighed =
        pravik::Passes.unshifted_pairs >= pravik::Passes.shift_pairs || pravik::Passes.exact_pairs > 0;
    if (c.deferred > 0) {
      EXPECT_NEAR(pravik::Passes.shift[2], c.waiting_shift, 0.0015f);
      EXPECT_TRUE(outweighed) << pravik::Passes.unshifted_pairs << " " << pravik::Passes.shift_pairs;
    } else {
      EXPECT_FALSE(outweighed) << pravik::Passes.unshifted_pairs << " " << pravik::Passes.shift_pairs;
    }
    if (std::string(c.file) == "low_albite_plain.prv") {
      EXPECT_EQ(pravik::Passes.exact_pairs, 1);
      EXPECT_LT(pravik::Passes.unshifted_pairs, pravik::Passes.shift_pairs);
    }
  }
  // The waiting shift joins the plan as pass 2, which takes its turn after pass 1 unless that pass
  // listed a cell inside the range (the search then ends); pass 1 is without a shift, so no
  // further pass without one follows.
  pravik::Passes = pravik::Pass_Plan{};
  pravik::Passes.zero_mode = 1;
  pravik::Passes.shift[2] = -0.199f;
  pravik::Passes.deferred_passes = 1;
  pravik::Plan_Search_Passes();
  EXPECT_EQ(pravik::Passes.passes, 2);
  EXPECT_EQ(pravik::Passes.shift[2], -0.199f);
  EXPECT_EQ(pravik::Passes.shift[3], 0.0f);
}

}  // namespace
