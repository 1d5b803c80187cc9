// The powder-pattern calculator on a 4 x 4 x 4 SrTiO3 super-cell (320 atoms in P 1) to 2theta 140
// at 1.56 angstroms: the structure factors of every reflection, then the profile sum alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "pattern_calculator.h"

namespace {

// Times the full pattern calculation and then its last stage alone. Both benchmarks begin with
// load, which makes a scratch directory the working directory of the process, resets the global
// conditions and state, writes a small input file and reads it back. The calculation leaves its
// reflections in the global model, where the profile sum finds them.
void load() {
  using namespace ostrevan;
  const auto dir = std::filesystem::temp_directory_path() / "ostrevan_bench";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  Conditions = Pattern_Conditions{};
  State = Calculator_State{};
  Set_Default_Conditions();
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is selected and read.
  std::ofstream("sto.xtd") << "Title  SrTiO3\nCell 3.905 3.905 3.905 90 90 90\nSpgr P m -3 m\nJobtype   neutrons\n"
                              "Atom Sr Sr 0.5 0.5 0.5 0.44 0.0208333\nAtom Ti Ti 0 0 0 0.34 0.0208333\n"
                              "Atom O O 0.5 0 0 0.53 0.0625\n";
  Select_Input_File("sto.xtd");
  Read_Pattern_Input_File();
  State.Super_Cell = true;
  // The cubic cell holds one Sr, one Ti and three O; 4 x 4 x 4 cells give 5 * 64 = 320 atoms.
  State.N1 = State.N2 = State.N3 = 4;
  State.Random_Distortion = 0.05f;
}

void BM_SuperCellPattern(benchmark::State& st) {
  load();
  for (auto _ : st) {
    ostrevan::Calculate_Powder_Pattern(11u);
    benchmark::DoNotOptimize(ostrevan::Model.Pattern.calc.data());
  }
  st.counters["reflections"] = ostrevan::Model.Reflections.Nref;
  st.counters["atoms"] = ostrevan::Model.Work_Atoms.Natoms;
}
BENCHMARK(BM_SuperCellPattern)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ProfileSum(benchmark::State& st) {
  load();
  // One full calculation outside the loop fills the reflection list that the timed profile sum
  // reads.
  ostrevan::Calculate_Powder_Pattern(11u);
  quellix::patterns::Diffraction_Pattern p;
  for (auto _ : st) {
    ostrevan::Calculate_Profile_Sum(ostrevan::Conditions, ostrevan::Model.Reflections, p);
    benchmark::DoNotOptimize(p.calc.data());
  }
}
BENCHMARK(BM_ProfileSum)->Unit(benchmark::kMillisecond);

}  // namespace
