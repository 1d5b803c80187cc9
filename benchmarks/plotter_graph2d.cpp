// The plotter's 2-D graph as a resize redraws it: 20 profiles of 50 000 points each into an
// off-screen bitmap of 1200 x 800 pixels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "kit_types.h"
#include "plot_range.h"
#include "plot_view.h"
#include "plotter_resources.h"
#include "plotter_state.h"
#include "testing.h"
#include "windows.h"

namespace {

// Times plot_graph2d alone: the window, the 20 patterns and the plot ranges are all made before
// the loop, and the state is reset after it.
void Graph_Of_Twenty_Profiles(benchmark::State& state) {
  // The last argument 0 keeps a platform already chosen in the environment. The variable is set
  // before Kit_Init so that it is in place when the toolkit starts.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  kit::Kit_Init();
  vistrell::Reset_Plotter_State();
  vistrell::Set_Default_Plot_Attributes();
  vistrell::Register_Plotter_Resources();
  kit::Window_Spec spec;
  spec.Width = 1200;
  spec.Height = 800;
  spec.Menu = vistrell::Main_Menu;
  kit::WindowOpen(spec);
  kit::testing::Resize_Window(0, 1200, 800);
  vistrell::Plotter_State& s = vistrell::State();
  const int points = 50000;
  for (int k = 1; k <= 20; ++k) {
    vistrell::Diffraction_Pattern& p = s.PAT[k];
    p.n_points = points;
    p.x.resize(points);
    p.y.resize(points);
    for (int i = 0; i < points; ++i) {
      p.x[i] = 5.0f + 0.002f * static_cast<float>(i);
      // A Gaussian peak every 3500 points, 14 in all: at i = 1750 the fmod is 3.5, the exponential
      // is 1 and y = 1000 + 100 k. The 100 k term shifts each profile above the one before.
      p.y[i] = 100.0f * k + 1000.0f * static_cast<float>(std::exp(-std::pow(std::fmod(0.002 * i, 7.0) - 3.5, 2)));
    }
    p.alloc_x = p.alloc_y = true;
    p.x_min = p.x.front();
    p.x_max = p.x.back();
    p.y_min = 100.0f * k;
    p.y_max = 100.0f * k + 1000.0f;
    s.Prf_Profiles[k].file_name = "pattern" + std::to_string(k) + ".dat";
    s.Profile_Shown[k] = 1;
  }
  s.nperfiles = 20;
  // Runs after the patterns and nperfiles are filled, since the loop takes its limits from the
  // state.
  vistrell::Compute_Plot_Ranges();
  for (auto _ : state) vistrell::plot_graph2d(s.nperfiles, s.X_Plot_Min, s.X_Plot_Max, s.Y_Plot_Min, s.Y_Plot_Max);
  vistrell::Reset_Plotter_State();
  kit::Kit_Close();
}
BENCHMARK(Graph_Of_Twenty_Profiles)->Unit(benchmark::kMillisecond);

}  // namespace
