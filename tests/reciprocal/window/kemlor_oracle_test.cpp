// The c* plane plots of a monoclinic and a triclinic input against positions computed with numpy
// from gemmi's reciprocal cell and absences from gemmi's space-group operations
// (scripts/reference/gen_kemlor_plane_reference.py): the plot scale, a dot at every allowed node's pixel and
// none at the absent ones, and a click at a node's pixel reporting its hkl; the PostScript export
// rendered by Ghostscript with its dots at the same places; the intensity discs of observed,
// calculated and difference values in the classes numpy computes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/netpbm_image.h"
#include "graphics_units.h"
#include "kemlor_main_window.h"
#include "kemlor_resources.h"
#include "kit_types.h"
#include "menus.h"
#include "plane_plot.h"
#include "testing.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

struct Node {
  int H, K, L;
  double X, Y;
  bool Absent;
};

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

struct Mapping {
  double Scale = 0, X0 = 0, Y1 = 0;  // pixel = (x s - X0, Y1 - y s)
};

// The plot's fit of the reference nodes into a width x height area: 90 % of the tighter side,
// centred, one unit a pixel.
Mapping Fit(const std::vector<Node>& nodes, int width, int height) {
  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (const Node& n : nodes) {
    xmin = std::min(xmin, n.X), xmax = std::max(xmax, n.X);
    ymin = std::min(ymin, n.Y), ymax = std::max(ymax, n.Y);
  }
  Mapping m;
  m.Scale = std::min(0.9 * width / (xmax - xmin), 0.9 * height / (ymax - ymin));
  m.X0 = xmin * m.Scale - (width - (xmax - xmin) * m.Scale) / 2;
  m.Y1 = ymax * m.Scale + (height - (ymax - ymin) * m.Scale) / 2;
  return m;
}

// Whether a lit pixel lies within one pixel of the reference position.
bool Lit_Near(double px, double py) {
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
  const Input inputs[] = {{"mono", TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", 6},
                          {"tri", TARNVALE_SOURCE_DIR "/tests/data/reciprocal/tri.xtd", 0}};
  for (const Input& input : inputs) {
    const std::vector<Node> nodes =
        Reference(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/" + input.Code + "_c_plane.txt");
    ASSERT_GT(nodes.size(), 50u);
    EXPECT_EQ(std::count_if(nodes.begin(), nodes.end(), [](const Node& n) { return n.Absent; }), input.Absent_Count);
    const fs::path root = fs::temp_directory_path() / ("kemlor_oracle_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy_file(input.Source, root / (input.Code + ".xtd"));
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
      expected_pick = std::to_string(pick->H) + "  " + std::to_string(pick->K) + "  " + std::to_string(pick->L);
      kt::Mouse_Press(0, px, py, kit::Left_Button);
      kt::Mouse_Release(0, px, py, kit::Left_Button);
    });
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

// The layer l = 2 of the monoclinic c* view (two layers up from the plane shown at opening) holds
// the nodes of that layer against gemmi's cell and absences (scripts/reference/
// gen_kemlor_plane_reference.py): every hk2 node with d >= d_min, (0 0 2) and the nodes near the
// rim such as (-5 0 2) at 1.0195 angstrom among them, each at the place of h a* + k b* on the net
// of the zero layer, with a dot at every allowed node's pixel and none at the absent ones.
TEST(Kemlor_Oracle, AnUpperLayerDrawsTheNodesOfTheLayerItself) {
  const std::vector<Node> zero = Reference(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/mono_c_plane.txt");
  const std::vector<Node> nodes = Reference(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/mono_c_layer2.txt");
  ASSERT_GT(nodes.size(), 50u);
  const auto has = [&](int h, int k) {
    return std::any_of(nodes.begin(), nodes.end(), [&](const Node& n) { return n.H == h && n.K == k && !n.Absent; });
  };
  ASSERT_TRUE(has(0, 0) && has(-5, 0));
  const fs::path root = fs::temp_directory_path() / ("kemlor_layer_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", root / "mono.xtd");
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  int layer = -1, missing_dots = 0, stray_dots = 0, unmatched = 0, plane_nodes = 0;
  std::string label;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File((root / "mono.xtd").string()); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Layer_Up); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Layer_Up); });
  kt::Script_Step([&] {
    layer = Viewer_Model.Current_Layer[2];
    label = Plane_Plot.Last_Label;
    plane_nodes = Viewer_Model.Plane_Reflections.Nref;
    for (const Node& n : nodes) {
      const auto& ref = Viewer_Model.Plane_Reflections.Ref;
      const bool found = std::any_of(ref.begin(), ref.begin() + plane_nodes, [&](const auto& r) {
        return r.H == quellix::Vec3i{n.H, n.K, n.L};
      });
      if (!found) ++unmatched;
    }
    // The units stay those the zero layer was fitted with.
    kit::Window_Select(0);
    const Mapping map = Fit(zero, kit::Window_Info(1), kit::Window_Info(2));
    for (const Node& n : nodes) {
      if (n.H == 0 && n.K == 0) continue;  // under the origin's cross
      const bool lit = Lit_Near(n.X * map.Scale - map.X0, map.Y1 - n.Y * map.Scale);
      if (!n.Absent && !lit) ++missing_dots;
      if (n.Absent && lit) ++stray_dots;
    }
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  fs::remove_all(root);
  EXPECT_EQ(layer, 2);
  EXPECT_EQ(label, "L= 2");
  EXPECT_EQ(plane_nodes, static_cast<int>(nodes.size()));
  EXPECT_EQ(unmatched, 0);
  EXPECT_EQ(missing_dots, 0);
  EXPECT_EQ(stray_dots, 0);
}

// A grey page rendered by Ghostscript, rows from the top of the page.
struct Grey_Page {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Pixels;
  int At(int x, int y) const {
    if (x < 0 || y < 0 || x >= Width || y >= Height) return 255;
    return Pixels[static_cast<std::size_t>(y) * Width + x];
  }
};

// Ghostscript renders a PostScript file at a resolution in dots per inch, the page cropped to the
// file's bounding box; an empty page when it fails.
Grey_Page Render_With_Ghostscript(const fs::path& ps, int dpi) {
  const std::string resolution = "-r" + std::to_string(dpi);
  const fs::path pgm = fs::path(ps).replace_extension(".pgm");
  const std::string output = "-sOutputFile=" + pgm.string(), input = ps.string();
  const pid_t gs = fork();
  if (gs < 0) return {};
  if (gs == 0) {
    execl("/usr/bin/gs", "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pgmraw",
          resolution.c_str(), output.c_str(), input.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(gs, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  quellix::testing_support::Netpbm_Image image = quellix::testing_support::Read_Netpbm(pgm);
  if (image.Magic != "P5") return {};
  Grey_Page page;
  page.Width = image.Width;
  page.Height = image.Height;
  page.Pixels = std::move(image.Pixels);
  return page;
}

// The page transform of the export, read from the file: the bounding box's height and the extent
// (in points) of the white sheet the drawing area fills.
struct Page_Transform {
  double Box_Height = 0, Sheet_Width = 0, Sheet_Height = 0;
};

Page_Transform Read_Page_Transform(const fs::path& ps) {
  std::ifstream in(ps);
  Page_Transform t;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string first;
    s >> first;
    if (first == "%%BoundingBox:") {
      double x0 = 0, y0 = 0, x1 = 0;
      s >> x0 >> y0 >> x1 >> t.Box_Height;
    } else if (const auto fill = line.find(" rectfill"); fill != std::string::npos && t.Sheet_Width == 0) {
      // "... 0 0 w h rectfill": the last two numbers before the operator.
      std::istringstream r(line.substr(0, fill));
      std::vector<std::string> words;
      for (std::string w; r >> w;) words.push_back(w);
      if (words.size() >= 2) {
        t.Sheet_Width = std::stod(words[words.size() - 2]);
        t.Sheet_Height = std::stod(words.back());
      }
    }
  }
  return t;
}

// The c* plane exported as PostScript and rendered by Ghostscript at 192 dots per inch (two dots a
// screen pixel): at the numpy position of every allowed node, taken from the screen's pixels to
// the page through the transform the file states, the centre of a dark dot within one dot of the
// page (half a screen pixel); at the absent nodes a white page.
TEST(Kemlor_Oracle, PostScriptExportShowsTheDotsAtTheNumpyPositions) {
  constexpr int dpi = 192;
  struct Input {
    std::string Code, Source;
  };
  const Input inputs[] = {{"mono", TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd"},
                          {"tri", TARNVALE_SOURCE_DIR "/tests/data/reciprocal/tri.xtd"}};
  for (const Input& input : inputs) {
    const std::vector<Node> nodes =
        Reference(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/" + input.Code + "_c_plane.txt");
    ASSERT_GT(nodes.size(), 50u);
    const fs::path root = fs::temp_directory_path() / ("kemlor_ps_oracle_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy_file(input.Source, root / (input.Code + ".xtd"));
    const fs::path saved = fs::current_path();
    kit::Kit_Init();
    Open_Viewer_Window();
    int width = 0, height = 0;
    kt::Script_Begin();
    kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
    kt::Script_Step([&] { kt::Answer_File((root / (input.Code + ".xtd")).string()); });
    // The intensity discs of the generated reflections would cover the dots: that layer off.
    kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Observed); });
    kt::Script_Step([&] {
      kit::Window_Select(0);
      width = kit::Window_Info(1);
      height = kit::Window_Info(2);
      kt::Choose_Menu(0, Cmd_Export_PostScript);
    });
    kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Exit); });
    Run_Event_Loop();
    kt::Script_End();
    kit::Kit_Close();
    fs::current_path(saved);
    const fs::path ps = root / (input.Code + ".ps");
    ASSERT_TRUE(fs::exists(ps)) << input.Code;
    const Page_Transform t = Read_Page_Transform(ps);
    ASSERT_GT(width, 100);
    EXPECT_NEAR(t.Sheet_Width, 0.75 * width, 0.01) << "three quarters of a point a pixel";
    EXPECT_NEAR(t.Sheet_Height, 0.75 * height, 0.01);
    EXPECT_EQ(t.Box_Height, std::ceil(t.Sheet_Height));
    const Grey_Page page = Render_With_Ghostscript(ps, dpi);
    ASSERT_GT(page.Width, 0) << input.Code;
    EXPECT_NEAR(page.Height, t.Box_Height * dpi / 72.0, 1.0);
    const Mapping map = Fit(nodes, width, height);
    int missing = 0, misplaced = 0, stray = 0;
    std::string first_problem;
    for (const Node& n : nodes) {
      // Screen pixel, page point (y up), page dot (y down).
      const double sx = n.X * map.Scale - map.X0, sy = map.Y1 - n.Y * map.Scale;
      const double x_pt = sx / width * t.Sheet_Width, y_pt = (1.0 - sy / height) * t.Sheet_Height;
      const double gx = x_pt * dpi / 72.0, gy = (t.Box_Height - y_pt) * dpi / 72.0;
      // Dark dots of the page within three dots (a screen pixel and a half) of the reference.
      double sum_x = 0, sum_y = 0;
      int dark = 0;
      for (int y = static_cast<int>(gy) - 3; y <= static_cast<int>(gy) + 3; ++y)
        for (int x = static_cast<int>(gx) - 3; x <= static_cast<int>(gx) + 3; ++x)
          if (page.At(x, y) < 128) {
            sum_x += x + 0.5, sum_y += y + 0.5;
            ++dark;
          }
      const std::string where = std::to_string(n.H) + " " + std::to_string(n.K) + " " + std::to_string(n.L);
      if (n.Absent) {
        if (dark > 0) {
          ++stray;
          if (first_problem.empty()) first_problem = "a dot at the absent " + where;
        }
        continue;
      }
      if (dark == 0) {
        ++missing;
        if (first_problem.empty()) first_problem = "no dot at " + where;
        continue;
      }
      const double off = std::hypot(sum_x / dark - gx, sum_y / dark - gy);
      if (off > 1.0) {
        ++misplaced;
        if (first_problem.empty()) first_problem = "the dot of " + where + " " + std::to_string(off) + " dots away";
      }
    }
    fs::remove_all(root);
    EXPECT_EQ(missing, 0) << input.Code << ": " << first_problem;
    EXPECT_EQ(misplaced, 0) << input.Code << ": " << first_problem;
    EXPECT_EQ(stray, 0) << input.Code << ": " << first_problem;
  }
}

struct Class_Row {
  int H, K, L, Class;
};

// The rows of a class reference file, with the class of the given column after h k l (from 1).
std::vector<Class_Row> Class_Rows(const std::string& file, int column) {
  std::ifstream in(file);
  std::vector<Class_Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Class_Row r{};
    s >> r.H >> r.K >> r.L;
    for (int c = 0; c < column; ++c) s >> r.Class;
    rows.push_back(r);
  }
  return rows;
}

struct Disc_Findings {
  int Checked = 0, Wrong_Colour = 0, Wrong_Radius = 0;
  std::string First_Problem;
};

// At the plane node of each row, on the screen: a disc in the colour of the row's class, of
// radius class / 36 of the symbol size.
Disc_Findings Find_Discs(const std::vector<Class_Row>& rows) {
  const auto& m = Viewer_Model;
  const double s = Plane_Plot.Plot_Scale;
  Disc_Findings f;
  for (const Class_Row& r : rows) {
    int node = -1;
    for (int i = 0; i < m.Plane_Reflections.Nref && node < 0; ++i)
      if (m.Plane_Reflections.Ref[i].H == quellix::Vec3i{r.H, r.K, r.L}) node = i;
    if (node < 0) continue;
    int px = 0, py = 0;
    kit::Window_Select(0);
    kit::Units_To_Pixels(m.Plane_Coords[node][0] * s, m.Plane_Coords[node][1] * s, px, py);
    const int colour = Plane_Plot.Intensity_Colours[r.Class - 1];
    ++f.Checked;
    if (kt::Pixel(0, px, py) != colour) {
      ++f.Wrong_Colour;
      if (f.First_Problem.empty()) f.First_Problem = "colour at " + std::to_string(r.H) + " " + std::to_string(r.K);
      continue;
    }
    int reach = 0;
    while (reach < 200 && kt::Pixel(0, px + reach + 1, py) == colour) ++reach;
    const double radius = r.Class * Plane_Plot.Symbol_Size / 36.0 * s;
    if (std::fabs(reach - radius) > 1.5) {
      ++f.Wrong_Radius;
      if (f.First_Problem.empty())
        f.First_Problem = "radius at " + std::to_string(r.H) + " " + std::to_string(r.K) + ": " +
                          std::to_string(reach) + " for " + std::to_string(radius);
    }
  }
  return f;
}

// A folder holding the monoclinic input with the given observed reflections as its HKLFIL.
fs::path Input_With_Reflections(const std::string& folder, const std::string& hkl) {
  const fs::path root = fs::temp_directory_path() / (folder + "_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  std::ifstream in(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd");
  std::ofstream out(root / "obs.xtd");
  out << in.rdbuf() << "HKLFIL " << hkl << "\n";
  fs::copy_file(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/" + hkl, root / hkl);
  return root;
}

// The I_Obs discs of the hk0 layer of observed reflections: at each node a disc in the colour of
// the class numpy computes (scripts/reference/gen_kemlor_intensity_reference.py), of radius class / 36 of the
// symbol size.
TEST(Kemlor_Oracle, IntensityDiscsFallInTheClassesNumpyComputes) {
  const std::vector<Class_Row> rows = Class_Rows(TARNVALE_SOURCE_DIR "/tests/data/reciprocal/mono_obs_classes.txt", 1);
  ASSERT_EQ(rows.size(), 44u);
  const fs::path root = Input_With_Reflections("kemlor_discs", "mono_obs.hkl");
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  Disc_Findings found;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File((root / "obs.xtd").string()); });
  kt::Script_Step([&] {
    found = Find_Discs(rows);
    kt::Choose_Menu(0, Cmd_Exit);
  });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  fs::remove_all(root);
  EXPECT_EQ(found.Checked, 44);
  EXPECT_EQ(found.Wrong_Colour, 0) << found.First_Problem;
  EXPECT_EQ(found.Wrong_Radius, 0) << found.First_Problem;
}

// The toggles between observed, calculated and difference values, on reflections whose Fc differs
// from Fo: one mark among the three, and the discs in the classes numpy computes for the chosen
// values (scripts/reference/gen_kemlor_intensity_reference.py); back on I_obs the observed classes again.
TEST(Kemlor_Oracle, IntensityTogglesDrawTheClassesOfTheChosenValues) {
  struct Toggle {
    int Command, Kind, Column;
  };
  const Toggle toggles[] = {{Cmd_I_Calc, 1, 2}, {Cmd_I_Difference, 2, 3}, {Cmd_I_Obs, 0, 1}};
  const std::string classes = TARNVALE_SOURCE_DIR "/tests/data/reciprocal/mono_kinds_classes.txt";
  const fs::path root = Input_With_Reflections("kemlor_toggles", "mono_kinds.hkl");
  const fs::path saved = fs::current_path();
  kit::Kit_Init();
  Open_Viewer_Window();
  struct Outcome {
    int Kind = -1;
    std::vector<int> Marks;
    Disc_Findings Found;
  };
  std::vector<Outcome> outcomes(std::size(toggles));
  int kind_at_open = -1;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File((root / "obs.xtd").string()); });
  kt::Script_Step([&] { kind_at_open = Viewer_Model.Intensity_Kind; });
  for (std::size_t t = 0; t < std::size(toggles); ++t) {
    kt::Script_Step([&, t] { kt::Choose_Menu(0, toggles[t].Command); });
    kt::Script_Step([&, t] {
      outcomes[t].Kind = Viewer_Model.Intensity_Kind;
      for (int c : {Cmd_I_Obs, Cmd_I_Calc, Cmd_I_Difference})
        outcomes[t].Marks.push_back(kit::WMenuGetState(c, kit::Item_Checked));
      outcomes[t].Found = Find_Discs(Class_Rows(classes, toggles[t].Column));
    });
  }
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Exit); });
  Run_Event_Loop();
  kt::Script_End();
  kit::Kit_Close();
  fs::current_path(saved);
  fs::remove_all(root);
  EXPECT_EQ(kind_at_open, 0);
  for (std::size_t t = 0; t < std::size(toggles); ++t) {
    const Toggle& g = toggles[t];
    const Outcome& o = outcomes[t];
    EXPECT_EQ(o.Kind, g.Kind) << g.Command;
    std::vector<int> marks;
    for (int c : {Cmd_I_Obs, Cmd_I_Calc, Cmd_I_Difference}) marks.push_back(c == g.Command ? 1 : 0);
    EXPECT_EQ(o.Marks, marks) << g.Command;
    EXPECT_EQ(o.Found.Checked, 44) << g.Command;
    EXPECT_EQ(o.Found.Wrong_Colour, 0) << g.Command << ": " << o.Found.First_Problem;
    EXPECT_EQ(o.Found.Wrong_Radius, 0) << g.Command << ": " << o.Found.First_Problem;
  }
}

}  // namespace
}  // namespace reciprocal::window
