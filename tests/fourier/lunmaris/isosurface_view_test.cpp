// The isosurface view's model: the bond list and its faults, the turns, the depth colours, the
// groups of the mesh and the surface of a map centred with its window.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "density_map.h"
#include "densitymaps/isosurface_cube_table.h"
#include "isosurface_view.h"
#include "spacegroups/set_spacegroup.h"
#include "../../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using namespace lunmaris;

// A P 1 cell of 10 angstrom with four atoms, and the bond-list file `text` as code.enl.
void Bond_Fixture(const std::string& text) {
  Hooks = Lunmaris_Hooks{};
  Init_Program_State();
  Init_Map_View();
  Last_Message.clear();
  quellix::metrics::Set_Cell_From_Parameters({10, 10, 10}, {90, 90, 90}, Input.Inp_Cell);
  quellix::spacegroups::Set_SpaceGroup("P -1", Map.Map_SpG);
  quellix::atoms::Allocate_Atom_List(4, Input.Inp_Atoms);
  const std::array<std::array<float, 3>, 4> x{
      {{0.1f, 0.1f, 0.1f}, {0.2f, 0.1f, 0.3f}, {0.4f, 0.2f, 0.5f}, {0.3f, 0.3f, 0.3f}}};
  for (int i = 0; i < 4; ++i) Input.Inp_Atoms.Atom[i].X = x[i];
  Input.Inp_Atoms.Natoms = 4;
  const fs::path dir = quellix::testing_support::Fresh_Tool_Folder("lunmaris", "bonds");
  State.Code_Name = (dir / "code").string();
  std::ofstream(State.Code_Name + ".enl") << text;
}

TEST(BondList, ReadsCentresAndDrawsEachBondFromItsLowerEnd) {
  Bond_Fixture("! atom operator count neighbours\n1 1 1 2\n2 1 2 1 3\n3 2 1 2\n");
  Load_Bond_List();
  ASSERT_TRUE(Bonds.Bond_List_Loaded);
  EXPECT_EQ(Last_Message, "");
  ASSERT_EQ(Bonds.Bond_Count, 3);
  // Entry 3 is atom 3 under the inversion: (-0.4, -0.2, -0.5).
  EXPECT_FLOAT_EQ(Bonds.Bond_Frac[2][0], -0.4f);
  EXPECT_FLOAT_EQ(Bonds.Bond_Centre[0], (1 + 2 - 4) / 3.0f);
  EXPECT_FLOAT_EQ(Bonds.Bond_Centre[2], (1 + 3 - 5) / 3.0f);
  float sum = 0;
  for (const auto& p : Bonds.Bond_Points) sum += p[1];
  EXPECT_NEAR(sum, 0, 1e-5);
  // x runs from -4 to 2 before centring; the window is 20 % wider on each side.
  const float xmin = -4 - Bonds.Bond_Centre[0], xmax = 2 - Bonds.Bond_Centre[0];
  EXPECT_NEAR(View.Plot_Window[0], xmin - 0.2f * (xmax - xmin), 1e-4);
  EXPECT_NEAR(View.Plot_Window[1], xmax + 0.2f * (xmax - xmin), 1e-4);
  // z: entry 3 lowest (-5), then 1 (1), then 2 (3). A bond listed from both ends is drawn once.
  std::vector<std::pair<int, int>> lines;
  Walk_Bond_Lines([&](int from, int to) { lines.emplace_back(from, to); });
  EXPECT_EQ(lines, (std::vector<std::pair<int, int>>{{3, 2}, {1, 2}}));
}

TEST(BondList, LinesThatDoNotFitAreSkippedWithAMessage) {
  struct Case {
    const char* text;
    int kept;             // entries with an atom
    const char* skipped;  // line numbers in the message, "" for none
  };
  const Case cases[] = {
      // no comment line: the fourth entry has no place
      {"1 1 0\n2 1 0\n3 1 0\n4 1 0\n", 3, " 4"},
      {"!\n1 1 11 1 1 1 1 1 1 1 1 1 1 1\n2 1 1 1\n", 1, " 2"},
      {"!\n9 1 0\n2 1 0\n", 1, " 2"},         // atom outside the list
      {"!\n1 3 0\n2 1 0\n", 1, " 2"},         // operator outside the group's two
      {"!\n1 1 1 5\n2 1 0\n", 1, " 2"},       // neighbour outside the entries
      {"!\n1 1 2 2\n2 1 0\n", 1, " 2"},       // fewer neighbours than counted
      {"!\n1 1\n2 1 0\n", 1, " 2"},           // too few numbers
      {"!\n! two comments\n1 1 0\n", 1, ""},  // an empty place at the end, no fault
  };
  for (const auto& c : cases) {
    Bond_Fixture(c.text);
    Load_Bond_List();
    ASSERT_TRUE(Bonds.Bond_List_Loaded) << c.text;
    int kept = 0;
    for (const auto& links : Bonds.Bond_Links) kept += links[0] != 0;
    EXPECT_EQ(kept, c.kept) << c.text;
    if (*c.skipped) {
      EXPECT_NE(Last_Message.find(std::string("skipped")), std::string::npos) << c.text;
      EXPECT_EQ(Last_Message.substr(Last_Message.rfind(':') + 1), c.skipped) << c.text;
    } else {
      EXPECT_EQ(Last_Message, "") << c.text;
    }
    std::vector<std::pair<int, int>> lines;
    Walk_Bond_Lines([&](int from, int to) { lines.emplace_back(from, to); });
    for (const auto& [from, to] : lines) EXPECT_NE(Bonds.Bond_Links[to - 1][0], 0) << c.text;
  }
  // A file of one line keeps the list read before.
  Bond_Fixture("!\n1 1 0\n2 1 0\n");
  Load_Bond_List();
  std::ofstream(State.Code_Name + ".enl") << "! only\n";
  Load_Bond_List();
  EXPECT_EQ(Bonds.Bond_Count, 2);
}

TEST(IsosurfaceView, TurnsColoursAndGroups) {
  const Point3 a = Turn_About_Z({1, 0, 0}, 90);
  EXPECT_NEAR(a[0], 0, 1e-6);
  EXPECT_NEAR(a[1], -1, 1e-6);
  const Point3 b = Turn_About_X({0, 1, 0}, 90);
  EXPECT_NEAR(b[1], 0, 1e-6);
  EXPECT_NEAR(b[2], -1, 1e-6);
  const Point3 c = Turn_About_Y({1, 0, 0}, 90);
  EXPECT_NEAR(c[0], 0, 1e-6);
  EXPECT_NEAR(c[2], 1, 1e-6);
  EXPECT_EQ(Depth_Colour(-2, -2, 2), 95);
  EXPECT_EQ(Depth_Colour(0, -2, 2), 89);
  EXPECT_EQ(Depth_Colour(2, -2, 2), 83);
  EXPECT_EQ(Depth_Colour(1, 1, 1), 95);
  // A quadrilateral takes four points, a point of code 0 is passed over alone, a group cut
  // short by the count is not drawn.
  View.Isosurface_Points.assign(20, {0, 0, 0, 0});
  const int codes[] = {2, 2, 2, 2, 0, 1, 1, 1, 4, 4};
  for (int i = 0; i < 10; ++i) View.Isosurface_Points[i][3] = static_cast<float>(codes[i]);
  View.Isosurface_Count = 10;
  std::vector<std::array<int, 3>> groups;
  Walk_Isosurface_Groups([&](int code, int first, int n) { groups.push_back({code, first, n}); });
  EXPECT_EQ(groups, (std::vector<std::array<int, 3>>{{2, 0, 4}, {1, 5, 3}}));
}

// A quadrilateral of the cube table given as a triangle and its fourth vertex (kind 5, and the
// last four points of kind 6) is drawn along its outline: over every such entry, the pieces'
// outlines run once along each segment of the surface's loop in the cube (two points on a common
// face: a coordinate 0 or 1 they share) and twice along the one diagonal the pieces share, never
// across the loop.
TEST(IsosurfaceView, QuadrilateralsOfTheCubeTableAreDrawnAlongTheirOutline) {
  namespace dm = quellix::densitymaps;
  dm::Fill_Isosurface_Cube_Table();
  const auto on_one_face = [](const std::array<float, 3>& p, const std::array<float, 3>& q) {
    for (int a = 0; a < 3; ++a)
      if (p[a] == q[a] && (p[a] == 0.0f || p[a] == 1.0f)) return true;
    return false;
  };
  int quadrilaterals = 0;
  for (int code = 0; code < 256; ++code) {
    const dm::Isosurface_Cube_Entry& entry = dm::Isosurface_Cube_Table[code];
    const int groups = entry[0], kind = entry[1];
    if (kind != 5 && kind != 6) continue;
    SCOPED_TRACE(code);
    const int points = dm::Isosurface_Group_Points(kind);
    View.Isosurface_Points.assign(static_cast<std::size_t>(groups * points), {0, 0, 0, 0});
    for (int i = 0; i < groups * points; ++i) {
      const auto m = dm::Get_Cube_Edge_Midpoint(entry[2 + i]);
      View.Isosurface_Points[i] = {m[0], m[1], m[2], static_cast<float>(kind)};
    }
    // Each segment drawn, by the cube edges of its ends, and how often.
    std::map<std::pair<int, int>, int> drawn;
    const auto draw = [&](int i, int j) {
      const int a = entry[2 + i], b = entry[2 + j];
      ++drawn[{std::min(a, b), std::max(a, b)}];
    };
    for (int g = 0; g < groups; ++g) {
      int first = g * points;
      if (kind == 6) {
        draw(first, first + 1), draw(first + 1, first + 2), draw(first + 2, first);
        first += 3;
      }
      const std::array<int, 4> o = Quadrilateral_Outline(first);
      for (int k = 0; k < 4; ++k) draw(o[k], o[(k + 1) % 4]);
      ++quadrilaterals;
    }
    int shared = 0, loop = 0;
    for (const auto& [edges, times] : drawn) {
      const auto p = dm::Get_Cube_Edge_Midpoint(edges.first), q = dm::Get_Cube_Edge_Midpoint(edges.second);
      if (times == 2) ++shared;
      else if (times == 1 && on_one_face(p, q)) ++loop;
      else ADD_FAILURE() << "segment " << edges.first << "-" << edges.second << " drawn " << times << " times";
    }
    EXPECT_EQ(shared, 1);
    EXPECT_EQ(loop, kind == 5 ? 6 : 5);
  }
  EXPECT_GE(quadrilaterals, 8);
}

TEST(IsosurfaceView, SurfaceOfAMapIsCentredInItsWindow) {
  Init_Program_State();
  Init_Map_View();
  Bonds.Bond_List_Loaded = false;
  quellix::metrics::Set_Cell_From_Parameters({6, 6, 6}, {90, 90, 90}, Input.Inp_Cell);
  Input.Inp_Grid = {12, 12, 12};
  Map.Xlim = Map.Ylim = Map.Zlim = {0, 1};
  Allocate_Density_Arrays();
  // A Gaussian blob at (0.5, 0.5, 0.75).
  for (int k = 1; k <= 12; ++k)
    for (int j = 1; j <= 12; ++j)
      for (int i = 1; i <= 12; ++i) {
        const float dx = (i - 1) / 12.0f - 0.5f, dy = (j - 1) / 12.0f - 0.5f, dz = (k - 1) / 12.0f - 0.75f;
        Map.Rho(i, j, k) = 10 * std::exp(-40 * (dx * dx + dy * dy + dz * dz));
      }
  Build_Extended_Map();
  Map.Rho_Ave = 0;
  Map.Rho_Sigma = 1;
  View.Sigma_Level = 5;
  Compute_Isosurface();
  ASSERT_GT(View.Isosurface_Count, 20);
  Point3 mean{};
  for (int i = 0; i < View.Isosurface_Count; ++i)
    for (int a = 0; a < 3; ++a) mean[a] += View.Isosurface_Points[i][a] / View.Isosurface_Count;
  for (float m : mean) EXPECT_NEAR(m, 0, 1e-3);
  const auto limits = Isosurface_Depth_Limits();
  EXPECT_LT(limits[0], 0);
  EXPECT_GT(limits[1], 0);
  // The blob's radius at level 5 is sqrt(ln 2 / 40) of the cell, 0.79 angstrom: the window spans
  // the counted points, 20 % wider, not the unused slots at the origin.
  const float r = 6 * std::sqrt(std::log(2.0f) / 40);
  EXPECT_NEAR(View.Plot_Window[1], 1.4f * r, 0.25f);
  EXPECT_NEAR(View.Plot_Window[0], -1.4f * r, 0.25f);
  // A level above the map's maximum gives no surface and a window that is not flat.
  View.Sigma_Level = 50;
  View.Plot_Window = {0, 0, 0, 0};
  Compute_Isosurface();
  EXPECT_EQ(View.Isosurface_Count, 0);
  EXPECT_GT(View.Plot_Window[1] - View.Plot_Window[0], 0);
  EXPECT_GT(View.Plot_Window[3] - View.Plot_Window[2], 0);
  EXPECT_EQ(Isosurface_Depth_Limits(), (std::array<float, 2>{0, 0}));
}

}  // namespace
