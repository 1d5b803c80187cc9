// The 3-D model of a pattern series: view rules, the low-pass filter, the surface, its rods and
// labels, the save name and the web command.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model3d_geometry.h"
#include "plotter_state.h"

using namespace vistrell;

namespace {

// Checks the 3-D model functions against numbers read from a text file and against values worked
// out by hand. Read_Reference turns the file into cases, Load_Grid puts one case into the shared
// plotter state, and the Model3D calls then work from that state and from the settings in
// Model3D(). Both states are global: the fixture renews the model settings before each of its
// tests, while the plotter state is renewed only by Load_Grid, so a test that needs a grid loads
// it first. The last test handles plain strings and needs neither.
struct Reference_Case {
  int nx = 0, ny = 0;
  std::vector<float> x, grid, filtered;
  std::vector<std::array<float, 3>> scales;
  // Entry s belongs to scales[s] and holds the x, y and z lists of the vertices expected at that
  // scale.
  std::vector<std::array<std::vector<double>, 3>> vertices;
};

// Each line starts with a key. "case" opens a new case and "scale" a new vertex set; other lines
// fill the newest one, so "case" must come before everything else and "scale" before vx, vy and
// vz. If the file can't be opened the result is empty, which the count check in SetUp reports.
std::vector<Reference_Case> Read_Reference() {
  std::ifstream in(std::string(TARNVALE_SOURCE_DIR) + "/tests/data/plotter/model3d_reference.txt");
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "case") {
      cases.emplace_back();
      words >> cases.back().nx >> cases.back().ny;
      continue;
    }
    Reference_Case& c = cases.back();
    if (key == "scale") {
      std::array<float, 3> s{};
      words >> s[0] >> s[1] >> s[2];
      c.scales.push_back(s);
      // Adds an empty set together with the scale, so both lists keep the same length and back()
      // is the set for this scale.
      c.vertices.emplace_back();
      continue;
    }
    std::vector<double> values;
    for (double v; words >> v;) values.push_back(v);
    if (key == "x") c.x.assign(values.begin(), values.end());
    if (key == "grid") c.grid.assign(values.begin(), values.end());
    if (key == "filtered") c.filtered.assign(values.begin(), values.end());
    if (key == "vx") c.vertices.back()[0] = values;
    if (key == "vy") c.vertices.back()[1] = values;
    if (key == "vz") c.vertices.back()[2] = values;
  }
  return cases;
}

// The number of loaded patterns is passed apart from the grid's ny, because the labels depend on
// nperfiles and a test may vary it over the same grid.
void Load_Grid(const Reference_Case& c, int loaded) {
  Reset_Plotter_State();
  Plotter_State& s = State();
  s.Grid_X = c.x;
  s.Grid_Y.clear();
  for (int j = 1; j <= c.ny; ++j) s.Grid_Y.push_back(static_cast<float>(j));
  s.Grid_Z = c.grid;
  s.X_Title = "2Theta (degrees)";
  s.Grid_Y_Title = "Pattern";
  s.nperfiles = loaded;
}

class Model3D_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // Opening alone keeps the spin step and colours, so without this assignment values set by one
    // test would reach the next.
    Model3D() = Model3D_State{};
    Model3D_Open_State();
    cases = Read_Reference();
    // A fatal failure here skips the test body, which may then index cases[0] and cases[1] freely.
    ASSERT_EQ(cases.size(), 2u);
  }
  std::vector<Reference_Case> cases;
};

TEST_F(Model3D_Test, OpeningViewLightAndKeptSettings) {
  const Model3D_State& m = Model3D();
  EXPECT_EQ(m.Render_Method, 4);
  // Distance 20, elevation 22.5 and rotation -45 degrees give x = 20 * 0.9239 * -0.7071 = -13.0656
  // and y = 20 * 0.3827 = 7.6537.
  EXPECT_NEAR(m.Eye_Position[0], -13.0656f, 1e-4);
  EXPECT_NEAR(m.Eye_Position[1], 7.6537f, 1e-4);
  EXPECT_NEAR(m.Eye_Position[2], 13.0656f, 1e-4);
  EXPECT_NEAR(m.Light_Position[0], 0.0f, 1e-5);
  EXPECT_NEAR(m.Light_Position[1], 8.4853f, 1e-4);
  EXPECT_NEAR(m.Light_Position[2], 8.4853f, 1e-4);
  // Spin step and colours survive a reopening, everything else is set again.
  Model3D().Spin_Step = -2.0f;
  Model3D().Model_Colour = Pack_Colour(10, 20, 30);
  Model3D().Edge_Colour = Pack_Colour(1, 2, 3);
  Model3D().Scale_X = 3.0f;
  Model3D().View_Rotation = 100.0f;
  Model3D_Open_State();
  EXPECT_EQ(Model3D().Spin_Step, -2.0f);
  // Red sits in the lowest byte, then green, then blue: 10 + 5120 + 1966080 = 1971210.
  EXPECT_EQ(Model3D().Model_Colour, 10 + 256 * 20 + 65536 * 30);
  EXPECT_EQ(Model3D().Edge_Colour, Pack_Colour(1, 2, 3));
  EXPECT_EQ(Model3D().Scale_X, 1.0f);
  EXPECT_EQ(Model3D().View_Rotation, -45.0f);
}

// The spin wrap is not a subtraction of 360: 178 + 4 passes the half turn and restarts at 4 - 180
// = -176, where subtracting 360 would give -178. Exactly 180 is not past the limit.
TEST_F(Model3D_Test, SpinWrapsPastTheHalfTurn) {
  const struct {
    float rotation, step, expected;
  } table[] = {
      {178.0f, 4.0f, -176.0f},   // 182 replaced by 4 - 180
      {-178.0f, -4.0f, 176.0f},  // -182 replaced by -4 + 180
      {176.0f, 4.0f, 180.0f},    // exactly 180 stays
      {-45.0f, 2.0f, -43.0f},
  };
  for (const auto& row : table) {
    Model3D().View_Rotation = row.rotation;
    Model3D().Spin_Step = row.step;
    Model3D_Spin();
    EXPECT_FLOAT_EQ(Model3D().View_Rotation, row.expected) << row.rotation << " + " << row.step;
    const float r = row.expected * 3.14159265f / 180.0f, e = 22.5f * 3.14159265f / 180.0f;
    EXPECT_NEAR(Model3D().Eye_Position[0], 20.0f * std::cos(e) * std::sin(r), 1e-4);
    EXPECT_NEAR(Model3D().Eye_Position[2], 20.0f * std::cos(e) * std::cos(r), 1e-4);
  }
}

TEST_F(Model3D_Test, MouseTurnStopsAndWraps) {
  const std::array<float, 4> units{0.0f, 0.0f, 200.0f, 100.0f};
  Model3D_State& m = Model3D();
  // Across the whole width: half a turn, then wrapped into -180..180.
  m.Drag_X = 200.0f;
  m.Drag_Y = 50.0f;
  Model3D_Turn(0.0f, 50.0f, units);
  EXPECT_FLOAT_EQ(m.View_Rotation, 135.0f);
  // The turn stores the mouse position as the new drag start, so the start must be set again
  // before repeating the same movement.
  m.Drag_X = 200.0f;
  Model3D_Turn(0.0f, 50.0f, units);
  EXPECT_FLOAT_EQ(m.View_Rotation, -45.0f);  // 315 - 360
  EXPECT_EQ(m.Drag_X, 0.0f);
  // Far enough upwards (the mouse moving down in y) the elevation stops at 89.9, and at -89.9.
  m.Drag_Y = 100.0f;
  Model3D_Turn(0.0f, 0.0f, units);
  EXPECT_FLOAT_EQ(m.View_Elevation, 89.9f);
  m.Drag_Y = 0.0f;
  Model3D_Turn(0.0f, 100.0f, units);
  EXPECT_FLOAT_EQ(m.View_Elevation, -89.9f);
  EXPECT_NEAR(m.Eye_Position[1], -20.0f * std::sin(89.9f * 3.14159265f / 180.0f), 1e-4);
}

TEST_F(Model3D_Test, WheelStaysWithinTwoAndThirty) {
  Model3D_State& m = Model3D();
  m.View_Distance = 29.0f;
  Model3D_Wheel(4);
  Model3D_Wheel(4);
  EXPECT_EQ(m.View_Distance, 30.0f);
  m.View_Distance = 3.0f;
  Model3D_Wheel(5);
  Model3D_Wheel(5);
  EXPECT_EQ(m.View_Distance, 2.0f);
  Model3D_Wheel(1);
  EXPECT_EQ(m.View_Distance, 2.0f);
  // The eye must follow the clamped distance: its length from the origin equals View_Distance.
  EXPECT_NEAR(std::hypot(m.Eye_Position[0], m.Eye_Position[1], m.Eye_Position[2]), 2.0f, 1e-5);
}

TEST_F(Model3D_Test, FilterIsQuadraticSmoothingAlongThenAcross) {
  for (const Reference_Case& c : cases) {
    Load_Grid(c, c.ny);
    // Smooths Grid_Z in place, so each case needs a fresh load beforehand.
    Model3D_Filter();
    const std::vector<float>& z = State().Grid_Z;
    ASSERT_EQ(z.size(), c.filtered.size());
    for (std::size_t k = 0; k < z.size(); ++k)
      EXPECT_NEAR(z[k], c.filtered[k], 1e-3f) << c.nx << "x" << c.ny << " at " << k;
  }
}

TEST_F(Model3D_Test, SurfaceVerticesAndFacets) {
  for (const Reference_Case& c : cases) {
    Load_Grid(c, c.ny);
    for (std::size_t s = 0; s < c.scales.size(); ++s) {
      Model3D().Scale_X = c.scales[s][0];
      Model3D().Scale_Y = c.scales[s][1];
      Model3D().Scale_Z = c.scales[s][2];
      Model3D_Geometry g;
      Model3D_Build(g);
      const std::size_t n = c.nx * c.ny;
      ASSERT_EQ(g.X.size(), n);
      ASSERT_EQ(std::ssize(g.Facets), (c.nx - 1) * (c.ny - 1));
      EXPECT_EQ(g.Vertex_Room, static_cast<int>(3 * n));
      EXPECT_EQ(g.Facet_Room, static_cast<int>(9 * n));
      for (std::size_t k = 0; k < n; ++k) {
        EXPECT_NEAR(g.X[k], c.vertices[s][0][k], 1e-5) << k;
        EXPECT_NEAR(g.Y[k], c.vertices[s][1][k], 1e-5) << k;
        EXPECT_NEAR(g.Z[k], c.vertices[s][2][k], 1e-5) << k;
      }
      // Facets hold vertex numbers counted from 1, with x running fastest, and repeat the first
      // vertex to close the outline.
      EXPECT_EQ(g.Facets.front(), (std::array<int, 5>{1, 2, c.nx + 2, c.nx + 1, 1}));
      // For 10 by 4 this is 40 - 10 - 1 = 29, and the last facet runs 29, 30, 40, 39, 29.
      const int last = c.nx * c.ny - c.nx - 1;
      EXPECT_EQ(g.Facets.back(), (std::array<int, 5>{last, last + 1, last + c.nx + 1, last + c.nx, last}));
      EXPECT_EQ(g.Materials[1], Model3D().Model_Colour);
      EXPECT_EQ(g.Materials[2], Pack_Colour(30, 212, 192));
      EXPECT_EQ(g.Materials[6], 0);
    }
  }
  // The 10 by 4 grid of the window's smallest series.
  Load_Grid(cases[0], 4);
  // The loop above leaves its last scales in the settings, and the numbers below hold for scale 1.
  Model3D().Scale_X = Model3D().Scale_Y = Model3D().Scale_Z = 1.0f;
  Model3D_Geometry g;
  Model3D_Build(g);
  EXPECT_EQ(g.X.size(), 40u);
  EXPECT_EQ(g.Facets.size(), 27u);
  EXPECT_EQ(g.Facets[0], (std::array<int, 5>{1, 2, 12, 11, 1}));
  EXPECT_FLOAT_EQ(g.X[0], -1.5f);
  EXPECT_FLOAT_EQ(g.Z[0], -1.0f);
  EXPECT_FLOAT_EQ(g.X[39], 1.5f);
  EXPECT_FLOAT_EQ(g.Z[39], 1.0f);
  EXPECT_NEAR(*std::min_element(g.Y.begin(), g.Y.end()), -0.8333f, 1e-4);
  EXPECT_NEAR(*std::max_element(g.Y.begin(), g.Y.end()), 1.6667f, 1e-4);
}

// With all heights equal the height range is zero, so there is nothing to divide by; the surface
// then lies at the bottom, -5/6 times Scale_Y, here -5/3.
TEST_F(Model3D_Test, FlatGridLiesAtTheLowestHeight) {
  Reference_Case c = cases[0];
  std::fill(c.grid.begin(), c.grid.end(), 7.0f);
  Load_Grid(c, 4);
  Model3D().Scale_Y = 2.0f;
  Model3D_Geometry g;
  Model3D_Build(g);
  for (float y : g.Y) EXPECT_FLOAT_EQ(y, -5.0f / 3.0f);
}

TEST_F(Model3D_Test, AxisRodsAndLabels) {
  Load_Grid(cases[1], 4);
  Model3D().Scale_X = 2.0f;
  Model3D().Scale_Z = 0.5f;
  Model3D_Geometry g;
  Model3D_Build(g);
  // The x rod: ticks at -3, -1.5, 0, 1.5, 3; rings inside the tick span, closed on the axis.
  const Model3D_Rod& rod = g.X_Axis;
  EXPECT_EQ(rod.Radius[0], 0.0f);
  EXPECT_EQ(rod.Position[0], -3.0f);
  // Each tick takes four of the twenty points. The end ticks lie 0.005 inwards from the rod's
  // ends, while the middle one is centred on 0 and so starts at -0.0025.
  EXPECT_FLOAT_EQ(rod.Position[3], -2.995f);
  EXPECT_EQ(rod.Position[4], -1.5f);
  EXPECT_FLOAT_EQ(rod.Position[8], -0.0025f);
  EXPECT_EQ(rod.Position[16], 3.0f);
  EXPECT_FLOAT_EQ(rod.Position[19], 2.995f);
  EXPECT_EQ(rod.Radius[19], 0.0f);
  for (int p = 1; p < 19; ++p) EXPECT_TRUE(rod.Radius[p] == 0.005f || rod.Radius[p] == 0.025f) << p;
  ASSERT_EQ(rod.Steps.size(), 2u);
  EXPECT_TRUE(rod.Steps[0].Rotate);
  EXPECT_EQ(rod.Steps[0].Angle, -90.0f);
  EXPECT_EQ(rod.Steps[0].Axis, 3);
  // 2.5/3 is 0.8333, the depth of the unscaled surface's lowest height. The 0.55 below is the half
  // depth of 0.5 at this Scale_Z plus a gap of 0.05.
  EXPECT_FLOAT_EQ(rod.Steps[1].Shift[0], 2.5f / 3.0f);
  EXPECT_FLOAT_EQ(rod.Steps[1].Shift[2], 0.55f);
  EXPECT_EQ(g.Series_Axis.Position[16], 0.5f);
  EXPECT_EQ(g.Series_Axis.Steps[0].Axis, 1);
  EXPECT_FLOAT_EQ(g.Series_Axis.Steps[1].Shift[0], -3.3f);

  // Four loaded profiles: x numbers at five ticks, the legend, the first and last series values
  // and the series title. Five or more: the inner three series values too.
  std::vector<std::string> texts;
  for (const auto& l : g.Labels) texts.push_back(l.Text);
  // The quarter points of 10 to 55 include 21.25 and 43.75, exact ties that round to the even
  // digit: 21.2 and 43.8.
  EXPECT_EQ(texts, (std::vector<std::string>{"10.0", "21.2", "32.5", "43.8", "55.0", "2Theta (degrees)", "1.0", "7.0",
                                             "Pattern"}));
  State().nperfiles = 5;
  // Builds into the same geometry again, so the build must replace the earlier labels and not
  // append to them.
  Model3D_Build(g);
  texts.clear();
  for (const auto& l : g.Labels) texts.push_back(l.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"10.0", "21.2", "32.5", "43.8", "55.0", "2Theta (degrees)", "1.0", "1.0",
                                             "3.0", "5.0", "7.0", "Pattern"}));
  EXPECT_EQ(Model3D_Number(-1234.56f), "-1234.6");
}

TEST(Model3D_Files, SaveNameAndWebCommandAndReturnMode) {
  const struct {
    const char* chosen;
    const char* saved;
  } names[] = {
      {"/tmp/model", "/tmp/model.w3d"},
      {"/tmp/model.txt", "/tmp/model.w3d"},
      {"/tmp/model.", "/tmp/model.w3d"},
      {"/home/a.b/model", "/home/a.b/model.w3d"},  // a dotted directory keeps the name
      {"C:\\dir.x\\model  ", "C:\\dir.x\\model.w3d"},
  };
  // Only a dot after the last slash or backslash starts an extension; it is replaced, and trailing
  // blanks are dropped.
  for (const auto& row : names) EXPECT_EQ(Model3D_W3d_Name(row.chosen), row.saved) << row.chosen;

  EXPECT_EQ(Model3D_Web_Arguments("  firefox --new-window ", " https://example.org/vistrell "),
            (std::vector<std::string>{"firefox", "--new-window", "https://example.org/vistrell"}));
  // The command is split at blanks but the address stays one argument, whatever blanks or
  // semicolons it contains.
  EXPECT_EQ(Model3D_Web_Arguments("xdg-open", "a;rm -rf x"), (std::vector<std::string>{"xdg-open", "a;rm -rf x"}));
  // Quotes hold a program path with blanks together and are themselves removed.
  EXPECT_EQ(Model3D_Web_Arguments("\"C:\\Program Files\\Web\\web.exe\" -new", "http://x"),
            (std::vector<std::string>{"C:\\Program Files\\Web\\web.exe", "-new", "http://x"}));

  const struct {
    const char* mode;
    int expected;
  } modes[] = {
      {"multi  ", 1}, {"multi_log", 2},   {"graph2dcontour", 3}, {"graph_2dcontour", 3}, {"graph2dcontour_log", 4},
      {"graph3d", 5}, {"graph3dsurf", 6}, {"single", 0}};
  // Trailing blanks don't matter, both contour spellings give 3, and "single" gives 0.
  for (const auto& row : modes) EXPECT_EQ(Model3D_Return_Mode(row.mode), row.expected) << row.mode;
}

}  // namespace
