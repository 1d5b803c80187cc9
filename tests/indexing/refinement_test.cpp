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

namespace {

using namespace pravik_test;
namespace sys = quellix::system;

// The triclinic search's threads forecast the first refinement pass of their cells: a forecast
// that says "rejected without a trace" lets the main thread skip the refinement. Against the
// refinement itself, for the rock-salt lines described by a triclinic cell: the forecast says
// rejected exactly when the refinement rejects the cell and writes nothing, and leaves the same
// unrefined flag, whether or not the cell is the system's first solution.
TEST(IndexingRefinement, TriclinicForecastAgreesWithTheRefinement) {
  const double a = 5.6402;
  const pravik::Triple right[10] = {{1, 1, 1}, {2, 0, 0}, {0, 2, 2}, {1, 3, 1}, {2, 2, 2},
                                    {0, 0, 4}, {3, 3, 1}, {4, 2, 0}, {2, 4, 2}, {1, 1, 5}};
  std::vector<double> d;
  for (const pravik::Triple& t : right) d.push_back(a / std::sqrt(double(t.h * t.h + t.k * t.k + t.l * t.l)));
  struct Case {
    const char* name;
    bool scrambled;  // singles that no cell fits
    int doubled;     // lines from the last up given a second candidate
    float fom;       // the least figure of merit of a solution
    bool stored_unless_first, stored_if_first;
  };
  const Case cases[] = {
      {"all lines indexed", false, 0, 10.0f, true, true},
      {"too few single lines", false, 4, 10.0f, false, true},  // refinement impossible: listed unrefined first
      {"indices no cell fits", true, 0, 10.0f, false, false},
      {"merit below the least", false, 0, 1e9f, false, false},
  };
  for (const Case& c : cases) {
    for (int first = 0; first <= 1; ++first) {
      SCOPED_TRACE(std::string(c.name) + (first ? ", first solution" : ""));
      const fs::path dir = Fresh_Folder("forecast");
      Input_Text input;
      input.line1 = "10 2 0 0 0 0 0 0";
      input.data = Two_Theta_Lines(d);
      ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
      sys::Open_Options out;
      out.status = sys::File_Status::Replace;
      out.action = sys::File_Action::Write;
      ASSERT_EQ(sys::Open_Unit(pravik::Listing_Unit, (dir / "in.ind").string(), out), 0);
      ASSERT_EQ(sys::Open_Unit(pravik::Table_Unit, (dir / "in.ucp").string(), out), 0);
      pravik::Search_Zero_Shift();
      testing::internal::CaptureStdout();
      pravik::Run_Search_Pass(1);
      for (auto& axis : pravik::Work.index_limit)
        for (int& limit : axis) limit = 8;
      pravik::Options.T = 1;
      pravik::Options.FOM = c.fom;
      quellix::Slot_Vector<std::vector<pravik::Triple>> lists(pravik::Lines.N);
      for (int j = 1; j <= pravik::Lines.N; ++j) {
        const int n = static_cast<int>(std::lround(a * a * pravik::Lines.Q[j]));  // h2 + k2 + l2 of line j
        int i = 0;
        while (i < 9 && right[i].h * right[i].h + right[i].k * right[i].k + right[i].l * right[i].l != n) ++i;
        lists[j].push_back(c.scrambled ? right[(i + 3) % 10] : right[i]);
        if (j > pravik::Lines.N - c.doubled) lists[j].push_back(right[(i + 1) % 10]);
      }
      const float cell[6] = {5.6402f, 5.6402f, 5.6402f, 90.0f, 90.0f, 90.0f};
      const pravik::Refinement_Forecast forecast =
          pravik::Forecast_Triclinic_First_Pass(cell, lists, pravik::Current_Forecast_Records(), pravik::Options.T);
      for (int j = 1; j <= pravik::Lines.N; ++j) pravik::Work.list(j, 7) = lists[j];
      for (int x = 0; x < 6; ++x) pravik::triclinic_direct_cell[x] = cell[x];
      pravik::final_level_flag = true;
      pravik::system_solution_count = first ? 0 : 1;
      pravik::unrefined_flag = !first;  // a value the refinement must set when the forecast says it does
      const long long listed = pravik::Listing_Position();
      pravik::Refine_Candidate_Cell(6, 6, 0.0f);
      testing::internal::GetCapturedStdout();
      const bool silent = pravik::candidate_merit == -1000.0f && pravik::Listing_Position() == listed &&
                          pravik::Solution_Store.count == 0;
      sys::Close_All_Units();
      EXPECT_EQ(!silent, first ? c.stored_if_first : c.stored_unless_first);
      EXPECT_EQ(forecast.rejected[first], silent);
      if (silent) {  // the flag the forecast says the pass leaves (none: the flag as it was)
        const bool flag = forecast.unrefined[first] >= 0 ? forecast.unrefined[first] == 1 : !first;
        EXPECT_EQ(pravik::unrefined_flag, flag);
      }
    }
  }
}

}  // namespace
