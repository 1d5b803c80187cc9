// One orthorhombic dichotomy search over a 20-line list (the simulated CaTiO3 lines of the
// indexing tests) in the volume window [0, 1000] A^3, refinement of its candidates included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "pravik.h"
#include "system/units.h"

namespace {

namespace sys = quellix::system;

// Times repeated orthorhombic searches on one prepared set of lines. Prepare resets the program
// state, opens the input, listing and table units, then reads and prepares the lines, all outside
// the timing. The search works on global options and a global solution store, so the loop puts
// back the counters, volume limits and listing position before each call. The units stay open
// until the loop has ended.
void Prepare() {
  pravik::Reset_Run_State();
  pravik::Quiet_Screen = true;
  const std::string input = std::string(TARNVALE_SOURCE_DIR) + "/tests/data/indexing/catio3.prv";
  pravik::Input_Name = input;
  pravik::Base_Name = (std::filesystem::temp_directory_path() / "pravik_bench").string();
  sys::Open_Options in;
  in.status = sys::File_Status::Old;
  in.action = sys::File_Action::Read;
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  sys::Open_Unit(pravik::Input_Unit, input, in);
  sys::Open_Unit(pravik::Listing_Unit, pravik::Base_Name + ".ind", out);
  sys::Open_Unit(pravik::Table_Unit, pravik::Base_Name + ".ucp", out);
  pravik::Read_Indexing_Input();
  pravik::Prepare_Observed_Lines();
  // These switches are cleared after the input has been read, so the reading cannot replace the
  // zeros.
  pravik::Options.JC = pravik::Options.JT = pravik::Options.JH = pravik::Options.JO = 0;
  pravik::Search_Zero_Shift();
  pravik::Run_Search_Pass(1);  // the pass's preparation: lines, windows, limits
}

void BM_Orthorhombic_Search(benchmark::State& state) {
  Prepare();
  pravik::Indexing_Options_Type& o = pravik::Options;
  for (auto _ : state) {
    // Without this reset the solutions of one iteration would still be counted in the next, and
    // the searches would not be equal work.
    pravik::Solution_Store.count = 0;
    pravik::accepted_solutions = 0;
    o.T = 1;
    o.V_low = 0.0f;
    o.V_high = o.V_cap = 1000.0f;
    sys::Rewind_Unit(pravik::Listing_Unit);
    // Each axis gets its number of 0.4 steps plus one, truncated to an integer: a CMAX of 20 gives
    // 17.5 / 0.4 + 1 = 44.75, so 44.
    pravik::Search_Orthorhombic(o.first_parameter_start, o.second_parameter_start, 2.5f,
                                static_cast<int>((o.AMAX - o.first_parameter_start) / 0.4f + 1.0f),
                                static_cast<int>((o.BMAX - o.second_parameter_start) / 0.4f + 1.0f),
                                static_cast<int>((o.CMAX - 2.5f) / 0.4f + 1.0f));
    benchmark::DoNotOptimize(pravik::Solution_Store.count);
  }
  state.counters["solutions"] = pravik::Solution_Store.count;
  sys::Close_All_Units();
}
BENCHMARK(BM_Orthorhombic_Search)->Unit(benchmark::kMillisecond);

}  // namespace
