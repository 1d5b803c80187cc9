// Comparisons within the module's tolerance.
#include "math/comparisons.h"

#include <algorithm>
#include <cmath>

#include "math/math_state.h"

namespace quellix::math {

namespace {

// The count limited to what both arrays hold.
int Common_Count(int n, std::size_t size_u, std::size_t size_v) {
  // A negative n becomes 0, so the loops that use the result do not run. A count of 5 over spans
  // of 3 and 4 elements becomes 3.
  return std::clamp(n, 0, static_cast<int>(std::min(size_u, size_v)));
}

// The order of the leading block both matrices hold.
template <class T>
int Common_Order(int n, const Matrix<T>& a, const Matrix<T>& b) {
  // Taking the smallest of all four dimensions keeps a(i, j) and b(i, j) in range for non-square
  // matrices too: n = 4 on a 3 x 5 and a 4 x 4 matrix gives 3.
  return std::clamp(n, 0, std::min({a.rows, a.cols, b.rows, b.cols}));
}

// "Not above the tolerance", written so that a NaN difference fails.
bool Within(double difference) { return difference <= static_cast<double>(Math_Tolerance); }
bool Within(float difference) { return difference <= Math_Tolerance; }

// Two components near 3e38 have a modulus beyond the single-precision range; in double it stays
// finite.
double Modulus(std::complex<float> z) {
  return std::hypot(static_cast<double>(z.real()), static_cast<double>(z.imag()));
}

template <class T>
bool Equal_Within(T a, T b) {
  // Infinities of the same sign differ by NaN, so they do not compare equal here.
  return Within(std::abs(a - b));
}

// Index of the first element the predicate accepts, or -1 if there is none. The predicate lets
// integers be tested exactly and reals against the tolerance. n must already be limited to the
// size of u.
template <class T, class Nonzero>
int First_Nonzero(std::span<const T> u, int n, Nonzero nonzero) {
  for (int i = 0; i < n; ++i)
    if (nonzero(u[i])) return i;
  return -1;
}

}  // namespace

bool Is_Zero(float x) { return Within(std::abs(x)); }

bool Is_Zero_Complex(std::complex<float> z) { return Within(Modulus(z)); }

bool Is_Integer(float x) {
  // Outside [-2^31, 2^31) the nearest 32-bit integer does not exist; NaN fails here too.
  if (!(x >= -2147483648.0f && x < 2147483648.0f)) return false;
  // The nearest integer, halves away from zero, as lround gives it: in double precision
  // x +- 1/2 is exact wherever its whole part can change, so truncating it rounds x.
  const long nearest = static_cast<long>(static_cast<double>(x) + (x < 0.0f ? -0.5 : 0.5));
  // For x = -2.5 nearest is -3 and the difference 0.5. From |x| = 2^23 on a float has no
  // fractional part, so the difference is exactly 0.
  return Within(std::abs(static_cast<float>(nearest) - x));
}

bool Is_Integer_Vector(std::span<const float> v) {
  return std::all_of(v.begin(), v.end(), [](float x) { return Is_Integer(x); });
}

bool Is_Integer_Matrix(const Matrix<float>& a) { return Is_Integer_Vector(a.data); }

bool Is_Integer_Matrix(const Mat3f& a) {
  return std::all_of(a.begin(), a.end(), [](const Vec3f& row) { return Is_Integer_Vector(row); });
}

bool Equal_Integer_Vectors(std::span<const int> u, std::span<const int> v, int n) {
  n = Common_Count(n, u.size(), v.size());
  // This form of std::equal takes no end for v, so n must be limited to both sizes first.
  return std::equal(u.begin(), u.begin() + n, v.begin());
}

bool Equal_Real_Vectors(std::span<const float> u, std::span<const float> v, int n) {
  n = Common_Count(n, u.size(), v.size());
  for (int i = 0; i < n; ++i)
    if (!Equal_Within(u[i], v[i])) return false;
  return true;
}

bool Equal_Integer_Matrices(const Matrix<int>& a, const Matrix<int>& b, int n) {
  // Differing shapes are not a mismatch in themselves: a 3 x 3 and a 2 x 2 matrix with n = 3 are
  // compared on their 2 x 2 block only.
  n = Common_Order(n, a, b);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (a(i, j) != b(i, j)) return false;
  return true;
}

bool Equal_Integer_Matrices(const Mat3i& a, const Mat3i& b, int n) {
  n = std::clamp(n, 0, 3);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (a[i][j] != b[i][j]) return false;
  return true;
}

bool Equal_Real_Matrices(const Matrix<float>& a, const Matrix<float>& b, int n) {
  n = Common_Order(n, a, b);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (!Equal_Within(a(i, j), b(i, j))) return false;
  return true;
}

bool Equal_Real_Matrices(const Mat3f& a, const Mat3f& b, int n) {
  n = std::clamp(n, 0, 3);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      if (!Equal_Within(a[i][j], b[i][j])) return false;
  return true;
}

// The ratio scales v onto u (the test is one-sided): a zero of v facing a non-zero of u fails.
bool Proportional_Integer_Vectors(std::span<const int> u, std::span<const int> v, int n) {
  n = Common_Count(n, u.size(), v.size());
  const auto nonzero = [](int x) { return x != 0; };
  const int p = First_Nonzero(u, n, nonzero);
  // This also rejects a zero vector against a non-zero one, since -1 then meets a valid index.
  if (p != First_Nonzero(v, n, nonzero)) return false;
  if (p < 0) return true;
  // v[p] is non-zero because p is also the first non-zero position of v. For u = (0, 1, 2) and v =
  // (0, 2, 4), p = 1 and r = 0.5, and every difference is 0.
  const float r = static_cast<float>(u[p]) / static_cast<float>(v[p]);
  for (int i = 0; i < n; ++i) {
    const float ui = static_cast<float>(u[i]);
    const float vi = static_cast<float>(v[i]);
    if (!Within(std::abs(ui - r * vi))) return false;
  }
  return true;
}

bool Proportional_Real_Vectors(std::span<const float> u, std::span<const float> v, int n) {
  n = Common_Count(n, u.size(), v.size());
  // A NaN counts as non-zero here; the difference it leads to is NaN as well and fails the test
  // below.
  const auto nonzero = [](float x) { return !Is_Zero(x); };
  const int p = First_Nonzero(u, n, nonzero);
  if (p != First_Nonzero(v, n, nonzero)) return false;
  if (p < 0) return true;
  const float r = u[p] / v[p];
  // Elements before p are tested too: they are within the tolerance but need not be 0, and a large
  // r can lift r * v[i] above it.
  for (int i = 0; i < n; ++i)
    if (!Within(std::abs(u[i] - r * v[i]))) return false;
  return true;
}

bool Proportional_Complex_Vectors(std::span<const std::complex<float>> u, std::span<const std::complex<float>> v,
                                  int n) {
  n = Common_Count(n, u.size(), v.size());
  const auto nonzero = [](std::complex<float> z) { return !Is_Zero_Complex(z); };
  const int p = First_Nonzero(u, n, nonzero);
  if (p != First_Nonzero(v, n, nonzero)) return false;
  if (p < 0) return true;
  // r is complex, so vectors that differ by a phase factor are proportional: u = i v gives r = i.
  const std::complex<float> r = u[p] / v[p];
  for (int i = 0; i < n; ++i)
    if (!Within(Modulus(u[i] - r * v[i]))) return false;
  return true;
}

namespace {

template <class T>
bool Within_Limits(int n, const Matrix<T>& limits, std::span<const T> v) {
  n = std::clamp(n, 0, std::min(limits.cols, static_cast<int>(v.size())));
  // Tested before the row count, so an empty request passes even with a table that has no rows.
  if (n == 0) return true;
  if (limits.rows < 2) return false;  // no bounds to hold the values against
  for (int i = 0; i < n; ++i) {
    const T x = v[i];
    // Written as a negated conjunction so that a NaN value or bound fails. Both bounds are
    // inclusive, and a lower bound above its upper one admits no value.
    if (!(limits(0, i) <= x && x <= limits(1, i))) return false;
  }
  return true;
}

}  // namespace

bool Values_Within_Limits(int n, const Matrix<float>& limits, std::span<const float> v) {
  return Within_Limits(n, limits, v);
}

bool Values_Within_Limits_Integer(int n, const Matrix<int>& limits, std::span<const int> v) {
  return Within_Limits(n, limits, v);
}

bool Values_Within_Limits_Dp(int n, const Matrix<double>& limits, std::span<const double> v) {
  return Within_Limits(n, limits, v);
}

}  // namespace quellix::math
