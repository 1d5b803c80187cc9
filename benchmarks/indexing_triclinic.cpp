// One triclinic search of the window around the volume estimate (all fourteen hypotheses on the
// simulated 20-line kyanite list of the indexing tests), refinement of its candidates included.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "pravik.h"
#include "system/units.h"

namespace {

namespace sys = quellix::system;

// Times repeated triclinic searches after a single untimed preparation. The units are opened
// first, then the lines are read and prepared, the zero shift is searched and pass 1 is run. Only
// after that is the volume estimate taken, and it fixes the window for every iteration. Options,
// counters and the listing position are global, so they are restored before each search.
void BM_Triclinic_Window(benchmark::State& state) {
  pravik::Reset_Run_State();
  pravik::Quiet_Screen = true;
  const std::string input = std::string(TARNVALE_SOURCE_DIR) + "/tests/data/indexing/kyanite.prv";
  pravik::Input_Name = input;
  pravik::Base_Name = (std::filesystem::temp_directory_path() / "pravik_bench_tric").string();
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
  pravik::Options.JTR = 0;
  pravik::Search_Zero_Shift();
  pravik::Run_Search_Pass(1);
  pravik::Indexing_Options_Type& o = pravik::Options;
  const float E = pravik::Lines.volume_estimate;
  for (auto _ : state) {
    pravik::Solution_Store.count = 0;
    pravik::accepted_solutions = 0;
    o.T = 1;
    o.V_cap = o.VOLMAX;
    // The window runs 30 % to either side of the estimate: 300 gives 210 to 390. The upper bound
    // is a named variable set afresh in each iteration, so every search starts from the same
    // value.
    float high = 1.3f * E;
    sys::Rewind_Unit(pravik::Listing_Unit);
    pravik::Search_Triclinic(0.7f * E, high);
    benchmark::DoNotOptimize(pravik::Solution_Store.count);
  }
  // The count was zeroed at the start of each iteration, so this reports the last search alone and
  // not a sum.
  state.counters["solutions"] = pravik::Solution_Store.count;
  sys::Close_All_Units();
}
BENCHMARK(BM_Triclinic_Window)->Unit(benchmark::kMillisecond);

}  // namespace
