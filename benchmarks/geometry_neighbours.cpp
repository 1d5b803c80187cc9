// Neighbour searches on zeolite-sized structures: sodalite (Na8Al6Si6O24Cl2, P -4 3 n) as its
// asymmetric unit and as n x n x n supercells in P1 (46 n^3 atoms), and grossular garnet
// (I a -3 d, 160 atoms in the cell). The cost should grow with the number of atoms, not with its
// square.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "atoms/cell_atoms.h"
#include "geometry/cell_distances.h"
#include "geometry/coordination.h"
#include "geometry/distance_listings.h"
#include "metrics/cell.h"
#include "spacegroups/set_spacegroup.h"

namespace {

using namespace quellix;

// Keeps together the three records that the searches take, so that each benchmark can build its
// structure once, before timing starts.
struct Structure {
  metrics::Cell_Type cell;
  spacegroups::Spg_Type spg;
  atoms::Atom_List_Type atoms;
};

// The position is in fractions of the cell edges, not in angstroms.
struct Site {
  std::string label;
  Vec3f x;
};

// Builds a cubic structure of edge a from the sites as given, without applying the group's
// operators. The atom list must be allocated to the number of sites before the loop writes into
// it.
Structure Make(float a, const char* group, const std::vector<Site>& sites) {
  Structure s;
  metrics::Set_Cell_From_Parameters({a, a, a}, {90, 90, 90}, s.cell);
  spacegroups::Set_SpaceGroup(group, s.spg);
  atoms::Allocate_Atom_List(static_cast<int>(sites.size()), s.atoms);
  for (std::size_t k = 0; k < sites.size(); ++k) {
    s.atoms.Atom[k].Label = sites[k].label;
    s.atoms.Atom[k].X = sites[k].x;
  }
  return s;
}

Structure Sodalite() {
  // The group's 24 operators turn these five sites into 6 Si, 6 Al, 24 O, 8 Na and 2 Cl, the 46
  // atoms of the cell.
  return Make(8.87f, "P -4 3 n",
              {{"Si", {0.25f, 0, 0.5f}},
               {"Al", {0.25f, 0.5f, 0}},
               {"O1", {0.1394f, 0.1487f, 0.4383f}},
               {"Na", {0.1777f, 0.1777f, 0.1777f}},
               {"Cl", {0, 0, 0}}});
}

Structure Grossular() {
  return Make(
      11.85f, "I a -3 d",
      {{"Ca", {0.125f, 0, 0.25f}}, {"Al", {0, 0, 0}}, {"Si", {0.375f, 0, 0.25f}}, {"O1", {0.0381f, 0.0456f, 0.6514f}}});
}

// The sodalite cell content repeated n times along each axis, as a P1 structure.
Structure Sodalite_Supercell(int n) {
  Structure base = Sodalite();
  atoms::Cell_Atom_List_Type ac;
  // Five sites times 24 operators could give 120 atoms, but sites on symmetry elements repeat
  // themselves and leave 46.
  atoms::Allocate_Cell_Atom_List(base.atoms.Natoms, base.spg.Multiplicity, 3.2f, ac);
  atoms::Fill_Cell_Atom_List(0, false, true, base.spg, base.atoms, ac);
  std::vector<Site> sites;
  // The first empty name marks the end of the filled entries, so unused slots add no atoms to the
  // supercell.
  for (std::size_t k = 0; k < ac.Names.size() && !ac.Names[k].empty(); ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        for (int l = 0; l < n; ++l) {
          // Each copy is shifted by whole cells and divided by n to stay a fraction of the longer
          // edge. With n = 2, x = 0.25 in copy 1 becomes 0.625, which on the 17.74 A edge is 11.09
          // A, or 8.87 + 2.22.
          const Vec3f& x = ac.Positions[k];
          const float f = static_cast<float>(n);
          // Labels species_number, as the cell-atom list names its atoms.
          sites.push_back({ac.Names[k],
                           {(x[0] + static_cast<float>(i)) / f, (x[1] + static_cast<float>(j)) / f,
                            (x[2] + static_cast<float>(l)) / f}});
        }
  // The edge grows by the same n, so interatomic distances stay those of the original crystal.
  return Make(8.87f * static_cast<float>(n), "P 1", sites);
}

// The structure comes from a function pointer, so one body serves both crystals, and it is built
// outside the timed loop.
void BM_Listing_Search_Symmetric(benchmark::State& state, Structure (*make)()) {
  const Structure s = make();
  for (auto _ : state) {
    geometry::List_Distances_Angles(3.2f, 0.0f, s.cell, s.spg, s.atoms);
    benchmark::DoNotOptimize(geometry::Coordination_Info.Coordination_Number.data());
  }
}

void BM_Coordination_P1_Supercell(benchmark::State& state) {
  const Structure s = Sodalite_Supercell(static_cast<int>(state.range(0)));
  int max_coord = 0;
  // The allocation comes first because it supplies max_coord, which every search below is given.
  // The multiplicity is 1, as P 1 has only the identity.
  geometry::Allocate_Coordination_Info(s.atoms.Natoms, 1, 3.2f, max_coord);
  for (auto _ : state) {
    geometry::Set_Coordination_Info(max_coord, 3.2f, s.cell, s.spg, s.atoms);
    benchmark::DoNotOptimize(geometry::Coordination_Info.Coordination_Number.data());
  }
  // Items are atoms, so a cost proportional to their number shows as a steady rate from size to
  // size, while a quadratic one would make the rate fall.
  state.SetItemsProcessed(state.iterations() * s.atoms.Natoms);
  state.counters["atoms"] = s.atoms.Natoms;
}

void BM_Cell_Distances_P1_Supercell(benchmark::State& state) {
  const Structure s = Sodalite_Supercell(static_cast<int>(state.range(0)));
  atoms::Cell_Atom_List_Type ac;
  atoms::Allocate_Cell_Atom_List(s.atoms.Natoms, 1, 3.2f, ac);
  // The supercell already lists every atom, so it is converted directly, with no symmetry
  // expansion, once before the timing.
  atoms::Atom_List_To_Cell_Atom_List(s.atoms, ac);
  for (auto _ : state) {
    geometry::P1_dist(3.2f, s.cell, s.spg, ac);
    benchmark::DoNotOptimize(ac.N_Distinct);
  }
  state.SetItemsProcessed(state.iterations() * s.atoms.Natoms);
  state.counters["atoms"] = s.atoms.Natoms;
}

}  // namespace

// The capture passes the builder as the extra argument and adds the given word to the benchmark's
// name.
BENCHMARK_CAPTURE(BM_Listing_Search_Symmetric, sodalite, &Sodalite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Listing_Search_Symmetric, grossular, &Grossular)->Unit(benchmark::kMillisecond);
// Sides of 1, 2 and 3 cells give 46, 368 and 1242 atoms.
BENCHMARK(BM_Coordination_P1_Supercell)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cell_Distances_P1_Supercell)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);
