// Building space groups with Set_SpaceGroup over every tabulated setting.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

namespace {

std::vector<std::string> Symbols(bool hall) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  std::vector<std::string> out;
  for (const auto& e : quellix::sgtables::Space_Group_Info_Table)
    out.emplace_back(quellix::strings::Trim_Right(hall ? e.Hall_Symbol : e.HM_Symbol));
  return out;
}

void Build_All(benchmark::State& state, bool hall) {
  const std::vector<std::string> symbols = Symbols(hall);
  quellix::spacegroups::Spg_Type group;
  for (auto _ : state) {
    for (const std::string& s : symbols) {
      quellix::spacegroups::Set_SpaceGroup(s, group, nullptr, -1, hall ? "HAL" : "");
      benchmark::DoNotOptimize(group.Multiplicity);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(symbols.size()));
}

void BM_Set_SpaceGroup_All_Hall_Symbols(benchmark::State& state) { Build_All(state, true); }
void BM_Set_SpaceGroup_All_HM_Symbols(benchmark::State& state) { Build_All(state, false); }

}  // namespace

BENCHMARK(BM_Set_SpaceGroup_All_Hall_Symbols)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Set_SpaceGroup_All_HM_Symbols)->Unit(benchmark::kMillisecond);
