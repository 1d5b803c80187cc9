// The shared-code counts of the constraint pages on a full-size model: 16 phases in 10
// patterns (about 3e5 coded values), one count for every coded value as the four pages ask.
#include <benchmark/benchmark.h>

#include <random>

#include "constraint_relations.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace {

using namespace tarnvale;

void Fill_Model() {
  PCR.NPATT = 10;
  PCR.Nph = 16;
  std::mt19937 random(74);
  std::uniform_int_distribution<int> number(0, 3000);
  auto code = [&] { return editor::Make_Refinement_Code(number(random), 1.0f); };
  for (int i = 1; i <= PCR.NPATT; ++i) {
    for (std::size_t k = 1; k <= 400; ++k) PCR_Patterns[i].GLB_Code[k] = code();
    for (int j = 1; j <= PCR.Nph; ++j)
      for (int k = 1; k <= PCR_Phases[j].PAR_Code.Last1(); ++k) PAR_Code(j, k, i) = code();
  }
  for (int j = 1; j <= PCR.Nph; ++j) PCR_Phases[j].Nat = 10;
  for (int a = 1; a <= 160; ++a)
    for (std::size_t k = 1; k <= 64; ++k) PCR_Atoms[a].Atom_Codes[k] = code();
}

void BM_Shared_Codes_Of_Every_Value(benchmark::State& state) {
  Fill_Model();
  for (auto _ : state) {
    const editor::Shared_Code_Counts counts = editor::Count_Model_Codes();
    long total = 0;
    for (int i = 1; i <= PCR.NPATT; ++i)
      for (int j = 1; j <= PCR.Nph; ++j)
        for (int k = 1; k <= 1800; ++k) total += editor::Count_Shared_Codes(counts, PAR_Code(j, k, i));
    benchmark::DoNotOptimize(total);
    state.counters["values"] = static_cast<double>(counts.Numbers.size());
  }
}
BENCHMARK(BM_Shared_Codes_Of_Every_Value)->Unit(benchmark::kMillisecond);

}  // namespace
