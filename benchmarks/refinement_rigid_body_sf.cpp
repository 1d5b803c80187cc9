// The rigid-body structure factor: one pass with derivatives over 500 reflections of a phase of
// six ten-atom groups in P 21/c, one of them a TLS group, every group parameter refined (origin,
// angles, internal coordinates, B and the 21 TLS values); and the lean twin of the search.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "sfac/rigid_body_groups.h"
#include "sfac/rigid_body_sf.h"
#include "base/run_statistics.h"
#include "base/shell_state.h"
#include "spacegroups/set_spacegroup.h"

namespace {

using namespace tarnvale;

// Times the rigid-body structure factor with derivatives against its lean twin on the same
// synthetic crystal. Set_Up sizes the few global arrays needed, fills phase, atoms and parameter
// numbers, and lists the reflections in Hkl and S2, which run in parallel. Pass calls it once,
// then goes through the whole list in each iteration with one routine or the other. Since both get
// the same arguments, the gap between the two times shows what the derivatives cost.
constexpr int N_Reflections = 500, N_Groups = 6, Group_Atoms = 10;

template <class T>
void Make_Array(quellix::Slot_Vector<T>& a, int n) {
  a.Resize(n);
}
template <class T>
void Make_Array(quellix::Table2<T>& a, int n1, int n2) {
  a.Resize(n1, n2);
}

std::vector<Vec3f> Hkl;
std::vector<float> S2;

void Set_Up() {
  SF_Data = SF_Run_Data{};
  SF_Data.Size(1);
  // One slot per table is enough because Pass gives every reflection the index 1, so each result
  // overwrites the last.
  for (auto* a : {&Refl_Arrays.ASFA, &Refl_Arrays.BSFA, &Refl_Arrays.FHASEN}) Make_Array(*a, 1, 1);
  Make_Array(Refl_Arrays.IHKL, 1, 1);
  Make_Array(Refl_Arrays.Mhv, 3, 1);
  Make_Array(Refined_Params.DERIV, 800);
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup("P 1 21/c 1", g);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Jbt = 4;
  // Here just the reduced operators are stored, and Cen 2 accounts for the inversion of this
  // centrosymmetric group.
  ph.Nsym = g.Num_Reduced_Ops;
  ph.Cen = 2;
  ph.Ops.Resize(0);
  for (int s = 0; s < g.Num_Reduced_Ops; ++s) ph.Ops.Push_Back(g.Operators[s]);
  Set_Phase_Group_Factors(ph);
  quellix::metrics::Set_Cell_From_Parameters({12.1f, 9.3f, 15.8f}, {90, 103.5f, 90}, ph.Cell[1]);
  ph.Orth_Cr_cel = ph.Cell[1].Orth_Cr_cel;
  ph.Nat = N_Groups * Group_Atoms;
  auto& v = SF_Data.Patterns[1].FF_Val[1];
  v[9] = 6.646f;  // neutrons: a constant length
  PCR.Nph = 1;
  PCR.NPATT = 1;
  PCR.Cry = 0;
  int n = 0;
  PCR_Phase_Type& pp = PCR_Phases[1];
  for (int grp = 0; grp < N_Groups; ++grp)
    for (int k = 1; k <= Group_Atoms; ++k) {
      const int j = grp * Group_Atoms + k;
      PCR_Atom_Type& a = PCR_Atoms[j];
      // The atom records are global, so they are cleared before the few slots used here are
      // filled.
      a.Atom_Par.fill(0.0f), a.Atom_Codes.fill(0.0f), a.Atom_Aux.fill(0.0f);
      std::string label = std::to_string(k);  // group letter, then the group position
      label.insert(label.begin(), static_cast<char>('A' + grp));
      a.Atom.swap(label);
      a.Typ.assign(1, 'C');
      auto& p = a.Atom_Par;
      p[4] = 0.5f, p[5] = 1.0f;
      p[9] = 1.2f + 0.1f * k, p[10] = 0.3f * k, p[11] = 0.7f * k;
      std::vector<int> refined = {4, 9, 10, 11};
      // The first atom of a group also carries the values of the group as a whole, its origin and
      // angles, so it has ten refined values where the others have four. Group 0 alone gets 5 in
      // slot 6, which marks it off as the TLS group.
      if (k == 1) {
        p[6] = grp == 0 ? 5.0f : 1.0f;
        p[7] = 0.3f + 0.2f * grp, p[8] = 0.5f * grp, p[15] = 0.1f * grp;
        p[12] = 0.1f + 0.13f * grp, p[13] = 0.2f + 0.1f * grp, p[14] = 0.05f + 0.15f * grp;
        refined.insert(refined.end(), {7, 8, 12, 13, 14, 15});
      }
      // Numbers run on from atom to atom: atom 1 takes 1 to 10, atom 2 takes 11 to 14. A group
      // uses 10 + 9 x 4 = 46, so the six end at 276 and the 21 TLS values bring n to 297, well
      // inside the 800 slots of DERIV.
      for (int q : refined) {
        a.Atom_Aux[q] = static_cast<float>(++n);
        a.Atom_Codes[q] = 1;
      }
      SF_Data.Atom_Species(j, 1, 1) = 1;
    }
  for (int k = 0; k < 21; ++k) {
    pp.PAR(98 + k, 1) = k < 6 ? 0.01f : 0.0005f;
    pp.PAR_Aux(98 + k, 1) = static_cast<float>(++n);
    pp.PAR_Code(98 + k, 1) = 1;
  }
  PCR.Num_Refined = n;
  Hkl.clear();
  S2.clear();
  const Mat3f& G = ph.Cell[1].GR;
  // Each loop tests the size, so filling stops at exactly 500. One h gives 7 x 17 = 119
  // reflections; four of them make 476, and the last 24 come from h = -2.
  for (int h = -6; h <= 6 && static_cast<int>(Hkl.size()) < N_Reflections; ++h)
    for (int k = 0; k <= 6 && static_cast<int>(Hkl.size()) < N_Reflections; ++k)
      for (int l = -8; l <= 8 && static_cast<int>(Hkl.size()) < N_Reflections; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const Vec3f x{float(h), float(k), float(l)};
        float q = 0;
        // The double sum meets each off-diagonal term twice, once per order, so no factor 2 is
        // needed. A quarter of q is then 1 / (4 d^2).
        for (int i = 0; i < 3; ++i)
          for (int m = 0; m < 3; ++m) q += x[i] * G[i][m] * x[m];
        Hkl.push_back(x);
        S2.push_back(0.25f * q);
      }
  Shell_Files.Names[1] = (std::filesystem::temp_directory_path() / "bench_rigid").string();
  Reset_Rigid_Body_Run();
  Run_Statistics.Current_Cycle = 1;
}

void Pass(benchmark::State& state, bool lean) {
  Set_Up();
  // Set_Up replaces SF_Data as a whole, so this reference is taken after it.
  const SF_Phase_Type& ph = SF_Data.Phases[1];
  float f2 = 0;
  for (auto _ : state) {
    Setup_Done_Flag[1] = 0;  // one set-up per pass, as per cycle
    for (std::size_t r = 0; r < Hkl.size(); ++r) {
      if (lean) Calc_RigidBody_Structure_Factor_SA(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Hkl[r], S2[r], f2);
      else Calc_RigidBody_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, Hkl[r], S2[r], f2);
      benchmark::DoNotOptimize(f2);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Hkl.size()));
  Reset_Rigid_Body_Run();
  // Deletes bench_rigid1.ort from the temporary folder; remove simply returns false if there is no
  // such file.
  std::filesystem::remove(Shell_Files.Names[1] + "1.ort");
}

void BM_RigidBody_With_Derivatives(benchmark::State& state) { Pass(state, false); }
void BM_RigidBody_Search_Twin(benchmark::State& state) { Pass(state, true); }

}  // namespace

BENCHMARK(BM_RigidBody_With_Derivatives)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RigidBody_Search_Twin)->Unit(benchmark::kMillisecond);
