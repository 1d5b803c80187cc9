// Gauss-Jordan inversion of the normal matrix with scaled partial pivoting.
#include "cycle/normal_matrix.h"

#include <cmath>
#include <vector>

#include "base/screen_messages.h"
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

  for (int c = 0; c < n; ++c) {
    // Pivot: the largest |W(row, c)| among perm[c..n-1]; the first of equal candidates stays.
    int best = c;
    double best_value = std::fabs(w[static_cast<std::size_t>(perm[c]) * nn + c]);
    for (int m = c + 1; m < n; ++m) {
      const double v = std::fabs(w[static_cast<std::size_t>(perm[m]) * nn + c]);
      if (v > best_value) {
        best_value = v;
        best = m;
      }
    }
    std::swap(perm[c], perm[best]);
    const int P = perm[c];
    double* prow = w + static_cast<std::size_t>(P) * nn;
    const double p = prow[c];
    if (std::fabs(p) < 1.0e-40) {
      // Nothing of A and b has been written yet.
      if (quellix::system::Is_Unit_Connected(Listing_Unit))
        quellix::system::Write_Format_To_Unit(Listing_Unit, "(a)", " ==> Singular matrix!!, fix some parameters!");
      Write_Screen_Message(" Singular matrix!!, fix some parameters!");
      return c + 1;
    }
    const double inv_p = 1.0 / p;
    for (int j = 0; j < n; ++j) prow[j] *= inv_p;
    prow[c] = inv_p;
    rhs[P] *= inv_p;
    for (int m = 0; m < n; ++m) {
      if (m == c) continue;
      const int O = perm[m];
      double* orow = w + static_cast<std::size_t>(O) * nn;
      const double q = orow[c];
      if (q == 0.0) continue;  // nothing to eliminate in this row (W(O,c) = -W(P,c) 0 = 0)
      for (int j = 0; j < n; ++j) orow[j] -= prow[j] * q;
      orow[c] = -prow[c] * q;
      rhs[O] -= rhs[P] * q;
    }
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
