// The c* plane plots of a monoclinic and a triclinic input against positions computed with numpy
// from gemmi's reciprocal cell and absences from gemmi's space-group operations
// (tools/gen_kemlor_plane_reference.py): the plot scale, a dot at every allowed node's pixel and
// none at the absent ones, and a click at a node's pixel reporting its hkl.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics_units.h"
#include "kemlor_main_window.h"
#include "kemlor_resources.h"
#include "kit_types.h"
#include "plane_plot.h"
#include "testing.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Checks the drawn c* plane and the intensity discs against reference text files by driving the
// real window with a script. Each test starts the kit, opens the window, queues steps and then
// enters Run_Event_Loop, where a menu choice, the file answer and the reading of pixels follow one
// another. The steps store their findings in locals captured by reference, which must outlive the
// loop. The last step chooses Cmd_Exit to end the loop, and the findings are compared only after
// the kit is closed, so pixels and status text have to be read inside the steps.
struct Node {
  int H, K, L;
  double X, Y;
  bool Absent;
};

// Each line that is neither empty nor a '#' comment becomes one node. Only a last field of 1 marks
// a node absent, so a line without that field counts as allowed. A file that cannot be opened
// gives an empty list, which the size check in the test catches.
std::vector<Node> Reference(const std::string& file) {
  std::ifstream in(file);
  std::vector<Node> nodes;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Node n{};
    int absent = 0;
    s >> n.H >> n.K >> n.L >> n.X >> n.Y >> absent;
    n.Absent = absent == 1;
    nodes.push_back(n);
  }
  return nodes;
}

// Pixel rows grow downwards while y grows upwards, so y is subtracted: Y1 is the row of y = 0, and
// -X0 is the column of x = 0.
struct Mapping {
  double Scale = 0, X0 = 0, Y1 = 0;  // pixel = (x s - X0, Y1 - y s)
};

// The plot's fit of the reference nodes into a width x height area: 90 % of the tighter side,
// centred, one unit a pixel.
Mapping Fit(const std::vector<Node>& nodes, int width, int height) {
  // The start values lie outside the expected coordinates, so the first node sets all four bounds.
  // The nodes must differ in both x and y, because the extents are divisors below.
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (const Node& n : nodes) {
    xmin = std::min(xmin, n.X), xmax = std::max(xmax, n.X);
    ymin = std::min(ymin, n.Y), ymax = std::max(ymax, n.Y);
  }
  Mapping m;
  // For x from -2 to 2 and y from -1 to 1 in 400 x 300 pixels the scale is min(360 / 4, 270 / 2) =
  // 90. X0 is then -180 - 20 = -200 and Y1 is 90 + 60 = 150, so x runs from column 20 to 380 and y
  // = 1 falls on row 60.
  m.Scale = std::min(0.9 * width / (xmax - xmin), 0.9 * height / (ymax - ymin));
  m.X0 = xmin * m.Scale - (width - (xmax - xmin) * m.Scale) / 2;
  m.Y1 = ymax * m.Scale + (height - (ymax - ymin) * m.Scale) / 2;
  return m;
}

// Whether a lit pixel lies within one pixel of the reference position.
bool Lit_Near(double px, double py) {
  // The block of nine pixels absorbs rounding differences between the computed position and the
  // drawn dot. Any value above 0 counts as lit, whatever the colour.
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (kt::Pixel(0, static_cast<int>(std::lround(px)) + dx, static_cast<int>(std::lround(py)) + dy) > 0) return true;
  return false;
}

TEST(Kemlor_Oracle, PlanePlotsMatchNumpyPositionsAndGemmiAbsences) {
  struct Input {
    std::string Code, Source;
    int Absent_Count;
  };
  // The six absent nodes of the monoclinic plane give the stray-dot check something to catch; the
  // triclinic plane has none, so each of its nodes must show a dot.
  const Input inputs[] = {{"mono", TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", 6},
                          {"tri", TARNVALE_SOURCE_DIR "/tests/data/reciprocal/tri.xtd", 0}};
  for (const Input& input : inputs) {
    const std::vector<Node> nodes = Reference(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/" + input.Code + "_c_plane.txt");
    ASSERT_GT(nodes.size(), 50u);
    EXPECT_EQ(std::count_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.Absent; }), input.Absent_Count);
    // The process id keeps parallel runs apart, and the folder is emptied first because copy_file
    // fails when its target already exists.
    const fs::path root = fs::temp_directory_path() / ("kemlor_oracle_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy_file(input.Source, root / (input.Code + ".xtd"));
    // The working directory is put back before root is deleted, so a change of directory during
    // the run cannot leave the process in a removed folder.
    const fs::path saved = fs::current_path();
    kit::Kit_Init();
    Open_Viewer_Window();
    int plane_nodes = 0, missing_dots = 0, stray_dots = 0;
    double scale = 0, expected_scale = 0;
    std::string picked, expected_pick;
    kt::Script_Begin();
    kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
    kt::Script_Step([&] { kt::Answer_File((root / (input.Code + ".xtd")).string()); });
    kt::Script_Step([&] {
      plane_nodes = Viewer_Model.Plane_Reflections.Nref;
      kit::Window_Select(0);
      const Mapping map = Fit(nodes, kit::Window_Info(1), kit::Window_Info(2));
      scale = Plane_Plot.Plot_Scale;
      expected_scale = map.Scale;
      for (const Node& n : nodes) {
        const double px = n.X * map.Scale - map.X0, py = map.Y1 - n.Y * map.Scale;
        const bool lit = Lit_Near(px, py);
        if (!n.Absent && !lit) ++missing_dots;
        if (n.Absent && lit) ++stray_dots;
      }
      // A click on the reference pixel of the first allowed node of the list with k not 0.
      const auto pick = std::find_if(nodes.begin(), nodes.end(), [](const Node& n) { return !n.Absent && n.K != 0; });
      const int px = static_cast<int>(std::lround(pick->X * map.Scale - map.X0));
      const int py = static_cast<int>(std::lround(map.Y1 - pick->Y * map.Scale));
      // Two blanks part the indices, the same layout as the status text it is compared with.
      expected_pick = std::to_string(pick->H) + "  " + std::to_string(pick->K) + "  " + std::to_string(pick->L);
      kt::Mouse_Press(0, px, py, kit::Left_Button);
      kt::Mouse_Release(0, px, py, kit::Left_Button);
    });
    // The status part is read in a step of its own, after the press and release of the step
    // before.
    kt::Script_Step([&] {
      picked = kit::Status_Bar_Get(6);
      kt::Choose_Menu(0, Cmd_Exit);
    });
    Run_Event_Loop();
    kt::Script_End();
    kit::Kit_Close();
    fs::current_path(saved);
    fs::remove_all(root);
    EXPECT_EQ(plane_nodes, static_cast<int>(nodes.size())) << input.Code;
    EXPECT_NEAR(scale, expected_scale, 1e-3 * expected_scale) << input.Code;
    EXPECT_EQ(missing_dots, 0) << input.Code;
    EXPECT_EQ(stray_dots, 0) << input.Code;
    EXPECT_EQ(picked, expected_pick) << input.Code;
  }
}

// The I_Obs discs of the hk0 layer of observed reflections: at each node a disc in the colour of
// the class numpy computes (tools/gen_kemlor_intensity_reference.py), of radius class / 36 of the
// symbol size.
TEST(Kemlor_Oracle, IntensityDiscsFallInTheClassesNumpyComputes) {
  struct Row {
    int H, K, L, Class;
  };
  std::vector<Row> rows;
  {
    std::ifstream in(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/mono_obs_classes.txt");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      Row r{};
      s >> r.H >> r.K >> r.L >> r.Class;
      rows.push_back(r);
    }
  }
  // A missing or shortened class file stops the test here, before a window is opened.
  ASSERT_EQ(rows.size(), 44u);
  const fs::path root = fs::temp_directory_path() / ("kemlor_discs_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  {
    std::ifstream in(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd");
    std::ofstream out(root / "obs.xtd");
    // The appended line names the reflection file without a directory, which is why mono_obs.hkl
    // is copied next to obs.xtd.
    out << in.rdbuf() << "HKLFIL mono_obs.hkl\n";
  }
  fs::copy_file(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/mono_obs.hkl", root / "mono_obs.hkl");
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  int checked = 0, wrong_colour = 0, wrong_radius = 0;
  std::string first_problem;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File((root / "obs.xtd").string()); });
  kt::Script_Step([&] {
    const auto& m = Viewer_Model;
    const double s = Plane_Plot.Plot_Scale;
    for (const Row& r : rows) {
      int node = -1;
      for (int i = 0; i < m.Plane_Reflections.Nref && node < 0; ++i)
        if (m.Plane_Reflections.Ref[i].H == quellix::Vec3i{r.H, r.K, r.L}) node = i;
      // A row without a node in the plane is passed over here but still fails the test, since
      // checked then stays below 44.
      if (node < 0) continue;
      int px = 0, py = 0;
      kit::Window_Select(0);
      kit::Units_To_Pixels(m.Plane_Coords[node][0] * s, m.Plane_Coords[node][1] * s, px, py);
      // Classes count from 1 and the colour table from 0.
      const int colour = Plane_Plot.Intensity_Colours[static_cast<std::size_t>(r.Class - 1)];
      ++checked;
      if (kt::Pixel(0, px, py) != colour) {
        ++wrong_colour;
        if (first_problem.empty()) first_problem = "colour at " + std::to_string(r.H) + " " + std::to_string(r.K);
        // The radius is measured by following the expected colour, so it means nothing when the
        // centre already has another one.
        continue;
      }
      // Counts the pixels of the disc's colour to the right of its centre; the limit of 200 ends
      // the walk if the colour never changes.
      int reach = 0;
      while (reach < 200 && kt::Pixel(0, px + reach + 1, py) == colour) ++reach;
      // With a symbol size of 0.2, a scale of 100 and class 18 the radius is 18 x 0.2 / 36 x 100 =
      // 10 pixels, and a reach of 9 to 11 passes.
      const double radius = r.Class * Plane_Plot.Symbol_Size / 36.0 * s;
      if (std::fabs(reach - radius) > 1.5) {
        ++wrong_radius;
        if (first_problem.empty())
          first_problem = "radius at " + std::to_string(r.H) + " " + std::to_string(r.K) + ": " + std::to_string(reach) +
                          " for " + std::to_string(radius);
      }
    }
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  fs::remove_all(root);
  EXPECT_EQ(checked, 44);
  EXPECT_EQ(wrong_colour, 0) << first_problem;
  EXPECT_EQ(wrong_radius, 0) << first_problem;
}

}  // namespace
}  // namespace reciprocal::window
