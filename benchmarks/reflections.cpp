// Reflection-list generation, as every phase of every refinement and every plotted pattern needs
// it: a cubic, a hexagonal and a triclinic group to sin(theta)/lambda = 1 and 2, side by side with
// gemmi doing the same work (the same box of indices, its reciprocal asymmetric unit, absences and
// epsilon factor, the list sorted by sin(theta)/lambda).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "metrics/cell.h"
#include "reflections/reflection_generators.h"
#include "spacegroups/set_spacegroup.h"

#include <gemmi/symmetry.hpp>
#include <gemmi/unitcell.hpp>

namespace {

struct Case {
  const char* symbol;
  quellix::Vec3f lengths, angles;
  float smax;
};

const Case Cases[] = {
    {"F m -3 m", {5.64f, 5.64f, 5.64f}, {90, 90, 90}, 1.0f},  {"F m -3 m", {5.64f, 5.64f, 5.64f}, {90, 90, 90}, 2.0f},
    {"F m -3 m", {10.0f, 10.0f, 10.0f}, {90, 90, 90}, 1.0f},  {"P 63/m m c", {6.0f, 6.0f, 10.0f}, {90, 90, 120}, 1.0f},
    {"P 63/m m c", {6.0f, 6.0f, 10.0f}, {90, 90, 120}, 2.0f}, {"P -1", {7.0f, 8.0f, 9.0f}, {80, 85, 95}, 1.0f},
    {"P -1", {7.0f, 8.0f, 9.0f}, {80, 85, 95}, 2.0f},
};

void Generate(benchmark::State& state) {
  const Case& c = Cases[state.range(0)];
  quellix::spacegroups::Spg_Type spg;
  quellix::spacegroups::Set_SpaceGroup(c.symbol, spg);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters(c.lengths, c.angles, cell);
  quellix::reflections::Reflection_List_Type list;
  for (auto _ : state) {
    quellix::reflections::Generate_Reflection_List(cell, spg, true, 0.0f, c.smax, "", 10000000, list);
    benchmark::DoNotOptimize(list.Nref);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(list.Nref));
  state.counters["reflections"] = list.Nref;
  state.SetLabel(std::string(c.symbol) + " a=" + std::to_string(c.lengths[0]).substr(0, 5) +
                 " s=" + std::to_string(c.smax).substr(0, 3));
}

// The box the generator scans: indices to NINT(2 a smax + 1), lower bounds holding the
// asymmetric unit of each case's class.
void Gemmi_Generate(benchmark::State& state) {
  const Case& c = Cases[state.range(0)];
  const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(c.symbol);
  const gemmi::GroupOps ops = sg->operations();
  const gemmi::ReciprocalAsu asu(sg);
  const gemmi::UnitCell uc(c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]);
  int max[3];
  for (int i = 0; i < 3; ++i) max[i] = static_cast<int>(std::lround(2.0f * c.lengths[i] * c.smax + 1.0f));
  int lo[3] = {0, 0, 0};
  if (sg->number <= 2) lo[0] = -max[0], lo[1] = -max[1];
  struct Entry {
    gemmi::Op::Miller h;
    int eps;
    double s;
  };
  std::vector<Entry> out;
  const double smax2 = static_cast<double>(c.smax) * c.smax;
  for (auto _ : state) {
    out.clear();
    for (int h = lo[0]; h <= max[0]; ++h)
      for (int k = lo[1]; k <= max[1]; ++k)
        for (int l = lo[2]; l <= max[2]; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const gemmi::Op::Miller m{{h, k, l}};
          const double s2 = uc.calculate_stol_sq(m);
          if (s2 > smax2) continue;
          if (!asu.is_in(m) || ops.is_systematically_absent(m)) continue;
          out.push_back({m, ops.epsilon_factor(m), std::sqrt(s2)});
        }
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.s < b.s; });
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long long>(out.size()));
  state.counters["reflections"] = static_cast<double>(out.size());
  state.SetLabel(std::string(c.symbol) + " a=" + std::to_string(c.lengths[0]).substr(0, 5) +
                 " s=" + std::to_string(c.smax).substr(0, 3));
}

}  // namespace

BENCHMARK(Generate)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(Gemmi_Generate)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
