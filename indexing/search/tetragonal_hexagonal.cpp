// The tetragonal and hexagonal searches by successive dichotomy over a and c.
#include <cmath>

#include "dichotomy.h"

namespace pravik {

namespace {

using namespace dichotomy;

// One search serves both systems: sign picks the index form, and f and scale_a must be set to
// agree with it before any box is tried. Search_Tetragonal_Hexagonal does so, builds the level-1
// lists and starts Descend, which halves a and c down to level 7.
struct Uniaxial_Search {
  Line_Windows lines;
  int sign = -1;
  float f = 1.0f;        // volume factor
  float scale_a = 1e8f;  // scale of the a units
  int iterations[8] = {};

  // A positive sign selects the hexagonal form with its hk term: (2 1 0) gives 4 + 2 + 1 = 7 there
  // and 4 + 1 = 5 in the tetragonal case.
  Q_Int n_a(const Triple& t) const {
    return sign > 0 ? Q_Int(t.h * t.h + t.h * t.k + t.k * t.k) : Q_Int(t.h * t.h + t.k * t.k);
  }

  // Level L of the box of the given Q units from level L - 1, its count of unindexed lines
  // starting from that of L - 1.
  bool Filter_Level_Tetragonal_Hexagonal(Q_Int ua_hi, Q_Int ua_lo, Q_Int uc_hi, Q_Int uc_lo, int L) {
    return Filter_Level(lines, L, Work.unindexed_count[L - 1], [&](const Triple& t, Q_Int& lo, Q_Int& hi) {
      const Q_Int na = n_a(t), l2 = t.l * t.l;
      lo = na * ua_lo + l2 * uc_lo;
      hi = na * ua_hi + l2 * uc_hi;
    });
  }

  void Descend(int L, float a_parent, float c_parent) {
    const Indexing_Options_Type& o = Options;
    const float step = Work.level_step[L];
    for (int i = 0; i < 2; ++i) {
      const float a_lo = a_parent + static_cast<float>(i) * step, a_hi = a_lo + step;
      for (int j = 0; j < 2; ++j) {
        const float c_lo = c_parent + static_cast<float>(j) * step, c_hi = c_lo + step;
        if (std::fabs(a_lo - Work.remembered_cell[0]) < 0.25f && std::fabs(c_lo - Work.remembered_cell[2]) < 0.25f)
          continue;
        const float v_lo = f * a_lo * a_lo * c_lo;
        // Levels 2 to 6 are held against V_high and the last level against V_cap. The volume grows
        // with c, so the second half of c need not be tried.
        if (v_lo > (L < 7 ? o.V_high : o.V_cap)) break;
        if (o.V_low > f * a_hi * a_hi * c_hi) continue;
        const Q_Int ua_hi = Units(scale_a, a_lo), ua_lo = Units(scale_a, a_hi);
        const Q_Int uc_hi = Units(c_lo), uc_lo = Units(c_hi);
        if (!Filter_Level_Tetragonal_Hexagonal(ua_hi, ua_lo, uc_hi, uc_lo, L)) continue;
        ++iterations[L];
        if (L < 7) {
          Descend(L + 1, a_lo, c_lo);
          continue;
        }
        // Taken before the centre of the box is written over entries 0 and 2, so that Hand_Over
        // receives both the new cell and the former one.
        const std::array<float, 4> saved = Work.remembered_cell;
        Work.remembered_cell[0] = a_lo + 0.5f * Work.level_step[7];
        Work.remembered_cell[2] = c_lo + 0.5f * Work.level_step[7];
        Hand_Over(sign <= 0 ? 2 : 3, 2, saved);
      }
    }
  }
};

}  // namespace

void Search_Tetragonal_Hexagonal(float x_start, int n_a_steps, int n_c_steps, int sign) {
  const Indexing_Options_Type& o = Options;
  const Powder_Lines_Type& p = Lines;
  Uniaxial_Search s;
  s.lines = Current_Lines();
  s.sign = sign;
  // A hexagonal cell has the volume a^2 * c * sqrt(3) / 2, and its Q holds 4 / 3 of the index form
  // over a^2; the next line puts that factor into the a units, so the integer sums look alike in
  // both systems.
  s.f = sign > 0 ? 0.8660254f : 1.0f;
  s.scale_a = sign > 0 ? 1e8f * 4.0f / 3.0f : 1e8f;
  const Line_Windows& L = s.lines;
  system_solution_count = 0;
  Work.remembered_cell[0] = Work.remembered_cell[2] = 1000.0f;
  // The largest spacing of a cell is that of (1 0 0), which is f * a, or of (0 0 1), which is c. A
  // box where both stay below the first line cannot explain it. For a hexagonal cell and a
  // smallest first spacing of 8, a must reach 8 / 0.866 = 9.24 unless c reaches 8.
  const float D1 = (p.d[1] - p.d_error[1]) / s.f, d1 = p.d[1] - p.d_error[1];
  const float width = Work.level_step[1];
  for (int ia = 1; ia <= n_a_steps; ++ia) {
    const float a_lo = static_cast<float>(ia - 1) * width + x_start, a_hi = a_lo + width;
    const int h5 = static_cast<int>(a_hi / p.d[5]), hM = static_cast<int>(a_hi / p.d[L.M]);
    const int hA = L.N_all > L.N ? static_cast<int>(a_hi / p.d[L.N_all]) : hM;
    const Q_Int ua_hi = Units(s.scale_a, a_lo), ua_lo = Units(s.scale_a, a_hi);
    for (int ic = 1; ic <= n_c_steps; ++ic) {
      const float c_lo = static_cast<float>(ic - 1) * width + x_start, c_hi = c_lo + width;
      if (a_hi < D1 && c_hi < d1) continue;
      const float v_lo = s.f * a_lo * a_lo * c_lo, v_hi = s.f * a_hi * a_hi * c_hi;
      if ((o.PRAVIK06_OPTION == 0 && v_lo > o.V_cap) || v_lo > o.V_high) break;
      if (o.V_low > v_hi) continue;
      const int l5 = static_cast<int>(c_hi / p.d[5]), lM = static_cast<int>(c_hi / p.d[L.M]);
      const int lA = L.N_all > L.N ? static_cast<int>(c_hi / p.d[L.N_all]) : lM;
      // h and k share the limits of a because they lie along equivalent axes; l has its own from
      // c.
      Work.index_limit[0][0] = Work.index_limit[1][0] = h5;
      Work.index_limit[0][1] = Work.index_limit[1][1] = hM;
      Work.index_limit[0][2] = Work.index_limit[1][2] = hA;
      Work.index_limit[2][0] = l5;
      Work.index_limit[2][1] = lM;
      Work.index_limit[2][2] = lA;
      const Q_Int uc_hi = Units(c_lo), uc_lo = Units(c_hi);
      Clear_Level_1(L);
      // Exchanging h and k leaves Q unchanged, so k stops at h and each pair is offered once.
      for (int h = 0; h <= h5; ++h)
        for (int k = 0; k <= h; ++k) {
          const Q_Int na = s.n_a({h, k, 0});
          for (int l = 0; l <= l5; ++l) {
            // k <= h makes k zero whenever h is, so this alone rules out (0 0 0).
            if (h == 0 && l == 0) continue;
            const Q_Int lo = na * ua_lo + Q_Int(l * l) * uc_lo, hi = na * ua_hi + Q_Int(l * l) * uc_hi;
            if (lo - L.w[5] > L.Q[5]) break;
            if (hi + L.w[1] < L.Q[1]) continue;
            Offer_First_Lines(L, {h, k, l}, lo, hi);
          }
        }
      if (!Count_Level_1(1, 5)) continue;
      for (int h = 0; h <= hM; ++h)
        for (int k = 0; k <= h; ++k) {
          const Q_Int na = s.n_a({h, k, 0});
          for (int l = 0; l <= lM; ++l) {
            if (h == 0 && l == 0) continue;
            const Q_Int lo = na * ua_lo + Q_Int(l * l) * uc_lo, hi = na * ua_hi + Q_Int(l * l) * uc_hi;
            if (lo - L.w[L.M] > L.Q[L.M]) break;
            if (L.N > L.M && hi + L.w[L.N] < L.Q[L.N]) continue;
            Offer_Other_Lines(L, {h, k, l}, lo, hi);
          }
        }
      if (L.N >= 6 && !Count_Level_1(6, L.N)) continue;
      ++s.iterations[1];
      s.Descend(2, a_lo, c_lo);
    }
  }
  Print_Iteration_Counts(s.iterations, 1, 7);
  Write_Iteration_Block(s.iterations);
}

}  // namespace pravik
