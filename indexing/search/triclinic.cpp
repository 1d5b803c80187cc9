// The triclinic search: boxes of the six coefficients of Q(hkl) = h2 A + k2 B + l2 C + hk D + kl E
// + hl F, started from fourteen hypotheses on the first two lines, halved level by level with
// integer window tests, and finished by a last-level scan of the coefficients the hypothesis fixed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "dichotomy.h"
#include "system/threads.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pravik {

namespace {

using namespace dichotomy;

enum Coefficient { cA = 0, cB, cC, cD, cE, cF };
constexpr float Cross_Factor = 1.9829607f;
constexpr float Margin = 1e-8f;
constexpr int Zone_Index_Limit = 8;

struct Parameter_Box {
  float lo[6] = {}, hi[6] = {};
  Q_Int ilo[6] = {}, ihi[6] = {};
  void Set(int x, float low, float high) {
    lo[x] = low;
    hi[x] = high;
    ilo[x] = static_cast<Q_Int>(low * 1e8f);
    ihi[x] = static_cast<Q_Int>(high * 1e8f);
  }
};

// A box's coefficient ranges as the sums and differences of their ends, from which the Q range of
// every reflection follows without a branch on the signs of its index products.
struct Box_Sums {
  Q_Int s[6], d[6];
#if defined(__SSE2__)
  // The same as doubles, in the pairs the entries' index products are taken in. They and every sum
  // of their products with index products are whole numbers far below 2^53, so the double sums
  // are exact and compare as the integer ones.
  __m128d s_AB, s_DC, s_EF, d_AB, d_DE, d_CF;
#endif
  explicit Box_Sums(const Parameter_Box& b) {
    for (int x = 0; x < 6; ++x) {
      s[x] = b.ilo[x] + b.ihi[x];
      d[x] = b.ihi[x] - b.ilo[x];
    }
#if defined(__SSE2__)
    auto pair = [](Q_Int low, Q_Int high) { return _mm_set_pd(static_cast<double>(high), static_cast<double>(low)); };
    s_AB = pair(s[cA], s[cB]);
    s_DC = pair(s[cD], s[cC]);
    s_EF = pair(s[cE], s[cF]);
    d_AB = pair(d[cA], d[cB]);
    d_DE = pair(d[cD], d[cE]);
    d_CF = pair(d[cC], d[cF]);
#endif
  }
};

// A line's window doubled, as the doubled ends of the Q ranges are compared with it: a range fits
// when 2 q_min <= 2 (Q + w) and 2 q_max >= 2 (Q - w).
#if defined(__SSE2__)
struct Doubled_Window {
  __m128d v;  // [2 (Q + w), -2 (Q - w)]
};
inline Doubled_Window Make_Window(Q_Int top, Q_Int bottom) {
  return {_mm_set_pd(-static_cast<double>(bottom), static_cast<double>(top))};
}
#else
struct Doubled_Window {
  Q_Int top, bottom;
};
inline Doubled_Window Make_Window(Q_Int top, Q_Int bottom) { return {top, bottom}; }
#endif

// A candidate reflection of a walk's lists, with its index products (all within 64 in size) and
// the sizes of the mixed ones: its Q range over a box is then a sum of products of whole numbers.
// The eight products from hh on are read as one block of 16 bytes.
struct Sweep_Entry {
  std::int32_t h, k, l;
  std::int16_t hh, kk, hk, ll, kl, hl;
  std::int16_t abs_hk, abs_kl, abs_hl;
  // Left unset: a list's entries are written before they are read, and the lists grow and shrink
  // with every box.
  Sweep_Entry() {}
  Sweep_Entry(int h_, int k_, int l_)
      : h(h_),
        k(k_),
        l(l_),
        hh(Product(h_, h_)),
        kk(Product(k_, k_)),
        hk(Product(h_, k_)),
        ll(Product(l_, l_)),
        kl(Product(k_, l_)),
        hl(Product(h_, l_)),
        abs_hk(Product(h_, std::abs(k_))),
        abs_kl(Product(std::abs(k_), std::abs(l_))),
        abs_hl(Product(h_, std::abs(l_))) {}
  static std::int16_t Product(int x, int y) { return static_cast<std::int16_t>(x * y); }
  Triple t() const { return Triple{h, k, l}; }
#if defined(__SSE2__)
  // Twice the ends of the Q range, as doubles (exact): [2 q_min, 2 q_max].
  __m128d Doubled_Range(const Box_Sums& k) const {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&hh));
    const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);   // hh kk hk ll
    const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);  // kl hl |hk| |kl|
    const __m128d p_hh_kk = _mm_cvtepi32_pd(low), p_hk_ll = _mm_cvtepi32_pd(_mm_shuffle_epi32(low, 0xEE));
    const __m128d p_kl_hl = _mm_cvtepi32_pd(high), p_ahk_akl = _mm_cvtepi32_pd(_mm_shuffle_epi32(high, 0xEE));
    const __m128d p_ll_ahl = _mm_unpackhi_pd(p_hk_ll, _mm_set1_pd(static_cast<double>(abs_hl)));
    const __m128d centre =
        _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.s_AB, p_hh_kk), _mm_mul_pd(k.s_DC, p_hk_ll)), _mm_mul_pd(k.s_EF, p_kl_hl));
    const __m128d spread = _mm_add_pd(_mm_add_pd(_mm_mul_pd(k.d_AB, p_hh_kk), _mm_mul_pd(k.d_DE, p_ahk_akl)),
                                      _mm_mul_pd(k.d_CF, p_ll_ahl));
    const __m128d low_end = _mm_sub_pd(centre, spread), high_end = _mm_add_pd(centre, spread);
    return _mm_add_pd(_mm_unpacklo_pd(low_end, high_end), _mm_unpackhi_pd(low_end, high_end));
  }
  // True when the Q range reaches the window whose doubled ends are `window` = [2 (Q + w), -2 (Q - w)].
  bool Reaches(const Box_Sums& k, const Doubled_Window& window) const {
    const __m128d range = _mm_xor_pd(Doubled_Range(k), _mm_set_pd(-0.0, 0.0));  // [2 q_min, -2 q_max]
    return _mm_movemask_pd(_mm_cmple_pd(range, window.v)) == 3;
  }
  void Bounds(const Box_Sums& k, Q_Int& q_min, Q_Int& q_max) const {
    const __m128d range = _mm_mul_pd(Doubled_Range(k), _mm_set1_pd(0.5));
    // Conversion truncates towards zero, as the integer halving does.
    q_min = static_cast<Q_Int>(_mm_cvtsd_f64(range));
    q_max = static_cast<Q_Int>(_mm_cvtsd_f64(_mm_unpackhi_pd(range, range)));
  }
#else
  // Each mixed term takes the low end of its coefficient when its product is positive, the high
  // end otherwise: 2 q_min = sum (lo + hi) p - (hi - lo) |p|, and 2 q_max the same with a plus.
  void Doubled_Bounds(const Box_Sums& k, Q_Int& centre, Q_Int& spread) const {
    centre = k.s[cA] * hh + k.s[cB] * kk + k.s[cC] * ll + k.s[cD] * hk + k.s[cE] * kl + k.s[cF] * hl;
    spread = k.d[cA] * hh + k.d[cB] * kk + k.d[cC] * ll + k.d[cD] * abs_hk + k.d[cE] * abs_kl + k.d[cF] * abs_hl;
  }
  bool Reaches(const Box_Sums& k, const Doubled_Window& window) const {
    Q_Int centre, spread;
    Doubled_Bounds(k, centre, spread);
    return (centre - spread <= window.top) & (centre + spread >= window.bottom);
  }
  void Bounds(const Box_Sums& k, Q_Int& q_min, Q_Int& q_max) const {
    Q_Int centre, spread;
    Doubled_Bounds(k, centre, spread);
    q_min = (centre - spread) / 2;
    q_max = (centre + spread) / 2;
  }
#endif
};

enum class Step { Go, Skip, End };

struct Relation {
  bool on = false;
  float P = 0, W = 0;
};

struct Cross_Term {
  float D_low, D_high, C_limit;
};

// What the walks of one level-1 search read besides the lines and the solutions found: the boxes
// of its hypothesis pass, the coefficients left free, the relations and the count of unindexed
// lines that rejects a box.
struct Search_Setup {
  Parameter_Box box[9];  // 0 the hypothesis, 1..7 the levels, 8 the last-level scan
  bool free[6] = {true, true, true, true, true, true};
  Relation D_from_A, D_from_B, D_from_A_and_B, B_from_A, E_from_B_and_C;
  int T = 1;
};

struct Triclinic_Search_State {
  Search_Setup setup;  // that of the search being planned
  std::vector<Cross_Term> cross_terms;
  quellix::Slot_Vector<std::array<float, 6>> known_parameters, known_cells;  // 1..known_count
  int known_count = 1;
  int triclinic_solution_count = 0;
  float level_width[9] = {};
  float shell_low_sq = 0, shell_high_sq = 0, volume_cap_sq = 0;
  int stop_search = 0;
  int solutions_accepted = 0;  // rises with every accepted solution: the walks' view is then stale
  int iterations[9] = {};
  Line_Windows lines;
  quellix::Slot_Vector<Doubled_Window> windows;  // per line 1..N
  // Lines 6..M in increasing Q, and their widest window: the lines a Q range can fit are then
  // found by bisection.
  bool rising_6_M = false;
  Q_Int widest_6_M = 0;
  // The union of the windows [Q - w, Q + w] of lines 6..N as disjoint ranges in increasing order:
  // a Q range fits one of those lines exactly when it meets one of these.
  std::vector<Q_Int> union_6_N_low, union_6_N_high;
  float mean_A = 0, mean_B = 0;
  int hypothesis = 0;  // the one being searched, for the progress lines
};

Triclinic_Search_State S;

// A leaf of a walk: the box handed to the refinement with the candidate lists it reads.
struct Leaf {
  Parameter_Box box;
  bool final_level = true;  // the level-7 box itself (lists of level 7), else a last-level scan box (level 8)
  int unindexed = 0;
  quellix::Slot_Vector<std::vector<Triple>> lists;  // lines 1..N
  bool forecast_made = false;                       // the refinement's first pass tried on the walk's thread
  Refinement_Forecast forecast;
};

// One walk through level-1 boxes and their subdivisions: its own boxes, candidate lists and
// counts, so that several walks run at once. It reads the solutions found so far through `known`
// and `volume_cap_sq`: a copy taken when the walk started (the leaves are then kept for the
// refinement, which runs on the main thread in the serial order), or the live records (the
// leaves go to the refinement at once).
struct Walk {
  const Search_Setup* setup = nullptr;
  Parameter_Box box[9];
  quellix::Table2<std::vector<Sweep_Entry>, 0, 0> lists;  // (level, line): levels 1..8, lines 1..N
  int unindexed_count[9] = {};
  quellix::Slot_Vector<std::vector<Sweep_Entry>> zone;  // per line: the h l = 0 candidates of the current box
  // The reflections of the later F steps' sweeps (h >= 1, l != 0, of each pass) that can reach a
  // line somewhere in the current block of 16 F steps, and in the current block of 4 inside it.
  std::vector<Sweep_Entry> block_16[2], block_4[2];
  // Per level, the order in which the filter takes the lines: a line that left a box without
  // candidates comes first, since the boxes that follow are near and tend to fail on it too.
  std::vector<int> line_order[9];
  bool first_F_step = true;
  int iterations[9] = {};
  bool reached_level_7_end = false, final_level = true;  // the flag of the last level-7 end
  const quellix::Slot_Vector<std::array<float, 6>>* known = nullptr;
  const int* known_count = nullptr;
  const float* volume_cap_sq = nullptr;
  bool live = false;
  int leaves_to_pass = 0;  // leaves already refined: passed over, then the walk goes live
  std::vector<Leaf> leaves;
  // A walk on a helper thread gives up, its result unused, once the solutions it started with are
  // no longer the latest (`copy_number` no longer `*latest_copy`) or the search ends (`*ended`).
  const std::atomic<int>* latest_copy = nullptr;
  const std::atomic<bool>* ended = nullptr;
  int copy_number = 0;
  bool abandoned = false;
  bool Abandon() {
    if (latest_copy &&
        (latest_copy->load(std::memory_order_relaxed) != copy_number || ended->load(std::memory_order_relaxed)))
      abandoned = true;
    return abandoned;
  }

  std::vector<Sweep_Entry>& list(int line, int level) { return lists(level, line); }
  // The reflections of a list as the refinement takes them.
  void Copy_Triples(int line, int level, std::vector<Triple>& to) {
    const std::vector<Sweep_Entry>& from = list(line, level);
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) to[i] = from[i].t();
  }
  int count(int line, int level) { return static_cast<int>(list(line, level).size()); }
};

// The solutions found so far as a walk started with them, taken when `accepted` solutions had
// been accepted, with what the refinement forecasts of its leaves read.
struct Known_Copy {
  quellix::Slot_Vector<std::array<float, 6>> parameters;
  int count = 0;
  float volume_cap_sq = 0;
  int accepted = 0;
  Forecast_Records forecast;
};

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

float Arc_Cosine(float x) {
  if (std::fabs(-1.0f - x) < 1e-4f) return 3.1415927f;
  if (std::fabs(1.0f - x) < 1e-4f) return 0.0f;
  return std::acos(x);
}

// The larger and the smaller of x and y, or x when y is not a number (as fmax and fmin keep the
// number), inline: the volume test's bounds take them many times per box. They may differ from
// fmax and fmin only in the sign of a zero result, which the tests below never tell apart.
inline float Larger(float x, float y) { return y > x ? y : x; }
inline float Smaller(float x, float y) { return y < x ? y : x; }

// The tests on the largest determinant of box b (the smallest volume): under the upper shell and
// near enough the smallest volume found. They come before the smallest determinant is sought,
// which the box then often need not have.
inline bool Volume_Below_Passes(float det_hi, float volume_cap_sq) {
  return !(1.0f / det_hi > S.shell_high_sq) && !(std::sqrt(1.0f / det_hi) > 1.02f * std::sqrt(volume_cap_sq));
}

bool Test_Triclinic_Volume(const Parameter_Box& b, float volume_cap_sq) {
  const float Al = b.lo[cA], Bl = b.lo[cB], Cl = b.lo[cC], Dl = b.lo[cD], El = b.lo[cE], Fl = b.lo[cF];
  const float Ah = b.hi[cA], Bh = b.hi[cB], Ch = b.hi[cC], Dh = b.hi[cD], Eh = b.hi[cE], Fh = b.hi[cF];
  const float e_min = Smaller(std::fabs(El), std::fabs(Eh)), e_max = Larger(std::fabs(El), std::fabs(Eh));
  float det_hi = 0, det_lo = 0;
  if (Fh * Fh >= 4 * Al * Cl || Dh * Dh >= 4 * Al * Bl || e_max * e_max >= 4 * Bl * Cl) {
    det_hi = (4 * Ah * Bh * Ch + e_max * Dh * Fh - Al * e_min * e_min - Bl * Fl * Fl - Cl * Dl * Dl) / 4;
    if (det_hi <= 0 || !Volume_Below_Passes(det_hi, volume_cap_sq)) return false;
    det_lo = (4 * Al * Bl * Cl + e_min * Dl * Fl - Ah * e_max * e_max - Bh * Fh * Fh - Ch * Dh * Dh) / 4;
  } else {
    auto g = [](float a, float bb, float c, float d, float e, float f) {
      return 4 * a * bb * c + d * e * f - a * e * e - bb * f * f - c * d * d;
    };
    const float ds[2] = {Dl, Dh}, es[2] = {El, Eh}, fs[2] = {Fl, Fh};
    float best = -1e30f;
    for (float d : ds)
      for (float e : es)
        for (float f : fs) best = Larger(best, g(Ah, Bh, Ch, d, e, f));
    for (float e : es)
      for (float f : fs) {
        const float d = e * f / (2 * Ch);
        best = Larger(best,
                      (Dl <= d && d <= Dh) ? (4 * Bh * Ch - e * e) * Ah + e * e * f * f / (4 * Ch) - Bh * f * f : 0.0f);
      }
    for (float d : ds)
      for (float f : fs) {
        const float e = d * f / (2 * Ah);
        best = Larger(best,
                      (El <= e && e <= Eh) ? (4 * Ah * Ch - f * f) * Bh + d * d * f * f / (4 * Ah) - Ch * d * d : 0.0f);
      }
    for (float d : ds)
      for (float e : es) {
        const float f = d * e / (2 * Bh);
        best = Larger(best,
                      (Fl <= f && f <= Fh) ? (4 * Bh * Ch - e * e) * Ah + d * d * e * e / (4 * Bh) - Ch * d * d : 0.0f);
      }
    det_hi = best / 4;
    if (det_hi <= 0 || !Volume_Below_Passes(det_hi, volume_cap_sq)) return false;
    float least = 1e30f;
    for (float d : ds)
      for (float e : es)
        for (float f : fs) least = Smaller(least, g(Al, Bl, Cl, d, e, f));
    det_lo = least / 4;
  }
  // A box whose determinant can reach zero holds cells of any large volume: it passes the lower
  // shell test whatever the shell.
  return !(det_lo > 0 && S.shell_low_sq > 1.0f / det_lo);
}

// Level L of the walk from level L-1 with the Q ranges of box b; false when the count of
// unindexed lines reaches T. The lists of a box that passes are those of every line whatever
// the order they are made in, and those of a box that fails are not read: the lines are taken
// in the walk's order for the level, which puts the line that made the last box fail first.
bool Filter_Level_Triclinic(Walk& w, const Parameter_Box& b, int L) {
  int unindexed = w.unindexed_count[L - 1];
  const int T = w.setup->T;
  const Line_Windows& lines = S.lines;
  const Box_Sums sums(b);
  int* order = w.line_order[L].data();
  for (int at = 0; at < lines.N; ++at) {
    const int j = order[at];
    std::vector<Sweep_Entry>& here = w.list(j, L);
    const std::vector<Sweep_Entry>& above = w.list(j, L - 1);
    if (above.empty()) {
      here.clear();
      continue;
    }
    // Every entry is written and the count moves on only for those that fit (no branch on the
    // outcome).
    const Doubled_Window window = S.windows[j];
    if (here.size() < above.size()) here.resize(above.size());
    Sweep_Entry* out = here.data();
    std::size_t kept = 0;
    for (const Sweep_Entry& e : above) {
      out[kept] = e;
      kept += e.Reaches(sums, window);
    }
    here.resize(kept);
    if (kept == 0 && ++unindexed >= T) {
      w.unindexed_count[L] = unindexed;
      std::rotate(order, order + at, order + at + 1);
      return false;
    }
  }
  w.unindexed_count[L] = unindexed;
  return true;
}

// Rejects the box when neighbouring lines of one identical single candidate bring the count to T.
bool Pair_Test(Walk& w, int L) {
  int pairs = 0;
  for (int i = 1; i < S.lines.M; ++i)
    if (w.count(i, L) == 1 && w.count(i + 1, L) == 1 && w.list(i, L)[0].t() == w.list(i + 1, L)[0].t() &&
        w.unindexed_count[L] + ++pairs >= w.setup->T)
      return false;
  return true;
}

bool Known_Solution(const Walk& w, const Parameter_Box& b) {
  for (int k = 1; k <= *w.known_count; ++k) {
    bool near = true;
    for (int x = 0; x < 6 && near; ++x) near = std::fabs(b.lo[x] - (*w.known)[k][x]) < 0.005f;
    if (near) return true;
  }
  return false;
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

void Candidate_From(const Parameter_Box& b, const Leaf* leaf);
void Level(Walk& w, int L);

// Hands the walk's leaf box b, whose candidate lists are those of `level`, to the refinement, or
// keeps it for the refinement on the main thread.
void Leaf_Of(Walk& w, const Parameter_Box& b, int level) {
  if (w.leaves_to_pass > 0) {
    if (--w.leaves_to_pass == 0) {
      w.live = true;
      w.known = &S.known_parameters;
      w.known_count = &S.known_count;
      w.volume_cap_sq = &S.volume_cap_sq;
    }
    return;
  }
  if (w.live) {
    final_level_flag = w.final_level;
    for (int j = 1; j <= S.lines.N; ++j) w.Copy_Triples(j, level, Work.list(j, level));
    Work.unindexed_count[level] = w.unindexed_count[level];
    Candidate_From(b, nullptr);
    return;
  }
  Leaf& leaf = w.leaves.emplace_back();
  leaf.box = b;
  leaf.final_level = w.final_level;
  leaf.unindexed = w.unindexed_count[level];
  leaf.lists.Resize(S.lines.N);
  for (int j = 1; j <= S.lines.N; ++j) w.Copy_Triples(j, level, leaf.lists[j]);
}

void End_Of_Level_7(Walk& w) {
  const Parameter_Box& b7 = w.box[7];
  const float s = S.level_width[7];
  int n[6];
  bool all_zero = true;
  for (int x = 0; x < 6; ++x) {
    const float w = b7.hi[x] - b7.lo[x];
    n[x] = w > s ? static_cast<int>(std::lround(w / s)) : 0;
    all_zero = all_zero && n[x] == 0;
  }
  w.reached_level_7_end = true;
  if (all_zero) {
    w.final_level = true;
    Leaf_Of(w, b7, 7);
    return;
  }
  w.final_level = false;
  Parameter_Box& b8 = w.box[8];
  b8 = b7;
  int loops[6];
  const bool* free = w.setup->free;
  for (int x = 0; x < 6; ++x) loops[x] = (!free[x] && b7.hi[x] - b7.lo[x] >= s) ? n[x] : 0;
  int i[6];
  for (i[0] = 0; i[0] <= loops[0]; ++i[0])
    for (i[1] = 0; i[1] <= loops[1]; ++i[1])
      for (i[2] = 0; i[2] <= loops[2]; ++i[2])
        for (i[3] = 0; i[3] <= loops[3]; ++i[3])
          for (i[4] = 0; i[4] <= loops[4]; ++i[4])
            for (i[5] = 0; i[5] <= loops[5]; ++i[5]) {
              for (int x = 0; x < 6; ++x)
                if (!free[x] && b7.hi[x] - b7.lo[x] >= s) {
                  const float lo = b7.lo[x] + static_cast<float>(i[x]) * s;
                  b8.Set(x, lo, lo + s);
                }
              if (!Filter_Level_Triclinic(w, b8, 8) || !Pair_Test(w, 8)) continue;
              ++w.iterations[8];
              Leaf_Of(w, b8, 8);
            }
}

// The cell of the centre c of box b; false when its metric is not positive definite (no cell).
bool Centre_Cell(const Parameter_Box& b, float c[6], float cell[6]) {
  for (int x = 0; x < 6; ++x) c[x] = (b.lo[x] + b.hi[x]) / 2.0f;
  const float A = c[cA], B = c[cB], C = c[cC], D = c[cD], E = c[cE], F = c[cF];
  const float g = 4 * A * B * C - A * E * E - B * F * F - C * D * D + D * E * F;
  const float sa = 1 - E * E / (4 * B * C), sb = 1 - F * F / (4 * A * C), sg = 1 - D * D / (4 * A * B);
  if (!(g > 0) || !(sa > 0) || !(sb > 0) || !(sg > 0)) return false;
  const float Vs = 0.5f * std::sqrt(g), sin_a = std::sqrt(sa), sin_b = std::sqrt(sb), sin_g = std::sqrt(sg);
  cell[0] = std::sqrt(B * C) * sin_a / Vs;
  cell[1] = std::sqrt(A * C) * sin_b / Vs;
  cell[2] = std::sqrt(A * B) * sin_g / Vs;
  cell[3] = Arc_Cosine((D * F / (4 * A) - E / 2) / (std::sqrt(B * C) * sin_b * sin_g)) * 57.29578f;
  cell[4] = Arc_Cosine((D * E / (4 * B) - F / 2) / (std::sqrt(A * C) * sin_a * sin_g)) * 57.29578f;
  cell[5] = Arc_Cosine((E * F / (4 * C) - D / 2) / (std::sqrt(A * B) * sin_a * sin_b)) * 57.29578f;
  return true;
}

// The refinement of the centre of box b, unless a forecast made on a walk's thread already shows
// that its first pass rejects the cell without a trace.
void Candidate_From(const Parameter_Box& b, const Leaf* leaf) {
  float c[6], cell[6];
  const bool is_cell = Centre_Cell(b, c, cell);
  const float A = c[cA], B = c[cB], C = c[cC], D = c[cD], E = c[cE], F = c[cF];
  Work.remembered_cell[0] = A;
  Work.remembered_cell[1] = B;
  Work.remembered_cell[2] = C;
  Search_D = D;
  Search_E = E;
  Search_F = F;
  const int count_before = S.triclinic_solution_count, n_before = S.known_count;
  const int k = count_before == 0 ? 1 : S.known_count + 1;
  ++S.triclinic_solution_count;
  if (S.known_parameters.Last() < k) {
    S.known_parameters.Resize_Keeping(k);
    S.known_cells.Resize_Keeping(k);
  }
  S.known_count = k;
  S.known_parameters[k] = {A, B, C, D, E, F};
  auto undo = [&]() {
    S.triclinic_solution_count = count_before;
    S.known_count = n_before;
    if (count_before == 0) S.known_parameters[1].fill(1000.0f);
  };
  // A centre whose metric is not positive definite is no cell.
  if (!is_cell) {
    undo();
    return;
  }
  for (int x = 0; x < 6; ++x) triclinic_direct_cell[x] = cell[x];
  if (count_before > 0) {
    for (int j = 1; j < k; ++j) {
      const auto& kc = S.known_cells[j];
      bool same =
          std::fabs(cell[0] - kc[0]) < 0.1f && std::fabs(cell[1] - kc[1]) < 0.1f && std::fabs(cell[2] - kc[2]) < 0.1f;
      for (int x = 3; x < 6 && same; ++x)
        same = std::fabs(cell[x] - kc[x]) < 0.5f || std::fabs(180.0f - cell[x] - kc[x]) < 0.5f;
      if (same) {
        undo();
        return;
      }
    }
  }
  const int first = system_solution_count <= 0 ? 1 : 0;  // the refinement counts this cell in
  if (leaf && leaf->forecast_made && leaf->forecast.rejected[first])
    Take_Rejected_Refinement(leaf->forecast.unrefined[first]);
  else Refine_Candidate_Cell(6, 6, 0.0f);
  if (candidate_merit == -1000.0f) {
    --S.triclinic_solution_count;
    if (S.known_count == 1) S.known_parameters[1].fill(1000.0f);
    else --S.known_count;
    return;
  }
  S.known_parameters[S.known_count] = {
      Work.remembered_cell[0], Work.remembered_cell[1], Work.remembered_cell[2], Search_D, Search_E, Search_F};
  for (int x = 0; x < 6; ++x) S.known_cells[S.known_count][x] = triclinic_direct_cell[x];
  S.stop_search = -1;
  ++S.solutions_accepted;
  if (Options.PRAVIK06_OPTION == 0) S.volume_cap_sq = std::fmin(S.volume_cap_sq, Options.V_cap * Options.V_cap);
  Write_Separator();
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

// The level-1 steps of a search: n[x] + 1 steps of width w from the hypothesis box.
struct Level_1_Grid {
  const Search_Setup* setup = nullptr;
  int n[6] = {};
  float w = 0;
  void Step(Parameter_Box& b, int x, int k) const {
    if (!setup->free[x]) return;
    const float lo = setup->box[0].lo[x] + static_cast<float>(k) * w;
    b.Set(x, lo, lo + w);
  }
  // Box b with free coefficient x spanning its steps k0..k1.
  Parameter_Box Span(const Parameter_Box& b, int x, int k0, int k1) const {
    Parameter_Box c = b;
    const Parameter_Box& b0 = setup->box[0];
    const float lo = b0.lo[x] + static_cast<float>(k0) * w, top = b0.lo[x] + static_cast<float>(k1) * w;
    c.ilo[x] = static_cast<Q_Int>(lo * 1e8f);
    c.ihi[x] = static_cast<Q_Int>((top + w) * 1e8f);
    return c;
  }
  // Box b with the free coefficients from `first` on spanning all their steps (the steps rise
  // with their index, so the first and the last step bound them).
  Parameter_Box Whole(const Parameter_Box& b, int first) const {
    Parameter_Box c = b;
    for (int x = first; x <= cF; ++x) {
      if (!setup->free[x]) continue;
      const int k_low = x == cE ? -n[x] : 0;
      const float lo = setup->box[0].lo[x] + static_cast<float>(k_low) * w,
                  top = setup->box[0].lo[x] + static_cast<float>(n[x]) * w;
      c.ilo[x] = static_cast<Q_Int>(lo * 1e8f);
      c.ihi[x] = static_cast<Q_Int>((top + w) * 1e8f);
    }
    return c;
  }
};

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

// The A, B and C steps of level 1 of a search whose D, E and F steps are to be walked, taken in
// order a few at a time. Between them come the progress lines (the share of the outermost free
// coefficient's steps done, in tenths): in `order`, an entry >= 0 is a step of `steps`, -p the
// line of p %.
struct Step_Source {
  const Level_1_Grid& g;
  const Search_Setup& u;
  Parameter_Box b;
  int outer = -1, tenths_shown = 0;
  int kA = 0, kB = 0, kC = 0;
  enum class Stage { A, B, C, Done } stage = Stage::A;

  explicit Step_Source(const Level_1_Grid& grid) : g(grid), u(*grid.setup), b(u.box[1]) {
    for (int x = cA; x <= cC && outer < 0; ++x)
      if (u.free[x]) outer = x;
  }
  int last(int x) const { return u.free[x] ? g.n[x] : 0; }
  void step(int x, int k, std::vector<int>& order) {
    g.Step(b, x, k);
    if (!u.free[x] || x != outer || g.n[x] < 10) return;
    const int tenths = static_cast<int>(10LL * k / (g.n[x] + 1));
    if (tenths > tenths_shown) {
      tenths_shown = tenths;
      order.push_back(-10 * tenths);
    }
  }
  // Appends the next step (and the progress lines before it); false when none is left.
  bool Next(std::vector<int>& order, std::vector<Parameter_Box>& steps) {
    const Parameter_Box& b0 = u.box[0];
    for (;;) {
      switch (stage) {
        case Stage::Done: return false;
        case Stage::A: {
          if (kA > last(cA)) {
            stage = Stage::Done;
            continue;
          }
          step(cA, kA, order);
          const Step sa = Apply_Relations(u, b, cA);
          if (sa == Step::End) {
            stage = Stage::Done;
            continue;
          }
          if (sa == Step::Skip) {
            ++kA;
            continue;
          }
          kB = 0;
          stage = Stage::B;
          continue;
        }
        case Stage::B: {
          if (kB > last(cB)) {
            ++kA;
            stage = Stage::A;
            continue;
          }
          step(cB, kB, order);
          const Step sb = Apply_Relations(u, b, cB);
          if (sb == Step::End) {
            if (u.D_from_B.on) stage = Stage::Done;
            else ++kA, stage = Stage::A;
            continue;
          }
          if (sb == Step::Skip) {
            ++kB;
            continue;
          }
          kC = 0;
          stage = Stage::C;
          continue;
        }
        case Stage::C: {
          if (kC > last(cC)) {
            ++kB;
            stage = Stage::B;
            continue;
          }
          step(cC, kC, order);
          ++kC;
          if (u.free[cC] && b.lo[cC] > b0.hi[cC] + Margin) {
            ++kB;
            stage = Stage::B;
            continue;
          }
          const Step sc = Apply_Relations(u, b, cC);
          if (sc == Step::End) {
            ++kB;
            stage = Stage::B;
            continue;
          }
          if (sc == Step::Skip || !First_Lines_Possible(g.Whole(b, cD), u.T)) continue;
          order.push_back(static_cast<int>(steps.size()));
          steps.push_back(b);
          return true;
        }
      }
    }
  }
};

// A level-1 search of the plan: its set-up and grid (no steps at all when a coefficient's range is
// empty), and whether it is left out once a solution has been accepted (the search with D free
// that follows the cross terms).
struct Planned_Search {
  Search_Setup setup;
  Level_1_Grid grid;
  bool has_steps = true;
  bool unless_solved = false;
};

// The triclinic search in its serial order: the start of a hypothesis pass (its line and its
// tolerance), a level-1 search, the end of a hypothesis (of all its passes).
struct Plan_Event {
  enum class Kind { Pass, Search, Hypothesis_End } kind = Kind::Pass;
  int hypothesis = 0, rank = 0, tolerance = 0;
  int search = 0;  // of a search: its entry in `searches`
};

struct Search_Plan {
  std::deque<Planned_Search> searches;  // a deque: the grids point at their set-ups
  std::vector<Plan_Event> events;
};

// Appends a level-1 search with the set-up planned in S.
void Plan_Search(Search_Plan& plan, bool unless_solved) {
  Planned_Search& p = plan.searches.emplace_back();
  p.setup = S.setup;
  p.unless_solved = unless_solved;
  Level_1_Grid& g = p.grid;
  g.setup = &p.setup;
  g.w = S.level_width[1];
  const Parameter_Box& b0 = p.setup.box[0];
  for (int x = 0; x < 6 && p.has_steps; ++x) {
    const float steps = (b0.hi[x] - b0.lo[x]) / g.w;
    if (steps < 0 && steps <= -1.0f) p.has_steps = false;
    else g.n[x] = steps < 1e6f ? static_cast<int>(steps) : 1000000;
  }
  Plan_Event e;
  e.kind = Plan_Event::Kind::Search;
  e.search = static_cast<int>(plan.searches.size()) - 1;
  plan.events.push_back(e);
}

// What a walk of one A, B, C step leaves for the main thread.
struct Step_Result {
  int iterations[9] = {};
  bool reached_level_7_end = false, final_level = true;
  std::vector<Leaf> leaves;
};

void Add_Walk_Counts(const int* iterations, bool reached_level_7_end, bool final_level) {
  for (int L = 1; L <= 8; ++L) S.iterations[L] += iterations[L];
  if (reached_level_7_end) final_level_flag = final_level;
}

// The walks of the level-1 A, B and C steps of a whole plan. The helper threads take the steps
// in the plan's order, as far ahead of the hand-over as the bounds below let them, each walk with
// the solutions known when it began (the latest copy); the main thread goes through the plan,
// writing its lines and handing the leaves to the refinement in the serial order. The steps of a
// search are thus walked while the last ones of the search before it still are. When a
// refinement accepts a solution, the later steps' walks started without it: the step of that leaf
// is walked again on the main thread from the leaf on with the solution known, and the helpers
// take the later steps afresh with a new copy. Screen, listing and files are those of one thread
// whatever the thread count.
class Step_Pipeline {
 public:
  explicit Step_Pipeline(const Search_Plan& p) : plan(p) {}

  // The plan's searches through to its end, or to the end of the hypothesis whose search found
  // a solution. V_high is cut to the volume cap after each hypothesis, as the option asks.
  void Run(float& V_high) {
    const int threads = quellix::system::Machine_Thread_Count();
    static std::vector<Walk> walks;
    if (static_cast<int>(walks.size()) < threads + 1) walks.resize(threads + 1);
    main_walk = &walks[threads];
    Publish_Copy();
    last_shown = Clock::now();
    struct Ending {  // the helpers stop and are joined however the run leaves
      Step_Pipeline& p;
      std::vector<std::thread> helpers;
      ~Ending() {
        {
          const std::lock_guard<std::mutex> hold(p.m);
          p.ended.store(true);
        }
        p.helpers_wait.notify_all();
        for (std::thread& t : helpers) t.join();
      }
    } ending{*this, {}};
    for (int t = 0; t < threads; ++t) ending.helpers.emplace_back([this, t] { Help(walks[t]); });
    Indexing_Options_Type& o = Options;
    bool left_out = false;  // in a search left out
    std::unique_lock<std::mutex> lock(m);
    for (bool stop = false; !stop;) {
      while (entries.empty() && Generate()) {
      }
      if (entries.empty()) break;
      const Entry e = entries.front();
      entries.pop_front();
      if (e.kind == Entry::Kind::Step) {
        if (!left_out) Hand_Over(e.value, lock);
        Passed(e.value);
        continue;
      }
      lock.unlock();
      if (e.kind == Entry::Kind::Search_End) {
        left_out = false;
      } else if (e.kind == Entry::Kind::Progress) {
        if (!left_out) {
          Print_Triclinic_Progress(S.hypothesis, static_cast<int>(e.value));
          last_shown = Clock::now();
        }
      } else {
        const Plan_Event& event = plan.events[e.value];
        if (event.kind == Plan_Event::Kind::Search) {
          left_out = plan.searches[event.search].unless_solved && S.stop_search % 2 != 0;
        } else if (event.kind == Plan_Event::Kind::Pass) {
          o.T = event.tolerance;
          S.hypothesis = event.hypothesis;
          for (int& c : S.iterations) c = 0;
          Print_Triclinic_Hypothesis(event.hypothesis, event.rank, event.tolerance);
          last_shown = Clock::now();
        } else {
          if (o.PRAVIK06_OPTION != 1) V_high = std::min(V_high, o.V_cap);
          stop = S.stop_search % 2 != 0;
        }
      }
      lock.lock();
    }
  }

 private:
  // The screen shows the search at least every Show_Every: the tenths of a hypothesis' steps can
  // be minutes apart, and then the hand-over shows the run's time (a line of the clock, like the
  // search times, so it is the one line that differs from run to run).
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds Show_Every{10};
  Clock::time_point last_shown = Clock::now();
  void Still_Searching() {
    Print_Triclinic_Still_Searching(S.hypothesis, Elapsed_Seconds());
    last_shown = Clock::now();
  }

  // How far the helpers may run ahead of the hand-over: in steps, and in leaves held for it.
  static constexpr long long Ahead_Steps = 1 << 15, Ahead_Leaves = 1 << 19;
  struct Unit {
    int search = 0;
    Parameter_Box step;
    int claim = -1;  // the copy number of the latest walk taken up
    int done = -1;   // that of the walk whose result is held
    std::shared_ptr<const Known_Copy> copy;
    Step_Result result;
  };
  struct Entry {
    enum class Kind { Event, Progress, Step, Search_End } kind;
    long long value;  // the event, the per cent, the step
  };

  const Search_Plan& plan;
  Walk* main_walk = nullptr;
  // Below, all under m but the two atomics, which the walks read.
  std::mutex m;
  std::condition_variable helpers_wait, main_wait;
  std::deque<Unit> units;  // steps units_base on, not yet handed over
  long long units_base = 0;
  std::deque<Entry> entries;  // the plan's next entries
  std::size_t next_event = 0;
  std::optional<Step_Source> source;  // the steps of the search being generated
  int source_search = 0;
  std::vector<int> order;
  std::vector<Parameter_Box> steps;
  long long next_claim = 0;  // the next step to walk
  long long handed = 0;      // the steps before it are handed over
  long long waited_for = -1;
  long long held_leaves = 0;  // in the results held
  std::shared_ptr<const Known_Copy> latest;
  std::atomic<int> latest_number{0};
  std::atomic<bool> ended{false};

  // A copy of the solutions for the walks from step `from` on, which the helpers take up again.
  void Publish_Copy(long long from = 0) {
    auto copy = std::make_shared<Known_Copy>();
    copy->parameters = S.known_parameters;
    copy->count = S.known_count;
    copy->volume_cap_sq = S.volume_cap_sq;
    copy->accepted = S.solutions_accepted;
    copy->forecast = Current_Forecast_Records();
    latest = std::move(copy);
    latest_number.store(latest->accepted);
    next_claim = std::min(next_claim, from);
    for (long long i = std::max(from, units_base); i < units_base + static_cast<long long>(units.size()); ++i)
      Release(units[i - units_base]);
    helpers_wait.notify_all();
  }

  void Release(Unit& u) {
    held_leaves -= static_cast<long long>(u.result.leaves.size());
    std::vector<Leaf>().swap(u.result.leaves);
    u.done = -1;
  }

  // Appends the plan's next entries, a few steps at a time; false at the end of the plan.
  bool Generate() {
    if (source) {
      for (int made = 0; made < 16; ++made) {
        const bool more = source->Next(order, steps);
        for (int k : order) {
          if (k < 0) {
            entries.push_back({Entry::Kind::Progress, -k});
            continue;
          }
          Unit& u = units.emplace_back();
          u.search = source_search;
          u.step = steps[k];
          entries.push_back({Entry::Kind::Step, units_base + static_cast<long long>(units.size()) - 1});
        }
        order.clear();
        steps.clear();
        if (!more) {
          entries.push_back({Entry::Kind::Search_End, 0});
          source.reset();
          break;
        }
      }
      helpers_wait.notify_all();
      return true;
    }
    if (next_event == plan.events.size()) return false;
    const std::size_t k = next_event++;
    entries.push_back({Entry::Kind::Event, static_cast<long long>(k)});
    const Plan_Event& event = plan.events[k];
    if (event.kind == Plan_Event::Kind::Search) {
      const Planned_Search& p = plan.searches[event.search];
      if (p.has_steps) {
        source.emplace(p.grid);
        source_search = event.search;
      } else {
        entries.push_back({Entry::Kind::Search_End, 0});
      }
    }
    return true;
  }

  bool Plan_Generated() const { return !source && next_event == plan.events.size(); }

  // A helper thread: walks the steps it takes up, keeping the results of the walks still current.
  void Help(Walk& w) {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      if (ended.load()) return;
      // The step the hand-over waits for is always taken.
      if (next_claim > handed && (next_claim - handed >= Ahead_Steps || held_leaves >= Ahead_Leaves)) {
        helpers_wait.wait(lock);
        continue;
      }
      if (next_claim == units_base + static_cast<long long>(units.size())) {
        if (Plan_Generated()) helpers_wait.wait(lock);
        else Generate();
        continue;
      }
      const long long i = next_claim++;
      Unit& u = units[i - units_base];
      const std::shared_ptr<const Known_Copy> copy = latest;
      u.claim = copy->accepted;
      const Planned_Search& p = plan.searches[u.search];
      const Parameter_Box step = u.step;
      lock.unlock();
      Start_Walk(w, p.setup, copy.get());
      w.latest_copy = &latest_number;
      w.ended = &ended;
      w.copy_number = copy->accepted;
      Walk_D_E_F(w, p.grid, step);
      if (!w.abandoned)
        for (Leaf& leaf : w.leaves) {
          float c[6], cell[6];
          leaf.forecast_made = Centre_Cell(leaf.box, c, cell);
          if (leaf.forecast_made)
            leaf.forecast = Forecast_Triclinic_First_Pass(cell, leaf.lists, copy->forecast, p.setup.T);
        }
      lock.lock();
      if (w.abandoned || i < units_base) continue;
      Unit& v = units[i - units_base];
      if (v.claim != copy->accepted) continue;
      Release(v);
      Step_Result& r = v.result;
      held_leaves += static_cast<long long>(w.leaves.size());
      std::copy(std::begin(w.iterations), std::end(w.iterations), r.iterations);
      r.reached_level_7_end = w.reached_level_7_end;
      r.final_level = w.final_level;
      r.leaves.swap(w.leaves);
      v.copy = copy;
      v.done = copy->accepted;
      if (i == waited_for) main_wait.notify_one();
    }
  }

  // Step i handed over, or passed over in a search left out.
  void Passed(long long i) {
    while (units_base <= i && !units.empty()) {
      Release(units.front());
      units.pop_front();
      ++units_base;
    }
    handed = i + 1;
    next_claim = std::max(next_claim, handed);
    helpers_wait.notify_all();
  }

  // The leaves of step i to the refinement, once its walk with the solutions known now is done.
  void Hand_Over(long long i, std::unique_lock<std::mutex>& lock) {
    Unit* u = &units[i - units_base];
    waited_for = i;
    const auto walked = [&] { return u->done == S.solutions_accepted; };
    while (!main_wait.wait_until(lock, last_shown + Show_Every, walked)) Still_Searching();
    if (Clock::now() >= last_shown + Show_Every) Still_Searching();
    waited_for = -1;
    lock.unlock();
    Step_Result& r = u->result;
    bool accepted = false;
    std::size_t j = 0;
    for (; j < r.leaves.size() && !accepted; ++j) {
      Leaf& leaf = r.leaves[j];
      const int level = leaf.final_level ? 7 : 8;
      final_level_flag = leaf.final_level;
      for (int line = 1; line <= S.lines.N; ++line) Work.list(line, level).swap(leaf.lists[line]);
      Work.unindexed_count[level] = leaf.unindexed;
      const int before = S.solutions_accepted;
      Candidate_From(leaf.box, &leaf);
      accepted = S.solutions_accepted != before;
    }
    if (!accepted) {
      Add_Walk_Counts(r.iterations, r.reached_level_7_end, r.final_level);
      lock.lock();
      return;
    }
    lock.lock();
    Publish_Copy(i + 1);
    lock.unlock();
    // The walk of that step again: the leaves up to the one refined pass over with the copy the
    // walk had, then the walk goes on with the live records and hands its leaves over at once.
    const Planned_Search& p = plan.searches[u->search];
    Walk& w = *main_walk;
    Start_Walk(w, p.setup, u->copy.get());
    w.leaves_to_pass = static_cast<int>(j);
    Walk_D_E_F(w, p.grid, u->step);
    Add_Walk_Counts(w.iterations, w.reached_level_7_end, w.final_level);
    lock.lock();
    if (S.solutions_accepted != latest->accepted) Publish_Copy(i + 1);
  }
};

// The dichotomy levels of every starting box of the plan, in the plan's order: the level-1 steps
// of its free coefficients, the halvings of levels 2 to 7 that keep the candidates still fitting,
// and the refinement of each box that passes the last level, through the step pipeline above (the
// walks on the worker threads, the refinement in the serial order). It ends with the hypothesis
// whose search found a solution; V_high is cut to the volume cap after each hypothesis.
void Search_Triclinic_Levels(const Search_Plan& plan, float& V_high) { Step_Pipeline(plan).Run(V_high); }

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
      for (int q = 1; q < M && i == 0; ++q)
        if (p.Q[q] - p.Q_error[q] < v && v < p.Q[q + 1] + p.Q_error[q + 1]) i = q;
      if (i == 0) continue;
      int l = i + 1;
      while (i >= 1 && l <= M) {
        const float s = 2 * v - p.Q[i] - p.Q[l];
        const bool allowed = !(i < 5 && j + k > 3);
        if (allowed && std::fabs(s) < fj * fj * wA + fk * fk * wB + p.Q_error[i] + p.Q_error[l]) {
          const float Dc = ((p.Q[l] - p.Q[i]) * 0.5f / fj) / fk, Ec = (p.Q_error[i] + p.Q_error[l]) * 0.5f;
          Cross_Term c{std::fmax(0.0f, Dc - Ec), Dc + Ec, 0.0f};
          // C_limit: the Q of the second line that the hk0 zone does not explain.
          const float Dm = (c.D_low + c.D_high) / 2, Dw = (c.D_high - c.D_low) / 2;
          int unexplained = 0;
          c.C_limit = p.Q[M];
          for (int line = 1; line <= M; ++line) {
            bool explained = false;
            for (int h = 0; h <= Zone_Index_Limit && !explained; ++h)
              for (int kk = -Zone_Index_Limit; kk <= Zone_Index_Limit && !explained; ++kk) {
                if (h + std::abs(kk) > 6) continue;
                const float fh = static_cast<float>(h), fkk = static_cast<float>(kk);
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
  for (int L = 1; L <= 7; ++L) S.setup.box[L].Set(x, S.setup.box[0].lo[x], S.setup.box[0].hi[x]);
}

// The level-1 searches of a hypothesis pass, appended to the plan.
void Plan_Hypothesis(int number, Search_Plan& plan) {
  const Powder_Lines_Type& p = Lines;
  S.cross_terms.clear();
  const float X = p.Q[8] + p.Q_error[8], lo0 = (p.Q[1] - p.Q_error[1]) / 4.0f;
  const float s = std::sqrt(Cross_Factor), sX = s * X;
  const float Q1 = p.Q[1], e1 = p.Q_error[1], Q2 = p.Q[2], e2 = p.Q_error[2];
  Parameter_Box& b = S.setup.box[0];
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
  auto caps = [&]() {
    set_hi(cD, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cB)), sX));
    set_hi(cF, std::fmin(std::sqrt(Cross_Factor * hi(cA) * hi(cC)), sX));
    set_hi(cE, std::fmin(2 * std::sqrt(hi(cB) * hi(cC)), hi(cC)));
    set_lo(cC, std::fmax(lo(cC), std::fmax(lo(cE) * lo(cE) / (2 * hi(cB)), lo(cF) * lo(cF) / (Cross_Factor * hi(cA)))));
  };
  auto bc_bounds = [&]() {  // B and C of hypotheses 6 and 11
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
      S.setup.D_from_A_and_B = {true, Q1, e1};
      S.setup.E_from_B_and_C = {true, Q2, e2};
      set_lo(cC, std::fmax(lo0, Q2 - 5 * X - e2));
      const float Bp = std::fmax(lo0, Q2 - 6 * X - e2);
      set_hi(cC, std::fmin(2 * X, 4 * X - Bp + Q2 + e2));
      set_hi(cA, std::fmin(X, sX + Q1 + e1 - Bp));
      set_hi(cB, std::fmin(std::fmin(Q1 + e1 - lo0 + sX, X), 4 * X - lo(cC) + Q2 + e2));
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
  for (int x = 0; x < 6; ++x)
    if (!S.setup.free[x]) Write_Fixed(x);
  if (number > 4) {
    Plan_Search(plan, false);
    return;
  }
  S.mean_A = (lo(cA) + hi(cA)) / 2;
  S.mean_B = (lo(cB) + hi(cB)) / 2;
  Find_Cross_Term_Candidates();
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
    Write_Fixed(cD);
    Plan_Search(plan, false);
  }
  // Left out when a solution has been found by then.
  b.Set(cC, saved_C_lo, saved_C_hi);
  b.Set(cD, 0.0f, saved_D_hi);
  set_hi(cE, saved_E_hi);
  set_hi(cF, saved_F_hi);
  S.cross_terms.clear();
  S.setup.free[cD] = true;
  Plan_Search(plan, true);
}

}  // namespace

float Triclinic_Arc_Cosine(float x) { return Arc_Cosine(x); }

bool Triclinic_Volume_Passes(const float lo[6], const float hi[6], float shell_low, float shell_high, float cap) {
  Parameter_Box b;
  for (int x = 0; x < 6; ++x) b.Set(x, lo[x], hi[x]);
  S.shell_low_sq = shell_low * shell_low;
  S.shell_high_sq = shell_high * shell_high;
  S.volume_cap_sq = cap * cap;
  return Test_Triclinic_Volume(b, S.volume_cap_sq);
}

void Search_Triclinic(float V_low, float& V_high) {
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
  S.level_width[1] = 0.0027f;
  for (int L = 2; L <= 8; ++L) S.level_width[L] = S.level_width[L - 1] / 2.0f;
  S.known_parameters.Resize(1);
  S.known_cells.Resize(1);
  S.known_parameters[1].fill(1000.0f);
  S.known_count = 1;
  S.triclinic_solution_count = 0;
  for (auto& axis : Work.index_limit)
    for (int& limit : axis) limit = Zone_Index_Limit;
  system_solution_count = 0;
  static const int order_flag[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  static const int order_moved[14] = {3, 4, 9, 11, 1, 2, 5, 6, 7, 8, 10, 12, 13, 14};
  const int* order = o.second_line_flag != 0 ? order_flag : order_moved;
  const int last = std::abs(o.N_IMP) + 1;
  Search_Plan plan;
  for (int i = 0; i < 14; ++i) {
    for (int t = o.stepwise_tolerance ? 1 : last; t <= last; ++t) {
      Plan_Event pass;
      pass.kind = Plan_Event::Kind::Pass;
      pass.hypothesis = order[i];
      pass.rank = i + 1;
      pass.tolerance = t;
      plan.events.push_back(pass);
      S.setup.T = t;
      Plan_Hypothesis(order[i], plan);
    }
    Plan_Event end;
    end.kind = Plan_Event::Kind::Hypothesis_End;
    plan.events.push_back(end);
  }
  Search_Triclinic_Levels(plan, V_high);
  namespace sys = quellix::system;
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
