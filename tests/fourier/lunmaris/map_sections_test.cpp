// Map sections against linear interpolation on the periodic grid by an independent toolbox
// (scripts/reference/make_lunmaris_section_reference.py), the frame of each direction, the read-out, the
// plane frame and the text export.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "density_map.h"
#include "map_sections.h"
#include "../../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using namespace lunmaris;

struct Reference {
  int m1 = 0, m2 = 0;
  std::vector<double> values;
};

std::map<std::string, Reference> Read_Reference() {
  std::ifstream in(std::string(TARNVALE_SOURCE_DIR) + "/tests/data/lunmaris/section_reference.txt");
  std::map<std::string, Reference> cases;
  std::string word, name;
  Reference* current = nullptr;
  while (in >> word) {
    if (word == "case") {
      in >> name;
      current = &cases[name];
      in >> current->m1 >> current->m2;
    } else if (current) {
      current->values.push_back(std::stod(word));
    }
  }
  return cases;
}

// The map of the reference script on the whole cell of `cell`.
void Load_Reference_Map(const std::array<float, 6>& cell) {
  Init_Program_State();
  Init_Map_View();
  Input.Inp_Grid = {8, 6, 5};
  quellix::metrics::Set_Cell_From_Parameters({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, Input.Inp_Cell);
  Map.Xlim = Map.Ylim = Map.Zlim = {0, 1};
  Map.Map_Step = {1.0f / 8, 1.0f / 6, 1.0f / 5};
  Allocate_Density_Arrays();
  for (int k = 0; k < 5; ++k)
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 8; ++i) Map.Rho(i + 1, j + 1, k + 1) = ((7 * i + 13 * j + 29 * k) % 17) - 8 + 0.25f * i;
  Build_Extended_Map();
}

struct Section_Case {
  const char* name;
  std::array<float, 6> cell;
  int direction;
  std::array<int, 3> index;
  int sums;  // 0 none, 1 or 2 intervals
  std::array<std::array<float, 2>, 2> intervals;
  Sum_Filter kind;
  bool plane;
  std::array<float, 2> angles;
  std::array<float, 4> extent;
  float offset;
};

const Section_Case Cases[] = {
    {"grid_d1_i3", {5, 6, 7, 90, 90, 90}, 1, {1, 1, 3}, 0, {}, Sum_Filter::All, false, {}, {}, 0},
    {"grid_d2_sum_positive",
     {5, 6, 7, 90, 90, 90},
     2,
     {1, 1, 1},
     1,
     {{{0.0f, 0.5f}}},
     Sum_Filter::Positive,
     false,
     {},
     {},
     0},
    {"grid_d3_sum_negative",
     {5, 6, 7, 90, 90, 90},
     3,
     {1, 1, 1},
     2,
     {{{0.1f, 0.3f}, {0.6f, 0.7f}}},
     Sum_Filter::Negative,
     false,
     {},
     {},
     0},
    {"oblique_hex_d1_i2", {5, 5, 7, 90, 90, 120}, 1, {1, 1, 2}, 0, {}, Sum_Filter::All, false, {}, {}, 0},
    {"oblique_mono_d3_sum",
     {6, 5, 7, 90, 105, 90},
     3,
     {1, 4, 1},
     2,
     {{{0.1f, 0.3f}, {0.6f, 0.7f}}},
     Sum_Filter::All,
     false,
     {},
     {},
     0},
    {"plane_hex", {5, 5, 7, 90, 90, 120}, 1, {1, 1, 1}, 0, {}, Sum_Filter::All, true, {30, 20}, {-2, 3, -1, 4}, 0.7f},
    {"plane_ortho_sum",
     {5, 6, 7, 90, 90, 90},
     1,
     {1, 1, 1},
     1,
     {},
     Sum_Filter::All,
     true,
     {50, -35},
     {0, 4, -3, 2},
     1.2f},
};

void Set_View(const Section_Case& c) {
  Load_Reference_Map(c.cell);
  View.Section_Direction = c.direction;
  View.Section_Index = c.index;
  View.Sum_Layers = c.sums > 0;
  View.Sum_Count = std::max(1, c.sums);
  View.Sum_Intervals = c.intervals;
  View.Sum_Kind = c.kind;
  View.Plane_Section = c.plane;
  View.Plane_Angles = c.angles;
  View.Plane_Extent = c.extent;
  View.Plane_Offset = c.offset;
  View.Sum_Range = {0.5f, 0.5f};
}

TEST(MapSections, EqualLinearInterpolationOnThePeriodicGrid) {
  const auto reference = Read_Reference();
  ASSERT_EQ(reference.size(), std::size(Cases) + 1);  // and the text export's slice
  for (const auto& c : Cases) {
    Set_View(c);
    Compute_Map_Section();
    const Reference& r = reference.at(c.name);
    ASSERT_EQ(View.Section_Grid.n1, r.m1) << c.name;
    ASSERT_EQ(View.Section_Grid.n2, r.m2) << c.name;
    ASSERT_EQ(View.Section_Grid.values.size(), r.values.size());
    double worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < r.values.size(); ++i) {
      const double e = std::fabs(View.Section_Grid.values[i] - r.values[i]) / (1 + std::fabs(r.values[i]));
      if (e > worst) worst = e, at = i;
    }
    EXPECT_LT(worst, 2e-4) << c.name << " at " << at % r.m1 + 1 << ", " << at / r.m1 + 1 << ": "
                           << View.Section_Grid.values[at] << " against " << r.values[at];
  }
}

TEST(MapSections, FramesReadOutAndPlaneTurns) {
  // Direction 2 on a 10 x 20 x 30 grid: H runs over b, V over c, index 11 is x = 0.5.
  Init_Program_State();
  Init_Map_View();
  Input.Inp_Grid = {10, 20, 30};
  quellix::metrics::Set_Cell_From_Parameters({4, 5, 6}, {90, 90, 90}, Input.Inp_Cell);
  Map.Xlim = Map.Ylim = Map.Zlim = {0, 1};
  Allocate_Density_Arrays();
  for (int k = 1; k <= 30; ++k)
    for (int j = 1; j <= 20; ++j)
      for (int i = 1; i <= 10; ++i) Map.Rho(i, j, k) = static_cast<float>(i + 100 * j + 10000 * k);
  Build_Extended_Map();
  View.Section_Direction = 2;
  View.Section_Index = {11, 1, 1};
  Compute_Map_Section();
  EXPECT_EQ(View.Section_Grid.n1, 21);
  EXPECT_EQ(View.Section_Grid.n2, 31);
  EXPECT_FLOAT_EQ(View.Section_Step[2], 0.1f);
  // Layer 11 is the closing layer: x = 1, the same as x = 0.
  EXPECT_FLOAT_EQ(View.Section_Grid.values[0], Map.Rho(1, 1, 1));
  EXPECT_FLOAT_EQ(View.Section_Grid.values[3 + 21 * 4], Map.Rho(1, 4, 5));
  // The read-out between grid points of the section.
  const float mid = Value_At_Section_Point(0.5f * (3.0f / 20 + 4.0f / 20), 4.0f / 30);
  EXPECT_FLOAT_EQ(mid, 0.5f * (Map.Rho(1, 4, 5) + Map.Rho(1, 5, 5)));
  // A layer sum over positive values of a map of negative densities gives zeros.
  for (auto& v : Map.Rho_Ext.values) v = -std::fabs(v) - 1;
  View.Sum_Layers = true;
  View.Sum_Intervals[0] = {0.0f, 0.5f};
  View.Sum_Kind = Sum_Filter::Positive;
  Compute_Map_Section();
  for (float v : View.Section_Grid.values) ASSERT_EQ(v, 0.0f);
  // Turns of the plane frame go there and back.
  View.Plane_Angles = {37, -52};
  const Point3 c{1.5f, -2.0f, 0.75f};
  const Point3 back = Plane_Frame_To_Cartesian(Cartesian_To_Plane_Frame(c));
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(back[a], c[a], 1e-5);
  // A cell constant matrix turns a near-zero component to 0.
  const Point3 x = Cell_Cart_To_Frac(Cell_Frac_To_Cart({0.5f, 0.00001f, 1}));
  EXPECT_EQ(x[1], 0.0f);
}

TEST(MapSections, PointsOfNoNumberOrFarOffReadTheSectionsEdge) {
  // Found by fuzzing: a mapped region of almost no width gives a step of almost 0, and a cell
  // without a metric gives coordinates that are not numbers.
  Load_Reference_Map({5, 6, 7, 90, 90, 90});
  Map.Xlim = {0, 1e-40f};
  Compute_Map_Section();
  ASSERT_EQ(View.Section_Grid.n1, 9);
  const float edge = View.Section_Grid.values[View.Section_Grid.n1 - 1];
  EXPECT_EQ(Value_At_Section_Point(0.5f, 0), edge);
  EXPECT_EQ(Value_At_Section_Point(-0.5f, 0), View.Section_Grid.values[0]);
  Load_Reference_Map({5, 6, 7, 90, 90, 90});
  for (auto& row : Input.Inp_Cell.Orth_Cr_cel) row.fill(std::numeric_limits<float>::quiet_NaN());
  View.Plane_Section = true;
  View.Plane_Extent = {0, 1, 0, 1};
  Compute_Map_Section();
  EXPECT_EQ(std::ssize(View.Section_Grid.values), Plane_Points * Plane_Points);
}

TEST(MapSections, TheTextExportHoldsTheGridLayer) {
  const fs::path dir = quellix::testing_support::Fresh_Tool_Folder("lunmaris", "asc");
  Set_View(Cases[0]);
  View.Section_Direction = 3;  // z horizontal, x vertical, across y
  View.Section_Index = {1, 4, 1};
  State.Asc_File = (dir / "layer.asc").string();
  Input.Inp_Title = "Layer export";
  Write_Section_Ascii();
  ASSERT_FALSE(State.Error_Flag);
  std::ifstream in(State.Asc_File);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(line.rfind("Layer export", 0), 0u);
  std::getline(in, line);
  EXPECT_EQ(line, "CELL      5.00000     6.00000     7.00000    90.00000    90.00000    90.00000");
  const auto slice = Read_Reference().at("asc_d3_i4").values;
  ASSERT_EQ(slice.size(), 54u);
  int n = 0;
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 8; ++j) {
      ASSERT_TRUE(std::getline(in, line));
      ASSERT_EQ(line.size(), 38u);
      std::istringstream words(line);
      double z = 0, x = 0, value = 0;
      words >> z >> x >> value;
      EXPECT_NEAR(z, i / 5.0, 1e-4);
      EXPECT_NEAR(x, j / 8.0, 1e-4);
      // The numpy slice of the closed map at y index 4, in the file's order.
      EXPECT_NEAR(value, slice[n], 5e-4);
      ++n;
    }
  EXPECT_EQ(n, 54);
  EXPECT_FALSE(std::getline(in, line));
}

}  // namespace
