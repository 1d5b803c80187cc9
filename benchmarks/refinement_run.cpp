// One whole refinement run of the shipped Pnma X-ray example (Cu K-alpha1/K-alpha2, 5,251 points,
// 19 refined parameters) as the console build does it: reading, set-up and ten cycles from the
// perturbed start, then the final output; and the same run with one cycle, whose difference from the
// first gives the cost of the cycles beyond the first.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

void Whole_Run(benchmark::State& state) {
  const int cycles = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("bench_run_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path examples = TARNVALE_EXAMPLES;
  std::string pcr = bench::Read_File(examples / "pnma_x_start.pcr");
  // The run makes exactly the cycles asked: no convergence test ends it earlier.
  const std::string ncy = "\n 50  0.10";
  const std::size_t at = pcr.find(ncy);
  if (at == std::string::npos) {
    state.SkipWithError("no cycle line in the example");
    return;
  }
  pcr.replace(at, ncy.size(), "\n" + std::string(cycles < 10 ? 2 : 1, ' ') + std::to_string(cycles) + "  0.00");
  fs::copy_file(examples / "pnma_x.dat", dir / "pnma_x.dat", fs::copy_options::overwrite_existing);
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(dir / "pnma_x.pcr", std::ios::binary) << pcr;
    state.ResumeTiming();
    if (bench::Run_Tarncon(dir, "pnma_x", "pnma_x.dat") != 0) {
      state.SkipWithError("tarncon failed");
      break;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(Whole_Run)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
