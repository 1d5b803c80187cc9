// Structure factors of a whole reflection list as the structure optimizer computes them in its
// cost function: 500 atoms and 20000 reflections in F m -3 m (24 reduced operators), the phase
// sums and amplitude sums after one set-up; the partial update after one atom moved; and a large
// cell, 5000 atoms in P 1 with every reflection to 1 angstrom (about 136000), set up and computed
// once, with the peak memory of the process.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "metrics/cell.h"
#include "scattering/structure_factors.h"
#include "spacegroups/set_spacegroup.h"

namespace qs = quellix::scattering;

namespace {

struct Model {
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type group;
  quellix::atoms::Atom_List_Type atoms;
  quellix::reflections::Reflection_List_Type reflections;
};

Model& model() {
  static Model m = [] {
    Model m;
    quellix::metrics::Set_Cell_From_Parameters({40.0f, 40.0f, 40.0f}, {90.0f, 90.0f, 90.0f}, m.cell);
    quellix::spacegroups::Set_SpaceGroup("F m -3 m", m.group);
    const char* symbols[] = {"Fe", "O", "C", "N", "S"};
    unsigned seed = 12345;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
    };
    for (int j = 0; j < 500; ++j) {
      quellix::atoms::Atom_Type a;
      a.Chem = a.Sfac_Symbol = symbols[j % 5];
      a.X = {next(), next(), next()};
      a.Biso = 0.5f + next();
      a.Occ = 1.0f / 192.0f;
      m.atoms.Atom.push_back(a);
    }
    m.atoms.Natoms = 500;
    // Face-centred reflections (indices all even or all odd) in a growing box, to 20000.
    for (int n = 1; m.reflections.Nref < 20000; ++n)
      for (int h = -n; h <= n && m.reflections.Nref < 20000; ++h)
        for (int k = -n; k <= n && m.reflections.Nref < 20000; ++k)
          for (int l = -n; l <= n && m.reflections.Nref < 20000; ++l) {
            if (std::max({std::abs(h), std::abs(k), std::abs(l)}) != n) continue;
            if ((h + k) % 2 != 0 || (h + l) % 2 != 0) continue;
            quellix::reflections::Reflection_Type r;
            r.H = {h, k, l};
            r.S = quellix::reflections::Get_SinTheta_Lambda(r.H, m.cell);
            m.reflections.Ref.push_back(r);
            ++m.reflections.Nref;
          }
    qs::Init_Structure_Factors(m.reflections, m.atoms, m.group, "XRA", 1.54059f);
    return m;
  }();
  return m;
}

void Whole_List(benchmark::State& state) {
  Model& m = model();
  for (auto _ : state) {
    qs::Calc_Structure_Factors(m.atoms, m.group, m.reflections, "XRA", 1.54059f);
    benchmark::DoNotOptimize(m.reflections.Ref[0].Fc);
  }
  state.counters["atom_reflections"] =
      benchmark::Counter(500.0 * 20000.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Whole_List)->Unit(benchmark::kMillisecond);

void Update_One_Atom(benchmark::State& state) {
  Model& m = model();
  qs::Calc_Structure_Factors(m.atoms, m.group, m.reflections, "XRA", 1.54059f);
  const std::vector<int> moved = {7};
  for (auto _ : state) {
    m.atoms.Atom[7].X[0] += 1e-4f;
    qs::Update_StrFactors(m.reflections, m.atoms, m.group, moved, 1, "CO", "XRA");
    benchmark::DoNotOptimize(m.reflections.Ref[0].Fc);
  }
}
BENCHMARK(Update_One_Atom)->Unit(benchmark::kMillisecond);

void Large_P1(benchmark::State& state) {
  Model m;
  quellix::metrics::Set_Cell_From_Parameters({40.2f, 40.2f, 40.2f}, {90.0f, 90.0f, 90.0f}, m.cell);
  quellix::spacegroups::Set_SpaceGroup("P 1", m.group);
  const char* symbols[] = {"C", "N", "O", "S", "Fe"};
  unsigned seed = 4321;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<float>((seed >> 8) & 0xFFFF) / 65536.0f;
  };
  for (int j = 0; j < 5000; ++j) {
    quellix::atoms::Atom_Type a;
    a.Chem = a.Sfac_Symbol = symbols[j % 5];
    a.X = {next(), next(), next()};
    a.Biso = 1.0f + next();
    a.Occ = 1.0f;
    m.atoms.Atom.push_back(a);
  }
  m.atoms.Natoms = 5000;
  // One of each Friedel pair: h > 0, or h = 0 and k > 0, or h = k = 0 and l > 0; d down to 1 A.
  const int n = 41;
  for (int h = 0; h <= n; ++h)
    for (int k = -n; k <= n; ++k)
      for (int l = -n; l <= n; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        quellix::reflections::Reflection_Type r;
        r.H = {h, k, l};
        r.S = quellix::reflections::Get_SinTheta_Lambda(r.H, m.cell);
        if (r.S > 0.5f) continue;
        m.reflections.Ref.push_back(r);
      }
  m.reflections.Nref = static_cast<int>(m.reflections.Ref.size());
  for (auto _ : state) {
    qs::SF_Initialized = false;
    qs::Calc_Structure_Factors(m.atoms, m.group, m.reflections, "XRA", 1.54059f);
    if (qs::SF_Error) {
      state.SkipWithError(qs::SF_Error_Message.c_str());
      break;
    }
    benchmark::DoNotOptimize(m.reflections.Ref[0].Fc);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["reflections"] = m.reflections.Nref;
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(Large_P1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
