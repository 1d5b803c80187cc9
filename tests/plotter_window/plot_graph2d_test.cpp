// The 2-D graph on the started plotter: markers, curves, difference, ticks per phase row,
// excluded regions and legend where an independent mapping of the plot limits puts them.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics.h"
#include "pictures.h"
#include "plot_view.h"
#include "plotter_fixture.h"

using namespace vistrell;
namespace kt = kit::testing;

namespace {

// Fixture that writes profiles straight into the plotter state, without reading a data file, and
// looks for colours in the drawn bitmap. A test calls Start, then Add once per profile, and
// Plot_ReMake after the last change, since the pixels are read from Plot_Bitmap.
class Graph2D : public plotter_test::Plotter_Test {
 protected:
  // Profile nperfiles + 1 on x = 10, 10.5, ..., 20.
  Diffraction_Pattern& Add(const std::vector<float>& y, const char* tag) {
    Plotter_State& s = State();
    // Slots count from 1, so the third call fills PAT[3] and Prf_Profiles[3]. The vector must hold
    // at least one value, because the limits below come from front(), back() and the dereferenced
    // extremes.
    const int k = ++s.nperfiles;
    Diffraction_Pattern& p = s.PAT[k];
    p.n_points = static_cast<int>(y.size());
    p.y = y;
    p.x.clear();
    for (std::size_t i = 0; i < y.size(); ++i) p.x.push_back(10.0f + 0.5f * static_cast<float>(i));
    p.alloc_x = p.alloc_y = true;
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    p.y_min = *std::min_element(y.begin(), y.end());
    p.y_max = *std::max_element(y.begin(), y.end());
    p.scat_var = "2theta";
    s.Prf_Profiles[k].kind = tag;
    s.Prf_Profiles[k].file_name = "profile" + std::to_string(k) + ".dat";
    return p;
  }
  // Searches a square of 2 * reach + 1 pixels a side, 25 pixels for reach 2. A wanted colour may
  // thus sit slightly off the computed spot, while a negative check demands that the whole square
  // is free of it.
  static bool Colour_Near(int px, int py, int rgb, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (kt::Bitmap_Pixel(State().Plot_Bitmap, px + dx, py + dy) == rgb) return true;
    return false;
  }
};

}  // namespace

TEST_F(Graph2D, TwoPatternsAndATwoPhaseRefinementProfile) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  kit::Window_Select(0);
  // Fatal checks, because the probe positions are in pixels and mean nothing at another window
  // size.
  ASSERT_EQ(kit::Window_Info(1), 1200);
  ASSERT_EQ(kit::Window_Info(2), 800);
  std::vector<float> y1, y2, y3;
  // On x = 10 to 20 the first curve rises from 100 to 300, the second falls from 300 to 200, and
  // the third is flat at 150 with one peak of 500 at x = 15.
  for (int i = 0; i <= 20; ++i) {
    y1.push_back(100.0f + 10.0f * static_cast<float>(i));
    y2.push_back(300.0f - 5.0f * static_cast<float>(i));
    y3.push_back(i == 10 ? 500.0f : 150.0f);
  }
  Add(y1, "DATA");
  Add(y2, "DATA");
  Diffraction_Pattern& prf_pattern = Add(y3, "PRF");
  for (float v : y3) prf_pattern.calc.push_back(0.9f * v);
  prf_pattern.alloc_calc = true;
  Profile_PRF_Type& prf = State().Prf_Profiles[3];
  prf.n_phases = 2;
  prf.n_refl = 3;
  // The reflection arrays run in parallel and hold n_refl entries: phase 1 has ticks at 12 and 17,
  // phase 2 one at 15.
  prf.refl_pos = std::vector<float>{12.0f, 15.0f, 17.0f};
  prf.refl_phase = std::vector<int>{1, 2, 1};
  prf.refl_code = std::vector<int>{1, 1, 1};
  prf.refl_label = std::vector<std::string>{"(1 0 0)", "(1 1 0)", "(1 1 1)"};
  prf.n_excl = 1;
  prf.excl_min[0] = 10.0f;
  prf.excl_max[0] = 11.0f;
  Plot_ReMake();
  EXPECT_EQ(State().Plot_Mode, "multi");
  EXPECT_TRUE(State().Prf_Loaded);
  EXPECT_EQ(State().ProfilePRFactive, 3);
  // The limits span all three profiles, 100 to 500, and a fifth of that range is left below: 100 -
  // 80 = 20.
  EXPECT_FLOAT_EQ(State().Y_Units_Min, 100.0f - 0.2f * 400.0f);

  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/plotter/graph2d_probes.txt");
  std::string line;
  int probes = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    std::string kind, name;
    double px = 0, py = 0;
    int r = 0, g = 0, b = 0;
    row >> kind >> px >> py >> r >> g >> b;
    std::getline(row, name);
    const int x = static_cast<int>(std::floor(px)), y = static_cast<int>(std::floor(py));
    // A row of any kind other than "colour" states that the colour must be absent, over the
    // smaller square.
    if (kind == "colour") EXPECT_TRUE(Colour_Near(x, y, RGB(r, g, b), 2)) << name << " at " << x << ", " << y;
    else EXPECT_FALSE(Colour_Near(x, y, RGB(r, g, b), 1)) << name << " at " << x << ", " << y;
    ++probes;
  }
  // Without this count an unopened probe file would pass, since the loop above would then check
  // nothing.
  EXPECT_EQ(probes, 14);
  kit::IGrSelect(2, State().Plot_Bitmap);
  EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / "vistrell_two_profiles_and_prf.png").string()));
}

TEST_F(Graph2D, MonoErrorBarsAreOneDeviationOfTheStoredVariance) {
  Start({});
  kt::Resize_Window(0, 1200, 800);
  // The two end values set the y range to 0 to 200, and the point under test, index 10 at x = 15,
  // stays at 100.
  std::vector<float> y(21, 100.0f);
  y[0] = 0.0f;
  y[20] = 200.0f;
  Diffraction_Pattern& p = Add(y, "MONO");
  p.sigma.assign(21, 400.0f);  // variance: one deviation is 20
  p.alloc_sigma = true;
  p.sigma_is_variance = true;
  State().Default_Profile_Styles[1].marker_type = 1;  // bars alone
  State().Show_Ycalc = State().Show_Difference = false;
  Plot_ReMake();
  // y range 0..200 with 5 % above and 20 % below: 100 +- 20 spans pixels around the middle.
  const double bottom = -40.0, top = 210.0;
  // The frame covers 0.15 to 0.85 of the window, and rows count downwards, hence the 1 - (...).
  // The bar's top at 120 falls on row 321, 115 on row 332 inside it, and 130 on row 299, well
  // clear of it.
  auto py = [&](double v) { return static_cast<int>((1 - (0.15 + (v - bottom) / (top - bottom) * 0.7)) * 800); };
  const int px = static_cast<int>((0.15 + (15.0 - 10.0) / 10.0 * 0.7) * 1200);
  EXPECT_TRUE(Colour_Near(px, py(115.0), RGB(255, 0, 0), 1));
  EXPECT_FALSE(Colour_Near(px, py(130.0), RGB(255, 0, 0), 1));  // a bar of the variance would reach 500
}
