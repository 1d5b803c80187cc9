// Small vector and matrix utilities of the mathematics module.
#include "math/vector_matrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "math/math_state.h"

namespace quellix::math {

namespace {

// A negative n becomes 0 and an n beyond the array becomes its size, so the loops that use the
// result stay inside the span.
int Limit_Count(int n, std::size_t size) { return std::clamp(n, 0, static_cast<int>(size)); }

// The comparison passed in has to be strict: an equal value then never displaces the current best,
// and the first of several equal extremes is returned. With "greater", 3 7 7 gives index 1. An
// empty span gives -1.
template <class T, class Better>
int Index_Of_Extreme(std::span<const T> v, Better better) {
  if (v.empty()) return -1;
  int best = 0;
  for (std::size_t i = 1; i < v.size(); ++i)
    if (better(v[i], v[best])) best = static_cast<int>(i);
  return best;
}

// Bisection in an ascending table, answering with a 0-based index. Strictly inside the table it is
// the i with x[i] < v <= x[i+1], so an exact interior match yields the index before it: in 1 3 5,
// v = 3 gives 0 and v = 4 gives 1. Values at or beyond an end give that end's index, and an empty
// table gives -1.
template <class T>
int Locate_Sorted(std::span<const T> x, int n, T v) {
  n = Limit_Count(n, x.size());
  if (n <= 0) return -1;
  if (v <= x[0]) return 0;
  if (v >= x[n - 1]) return n - 1;
  // Here x[0] < v < x[n-1]; with 1-based positions lo, hi the loop keeps x(lo) < v <= x(hi).
  int lo = 0;
  // hi starts one past the last position, but mid stays within 1..n, so x[mid - 1] is always a
  // valid element.
  int hi = n + 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x[mid - 1] >= v) hi = mid;
    else lo = mid;
  }
  // lo is at least 1 here because x[0] < v, so the 0-based result cannot be negative.
  return lo - 1;
}

bool Metric_Sizes_Agree(std::size_t n, const Matrix<float>& g) {
  return g.rows == static_cast<int>(n) && g.cols == static_cast<int>(n);
}

// u.(G.v), with G.v accumulated column by column.
template <class U, class V>
float Metric_Product(std::span<const U> u, std::span<const V> v, const Matrix<float>& g) {
  // The length comes from v alone, while u and g are indexed up to it unchecked; callers must
  // compare the sizes first. Integer components are converted before multiplying, so the products
  // are formed in float and cannot overflow int.
  const int n = static_cast<int>(v.size());
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    float w = 0.0f;
    for (int j = 0; j < n; ++j) w += g(i, j) * static_cast<float>(v[j]);
    sum += static_cast<float>(u[i]) * w;
  }
  return sum;
}

// Fixed-size counterpart of Metric_Product; the array types settle the dimensions, so its callers
// need no size test.
template <class U, class V>
float Metric_Product3(const std::array<U, 3>& u, const std::array<V, 3>& v, const Mat3f& g) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float w =
        g[i][0] * static_cast<float>(v[0]) + g[i][1] * static_cast<float>(v[1]) + g[i][2] * static_cast<float>(v[2]);
    sum += static_cast<float>(u[i]) * w;
  }
  return sum;
}

// Turns a squared length into a length. A negative square sets the error state and gives 0,
// whereas a square of exactly 0 gives 0 with no error, so only the error state tells the two
// apart.
float Checked_Root(float q, const char* routine) {
  if (q < 0.0f) {
    Set_Math_Error(std::string(" ") + routine + ": the metric is not positive definite");
    return 0.0f;
  }
  return std::sqrt(q);
}

// The result is always n x n, whatever the shape of a; positions that a does not cover stay zero.
// The lower part of (1 2; 3 4) with n = 3 is (1 0 0; 3 4 0; 0 0 0). The diagonal belongs to both
// the lower and the upper part.
template <class T>
Matrix<T> Triangular_Part(const Matrix<T>& a, int n, bool lower) {
  if (n <= 0) return Matrix<T>();
  Matrix<T> out(n, n, T{});
  const int m = std::min({n, a.rows, a.cols});
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < m; ++j)
      if (lower ? j <= i : i <= j) out(i, j) = a(i, j);
  return out;
}

// A matrix that is not square is summed along its shorter dimension, and an empty one gives zero.
template <class T>
T Trace_Of(const Matrix<T>& a) {
  T sum{};
  const int m = std::min(a.rows, a.cols);
  for (int i = 0; i < m; ++i) sum += a(i, i);
  return sum;
}

// Blank-padded text order: the shorter text compares as if filled with blanks.
int Compare_Padded(const std::string& a, const std::string& b) {
  // "ab" and "ab  " compare equal. Bytes are compared as unsigned, so those above 127 sort after
  // ASCII whether or not plain char is signed.
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

}  // namespace

float Safe_Vector_Norm(int n, std::span<const float> x) {
  // Elements are split into small, intermediate and large; the small and large sums are
  // kept scaled by their largest element so that no square over- or underflows.
  constexpr float rdwarf = 3.834e-20f;
  constexpr float rgiant = 1.304e19f;
  n = Limit_Count(n, x.size());
  if (n == 0) return 0.0f;
  float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, x1max = 0.0f, x3max = 0.0f;
  // Dividing by n keeps the whole sum of intermediate squares in range, not just each square: n
  // terms below (rgiant/n)^2 add up to less than rgiant^2/n.
  const float agiant = rgiant / static_cast<float>(n);
  for (int i = 0; i < n; ++i) {
    const float a = std::fabs(x[i]);
    if (a > rdwarf && a < agiant) {
      s2 += a * a;
    } else if (a > rdwarf) {
      // A new largest element rescales the sum gathered so far. For 3e30 then 4e30, s1 goes from 1
      // to 1 + 0.75^2 = 1.5625, and the norm is 4e30 * 1.25 = 5e30, although neither square fits
      // in a float.
      if (a > x1max) {
        const float r = x1max / a;
        s1 = 1.0f + s1 * r * r;
        x1max = a;
      } else {
        const float r = a / x1max;
        s1 += r * r;
      }
    } else if (a > x3max) {
      const float r = x3max / a;
      s3 = 1.0f + s3 * r * r;
      // Zeros must be skipped below: while x3max is still 0 they would divide 0 by 0.
      x3max = a;
    } else if (a != 0.0f) {
      const float r = a / x3max;
      s3 += r * r;
    }
  }
  // With large elements present the small ones are too tiny to matter and s3 is dropped. s2 is
  // divided by x1max twice because x1max squared could overflow.
  if (s1 != 0.0f) return x1max * std::sqrt(s1 + (s2 / x1max) / x1max);
  if (s2 != 0.0f) {
    // Both branches compute s2 + x3max^2 * s3, factoring out the larger of s2 and x3max so that
    // the tiny square is never formed on its own.
    if (s2 >= x3max) return std::sqrt(s2 * (1.0f + (x3max / s2) * (x3max * s3)));
    return std::sqrt(x3max * ((s2 / x3max) + (x3max * s3)));
  }
  return x3max * std::sqrt(s3);
}

int Index_Of_Maximum_Integer(std::span<const int> v) {
  return Index_Of_Extreme(v, [](int a, int b) { return a > b; });
}
int Index_Of_Maximum_Real(std::span<const float> v) {
  return Index_Of_Extreme(v, [](float a, float b) { return a > b; });
}
int Index_Of_Minimum_Integer(std::span<const int> v) {
  return Index_Of_Extreme(v, [](int a, int b) { return a < b; });
}
int Index_Of_Minimum_Real(std::span<const float> v) {
  return Index_Of_Extreme(v, [](float a, float b) { return a < b; });
}

int Locate_In_Sorted_Array(std::span<const float> x, int n, float v) { return Locate_Sorted(x, n, v); }
int Locate_In_Sorted_Array_Whole(std::span<const float> x, float v) {
  return Locate_Sorted(x, static_cast<int>(x.size()), v);
}
int Locate_In_Sorted_Integer_Array(std::span<const int> x, int n, int v) { return Locate_Sorted(x, n, v); }
int Locate_In_Sorted_Integer_Array_Whole(std::span<const int> x, int v) {
  return Locate_Sorted(x, static_cast<int>(x.size()), v);
}

std::vector<float> Reduce_Vector_Modulo_One(std::span<const float> x) {
  std::vector<float> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = Modulo_One(x[i]);
  return y;
}

// Square root of v.G.v. The metric routines set the error state but do not reset it, so a caller
// that tests it afterwards must clear it beforehand.
float Metric_Length(std::span<const float> v, const Matrix<float>& g) {
  if (!Metric_Sizes_Agree(v.size(), g)) {
    Set_Math_Error(" Metric_Length: dimensions of vector and metric matrix are not compatible");
    return 0.0f;
  }
  return Checked_Root(Metric_Product(v, v, g), "Metric_Length");
}

float Metric_Length_Integer(std::span<const int> h, const Matrix<float>& g) {
  if (!Metric_Sizes_Agree(h.size(), g)) {
    Set_Math_Error(" Metric_Length_Integer: dimensions of vector and metric matrix are not compatible");
    return 0.0f;
  }
  return Checked_Root(Metric_Product(h, h, g), "Metric_Length_Integer");
}

// Unlike the lengths, a negative result is legitimate here and is returned without any error.
float Metric_Scalar_Product(std::span<const float> u, std::span<const float> v, const Matrix<float>& g) {
  if (u.size() != v.size() || !Metric_Sizes_Agree(v.size(), g)) {
    Set_Math_Error(" Metric_Scalar_Product: dimensions of vectors and metric matrix are not compatible");
    return 0.0f;
  }
  return Metric_Product(u, v, g);
}

float Metric_Scalar_Product_Integer(std::span<const int> u, std::span<const int> v, const Matrix<float>& g) {
  if (u.size() != v.size() || !Metric_Sizes_Agree(v.size(), g)) {
    Set_Math_Error(" Metric_Scalar_Product_Integer: dimensions of vectors and metric matrix are not compatible");
    return 0.0f;
  }
  return Metric_Product(u, v, g);
}

float Metric_Length(const Vec3f& v, const Mat3f& g) { return Checked_Root(Metric_Product3(v, v, g), "Metric_Length"); }
float Metric_Length_Integer(const Vec3i& h, const Mat3f& g) {
  return Checked_Root(Metric_Product3(h, h, g), "Metric_Length_Integer");
}
float Metric_Scalar_Product(const Vec3f& u, const Vec3f& v, const Mat3f& g) { return Metric_Product3(u, v, g); }
float Metric_Scalar_Product_Integer(const Vec3i& u, const Vec3i& v, const Mat3f& g) { return Metric_Product3(u, v, g); }

Matrix<int> Lower_Triangular_Integer(const Matrix<int>& a, int n) { return Triangular_Part(a, n, true); }
Matrix<float> Lower_Triangular_Real(const Matrix<float>& a, int n) { return Triangular_Part(a, n, true); }
Matrix<int> Upper_Triangular_Integer(const Matrix<int>& a, int n) { return Triangular_Part(a, n, false); }
Matrix<float> Upper_Triangular_Real(const Matrix<float>& a, int n) { return Triangular_Part(a, n, false); }

int Trace_Integer_Matrix(const Matrix<int>& a) { return Trace_Of(a); }
int Trace_Integer_Matrix(const Mat3i& a) { return a[0][0] + a[1][1] + a[2][2]; }
float Trace_Real_Matrix(const Matrix<float>& a) { return Trace_Of(a); }
float Trace_Real_Matrix(const Mat3f& a) { return a[0][0] + a[1][1] + a[2][2]; }
std::complex<float> Trace_Complex_Matrix(const Matrix<std::complex<float>>& a) { return Trace_Of(a); }

// Finds the median by repeated partitioning, narrowing lo..hi around the middle instead of sorting
// fully. The elements of xs are reordered: 5 1 4 2 3 is left as 2 1 3 4 5 and gives 3. Callers
// that need the original order must pass a copy.
void Compute_Median(std::span<float> xs, int n, float& xmed) {
  n = Limit_Count(n, xs.size());
  auto x = [xs](int i) -> float& { return xs[i - 1]; };  // 1-based
  if (n < 1) {
    xmed = 0.0f;
    return;
  }
  if (n == 1) {
    xmed = x(1);
    return;
  }
  if (n == 2) {
    xmed = (x(1) + x(2)) / 2.0f;
    return;
  }
  // For even n the middle positions are h and h1 (3 and 4 for n = 6); for odd n the middle is h1
  // alone (3 for n = 5).
  const int h = n / 2;
  const int h1 = h + 1;
  const bool even = n % 2 == 0;
  int lo = 1;
  int hi = n;
  do {
    // Median-of-three key, partitioned Hoare-style until the middle is isolated.
    const float xlo = std::min(x(lo), x(hi));
    const float xhi = std::max(x(lo), x(hi));
    const float key = std::clamp(x((lo + hi) / 2), xlo, xhi);
    // The scans need no bounds test: the key lies between the two end values, so each first scan
    // meets a stopping element, and after an exchange the swapped elements stop the later ones.
    int i = lo;
    int j = hi;
    while (true) {
      while (x(i) < key) ++i;
      while (x(j) > key) --j;
      if (i < j) {
        std::swap(x(i), x(j));
        ++i;
        --j;
        if (i > j) break;
      } else {
        break;
      }
    }
    if (even) {
      if (j == h && i == h1) {
        // Every element of x(1..j) is below every element of x(i..n): the two middle values
        // are the largest of the lower part and the smallest of the upper part.
        float below = x(1);
        for (int k = lo; k <= j; ++k) below = std::max(below, x(k));
        float above = x(n);
        for (int k = i; k <= hi; ++k) above = std::min(above, x(k));
        xmed = (below + above) / 2.0f;
        return;
      }
      // Keep only the side that still holds a middle position. When the scans meet on one element
      // it is already in its final place, so the range may be cut exactly at h or h1.
      if (j < h) lo = i;
      if (i > h1) hi = j;
      if (i == j) {
        if (i == h) lo = h;
        if (j == h1) hi = h1;
      }
    } else {
      if (j < h1) lo = i;
      if (i > h1) hi = j;
      if (i == j && i == h1) {
        xmed = key;
        return;
      }
    }
  } while (lo < hi - 1);
  // For even n the range has shrunk to h..h1, and the order of the two does not affect their mean.
  // For odd n the last two candidates must be put in order before x(h1) is read.
  if (even) {
    xmed = (x(h) + x(h1)) / 2.0f;
  } else {
    if (x(lo) > x(hi)) std::swap(x(lo), x(hi));
    xmed = x(h1);
  }
}

// Gauss-Jordan inversion of the leading n x n block without a second matrix; elements outside the
// block are not touched. If a singular matrix is reported, a is left partly transformed, so a
// caller that still needs the input must keep a copy.
void Invert_Matrix_In_Place(Matrix<float>& a, int n) {
  if (n <= 0) return;
  if (n > a.rows || n > a.cols) {
    Set_Math_Error(" Invert_Matrix_In_Place: the order exceeds the dimensions of the matrix");
    return;
  }
  std::vector<int> prow(n);
  std::vector<int> pcol(n);
  for (int k = 0; k < n; ++k) {
    // Full pivoting; ">=" lets the last of equal magnitudes win.
    float big = 0.0f;
    int r = k;
    int c = k;
    for (int i = k; i < n; ++i)
      for (int j = k; j < n; ++j)
        if (std::fabs(a(i, j)) >= big) {
          big = std::fabs(a(i, j));
          r = i;
          c = j;
        }
    prow[k] = r;
    pcol[k] = c;
    // Only a pivot of exactly zero or a non-finite one is rejected; there is no tolerance for
    // nearly singular matrices.
    if (big == 0.0f || !std::isfinite(big)) {
      Set_Math_Error(" Invert_Matrix_In_Place: singular matrix");
      return;
    }
    // Exchanges with a change of sign are rotations by 90 degrees: undone at the end by the
    // opposite exchange on the transposed side.
    if (r != k)
      for (int j = 0; j < n; ++j) {
        const float t = a(k, j);
        a(k, j) = a(r, j);
        a(r, j) = -t;
      }
    if (c != k)
      for (int i = 0; i < n; ++i) {
        const float t = a(i, k);
        a(i, k) = a(i, c);
        a(i, c) = -t;
      }
    // The order of these steps matters. The pivot column is divided by -p first to give the row
    // multipliers, the other rows are updated while the pivot row is still undivided, and only
    // then are that row and the pivot replaced. For (4 2; 1 1) the first step leaves (0.25 0.5;
    // -0.25 0.5), the second the inverse (0.5 -1; -0.5 2).
    const float p = a(k, k);
    for (int i = 0; i < n; ++i)
      if (i != k) a(i, k) /= -p;
    for (int i = 0; i < n; ++i) {
      if (i == k) continue;
      const float f = a(i, k);
      for (int j = 0; j < n; ++j)
        if (j != k) a(i, j) += f * a(k, j);
    }
    for (int j = 0; j < n; ++j)
      if (j != k) a(k, j) /= p;
    a(k, k) = 1.0f / p;
  }
  // Exchanges are undone last to first. The final step had a single candidate as pivot and
  // exchanged nothing, so the loop starts at n - 2. A row exchange is undone on columns and a
  // column exchange on rows.
  for (int k = n - 2; k >= 0; --k) {
    const int r = prow[k];
    const int c = pcol[k];
    if (r > k)
      for (int i = 0; i < n; ++i) {
        const float t = a(i, k);
        a(i, k) = -a(i, r);
        a(i, r) = t;
      }
    if (c > k)
      for (int j = 0; j < n; ++j) {
        const float t = a(k, j);
        a(k, j) = -a(c, j);
        a(c, j) = t;
      }
  }
}

// One Hoare partition step around the first string. Afterwards the elements before marker are not
// above the pivot and those from marker on are not below it: "b" "c" "a" becomes "a" "c" "b" with
// marker 1. marker can equal the size, as for a single string, leaving the second part empty.
void Partition_String_Array(std::span<std::string> s, int& marker) {
  const int n = static_cast<int>(s.size());
  if (n == 0) {
    marker = 0;
    return;
  }
  auto at = [s](int i) -> std::string& { return s[i - 1]; };  // 1-based
  // The pivot is copied because the first exchange may move s[0].
  const std::string pivot = s[0];
  int i = 0;
  int j = n + 1;
  while (true) {
    // The pivot itself stops both scans on the first round, and exchanged elements stop them
    // later, so neither index leaves 1..n.
    do --j;
    while (Compare_Padded(at(j), pivot) > 0);
    do ++i;
    while (Compare_Padded(at(i), pivot) < 0);
    if (i < j) {
      std::swap(at(i), at(j));
      continue;
    }
    // When the scans meet, that element equals the pivot and is counted in the first part.
    marker = (i == j ? i + 1 : i) - 1;  // back to 0-based
    return;
  }
}

}  // namespace quellix::math
