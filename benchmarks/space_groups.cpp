// Building space groups with Set_SpaceGroup over every tabulated setting, side by side with gemmi
// building the same operator lists (Hall symbol, or Hermann-Mauguin symbol looked up, to the full
// sorted list of operators). The Hall road is measured twice: warm, with the records kept for the
// rows from earlier passes, and cold, every kept reading (rows, Hall readings, Wyckoff sets)
// forgotten before each pass, so that every row is read in full as at its first reading. The
// Hermann-Mauguin road is measured cold as well, and Hall symbols of every tabulated setting with
// an origin shift added (settings the table lacks), warm and cold. The fresh-process cases time one
// pass in a new process of this program (started again with TARNVALE_FRESH_PASS naming the pass):
// what a program pays for the first reading, the loading of its tables included, for each road and
// for gemmi; the ratio of a road's time to gemmi's is the figure to watch (at most 2).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

#include <gemmi/symmetry.hpp>

namespace {

std::vector<std::string> Symbols(bool hall) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  std::vector<std::string> out;
  for (const auto& e : quellix::sgtables::Space_Group_Info_Table)
    out.emplace_back(quellix::strings::Trim_Right(hall ? e.Hall_Symbol : e.HM_Symbol));
  return out;
}

// Each row's Hall symbol, its own shift taken off, with the origin moved by (1/12, -1/12, 1/6).
std::vector<std::string> Shifted_Hall_Symbols() {
  std::vector<std::string> out;
  for (std::string s : Symbols(true)) out.push_back(s.substr(0, s.find(" (")) + " (1 -1 2)");
  return out;
}

void Build_List(benchmark::State& state, const std::vector<std::string>& symbols, const char* mode, bool cold) {
  quellix::spacegroups::Spg_Type group;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      quellix::spacegroups::Forget_Built_Rows();
      state.ResumeTiming();
    }
    for (const std::string& s : symbols) {
      quellix::spacegroups::Set_SpaceGroup(s, group, nullptr, -1, mode);
      benchmark::DoNotOptimize(group.Multiplicity);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(symbols.size()));
}

void Build_All(benchmark::State& state, bool hall, bool cold = false) {
  Build_List(state, Symbols(hall), hall ? "HAL" : "", cold);
}

void BM_Set_SpaceGroup_All_Hall_Symbols(benchmark::State& state) { Build_All(state, true); }
void BM_Set_SpaceGroup_All_Hall_Symbols_Cold(benchmark::State& state) { Build_All(state, true, true); }
void BM_Set_SpaceGroup_All_HM_Symbols(benchmark::State& state) { Build_All(state, false); }
void BM_Set_SpaceGroup_All_HM_Symbols_Cold(benchmark::State& state) { Build_All(state, false, true); }
void BM_Set_SpaceGroup_Shifted_Hall_Symbols(benchmark::State& state) {
  Build_List(state, Shifted_Hall_Symbols(), "HAL", false);
}
void BM_Set_SpaceGroup_Shifted_Hall_Symbols_Cold(benchmark::State& state) {
  Build_List(state, Shifted_Hall_Symbols(), "HAL", true);
}

// gemmi: Hall symbol to the full sorted operator list, per setting.
void BM_Gemmi_All_Hall_Symbols(benchmark::State& state) {
  const std::vector<std::string> symbols = Symbols(true);
  for (auto _ : state) {
    for (const std::string& s : symbols) {
      const std::vector<gemmi::Op> ops = gemmi::symops_from_hall(s.c_str()).all_ops_sorted();
      benchmark::DoNotOptimize(ops.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(symbols.size()));
}

// gemmi: Hermann-Mauguin symbol looked up in its table, then the full sorted operator list; a
// symbol its table does not hold goes through the Hall symbol of the same row.
void BM_Gemmi_All_HM_Symbols(benchmark::State& state) {
  const std::vector<std::string> hm = Symbols(false);
  const std::vector<std::string> hall = Symbols(true);
  for (auto _ : state) {
    for (std::size_t i = 0; i < hm.size(); ++i) {
      const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(hm[i]);
      const gemmi::GroupOps g = sg ? sg->operations() : gemmi::symops_from_hall(hall[i].c_str());
      const std::vector<gemmi::Op> ops = g.all_ops_sorted();
      benchmark::DoNotOptimize(ops.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(hm.size()));
}

// gemmi: Hall symbol with an origin shift to the full sorted operator list.
void BM_Gemmi_Shifted_Hall_Symbols(benchmark::State& state) {
  const std::vector<std::string> symbols = Shifted_Hall_Symbols();
  for (auto _ : state) {
    for (const std::string& s : symbols) {
      const std::vector<gemmi::Op> ops = gemmi::symops_from_hall(s.c_str()).all_ops_sorted();
      benchmark::DoNotOptimize(ops.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(symbols.size()));
}

// One pass of the named kind, timed in this process; false for an unknown name.
bool Run_Pass(std::string_view kind, double& seconds) {
  // gemmi's tables are compiled in: its symbol lists are made before the clock starts. The
  // library's lists come from its table, whose loading is part of its first reading.
  const bool gemmi_pass = kind.substr(0, 6) == "gemmi-";
  std::vector<std::string> hm, hall;
  if (gemmi_pass) {
    hm = Symbols(false);
    hall = kind == "gemmi-shifted" ? Shifted_Hall_Symbols() : Symbols(true);
  }
  const auto start = std::chrono::steady_clock::now();
  long long sum = 0;
  if (kind == "hall" || kind == "hm" || kind == "shifted") {
    const std::vector<std::string> symbols = kind == "shifted" ? Shifted_Hall_Symbols() : Symbols(kind == "hall");
    quellix::spacegroups::Spg_Type group;
    for (const std::string& s : symbols) {
      quellix::spacegroups::Set_SpaceGroup(s, group, nullptr, -1, kind == "hm" ? "" : "HAL");
      sum += group.Multiplicity;
    }
  } else if (kind == "gemmi-hall" || kind == "gemmi-shifted") {
    for (const std::string& s : hall)
      sum += static_cast<long long>(gemmi::symops_from_hall(s.c_str()).all_ops_sorted().size());
  } else if (kind == "gemmi-hm") {
    for (std::size_t i = 0; i < hm.size(); ++i) {
      const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(hm[i]);
      const gemmi::GroupOps g = sg ? sg->operations() : gemmi::symops_from_hall(hall[i].c_str());
      sum += static_cast<long long>(g.all_ops_sorted().size());
    }
  } else {
    return false;
  }
  benchmark::DoNotOptimize(sum);
  seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return true;
}

// Starts this program again for one pass; the time it reports, or a negative number when the
// pass did not run.
double Time_Fresh_Pass(const char* self, const std::string& variable) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  char* argv[] = {const_cast<char*>(self), nullptr};
  char* envp[] = {const_cast<char*>(variable.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  char text[64] = {};
  std::size_t got = 0;
  for (ssize_t r; got + 1 < sizeof text && (r = ::read(out[0], text + got, sizeof text - 1 - got)) > 0;)
    got += static_cast<std::size_t>(r);
  ::close(out[0]);
  int status = 0;
  if (spawned == 0) ::waitpid(pid, &status, 0);
  if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::strtod(text, nullptr);
}

// Each iteration takes the least time of five fresh passes: a pass of a few milliseconds that
// the scheduler cuts into on a loaded machine would give its wait, not its work.
void Fresh_Process(benchmark::State& state, const char* kind) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    state.SkipWithError("no path of the program");
    return;
  }
  self[n] = '\0';
  const std::string variable = std::string("TARNVALE_FRESH_PASS=") + kind;
  for (auto _ : state) {
    double least = -1;
    for (int run = 0; run < 5; ++run) {
      const double seconds = Time_Fresh_Pass(self, variable);
      if (seconds < 0) {
        state.SkipWithError("the pass did not run");
        return;
      }
      if (least < 0 || seconds < least) least = seconds;
    }
    state.SetIterationTime(least);
  }
  state.SetItemsProcessed(state.iterations() * 612);
}

void BM_Fresh_Process_Hall_Symbols(benchmark::State& state) { Fresh_Process(state, "hall"); }
void BM_Fresh_Process_HM_Symbols(benchmark::State& state) { Fresh_Process(state, "hm"); }
void BM_Fresh_Process_Shifted_Hall_Symbols(benchmark::State& state) { Fresh_Process(state, "shifted"); }
void BM_Fresh_Process_Gemmi_Hall_Symbols(benchmark::State& state) { Fresh_Process(state, "gemmi-hall"); }
void BM_Fresh_Process_Gemmi_HM_Symbols(benchmark::State& state) { Fresh_Process(state, "gemmi-hm"); }
void BM_Fresh_Process_Gemmi_Shifted_Hall_Symbols(benchmark::State& state) { Fresh_Process(state, "gemmi-shifted"); }

}  // namespace

BENCHMARK(BM_Fresh_Process_Hall_Symbols)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fresh_Process_HM_Symbols)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fresh_Process_Shifted_Hall_Symbols)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fresh_Process_Gemmi_Hall_Symbols)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fresh_Process_Gemmi_HM_Symbols)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fresh_Process_Gemmi_Shifted_Hall_Symbols)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_All_Hall_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_All_Hall_Symbols_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_All_HM_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_All_HM_Symbols_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_Shifted_Hall_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_Shifted_Hall_Symbols_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gemmi_All_Hall_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gemmi_All_HM_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gemmi_Shifted_Hall_Symbols)->Unit(benchmark::kMillisecond);

// A process started for one pass runs it and prints its time in seconds; any other run is the
// benchmark program.
int main(int argc, char** argv) {
  if (const char* kind = std::getenv("TARNVALE_FRESH_PASS")) {
    double seconds = 0;
    if (!Run_Pass(kind, seconds)) return 2;
    std::printf("%.9f\n", seconds);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
