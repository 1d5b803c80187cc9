// Deleting phase 1 of a full model: 16 phases each holding 7680 magnetic-group lines of 256
// characters, 50 atoms and a filled parameter table in 7 patterns, the fifteen later phases
// moved down with their atoms. Each iteration starts from the same full model.
#include <benchmark/benchmark.h>

#include <string>

#include "model_operations.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace {

using namespace tarnvale;

void Fill_Model() {
  PCR.NPATT = 7;
  PCR.Nph = 16;
  for (int j = 1; j <= PCR.Nph; ++j) {
    PCR_Phase_Type& ph = PCR_Phases[j];
    ph.Nat = 50;
    ph.Phase_Name = "Phase " + std::to_string(j);
    ph.Magnetic.N_Mag_Group_Text = Max_Symmetry_Lines;
    ph.Magnetic.Mag_Group_Text.Resize(Max_Symmetry_Lines, std::string(256, static_cast<char>('a' + j)));
    for (int p = 1; p <= PCR.NPATT; ++p)
      for (int k = 1; k <= ph.PAR.Last1(); ++k) ph.PAR(k, p) = static_cast<float>(j * 10000 + k);
  }
  for (int a = 1; a <= 16 * 50; ++a) PCR_Atoms[a].Atom = "A" + std::to_string(a);
}

void BM_Delete_First_Of_Sixteen_Phases(benchmark::State& state) {
  Fill_Model();
  const auto phases = PCR_Phases;
  const auto atoms = PCR_Atoms;
  for (auto _ : state) {
    state.PauseTiming();
    PCR_Phases = phases;
    PCR_Atoms = atoms;
    state.ResumeTiming();
    benchmark::DoNotOptimize(editor::Delete_Phase(1));
    benchmark::DoNotOptimize(PCR_Phases[15].Magnetic.Mag_Group_Text[1].data());
  }
  state.counters["moved_bytes"] = 15.0 * Max_Symmetry_Lines * 256;
}
BENCHMARK(BM_Delete_First_Of_Sixteen_Phases)->Unit(benchmark::kMillisecond);

}  // namespace
