// The orthorhombic search by successive dichotomy over a, b and c.
#include <cmath>

#include "dichotomy.h"

namespace pravik {

namespace {

using namespace dichotomy;

// Search_Orthorhombic fills the level-1 lists of a coarse box, and Descend then halves each axis,
// giving eight children per level, and recurses depth first. A child is dropped as soon as its
// filter fails, and level 7 hands its centre over for refinement.
struct Orthorhombic_Search {
  Line_Windows lines;
  int iterations[8] = {};

  // Level L of the box of the given Q units from level L - 1; the count of every level starts at
  // zero in this system.
  bool Filter_Level_Orthorhombic(Q_Int ua_hi, Q_Int ua_lo, Q_Int ub_hi, Q_Int ub_lo, Q_Int uc_hi, Q_Int uc_lo, int L) {
    Work.unindexed_count.fill(0);
    return Filter_Level(lines, L, 0, [&](const Triple& t, Q_Int& lo, Q_Int& hi) {
      const Q_Int h2 = t.h * t.h, k2 = t.k * t.k, l2 = t.l * t.l;
      // Without cross terms each bound is reached at one corner of the box: all low units for the
      // smallest Q, all high units for the largest.
      lo = h2 * ua_lo + k2 * ub_lo + l2 * uc_lo;
      hi = h2 * ua_hi + k2 * ub_hi + l2 * uc_hi;
    });
  }

  void Descend(int L, float a_parent, float b_parent, float c_parent) {
    const Indexing_Options_Type& o = Options;
    const float step = Work.level_step[L];
    // A reference, not a copy: a cell remembered deeper in the recursion at once affects the
    // proximity test of the boxes still to come at this level.
    const std::array<float, 4>& r = Work.remembered_cell;
    for (int i = 0; i < 2; ++i) {
      const float a_lo = a_parent + static_cast<float>(i) * step, a_hi = a_lo + step;
      // The low edge gives the high unit, since Q of (1 0 0) is 1 / a^2: an edge from 10 to 10.4
      // spans Q from 0.01 down to 0.00925. Swapping the two would invert the bounds of the filter.
      const Q_Int ua_hi = Units(a_lo), ua_lo = Units(a_hi);
      for (int j = 0; j < 2; ++j) {
        const float b_lo = b_parent + static_cast<float>(j) * step, b_hi = b_lo + step;
        const Q_Int ub_hi = Units(b_lo), ub_lo = Units(b_hi);
        for (int m = 0; m < 2; ++m) {
          const float c_lo = c_parent + static_cast<float>(m) * step, c_hi = c_lo + step;
          if (std::fabs(a_lo - r[0]) < 0.25f && std::fabs(b_lo - r[1]) < 0.25f && std::fabs(c_lo - r[2]) < 0.25f)
            continue;
          // The volume grows with c, so the next half would be too large as well; the lower limit
          // below only skips, because the next half may reach it.
          if (a_lo * b_lo * c_lo > o.V_high) break;
          if (o.V_low > a_hi * b_hi * c_hi) continue;
          const Q_Int uc_hi = Units(c_lo), uc_lo = Units(c_hi);
          if (!Filter_Level_Orthorhombic(ua_hi, ua_lo, ub_hi, ub_lo, uc_hi, uc_lo, L)) continue;
          ++iterations[L];
          if (L < 7) {
            Descend(L + 1, a_lo, b_lo, c_lo);
            continue;
          }
          // Copied before the three writes below, since r refers to the same array and would no
          // longer show the former cell.
          const std::array<float, 4> saved = Work.remembered_cell;
          const float half = 0.5f * Work.level_step[7];
          Work.remembered_cell[0] = a_lo + half;
          Work.remembered_cell[1] = b_lo + half;
          Work.remembered_cell[2] = c_lo + half;
          Hand_Over(4, 3, saved);
        }
      }
    }
  }
};

// Index limits of one axis for the box edge x_hi: lines 1-5, lines 1..M, all lines.
void Axis_Limits(int axis, float x_hi, const Line_Windows& L) {
  const Powder_Lines_Type& p = Lines;
  // The cast rounds down to the highest order that can still reach the line: for x_hi = 10.4 and d
  // = 3 the limit is 3, because the fourth order has a spacing of 2.6, already below 3.
  Work.index_limit[axis][0] = static_cast<int>(x_hi / p.d[5]);
  Work.index_limit[axis][1] = static_cast<int>(x_hi / p.d[L.M]);
  Work.index_limit[axis][2] = L.N_all > L.N ? static_cast<int>(x_hi / p.d[L.N_all]) : Work.index_limit[axis][1];
}

// Level-1 reflections of the box offered to lines 1-5 (`first`) or to lines 6..N.
template <bool first>
void Generate(const Line_Windows& L, Q_Int ua_lo, Q_Int ua_hi, Q_Int ub_lo, Q_Int ub_hi, Q_Int uc_lo, Q_Int uc_hi) {
  const int set = first ? 0 : 1;
  const int hmax = Work.index_limit[0][set], kmax = Work.index_limit[1][set], lmax = Work.index_limit[2][set];
  const int edge = first ? 5 : L.M;
  for (int h = 0; h <= hmax; ++h)
    for (int k = 0; k <= kmax; ++k) {
      const Q_Int hk_lo = Q_Int(h * h) * ua_lo + Q_Int(k * k) * ub_lo,
                  hk_hi = Q_Int(h * h) * ua_hi + Q_Int(k * k) * ub_hi;
      // This is the lower bound at l = 0, the smallest for this h and k, and it rises with k, so
      // no later k can fit either.
      if (hk_lo - L.w[edge] > L.Q[edge]) break;
      for (int l = 0; l <= lmax; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const Q_Int lo = hk_lo + Q_Int(l * l) * uc_lo, hi = hk_hi + Q_Int(l * l) * uc_hi;
        if (lo - L.w[edge] > L.Q[edge]) break;
        if (first) {
          // A higher l raises the upper bound, so a reflection below the first line is skipped
          // without ending the loop.
          if (hi + L.w[1] < L.Q[1]) continue;
          Offer_First_Lines(L, {h, k, l}, lo, hi);
        } else {
          if (L.N > L.M && hi + L.w[L.N] < L.Q[L.N]) continue;
          Offer_Other_Lines(L, {h, k, l}, lo, hi);
        }
      }
    }
}

}  // namespace

void Search_Orthorhombic(float a_start, float b_start, float c_start, int n_a_steps, int n_b_steps, int n_c_steps) {
  const Indexing_Options_Type& o = Options;
  Orthorhombic_Search s;
  s.lines = Current_Lines();
  const Line_Windows& L = s.lines;
  system_solution_count = 0;
  // Far values, so that a cell left by an earlier search does not make Descend skip boxes.
  Work.remembered_cell[0] = Work.remembered_cell[1] = Work.remembered_cell[2] = 1000.0f;
  const float width = Work.level_step[1];
  for (int ia = 1; ia <= n_a_steps; ++ia) {
    const float a_lo = static_cast<float>(ia - 1) * width + a_start, a_hi = a_lo + width;
    Axis_Limits(0, a_hi, L);
    const Q_Int ua_hi = Units(a_lo), ua_lo = Units(a_hi);
    for (int ib = 1; ib <= n_b_steps; ++ib) {
      const float b_lo = static_cast<float>(ib - 1) * width + b_start;
      // Together with the test on c this keeps a >= b >= c, since permuted axes describe the same
      // lattice. Comparing a low edge with a high edge keeps the boxes where two axes are equal.
      if (b_lo > a_hi) break;
      const float b_hi = b_lo + width;
      Axis_Limits(1, b_hi, L);
      const Q_Int ub_hi = Units(b_lo), ub_lo = Units(b_hi);
      for (int ic = 1; ic <= n_c_steps; ++ic) {
        const float c_lo = static_cast<float>(ic - 1) * width + c_start;
        if (c_lo > b_hi) break;
        const float c_hi = c_lo + width;
        const float v_lo = a_lo * b_lo * c_lo, v_hi = a_hi * b_hi * c_hi;
        // V_cap counts only when PRAVIK06_OPTION is 0, V_high in both cases. The smallest volume
        // of the box is tested and grows with c, hence the break.
        if ((o.PRAVIK06_OPTION == 0 && v_lo > o.V_cap) || v_lo > o.V_high) break;
        if (o.V_low > v_hi) continue;
        Axis_Limits(2, c_hi, L);
        const Q_Int uc_hi = Units(c_lo), uc_lo = Units(c_hi);
        Clear_Level_1(L);
        Generate<true>(L, ua_lo, ua_hi, ub_lo, ub_hi, uc_lo, uc_hi);
        if (!Count_Level_1(1, 5)) continue;
        Generate<false>(L, ua_lo, ua_hi, ub_lo, ub_hi, uc_lo, uc_hi);
        if (L.N >= 6 && !Count_Level_1(6, L.N)) continue;
        ++s.iterations[1];
        s.Descend(2, a_lo, b_lo, c_lo);
      }
    }
  }
  Print_Iteration_Counts(s.iterations, 1, 7);
  Write_Iteration_Block(s.iterations);
}

}  // namespace pravik
