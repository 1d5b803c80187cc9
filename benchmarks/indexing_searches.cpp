// The indexing searches on the simulated 20-line lists of the indexing tests, refinement of their
// candidates included: one orthorhombic dichotomy search (CaTiO3) in the volume window
// [0, 1000] A^3, and one triclinic search (kyanite, all fourteen hypotheses) of the window
// around the volume estimate.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "pravik.h"
#include "system/units.h"

namespace {

namespace sys = quellix::system;

// Reads a test list as the run does, up to the first pass's preparation (lines, windows,
// limits), with the listing and table written under `base` in the temporary directory.
void Prepare(const std::string& list, const std::string& base) {
  pravik::Reset_Run_State();
  pravik::Quiet_Screen = true;
  pravik::Input_Name = std::string(TARNVALE_SOURCE_DIR) + "/tests/data/indexing/" + list;
  pravik::Base_Name = (std::filesystem::temp_directory_path() / base).string();
  pravik::Open_Run_Files();
  pravik::Read_Indexing_Input();
  pravik::Prepare_Observed_Lines();
}

void Start_Search() {
  pravik::Solution_Store.count = 0;
  pravik::accepted_solutions = 0;
  pravik::Options.T = 1;
  sys::Rewind_Unit(pravik::Listing_Unit);
}

void BM_Orthorhombic_Search(benchmark::State& state) {
  Prepare("catio3.prv", "pravik_bench");
  pravik::Indexing_Options_Type& o = pravik::Options;
  o.JC = o.JT = o.JH = o.JO = 0;
  pravik::Search_Zero_Shift();
  pravik::Run_Search_Pass(1);
  for (auto _ : state) {
    Start_Search();
    o.V_low = 0.0f;
    o.V_high = o.V_cap = 1000.0f;
    pravik::Search_Orthorhombic(o.first_parameter_start, o.second_parameter_start, 2.5f,
                                static_cast<int>((o.AMAX - o.first_parameter_start) / 0.4f + 1.0f),
                                static_cast<int>((o.BMAX - o.second_parameter_start) / 0.4f + 1.0f),
                                static_cast<int>((o.CMAX - 2.5f) / 0.4f + 1.0f));
    benchmark::DoNotOptimize(pravik::Solution_Store.count);
  }
  state.counters["solutions"] = pravik::Solution_Store.count;
  sys::Close_All_Units();
}

void BM_Triclinic_Window(benchmark::State& state) {
  Prepare("kyanite.prv", "pravik_bench_tric");
  pravik::Indexing_Options_Type& o = pravik::Options;
  o.JTR = 0;
  pravik::Search_Zero_Shift();
  pravik::Run_Search_Pass(1);
  const float E = pravik::Lines.volume_estimate;
  for (auto _ : state) {
    Start_Search();
    o.V_cap = o.VOLMAX;
    float high = 1.3f * E;
    pravik::Search_Triclinic(0.7f * E, high);
    benchmark::DoNotOptimize(pravik::Solution_Store.count);
  }
  state.counters["solutions"] = pravik::Solution_Store.count;
  sys::Close_All_Units();
}

}  // namespace

BENCHMARK(BM_Orthorhombic_Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Triclinic_Window)->Unit(benchmark::kMillisecond);
