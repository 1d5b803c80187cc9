// Inversion of the normal matrix: through the Cholesky factor where the matrix allows it, else
// Gauss-Jordan elimination with scaled partial pivoting.
#include "cycle/normal_matrix.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "cycle/serial_blas.h"
#include "base/screen_messages.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"

// LAPACK's Cholesky routines (32-bit integers, the length of the one character last).
extern "C" {
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uplo_length);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
             const int* ldb, int* info, std::size_t uplo_length);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t uplo_length);
}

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

// A factor pivot of the unit-diagonal matrix below this (a column all but a combination of the
// ones before it) leaves the matrix to the elimination, which judges it by its own pivot test;
// one that vanishes (at most this in magnitude, none positive) makes the matrix singular at its
// column, as it does when two columns are equal, whatever the rounding of the elimination.
constexpr double Smallest_Cholesky_Pivot = 1.0e-8;
constexpr double Vanishing_Cholesky_Pivot = 1.0e-12;

// The listing and screen lines of a singular matrix.
void Report_Singular_Matrix() {
  if (quellix::system::Is_Unit_Connected(Listing_Unit))
    quellix::system::Write_Format_To_Unit(Listing_Unit, "(a)", " ==> Singular matrix!!, fix some parameters!");
  Write_Screen_Message(" Singular matrix!!, fix some parameters!");
}

enum class Cholesky_Result { Solved, Singular, Not_Used };

// The inverse and the solution through the Cholesky factor of D A D, D = diag(a_ii^-1/2), in
// double precision (LAPACK on the calling thread), written back as the elimination writes them.
// Not_Used, with A and b untouched, unless A is exactly symmetric with a positive diagonal and its
// factor has no pivot below Smallest_Cholesky_Pivot; Singular (A and b untouched, column in
// singular) for a pivot that vanishes.
Cholesky_Result Invert_By_Cholesky(quellix::Table2<float>& a, quellix::Slot_Vector<float>& b, int n, int& singular) {
  for (int j = 1; j <= n; ++j) {
    if (!(a(j, j) > 0.0f) || !std::isfinite(a(j, j))) return Cholesky_Result::Not_Used;
    for (int i = j + 1; i <= n; ++i)
      if (a(i, j) != a(j, i)) return Cholesky_Result::Not_Used;
  }
  work.size_for(n);
  const std::size_t nn = n;
  double* w = work.w.data();  // column-major, lower triangle
  double* d = work.scale.data();
  double* x = work.rhs.data();
  for (int j = 0; j < n; ++j) d[j] = 1.0 / std::sqrt(static_cast<double>(a(j + 1, j + 1)));
  for (int j = 0; j < n; ++j) {
    for (int i = j; i < n; ++i) w[i + j * nn] = static_cast<double>(a(i + 1, j + 1)) * d[i] * d[j];
    x[j] = static_cast<double>(b[j + 1]) * d[j];
  }
  const Blas_Call call;
  const char lower = 'L';
  const int order = n, one = 1;
  int info = 0;
  dpotrf_(&lower, &order, w, &order, &info, 1);
  if (info > 0) {
    // The factor stops at column info, whose pivot it leaves in place.
    const double pivot = w[(info - 1) + (info - 1) * nn];
    if (!(std::fabs(pivot) <= Vanishing_Cholesky_Pivot)) return Cholesky_Result::Not_Used;
    singular = info;
    return Cholesky_Result::Singular;
  }
  if (info != 0) return Cholesky_Result::Not_Used;
  for (int j = 0; j < n; ++j) {
    const double l = w[j + j * nn];
    if (!(l * l >= Smallest_Cholesky_Pivot)) return Cholesky_Result::Not_Used;
  }
  dpotrs_(&lower, &order, &one, w, &order, x, &order, &info, 1);
  if (info != 0) return Cholesky_Result::Not_Used;
  dpotri_(&lower, &order, w, &order, &info, 1);
  if (info != 0) return Cholesky_Result::Not_Used;
  for (int j = 0; j < n; ++j) {
    b[j + 1] = static_cast<float>(x[j] * d[j]);
    for (int i = j; i < n; ++i) {
      const float v = static_cast<float>(w[i + j * nn] * d[i] * d[j]);
      a(i + 1, j + 1) = v;
      a(j + 1, i + 1) = v;
    }
  }
  return Cholesky_Result::Solved;
}

}  // namespace

namespace {
// Gauss-Jordan elimination with scaled partial pivoting in double precision: A becomes its
// inverse and b the solution; the column of a vanishing pivot (A and b as they were), else 0.
int Invert_By_Elimination(quellix::Table2<float>& a, quellix::Slot_Vector<float>& b, int n);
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
  // The infinity norm of A (before any scaling).
  double norm_a = 0.0;
  for (int i = 1; i <= n; ++i) {
    double sum = 0.0;
    for (int j = 1; j <= n; ++j) sum += std::fabs(static_cast<double>(a(i, j)));
    if (sum > norm_a) norm_a = sum;
  }
  int singular = 0;
  switch (Invert_By_Cholesky(a, b, n, singular)) {
    case Cholesky_Result::Solved: break;
    case Cholesky_Result::Singular: Report_Singular_Matrix(); return singular;
    case Cholesky_Result::Not_Used:
      singular = Invert_By_Elimination(a, b, n);
      if (singular != 0) return singular;
      break;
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

namespace {

int Invert_By_Elimination(quellix::Table2<float>& a, quellix::Slot_Vector<float>& b, int n) {
  work.size_for(n);
  double* w = work.w.data();
  double* rhs = work.rhs.data();
  double* s = work.scale.data();
  int* perm = work.perm.data();
  const std::size_t nn = n;

  // Row equilibration.
  for (int i = 0; i < n; ++i) {
    double* row = w + static_cast<std::size_t>(i) * nn;
    double largest = 0.0;
    for (int j = 0; j < n; ++j) {
      row[j] = static_cast<double>(a(i + 1, j + 1));
      const double v = std::fabs(row[j]);
      if (v > largest) largest = v;
    }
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
      Report_Singular_Matrix();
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
  return 0;
}

}  // namespace

}  // namespace tarnvale
