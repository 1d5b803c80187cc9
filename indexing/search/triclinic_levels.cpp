// The dichotomy levels of the triclinic search: the level-1 steps of a starting box's free
// coefficients with their candidate reflections, and the halvings of the levels below that keep
// the candidates still fitting.
#include <algorithm>
#include <cmath>
#include <vector>

#include "triclinic_search.h"

namespace pravik {

namespace triclinic {

void Start_Walk(Walk& w, const Search_Setup& setup, const Known_Copy* copy) {
  w.setup = &setup;
  if (w.lists.n2 < S.lines.N + 1) w.lists.Resize(9, S.lines.N + 1);
  if (w.zone.Last() < S.lines.N) w.zone.Resize_Keeping(S.lines.N);
  for (std::vector<int>& order : w.line_order)
    if (static_cast<int>(order.size()) != S.lines.N) {
      order.resize(S.lines.N);
      for (int j = 1; j <= S.lines.N; ++j) order[j - 1] = j;
    }
  for (int L = 0; L <= 8; ++L) w.box[L] = setup.box[L];
  for (int& c : w.iterations) c = 0;
  for (int& c : w.unindexed_count) c = 0;
  w.first_F_step = true;
  w.reached_level_7_end = false;
  w.final_level = true;
  w.leaves.clear();
  w.leaf_bytes = 0;
  w.overflowed = false;
  w.leaves_to_pass = 0;
  w.latest_copy = nullptr;
  w.ended = nullptr;
  w.abandoned = false;
  w.live = copy == nullptr;
  if (copy) {
    w.known = &copy->parameters;
    w.known_count = &copy->count;
    w.volume_cap_sq = &copy->volume_cap_sq;
  } else {
    w.known = &S.known_parameters;
    w.known_count = &S.known_count;
    w.volume_cap_sq = &S.volume_cap_sq;
  }
}

// The relations of search u driven by coefficient `driver`.
Step Apply_Relations(const Search_Setup& u, Parameter_Box& b, int driver) {
  const Parameter_Box& b0 = u.box[0];
  auto d_from = [&](const Relation& r, int x) {
    const float lo = b.lo[x] - r.P - r.W, hi = b.hi[x] - r.P + r.W;
    const float m = std::fmin(std::fabs(lo), std::fabs(hi)), cap = b0.hi[cD];
    if (m > cap) return lo >= 0 ? Step::End : Step::Skip;
    b.Set(cD, std::fmax(-cap, lo), std::fmin(cap, hi));
    if (m * m >= Cross_Factor * b.hi[cA] * b.hi[cB]) return b.lo[cD] >= 0 ? Step::End : Step::Skip;
    return Step::Go;
  };
  if (driver == cA && u.D_from_A.on) return d_from(u.D_from_A, cA);
  if (driver == cA && u.B_from_A.on) {
    const Relation& r = u.B_from_A;
    float B_lo = r.P - b.hi[cA] - r.W;
    if (B_lo > b0.hi[cB]) return Step::Skip;
    const float B_hi = r.P - b.lo[cA] + r.W;
    if (B_lo > b.hi[cA]) return Step::Skip;
    if (B_hi <= 0) return Step::End;
    if (B_lo <= 0) B_lo = b0.lo[cB];
    b.Set(cB, B_lo, B_hi);
    const float dl = b.lo[cD] - Margin;
    if (dl * dl >= Cross_Factor * b.hi[cA] * b.hi[cB]) return Step::Skip;
    return Step::Go;
  }
  if (driver == cB && u.D_from_B.on) return d_from(u.D_from_B, cB);
  if (driver == cB && u.D_from_A_and_B.on) {
    const Relation& r = u.D_from_A_and_B;
    const float lo = r.P - b.hi[cA] - b.hi[cB] - r.W, hi = r.P - b.lo[cA] - b.lo[cB] + r.W;
    const float m = std::fmin(std::fabs(lo), std::fabs(hi)), cap = b0.hi[cD];
    if (m > cap) return hi <= 0 ? Step::End : Step::Skip;
    const bool too_long = m * m >= Cross_Factor * b.hi[cA] * b.hi[cB];
    if (too_long && hi <= 0) return Step::End;
    b.Set(cD, std::fmax(-cap, lo), std::fmin(cap, hi));
    if (too_long) return Step::Skip;
    return Step::Go;
  }
  if (driver == cC && u.E_from_B_and_C.on) {
    const Relation& r = u.E_from_B_and_C;
    const float lo = b.lo[cB] + b.lo[cC] - r.P - r.W, hi = b.hi[cB] + b.hi[cC] - r.P + r.W;
    const float m = std::fmin(std::fabs(lo), std::fabs(hi)), cap = b0.hi[cE];
    if (m > cap) return lo >= 0 ? Step::End : Step::Skip;
    b.Set(cE, std::fmax(-cap, lo), std::fmin(cap, hi));
    const float m2 = std::fmin(std::fabs(b.lo[cE]), std::fabs(b.hi[cE]));
    const float f = b.lo[cE] < 0 ? 4.0f : Cross_Factor;
    if (m2 * m2 >= f * b.hi[cB] * b.hi[cC]) return b.lo[cE] >= 0 ? Step::End : Step::Skip;
  }
  return Step::Go;
}

// One level L >= 2 from the box of level L-1: halves of the free coefficients.
void Level(Walk& w, int L) {
  Parameter_Box& b = w.box[L];
  const Parameter_Box& up = w.box[L - 1];
  const float width = S.level_width[L];
  const Search_Setup& u = *w.setup;
  const bool* free = u.free;
  auto half = [&](int x, int i) {
    if (!free[x]) return;
    const float lo = up.lo[x] + static_cast<float>(i) * width;
    b.Set(x, lo, lo + width);
  };
  auto passes = [&](int x) { return free[x] ? 2 : 1; };
  for (int iA = 0; iA < passes(cA); ++iA) {
    half(cA, iA);
    const Step sa = Apply_Relations(u, b, cA);
    if (sa == Step::End) return;
    if (sa == Step::Skip) continue;
    for (int iB = 0; iB < passes(cB); ++iB) {
      half(cB, iB);
      const Step sb = Apply_Relations(u, b, cB);
      if (sb == Step::End) {
        if (u.D_from_B.on) return;
        break;
      }
      if (sb == Step::Skip) continue;
      for (int iC = 0; iC < passes(cC); ++iC) {
        half(cC, iC);
        const Step sc = Apply_Relations(u, b, cC);
        if (sc == Step::End) break;
        if (sc == Step::Skip) continue;
        for (int iD = 0; iD < passes(cD); ++iD) {
          half(cD, iD);
          if (free[cD]) {
            const float dl = b.lo[cD] - Margin;
            if (dl * dl > Cross_Factor * b.hi[cA] * b.hi[cB]) break;
          }
          for (int iE = 0; iE < passes(cE); ++iE) {
            half(cE, iE);
            if (free[cE]) {
              if (b.lo[cE] < 0) {
                if (std::fabs(b.hi[cE] - Margin) > 2.0f * std::sqrt(b.hi[cB] * b.hi[cC])) continue;
              } else if (b.lo[cE] - Margin > std::sqrt(Cross_Factor * b.hi[cB] * b.hi[cC])) {
                break;
              }
            }
            for (int iF = 0; iF < passes(cF); ++iF) {
              half(cF, iF);
              if (Known_Solution(w, b)) continue;
              const float fl = b.lo[cF] - Margin;
              if (fl * fl > Cross_Factor * b.hi[cA] * b.hi[cC]) break;
              if (!Test_Triclinic_Volume(b, *w.volume_cap_sq)) continue;
              if (!Filter_Level_Triclinic(w, b, L) || !Pair_Test(w, L)) continue;
              ++w.iterations[L];
              if (L < 7) Level(w, L + 1);
              else End_Of_Level_7(w);
            }
          }
        }
      }
    }
  }
}

// The reflections of the level-1 sweeps, in sweep order (h, then k, then l): the first pass offers
// those with |h| + |k| + |l| <= 6 to lines 1-5, the second those up to 9 to the other lines. After
// the first F step of a box the zone h l = 0 is kept, so the later steps sweep only the reflections
// with h >= 1 and l != 0.
struct Sweep_Tables {
  std::vector<Sweep_Entry> all[2], cross[2];  // [0] the first pass, [1] the second
  Sweep_Tables() {
    for (int pass = 0; pass < 2; ++pass) {
      const int sum_limit = pass == 0 ? 6 : 9;
      for (int h = 0; h <= Zone_Index_Limit; ++h)
        for (int k = h >= 1 ? -Zone_Index_Limit : 0; k <= Zone_Index_Limit; ++k) {
          if (h + std::abs(k) > sum_limit) continue;
          for (int l = (h != 0 || k != 0) ? -Zone_Index_Limit : 1; l <= Zone_Index_Limit; ++l) {
            if (h + std::abs(k) + std::abs(l) > sum_limit) continue;
            const Sweep_Entry e(h, k, l);
            all[pass].push_back(e);
            if (h >= 1 && l != 0) cross[pass].push_back(e);
          }
        }
    }
  }
};

const Sweep_Tables& Level_1_Sweeps() {
  static const Sweep_Tables tables;
  return tables;
}

// Level-1 candidate lists of the box; false when the box is rejected. The later F steps of a box
// sweep `later` (the reflections of the two passes with h >= 1 and l != 0, or those of them that
// can reach a line in the block of F steps that holds this one).
bool Level_1_Candidates(Walk& w, const Parameter_Box& b, const std::vector<Sweep_Entry>* later) {
  const Line_Windows& L = S.lines;
  const bool first_step = w.first_F_step;
  w.first_F_step = false;
  for (int j = 1; j <= L.N; ++j) {
    if (first_step) {
      w.list(j, 1).clear();
      w.zone[j].clear();
    } else {
      w.list(j, 1) = w.zone[j];
    }
  }
  w.unindexed_count[1] = 0;
  const Sweep_Tables& tables = Level_1_Sweeps();
  const Box_Sums sums(b);
  auto add = [&](int j, const Sweep_Entry& e, Q_Int lo, Q_Int hi) {
    if (!L.fits(j, lo, hi)) return;
    w.list(j, 1).push_back(e);
    if (first_step && e.hl == 0) w.zone[j].push_back(e);
  };
  // The lines first..last with an empty list count as unindexed; false when the count reaches T.
  auto count_empty = [&](int first, int last) {
    for (int j = first; j <= last; ++j)
      if (w.list(j, 1).empty() && ++w.unindexed_count[1] >= w.setup->T) return false;
    return true;
  };
  for (const Sweep_Entry& e : first_step ? tables.all[0] : later[0]) {
    Q_Int lo, hi;
    e.Bounds(sums, lo, hi);
    if (lo - L.w[5] > L.Q[5] || hi + L.w[1] < L.Q[1]) continue;
    for (int j = 1; j <= 5; ++j) add(j, e, lo, hi);
  }
  if (!count_empty(1, 5)) return false;
  for (const Sweep_Entry& e : first_step ? tables.all[1] : later[1]) {
    Q_Int lo, hi;
    e.Bounds(sums, lo, hi);
    if (!(lo - L.w[L.M] <= L.Q[L.M] && (L.N <= L.M || hi + L.w[L.N] >= L.Q[L.N]))) continue;
    if (hi + L.w[6] >= L.Q[6]) {
      if (S.rising_6_M) {
        const Q_Int from = lo - S.widest_6_M, to = hi + S.widest_6_M;
        int j = static_cast<int>(std::lower_bound(L.Q + 6, L.Q + L.M + 1, from) - L.Q);
        for (; j <= L.M && L.Q[j] <= to; ++j) add(j, e, lo, hi);
      } else {
        for (int j = 6; j <= L.M; ++j) add(j, e, lo, hi);
      }
    }
    if (L.N > L.M)
      for (int j = L.N; j > L.M; --j) add(j, e, lo, hi);
  }
  if (L.N >= 6 && !count_empty(6, L.N)) return false;
  return true;
}

// The entries of `from` (first pass: lines 1-5; second pass: lines 6..N) whose Q range over box
// b fits one of the pass's lines, in their order. A box that holds a smaller one holds its Q
// ranges, so the sweep of the smaller box over `to` finds what its sweep over `from` finds.
void Reachable_Entries(const std::vector<Sweep_Entry>& from, int pass, const Parameter_Box& b,
                       std::vector<Sweep_Entry>& to) {
  const Box_Sums sums(b);
  if (pass == 0) {
    // Every entry is written and the count moves on only for those that reach one of lines 1-5
    // (no branch on the outcome).
    if (to.size() < from.size()) to.resize(from.size());
    Sweep_Entry* out = to.data();
    std::size_t kept = 0;
    for (const Sweep_Entry& e : from) {
      bool reaches = false;
      for (int j = 1; j <= 5; ++j) reaches |= e.Reaches(sums, S.windows[j]);
      out[kept] = e;
      kept += reaches;
    }
    to.resize(kept);
    return;
  }
  to.clear();
  const std::vector<Q_Int>&low = S.union_6_N_low, &high = S.union_6_N_high;
  for (const Sweep_Entry& e : from) {
    Q_Int lo, hi;
    e.Bounds(sums, lo, hi);
    // The first range of the union that does not end below lo is the only one that can meet
    // [lo, hi].
    const std::size_t r = static_cast<std::size_t>(std::lower_bound(high.begin(), high.end(), lo) - high.begin());
    if (r < high.size() && low[r] <= hi) to.push_back(e);
  }
}

// True unless fewer than T lines among lines 1-5 can be indexed by the box: a box that fails
// fails for every box inside it, since its Q ranges hold theirs, so the level-1 steps inside it
// need not be taken.
bool First_Lines_Possible(const Parameter_Box& b, int T) {
  const Line_Windows& L = S.lines;
  bool indexed[6] = {};
  int left = 5;
  const Box_Sums sums(b);
  for (const Sweep_Entry& e : Level_1_Sweeps().all[0]) {
    Q_Int lo, hi;
    e.Bounds(sums, lo, hi);
    if (lo - L.w[5] > L.Q[5] || hi + L.w[1] < L.Q[1]) continue;
    for (int j = 1; j <= 5; ++j)
      if (!indexed[j] && L.fits(j, lo, hi)) {
        indexed[j] = true;
        if (--left < T) return true;
      }
  }
  return left < T;
}

bool Positive_Definite_Skip(const Parameter_Box& b, bool& end_F) {
  end_F = false;
  const float al = b.lo[cA], ah = b.hi[cA], bl = b.lo[cB], bh = b.hi[cB], cl = b.lo[cC], ch = b.hi[cC];
  const float el = b.lo[cE], eh = b.hi[cE], fl = b.lo[cF], fh = b.hi[cF], dl = b.lo[cD], dh = b.hi[cD];
  const float dm = Smaller(std::fabs(dl), std::fabs(dh)), dM = Larger(std::fabs(dl), std::fabs(dh));
  if (fh * fh >= 4 * al * cl || dM * dM > 4 * al * bl) {
    const float S2 = std::sqrt(4 * al * (-cl * dm * dm - bl * fl * fl) + 16 * ah * ah * bh * ch + fh * fh * dM * dM);
    if (2 * ah * eh - fl * dl + S2 < 0) return true;
    if (dh * fh + S2 - 2 * el * al < 0) end_F = true;
    return end_F;
  }
  const float S1 = std::sqrt(ah * ((16 * ah * bh - 4 * dm * dm) * ch - 4 * bh * fl * fl) + (fl * dM) * (fl * dM));
  if (2 * ah * eh - Margin - fl * dl + S1 < 0) return true;
  const float r = std::sqrt(bh / ch);
  float V;
  if (dl <= fh * r && fl * r <= dh) {
    V = ah * (4 * std::sqrt(bh * ch) - 2 * el);
  } else {
    const float Sa =
        4 * ah * ch >= fh * fh
            ? std::sqrt((fh * dM) * (fh * dM) + 16 * ah * ah * bh * ch - 4 * ah * (ch * dm * dm + bh * fh * fh))
            : 0.0f;
    const float Sb = std::sqrt((fl * dM) * (fl * dM) + 16 * ah * ah * bh * ch - 4 * ah * (ch * dm * dm + bh * fl * fl));
    const float Sb2 = dM * dM > 4 * ah * bh ? Sb : 0.0f;
    const float y1 = Sb + fl * dM - 2 * el * al, y2 = Sa + fh * dM - 2 * el * al, y3 = fl * dM - 2 * el * al + Sb2;
    const float y4 = Sa * Sb2 != 0 ? y2 : fh * dM - 2 * el * al;
    // A missing value (square root of a negative number) gives way to the other argument.
    auto vmax = [](float x, float y) { return std::isnan(x) || std::isnan(y) ? y : std::fmax(x, y); };
    V = vmax(y1, vmax(y2, vmax(y3, y4)));
  }
  return V - Margin < 0;
}

// The D, E and F steps of level 1 inside box b (A, B and C set), each box that passes
// searched down to the last level.
void Walk_D_E_F(Walk& w, const Level_1_Grid& g, const Parameter_Box& start) {
  Parameter_Box& b = w.box[1];
  b = start;
  const Parameter_Box& b0 = g.setup->box[0];
  const bool* free = g.setup->free;
  const int T = g.setup->T;
  const int* n = g.n;
  for (int kD = 0; kD <= (free[cD] ? n[cD] : 0); ++kD) {
    g.Step(b, cD, kD);
    if (free[cD]) {
      const float dl = b.lo[cD] - Margin;
      if (b.lo[cD] > b0.hi[cD] + Margin || dl * dl > Cross_Factor * b.hi[cA] * b.hi[cB]) break;
      if (!First_Lines_Possible(g.Whole(b, cE), T)) continue;
    }
    for (int kE = free[cE] ? -n[cE] : 0; kE <= (free[cE] ? n[cE] : 0); ++kE) {
      g.Step(b, cE, kE);
      if (free[cE]) {
        if (b.lo[cE] < 0) {
          const float top = std::fabs(b.hi[cE] - Margin);
          if (top > b0.hi[cE] || top > 2.0f * std::sqrt(b.hi[cB] * b.hi[cC])) continue;
        } else if (b.lo[cE] > b0.hi[cE] + Margin || b.lo[cE] - Margin > std::sqrt(Cross_Factor * b.hi[cB] * b.hi[cC])) {
          break;
        }
      }
      if (free[cF] && !First_Lines_Possible(g.Whole(b, cF), T)) continue;
      w.first_F_step = true;
      // Blocks of 16 F steps, and of 4 inside them, that cannot index the first lines, found when
      // the loop first reaches them (1 possible, 0 not, -1 not yet tested). The first F step of
      // the box is always taken: it gathers the zone its later steps start from.
      signed char block16 = -1, block4 = -1;
      int block16_of = -1, block4_of = -1;
      int table16_of = -1, table4_of = -1;  // the blocks whose sweep tables w.block_16, w.block_4 hold
      auto may_index = [&](int kF) {
        if (kF / 16 != block16_of) {
          block16_of = kF / 16;
          block16 = First_Lines_Possible(g.Span(b, cF, 16 * block16_of, std::min(16 * block16_of + 15, n[cF])), T);
        }
        if (!block16) return false;
        if (kF / 4 != block4_of) {
          block4_of = kF / 4;
          block4 = First_Lines_Possible(g.Span(b, cF, 4 * block4_of, std::min(4 * block4_of + 3, n[cF])), T);
        }
        return block4 != 0;
      };
      for (int kF = 0; kF <= (free[cF] ? n[cF] : 0); ++kF) {
        if (w.Abandon()) return;
        if (w.keep_shown) w.keep_shown();
        g.Step(b, cF, kF);
        if (free[cF]) {
          const float fl = b.lo[cF] - Margin;
          if (b.lo[cF] > b0.hi[cF] - Margin || fl * fl > Cross_Factor * b.hi[cA] * b.hi[cC]) break;
        }
        bool end_F = false;
        if (Positive_Definite_Skip(b, end_F)) {
          if (end_F) break;
          continue;
        }
        // The pure tests, cheapest first: the blocks' tests are made once per block.
        if (!w.first_F_step && free[cF] && !may_index(kF)) continue;
        if (Known_Solution(w, b)) continue;
        if (!Test_Triclinic_Volume(b, *w.volume_cap_sq)) continue;
        const std::vector<Sweep_Entry>* later = Level_1_Sweeps().cross;
        if (!w.first_F_step && free[cF]) {
          if (kF / 16 != table16_of) {
            table16_of = kF / 16;
            table4_of = -1;
            const Parameter_Box block = g.Span(b, cF, 16 * table16_of, std::min(16 * table16_of + 15, n[cF]));
            for (int pass = 0; pass < 2; ++pass) Reachable_Entries(later[pass], pass, block, w.block_16[pass]);
          }
          if (kF / 4 != table4_of) {
            table4_of = kF / 4;
            const Parameter_Box block = g.Span(b, cF, 4 * table4_of, std::min(4 * table4_of + 3, n[cF]));
            for (int pass = 0; pass < 2; ++pass) Reachable_Entries(w.block_16[pass], pass, block, w.block_4[pass]);
          }
          later = w.block_4;
        }
        if (!Level_1_Candidates(w, b, later) || !Pair_Test(w, 1)) continue;
        ++w.iterations[1];
        Level(w, 2);
      }
    }
  }
}

}  // namespace triclinic

}  // namespace pravik
