// Cubic splines, spline derivative and seven-point smoothing.
#include "math/splines.h"

#include <algorithm>

namespace quellix::math {

namespace {

int Limit(int n, std::size_t a, std::size_t b, std::size_t c) {
  return std::clamp(n, 0, static_cast<int>(std::min({a, b, c})));
}

// The tridiagonal system of the spline's second derivatives, solved by one elimination and
// one back substitution (1-based notation). Either end is natural, or clamped to its slope
// (given by value, or the secant's when `secant`).
void Solve_Spline(std::span<const float> xv, std::span<const float> yv, int n, float yp1, float ypn, bool secant,
                  std::span<float> y2v) {
  if (n <= 0) return;
  if (n == 1) {
    y2v[0] = 0.0f;
    return;
  }
  auto x = [xv](int i) { return xv[i - 1]; };
  auto y = [yv](int i) { return yv[i - 1]; };
  auto y2 = [y2v](int i) -> float& { return y2v[i - 1]; };
  std::vector<float> uv(n);
  auto u = [&uv](int i) -> float& { return uv[i - 1]; };
  if (secant) {
    y2(1) = -0.5f;
    u(1) = 0.0f;
  } else if (yp1 > Spline_Natural_Slope) {
    y2(1) = 0.0f;
    u(1) = 0.0f;
  } else {
    y2(1) = -0.5f;
    u(1) = (3.0f / (x(2) - x(1))) * ((y(2) - y(1)) / (x(2) - x(1)) - yp1);
  }
  for (int i = 2; i <= n - 1; ++i) {
    const float sig = (x(i) - x(i - 1)) / (x(i + 1) - x(i - 1));
    const float p = sig * y2(i - 1) + 2.0f;
    y2(i) = (sig - 1.0f) / p;
    u(i) = (6.0f * ((y(i + 1) - y(i)) / (x(i + 1) - x(i)) - (y(i) - y(i - 1)) / (x(i) - x(i - 1))) /
                (x(i + 1) - x(i - 1)) -
            sig * u(i - 1)) /
           p;
  }
  float qn = 0.0f;
  float un = 0.0f;
  if (secant) {
    qn = 0.5f;
  } else if (!(ypn > Spline_Natural_Slope)) {
    qn = 0.5f;
    un = (3.0f / (x(n) - x(n - 1))) * (ypn - (y(n) - y(n - 1)) / (x(n) - x(n - 1)));
  }
  y2(n) = (un - qn * u(n - 1)) / (qn * y2(n - 1) + 1.0f);
  for (int k = n - 1; k >= 1; --k) y2(k) = y2(k) * y2(k + 1) + u(k);
}

// Spline value with bisection over the whole table; n >= 2.
float Spline_At(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n, float x) {
  int klo = 0;
  int khi = n - 1;
  while (khi - klo > 1) {
    const int k = (khi + klo) / 2;
    if (x < xa[k]) khi = k;
    else klo = k;
  }
  const std::size_t lo = klo;
  const std::size_t hi = khi;
  const float h = xa[hi] - xa[lo];
  const float a = (xa[hi] - x) / h;
  const float b = (x - xa[lo]) / h;
  return a * ya[lo] + b * ya[hi] + ((a * a * a - a) * y2a[lo] + (b * b * b - b) * y2a[hi]) * (h * h) / 6.0f;
}

// One pass of the filter from src into dst (both n >= 6 long, distinct).
void Smooth_Once(const float* s, float* t, int n) {
  t[0] = (10.0f * s[1] + 5.0f * s[2] + s[3]) * 0.0625f;
  t[1] = (10.0f * (s[0] + s[2]) + 5.0f * s[3] + s[4]) / 26.0f;
  t[2] = (10.0f * (s[1] + s[3]) + 5.0f * (s[0] + s[4]) + s[5]) / 31.0f;
  for (int i = 3; i <= n - 4; ++i)
    t[i] = (s[i - 3] + s[i + 3] + 5.0f * (s[i - 2] + s[i + 2]) + 10.0f * (s[i - 1] + s[i + 1])) * 0.03125f;
  t[n - 3] = (10.0f * (s[n - 4] + s[n - 2]) + 5.0f * (s[n - 5] + s[n - 1]) + s[n - 6]) / 31.0f;
  t[n - 2] = (10.0f * (s[n - 3] + s[n - 1]) + 5.0f * s[n - 4] + s[n - 5]) / 26.0f;
  t[n - 1] = (10.0f * s[n - 2] + 5.0f * s[n - 3] + s[n - 4]) * 0.0625f;
}

}  // namespace

void Setup_Spline(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn,
                  std::span<float> y2) {
  Solve_Spline(x, y, Limit(n, x.size(), y.size(), y2.size()), yp1, ypn, false, y2);
}

void Setup_Spline_Secant_Ends(std::span<const float> x, std::span<const float> y, int n, std::span<float> y2) {
  Solve_Spline(x, y, Limit(n, x.size(), y.size(), y2.size()), 0.0f, 0.0f, true, y2);
}

void Interpolate_Spline(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n,
                        float x, float& y) {
  n = Limit(n, xa.size(), ya.size(), y2a.size());
  if (n <= 0) {
    y = 0.0f;
  } else if (n == 1) {
    y = ya[0];
  } else {
    y = Spline_At(xa, ya, y2a, n, x);
  }
}

void Derivative_By_Spline(std::span<const float> x, std::span<const float> y, int n, std::span<const float> y2,
                          std::span<float> d) {
  n = std::min(Limit(n, x.size(), y.size(), y2.size()), static_cast<int>(d.size()));
  if (n == 1) d[0] = 0.0f;
  if (n < 2) return;
  for (int i = 0; i < n; ++i) {
    const float h = i < n - 1 ? x[i + 1] - x[i] : x[n - 1] - x[n - 2];
    const float xi = x[i];
    const float up = Spline_At(x, y, y2, n, xi + h / 2.0f);
    const float down = Spline_At(x, y, y2, n, xi - h / 2.0f);
    d[i] = (up - down) / h;
  }
}

void Smooth_Profile(std::span<float> y, int n, int passes, std::vector<float>* out) {
  n = std::clamp(n, 0, static_cast<int>(y.size()));
  if (passes <= 0) return;
  if (out != nullptr && static_cast<int>(out->size()) < n) out->resize(n);
  if (n < 6) {
    if (out != nullptr) std::copy(y.begin(), y.begin() + n, out->begin());
    return;
  }
  // Every pass reads the previous pass's values only, so the new values go to a work array
  // first; with out given, y is read by the first pass and never written.
  std::vector<float> work(n);
  float* dest = out != nullptr ? out->data() : y.data();
  const float* src = y.data();
  for (int p = 0; p < passes; ++p) {
    Smooth_Once(src, work.data(), n);
    std::copy(work.begin(), work.end(), dest);
    src = dest;
  }
}

}  // namespace quellix::math
