// Gauss-Jordan inversion of the normal matrix with scaled partial pivoting.
#include "cycle/normal_matrix.h"

#include <cmath>
#include <vector>

#include "base/screen_messages.h"
#include "cycle/instruction_set_routines.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

// Work storage kept from cycle to cycle: the equilibrated matrix (row-major, row r at r*n), the
// right side, the row scales and the pivot order.
struct Inversion_Work {
  std::vector<double> w, rhs, scale;
  std::vector<int> perm;
  void size_for(int n) {
    const std::size_t nn = n;
    if (w.size() < nn * nn) w.resize(nn * nn);
    if (rhs.size() < nn) rhs.resize(nn);
    if (scale.size() < nn) scale.resize(nn);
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

// " ==> Singular matrix!!" to the listing and the screen; returns the column.
int Singular(int column) {
  if (quellix::system::Is_Unit_Connected(Listing_Unit))
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(a)", " ==> Singular matrix!!, fix some parameters!");
  Write_Screen_Message(" Singular matrix!!, fix some parameters!");
  return column;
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
  double* w = work.w.data();
  double* rhs = work.rhs.data();
  double* s = work.scale.data();
  int* perm = work.perm.data();
  const std::size_t nn = n;

  // Row equilibration; the infinity norm of A comes from the rows before scaling.
  double norm_a = 0.0;
  for (int i = 0; i < n; ++i) {
    double* row = w + static_cast<std::size_t>(i) * nn;
    double largest = 0.0, sum = 0.0;
    for (int j = 0; j < n; ++j) {
      row[j] = static_cast<double>(a(i + 1, j + 1));
      const double v = std::fabs(row[j]);
      if (v > largest) largest = v;
      sum += v;
    }
    if (sum > norm_a) norm_a = sum;
    // A zero row cannot be scaled; its pivot test below reports it.
    s[i] = largest > 0.0 ? largest : 1.0;
    const double inv = 1.0 / s[i];
    for (int j = 0; j < n; ++j) row[j] *= inv;
    rhs[i] = static_cast<double>(b[i + 1]) * inv;
    perm[i] = i;
  }

  // Gauss-Jordan steps two columns at a time: one pass over the rows takes every row through
  // both steps, each element getting the very operations of the steps one after the other.
  const auto eliminate_one = With_Avx512<Eliminate_One>();
  const auto eliminate_two = With_Avx512<Eliminate_Two>();
  auto row = [&](int m) { return w + static_cast<std::size_t>(perm[m]) * nn; };
  // Pivot of column c: the largest |value(m)| among m = c..n-1, the first of equal ones, to place c.
  auto pivot = [&](int c, auto value) {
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
  };
  auto normalise = [&](int c) {
    double* prow = row(c);
    const double inv_p = 1.0 / prow[c];
    for (int j = 0; j < n; ++j) prow[j] *= inv_p;
    prow[c] = inv_p;
    rhs[perm[c]] *= inv_p;
  };
  // Step c on the row at place m, whose value q in column c is not 0.
  auto eliminate = [&](int c, int m, double q) {
    double* orow = row(m);
    const double* prow = row(c);
    eliminate_one(orow, prow, q, n);
    orow[c] = -prow[c] * q;
    rhs[perm[m]] -= rhs[perm[c]] * q;
  };
  // Nothing of A and b is written before the last step: a singular column leaves them alone.
  int c = 0;
  for (; c + 1 < n; c += 2) {
    pivot(c, [&](int m) { return row(m)[c]; });
    if (std::fabs(row(c)[c]) < 1.0e-40) return Singular(c + 1);
    normalise(c);
    const double* prow = row(c);
    // Column c + 1 of a row after step c.
    auto after = [&](int m) {
      const double* o = row(m);
      const double q = o[c];
      return q == 0.0 ? o[c + 1] : o[c + 1] - prow[c + 1] * q;
    };
    pivot(c + 1, after);
    if (std::fabs(after(c + 1)) < 1.0e-40) return Singular(c + 2);
    if (const double q = row(c + 1)[c]; q != 0.0) eliminate(c, c + 1, q);
    normalise(c + 1);
    const double* qrow = row(c + 1);
    for (int m = 0; m < n; ++m) {
      if (m == c || m == c + 1) continue;
      double* orow = row(m);
      const int O = perm[m];
      const double q = orow[c];
      const double q2 = q == 0.0 ? orow[c + 1] : orow[c + 1] - prow[c + 1] * q;
      if (q != 0.0 && q2 != 0.0) {
        const double oc = -prow[c] * q;
        eliminate_two(orow, prow, q, qrow, q2, n);
        orow[c] = oc - qrow[c] * q2;
        orow[c + 1] = -qrow[c + 1] * q2;
        rhs[O] -= rhs[perm[c]] * q;
        rhs[O] -= rhs[perm[c + 1]] * q2;
      } else if (q != 0.0) {
        eliminate(c, m, q);
      } else if (q2 != 0.0) {
        eliminate(c + 1, m, q2);
      }
    }
    // The pivot row of step c, left out of the pass, takes step c + 1 last.
    if (const double q = row(c)[c + 1]; q != 0.0) eliminate(c + 1, c, q);
  }
  if (c < n) {
    pivot(c, [&](int m) { return row(m)[c]; });
    if (std::fabs(row(c)[c]) < 1.0e-40) return Singular(c + 1);
    normalise(c);
    for (int m = 0; m < n; ++m)
      if (const double q = row(m)[c]; m != c && q != 0.0) eliminate(c, m, q);
  }

  // Row perm[i] holds unknown i: x(i) = rhs(perm[i]) and inverse(i, perm[k]) = W(perm[i], k)
  // for the equilibrated matrix; A^-1 = (S A)^-1 S takes column j divided by s_j.
  for (int i = 0; i < n; ++i) {
    const double* row = w + static_cast<std::size_t>(perm[i]) * nn;
    b[i + 1] = static_cast<float>(rhs[perm[i]]);
    for (int k = 0; k < n; ++k) {
      const int j = perm[k];
      a(i + 1, j + 1) = static_cast<float>(row[k] / s[j]);
    }
  }
  float norm_inv = 0.0f;
  for (int i = 1; i <= n; ++i) {
    float sum = 0.0f;
    for (int j = 1; j <= n; ++j) sum += std::fabs(a(i, j));
    if (sum > norm_inv) norm_inv = sum;
  }
  cond = static_cast<float>(norm_a) * norm_inv;
  return 0;
}

}  // namespace tarnvale
