// Structure factors of 2000 reflections of 50 atoms and 48 operators with derivatives of
// positions, Biso, Occ and betas: nuclear (general and fast), magnetic matrices, Shubnikov group; and a modulated
// phase on a 4-cell supercell.
#include <benchmark/benchmark.h>

#include <vector>

#include "sfac/fast_sf.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/modulated_sf.h"
#include "sfac/nuclear_sf.h"
#include "sfac/shubnikov_sf.h"
#include "spacegroups/set_spacegroup.h"

namespace {

using namespace tarnvale;

// Set_Up rebuilds the shared run data, atoms and the Hkl and S2 lists for one value of jbt; each
// benchmark calls it before its timed loop, then runs one routine over the whole list per
// iteration. All calls use phase, pattern and reflection slot 1, so the per-reflection arrays need
// room for a single entry and results overwrite each other.
constexpr int N_Reflections = 2000, N_Atoms = 50;

// One spelling sizes one-index and two-index arrays without Set_Up having to name their element
// types.
template <class T>
void Make_Array(quellix::Slot_Vector<T>& a, int n) {
  a.Resize(n);
}
template <class T>
void Make_Array(quellix::Table2<T>& a, int n1, int n2) {
  a.Resize(n1, n2);
}

// Hkl[r] and S2[r] describe the same reflection, so the two lists are cleared and filled together.
std::vector<Vec3f> Hkl;
std::vector<float> S2;

// P m -3 m with all 48 operators summed as an acentric list, 50 atoms, every position, Biso,
// Occ and beta refined (550 parameters).
void Set_Up(int jbt) {
  // A fresh object drops what an earlier benchmark left in it, so the cases do not depend on the
  // order they run in.
  SF_Data = SF_Run_Data{};
  SF_Data.Size(1);
  for (auto* a : {&Refl_Arrays.ASFA, &Refl_Arrays.BSFA, &Refl_Arrays.FHASEN}) Make_Array(*a, 1, 1);
  Make_Array(Refl_Arrays.IHKL, 1, 1);
  Make_Array(Refl_Arrays.Mhv, 3, 1);
  // Room for derivatives numbered from 1; the 550 parameters below must fit.
  Make_Array(Refined_Params.DERIV, 600);
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup("P m -3 m", g);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = jbt;
  ph.Nsym = 48;
  ph.Cen = 1;
  ph.MagMat = 1;
  ph.Ops.Resize(0);
  for (int s = 0; s < 48; ++s) ph.Ops.Push_Back(g.Operators[s]);
  // Both halves of the list share the indices 1 to 24: s = 24 gives 24, s = 25 gives 1 and s = 48
  // gives 24 again.
  for (int s = 1; s <= 48; ++s) ph.Mag_Index(1, s) = 1 + (s - 1) % 24;
  ph.MGp.Multip = 48;
  ph.MGp.Symop.assign(g.Operators.begin(), g.Operators.begin() + 48);
  ph.MGp.MSymop.resize(48);
  for (auto& m : ph.MGp.MSymop) m.Rot = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Called only after the operators, centring and multiplicity of the phase are filled in.
  Set_Phase_Group_Factors(ph);
  quellix::metrics::Set_Cell_From_Parameters({8.1f, 8.1f, 8.1f}, {90, 90, 90}, ph.Cell[1]);
  ph.Orth_Cr_cel = ph.Cell[1].Orth_Cr_cel;
  ph.Nat = N_Atoms;
  auto& v = SF_Data.Patterns[1].FF_Val[1];
  const float c[11] = {11.8f, 4.7f, 7.4f, 0.3f, 3.3f, 22.1f, 1.1f, 80.4f, 1.2f, 0, 26};
  // Shifts from a list counted from 0 to slots counted from 1: c[0] goes to v[1] and c[10] to
  // v[11].
  for (int i = 0; i < 11; ++i) v[i + 1] = c[i];
  int n = 0;
  for (int j = 1; j <= N_Atoms; ++j) {
    PCR_Atom_Type& a = PCR_Atoms[j];
    a.Mag = 1;
    a.Atom_Par[1] = 0.013f * j;
    a.Atom_Par[2] = 0.5f - 0.007f * j;
    a.Atom_Par[3] = 0.021f * j;
    a.Atom_Par[4] = 0.4f;
    a.Atom_Par[5] = 1;
    a.Atom_Par[6] = 1.5f;
    a.Atom_Par[8] = 0.5f;
    a.Atom_Par[13] = 0.002f;
    a.N_t = 3;
    SF_Data.Atom_Species(j, 1, 1) = 1;
    SF_Data.Atom_Species(j, 2, 1) = 1;
    // Eleven parameters per atom get consecutive numbers across the whole list: atom 1 holds 1 to
    // 11, atom 2 holds 12 to 22 and atom 50 holds 540 to 550.
    for (int k : {1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18}) {
      a.Atom_Aux[k] = static_cast<float>(++n);
      a.Atom_Codes[k] = 1;
    }
    // Only the modulated case gives the atoms a modulation term, tied to the first vector of the
    // phase.
    if (jbt == 15) {
      a.Nki = 1;
      a.Dep[1] = 1;
      a.Dvek[1] = 1;
      a.Atom_Par[19] = 0.05f;
    }
  }
  PCR.Num_Refined = n;
  PCR.Cry = 0;
  ph.Nvk = jbt == 15 ? 1 : 0;
  ph.K[1] = {0.25f, 0, 0};
  ph.DepMat = 1;
  Hkl.clear();
  S2.clear();
  // Runs through h >= k >= l >= 0 as (1,0,0), (1,1,0), (1,1,1), (2,0,0) and so on. Starting at h =
  // 1 leaves out the origin, and the size test in every loop stops the list at exactly 2000, even
  // in the middle of a row.
  for (int h = 1; static_cast<int>(Hkl.size()) < N_Reflections; ++h)
    for (int k = 0; k <= h && static_cast<int>(Hkl.size()) < N_Reflections; ++k)
      for (int l = 0; l <= k && static_cast<int>(Hkl.size()) < N_Reflections; ++l) {
        // For jbt 15 the index h is moved by the propagation vector, so (1,0,0) becomes the
        // satellite (1.25,0,0).
        Hkl.push_back({float(h) + (jbt == 15 ? 0.25f : 0.0f), float(k), float(l)});
        S2.push_back(0.25f * (h * h + k * k + l * l) / (8.1f * 8.1f));
      }
}

void BM_Nuclear(benchmark::State& state) {
  Set_Up(0);
  for (auto _ : state)
    for (std::size_t r = 0; r < Hkl.size(); ++r) {
      float result;
      Calc_Nuclear_Structure_Factor(1, 1, 1, 48, N_Atoms, 0, 1, Hkl[r], S2[r], result);
      benchmark::DoNotOptimize(result);
    }
  // Counts reflections, not passes, so the reported rate is per reflection.
  state.SetItemsProcessed(state.iterations() * N_Reflections);
}
BENCHMARK(BM_Nuclear)->Unit(benchmark::kMillisecond);

// The same sums by the fast routine of the optimised modes.
void BM_Nuclear_Fast(benchmark::State& state) {
  Set_Up(0);
  for (auto _ : state)
    for (std::size_t r = 0; r < Hkl.size(); ++r) {
      float result;
      Calc_Structure_Factor_Fast(1, 1, 1, 48, N_Atoms, 0, 1, Hkl[r], S2[r], result);
      benchmark::DoNotOptimize(result);
    }
  state.SetItemsProcessed(state.iterations() * N_Reflections);
}
BENCHMARK(BM_Nuclear_Fast)->Unit(benchmark::kMillisecond);

void BM_Magnetic_Operators(benchmark::State& state) {
  Set_Up(1);
  for (auto _ : state)
    for (std::size_t r = 0; r < Hkl.size(); ++r) {
      float result;
      Calc_Magnetic_Structure_Factor(1, 1, 1, 48, N_Atoms, 0, 1, Hkl[r], S2[r], result);
      benchmark::DoNotOptimize(result);
    }
  state.SetItemsProcessed(state.iterations() * N_Reflections);
}
BENCHMARK(BM_Magnetic_Operators)->Unit(benchmark::kMillisecond);

void BM_Shubnikov(benchmark::State& state) {
  Set_Up(10);
  // These two settings must follow Set_Up, which replaces SF_Data and resizes IHKL.
  SF_Data.Phases[1].Isy = 2;
  Refl_Arrays.IHKL(1, 1) = 2;
  for (auto _ : state)
    for (std::size_t r = 0; r < Hkl.size(); ++r) {
      float fn, fm;
      Calc_Shubnikov_Group_SF(1, 1, 1, N_Atoms, 0, 1, Hkl[r], S2[r], fn, fm);
      // The routine returns two values; their sum keeps both in use.
      benchmark::DoNotOptimize(fn + fm);
    }
  state.SetItemsProcessed(state.iterations() * N_Reflections);
}
BENCHMARK(BM_Shubnikov)->Unit(benchmark::kMillisecond);

// The vector component 0.25 repeats after 1 / 0.25 = 4 cells along the first axis.
void BM_Modulated_Four_Cells(benchmark::State& state) {
  Set_Up(15);
  for (auto _ : state)
    for (std::size_t r = 0; r < Hkl.size(); ++r) {
      float result;
      Calc_Modulated_Structure_Factor(1, 1, 1, 48, N_Atoms, 0, 1, Hkl[r], S2[r], result);
      benchmark::DoNotOptimize(result);
    }
  state.SetItemsProcessed(state.iterations() * N_Reflections);
}
BENCHMARK(BM_Modulated_Four_Cells)->Unit(benchmark::kMillisecond);

}  // namespace
