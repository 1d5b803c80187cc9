// The plane plot's match of observed reflections to the plotted nodes, as every expose repeats it:
// 20 000 observed reflections over the hk0 plane of the layers they lie on.
#include <benchmark/benchmark.h>

#include "plane_plot.h"

namespace {

void Plane_Match(benchmark::State& state) {
  reciprocal::Viewer_Model_Type m;
  for (int h = -40; h <= 40; ++h)
    for (int k = -40; k <= 40; ++k) {
      if (h == 0 && k == 0) continue;
      quellix::reflections::Reflection_Type r;
      r.H = {h, k, 0};
      m.Plane_Reflections.Ref.push_back(r);
      m.Plane_Coords.push_back({0.1f * h, 0.1f * k, 0.0f});
    }
  m.Plane_Reflections.Nref = static_cast<int>(m.Plane_Reflections.Ref.size());
  const int n_obs = static_cast<int>(state.range(0));
  for (int i = 0; i < n_obs; ++i) {
    quellix::reflections::Reflection_Type r;
    r.H = {i % 81 - 40, (i / 81) % 81 - 40, (i / 6561) % 3};
    r.Fo = static_cast<float>(i % 97);
    m.Obs_Reflections.Ref.push_back(r);
  }
  m.Obs_Reflections.Nref = n_obs;
  reciprocal::Plane_Plot_Type plot;
  plot.View_Axis = 3;
  m.Current_Layer = {0, 0, 1, 0};
  for (auto _ : state) {
    float vmin = 0, vmax = 0, sum = 0;
    reciprocal::Intensity_Range(m.Obs_Reflections, 0, vmin, vmax);
    const float step = (vmax - vmin) / 18.0f;
    reciprocal::For_Each_Intensity_Match(m, plot, [&](int i, int j) {
      sum += static_cast<float>(reciprocal::Intensity_Class(m.Obs_Reflections.Ref[i].Fo, vmin, step)) +
             m.Plane_Coords[j][0];
    });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(Plane_Match)->Arg(20000);

}  // namespace
