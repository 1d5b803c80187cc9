// The cubic search by successive dichotomy over the cell edge a.
#include <cmath>

#include "dichotomy.h"

namespace pravik {

namespace {

using namespace dichotomy;

// Finds cubic cells by halving intervals of the edge a. Search_Cubic walks boxes of the level-1
// width, fills the level-1 lists of Work and drops boxes with too many unindexed lines. Descend
// then splits a surviving box depth first down to level 7, filtering each level's lists from the
// level above, and hands the centre of the last box to the refinement.
struct Cubic_Search {
  Line_Windows lines;
  int iterations[8] = {};

  void Descend(int L, float parent_lo) {
    const Indexing_Options_Type& o = Options;
    const float step = Work.level_step[L];
    for (int i = 0; i < 2; ++i) {
      const float a_lo = parent_lo + static_cast<float>(i) * step;
      const float a_hi = a_lo + step;
      // Skips boxes starting within 0.25 of the last cell kept, so one solution is not found
      // again. The starting value of 1000 disables this.
      if (std::fabs(a_lo - Work.remembered_cell[0]) < 0.25f) continue;
      // The second half starts higher still, so the loop can end; below V_low it may yet qualify.
      if (a_lo * a_lo * a_lo > o.V_high) break;
      if (o.V_low > a_hi * a_hi * a_hi) continue;
      const Q_Int u_hi = Units(a_lo), u_lo = Units(a_hi);
      const bool kept = Filter_Level(lines, L, Work.unindexed_count[L - 1], [&](const Triple& t, Q_Int& lo, Q_Int& hi) {
        const Q_Int n = t.h * t.h + t.k * t.k + t.l * t.l;
        lo = n * u_lo;
        hi = n * u_hi;
      });
      if (!kept) continue;
      ++iterations[L];
      if (L < 7) {
        Descend(L + 1, a_lo);
        continue;
      }
      // Saved before the overwrite, so that Hand_Over can restore it on a rejection.
      const std::array<float, 4> saved = Work.remembered_cell;
      Work.remembered_cell[0] = a_lo + 0.5f * Work.level_step[7];
      Hand_Over(1, 1, saved);
    }
  }
};

}  // namespace

void Search_Cubic(float a_start, float a_end, int n_steps) {
  const Indexing_Options_Type& o = Options;
  const Powder_Lines_Type& p = Lines;
  Cubic_Search s;
  s.lines = Current_Lines();
  const Line_Windows& L = s.lines;
  system_solution_count = 0;
  Work.remembered_cell[0] = 1000.0f;
  const float width = Work.level_step[1];
  for (int W = 0; W < n_steps; ++W) {
    const float a_lo = static_cast<float>(W) * width + a_start;
    const float a_hi = a_lo + width;
    if (a_lo > a_end || o.V_low > a_hi * a_hi * a_hi || a_lo * a_lo * a_lo > o.V_high || a_lo * a_lo * a_lo > o.V_cap)
      continue;
    const int h5 = static_cast<int>(a_hi / p.d[5]);
    const int hM = static_cast<int>(a_hi / p.d[L.M]);
    const int hA = L.N_all > L.N ? static_cast<int>(a_hi / p.d[L.N_all]) : hM;
    Work.index_limit[0][0] = h5;
    Work.index_limit[0][1] = hM;
    Work.index_limit[0][2] = hA;
    // Q falls as a grows, so the lower edge gives the upper bound: a = 8 gives 1562500 units.
    const Q_Int u_hi = Units(a_lo), u_lo = Units(a_hi);
    Clear_Level_1(L);
    // Permuted indices share the same n, so h >= k >= l covers them.
    for (int h = 1; h <= h5; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= k; ++l) {
          const Q_Int n = h * h + k * k + l * l;
          const Q_Int lo = n * u_lo, hi = n * u_hi;
          // n grows with l, so no later l can come back into range.
          if (lo - L.w[5] > L.Q[5]) break;
          if (hi + L.w[1] < L.Q[1]) continue;
          Offer_First_Lines(L, {h, k, l}, lo, hi);
        }
    if (!Count_Level_1(1, 5)) continue;
    for (int h = 1; h <= hM; ++h)
      for (int k = 0; k <= h; ++k)
        for (int l = 0; l <= k; ++l) {
          const Q_Int n = h * h + k * k + l * l;
          const Q_Int lo = n * u_lo, hi = n * u_hi;
          if (lo - L.w[L.M] > L.Q[L.M]) break;
          if (L.N > L.M && hi + L.w[L.N] < L.Q[L.N]) continue;
          Offer_Other_Lines(L, {h, k, l}, lo, hi);
        }
    if (L.N >= 6 && !Count_Level_1(6, L.N)) continue;
    ++s.iterations[1];
    s.Descend(2, a_lo);
  }
  Print_Iteration_Counts(s.iterations, 1, 7);
  Write_Iteration_Block(s.iterations);
}

}  // namespace pravik
