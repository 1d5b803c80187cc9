// One evaluation of the annealing cost's inner loop: the search's nuclear structure factor of
// 500 reflections of a phase of 30 atoms in a group of 48 operators (F m -3 m reduced to its
// 48 rotations, acentric sums), then the R-factor of the groups.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "search/annealing_sf.h"
#include "search/annealing_steps.h"
#include "spacegroups/set_spacegroup.h"

namespace {

using namespace tarnvale;

constexpr int N_Reflections = 500, N_Atoms = 30;

// The two overloads let Set_Up size one-index and two-index arrays through the same name.
template <class T>
void Make_Array(quellix::Slot_Vector<T>& a, int n) {
  a.Resize(n);
}
template <class T>
void Make_Array(quellix::Table2<T>& a, int n1, int n2) {
  a.Resize(n1, n2);
}

// These vectors live at namespace scope because the cost's data record holds bare pointers into
// them. Hkl and S2 count from 0; the others have N_Reflections + 1 elements and are used from slot
// 1.
std::vector<Vec3f> Hkl;
std::vector<float> S2, Fobs, Calc, Sigm, Stl;
std::vector<int> Icod;

// Rebuilds all the input from nothing, so repeated calls by the library start from equal data.
void Set_Up() {
  SF_Data = SF_Run_Data{};
  SF_Data.Size(1);
  for (auto* a : {&Refl_Arrays.ASFA, &Refl_Arrays.BSFA, &Refl_Arrays.FHASEN}) Make_Array(*a, N_Reflections, 1);
  Make_Array(Refl_Arrays.IHKL, N_Reflections, 1);
  Make_Array(Refl_Arrays.Mhv, 3, N_Reflections);
  Make_Array(Pattern_Arrays.VAR, N_Reflections * N_Atoms, 2);
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup("P m -3 m", g);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Ops.Resize(0);
  // The list is emptied and then filled by appending, so Last() below is the number of operators.
  for (int s = 0; s < g.Multiplicity && s < static_cast<int>(g.Operators.size()); ++s) ph.Ops.Push_Back(g.Operators[s]);
  ph.Nsym = ph.Ops.Last();
  ph.Cen = 1;
  ph.Nat = N_Atoms;
  // Called once the operators, Nsym, Cen and Nat are in ph, the only argument it gets.
  Set_Phase_Group_Factors(ph);
  for (int a = 1; a <= N_Atoms; ++a) {
    PCR_Atom_Type& at = PCR_Atoms[a];
    at = PCR_Atom_Type{};
    at.Atom_Par[1] = 0.031f * a;
    at.Atom_Par[2] = 0.017f * a + 0.1f;
    at.Atom_Par[3] = 0.043f * a + 0.2f;
    at.Atom_Par[4] = 0.5f;
    at.Atom_Par[5] = 1.0f;
  }
  Hkl.clear();
  S2.clear();
  // Takes indices with h >= k >= l, leaving out 0 0 0. Each loop tests the size, so the list stops
  // at exactly 500, within h = 13.
  for (int h = 0; static_cast<int>(Hkl.size()) < N_Reflections; ++h)
    for (int k = 0; k <= h && static_cast<int>(Hkl.size()) < N_Reflections; ++k)
      for (int l = 0; l <= k && static_cast<int>(Hkl.size()) < N_Reflections; ++l) {
        if (h + k + l == 0) continue;
        Hkl.push_back(Vec3f{float(h), float(k), float(l)});
        // (h² + k² + l²) / 4a² for a cubic edge of 10: 1 0 0 gives 0.0025 and 2 1 1 gives 0.015.
        S2.push_back(0.25f * float(h * h + k * k + l * l) / (10.0f * 10.0f));
      }
  for (std::int64_t r = 1; r <= Pattern_Arrays.VAR.n1; ++r) Pattern_Arrays.VAR(r, 1) = 5.0f;
  Fobs.assign(N_Reflections + 1, 100.0f);
  Calc.assign(N_Reflections + 1, 0.0f);
  Sigm.assign(N_Reflections + 1, 3.0f);
  Stl.assign(N_Reflections + 1, 0.2f);
  Icod.assign(N_Reflections + 1, 1);
}

void BM_Annealing_Cost(benchmark::State& state) {
  Set_Up();
  SF_Phase_Type& ph = SF_Data.Phases[1];
  SA_Intensity_Data d;
  d.FOBS = Fobs.data();
  d.SIGM = Sigm.data();
  d.Calc = Calc.data();
  d.ICOD = Icod.data();
  d.Stl = Stl.data();
  // Start lies above End because the slots run downwards, as in the timed loop.
  d.Start = N_Reflections;
  d.End = 1;
  for (auto _ : state) {
    for (int slot = N_Reflections; slot >= 1; --slot) {
      // Slot 500 takes the first entry of Hkl and slot 1 the last, entry 499.
      const int k = N_Reflections - slot;
      float f2 = 0;
      Calc_Nuclear_Structure_Factor_SA(1, N_Reflections, slot, 1, ph.Nsym, N_Atoms, 0, ph.Cen, Hkl[k], S2[k], f2);
      Calc[slot] = f2;
    }
    // Evaluated after the slots of Calc are filled, since d.Calc points at them. The second
    // argument, 50,000, equals the sum of the 500 Fobs values of 100.
    benchmark::DoNotOptimize(SA_Intensity_Cost(d, 100.0f * N_Reflections, false, N_Reflections, 0));
  }
  state.SetItemsProcessed(state.iterations() * N_Reflections);
}
BENCHMARK(BM_Annealing_Cost)->Unit(benchmark::kMillisecond);

}  // namespace
