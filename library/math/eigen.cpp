// Symmetric and Hermitian eigen-decomposition: Householder reduction to tridiagonal form and
// the QL algorithm with implicit shifts.
#include "math/eigen.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "math/math_state.h"

namespace quellix::math {

namespace {

bool Spans_Hold(std::span<float> d, std::span<float> e, int n) {
  return static_cast<int>(d.size()) >= n && static_cast<int>(e.size()) >= n;
}

// The reduction in 1-based notation, shared by both members; with_vectors keeps the
// Householder vectors in the upper triangle and accumulates Q at the end.
void Householder(Matrix<float>& am, int n, std::span<float> dv, std::span<float> ev, bool with_vectors) {
  auto a = [&am](int i, int j) -> float& { return am(i - 1, j - 1); };
  auto d = [dv](int i) -> float& { return dv[i - 1]; };
  auto e = [ev](int i) -> float& { return ev[i - 1]; };
  for (int i = n; i >= 2; --i) {
    const int l = i - 1;
    float h = 0.0f;
    if (l == 1) {
      e(i) = a(i, 1);
    } else {
      float scale = 0.0f;
      for (int k = 1; k <= l; ++k) scale += std::fabs(a(i, k));
      if (!(scale > Eigen_Negligible)) {
        e(i) = a(i, l);  // row already reduced: no reflection
      } else {
        for (int k = 1; k <= l; ++k) {
          a(i, k) /= scale;
          h += a(i, k) * a(i, k);
        }
        float f = a(i, l);
        float g = f >= 0.0f ? -std::sqrt(h) : std::sqrt(h);
        e(i) = scale * g;
        h -= f * g;
        a(i, l) = f - g;
        float ff = 0.0f;
        for (int j = 1; j <= l; ++j) {
          if (with_vectors) a(j, i) = a(i, j) / h;
          g = 0.0f;
          for (int k = 1; k <= j; ++k) g += a(j, k) * a(i, k);
          for (int k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
          e(j) = g / h;
          ff += e(j) * a(i, j);
        }
        const float hh = ff / (h + h);
        for (int j = 1; j <= l; ++j) {
          f = a(i, j);
          g = e(j) - hh * f;
          e(j) = g;
          for (int k = 1; k <= j; ++k) a(j, k) = a(j, k) - f * e(k) - g * a(i, k);
        }
      }
    }
    d(i) = h;
  }
  if (n >= 1) e(1) = 0.0f;
  if (!with_vectors) {
    for (int i = 1; i <= n; ++i) d(i) = a(i, i);
    return;
  }
  d(1) = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const int l = i - 1;
    if (std::fabs(d(i)) > Eigen_Negligible) {
      for (int j = 1; j <= l; ++j) {
        float g = 0.0f;
        for (int k = 1; k <= l; ++k) g += a(i, k) * a(k, j);
        for (int k = 1; k <= l; ++k) a(k, j) -= g * a(k, i);
      }
    }
    d(i) = a(i, i);
    a(i, i) = 1.0f;
    for (int j = 1; j <= l; ++j) a(j, i) = a(i, j) = 0.0f;
  }
}

// QL with implicit shifts in 1-based notation; z, when given, is rotated along.
void QL_Implicit(std::span<float> dv, std::span<float> ev, int n, Matrix<float>* zm, const char* message) {
  auto d = [dv](int i) -> float& { return dv[i - 1]; };
  auto e = [ev](int i) -> float& { return ev[i - 1]; };
  for (int i = 1; i < n; ++i) e(i) = e(i + 1);
  if (n >= 1) e(n) = 0.0f;
  for (int l = 1; l <= n; ++l) {
    int sweeps = 0;
    while (true) {
      int m = l;
      for (; m <= n - 1; ++m) {
        // e(m) is negligible when adding it to the magnitudes of its two neighbours changes
        // their sum by no more than the threshold. The neighbours are summed first: adding
        // them one by one to e(m) and taking them off again would leave the rounding of
        // that sum behind, larger than the threshold, and the iteration would never stop.
        const float dd = std::fabs(d(m)) + std::fabs(d(m + 1));
        if (!(std::fabs((std::fabs(e(m)) + dd) - dd) > Eigen_Negligible)) break;
      }
      if (m == l) break;
      if (sweeps == Eigen_Max_Sweeps) {
        Set_Math_Error(message);
        break;
      }
      ++sweeps;
      float g = (d(l + 1) - d(l)) / (2.0f * e(l));
      float r = std::sqrt(g * g + 1.0f);
      g = d(m) - d(l) + e(l) / (g + (g >= 0.0f ? r : -r));
      float s = 1.0f, c = 1.0f, p = 0.0f;
      bool restart = false;
      for (int i = m - 1; i >= l; --i) {
        const float f = s * e(i);
        const float b = c * e(i);
        r = std::sqrt(g * g + f * f);
        e(i + 1) = r;
        if (!(std::fabs(r) > Eigen_Negligible)) {
          d(i + 1) -= p;
          e(m) = 0.0f;
          restart = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d(i + 1) - p;
        r = (d(i) - g) * s + 2.0f * c * b;
        p = s * r;
        d(i + 1) = g + p;
        g = c * r - b;
        if (zm != nullptr) {
          Matrix<float>& z = *zm;
          for (int k = 0; k < n; ++k) {
            const float t = z(k, i);
            z(k, i) = s * z(k, i - 1) + c * t;
            z(k, i - 1) = c * z(k, i - 1) - s * t;
          }
        }
      }
      if (restart) continue;
      d(l) -= p;
      e(l) = g;
      e(m) = 0.0f;
    }
  }
}

// Selection sort to descending order; ">=" takes the last of equal values, so equal
// eigenvalues exchange their columns.
void Sort_Descending(std::span<float> d, int n, Matrix<float>* v) {
  for (int i = 0; i < n - 1; ++i) {
    int k = i;
    float p = d[i];
    for (int j = i + 1; j < n; ++j)
      if (d[j] >= p) {
        k = j;
        p = d[j];
      }
    if (k == i) continue;
    d[k] = d[i];
    d[i] = p;
    if (v != nullptr)
      for (int r = 0; r < v->rows; ++r) std::swap((*v)(r, i), (*v)(r, k));
  }
}

void Prepare_Values(std::vector<float>& e_val, int n) {
  if (static_cast<int>(e_val.size()) < n) e_val.resize(n);
  std::fill(e_val.begin(), e_val.end(), 0.0f);
}

// Solves the symmetric problem of order n on w in place (w becomes the vectors when wanted).
void Solve_Symmetric(Matrix<float>& w, int n, std::span<float> values, std::span<float> off, bool vectors,
                     bool no_sort) {
  if (vectors) {
    Tridiagonalize_With_Vectors(w, n, values, off);
    TQLI2(values, off, n, w);
  } else {
    Tridiagonalize_Values_Only(w, n, values, off);
    TQLI1(values, off, n);
  }
  if (!no_sort) Sort_Descending(values, n, vectors ? &w : nullptr);
}

using Complex_Vector = std::vector<std::complex<double>>;

// Column c of the real form (x over y) as the complex vector x + i y.
void Complex_Column(const Matrix<float>& m, int n, int c, Complex_Vector& z) {
  for (int j = 0; j < n; ++j) z[j] = {m(j, c), m(n + j, c)};
}

// z minus its projections on the orthonormal kept vectors; returns the squared norm left.
double Project_Out(Complex_Vector& z, const std::vector<Complex_Vector>& kept) {
  for (const auto& q : kept) {
    std::complex<double> overlap = 0.0;
    for (std::size_t j = 0; j < z.size(); ++j) overlap += std::conj(q[j]) * z[j];
    for (std::size_t j = 0; j < z.size(); ++j) z[j] -= overlap * q[j];
  }
  double norm2 = 0.0;
  for (const auto& v : z) norm2 += std::norm(v);
  return norm2;
}

// From the real-form columns `candidates` (all of one eigenvalue cluster, preferred ones
// first), picks `need` whose complex vectors are independent of each other and of the
// vectors `kept` so far, and returns them made orthonormal (the very first one as it
// stands); they are added to `kept`. Every eigenvalue of the Hermitian matrix appears twice
// in the real form, with vectors z and i z: a pick equal to i times an earlier one is not a
// new vector, which for a degenerate eigenvalue can happen to the preferred columns.
std::vector<std::pair<int, Complex_Vector>> Pick_Independent(const Matrix<float>& m, int n,
                                                             const std::vector<int>& candidates, int need,
                                                             std::vector<Complex_Vector>& kept) {
  std::vector<std::pair<int, Complex_Vector>> picked;
  std::vector<bool> used(candidates.size(), false);
  Complex_Vector z(n);
  for (std::size_t c = 0; c < candidates.size() && static_cast<int>(picked.size()) < need; ++c) {
    Complex_Column(m, n, candidates[c], z);
    if (kept.empty()) {
      kept.push_back(z);
    } else {
      const double left = Project_Out(z, kept);
      if (!(left > 0.5)) continue;  // more than half of it lies in the span already
      const double scale = 1.0 / std::sqrt(left);
      for (auto& v : z) v *= scale;
      kept.push_back(z);
    }
    used[c] = true;
    picked.emplace_back(candidates[c], kept.back());
  }
  // Rare: the preferred order left the set short. Take the most independent of the rest.
  while (static_cast<int>(picked.size()) < need) {
    double best = -1.0;
    std::size_t best_c = 0;
    Complex_Vector best_z;
    for (std::size_t c = 0; c < candidates.size(); ++c) {
      if (used[c]) continue;
      Complex_Column(m, n, candidates[c], z);
      const double left = Project_Out(z, kept);
      if (left > best) {
        best = left;
        best_c = c;
        best_z = z;
      }
    }
    if (best < 0.0) break;
    if (best > 0.0) {
      const double scale = 1.0 / std::sqrt(best);
      for (auto& v : best_z) v *= scale;
    }
    used[best_c] = true;
    kept.push_back(best_z);
    picked.emplace_back(candidates[best_c], best_z);
  }
  return picked;
}

}  // namespace

void Tridiagonalize_Values_Only(Matrix<float>& a, int n, std::span<float> d, std::span<float> e) {
  if (n <= 0) return;
  if (a.rows < n || a.cols < n || !Spans_Hold(d, e, n)) {
    Set_Math_Error(" Tridiagonalize_Values_Only: arrays smaller than the order n");
    return;
  }
  Householder(a, n, d, e, false);
}

void Tridiagonalize_With_Vectors(Matrix<float>& a, int n, std::span<float> d, std::span<float> e) {
  if (n <= 0) return;
  if (a.rows < n || a.cols < n || !Spans_Hold(d, e, n)) {
    Set_Math_Error(" Tridiagonalize_With_Vectors: arrays smaller than the order n");
    return;
  }
  Householder(a, n, d, e, true);
}

void TQLI1(std::span<float> d, std::span<float> e, int n) {
  Reset_Math_Error();
  if (n <= 0) return;
  if (!Spans_Hold(d, e, n)) {
    Set_Math_Error(" TQLI1: arrays smaller than the order n");
    return;
  }
  QL_Implicit(d, e, n, nullptr, " Too many iterations in TQLI1");
}

void TQLI2(std::span<float> d, std::span<float> e, int n, Matrix<float>& z) {
  Reset_Math_Error();
  if (n <= 0) return;
  if (!Spans_Hold(d, e, n) || z.rows < n || z.cols < n) {
    Set_Math_Error(" TQLI2: arrays smaller than the order n");
    return;
  }
  QL_Implicit(d, e, n, &z, " Too many iterations in TQLI2");
}

void Diagonalize_SYMM(const Matrix<float>& a, int n, std::vector<float>& e_val, Matrix<float>* e_vect, bool no_sort) {
  Prepare_Values(e_val, n);
  Reset_Math_Error();
  if (a.rows < n || a.cols < n) {
    Set_Math_Error(" Diagonalize_SYMM: Error in dimension of input matrix: A(m,m) with m < n ");
    return;
  }
  if (n <= 0) return;
  Matrix<float> w(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) w(i, j) = a(i, j);
  std::vector<float> off(n);
  const std::span<float> values(e_val.data(), n);
  Solve_Symmetric(w, n, values, off, e_vect != nullptr, no_sort);
  if (e_vect == nullptr) return;
  if (e_vect->rows < n || e_vect->cols < n) *e_vect = Matrix<float>(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) (*e_vect)(i, j) = w(i, j);
}

void Diagonalize_HERM(const Matrix<std::complex<float>>& a, int n, std::vector<float>& e_val,
                      Matrix<std::complex<float>>* e_vect, bool no_sort) {
  Prepare_Values(e_val, n);
  Reset_Math_Error();
  if (a.rows < n || a.cols < n) {
    Set_Math_Error(" Diagonalize_HERM: Error in dimension of input matrix: A(m,m) with m < n ");
    return;
  }
  if (n <= 0) return;
  // (R, -I; I, R) acts on (x, y) as H acts on x + i y; it is symmetric because R is
  // symmetric and I antisymmetric. R is completed from its lower triangle.
  const int n2 = 2 * n;
  Matrix<float> m(n2, n2);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float re = i >= j ? a(i, j).real() : a(j, i).real();
      const float im = a(i, j).imag();
      m(i, j) = re;
      m(i, j + n) = -im;
      m(i + n, j) = im;
      m(i + n, j + n) = re;
    }
  std::vector<float> w(n2);
  std::vector<float> off(n2);
  const bool vectors = e_vect != nullptr;
  Solve_Symmetric(m, n2, w, off, vectors, no_sort);

  // Positions of the 2n values in descending order (already so unless no_sort).
  std::vector<int> order(n2);
  std::iota(order.begin(), order.end(), 0);
  if (no_sort) std::stable_sort(order.begin(), order.end(), [&w](int p, int q) { return w[p] > w[q]; });
  // Clusters of equal values (to rounding); each holds the copies of its eigenvalues, and
  // the even positions of the descending order are the sorted answer's slots.
  float wmax = 0.0f;
  for (float v : w) wmax = std::max(wmax, std::fabs(v));
  const float tol = 1.0e-5f * wmax;
  std::vector<int> chosen_col(n, -1);
  std::vector<Complex_Vector> chosen_vec(vectors ? static_cast<std::size_t>(n) : 0);
  int slot = 0;
  std::vector<Complex_Vector> kept;
  for (int s = 0; s < n2;) {
    int t = s;
    while (t + 1 < n2 && std::fabs(w[order[t]] - w[order[t + 1]]) <= tol) ++t;
    std::vector<int> candidates;
    for (int p = s; p <= t; ++p)
      if (p % 2 == 0) candidates.push_back(order[p]);
    const int need = static_cast<int>(candidates.size());
    if (no_sort) {
      // First met in the QL order first.
      candidates.clear();
      for (int p = s; p <= t; ++p) candidates.push_back(order[p]);
      std::sort(candidates.begin(), candidates.end());
    } else {
      for (int p = s; p <= t; ++p)
        if (p % 2 != 0) candidates.push_back(order[p]);
    }
    if (vectors) {
      for (auto& [col, vec] : Pick_Independent(m, n, candidates, need, kept)) {
        chosen_col[slot] = col;
        chosen_vec[slot] = std::move(vec);
        ++slot;
      }
    } else {
      for (int k = 0; k < need; ++k) chosen_col[slot++] = candidates[k];
    }
    s = t + 1;
  }
  // Slots follow the descending order; without sorting they go back to the QL order.
  std::vector<int> slots(n);
  std::iota(slots.begin(), slots.end(), 0);
  if (no_sort)
    std::sort(slots.begin(), slots.end(), [&chosen_col](int p, int q) { return chosen_col[p] < chosen_col[q]; });
  for (int k = 0; k < n; ++k) {
    const int from = slots[k];
    e_val[k] = no_sort ? w[chosen_col[from]] : w[2 * k];
  }
  if (!vectors) return;
  if (e_vect->rows < n || e_vect->cols < n) *e_vect = Matrix<std::complex<float>>(n, n);
  for (int k = 0; k < n; ++k) {
    const Complex_Vector& z = chosen_vec[slots[k]];
    for (int j = 0; j < n; ++j) (*e_vect)(j, k) = {static_cast<float>(z[j].real()), static_cast<float>(z[j].imag())};
  }
}

}  // namespace quellix::math
