// The triclinic search of one volume shell: the fourteen hypotheses on the first two lines, each
// giving the starting boxes of the six coefficients of Q(hkl) = h2 A + k2 B + l2 C + hk D + kl E
// + hl F (with the cross terms of the hk0 zone), planned in order and walked through the levels.
#include <algorithm>
#include <cmath>
#include <vector>

#include "triclinic_search.h"

namespace pravik {

namespace triclinic {

// One state for the whole program: planning writes the boxes and relations that the level walk
// then uses, so two triclinic searches cannot run at the same time.
Triclinic_Search_State S;

namespace {

// Uses Q(j k 0) + Q(j -k 0) = 2 * (A j^2 + B k^2): two lines lying evenly about v = A j^2 + B k^2
// may be such a pair, and their distance gives D. With A = 100, B = 150 and j = k = 1, v is 250,
// and lines at 230 and 270 give D = 40 / 2 = 20. Needs A and B nearly known, as in hypotheses 1 to
// 4.
void Find_Cross_Term_Candidates() {
  const Powder_Lines_Type& p = Lines;
  const Parameter_Box& b0 = S.setup.box[0];
  const int M = S.lines.M;
  const float wA = b0.hi[cA] - b0.lo[cA], wB = b0.hi[cB] - b0.lo[cB];
  S.cross_terms.clear();
  for (int j = 1; j <= 4; ++j)
    for (int k = 1; k <= 4 && j + k <= 6; ++k) {
      const float fj = static_cast<float>(j), fk = static_cast<float>(k);
      const float v = S.mean_A * fj * fj + S.mean_B * fk * fk;
      int i = 0;
      // Finds the first gap between neighbouring lines that holds v, widened by their errors;
      // without one this j, k gives no candidate.
      for (int q = 1; q < M && i == 0; ++q)
        if (p.Q[q] - p.Q_error[q] < v && v < p.Q[q + 1] + p.Q_error[q + 1]) i = q;
      if (i == 0) continue;
      int l = i + 1;
      // Walks outward from the gap. A positive s means that the two lines add up to too little, so
      // the upper one moves up; a negative s moves the lower one down. After a hit the lower one
      // moves on too.
      while (i >= 1 && l <= M) {
        const float s = 2 * v - p.Q[i] - p.Q[l];
        const bool allowed = !(i < 5 && j + k > 3);
        // The mean of A may be off by wA / 2, which shifts 2 v by j^2 * wA, and likewise for B;
        // the errors of the two lines are added to that.
        if (allowed && std::fabs(s) < fj * fj * wA + fk * fk * wB + p.Q_error[i] + p.Q_error[l]) {
          const float Dc = ((p.Q[l] - p.Q[i]) * 0.5f / fj) / fk, Ec = (p.Q_error[i] + p.Q_error[l]) * 0.5f;
          Cross_Term c{std::fmax(0.0f, Dc - Ec), Dc + Ec, 0.0f};
          // C_limit: the Q of the second line that the hk0 zone does not explain.
          const float Dm = (c.D_low + c.D_high) / 2, Dw = (c.D_high - c.D_low) / 2;
          int unexplained = 0;
          // Stays in force when fewer than two lines are left unexplained.
          c.C_limit = p.Q[M];
          for (int line = 1; line <= M; ++line) {
            bool explained = false;
            for (int h = 0; h <= Zone_Index_Limit && !explained; ++h)
              for (int kk = -Zone_Index_Limit; kk <= Zone_Index_Limit && !explained; ++kk) {
                if (h + std::abs(kk) > 6) continue;
                const float fh = static_cast<float>(h), fkk = static_cast<float>(kk);
                // Dm is the middle of the D range and Dw its half width, so the right side is the
                // full spread of Q(h k 0) over the ranges of A, B and D plus the error of the
                // line.
                explained = std::fabs(S.mean_A * fh * fh + S.mean_B * fkk * fkk + fh * fkk * Dm - p.Q[line]) <
                            (wA / 2) * fh * fh + (wB / 2) * fkk * fkk + std::fabs(fh * fkk) * Dw + p.Q_error[line];
              }
            if (!explained && ++unexplained == 2) {
              c.C_limit = p.Q[line];
              break;
            }
          }
          S.cross_terms.push_back(c);
          --i;
        } else if (s >= 0) {
          ++l;
        } else {
          --i;
        }
      }
    }
}

void Write_Fixed(int x) {
  // Copies the level-0 range of one coefficient to levels 1 to 7. It must be repeated whenever
  // that range changes, or the deeper levels keep the old one.
  for (int L = 1; L <= 7; ++L) S.setup.box[L].Set(x, S.setup.box[0].lo[x], S.setup.box[0].hi[x]);
}

// The level-1 searches of a hypothesis pass, appended to the plan.
void Plan_Hypothesis(int number, Search_Plan& plan) {
  const Powder_Lines_Type& p = Lines;
  S.cross_terms.clear();
  // An axis coefficient below lo0 would put the second order of that axis, four times as large,
  // under the first line. With Q1 = 400 and e1 = 4, lo0 is 99.
  const float X = p.Q[8] + p.Q_error[8], lo0 = (p.Q[1] - p.Q_error[1]) / 4.0f;
  const float s = std::sqrt(Cross_Factor), sX = s * X;
  const float Q1 = p.Q[1], e1 = p.Q_error[1], Q2 = p.Q[2], e2 = p.Q_error[2];
  Parameter_Box& b = S.setup.box[0];
  // Box, free flags and relations start afresh for each pass, so that nothing set by the previous
  // hypothesis remains.
  b = Parameter_Box{};
  b.Set(cA, lo0, X);
  b.Set(cB, lo0, X);
  b.Set(cC, lo0, 2 * X);
  b.Set(cD, 0, sX);
  b.Set(cE, 0, 2 * X);
  b.Set(cF, 0, sX);
  for (bool& f : S.setup.free) f = true;
  S.setup.D_from_A = S.setup.D_from_B = S.setup.D_from_A_and_B = S.setup.B_from_A = S.setup.E_from_B_and_C = Relation{};
  auto lo = [&](int x) { return b.lo[x]; };
  auto hi = [&](int x) { return b.hi[x]; };
  auto set_lo = [&](int x, float v) { b.Set(x, v, b.hi[x]); };
  auto set_hi = [&](int x, float v) { b.Set(x, b.lo[x], v); };
  // The upper limits of D, F and E follow from those of A, B and C, so A and B must be set before
  // the call. The low end of C comes last and is only ever raised.
  auto caps = [&]() {
    set_hi(cD, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cB)), sX));
    set_hi(cF, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cC)), sX));
    set_hi(cE, std::fmin(2 * std::sqrt(hi(cB) * hi(cC)), hi(cC)));
    set_lo(cC, std::fmax(lo(cC), std::fmax(lo(cE) * lo(cE) / (2 * hi(cB)), lo(cF) * lo(cF) / (Cross_Factor * hi(cA)))));
  };
  auto bc_bounds = [&]() {  // B and C of hypotheses 6 and 11
    // The low ends come first because each high end below subtracts the low end of the other
    // coefficient.
    set_lo(cB, std::fmax(lo0, Q2 - 6 * X - e2));
    set_lo(cC, std::fmax(lo0, Q2 - 5 * X - e2));
    set_hi(cB, std::fmin(X, 4 * X - lo(cC) + Q2 + e2));
    set_hi(cC, std::fmin(2 * X, 4 * X - lo(cB) + Q2 + e2));
  };
  switch (number) {
    case 1:
    case 2:
    case 3:
    case 4:
      // The first line is (1 0 0) or (2 0 0) and the second (0 1 0) or (0 2 0). A second order is
      // four times the coefficient, hence the division by 4: Q1 = 400 gives A = 400 in hypotheses
      // 1 and 2, and A = 100 in 3 and 4.
      if (number <= 2) b.Set(cA, Q1 - e1, Q1 + e1);
      else b.Set(cA, lo0, (Q1 + e1) / 4);
      if (number == 1 || number == 3) b.Set(cB, Q2 - e2, Q2 + e2);
      else b.Set(cB, (Q2 - e2) / 4, (Q2 + e2) / 4);
      caps();
      S.setup.free[cA] = S.setup.free[cB] = false;
      break;
    case 5:
    case 9: {
      if (number == 5) b.Set(cA, Q1 - e1, Q1 + e1);
      else b.Set(cA, lo0, (Q1 + e1) / 4);
      // The second line joins A, B and D, and A is known from the first, so B and D are tied by Q2
      // - A within the summed errors. D then follows from B and is not divided on its own.
      S.setup.D_from_B = {true, number == 5 ? Q2 - Q1 : Q2 - Q1 / 4, number == 5 ? e1 + e2 : e1 / 4 + e2};
      set_hi(cD, std::fmin(std::sqrt(Cross_Factor * X * hi(cA)), sX));
      if (number == 5) {
        set_lo(cB, std::fmax(lo0, S.setup.D_from_B.P - hi(cD) - S.setup.D_from_B.W));
        set_hi(cF, std::fmin(std::sqrt(2 * Cross_Factor * X * hi(cA)), sX));
      } else {
        set_lo(cB, std::fmax(lo0, S.setup.D_from_B.P - sX - hi(cA) - S.setup.D_from_B.W));
        set_hi(cF, std::sqrt(2 * Cross_Factor * X * hi(cA)));
      }
      S.setup.free[cA] = S.setup.free[cD] = false;
      break;
    }
    case 6:
    case 11:
      if (number == 6) b.Set(cA, Q1 - e1, Q1 + e1);
      else b.Set(cA, Q1 / 4 - e1, Q1 / 4 + e1);
      S.setup.E_from_B_and_C = {true, Q2, e2};
      bc_bounds();
      if (number == 6) {
        set_hi(cD, std::fmin(std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cB)), std::sqrt(Cross_Factor * hi(cA) * X)),
                             sX));
        set_hi(cF,
               std::fmin(std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cC)), std::sqrt(2 * Cross_Factor * hi(cA) * X)),
                         sX));
      } else {
        set_hi(cD, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cB)), sX));
        set_hi(cF, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cC)), sX));
      }
      set_hi(cE, std::fmin(2 * std::sqrt(hi(cB) * hi(cC)), 2 * X));
      S.setup.free[cA] = S.setup.free[cE] = false;
      break;
    case 7:
    case 12:
      if (number == 7) b.Set(cB, Q2 - e2, Q2 + e2);
      else b.Set(cB, (Q2 - e2) / 4, (Q2 + e2) / 4);
      S.setup.D_from_A = {true, number == 7 ? Q1 - Q2 : Q1 - Q2 / 4, number == 7 ? e1 + e2 : e1 + e2 / 4};
      set_hi(cD, std::fmin(std::sqrt(Cross_Factor * X * hi(cB)), sX));
      set_lo(cA, std::fmax(lo0, S.setup.D_from_A.P - hi(cD) - S.setup.D_from_A.W));
      set_hi(cE, std::fmin(2 * std::sqrt(2 * X * hi(cB)), 2 * X));
      S.setup.free[cB] = S.setup.free[cD] = false;
      break;
    case 8:
    case 10: {
      if (number == 8) b.Set(cC, Q2 - e2, Q2 + e2);
      else b.Set(cC, Q2 / 4 - e2, Q2 / 4 + e2);
      // The first line now joins A, B and D, while the second fixes C, so A and B stay free with
      // equal bounds and D follows from both.
      S.setup.D_from_A_and_B = {true, Q1, e1};
      const float U = std::fmin(X, Q1 + e1 - lo0 + sX);
      b.Set(cA, std::fmax(lo0, Q1 - e1 - 3 * U), U);
      b.Set(cB, std::fmax(lo0, Q1 - e1 - 3 * U), U);
      set_hi(cD, std::fmin(s * U, sX));
      set_hi(cF, std::fmin(std::sqrt(Cross_Factor * U * hi(cC)), sX));
      set_hi(cE, std::fmin(2 * std::sqrt(hi(cC) * U), 2 * X));
      S.setup.free[cC] = S.setup.free[cD] = false;
      break;
    }
    case 13: {
      // Both lines are mixed here: the first ties D to A and B, the second ties E to B and C. A, B
      // and C remain free.
      S.setup.D_from_A_and_B = {true, Q1, e1};
      S.setup.E_from_B_and_C = {true, Q2, e2};
      set_lo(cC, std::fmax(lo0, Q2 - 5 * X - e2));
      const float Bp = std::fmax(lo0, Q2 - 6 * X - e2);
      set_hi(cC, std::fmin(2 * X, 4 * X - Bp + Q2 + e2));
      set_hi(cA, std::fmin(X, sX + Q1 + e1 - Bp));
      set_hi(cB, std::fmin(std::fmin(Q1 + e1 - lo0 + sX, X), 4 * X - lo(cC) + Q2 + e2));
      // Needs the final high ends of A and B, so the low ends of both are set only after them.
      const float G = 2 * std::fmax(hi(cA), hi(cB));
      set_lo(cB, std::fmax(Bp, Q1 - e1 - G - hi(cA)));
      set_lo(cA, std::fmax(lo0, Q1 - e1 - G - hi(cB)));
      set_hi(cD, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cB)), sX));
      set_hi(cF, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cC)), sX));
      set_hi(cE, std::fmin(2 * std::sqrt(hi(cB) * hi(cC)), 2 * X));
      S.setup.free[cD] = S.setup.free[cE] = false;
      break;
    }
    default: {  // 14
      // The two lines are taken as A + B - D and A + B + D, so half their difference is D and half
      // their sum is A + B. Lines at 230 and 270 give D = 20 and A + B = 250; B then follows from
      // A.
      const float W = (e1 + e2) / 2, P = (Q1 + Q2) / 2;
      b.Set(cD, (Q2 - Q1) / 2 - W, (Q2 - Q1) / 2 + W);
      S.setup.B_from_A = {true, P, W};
      const float top = std::fmin(X, W - lo0 + P);
      b.Set(cA, lo(cA), top);
      b.Set(cB, lo(cB), top);
      set_lo(cA, std::fmax(lo0, P - hi(cA) - W));
      set_lo(cB, std::fmax(lo0, P - hi(cA) - W));
      set_hi(cE, std::fmin(2 * std::sqrt(2 * X * hi(cA)), 2 * X));
      set_hi(cF, std::fmin(std::sqrt(2 * Cross_Factor * X * hi(cA)), sX));
      S.setup.free[cB] = S.setup.free[cD] = false;
      break;
    }
  }
  // Coefficients that are not free keep one range through all the levels, which must be in place
  // before Plan_Search is called.
  for (int x = 0; x < 6; ++x)
    if (!S.setup.free[x]) Write_Fixed(x);
  // Only hypotheses 1 to 4 fix both A and B, which the pairing of lines needs; the others are
  // planned as one search.
  if (number > 4) {
    Plan_Search(plan, false);
    return;
  }
  S.mean_A = (lo(cA) + hi(cA)) / 2;
  S.mean_B = (lo(cB) + hi(cB)) / 2;
  Find_Cross_Term_Candidates();
  // Each cross term narrows these ranges, so the wide ones are kept for the search that closes the
  // hypothesis.
  const float saved_C_lo = lo(cC), saved_C_hi = hi(cC), saved_D_hi = hi(cD), saved_E_hi = hi(cE), saved_F_hi = hi(cF);
  if (S.cross_terms.empty()) {
    Plan_Search(plan, false);
    return;
  }
  const std::vector<Cross_Term> terms = S.cross_terms;
  for (const Cross_Term& c : terms) {
    S.setup.free[cD] = false;
    const float cap = std::sqrt(Cross_Factor * hi(cA) * hi(cB));
    if (number == 1) {
      // D is cut to the range allowed by the cell and by the candidate; a term whose range comes
      // out empty by more than rounding is passed over.
      const float D_lo = std::fmax(0.0f, c.D_low), D_hi = std::fmin(std::fmin(cap, saved_D_hi), c.D_high);
      if (D_lo > D_hi + 1e-6f) continue;
      b.Set(cD, D_lo, D_hi);
      set_hi(cC, std::fmin(saved_C_hi, c.C_limit));
      if (lo(cC) > hi(cC) + 1e-6f) continue;
      set_hi(cE, std::fmin(2 * std::sqrt(hi(cB) * hi(cC)), saved_E_hi));
      set_hi(cF, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cC)), saved_F_hi));
    } else {
      b.Set(cD, std::fmax(lo(cD), c.D_low), std::fmin(std::fmin(cap, hi(cD)), c.D_high));
      set_hi(cC, std::fmin(saved_C_hi, c.C_limit));
      set_hi(cF, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cC)), hi(cF)));
      set_hi(cE, std::fmin(2 * std::sqrt(hi(cB) * hi(cC)), hi(cE)));
    }
    set_lo(cC, std::fmax(lo(cC), std::fmax(lo(cE) * lo(cE) / (2 * hi(cB)), lo(cF) * lo(cF) / (Cross_Factor * hi(cA)))));
    // The range of D differs from term to term, so the deeper levels are rewritten before each
    // plan.
    Write_Fixed(cD);
    Plan_Search(plan, false);
  }
  // Left out when a solution has been found by then.
  b.Set(cC, saved_C_lo, saved_C_hi);
  // The closing search frees D again over its wide range, which covers cells whose hk0 pairs were
  // not among the candidates.
  b.Set(cD, 0.0f, saved_D_hi);
  set_hi(cE, saved_E_hi);
  set_hi(cF, saved_F_hi);
  S.cross_terms.clear();
  S.setup.free[cD] = true;
  Plan_Search(plan, true);
}

}  // namespace

}  // namespace triclinic

using namespace triclinic;

void Search_Triclinic(float V_low, float& V_high, Triclinic_Share* share) {
  Indexing_Options_Type& o = Options;
  S.lines = Current_Lines();
  S.windows.Resize(S.lines.N);
  for (int j = 1; j <= S.lines.N; ++j) {
    const Q_Int Q = S.lines.Q[j], w = S.lines.w[j];
    S.windows[j] = Make_Window(2 * (Q + w), 2 * (Q - w));
  }
  S.rising_6_M = S.lines.M >= 6;
  S.widest_6_M = 0;
  for (int j = 6; j <= S.lines.M; ++j) {
    if (j > 6 && S.lines.Q[j] < S.lines.Q[j - 1]) S.rising_6_M = false;
    S.widest_6_M = std::max<Q_Int>(S.widest_6_M, S.lines.w[j]);
  }
  {
    std::vector<std::pair<Q_Int, Q_Int>> windows;
    for (int j = 6; j <= S.lines.N; ++j) {
      const Q_Int Q = S.lines.Q[j], w = S.lines.w[j];
      windows.emplace_back(Q - w, Q + w);
    }
    std::sort(windows.begin(), windows.end());
    S.union_6_N_low.clear();
    S.union_6_N_high.clear();
    for (const auto& [low, high] : windows) {
      if (!S.union_6_N_high.empty() && low <= S.union_6_N_high.back()) {
        S.union_6_N_high.back() = std::max(S.union_6_N_high.back(), high);
      } else {
        S.union_6_N_low.push_back(low);
        S.union_6_N_high.push_back(high);
      }
    }
  }
  S.shell_high_sq = V_high * V_high;
  S.shell_low_sq = V_low * V_low;
  S.volume_cap_sq = o.V_cap * o.V_cap;
  S.stop_search = 0;
  S.boxes_walked = 0;
  S.level_width[1] = 0.0027f;
  // Each level halves the one before: 0.0027, 0.00135, 0.000675 and so on, down to level 8.
  for (int L = 2; L <= 8; ++L) S.level_width[L] = S.level_width[L - 1] / 2.0f;
  S.known_parameters.Resize(1);
  S.known_cells.Resize(1);
  // The first entry is a filler of 1000s and is counted, so known_count starts at 1 while the
  // number of solutions starts at 0.
  S.known_parameters[1].fill(1000.0f);
  S.known_count = 1;
  S.triclinic_solution_count = 0;
  for (auto& axis : Work.index_limit)
    for (int& limit : axis) limit = Zone_Index_Limit;
  system_solution_count = 0;
  static const int order_flag[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  static const int order_moved[14] = {3, 4, 9, 11, 1, 2, 5, 6, 7, 8, 10, 12, 13, 14};
  const int* order = o.second_line_flag != 0 ? order_flag : order_moved;
  // A tolerance is one more than the number of unindexed lines accepted: N_IMP = 2 or -2 gives 3.
  const int last = std::abs(o.N_IMP) + 1;
  Search_Plan plan;
  for (int i = 0; i < 14; ++i) {
    // Stepwise, the strictest pass comes first: N_IMP = 2 plans tolerances 1, 2 and 3 for each
    // hypothesis, otherwise 3 alone.
    for (int t = o.stepwise_tolerance ? 1 : last; t <= last; ++t) {
      Plan_Event pass;
      pass.kind = Plan_Event::Kind::Pass;
      pass.hypothesis = order[i];
      pass.rank = i + 1;
      pass.tolerance = t;
      // Goes in before Plan_Hypothesis appends its searches, as the order of the events decides
      // which pass a search belongs to.
      plan.events.push_back(pass);
      S.setup.T = t;
      Plan_Hypothesis(order[i], plan);
    }
    Plan_Event end;
    end.kind = Plan_Event::Kind::Hypothesis_End;
    plan.events.push_back(end);
  }
  // Cleared before the walk, so that a pause left from an earlier call is not taken for a new one.
  if (share != nullptr) share->paused = false;
  // All the hypotheses are planned by now; boxes are walked only from here on.
  Search_Triclinic_Levels(plan, V_high, share);
  if (share != nullptr) {
    share->boxes = S.boxes_walked;
    // The shell is taken up again later: its counters are shown when it ends.
    if (share->paused) return;
  }
  namespace sys = quellix::system;
  // The flag decides whether seven or eight levels are shown, and the heading and column layout
  // change with it.
  if (final_level_flag) {
    const std::string line = sys::Write_Format("(12X,7I10)", S.iterations[1], S.iterations[2], S.iterations[3],
                                               S.iterations[4], S.iterations[5], S.iterations[6], S.iterations[7]);
    Write_Screen_Line(std::string(20, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY LEVEL :");
    Write_Screen_Line(line);
    Write_Listing("(20X,'ITERATION NUMBER AT EACH DICHOTOMY LEVEL :')");
    sys::Write_Record(Listing_Unit, line);
  } else {
    const std::string line =
        sys::Write_Format("(1X,8I10)", S.iterations[1], S.iterations[2], S.iterations[3], S.iterations[4],
                          S.iterations[5], S.iterations[6], S.iterations[7], S.iterations[8]);
    Write_Screen_Line(std::string(20, ' ') + "ITERATION NUMBER AT EACH DICHOTOMY :");
    Write_Screen_Line(line);
    Write_Listing("(20X,'ITERATION NUMBER AT EACH DICHOTOMY : ')");
    sys::Write_Record(Listing_Unit, line);
    sys::Write_Record(Listing_Unit, "");
  }
}

}  // namespace pravik
