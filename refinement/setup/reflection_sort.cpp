// Ordering of a stretch of a pattern's reflection list by position.
#include "setup/reflection_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "model/pcr_model.h"
#include "base/run_arrays.h"

namespace tarnvale {

namespace {

// Work space kept between calls: the cycle sorts the whole list of a pattern every cycle.
struct Sort_Work_Space {
  std::vector<std::int32_t> Index;
  std::vector<float> Key;
  std::vector<float> Real;
  std::vector<std::int32_t> Int;
  std::vector<Run_Flag> Flag;
};
Sort_Work_Space Work;

template <class T>
void Permute(T* column, int m, std::vector<T>& scratch) {
  scratch.resize(m);
  for (int j = 0; j < m; ++j) scratch[j] = column[Work.Index[j]];
  std::copy(scratch.begin(), scratch.end(), column);
}

// Column (pattern) of a two-dimensional reflection array, from entry `first` (1-based) on.
template <class T>
T* Block(quellix::Table2<T>& a, int pattern, int first) {
  return a.Column(pattern) + (first - 1);
}

}  // namespace

void Reflection_Block(int pattern, int phase, int& first, int& count) {
  const auto& counts = PCR.Phase_Pattern_Count[pattern];
  first = 1;
  count = 0;
  if (phase == Sort_All_Phases) {
    for (int k = 1; k <= PCR.Nph; ++k) count += counts[k];
    return;
  }
  for (int k = 1; k < phase; ++k) first += counts[k];
  count = counts[std::max(phase, 1)];
}

void Sort_Reflections(int pattern, int /*pass_limit*/, int phase) {
  int first = 1, m = 0;
  Reflection_Block(pattern, phase, first, m);
  if (m < 2) return;
  Refl_Arrays_Type& ra = Refl_Arrays;
  auto refs_column = [&](int col) { return &ra.REFS(1, col, pattern) + (first - 1); };

  const float* position = refs_column(2);
  Work.Key.assign(position, position + m);
  Work.Index.resize(m);
  std::iota(Work.Index.begin(), Work.Index.end(), 0);
  // Positions that are not numbers go last; equal positions keep their order.
  std::stable_sort(Work.Index.begin(), Work.Index.end(), [](std::int32_t a, std::int32_t b) {
    const float ka = Work.Key[a], kb = Work.Key[b];
    if (std::isnan(ka)) return false;
    return std::isnan(kb) || ka < kb;
  });
  bool ordered = true;
  for (int j = 0; j < m; ++j) ordered = ordered && Work.Index[j] == j;
  if (ordered) return;

  for (int col = 1; col <= 6; ++col) Permute(refs_column(col), m, Work.Real);
  Permute(Block(ra.IREFS, pattern, first), m, Work.Int);
  Permute(Block(ra.MLT, pattern, first), m, Work.Int);
  Permute(Block(ra.IHKL, pattern, first), m, Work.Int);
  Permute(Block(ra.ICOD, pattern, first), m, Work.Int);
  Permute(Block(ra.SPEC_REF, pattern, first), m, Work.Flag);
  for (quellix::Table2<float>* a : {&ra.GAM, &ra.HALFL, &ra.HALFG, &ra.CCI, &ra.GGI, &ra.SL_I, &ra.DL_I, &ra.ALFI,
                                    &ra.BETI, &ra.FF, &ra.CORR, &ra.ASFA, &ra.BSFA, &ra.FHASEN})
    Permute(Block(*a, pattern, first), m, Work.Real);
}

}  // namespace tarnvale
