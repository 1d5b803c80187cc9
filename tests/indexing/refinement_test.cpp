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

namespace {

using namespace pravik_test;
namespace sys = quellix::system;

// d of reflection t of a cell (edges in A, angles in degrees): the direct metric inverted.
double D_Spacing(const double cell[6], const pravik::Triple& t) {
  const double k = M_PI / 180.0;
  const double ca = std::cos(cell[3] * k), cb = std::cos(cell[4] * k), cg = std::cos(cell[5] * k);
  const double g[3][3] = {{cell[0] * cell[0], cell[0] * cell[1] * cg, cell[0] * cell[2] * cb},
                          {cell[0] * cell[1] * cg, cell[1] * cell[1], cell[1] * cell[2] * ca},
                          {cell[0] * cell[2] * cb, cell[1] * cell[2] * ca, cell[2] * cell[2]}};
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  double inv[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      inv[i][j] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
    }
  const double h[3] = {double(t.h), double(t.k), double(t.l)};
  double q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * inv[i][j] * h[j];
  return 1.0 / std::sqrt(q);
}

// The cell of the basis vectors rows of m (in the cell's own basis).
std::array<double, 6> Transformed_Cell(const double cell[6], const int m[3][3]) {
  const double k = M_PI / 180.0;
  const double ca = std::cos(cell[3] * k), cb = std::cos(cell[4] * k), cg = std::cos(cell[5] * k);
  const double g[3][3] = {{cell[0] * cell[0], cell[0] * cell[1] * cg, cell[0] * cell[2] * cb},
                          {cell[0] * cell[1] * cg, cell[1] * cell[1], cell[1] * cell[2] * ca},
                          {cell[0] * cell[2] * cb, cell[1] * cell[2] * ca, cell[2] * cell[2]}};
  auto dot = [&](int u, int v) {
    double sum = 0;
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y) sum += m[u][x] * g[x][y] * m[v][y];
    return sum;
  };
  const double a = std::sqrt(dot(0, 0)), b = std::sqrt(dot(1, 1)), c = std::sqrt(dot(2, 2));
  return {a,
          b,
          c,
          std::acos(dot(1, 2) / (b * c)) / k,
          std::acos(dot(0, 2) / (a * c)) / k,
          std::acos(dot(0, 1) / (a * b)) / k};
}

// A triclinic candidate whose every line has a reflection in one sublattice of its reciprocal
// lattice is a multiple of a smaller cell that indexes the same lines: the solution stored and
// the volume cap are those of the smaller cell. Kyanite's cell with a doubled, on a + b and
// a - b, or with c tripled gives kyanite's own cell, and kyanite's cell stays as it is.
TEST(IndexingRefinement, TriclinicCellOfAMultipleVolumeIsStoredAsTheSmallerCell) {
  const double kyanite[6] = {7.1262, 7.852, 5.5724, 89.99, 101.11, 106.03};
  std::vector<pravik::Triple> kyanite_reflections;  // the first 12 well-separated lines of kyanite
  {
    std::vector<std::pair<double, pravik::Triple>> all;
    for (int h = 0; h <= 2; ++h)
      for (int k = -2; k <= 2; ++k)
        for (int l = -2; l <= 2; ++l)
          if (h > 0 || k > 0 || (k == 0 && l > 0)) all.push_back({D_Spacing(kyanite, {h, k, l}), {h, k, l}});
    std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    double last = 0;
    for (const auto& [d, t] : all) {
      const double tt = 2.0 * std::asin(1.540598 / (2.0 * d)) * 180.0 / M_PI;
      if (tt - last > 0.15 && kyanite_reflections.size() < 12) {
        kyanite_reflections.push_back(t);
        last = tt;
      }
    }
  }
  struct Case {
    const char* name;
    int basis[3][3];  // the candidate's edges in kyanite's
  };
  const Case cases[] = {
      {"a doubled", {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"a + b and a - b", {{1, 1, 0}, {1, -1, 0}, {0, 0, 1}}},
      {"c tripled", {{1, 0, 0}, {0, 1, 0}, {0, 0, 3}}},
      {"kyanite's own", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
  };
  const double volume = 293.60, edges[3] = {5.5724, 7.1262, 7.852};  // of kyanite, edges ascending
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder("smaller_cell");
    const std::array<double, 6> candidate = Transformed_Cell(kyanite, c.basis);
    std::vector<pravik::Triple> reflections;  // in the candidate's indices: h' = basis h
    std::vector<double> d;
    for (const pravik::Triple& t : kyanite_reflections) {
      const int h[3] = {t.h, t.k, t.l};
      int r[3];
      for (int i = 0; i < 3; ++i) r[i] = c.basis[i][0] * h[0] + c.basis[i][1] * h[1] + c.basis[i][2] * h[2];
      reflections.push_back({r[0], r[1], r[2]});
      d.push_back(D_Spacing(kyanite, t));
    }
    Input_Text input;
    input.line1 = std::to_string(d.size()) + " 2 0 0 0 0 0 0";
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
    pravik::Options.T = 1;
    ASSERT_EQ(pravik::Lines.N, static_cast<int>(d.size()));
    for (int j = 1; j <= pravik::Lines.N; ++j) {
      // The lines are sorted by d: each gets the reflection of its d.
      int best = 0;
      for (int i = 1; i < static_cast<int>(d.size()); ++i)
        if (std::fabs(d[i] - pravik::Lines.d[j]) < std::fabs(d[best] - pravik::Lines.d[j])) best = i;
      pravik::Work.list(j, 7).assign(1, reflections[best]);
    }
    for (int x = 0; x < 6; ++x) pravik::triclinic_direct_cell[x] = static_cast<float>(candidate[x]);
    pravik::final_level_flag = true;
    pravik::system_solution_count = 0;
    pravik::Refine_Candidate_Cell(6, 6, 0.0f);
    testing::internal::GetCapturedStdout();
    sys::Close_All_Units();
    ASSERT_EQ(pravik::Solution_Store.count, 1) << Read(dir / "in.ind");
    EXPECT_NEAR(pravik::Options.V_cap, volume, 0.003 * volume);
    std::array<float, 6> stored = pravik::Solution_Store.entry[1].cell;
    std::sort(stored.begin(), stored.begin() + 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(stored[i], edges[i], 0.01) << i;
  }
}

}  // namespace
