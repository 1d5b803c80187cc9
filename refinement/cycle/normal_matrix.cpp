// Gauss-Jordan inversion of the normal matrix with scaled partial pivoting.
#include "cycle/normal_matrix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "base/screen_messages.h"
#include "cycle/instruction_set_routines.h"
#include "cycle/sweep_threads.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

// Work storage kept from cycle to cycle: the equilibrated matrix (row-major, row r at r*n), the
// right side, the row scales and the pivot order; and by row, its values in the two columns the
// next pass starts from (see Elimination).
struct Inversion_Work {
  std::vector<double> w, rhs, scale, next_first, next_second;
  std::vector<int> perm;
  void size_for(int n) {
    const std::size_t nn = n;
    if (w.size() < nn * nn) w.resize(nn * nn);
    for (std::vector<double>* v : {&rhs, &scale, &next_first, &next_second})
      if (v->size() < nn) v->resize(nn);
    if (perm.size() < nn) perm.resize(nn);
  }
};
Inversion_Work work;

// One row of one elimination step, o[j] -= a[j] qa, or of two steps in turn, o[j] = (o[j] - a[j]
// qa) - b[j] qb: every element rounded as the steps one after the other round it (the file is
// built with -ffp-contract=off), two doubles at a time with SSE2, four with AVX, eight with
// AVX-512 (the same bits).
[[gnu::always_inline]] inline void Eliminate_One(double* __restrict o, const double* __restrict a, double qa, int n) {
  for (int j = 0; j < n; ++j) o[j] -= a[j] * qa;
}
[[gnu::always_inline]] inline void Eliminate_Two(double* __restrict o, const double* __restrict a, double qa,
                                                 const double* __restrict b, double qb, int n) {
  for (int j = 0; j < n; ++j) o[j] = (o[j] - a[j] * qa) - b[j] * qb;
}

// Unknowns from which the passes over the rows go to the sweep's threads: below, a pass is too
// short to share.
constexpr int Threaded_Unknowns = 96;

// Looks until ready() comes true, each pass lasting microseconds: a pause between looks, and past
// a while the core given up between them (the machine's load keeping the thread looked for away).
template <class Ready>
void Wait_Until(Ready ready) {
  for (int looks = 0; !ready(); ++looks) {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
    if (looks > 4096) std::this_thread::yield();
  }
}

// " ==> Singular matrix!!" to the listing and the screen; returns the column.
int Singular(int column) {
  if (quellix::system::Is_Unit_Connected(Listing_Unit))
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(a)", " ==> Singular matrix!!, fix some parameters!");
  Write_Screen_Message(" Singular matrix!!, fix some parameters!");
  return column;
}

// A into the work's rows, each row scaled by its largest magnitude (1 for a zero row, whose pivot
// test reports it), and b by the same; the pivot order the rows' own. Returns the infinity norm of
// A, from the rows before scaling.
double Equilibrate_Rows(const quellix::Table2<float>& a, const quellix::Slot_Vector<float>& b, int n,
                        Inversion_Work& wk) {
  const std::size_t nn = n;
  double norm_a = 0.0;
  for (int i = 0; i < n; ++i) {
    double* row = wk.w.data() + static_cast<std::size_t>(i) * nn;
    double largest = 0.0, sum = 0.0;
    for (int j = 0; j < n; ++j) {
      row[j] = static_cast<double>(a(i + 1, j + 1));
      const double v = std::fabs(row[j]);
      if (v > largest) largest = v;
      sum += v;
    }
    if (sum > norm_a) norm_a = sum;
    wk.scale[i] = largest > 0.0 ? largest : 1.0;
    const double inv = 1.0 / wk.scale[i];
    for (int j = 0; j < n; ++j) row[j] *= inv;
    wk.rhs[i] = static_cast<double>(b[i + 1]) * inv;
    wk.perm[i] = i;
  }
  return norm_a;
}

// The pass at columns c and, when two, c + 1: every row but the pivots' takes its steps and keeps
// its values in the columns after them.
struct Elimination_Pass {
  int c = 0;
  bool two = false;
  int pivot_row = 0, second_row = 0;  // the rows at places c and c + 1
};

// Gauss-Jordan steps two columns at a time over the equilibrated rows: one pass over the rows
// takes every row through both steps, each element getting the very operations of the steps one
// after the other. Rows are reached by their storage (row r at w + r n) or by their place m in
// the pivot order (perm[m]). Each row leaves its values in the next pass's two columns in
// next_first and next_second, which the pivots of that pass are found from, instead of from the
// rows' lines in the caches of the threads that wrote them.
struct Elimination {
  Elimination(int unknowns, Inversion_Work& wk)
      : n(unknowns),
        nn(static_cast<std::size_t>(unknowns)),
        w(wk.w.data()),
        rhs(wk.rhs.data()),
        perm(wk.perm.data()),
        next_first(wk.next_first.data()),
        next_second(wk.next_second.data()) {}
  int n;
  std::size_t nn;
  double* w;
  double* rhs;
  int* perm;
  double* next_first;
  double* next_second;
  decltype(&Eliminate_One) eliminate_one = With_Avx512<Eliminate_One>();
  decltype(&Eliminate_Two) eliminate_two = With_Avx512<Eliminate_Two>();
  // The pass under way: set by the run's thread before it hands the pass over.
  Elimination_Pass pass;

  double* Row(int m) const { return w + static_cast<std::size_t>(perm[m]) * nn; }
  // Pivot of column c: the largest |value(m)| among m = c..n-1, the first of equal ones, to place c.
  template <class Value>
  void Pivot(int c, Value value) {
    int best = c;
    double best_value = std::fabs(value(c));
    for (int m = c + 1; m < n; ++m) {
      const double v = std::fabs(value(m));
      if (v > best_value) {
        best_value = v;
        best = m;
      }
    }
    std::swap(perm[c], perm[best]);
  }
  void Normalise(int c) {
    double* prow = Row(c);
    const double inv_p = 1.0 / prow[c];
    for (int j = 0; j < n; ++j) prow[j] *= inv_p;
    prow[c] = inv_p;
    rhs[perm[c]] *= inv_p;
  }
  // Step c on the row at place m, whose value q in column c is not 0.
  void Eliminate(int c, int m, double q) {
    double* orow = Row(m);
    const double* prow = Row(c);
    eliminate_one(orow, prow, q, n);
    orow[c] = -prow[c] * q;
    rhs[perm[m]] -= rhs[perm[c]] * q;
  }
  // The rows first .. last - 1 (by storage) through the pass under way.
  void Pass_Rows(int first, int last) const;
  // The pivots of the pass at column c and the pivot rows made: false where a pivot is singular
  // (column c + 1, or c + 2, at singular).
  bool Begin_Pass(int c, int& singular);
};

void Elimination::Pass_Rows(int first, int last) const {
  const Elimination_Pass p = pass;
  const int c = p.c;
  const double* prow = w + static_cast<std::size_t>(p.pivot_row) * nn;
  const double* qrow = w + static_cast<std::size_t>(p.second_row) * nn;
  const double r_p = rhs[p.pivot_row], r_q = rhs[p.second_row];
  const int after = c + (p.two ? 2 : 1);
  // The chunk's right sides and next columns in storage of the thread's own while its rows are
  // eliminated, the shared lines, which the run's thread reads for the pivots, written once at
  // the end: a store to such a line waits for the line to come back, and the stores of the rows
  // after it wait behind it.
  thread_local std::vector<double> own;
  const std::size_t count = static_cast<std::size_t>(last - first);
  own.resize(3 * count);
  double* own_rhs = own.data();
  double* own_first = own_rhs + count;
  double* own_second = own_first + count;
  std::copy_n(rhs + first, count, own_rhs);
  for (int r = first; r < last; ++r) {
    const std::size_t j = static_cast<std::size_t>(r - first);
    double* orow = w + static_cast<std::size_t>(r) * nn;
    if (r != p.pivot_row && !(p.two && r == p.second_row)) {
      const double q = orow[c];
      const double q2 = !p.two ? 0.0 : q == 0.0 ? orow[c + 1] : orow[c + 1] - prow[c + 1] * q;
      if (q != 0.0 && q2 != 0.0) {
        const double oc = -prow[c] * q;
        eliminate_two(orow, prow, q, qrow, q2, n);
        orow[c] = oc - qrow[c] * q2;
        orow[c + 1] = -qrow[c + 1] * q2;
        own_rhs[j] -= r_p * q;
        own_rhs[j] -= r_q * q2;
      } else if (q != 0.0) {
        eliminate_one(orow, prow, q, n);
        orow[c] = -prow[c] * q;
        own_rhs[j] -= r_p * q;
      } else if (q2 != 0.0) {
        eliminate_one(orow, qrow, q2, n);
        orow[c + 1] = -qrow[c + 1] * q2;
        own_rhs[j] -= r_q * q2;
      }
    }
    own_first[j] = after < n ? orow[after] : 0.0;
    own_second[j] = after + 1 < n ? orow[after + 1] : 0.0;
  }
  // The pivot rows' right sides are the run's thread's: left as they are.
  for (std::size_t j = 0; j < count; ++j) {
    const int r = first + static_cast<int>(j);
    if (r != p.pivot_row && !(p.two && r == p.second_row)) rhs[r] = own_rhs[j];
  }
  std::copy_n(own_first, count, next_first + first);
  std::copy_n(own_second, count, next_second + first);
}

bool Elimination::Begin_Pass(int c, int& singular) {
  const bool two = c + 1 < n;
  Pivot(c, [&](int m) { return next_first[perm[m]]; });
  if (std::fabs(Row(c)[c]) < 1.0e-40) {
    singular = c + 1;
    return false;
  }
  Normalise(c);
  if (two) {
    const double* prow = Row(c);
    // Column c + 1 of a row after step c.
    auto after = [&](int m) {
      const double q = next_first[perm[m]];
      return q == 0.0 ? next_second[perm[m]] : next_second[perm[m]] - prow[c + 1] * q;
    };
    Pivot(c + 1, after);
    if (std::fabs(after(c + 1)) < 1.0e-40) {
      singular = c + 2;
      return false;
    }
    if (const double q = Row(c + 1)[c]; q != 0.0) Eliminate(c, c + 1, q);
    Normalise(c + 1);
  }
  pass = {c, two, perm[c], two ? perm[c + 1] : perm[c]};
  return true;
}

// The passes of the elimination, their rows on the sweep's threads from Threaded_Unknowns on, in
// chunks of consecutive rows, chunk i first offered to thread i % threads, so that a row stays
// in the cache of one thread from pass to pass; a thread that has made its own takes those left
// (one the machine's load keeps away leaves its chunks to the others): a row's operations are the
// same whichever thread makes them. The pivots are chosen and the pivot rows made on the run's
// thread between the passes. Returns 0, or the column of a singular pivot.
int Eliminate_Columns(Elimination& e) {
  const int n = e.n;
  const int threads = n >= Threaded_Unknowns ? Sweep_Thread_Count() : 1;
  const int chunks = threads;
  auto chunk_first = [&](int i) { return static_cast<int>(static_cast<std::int64_t>(i) * n / chunks); };
  // Each chunk keeps, on a cache line of its own, the number of the last pass that took it and of
  // the last that it was made in; pass holds the number of the pass under way (Ended: none left).
  constexpr std::uint32_t Ended = 0xffffffffu;
  struct alignas(64) Chunk_State {
    std::atomic<std::uint32_t> taken{0}, made{0};
  };
  std::atomic<std::uint32_t> pass{0};
  std::unique_ptr<Chunk_State[]> chunk_state(new Chunk_State[chunks]);
  // Chunk i for pass number, unless another thread took it, or the pass is over.
  auto take = [&](int i, std::uint32_t number) {
    Chunk_State& state = chunk_state[i];
    std::uint32_t seen = state.taken.load(std::memory_order_acquire);
    while (seen < number)
      if (state.taken.compare_exchange_weak(seen, number, std::memory_order_acq_rel)) {
        e.Pass_Rows(chunk_first(i), chunk_first(i + 1));
        state.made.store(number, std::memory_order_release);
        return true;
      }
    return false;
  };
  auto take_chunks = [&](int id, std::uint32_t number) {
    for (int i = id % threads; i < chunks; i += threads) take(i, number);
    for (int i = 0; i < chunks; ++i) take(i, number);
  };
  // The run's thread: the pivots, its share of the chunks, the pivot rows.
  auto steps = [&] {
    for (int i = 0; i < n; ++i) {
      e.next_first[i] = e.w[static_cast<std::size_t>(i) * e.nn];
      e.next_second[i] = e.w[static_cast<std::size_t>(i) * e.nn + 1];
    }
    std::uint32_t number = 0;
    for (int c = 0; c < n; c += 2) {
      int singular = 0;
      if (!e.Begin_Pass(c, singular)) return singular;
      pass.store(++number, std::memory_order_release);
      take_chunks(0, number);
      for (int i = 0; i < chunks; ++i)
        Wait_Until([&] { return chunk_state[i].made.load(std::memory_order_acquire) >= number; });
      // The pivot row of step c, left out of the pass, takes step c + 1 last.
      if (e.pass.two)
        if (const double q = e.Row(c)[c + 1]; q != 0.0) e.Eliminate(c + 1, c, q);
    }
    return 0;
  };
  int singular = 0;
  Run_Sweep_Queue(threads, [&](int id) {
    if (id == 0) {
      singular = steps();
      pass.store(Ended, std::memory_order_release);
      return;
    }
    for (std::uint32_t seen = 0;;) {
      std::uint32_t number = 0;
      Wait_Until([&] { return (number = pass.load(std::memory_order_acquire)) != seen; });
      if (number == Ended) return;
      seen = number;
      take_chunks(id, number);
    }
  });
  return singular;
}

// Row perm[i] holds unknown i: x(i) = rhs(perm[i]) and inverse(i, perm[k]) = W(perm[i], k) for the
// equilibrated matrix; A^-1 = (S A)^-1 S takes column j divided by s_j.
void Write_Inverse(const Inversion_Work& wk, int n, quellix::Table2<float>& a, quellix::Slot_Vector<float>& b) {
  const std::size_t nn = n;
  for (int i = 0; i < n; ++i) {
    const double* row = wk.w.data() + static_cast<std::size_t>(wk.perm[i]) * nn;
    b[i + 1] = static_cast<float>(wk.rhs[wk.perm[i]]);
    for (int k = 0; k < n; ++k) {
      const int j = wk.perm[k];
      a(i + 1, j + 1) = static_cast<float>(row[k] / wk.scale[j]);
    }
  }
}

// The infinity norm of A(1..n, 1..n).
float Inverse_Norm(const quellix::Table2<float>& a, int n) {
  float norm_inv = 0.0f;
  for (int i = 1; i <= n; ++i) {
    float sum = 0.0f;
    for (int j = 1; j <= n; ++j) sum += std::fabs(a(i, j));
    if (sum > norm_inv) norm_inv = sum;
  }
  return norm_inv;
}

}  // namespace

Column_Correlation Most_Correlated_Column(const quellix::Table2<float>& a, int n, int p) {
  Column_Correlation best;
  const double app = a(p, p);
  for (int q = 1; q <= n; ++q) {
    if (q == p) continue;
    const double d = app * a(q, q);
    if (!(d > 0.0)) continue;
    const double r = a(p, q) / std::sqrt(d);
    if (best.q == 0 || std::fabs(r) > std::fabs(best.correlation)) {
      best.q = q;
      best.correlation = static_cast<float>(r);
    }
  }
  return best;
}

int Invert_Normal_Matrix(quellix::Table2<float>& a, quellix::Slot_Vector<float>& b, int n, float& cond) {
  if (n < 1) {
    cond = 0.0f;
    return 0;
  }
  if (n == 1) {
    a(1, 1) = 1.0f / a(1, 1);
    b[1] = b[1] * a(1, 1);
    cond = 1.0f;
    return 0;
  }
  work.size_for(n);
  const double norm_a = Equilibrate_Rows(a, b, n, work);
  Elimination e{n, work};
  // Nothing of A and b is written before the last step: a singular column leaves them alone.
  if (const int singular = Eliminate_Columns(e); singular != 0) return Singular(singular);
  Write_Inverse(work, n, a, b);
  cond = static_cast<float>(norm_a) * Inverse_Norm(a, n);
  return 0;
}

}  // namespace tarnvale
