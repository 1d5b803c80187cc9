// Whole single-crystal runs (Cry 1) of the shipped NaCl example grown to 5,040 observations (its 36
// records repeated), four refined parameters: reading, set-up, ten cycles and the final output,
// and the same run with one cycle, whose difference from the first gives the cost of nine
// cycles of integrated intensities (structure factors, extinction, normal equations, R-factors).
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

void Single_Crystal_Run(benchmark::State& state) {
  const int cycles = static_cast<int>(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("bench_sx_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path examples = TARNVALE_EXAMPLES;
  std::string pcr = bench::Read_File(examples / "nacl_sx_start.pcr");
  const std::string ncy = "\n 15  0.05";
  const std::size_t at = pcr.find(ncy);
  if (at == std::string::npos) {
    state.SkipWithError("no cycle line in the example");
    return;
  }
  pcr.replace(at, ncy.size(), "\n" + std::string(cycles < 10 ? 2 : 1, ' ') + std::to_string(cycles) + "  0.00");
  // The data: the header lines, then the records 140 times.
  std::istringstream in(bench::Read_File(examples / "nacl_sx.int"));
  std::string head, records, line;
  for (int i = 0; i < 4 && std::getline(in, line); ++i) head += line + "\n";
  while (std::getline(in, line)) records += line + "\n";
  std::string data = head;
  for (int i = 0; i < 140; ++i) data += records;
  std::ofstream(dir / "nacl_sx.int", std::ios::binary) << data;
  for (auto _ : state) {
    state.PauseTiming();
    std::ofstream(dir / "nacl_sx_start.pcr", std::ios::binary) << pcr;
    state.ResumeTiming();
    if (bench::Run_Tarncon(dir, "nacl_sx_start", "nacl_sx") != 0) {
      state.SkipWithError("tarncon failed");
      break;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(Single_Crystal_Run)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
