// The refinement of a candidate handed over by a search: a candidate with too few lines of one
// reflection is listed unrefined and withdrawn, its table row with it, so rows and store agree.
#include "indexing_fixture.h"
#include "refine/refinement.h"

namespace {

using namespace pravik_test;
namespace sys = quellix::system;

TEST(IndexingRefinement, UnrefinedCandidateIsListedAndWithdrawnWithoutATableRow) {
  const fs::path dir = Fresh_Folder("unrefined");
  Input_Text input;
  input.line1 = "5 2 0 0 0 0 0 0";
  input.data = Two_Theta_Lines({3.25637, 2.82010, 1.99411, 1.70058, 1.62819});
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  ASSERT_EQ(sys::Open_Unit(pravik::Listing_Unit, (dir / "in.ind").string(), out), 0);
  ASSERT_EQ(sys::Open_Unit(pravik::Table_Unit, (dir / "in.ucp").string(), out), 0);
  pravik::Search_Zero_Shift();
  testing::internal::CaptureStdout();
  pravik::Run_Search_Pass(1);
  // One line with a single reflection, the others with two: no degree of freedom for a.
  const pravik::Triple lists[5][2] = {{{1, 1, 1}, {0, 0, 0}},
                                      {{2, 0, 0}, {1, 1, 1}},
                                      {{2, 2, 0}, {2, 1, 1}},
                                      {{3, 1, 1}, {2, 2, 2}},
                                      {{2, 2, 2}, {3, 1, 1}}};
  for (int j = 1; j <= 5; ++j) {
    auto& list = pravik::Work.list(j, 7);
    list.clear();
    list.push_back(lists[j - 1][0]);
    if (j > 1) list.push_back(lists[j - 1][1]);
  }
  pravik::Work.remembered_cell[0] = 5.6402f;
  pravik::Options.T = 1;
  pravik::system_solution_count = 0;
  pravik::Refine_Candidate_Cell(1, 1, 0.0f);
  const std::string screen = testing::internal::GetCapturedStdout();
  sys::Close_All_Units();
  EXPECT_EQ(pravik::candidate_merit, -1000.0f);
  EXPECT_EQ(pravik::Solution_Store.count, 0);
  EXPECT_EQ(pravik::accepted_solutions, 0);
  EXPECT_EQ(pravik::system_solution_count, 1);  // an unrefined listing still counts for its search
  EXPECT_NE(Read(dir / "in.ind").find("WARNING ! THE FOLLOWING SOLUTION IS NOT REFINED !"), std::string::npos);
  EXPECT_NE(screen.find("=====>  CELL VOLUME =     179.4 A**3"), std::string::npos) << screen;
  EXPECT_EQ(Read(dir / "in.ucp").find("Cubic"), std::string::npos);
}

}  // namespace

namespace {

using namespace pravik_test;
namespace sys = quellix::system;

TEST(IndexingRefinement, TheHundredthSolutionEndsTheRunWithTheOrderedListing) {
  const fs::path dir = Fresh_Folder("hundred");
  Input_Text input;
  input.line1 = "6 2 1 0 0 0 0 0";
  const pravik::Triple rock_salt[6] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}, {2, 2, 2}, {4, 0, 0}};
  input.data = Two_Theta_Lines({3.25637, 2.82010, 1.99411, 1.70058, 1.62819, 1.41005});
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  ASSERT_EQ(sys::Open_Unit(pravik::Listing_Unit, (dir / "in.ind").string(), out), 0);
  ASSERT_EQ(sys::Open_Unit(pravik::Table_Unit, (dir / "in.ucp").string(), out), 0);
  pravik::Search_Zero_Shift();
  testing::internal::CaptureStdout();
  pravik::Run_Search_Pass(1);
  // Ninety-nine cells already stored, none of them the rock-salt cell.
  for (int k = 1; k <= 99; ++k) {
    pravik::Solution_Store.entry[k].cell = {1.0f + 0.1f * k, 2.0f, 3.0f, 90, 90, 90};
    pravik::Solution_Store.entry[k].merit = 20.0f;
  }
  pravik::Solution_Store.count = 99;
  for (int j = 1; j <= 6; ++j) {
    auto& list = pravik::Work.list(j, 7);
    list.assign(1, rock_salt[j - 1]);
  }
  pravik::Work.index_limit[0][1] = pravik::Work.index_limit[0][2] = 4;
  pravik::Work.remembered_cell[0] = 5.63f;
  pravik::Options.T = 1;
  int status = -1;
  try {
    pravik::Refine_Candidate_Cell(1, 1, 0.0f);
  } catch (const pravik::Run_Stop& stop) {
    status = stop.status;
  }
  const std::string screen = testing::internal::GetCapturedStdout();
  sys::Close_All_Units();
  Put_Outputs_In_Place();
  EXPECT_EQ(status, 0);  // an orderly end
  EXPECT_EQ(pravik::Solution_Store.count, 100);
  const std::string listing = Read(dir / "in.ind");
  EXPECT_NE(listing.find("THE NUMBER OF SOLUTIONS FOUND,WITH M( 6) .GT.10.00, IS GREATER THAN 100"), std::string::npos);
  EXPECT_NE(screen.find("THE CALCULATION HAS BEEN STOPPED."), std::string::npos);
  // The new solution (M far above the others) leads the ordered listing.
  const std::string ordered = Read(dir / "in.ord");
  const std::size_t first = ordered.find("        SOLUTION NUMBER   1 /100");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(ordered.find("C U B I C    S Y S T E M", first), std::string::npos);
  EXPECT_NE(ordered.find("THE CALCULATION HAS BEEN STOPPED."), std::string::npos);
}

}  // namespace
