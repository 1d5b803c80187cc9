// Building space groups with Set_SpaceGroup over every tabulated setting, side by side with gemmi
// building the same operator lists (Hall symbol, or Hermann-Mauguin symbol looked up, to the full
// sorted list of operators), where gemmi is installed. The Hall road is measured twice: warm, with
// the records kept for the rows from earlier passes, and cold, every kept reading (rows, Hall
// readings, Wyckoff sets) forgotten before each pass, so that every row is read in full as at its
// first reading. The Hermann-Mauguin road is measured cold as well, and Hall symbols of every
// tabulated setting with an origin shift added (settings the table lacks), warm and cold.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

#if __has_include(<gemmi/symmetry.hpp>)
#include <gemmi/symmetry.hpp>
#define TARNVALE_HAVE_GEMMI 1
#endif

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

#ifdef TARNVALE_HAVE_GEMMI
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
#endif

}  // namespace

BENCHMARK(BM_Set_SpaceGroup_All_Hall_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_All_Hall_Symbols_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_All_HM_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_All_HM_Symbols_Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_Shifted_Hall_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_Shifted_Hall_Symbols_Cold)->Unit(benchmark::kMillisecond);
#ifdef TARNVALE_HAVE_GEMMI
BENCHMARK(BM_Gemmi_All_Hall_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gemmi_All_HM_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gemmi_Shifted_Hall_Symbols)->Unit(benchmark::kMillisecond);
#endif
