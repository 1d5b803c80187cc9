// Singular value decomposition by Householder bidiagonalisation and implicit-shift QR sweeps
// (Golub and Reinsch, Numer. Math. 14 (1970) 403), in double and single precision.
#include "math/svd.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "math/math_state.h"
#include "system/one_based.h"

namespace quellix::math {

namespace {

template <class T>
T Sign_Of(T x, T y) {
  return y >= T(0) ? std::fabs(x) : -std::fabs(x);
}

template <class T>
T Hypot_Safe(T x, T y) {
  constexpr T mu = std::numeric_limits<T>::min();
  const T ax = std::fabs(x);
  const T ay = std::fabs(y);
  if (ax > ay) {
    const T r = ay / ax;
    return ax * std::sqrt(T(1) + r * r);
  }
  if (ay < mu) return T(0);
  const T r = ax / ay;
  return ay * std::sqrt(T(1) + r * r);
}

template <class T>
Matrix<T> Outer(std::span<const T> x, std::span<const T> y) {
  Matrix<T> m(static_cast<int>(x.size()), static_cast<int>(y.size()));
  for (int i = 0; i < m.rows; ++i)
    for (int j = 0; j < m.cols; ++j) m(i, j) = x[i] * y[j];
  return m;
}

// True when x, added to the bound, leaves it unchanged in the routine's precision.
template <class T>
bool Negligible(T x, T bound) {
  const T sum = std::fabs(x) + bound;
  return sum == bound;
}

// Accumulates the right-hand transformations of the bidiagonal reduction into v and the
// left-hand ones into a, from the Householder vectors the reduction left in a, its diagonal w and
// superdiagonal ev; tn is work space of n values.
template <class T>
void Accumulate_Transformations(Matrix<T>& am, const std::vector<T>& wv, Matrix<T>& vm,
                                const quellix::Slot_Vector<T>& ev, quellix::Slot_Vector<T>& tn) {
  const int m = am.rows;
  const int n = am.cols;
  constexpr T mu = std::numeric_limits<T>::min();
  auto a = [&am](int i, int j) -> T& { return am(i - 1, j - 1); };
  auto v = [&vm](int i, int j) -> T& { return vm(i - 1, j - 1); };
  auto w = [&wv](int i) { return wv[i - 1]; };
  auto e = [&ev](int i) { return ev[i]; };
  auto tempn = [&tn](int i) -> T& { return tn[i]; };
  // g and l carry over from the row below, the last row (which needs none) setting them first.
  T g = 0;
  int l = 0;
  // Right-hand transformations into v.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      if (std::fabs(g) > mu) {
        for (int j = l; j <= n; ++j) v(j, i) = (a(i, j) / a(i, l)) / g;
        for (int j = l; j <= n; ++j) {
          T sum = 0;
          for (int k = l; k <= n; ++k) sum += a(i, k) * v(k, j);
          tempn(j) = sum;
        }
        for (int k = l; k <= n; ++k)
          for (int j = l; j <= n; ++j) v(k, j) += v(k, i) * tempn(j);
      }
      for (int j = l; j <= n; ++j) v(i, j) = v(j, i) = 0;
    }
    v(i, i) = 1;
    g = e(i);
    l = i;
  }
  // Left-hand transformations into a.
  for (int i = std::min(m, n); i >= 1; --i) {
    l = i + 1;
    g = w(i);
    for (int j = l; j <= n; ++j) a(i, j) = 0;
    if (std::fabs(g) > mu) {
      g = T(1) / g;
      for (int j = l; j <= n; ++j) {
        T sum = 0;
        for (int k = l; k <= m; ++k) sum += a(k, i) * a(k, j);
        tempn(j) = (sum / a(i, i)) * g;
      }
      for (int k = i; k <= m; ++k)
        for (int j = l; j <= n; ++j) a(k, j) += a(k, i) * tempn(j);
      for (int k = i; k <= m; ++k) a(k, i) *= g;
    } else {
      for (int k = i; k <= m; ++k) a(k, i) = 0;
    }
    a(i, i) += 1;
  }
}

// The decomposition in the 1-based notation of its publication. The rank-one updates are
// applied element by element (the same products the outer product would hold, without
// forming it); plane rotations act on columns.
template <class T>
void Golub_Reinsch(Matrix<T>& am, std::vector<T>& wv, Matrix<T>& vm, const char* dimension_message,
                   const char* convergence_message) {
  Reset_Math_Error();
  const int m = am.rows;
  const int n = am.cols;
  if (vm.rows != n || vm.cols != n || static_cast<int>(wv.size()) != n) {
    Set_Math_Error(dimension_message);
    return;
  }
  if (n == 0) return;
  constexpr T mu = std::numeric_limits<T>::min();
  auto a = [&am](int i, int j) -> T& { return am(i - 1, j - 1); };
  auto v = [&vm](int i, int j) -> T& { return vm(i - 1, j - 1); };
  auto w = [&wv](int i) -> T& { return wv[i - 1]; };
  quellix::Slot_Vector<T> ev(n), tn(n), tm(m);
  auto e = [&ev](int i) -> T& { return ev[i]; };  // superdiagonal
  auto tempn = [&tn](int i) -> T& { return tn[i]; };
  auto tempm = [&tm](int i) -> T& { return tm[i]; };
  auto rotate = [](Matrix<T>& x, int rows, int p, int q, T c, T s) {
    for (int r = 0; r < rows; ++r) {
      const T xp = x(r, p - 1);
      const T xq = x(r, q - 1);
      x(r, p - 1) = xp * c + xq * s;
      x(r, q - 1) = -xp * s + xq * c;
    }
  };

  // Householder reduction to upper bidiagonal form.
  T g = 0, scale = 0;
  int l = 0;
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    e(i) = scale * g;
    g = scale = 0;
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale += std::fabs(a(k, i));
      if (scale > mu) {
        T s = 0;
        for (int k = i; k <= m; ++k) {
          a(k, i) /= scale;
          s += a(k, i) * a(k, i);
        }
        const T f = a(i, i);
        g = -Sign_Of(std::sqrt(s), f);
        const T h = f * g - s;
        a(i, i) = f - g;
        for (int j = l; j <= n; ++j) {
          T sum = 0;
          for (int k = i; k <= m; ++k) sum += a(k, i) * a(k, j);
          tempn(j) = sum / h;
        }
        for (int k = i; k <= m; ++k)
          for (int j = l; j <= n; ++j) a(k, j) += a(k, i) * tempn(j);
        for (int k = i; k <= m; ++k) a(k, i) *= scale;
      }
    }
    w(i) = scale * g;
    g = scale = 0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale += std::fabs(a(i, k));
      if (scale > mu) {
        T s = 0;
        for (int k = l; k <= n; ++k) {
          a(i, k) /= scale;
          s += a(i, k) * a(i, k);
        }
        const T f = a(i, l);
        g = -Sign_Of(std::sqrt(s), f);
        const T h = f * g - s;
        a(i, l) = f - g;
        for (int k = l; k <= n; ++k) e(k) = a(i, k) / h;
        for (int j = l; j <= m; ++j) {
          T sum = 0;
          for (int k = l; k <= n; ++k) sum += a(j, k) * a(i, k);
          tempm(j) = sum;
        }
        for (int j = l; j <= m; ++j)
          for (int k = l; k <= n; ++k) a(j, k) += tempm(j) * e(k);
        for (int k = l; k <= n; ++k) a(i, k) *= scale;
      }
    }
  }
  T bound = 0;
  for (int i = 1; i <= n; ++i) bound = std::max(bound, std::fabs(w(i)) + std::fabs(e(i)));

  Accumulate_Transformations(am, wv, vm, ev, tn);
  if (std::min(m, n) == 0) return;

  // Diagonalisation of the bidiagonal form, last singular value first.
  for (int k = n; k >= 1; --k) {
    for (int pass = 1; pass <= SVD_Max_Passes; ++pass) {
      int split = k;
      for (; split >= 1; --split) {
        const int nm = split - 1;
        if (Negligible(e(split), bound)) break;  // e(1) = 0 ends the search at the latest
        if (Negligible(w(nm), bound)) {
          // w(nm) is zero: cancel e(split) by rotations with the rows below.
          T c = 0, s = 1;
          for (int i = split; i <= k; ++i) {
            const T f = s * e(i);
            e(i) = c * e(i);
            if (Negligible(f, bound)) break;
            g = w(i);
            T h = Hypot_Safe(f, g);
            w(i) = h;
            h = T(1) / h;
            c = g * h;
            s = -(f * h);
            rotate(am, m, nm, i, c, s);
          }
          break;
        }
      }
      l = split;
      T z = w(k);
      if (l == k) {
        if (z < 0) {
          w(k) = -z;
          for (int r = 1; r <= n; ++r) v(r, k) = -v(r, k);
        }
        break;
      }
      if (pass == SVD_Max_Passes) {
        Set_Math_Error(convergence_message);
        return;
      }
      // Shift from the trailing 2 x 2 block, then chase the bulge from l down to k.
      T x = w(l);
      const int nm = k - 1;
      T y = w(nm);
      g = e(nm);
      T h = e(k);
      T f = ((y - z) * (y + z) + (g - h) * (g + h)) / (T(2) * h * y);
      g = Hypot_Safe(f, T(1));
      f = ((x - z) * (x + z) + h * ((y / (f + Sign_Of(g, f))) - h)) / x;
      T c = 1, s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = e(i);
        y = w(i);
        h = s * g;
        g = c * g;
        z = Hypot_Safe(f, h);
        e(j) = z;
        c = f / z;
        s = h / z;
        f = (x * c) + (g * s);
        g = -(x * s) + (g * c);
        h = y * s;
        y = y * c;
        rotate(vm, n, j, i, c, s);
        z = Hypot_Safe(f, h);
        w(j) = z;
        if (std::fabs(z) > mu) {
          z = T(1) / z;
          c = f * z;
          s = h * z;
        }
        f = (c * g) + (s * y);
        x = -(s * g) + (c * y);
        rotate(am, m, j, i, c, s);
      }
      e(l) = 0;
      e(k) = f;
      w(k) = x;
    }
  }
}

template <class T>
int Rank_Of(const Matrix<T>& a, T tol, void (*decompose)(Matrix<T>&, std::vector<T>&, Matrix<T>&)) {
  const int n = a.cols;
  Matrix<T> work = a;
  std::vector<T> w(n);
  Matrix<T> v(n, n);
  decompose(work, w, v);
  if (Math_Error_Flag || n < 1) return 0;
  return static_cast<int>(std::count_if(w.begin(), w.end(), [tol](T s) { return s > tol; }));
}

}  // namespace

void SVDcmp_dp(Matrix<double>& a, std::vector<double>& w, Matrix<double>& v) {
  Golub_Reinsch(a, w, v, " => Physical dimensions of arguments in SVDcmp_dp are not compatible ",
                " => SVDcmp_dp: convergence not reached ! ");
}

void SVDcmp_sp(Matrix<float>& a, std::vector<float>& w, Matrix<float>& v) {
  Golub_Reinsch(a, w, v, " => Physical dimensions of arguments in SVDcmp_sp are not compatible ",
                " => SVDcmp_sp: convergence not reached ! ");
}

double Hypotenuse_dp(double x, double y) { return Hypot_Safe(x, y); }
float Hypotenuse(float x, float y) { return Hypot_Safe(x, y); }

Matrix<double> Outer_Product_dp(std::span<const double> x, std::span<const double> y) { return Outer(x, y); }
Matrix<float> Outer_Product(std::span<const float> x, std::span<const float> y) { return Outer(x, y); }

void Get_Matrix_Rank_dp(const Matrix<double>& a, double tol, int& r) { r = Rank_Of(a, tol, &SVDcmp_dp); }
void Get_Matrix_Rank_sp(const Matrix<float>& a, float tol, int& r) { r = Rank_Of(a, tol, &SVDcmp_sp); }

}  // namespace quellix::math
