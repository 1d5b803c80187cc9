// The least-squares cycle as the console program runs it: two whole runs of tarncon on one model,
// of 1 and of n cycles (the third argument), each a process in a folder of its own; a cycle is
// the difference of their times over n - 1, so that reading, set-up, the first cycle's extra work
// and the final output cancel out, and what is timed is the program's own code as it is laid out
// in it, every step of the cycles included (the listing, the shifts and their guards, the
// R-factors). n is larger for the quicker models, whose cycles on 8 threads last a few
// milliseconds against the tens of milliseconds a process's start and end vary by. The
// convergence test never ends a run early (see below). The counter max_rss_MB is the largest
// resident memory of the n-cycle run.
//
// Models, on 1, 2 and 8 threads (the second argument):
//  0-2  the IUCr PbSO4 round robin's X-ray, neutron and joint fits (the folder
//       TARNVALE_ROUND_ROBIN names, see round_robin_models.h), refined to convergence first;
//  3    the X-ray fit with every cell edge doubled and windows of 20 FWHM (6,013 peaks, more
//       reflections than the standard MaxOVERL);
//  4    the P 1 model of benchmarks/data/p1_283_parameters (283 refined parameters, 8,540 peaks);
//  5    that model doubled along a (benchmarks/data/p1_doubled_550_parameters, made by
//       scripts/examples/make_p1_doubled_model.py: 550 refined parameters, 17,000 peaks, blocks of
//       points that meet more reflections than MaxOVERL).
// Every model is cycled with every relaxation factor 0: its cycles move nothing, so that each is
// the same and the convergence test never ends a run early (a converged fit's shifts fall below
// the test's floor within a few cycles).
//
// The program timed is this build's tarncon, or the one TARNVALE_BENCH_TARNCON names (another
// build's, to compare the two on the same models: the models are made by this build's program).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "round_robin_models.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// A model: its control file, the folder holding its other files (data, tarnvale.dim) and the
// data file named on the command line ("" for none).
struct Cycle_Model {
  std::string control;
  fs::path folder;
  std::vector<std::string> files;
  std::string data;
};

Cycle_Model Model(int m) {
  Cycle_Model model;
  const fs::path bench_data = TARNVALE_BENCH_DATA;
  if (m <= 3) {
    const std::string folder = bench::Round_Robin_Folder();
    if (folder.empty()) return model;
    const auto fit = static_cast<bench::Round_Robin_Fit>(m == 3 ? 0 : m);
    const std::string converged = bench::Converged_Round_Robin_File(fit);
    if (converged.empty()) return model;
    model.control = m == 3 ? bench::Large_Cell_Control_File(converged, 2.0f, 0) : converged;
    model.folder = folder;
    model.files = {"PBSO4.XRA", "PBSO4.CWN"};
    model.data = bench::Round_Robin_Starts[fit].data;
  } else if (m == 4) {
    model.folder = bench_data / "p1_283_parameters";
    model.control = bench::Read_File(model.folder / "p1_283.pcr");
    model.files = {"p1_283.dat"};
    model.data = "p1_283.dat";
  } else {
    model.folder = bench_data / "p1_doubled_550_parameters";
    model.control = bench::Read_File(model.folder / "p1_doubled.pcr");
    model.files = {"p1_doubled.dat", "tarnvale.dim"};
    model.data = "p1_doubled.dat";
  }
  return model;
}

// The control file made to take exactly `cycles` cycles that move nothing (Eps 1e-6, every
// relaxation factor 0); empty where it has no cycle line.
std::string With_Cycles(const std::string& control, int cycles) {
  std::vector<std::string> lines;
  std::istringstream in(control);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("!NCY", 0) == 0; });
  if (head == lines.end() || head + 1 == lines.end()) return {};
  std::vector<std::string> w;
  std::istringstream f(*(head + 1));
  for (std::string v; f >> v;) w.push_back(v);
  if (w.size() < 6) return {};
  w[0] = std::to_string(cycles);
  w[1] = "0.000001";
  for (int j = 2; j <= 5; ++j) w[j] = "0.00";
  std::string line;
  for (const std::string& v : w) line += " " + v;
  *(head + 1) = line;
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

std::string Timed_Program() {
  const char* other = std::getenv("TARNVALE_BENCH_TARNCON");
  return other != nullptr && *other != 0 ? std::string(other) : std::string(TARNCON_EXE);
}

// Arguments: the model, the sweeps' thread count and the cycles of the longer run.
void BM_Tarncon_Cycle(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(1));
  const int cycles = static_cast<int>(state.range(2));
  const Cycle_Model model = Model(static_cast<int>(state.range(0)));
  const std::string one = With_Cycles(model.control, 1);
  const std::string many = With_Cycles(model.control, cycles);
  if (one.empty() || many.empty()) {
    state.SkipWithError("no such model here (a round-robin model needs TARNVALE_ROUND_ROBIN)");
    return;
  }
  const fs::path dir = fs::temp_directory_path() /
                       ("bench_tarncon_cycle_" + std::to_string(::getpid()) + "_" + std::to_string(state.range(0)));
  fs::create_directories(dir);
  for (const std::string& name : model.files)
    if (fs::exists(model.folder / name))
      fs::copy_file(model.folder / name, dir / name, fs::copy_options::overwrite_existing);
  const std::string exe = Timed_Program();
  double resident = 0.0;
  for (auto _ : state) {
    // Each run rewrites its control file (named so that no word of a series starts it).
    std::ofstream(dir / "model_1.pcr", std::ios::binary) << one;
    std::ofstream(dir / "model_n.pcr", std::ios::binary) << many;
    const bench::Tarncon_Run short_run = bench::Run_Program(exe, dir, "model_1", model.data, threads);
    const bench::Tarncon_Run long_run = bench::Run_Program(exe, dir, "model_n", model.data, threads);
    if (short_run.status != 0 || long_run.status != 0) {
      state.SkipWithError("tarncon failed");
      break;
    }
    state.SetIterationTime(std::max(long_run.seconds - short_run.seconds, 0.0) / (cycles - 1));
    resident = std::max(resident, long_run.max_resident_mb);
  }
  state.counters["max_rss_MB"] = resident;
  state.counters["threads"] = threads;
  std::error_code gone;
  fs::remove_all(dir, gone);
}
// The cycles of the longer run of each model.
constexpr int Model_Cycles[] = {41, 41, 41, 21, 11, 6};
const int Registered = [] {
  benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark("BM_Tarncon_Cycle", BM_Tarncon_Cycle);
  b->ArgNames({"model", "threads", "cycles"})->Unit(benchmark::kMillisecond)->UseManualTime();
  for (int m = 0; m < 6; ++m)
    for (int threads : {1, 2, 8}) b->Args({m, threads, Model_Cycles[m]});
  return 0;
}();

}  // namespace
