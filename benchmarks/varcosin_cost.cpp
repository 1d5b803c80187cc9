// The optimizer's combined cost: evaluations per second of single-parameter moves on the
// incremental path against the full path, for 30 atoms, 2000 reflections, the F-squared,
// bond-valence and anti-bump terms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cost_functions.h"
#include "optimizer_state.h"
#include "reflections/reflection_types.h"
#include "refinement_codes/atom_codes.h"
#include "refinement_codes/models.h"
#include "refinement_codes/parameter_list.h"
#include "scattering/structure_factors.h"
#include "structures/structure_dispatch.h"

namespace {

using namespace varcosin;
namespace rc = quellix::refinement_codes;

// Ten formula units of a ternary oxide scattered over a P 1 cell, every coordinate refined.
void Set_Up_Model() {
  // Both benchmarks share this model, and the library may enter each more than once, so the file
  // is read and the lists are filled only on the first call.
  static bool done = false;
  if (done) return;
  done = true;
  std::ostringstream text;
  text << "CELL 9.8 10.4 11.1 90 90 90\nSPGR P 1\n";
  const char* species[3] = {"Ca+2", "Ti+4", "O-2"};
  for (int i = 0; i < 30; ++i) {
    // Atoms 1 to 5 are Ca+2, 6 to 10 Ti+4 and the other 20 O-2.
    const int s = i < 5 ? 0 : i < 10 ? 1 : 2;
    // fmod wraps each coordinate into the cell: for i = 10, x is 1.42 and becomes 0.42.
    text << "ATOM A" << i + 1 << " " << species[s] << " " << std::fmod(0.137 * i + 0.05, 1.0) << " "
         << std::fmod(0.311 * i + 0.11, 1.0) << " " << std::fmod(0.571 * i + 0.07, 1.0) << " 0.5 1.0\n";
  }
  text << "VARY xyz 0 1 0.05 1\nOPTI f2obs-f2cal 1 bond-valence 1 anti_bump 0.1\nRADIATION neutrons\n"
          "DAMIN O O 2.5 12\nDAMIN Ca Ti 3.0 12\n";
  // The process id keeps two runs at the same time from sharing a file.
  const auto file = std::filesystem::temp_directory_path() / ("varcosin_bench_" + std::to_string(::getpid()) + ".xtd");
  // The unnamed stream closes at the end of this statement, so the text is on file before the
  // reader opens it.
  std::ofstream(file) << text.str();
  quellix::structures::File_Lines_Type lines;
  // The lines are kept in memory for the cost and refinement-code readers below, which is why the
  // file can be removed straight away.
  quellix::structures::Read_Structure_File(file.string(), Cell, SpG, A, "XTD", std::nullopt, nullptr, &lines);
  std::filesystem::remove(file);
  rc::Allocate_Refinable_Parameters(11 * A.Natoms);
  Readn_Set_CostFunctPars(lines);
  rc::Reset_Refinement_Codes(&A);
  rc::Read_Refinement_Codes_Atoms(lines, 1, lines.NLines, A, SpG);
  // 2000 reflections with made-up observations.
  Hkl = {};
  // The h = 0 layer gives 440 reflections and each later one 441, so the list fills up during h =
  // 4.
  for (int h = 0; h < 20 && Hkl.Nref < 2000; ++h)
    for (int k = -10; k <= 10 && Hkl.Nref < 2000; ++k)
      for (int l = -10; l <= 10 && Hkl.Nref < 2000; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        quellix::reflections::Reflection_Type r;
        r.H = {h, k, l};
        r.S = quellix::reflections::Get_SinTheta_Lambda(r.H, Cell);
        // The remainder keeps the sign of its left side: h = 0, k = l = -10 gives -40 % 11 = -7,
        // hence Fo = 30.
        r.Fo = 100.0f + 10.0f * ((h * 7 + k * 3 + l) % 11);
        r.Mult = 1;
        Hkl.Ref.push_back(r);
        ++Hkl.Nref;
      }
  // Summed in double, so that 2000 additions do not build up float rounding.
  double sum = 0;
  for (const auto& r : Hkl.Ref) sum += r.Fo;
  Sum_Obs = static_cast<float>(sum);
  quellix::scattering::Init_Structure_Factors(Hkl, A, SpG, "NUC");
}

void Moves(benchmark::State& state, bool full) {
  Set_Up_Model();
  const auto& list = rc::Refinable_Parameter_List;
  // The parameter list counts from 1, so v[0] holds parameter 1.
  std::vector<float> v(list.Param_Value.begin() + 1, list.Param_Value.begin() + 1 + list.Param_Count);
  Reset_Optimizer_Cost();
  Optimizer_Cost_Full_Only = full;
  float cost = 0;
  // One evaluation ahead of the loop, so that the first timed call already differs from its
  // predecessor by a single parameter.
  Optimizer_Cost(v, cost);
  int i = 0;
  float sign = 1.0f;
  for (auto _ : state) {
    v[i] += sign * 0.003f;
    Optimizer_Cost(v, cost);
    benchmark::DoNotOptimize(cost);
    // A stride of 7 spreads the moves over the atoms. With 90 parameters, three for each of 30
    // atoms, it goes 0, 7, ... 84, 1 and reaches every one before repeating.
    i = (i + 7) % list.Param_Count;
    sign = -sign;
  }
  // The flag is global and would otherwise keep later evaluations on the full path.
  Optimizer_Cost_Full_Only = false;
  state.counters["evaluations/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Optimizer_Cost_Incremental(benchmark::State& state) { Moves(state, false); }
void BM_Optimizer_Cost_Full(benchmark::State& state) { Moves(state, true); }

}  // namespace

BENCHMARK(BM_Optimizer_Cost_Incremental);
BENCHMARK(BM_Optimizer_Cost_Full);
