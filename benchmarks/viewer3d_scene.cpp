// The 3-D viewer's scene work for a 400-atom cell (a 4 x 4 x 5 perovskite supercell in P 1):
// the bond search of species rules, the octahedra around every Ti, and what a 3 x 3 x 3 box
// draws of them.
#include <benchmark/benchmark.h>

#include <string>

#include "atoms.h"
#include "bonds.h"
#include "polyhedra.h"
#include "scene_geometry.h"

namespace {

using orrimex::Vec3f;

// Fills the shared scene with 4 x 4 x 5 = 80 subcells of five atoms each, after clearing what an
// earlier benchmark left there.
void Make_Supercell() {
  orrimex::Reset_Scene();
  const int n[3] = {4, 4, 5};
  orrimex::Set_Cell(3.905f * n[0], 3.905f * n[1], 3.905f * n[2], 90, 90, 90);
  orrimex::Set_Default_Group();
  for (int i = 0; i < n[0]; ++i)
    for (int j = 0; j < n[1]; ++j)
      for (int k = 0; k < n[2]; ++k) {
        // Turns a position within one subcell into a fraction of the whole cell: i = 3 with x =
        // 0.5 gives 3.5 / 4 = 0.875.
        auto at = [&](float x, float y, float z) { return Vec3f{(i + x) / n[0], (j + y) / n[1], (k + z) / n[2]}; };
        orrimex::Add_Atom("Sr1", "Sr", at(0, 0, 0), 1.2f, false);
        // The label repeats in every subcell, so the single name Ti1 given to Add_Polyhedron
        // stands for all 80 Ti atoms.
        orrimex::Add_Atom("Ti1", "Ti", at(0.5f, 0.5f, 0.5f), 0.8f, false);
        orrimex::Add_Atom("O1", "O", at(0.5f, 0.5f, 0), 0.7f, false);
        orrimex::Add_Atom("O1", "O", at(0.5f, 0, 0.5f), 0.7f, false);
        orrimex::Add_Atom("O1", "O", at(0, 0.5f, 0.5f), 0.7f, false);
      }
  // Equal to the upper limit of the longest bond rule used below, Sr-O.
  orrimex::Conn_Search_Distance = 2.9f;
}

void BM_Bond_Search_Species_Rules(benchmark::State& state) {
  Make_Supercell();
  for (auto _ : state) {
    // Without this each iteration would start with the bonds of the one before.
    orrimex::Delete_All_Bonds();
    // Ti-O is half the subcell edge, 1.9525, and Sr-O is the edge over the square root of 2, about
    // 2.76, so each window takes in its nearest neighbours.
    orrimex::Add_Bond_By_Species("Ti", "O", 1.8f, 2.1f, 1, false);
    orrimex::Add_Bond_By_Species("Sr", "O", 2.6f, 2.9f, 1, false);
    benchmark::DoNotOptimize(orrimex::Scene_Bonds.data());
  }
}
BENCHMARK(BM_Bond_Search_Species_Rules)->Unit(benchmark::kMillisecond);

void BM_Octahedra_Around_Ti(benchmark::State& state) {
  Make_Supercell();
  // Bonds are made once, ahead of the loop, so only the polyhedra are timed.
  orrimex::Add_Bond_By_Species("Ti", "O", 1.8f, 2.1f, 1, false);
  for (auto _ : state) {
    orrimex::Delete_All_Polyhedra();
    orrimex::Add_Polyhedron("Ti1", false);
    benchmark::DoNotOptimize(orrimex::Scene_Polyhedra.data());
  }
}
BENCHMARK(BM_Octahedra_Around_Ti)->Unit(benchmark::kMillisecond);

void BM_Box_Of_Three_Cells(benchmark::State& state) {
  Make_Supercell();
  orrimex::Add_Bond_By_Species("Ti", "O", 1.8f, 2.1f, 1, false);
  orrimex::Add_Polyhedron("Ti1", false);
  orrimex::Set_Box_Limits(0, 3, 0, 3, 0, 3);
  for (auto _ : state) {
    std::size_t drawn = 0;
    // Only the sizes are added up, but each call still has to work out its full list of
    // placements, which is the work being timed.
    for (const auto& a : orrimex::Scene_Atoms) drawn += orrimex::Atom_Sphere_Positions(a).size();
    for (const auto& b : orrimex::Scene_Bonds) drawn += orrimex::Bond_Segments(b).size();
    for (const auto& p : orrimex::Scene_Polyhedra) drawn += orrimex::Polyhedron_Placements(p).size();
    benchmark::DoNotOptimize(drawn);
  }
}
BENCHMARK(BM_Box_Of_Three_Cells)->Unit(benchmark::kMillisecond);

}  // namespace
