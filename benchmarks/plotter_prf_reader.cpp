// The plotter's profile-file reader on a refinement profile of 70 000 points and 5 000
// reflections, in the tab-separated +3 layout and in the eight-column form.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "prf_reader.h"

namespace {

constexpr int Points = 70000;
constexpr int Reflections = 5000;

// Peaks of height 900 on a level of 100, repeating about every 135 points (50 / 0.37): i = 0 gives
// 100, and i = 68 gives about 977.
float Intensity(int i) { return 100.0f + 900.0f * std::exp(-std::pow(std::fmod(0.37f * i, 50.0f) - 25.0f, 2.0f)); }

std::string Tab_File() {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bench_plus3_" + std::to_string(::getpid()) + ".prf");
  FILE* f = std::fopen(file.c_str(), "w");
  std::fprintf(f, "Benchmark profile  CELL: 5.0 5.0 5.0 90 90 90   SPGR: P m -3 m   TEMP:  300.00\n");
  std::fprintf(f, "%3d%7d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 2, Points, 1.5406, 1.5444, 0.01, 0.02, 0.0, 0);
  // The two halves of 2500 add up to Reflections and have to agree with the reflection lines
  // written at the end.
  std::fprintf(f, "%6d%6d%6d%6d%6d\n", Reflections / 2, Reflections / 2, 0, 0, 1);
  std::fprintf(f, "%14.5f%14.5f\n", 20.0, 21.0);
  std::fprintf(f, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n");
  for (int i = 0; i < Points; ++i) {
    const float y = Intensity(i);
    // The difference column is 0.02 y lowered by 250: for y = 1000 the line holds 1000, 980, -230
    // and 90.
    std::fprintf(f, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", 5.0 + 0.002 * i, y, 0.98 * y, 0.02 * y - 250.0, 90.0);
  }
  // Reflection lines leave the columns from Yobs to Backg blank. The second half takes -62 instead
  // of 0 in the Posr column, and positions run from 6.00 to 105.98, within the range of the
  // points.
  for (int j = 0; j < Reflections; ++j)
    std::fprintf(f, "%12.4f\t        \t        \t        \t        \t%8d\t(%3d%3d%3d)\t%3d%3d\n", 6.0 + 0.02 * j,
                 j < Reflections / 2 ? 0 : -62, j % 7, j % 5, j % 3, 0, 1);
  std::fclose(f);
  return file.string();
}

// Writes the points without their x values: the header gives the last x (144.998), the first (5.0)
// and the step (0.002), so these must stay in line with Points.
std::string Eight_Column_File() {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bench_eight_" + std::to_string(::getpid()) + ".prf");
  FILE* f = std::fopen(file.c_str(), "w");
  std::fprintf(f, "Benchmark profile\n3111   1.0000   0.0000\n");
  std::fprintf(f, "%8.3f%8.3f%8.5f%8d%8d\n", 5.0 + 0.002 * (Points - 1), 5.0, 0.002, 8, 0);
  std::fprintf(f, "%3d%7d%10.5f%10.5f%10.5f%10.5f%10.5f\n", 1, Points, 1.5406, 1.5444, 0.01, 0.02, 0.0);
  std::fprintf(f, "%5d%5d\n", Reflections, 0);
  // Two blocks of the same intensities, eight to a line. The test for the last point ends a
  // block's line even when Points is not a multiple of 8, so the next block starts on a new one.
  for (int block = 0; block < 2; ++block)
    for (int i = 0; i < Points; ++i)
      std::fprintf(f, "%7.1f %s", Intensity(i), (i % 8 == 7 || i == Points - 1) ? "\n" : "");
  // Each index sits in its own 8 bits with 128 added, above a constant part: j = 1 has the indices
  // 1, 1, 1 and gives 159482241, which still fits an int.
  for (int j = 0; j < Reflections; ++j)
    std::fprintf(f, "%10d%s", 134217728 + 16777216 + (128 + j % 7) * 65536 + (128 + j % 5) * 256 + 128 + j % 3,
                 (j % 8 == 7 || j == Reflections - 1) ? "\n" : "");
  for (int j = 0; j < Reflections; ++j)
    std::fprintf(f, "%8.3f%s", 6.0 + 0.02 * j, (j % 10 == 9 || j == Reflections - 1) ? "\n" : "");
  std::fprintf(f, "%8d\n%8.2f%8.2f\n", 1, 20.0, 21.0);
  std::fclose(f);
  return file.string();
}

// Times the reader alone: the callers write the file while the argument is evaluated, before this
// function starts. It is removed only after the loop, because every pass reads it again.
void Read(benchmark::State& state, const std::string& path) {
  vistrell::State().Dir_Separator = "/";
  vistrell::Diffraction_Pattern pattern;
  vistrell::Profile_PRF_Type prf;
  std::string message;
  int ierr = 0;
  for (auto _ : state) {
    vistrell::Read_Prf_File(path, pattern, prf, ierr, message);
    if (ierr != 0) state.SkipWithError(message.c_str());
    benchmark::DoNotOptimize(pattern.y.data());
  }
  std::filesystem::remove(path);
}

void BM_Read_Plus3(benchmark::State& state) { Read(state, Tab_File()); }
void BM_Read_Eight_Column(benchmark::State& state) { Read(state, Eight_Column_File()); }

BENCHMARK(BM_Read_Plus3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Eight_Column)->Unit(benchmark::kMillisecond);

}  // namespace
