// The monoclinic search by successive dichotomy over A = a sin(beta), b, C = c sin(beta) and
// beta (unique axis b), with the exact integer bounds of Q over a box.
#include <cmath>

#include "dichotomy.h"

namespace pravik {

namespace {

using namespace dichotomy;

constexpr float Beta_Step = 5.0f * 0.017453292f;  // 5 degrees in radians
// Final adds this to the low edges to reach the middle of a last-level box, which holds only while
// Work.level_step[7] is 0.00625.
constexpr float Half_Level_7 = 0.003125f;

// The integer coefficients and ends of one box.
struct Box {
  float A_lo, A_hi, b_lo, b_hi, C_lo, C_hi, beta_lo, beta_hi;
  float c1, c2;  // cos(beta_lo), cos(beta_hi)
  Q_Int QA_lo, QA_hi, QB_lo, QB_hi, QC_lo, QC_hi, X1, X2;
  float Yc1[2][2], Yc2[2][2];  // float(Y(A', C')) * c1 and * c2; [0] lo, [1] hi

  // Must run after the last edge is set and before Range. The low coefficient of an axis comes
  // from its high edge, because Q falls as the axis grows.
  void Coefficients() {
    QA_lo = Units(A_hi);
    QA_hi = Units(A_lo);
    QB_lo = Units(b_hi);
    QB_hi = Units(b_lo);
    QC_lo = Units(C_hi);
    QC_hi = Units(C_lo);
    c1 = std::cos(beta_lo);
    c2 = std::cos(beta_hi);
    // With beta at 90 degrees or more, the cosine nearest zero goes with the largest A * C here,
    // and X2 takes the opposite ends. For A from 10 to 10.4, C from 8 to 8.4 and beta from 90 to
    // 95 degrees, X1 is 0 and X2 is 2e8 * -0.08716 / 80, about -217890.
    X1 = static_cast<Q_Int>(2e8f * c1 / (A_hi * C_hi));
    X2 = static_cast<Q_Int>(2e8f * c2 / (A_lo * C_lo));
    const float A[2] = {A_lo, A_hi}, C[2] = {C_lo, C_hi};
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        const float Y = static_cast<float>(static_cast<Q_Int>(2e8f / (A[i] * C[j])));
        Yc1[i][j] = Y * c1;
        Yc2[i][j] = Y * c2;
      }
  }

  // Bounds of 1e8 Q(hkl) over the box.
  void Range(const Triple& t, Q_Int& q_min, Q_Int& q_max) const {
    // With beta at 90 degrees or more both cosines are zero or negative. For hl >= 0 the terms
    // then all add up and opposite corners of the box give the bounds. For hl < 0 the cross term
    // works against the squares, and the minimum can lie on an edge between two corners.
    const Q_Int h = t.h, k = t.k, l = t.l;
    const Q_Int Hs = QA_lo * h * h, Hb = QA_hi * h * h, Ks = QB_lo * k * k, Kb = QB_hi * k * k;
    const Q_Int Ls = QC_lo * l * l, Lb = QC_hi * l * l;
    const Q_Int hl = h * l;
    if (hl >= 0) {
      q_min = Hs + Ks + Ls - hl * X1;
      q_max = Hb + Kb + Lb - hl * X2;
      return;
    }
    const float fhl = static_cast<float>(hl);
    // Corners (A', C'), index 0 for the low end, 1 for the high end.
    auto min_corner = [&](int a, int c) {
      // Index 1 is a high edge and so picks the small coefficient. The cosine of beta_hi makes the
      // subtracted term largest; max_corner uses that of beta_lo for the opposite reason.
      const Q_Int H = a == 1 ? Hs : Hb, L = c == 1 ? Ls : Lb;
      return static_cast<Q_Int>(static_cast<float>(H + Ks + L) - fhl * Yc2[a][c]);
    };
    auto max_corner = [&](int a, int c) {
      const Q_Int H = a == 1 ? Hs : Hb, L = c == 1 ? Ls : Lb;
      return static_cast<Q_Int>(static_cast<float>(H + Kb + L) - fhl * Yc1[a][c]);
    };
    const float fh = static_cast<float>(h), fl = static_cast<float>(l);
    const float sin2 = 1.0f - c2 * c2;
    // At fixed C the quadratic in 1 / A is smallest at h / A = l * c2 / C, where just (l / C)^2 *
    // sin2 remains; the high end of C makes that least.
    auto interior_C = [&]() {
      return static_cast<Q_Int>(static_cast<float>(Ks) + 1e8f * sin2 * (fl / C_hi) * (fl / C_hi));
    };
    auto interior_A = [&]() {
      return static_cast<Q_Int>(static_cast<float>(Ks) + 1e8f * sin2 * (fh / A_hi) * (fh / A_hi));
    };
    // At C_lo the quadratic is largest at the end of A farthest from its vertex, so the middle of
    // 1 / A is compared with the vertex. With A from 10 to 10.4, C_lo = 8, h = 1, l = -1 and c1 =
    // -0.1, 0.196 >= 0.025 selects A_lo.
    auto M1 = [&]() {
      return 1.0f / A_lo + 1.0f / A_hi >= 2.0f * fl * c1 / (fh * C_lo) ? max_corner(0, 0) : max_corner(1, 0);
    };
    auto M2 = [&]() {
      return 1.0f / C_hi + 1.0f / C_lo >= 2.0f * fh * c1 / (fl * A_lo) ? max_corner(0, 0) : max_corner(0, 1);
    };
    // Each ratio is the cosine that puts the vertex exactly on a corner, so r1 and r2 enclose c2
    // when the vertex lies inside that edge. Since hl < 0, neither h nor l is zero in these
    // divisions.
    const float r1 = fh * C_hi / (fl * A_lo), r2 = fh * C_hi / (fl * A_hi), r3 = fh * C_lo / (fl * A_lo);
    const float r4 = fh * C_lo / (fl * A_hi), r5 = fl * A_hi / (fh * C_lo), r6 = fl * A_hi / (fh * C_hi);
    const float r7 = fl * A_lo / (fh * C_lo), r8 = fl * A_lo / (fh * C_hi);
    int F1 = 0, F2 = 0;
    if (r1 > c2) F1 = 0;
    else if (c2 > r2) F1 = 1;
    else {  // P
      q_min = interior_C();
      q_max = M1();
      return;
    }
    if (!(r3 > c2 || c2 > r4)) {  // Q
      q_min = min_corner(1, 1);
      q_max = M1();
      return;
    }
    if (r5 > c2) F2 = 0;
    else if (c2 > r6) F2 = 1;
    else {  // R
      q_min = interior_A();
      q_max = M2();
      return;
    }
    if (!(r7 > c2 || c2 > r8)) {  // S
      q_min = min_corner(1, 1);
      q_max = M2();
      return;
    }
    if (c1 < r5 || !(r8 < c1)) {  // T, U
      q_min = min_corner(1, 0);
      q_max = max_corner(0, 1);
      return;
    }
    // No vertex lies inside an edge here. For A from 10 to 10.4, C from 8 to 8.4, beta from 90 to
    // 95 degrees and (1 0 -1), c2 = -0.087 is above r2 = -0.81 and r6 = -1.24, so F1 = F2 = 1 and
    // the minimum is at A_hi, C_hi.
    if (F1 == 0) {  // V
      q_min = min_corner(0, 1);
      q_max = M1();
    } else if (F2 == 0) {  // W0
      q_min = min_corner(1, 0);
      q_max = max_corner(0, 0);
    } else {  // W1
      q_min = min_corner(1, 1);
      q_max = M1();
    }
  }
};

// The smallest index n (from `from` up to `last`) with d - x_hi / n >= 0, last + 1 when none.
int Index_Limit(float x_hi, float d, int from, int last) {
  // Amounts to x_hi / d rounded up: for x_hi = 10.4 and d = 3, n = 3 gives 3.47 and fails, while n
  // = 4 gives 2.6 and is returned.
  for (int n = from; n <= last; ++n)
    if (d - x_hi / static_cast<float>(n) >= 0.0f) return n;
  return last + 1;
}

void Axis_Limits(int axis, float x_hi, const Line_Windows& L) {
  const Powder_Lines_Type& p = Lines;
  const int five = Index_Limit(x_hi, p.d[5], 1, 10);
  const int pass = Index_Limit(x_hi, p.d[L.M], five, 20);
  Work.index_limit[axis][0] = five;
  Work.index_limit[axis][1] = pass;
  Work.index_limit[axis][2] = L.N_all > L.N ? Index_Limit(x_hi, p.d[L.N_all], five, 20) : pass;
}

// Search_Monoclinic builds the level-1 lists, then Descend splits the box, filters the lists, asks
// Judge and recurses until Final refines a level-7 box. The lists and counts lie in the shared
// Work, one set per level, so a box must be finished before its sibling overwrites them.
struct Monoclinic_Search {
  Line_Windows lines;
  int iterations[8] = {};
  // In radians, unlike entry 3 of Work.remembered_cell, which Final fills in degrees.
  float remembered_beta = 3.0f;

  bool Repeat(const Box& b) const {
    const auto& r = Work.remembered_cell;
    return std::fabs(b.A_lo - r[0]) < 0.1f && std::fabs(b.b_lo - r[1]) < 0.1f && std::fabs(b.C_lo - r[2]) < 0.1f &&
           std::fabs(b.beta_lo - remembered_beta) < 0.009f;
  }

  static bool Inside_Previous_Stage(const Box& b) {
    const Indexing_Options_Type& o = Options;
    return o.monoclinic_first_stage == 0 && o.previous_stage_limits[0] >= b.A_hi &&
           o.previous_stage_limits[1] >= b.b_hi && o.previous_stage_limits[2] >= b.C_hi;
  }

  // Level-1 lists of lines 1-5 (`first`) or 6..N.
  template <bool first>
  void Generate_Candidates_Monoclinic(const Box& box) {
    const Line_Windows& L = lines;
    const int set = first ? 0 : 1;
    const int hmax = Work.index_limit[0][set], kmax = Work.index_limit[1][set], lmax = Work.index_limit[2][set];
    const int edge = first ? 5 : L.M;
    // Q is the same for (h k l) and (-h k -l) and ignores the sign of k, so h and k start at zero
    // and l takes negative values only when h > 0.
    for (int h = 0; h <= hmax; ++h)
      for (int k = 0; k <= kmax; ++k)
        for (int l = h == 0 ? 0 : -lmax; l <= lmax; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const Triple t{h, k, l};
          Q_Int lo, hi;
          box.Range(t, lo, hi);
          // For l >= 0 the lower bound only rises with l, so the loop can end; for l < 0 the next
          // l is nearer zero and may still fit.
          if (lo - L.w[edge] > L.Q[edge]) {
            if (l >= 0) break;
            continue;
          }
          if (first) {
            if (hi + L.w[1] < L.Q[1]) continue;
            Offer_First_Lines(L, t, lo, hi);
          } else {
            if (L.N > L.M && hi + L.w[L.N] < L.Q[L.N]) continue;
            Offer_Other_Lines(L, t, lo, hi);
          }
        }
  }

  // Level L of the box from level L - 1, its count of unindexed lines starting from that of L - 1.
  bool Filter_Level_Monoclinic(const Box& box, int L) {
    return Filter_Level(lines, L, Work.unindexed_count[L - 1],
                        [&](const Triple& t, Q_Int& lo, Q_Int& hi) { box.Range(t, lo, hi); });
  }

  // The judgement of a box whose level-L lists are built.
  bool Judge(int L) {
    const int T = Options.T;
    if (Work.unindexed_count[L] >= T) return false;
    if (L == 1 && lines.N >= 6 && !Count_Level_1(6, lines.N)) return false;
    int D = 0;
    // Neighbouring lines whose only candidate is the same reflection cannot both be explained by
    // it, so each such pair costs one more unindexed line. With T = 3 and one line unindexed, the
    // second pair makes 1 + 2 >= 3 and rejects the box.
    for (int j = 1; j < lines.N; ++j) {
      if (Work.count(j, L) == 1 && Work.count(j + 1, L) == 1 && Work.list(j, L)[0] == Work.list(j + 1, L)[0] &&
          Work.unindexed_count[L] + ++D >= T)
        return false;
    }
    ++iterations[L];
    return true;
  }

  void Final(const Box& box) {
    const std::array<float, 4> saved = Work.remembered_cell;
    const float saved_beta = remembered_beta;
    const float beta = box.beta_lo + (Beta_Step * 0.015625f) / 2.0f;
    Work.remembered_cell = {box.A_lo + Half_Level_7, box.b_lo + Half_Level_7, box.C_lo + Half_Level_7,
                            beta * 57.2957763671875f};
    remembered_beta = beta;
    Refine_Candidate_Cell(5, 4, 0.0f);
    // The merit -1000 marks a refused cell. The former cell and beta go back together, or Repeat
    // would skip boxes around a cell that was not kept.
    if (candidate_merit == -1000.0f) {
      Work.remembered_cell = saved;
      remembered_beta = saved_beta;
      return;
    }
    const float s = std::sin(remembered_beta);
    Work.remembered_cell[0] *= s;
    Work.remembered_cell[2] *= s;
    Write_Separator();
  }

  void Descend(int L, const Box& parent) {
    const Indexing_Options_Type& o = Options;
    const float step = Work.level_step[L];
    const float beta_step = Beta_Step / static_cast<float>(1 << (L - 1));
    for (int ib = 0; ib < 2; ++ib) {
      Box box = parent;
      box.beta_lo = parent.beta_lo + static_cast<float>(ib) * beta_step;
      box.beta_hi = box.beta_lo + beta_step;
      const float s_lo = std::sin(box.beta_lo), s_hi = std::sin(box.beta_hi);
      for (int ia = 0; ia < 2; ++ia) {
        box.A_lo = parent.A_lo + static_cast<float>(ia) * step;
        box.A_hi = box.A_lo + step;
        if (L == 2 && box.A_lo / s_lo >= o.monoclinic_a_limit) break;
        for (int jb = 0; jb < 2; ++jb) {
          box.b_lo = parent.b_lo + static_cast<float>(jb) * step;
          box.b_hi = box.b_lo + step;
          for (int ic = 0; ic < 2; ++ic) {
            box.C_lo = parent.C_lo + static_cast<float>(ic) * step;
            box.C_hi = box.C_lo + step;
            if (box.C_lo >= box.A_hi) break;
            if (Repeat(box)) continue;
            // The volume is A * b * C / sin(beta), as A and C each hold a sine and the cell needs
            // one. It grows with C, so a box that is too large ends the loop, while one that is
            // too small moves on to the next C.
            if (box.b_lo * box.C_lo * box.A_lo / s_lo > o.V_high) break;
            if (Inside_Previous_Stage(box)) continue;
            if (box.b_hi * box.A_hi * box.C_hi / s_hi < o.V_low) continue;
            box.Coefficients();
            if (!Filter_Level_Monoclinic(box, L) || !Judge(L)) continue;
            if (L < 7) Descend(L + 1, box);
            else Final(box);
          }
        }
      }
    }
  }
};

}  // namespace

void Search_Monoclinic(float A_start, int nA, int nB, float C_start, int nC, float beta_max, float beta_min,
                       float b_start) {
  const Indexing_Options_Type& o = Options;
  Monoclinic_Search s;
  s.lines = Current_Lines();
  const Line_Windows& L = s.lines;
  system_solution_count = 0;
  Work.remembered_cell = {100.0f, 100.0f, 100.0f, Work.remembered_cell[3]};
  s.remembered_beta = 3.0f;
  const float width = Work.level_step[1];
  // The quotient is cut to an integer and the loop runs one step further, so a partial last
  // interval is covered: 90 to 112 degrees gives 4, and i = 4 scans 110 to 115. The break below
  // drops a step that would start at beta_max.
  const int n_beta = static_cast<int>((beta_max - beta_min) / Beta_Step);
  for (int i = 0; i <= n_beta && beta_max >= beta_min; ++i) {
    Box box{};
    box.beta_lo = beta_min + static_cast<float>(i) * Beta_Step;
    if (box.beta_lo >= beta_max - 1e-12f) break;
    box.beta_hi = box.beta_lo + Beta_Step;
    const float lo_deg = box.beta_lo * 57.2957763671875f, hi_deg = box.beta_hi * 57.2957763671875f;
    Write_Screen_Line(quellix::system::Write_Format(
        "('  ANGLE RANGE SCANNED :  BETA MIN=',F7.3,'  Deg.  BETA MAX=',F7.3,' Deg.')", lo_deg, hi_deg));
    Write_Listing("(1X,2X,'ANGLE RANGE SCANNED :',2X,'BETA MIN=',F7.3,' Deg.  BETA MAX=',F7.3,' Deg.')", lo_deg,
                  hi_deg);
    const float s_lo = std::sin(box.beta_lo), s_hi = std::sin(box.beta_hi);
    for (int iA = 0; iA <= nA; ++iA) {
      box.A_lo = A_start + static_cast<float>(iA) * width;
      box.A_hi = box.A_lo + width;
      if (box.A_lo / s_lo >= o.monoclinic_a_limit) break;
      Axis_Limits(0, box.A_hi, L);
      for (int ib = 0; ib <= nB; ++ib) {
        box.b_lo = b_start + static_cast<float>(ib) * width;
        box.b_hi = box.b_lo + width;
        if (o.first_parameter_start > box.A_hi / s_hi && o.first_parameter_start > box.b_hi) continue;
        Axis_Limits(1, box.b_hi, L);
        for (int ic = 0; ic <= nC; ++ic) {
          box.C_lo = C_start + static_cast<float>(ic) * width;
          box.C_hi = box.C_lo + width;
          if (box.C_lo >= box.A_hi) break;
          if (s.Repeat(box)) continue;
          if (Monoclinic_Search::Inside_Previous_Stage(box)) continue;
          const float v_min = box.b_lo * box.C_lo * box.A_lo / s_lo;
          if ((o.PRAVIK06_OPTION == 0 && v_min > o.V_cap) || v_min > o.V_high) break;
          if (box.b_hi * box.A_hi * box.C_hi / s_hi < o.V_low) continue;
          Axis_Limits(2, box.C_hi, L);
          box.Coefficients();
          Clear_Level_1(L);
          s.Generate_Candidates_Monoclinic<true>(box);
          if (!Count_Level_1(1, 5)) continue;
          s.Generate_Candidates_Monoclinic<false>(box);
          if (!s.Judge(1)) continue;
          s.Descend(2, box);
        }
      }
    }
  }
  Print_Iteration_Counts(s.iterations, 1, 7);
  Write_Iteration_Block(s.iterations);
}

}  // namespace pravik
