// What the stages of the triclinic search share: the boxes of the six coefficients of Q(hkl),
// the reflections offered to the lines, the state of the search, the walks through the levels and
// the plan of level-1 searches that the pipeline walks. The stages: the hypotheses and their
// starting boxes (triclinic.cpp), the dichotomy levels (triclinic_levels.cpp), the box tests
// (triclinic_box_tests.cpp), the last levels and the hand-over to the refinement
// (triclinic_final_levels.cpp), and the pipeline that walks the plan on the threads
// (triclinic_pipeline.cpp).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "dichotomy.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pravik::triclinic {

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
  long long boxes_walked = 0;  // every box the walks handed over walked in this shell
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

extern Triclinic_Search_State S;  // in triclinic.cpp

// A leaf of a walk: the box handed to the refinement with the candidate lists it reads.
struct Leaf {
  Parameter_Box box;
  bool final_level = true;  // the level-7 box itself (lists of level 7), else a last-level scan box (level 8)
  int unindexed = 0;
  quellix::Slot_Vector<std::vector<Triple>> lists;  // lines 1..N
  bool forecast_made = false;                       // the refinement's first pass tried on the walk's thread
  Refinement_Forecast forecast;
};

// The memory of the leaves one walk on a helper thread keeps for the main thread: beyond it the
// step is walked again on the main thread, each leaf refined as the walk reaches it (a step of a
// window far below the lines' cell, which millions of boxes pass, would otherwise take the
// machine's memory). The same leaves are refined in the same order either way.
inline long long Walk_Leaf_Bytes_Bound = 1LL << 24;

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
  // The memory the kept leaves may take (0: no bound): beyond it the walk gives up keeping them
  // (`overflowed`), and the step is walked again on the main thread, its leaves refined at once.
  long long leaf_bytes_bound = 0;
  long long leaf_bytes = 0;
  bool overflowed = false;
  // A walk on a helper thread gives up, its result unused, once the solutions it started with are
  // no longer the latest (`copy_number` no longer `*latest_copy`) or the search ends (`*ended`).
  const std::atomic<int>* latest_copy = nullptr;
  const std::atomic<bool>* ended = nullptr;
  int copy_number = 0;
  bool abandoned = false;
  // The walk on the main thread keeps the screen showing the search while it walks.
  std::function<void()> keep_shown;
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

// The larger and the smaller of x and y, or x when y is not a number (as fmax and fmin keep the
// number), inline: the volume test's bounds take them many times per box. They may differ from
// fmax and fmin only in the sign of a zero result, which the tests below never tell apart.
inline float Larger(float x, float y) { return y > x ? y : x; }
inline float Smaller(float x, float y) { return y < x ? y : x; }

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

// Box tests (triclinic_box_tests.cpp).
float Arc_Cosine(float x);
bool Test_Triclinic_Volume(const Parameter_Box& b, float volume_cap_sq);
bool Filter_Level_Triclinic(Walk& w, const Parameter_Box& b, int L);
bool Pair_Test(Walk& w, int L);
bool Known_Solution(const Walk& w, const Parameter_Box& b);

// Levels (triclinic_levels.cpp).
void Start_Walk(Walk& w, const Search_Setup& setup, const Known_Copy* copy);
Step Apply_Relations(const Search_Setup& u, Parameter_Box& b, int driver);
void Level(Walk& w, int L);
bool First_Lines_Possible(const Parameter_Box& b, int T);
void Walk_D_E_F(Walk& w, const Level_1_Grid& g, const Parameter_Box& start);

// Final levels (triclinic_final_levels.cpp).
void End_Of_Level_7(Walk& w);
bool Centre_Cell(const Parameter_Box& b, float c[6], float cell[6]);
void Candidate_From(const Parameter_Box& b, const Leaf* leaf);

// Pipeline (triclinic_pipeline.cpp).
void Plan_Search(Search_Plan& plan, bool unless_solved);
void Search_Triclinic_Levels(const Search_Plan& plan, float& V_high, Triclinic_Share* share);

}  // namespace pravik::triclinic
