// The pattern module's hot paths: reading a 100 000-point XY-sigma file and merging two
// 50 000-point patterns onto one grid.
#include <filesystem>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "patterns/pattern_file.h"
#include "patterns/pattern_utilities.h"

namespace qp = quellix::patterns;

namespace {

// Times reading a pattern from disk and merging patterns held in memory. Xy_Sigma_File writes the
// text file for the first and returns its path; Pattern fills the arrays and limits for the
// second. Both use the same sine-modulated intensities between 50 and 150, and both do their work
// before the timed loops.
std::string Xy_Sigma_File(int n) {
  const std::string path =
      std::filesystem::temp_directory_path().string() + "/bench_xys_" + std::to_string(::getpid()) + ".xys";
  std::ofstream out(path);
  out << "XYDATA\nTITLE bench\nCOND: x\nFILE: x\nTEMP 0 0\nINTER 1.0 1.0 0 0.0\n";
  char line[64];
  for (int i = 0; i < n; ++i) {
    const double x = 5.0 + 0.001 * i;
    const double y = 100.0 + 50.0 * std::sin(0.01 * i);
    // Three fields of 14 characters, the newline and the closing null take 44 of the 64 bytes.
    std::snprintf(line, sizeof line, "%14.5f%14.5f%14.5f\n", x, y, std::sqrt(y));
    out << line;
  }
  return path;
}

qp::Diffraction_Pattern Pattern(int n, float x0, float step) {
  qp::Diffraction_Pattern p;
  qp::Allocate_Diffraction_Pattern(p, n);
  for (int i = 0; i < n; ++i) {
    p.x[i] = x0 + step * static_cast<float>(i);
    p.y[i] = 100.0f + 50.0f * std::sin(0.01f * static_cast<float>(i));
    p.sigma[i] = p.y[i];
  }
  p.x_min = x0;
  // The last point is read here, so n must be at least 1 and x must already be filled.
  p.x_max = p.x.back();
  p.step = step;
  // The range is taken from the intensities, so this has to follow the loop that sets them.
  qp::Set_Intensity_Range(p);
  return p;
}

void BM_Read_XY_Sigma_100000(benchmark::State& state) {
  const std::string path = Xy_Sigma_File(100000);
  qp::Diffraction_Pattern p;
  for (auto _ : state) {
    qp::Read_Pattern_File(path, p, std::string_view("XYSIGMA"));
    benchmark::DoNotOptimize(p.y.data());
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_Read_XY_Sigma_100000)->Unit(benchmark::kMillisecond);

void BM_Merge_Two_50000(benchmark::State& state) {
  // The first pattern covers 5 to 104.998 and the second 10 to 109.998, so the merge meets a long
  // overlap as well as a stretch at each end with one pattern only.
  const std::vector<qp::Diffraction_Pattern> patterns = {Pattern(50000, 5.0f, 0.002f), Pattern(50000, 10.0f, 0.002f)};
  qp::Diffraction_Pattern merged;
  for (auto _ : state) {
    qp::Merge_Diffraction_Patterns(patterns, 2, {}, merged);
    benchmark::DoNotOptimize(merged.y.data());
  }
}
BENCHMARK(BM_Merge_Two_50000)->Unit(benchmark::kMillisecond);

}  // namespace
