// The 3-D view's redraw after every mouse step: a drag step turning 100 000 spots, then the spots
// painted from far to near (depth order, colour classes, discs) and the box of a cell, through a
// painter that only sums what it is given.
#include <benchmark/benchmark.h>

#include <cmath>

#include "space_navigation.h"
#include "space_view.h"

namespace {

struct Summing_Painter {
  double Sum = 0.0;
  void Colour(int value) { Sum += value; }
  void Disc(float x, float y, float r) { Sum += x + y + r; }
  void Line(float x1, float y1, float x2, float y2) { Sum += x1 + y1 + x2 + y2; }
};

void Space_Redraw(benchmark::State& state) {
  reciprocal::Viewer_Model_Type m;
  const int n = static_cast<int>(state.range(0));
  m.Spots.resize(n);
  for (int i = 0; i < n; ++i) {
    auto& s = m.Spots[i];
    s.X = {0.01f * static_cast<float>(i % 97 - 48), 0.01f * static_cast<float>((i / 97) % 101 - 50),
           0.01f * static_cast<float>((i * 7919) % 103 - 51)};
    s.Value = static_cast<float>(i % 1000);
    s.D = 2.0f;
    s.Inside = i % 10 != 0;
  }
  m.N_Spots = n;
  m.N_Cells = 1;
  m.Cell_Axes[0] = {0, 0, 0, 0.2f, 0, 0, 0, 0.15f, 0, 0.01f, 0, 0.1f};
  m.View_Cell_Axes[0] = m.Cell_Axes[0];
  reciprocal::Space_View_Type view;
  view.Rotate_XY_Mode = true;
  reciprocal::Space_Plot_Type plot;
  reciprocal::Reset_Space_Plot(plot);
  std::array<int, 20> colours{};
  for (int k = 0; k < 20; ++k) colours[k] = k * 4099;
  for (auto _ : state) {
    reciprocal::Apply_Drag_Step(m, view, true, 4, 3, 2, 0, 0, 800, 600, 300);
    Summing_Painter painter;
    reciprocal::Paint_Spots(m, 0.0f, 0.0f, 300.0f, colours, plot.Depth_Order, painter);
    reciprocal::Paint_Cell_Edges(m.View_Cell_Axes[0], plot.Cell_Ranges[0], plot.Cell_Colours[0], 0, 0, 300, painter);
    benchmark::DoNotOptimize(painter.Sum);
  }
}
BENCHMARK(Space_Redraw)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
