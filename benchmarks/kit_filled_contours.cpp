// One filled-contour map as a window redraws it on a resize: a 200 x 200 grid with 10 levels
// into an off-screen bitmap of 800 x 600 pixels; and the contour lines of the same levels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "contours.h"
#include "graphics.h"
#include "presentation.h"
#include "windows.h"

namespace {

// Map and Levels build the same smooth grid and contour levels for two timings. The first draws
// filled contours through the kit, which must be started and given a bitmap, plot area and styles
// before the loop. The second only computes line segments in memory and needs no kit set-up.
std::vector<float> Map(int n) {
  std::vector<float> z(static_cast<std::size_t>(n) * n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) z[i + n * j] = static_cast<float>(std::sin(0.07 * i) * std::cos(0.05 * j) + 0.001 * i);
  return z;
}

std::vector<float> Levels() {
  std::vector<float> v;
  // The levels go from -0.78 to 1.2 in steps of 0.22. The 200-point map stays between -1 and
  // 1.199, so the top level lies above all its values.
  for (int k = 1; k <= 10; ++k) v.push_back(-1.0f + 2.2f * k / 10);
  return v;
}

void Filled_Contour_Map(benchmark::State& state) {
  // The final 0 keeps a platform already set in the environment; the variable has to be in place
  // before the kit starts.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  kit::Kit_Init();
  int bitmap = 0;
  kit::WBitmapCreate(bitmap, 800, 600);
  kit::IGrSelect(2, bitmap);
  kit::Colour_Mode(24);
  const int n = 200;
  const std::vector<float> z = Map(n), levels = Levels();
  kit::Pg_Area(0.1f, 0.1f, 0.9f, 0.9f);
  kit::Pg_New_Plot(8, 10, n * n);
  // The product repeats one value in all three colour bytes, from 0x101010 to 0xA0A0A0, giving ten
  // greys.
  for (int k = 1; k <= 10; ++k) kit::Pg_Style(k, 0, 1, 0, k * 0x101010, 0);
  kit::IPgUnits(0, 0, 1, 1);
  for (auto _ : state) kit::IPgConFill2(z, n, n, levels);
  kit::WBitmapDestroy(bitmap);
  kit::Kit_Close();
}
BENCHMARK(Filled_Contour_Map)->Unit(benchmark::kMillisecond);

void Contour_Lines_Of_A_Map(benchmark::State& state) {
  const int n = 200;
  const std::vector<float> z = Map(n), levels = Levels();
  std::vector<kit::Contour_Segment> segments;
  segments.reserve(20000);
  for (auto _ : state) {
    for (float level : levels) {
      segments.clear();
      kit::Contour_Segments(z.data(), n, n, level, segments);
    }
    benchmark::DoNotOptimize(segments.data());
  }
}
BENCHMARK(Contour_Lines_Of_A_Map)->Unit(benchmark::kMicrosecond);

}  // namespace
