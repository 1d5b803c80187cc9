// The hkl generator's marks: indices and positions of a table of cells and groups over windows in
// the five x-spaces against the reference of scripts/reference/gen_plotter_hkl_gen_reference.py, labels and
// heights, the refused windows, cells and patterns, and the cell sliders by crystal system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "hkl_generator.h"
#include "operations_fixture.h"
#include "plotter_state.h"
#include "spacegroups/set_spacegroup.h"

using namespace vistrell;

namespace {

using Key = std::tuple<int, int, int>;

// The tests generate reflection marks for a loaded window and compare them with a reference file,
// then check the refusals and the slider arithmetic. Reference cases are read from text, a
// synthetic pattern is loaded over the same window, and the generator writes its marks into the
// shared plotter state. Because the generator and the reference may list different equivalents of
// one reflection, both sides are sorted and matched by a key that stands for the whole set of
// equivalents. The state is reset before and after each test, since symbol, system, cell and marks
// all live there.
struct Mark_Row {
  Key key;
  double x;
};

struct Reference_Case {
  std::string symbol, space, system;
  float xmin = 0, xmax = 0, w1 = 0, w2 = 0;
  std::array<float, 6> cell{};
  std::vector<Mark_Row> marks;
};

// Reads the reference into cases. A line starting with "case|" opens a new case, and the mark
// lines after it belong to that case until the next one, so a mark line must not come before the
// first case line.
std::vector<Reference_Case> Read_Reference() {
  std::ifstream in(plotter_test::Data_Path("hkl_gen_reference.txt"));
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("case|", 0) == 0) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      for (std::string part; std::getline(ss, part, '|');) f.push_back(part);
      Reference_Case c;
      // Field 0 is the word "case". Fields 3 and 4 hold several numbers separated by blanks and
      // are parsed below, and field 5 is not used here.
      c.symbol = f[1], c.space = f[2], c.system = f[6];
      std::istringstream(f[3]) >> c.xmin >> c.xmax >> c.w1 >> c.w2;
      std::istringstream cell(f[4]);
      for (float& v : c.cell) cell >> v;
      cases.push_back(c);
      continue;
    }
    Mark_Row r;
    double s = 0;
    // The fifth number of a mark line is read into s and dropped; the comparison uses only the
    // indices and x.
    std::istringstream(line) >> std::get<0>(r.key) >> std::get<1>(r.key) >> std::get<2>(r.key) >> r.x >> s;
    cases.back().marks.push_back(r);
  }
  return cases;
}

// The largest index triple among the equivalents of h and their Friedel mates.
Key Orbit_Key(const quellix::spacegroups::Spg_Type& group, int h, int k, int l) {
  // The start value compares below a triple whose first index is above -1000, so the first
  // operator replaces it.
  Key best{-1000, -1000, -1000};
  for (const auto& op : group.Operators) {
    const auto& r = op.Rotation;
    // The indices are multiplied as a row vector from the left of the rotation matrix, which is
    // how reflection indices transform; the column form would give other equivalents in
    // non-orthogonal groups.
    const int e0 = h * r[0][0] + k * r[1][0] + l * r[2][0];
    const int e1 = h * r[0][1] + k * r[1][1] + l * r[2][1];
    const int e2 = h * r[0][2] + k * r[1][2] + l * r[2][2];
    // Triples compare index by index from the first. With the identity alone, (-1, 0, 2) competes
    // with its mate (1, 0, -2), and the latter becomes the key.
    best = std::max({best, Key{e0, e1, e2}, Key{-e0, -e1, -e2}});
  }
  return best;
}

class HKL_Generator_Test : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Plotter_State(); }
  void TearDown() override { Reset_Plotter_State(); }
  // A first pattern over the window: x from xmin to xmax in 2001 points, y = 1000 + x.
  static void Load_Window(const std::string& space, float xmin, float xmax, float w1, float w2) {
    std::vector<float> x(2001), y(2001);
    for (int i = 0; i <= 2000; ++i) {
      x[i] = xmin + (xmax - xmin) * static_cast<float>(i) / 2000.0f;
      y[i] = 1000.0f + x[i];
    }
    Plotter_State& s = State();
    // With the count at zero the loaded pattern becomes profile 1, which the following lines and
    // the generator's heights refer to, even when the window is loaded again inside a loop.
    s.nperfiles = 0;
    plotter_test::Load(plotter_test::Make_Pattern(x, y), "DATA", "window");
    // The two values are wavelengths for an angular window and the time-of-flight coefficients for
    // "TOF". They are set after the load so that loading cannot replace them.
    s.PAT[1].wave[0] = w1, s.PAT[1].wave[1] = w2;
    s.Xspace = space;
    s.X_Plot_Min = xmin, s.X_Plot_Max = xmax;
  }
};

TEST_F(HKL_Generator_Test, MarksOfCellsAndGroupsInTheFiveXSpacesMatchTheReference) {
  const std::vector<Reference_Case> cases = Read_Reference();
  // An unreadable reference file yields no cases, and the loop below would then pass without
  // testing anything.
  ASSERT_EQ(cases.size(), 8u);
  for (const Reference_Case& c : cases) {
    SCOPED_TRACE(c.symbol + " " + c.space);
    Load_Window(c.space, c.xmin, c.xmax, c.w1, c.w2);
    State().HKL_Gen_Symbol = c.symbol;
    State().HKL_Gen_Crystal_System.clear();  // the cell is taken as stored
    State().HKL_Gen_Cell = c.cell;
    int status = 1;
    std::string message;
    Generate_HKL_Marks(c.cell, status, message);
    ASSERT_EQ(status, 0) << message;
    // The system was cleared before the call, so the value found here was written by the generator
    // from the symbol.
    EXPECT_EQ(State().HKL_Gen_Crystal_System, c.system);
    // This has to stop the test on a mismatch, because the comparison below indexes the generated
    // marks by the length of the reference.
    ASSERT_EQ(State().HKLGen_N, static_cast<int>(c.marks.size()));
    quellix::spacegroups::Spg_Type group;
    quellix::spacegroups::Set_SpaceGroup(c.symbol, group);
    std::vector<Mark_Row> got;
    float last_x = 0.0f;
    for (int i = 0; i < State().HKLGen_N; ++i) {
      const HKL_Gen_Reflection& m = State().HKLGen_Refl[i];
      int h = 0, k = 0, l = 0;
      ASSERT_EQ(m.label[0], ' ');
      std::istringstream(m.label) >> h >> k >> l;
      // Building the label again from the parsed numbers fixes its exact form: one blank before
      // each index, no padding and no plus sign.
      EXPECT_EQ(m.label, " " + std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l));
      got.push_back({Orbit_Key(group, h, k, l), m.x});
      // In increasing sin(theta)/lambda: increasing x except in d and time of flight.
      if (i > 0) {
        if (c.space == "d-space" || c.space == "TOF") {
          EXPECT_LE(m.x, last_x * 1.000001f);
        } else EXPECT_GE(m.x, last_x * 0.999999f);
      }
      last_x = m.x;
      // The slack at the lower end is a thousandth of xmax, wider than the hundred-thousandth
      // allowed at the upper end. The smaller limit is taken so that a window given in reverse
      // would still have a lower end.
      EXPECT_GE(m.x, std::min(c.xmin, c.xmax) - 1e-3f * std::fabs(c.xmax));
      EXPECT_LE(m.x, c.xmax * 1.00001f);
    }
    std::vector<Mark_Row> want = c.marks;
    auto by_key = [](const Mark_Row& a, const Mark_Row& b) { return a.key < b.key; };
    std::sort(got.begin(), got.end(), by_key);
    std::sort(want.begin(), want.end(), by_key);
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].key, want[i].key) << i;
      // The tolerance is relative: a mark at x = 50 may differ by 0.001.
      EXPECT_NEAR(got[i].x, want[i].x, 2e-5 * std::fabs(want[i].x)) << i;
    }
  }
}

TEST_F(HKL_Generator_Test, HeightsComeFromTheFirstPatternAndLabelsKeepTheirSigns) {
  Load_Window("2theta", 20.0f, 80.0f, 1.5406f, 0.0f);
  State().HKL_Gen_Symbol = "F m -3 m";
  State().HKL_Gen_Crystal_System = "Cubic";
  int status = -1;
  std::string message;
  // Only a is read for a cubic cell: b, c and the angles are forced.
  Generate_HKL_Marks({5.431f, 1.0f, 2.0f, 70.0f, 80.0f, 100.0f}, status, message);
  ASSERT_EQ(status, 0) << message;
  // The completed cell is stored back in the state, so the values 1, 2, 70, 80 and 100 passed in
  // must be gone from it.
  EXPECT_EQ(State().HKL_Gen_Cell, (std::array<float, 6>{5.431f, 5.431f, 5.431f, 90.0f, 90.0f, 90.0f}));
  ASSERT_GE(State().HKLGen_N, 3);
  const Diffraction_Pattern& p = State().PAT[1];
  for (int i = 0; i < State().HKLGen_N; ++i) {
    const HKL_Gen_Reflection& m = State().HKLGen_Refl[i];
    // The pattern point at or below the mark: y = 1000 + x on a 0.03 degree grid.
    const auto it = std::lower_bound(p.x.begin(), p.x.end(), m.x);
    // lower_bound finds the first point not below the mark, so the point before it is taken. The
    // maximum with 0 keeps the index valid for a mark at the very first point.
    const std::size_t j = std::max<long>(0, (it - p.x.begin()) - 1);
    EXPECT_FLOAT_EQ(m.height, p.y[j]);
    // Since y rises by 1 per unit of x, taking the lower grid point costs at most one step of
    // 0.03, which the 0.05 covers.
    EXPECT_NEAR(m.height, 1000.0f + m.x, 0.05f);
  }
  EXPECT_EQ(HKL_Gen_Label(-1, 0, 12), " -1 0 12");
  EXPECT_EQ(HKL_Gen_Label(1, 0, -2), " 1 0 -2");
}

TEST_F(HKL_Generator_Test, RefusedWindowsCellsAndPatternsKeepTheMarks) {
  struct Limits_Case {
    const char* space;
    float xmin, xmax, w1, w2;
    const char* refusal;  // blank: accepted
  };
  // For time of flight w1 and w2 are the coefficients of t = w1 d + w2 d^2. With 5000 and -1000 at
  // t = 20000 the discriminant is 25000000 - 80000000, so no real d exists. In the q row, 0.001 /
  // (4 pi) is about 0.00008, which lies below the smallest smin accepted.
  const Limits_Case limits[] = {
      {"2theta", 0.0f, 100.0f, 1.54f, 0.0f, ""},  // smin raised to 0.0002; smax 0.497 accepted
      {"2theta", 10.0f, 60.0f, 0.0f, 0.0f, "Bad wavelength"},
      {"2theta", -20.0f, -10.0f, 1.54f, 0.0f, "Bad window limits"},
      {"d-space", 0.0f, 5.0f, 0.0f, 0.0f, "Bad window limits"},  // d = 0 has no limit
      {"d-space", 1.0f, 5.0f, 0.0f, 0.0f, ""},
      {"TOF", 0.0f, 20000.0f, 5000.0f, 0.0f, "Bad window limits"},
      {"TOF", 1000.0f, 20000.0f, 0.0f, 0.0f, "Error: if dtt2=0 then dtt1 must be > 0"},
      {"TOF", 1000.0f, 20000.0f, 5000.0f, -1000.0f, "Bad window limits"},  // negative discriminant
      {"TOF", 1000.0f, 20000.0f, 5000.0f, 3.0f, ""},
      {"q-space", 0.0f, 0.001f, 0.0f, 0.0f, "Bad window limits"},  // smax at or below the raised smin
      {"energy", 1.0f, 2.0f, 1.0f, 0.0f, "xspace not permited"},
  };
  for (const Limits_Case& c : limits) {
    float smin = 0, smax = 0;
    EXPECT_EQ(HKL_Gen_Limits(c.space, c.xmin, c.xmax, c.w1, c.w2, smin, smax), c.refusal) << c.space << " " << c.xmin;
    if (std::string(c.refusal).empty()) {
      EXPECT_TRUE(std::isfinite(smax));
      EXPECT_GT(smax, smin);
      EXPECT_GE(smin, 1e-4f);
    }
  }
  // d-space ends swap: xmax gives smin; TOF with dtt2 = 0 uses d = t / dtt1.
  float smin = 0, smax = 0;
  // The limits are 1 / (2d): d = 4 gives 0.125 and d = 1 gives 0.5.
  HKL_Gen_Limits("d-space", 1.0f, 4.0f, 0, 0, smin, smax);
  EXPECT_FLOAT_EQ(smin, 0.125f);
  EXPECT_FLOAT_EQ(smax, 0.5f);
  // With d = t / 10000 the window runs from d = 0.5 to d = 2, which gives 1 and 0.25.
  HKL_Gen_Limits("TOF", 5000.0f, 20000.0f, 10000.0f, 0.0f, smin, smax);
  EXPECT_FLOAT_EQ(smin, 0.25f);
  EXPECT_FLOAT_EQ(smax, 1.0f);

  Load_Window("2theta", 10.0f, 60.0f, 1.5406f, 0.0f);
  State().HKL_Gen_Crystal_System = "Orthorhombic";
  int status = -1;
  std::string message;
  // This accepted run supplies the marks that the refused calls below have to leave in place.
  Generate_HKL_Marks({5.49f, 7.76f, 5.53f, 90, 90, 90}, status, message);
  ASSERT_EQ(status, 0);
  const int n = State().HKLGen_N;
  const std::string first_label = State().HKLGen_Refl[0].label;
  struct Refusal {
    std::array<float, 6> cell;
    const char* x_space;
    const char* symbol;
    float a_scale;
    const char* message;
  };
  // The rows cover a zero cell length, an unknown x-space, and a cell so large that its
  // reflections exceed what the generator accepts for the window.
  const Refusal refusals[] = {
      {{0.0f, 7.76f, 5.53f, 90, 90, 90}, "2theta", "P b m n", 1, "Wrong cell parameters"},
      {{5.49f, 7.76f, 5.53f, 90, 90, 90}, "----", "P b m n", 1, "xspace not permited"},
      {{1000.0f, 1000.0f, 1000.0f, 90, 90, 90}, "2theta", "P b m n", 1, "Too many reflections in the window"},
  };
  for (const Refusal& r : refusals) {
    State().Xspace = r.x_space;
    State().HKL_Gen_Symbol = r.symbol;
    Generate_HKL_Marks(r.cell, status, message);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(message, r.message);
    EXPECT_EQ(State().HKLGen_N, n);
    EXPECT_EQ(State().HKLGen_Refl[0].label, first_label);
    // A refusal has to come before the crystal system is written, not only before the marks are
    // replaced.
    EXPECT_EQ(State().HKL_Gen_Crystal_System, "Orthorhombic");
  }
  // No pattern with points: refused.
  State().Xspace = "2theta";
  // The point vectors stay filled; the count of points alone decides that there is no pattern.
  State().PAT[1].n_points = 0;
  Generate_HKL_Marks({5.49f, 7.76f, 5.53f, 90, 90, 90}, status, message);
  EXPECT_EQ(message, "No pattern loaded");
  EXPECT_EQ(State().HKLGen_N, n);
}

TEST_F(HKL_Generator_Test, SlidersAndFineByCrystalSystem) {
  struct Case {
    const char* system;
    int parameter;
    std::array<bool, 6> changed;  // parameters written by the move
    std::array<bool, 6> moved;    // other sliders put at the same position
  };
  const bool T = true, F = false;
  // An empty list means that all six flags are false. That is the expected answer for a parameter
  // the system fixes or ties to another, such as alpha in a monoclinic cell or b in a hexagonal
  // one.
  const Case cases[] = {
      {"Triclinic", 3, {F, F, F, T, F, F}, {}},
      {"Monoclinic", 3, {}, {}},
      {"Monoclinic", 4, {F, F, F, F, T, F}, {}},
      {"Orthorhombic", 1, {F, T, F, F, F, F}, {}},
      {"Tetragonal", 0, {T, T, F, F, F, F}, {F, T, F, F, F, F}},
      {"Hexagonal", 1, {}, {}},
      {"Hexagonal", 2, {F, F, T, F, F, F}, {}},
      {"Cubic", 0, {T, T, T, F, F, F}, {F, T, T, F, F, F}},
      {"Cubic", 2, {}, {}},
  };
  for (const Case& c : cases) {
    Reset_Plotter_State();
    State().HKL_Gen_Crystal_System = c.system;
    State().HKL_Gen_Cell = {4.0f, 5.0f, 6.0f, 80.0f, 100.0f, 110.0f};
    // Slider positions are measured from this reference cell and not from the current one, so both
    // start equal.
    State().HKL_Gen_Slider_Reference = State().HKL_Gen_Cell;
    const std::array<float, 6> before = State().HKL_Gen_Cell;
    const HKL_Gen_Slider_Move move = Apply_HKL_Gen_Slider(c.parameter, 20);
    EXPECT_EQ(move.value_changed, c.changed) << c.system << " " << c.parameter;
    EXPECT_EQ(move.slider_moved, c.moved) << c.system << " " << c.parameter;
    for (int k = 0; k < 6; ++k) {
      const std::size_t i = k;
      // Position 20 over the divisor 200: 10 % more, the followers equal to a.
      const float expected = !c.changed[i] ? before[i] : c.moved[i] ? 4.4f : before[i] * 1.1f;
      EXPECT_FLOAT_EQ(State().HKL_Gen_Cell[i], expected) << c.system << " " << k;
    }
  }
  // Fine: 10000 for lengths (1%), 2000 for angles (5%), 200 (50%) cleared; beta and gamma each
  // their own divisor.
  EXPECT_EQ(HKL_Gen_Fine_Divisor(0, true), 10000.0f);
  EXPECT_EQ(HKL_Gen_Fine_Divisor(4, true), 2000.0f);
  EXPECT_EQ(HKL_Gen_Fine_Divisor(5, false), 200.0f);
  // The percentage is the change at position 100: 100 / 10000 is 1 %, 100 / 2000 is 5 % and 100 /
  // 200 is 50 %.
  EXPECT_EQ(HKL_Gen_Fine_Percent(2, true), "1%");
  EXPECT_EQ(HKL_Gen_Fine_Percent(3, true), "5%");
  EXPECT_EQ(HKL_Gen_Fine_Percent(3, false), "50%");
  State().HKL_Gen_Crystal_System = "Triclinic";
  State().HKL_Gen_Slider_Reference = {4, 5, 6, 90, 100, 110};
  State().HKL_Gen_Slider_Divisor[4] = HKL_Gen_Fine_Divisor(4, true);
  State().HKL_Gen_Slider_Divisor[5] = HKL_Gen_Fine_Divisor(5, true);
  // The value is reference * (1 + position / divisor): 100 * (1 + 40 / 2000) = 102. The next line
  // gives 110 * (1 - 40 / 2000) = 107.8.
  EXPECT_FLOAT_EQ(HKL_Gen_Slider_Value(4, 40), 102.0f);
  EXPECT_FLOAT_EQ(HKL_Gen_Slider_Value(5, -40), 107.8f);
  // The divisor of a was not changed, so the coarse 200 still holds: 4 * 1.2 = 4.8.
  EXPECT_FLOAT_EQ(HKL_Gen_Slider_Value(0, 40), 4.8f);

  std::array<float, 6> cell{4, 5, 6, 80, 100, 110};
  // b is taken from a and the angles are fixed, while c stays free.
  Complete_HKL_Gen_Cell("Hexagonal", cell);
  EXPECT_EQ(cell, (std::array<float, 6>{4, 4, 6, 90, 90, 120}));
  cell = {4, 5, 6, 80, 100, 110};
  Complete_HKL_Gen_Cell("Monoclinic", cell);
  EXPECT_EQ(cell, (std::array<float, 6>{4, 5, 6, 90, 100, 90}));
  cell = {4, 5, 6, 80, 100, 110};
  // An unknown system name leaves the cell as it was.
  Complete_HKL_Gen_Cell("Nonsense", cell);
  EXPECT_EQ(cell, (std::array<float, 6>{4, 5, 6, 80, 100, 110}));
}

}  // namespace
