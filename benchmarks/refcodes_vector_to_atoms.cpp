// The back-substitution of a trial vector into an atom list, as a global search does it once per
// trial: 200 atoms on general positions with coordinates, occupancy and Biso refined.
#include <benchmark/benchmark.h>

#include <string>

#include "refinement_codes/atom_codes.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/parameter_list.h"
#include "spacegroups/set_spacegroup.h"

namespace rc = quellix::refinement_codes;

namespace {

void BM_VectorToAtoms(benchmark::State& state) {
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup("P 1 21/c 1", g);
  quellix::atoms::Atom_List_Type atoms;
  atoms.Natoms = 200;
  atoms.Atom.resize(200);
  for (int i = 0; i < 200; ++i) {
    auto& a = atoms.Atom[i];
    a.Label = "A" + std::to_string(i + 1);
    a.X = {0.01f + 0.0043f * i, 0.13f + 0.0031f * i, 0.27f + 0.0017f * i};
    a.Occ = 1;
    a.Biso = 0.5f;
  }
  rc::Allocate_Refinable_Parameters(11 * atoms.Natoms);
  rc::Reset_Refinement_Codes(&atoms);
  rc::Apply_Fix_Vary_Atoms(1, "var", "", atoms, g);
  rc::Apply_Fix_Vary_Atoms(2, "var", "", atoms, g);
  rc::Apply_Fix_Vary_Atoms(3, "var", "", atoms, g);
  auto& l = rc::Refinable_Parameter_List;
  for (int k = 1; k <= l.Param_Count; ++k) l.Param_Shift[k] = 1e-6f;
  for (auto _ : state) {
    rc::Vector_To_Atoms(atoms);
    benchmark::DoNotOptimize(atoms.Atom.data());
  }
  state.SetItemsProcessed(state.iterations() * atoms.Natoms);
  state.counters["parameters"] = l.Param_Count;
}
BENCHMARK(BM_VectorToAtoms);

}  // namespace
