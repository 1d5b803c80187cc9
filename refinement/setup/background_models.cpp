// Background models of a pattern: analytic forms and interpolations between background points.
#include "setup/background_models.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "math/splines.h"
#include "patterns/pattern_text.h"
#include "math/trigonometry.h"

namespace tarnvale {

namespace {

// 4 pi as the Debye-like sum writes it.
constexpr float Four_Pi = 12.566371f;

// Segments shorter than this between background points are flat.
constexpr float Flat_Segment = 1.0e-4f;

// Index (0-based) of the data point where the interpolation starts: the last point at or below
// p (the first point when none is), or for equally spaced data the point nearest to p.
std::size_t First_Interpolated_Point(float p, std::span<const float> x, bool constant_step, float step) {
  const std::size_t n = x.size();
  long c = 1;  // 1-based
  if (constant_step && step > 0.0f) {
    // The 1.5 is 1 for counting from one and 0.5 for rounding: with x[0] 10, step 0.5 and p 11.2
    // the value 3.9 becomes 3, the point at 11.0.
    c = quellix::patterns::Int_Part((p - x[0]) / step + 1.5f);  // saturates: a far point clamps below
  } else {
    // The number of points at or below p is also the 1-based index of the last of them; 0 is
    // raised to 1 by the clamp, which needs n of at least 1.
    c = static_cast<long>(std::upper_bound(x.begin(), x.end(), p) - x.begin());
  }
  c = std::clamp(c, 1L, static_cast<long>(n));
  return static_cast<std::size_t>(c - 1);
}

}  // namespace

float Background_Polynomial(float x, float origin, std::span<const float> b) {
  const float g = x / origin - 1.0f;
  float value = 0.0f;
  // Horner's scheme for powers 0 to 8 of g; b[9] to b[11] then multiply 1/x, 1/x² and 1/x³. Both x
  // and origin must be nonzero.
  for (int j = 8; j >= 0; --j) value = value * g + b[j];
  const float inv = 1.0f / x;
  return value + inv * (b[9] + inv * (b[10] + inv * b[11]));
}

float Background_Debye_Sum(float x, float lambda, std::span<const float> bc, std::span<const float> d) {
  const float q = Four_Pi * quellix::math::Sin_Deg(0.5f * x) / lambda;
  float value = 0.0f;
  for (std::size_t k = 0; k < 6; ++k) {
    const float t = q * d[k];
    // sin(t)/t tends to 1 as t goes to 0, so the term becomes bc[k] there and a distance of 0 does
    // not divide by zero.
    value += std::fabs(t) < 1.0e-4f ? bc[k] : bc[k] * std::sin(t) / t;
  }
  return value;
}

float Background_Cosine_Series(float x, float c, std::span<const float> b) {
  float value = b[0];
  // The angle is in degrees: with c 2 and x 30, the term j = 1 is b[1] cos 60, half of b[1].
  for (int j = 1; j <= 17; ++j) value += b[j] * quellix::math::Cos_Deg(static_cast<float>(j) * c * x);
  return value;
}

float Background_Chebyshev_Series(float x, float x_min, float x_max, std::span<const float> b) {
  const float width = x_max - x_min;
  // Maps x_min to -1 and x_max to 1: for 10 to 110, x = 85 gives 0.5. A range of no width gives 0.
  float t = width != 0.0f ? 2.0f * (x - 0.5f * (x_max + x_min)) / width : 0.0f;
  // Outside -1 to 1 the high-order polynomials grow steeply, so x beyond the range takes the value
  // at its end.
  t = std::clamp(t, -1.0f, 1.0f);
  // T_j(t) = cos(j arccos t) by the three-term recurrence.
  const double td = t;
  double t_prev = 1.0, t_cur = td;
  double value = b[0];
  for (int j = 1; j <= 23; ++j) {
    value += static_cast<double>(b[j]) * t_cur;
    // For t = 0.5 the first step gives 2 × 0.5 × 0.5 - 1 = -0.5, which is cos 120.
    const double t_next = 2.0 * td * t_cur - t_prev;
    t_prev = t_cur;
    t_cur = t_next;
  }
  return static_cast<float>(value);
}

void Interpolate_Background_Linear(const Background_Points& points, std::span<const float> x, bool constant_step,
                                   float step, std::span<float> b) {
  const std::size_t n = x.size();
  const std::size_t count = points.position.size();
  if (n == 0 || count == 0) return;
  std::vector<float> p(points.position.begin(), points.position.end());
  std::vector<float> h(points.height.begin(), points.height.begin() + static_cast<std::ptrdiff_t>(count));
  // Holds the last height out to the end of the data. When the last point is already there, this
  // adds a segment of zero width, which Flat_Segment keeps from dividing by zero.
  if (p.back() <= x[n - 1]) {
    p.push_back(x[n - 1]);
    h.push_back(h.back());
  }
  std::size_t start = 0;
  if (p[0] >= x[0]) {
    start = First_Interpolated_Point(p[0], x, constant_step, step);
    for (std::size_t i = 0; i < start; ++i) b[i] = h[0];
  }
  const std::size_t m = p.size();
  std::size_t j = 1;  // upper point of the current segment
  for (std::size_t i = start; i < n; ++i) {
    const float xi = x[i];
    // m is 1 only when the single background point lies beyond the last data point.
    if (m == 1 || xi <= p[0]) {
      b[i] = h[0];
      continue;
    }
    while (j < m - 1 && p[j] <= xi) ++j;
    // j only moves forward, so x and the background positions must both ascend.
    const float dp = p[j] - p[j - 1];
    const float slope = std::fabs(dp) <= Flat_Segment ? 0.0f : (h[j] - h[j - 1]) / dp;
    // Between (10, 100) and (20, 200), xi = 12 gives 100 + 2 × 10 = 120.
    b[i] = h[j - 1] + (xi - p[j - 1]) * slope;
  }
  // The last point takes its neighbour's value in place of the one just interpolated.
  if (n >= 2) b[n - 1] = b[n - 2];
}

void Interpolate_Background_Spline(const Background_Points& points, std::span<const float> x, bool constant_step,
                                   float step, std::span<float> b) {
  const std::size_t n = x.size();
  const std::size_t count = points.position.size();
  // With fewer than three points b is left as it was.
  if (n == 0 || count < 3) return;
  std::vector<float> p(points.position.begin(), points.position.end());
  std::vector<float> h(points.height.begin(), points.height.begin() + static_cast<std::ptrdiff_t>(count));
  // Strict, unlike the linear form: a repeated position would give the spline an interval of zero
  // width.
  if (x[n - 1] > p.back()) {
    p.push_back(x[n - 1]);
    h.push_back(h.back());
  }
  std::size_t start = 0;
  if (x[0] < p[0]) {
    start = First_Interpolated_Point(p[0], x, constant_step, step);
    for (std::size_t i = 0; i < start; ++i) b[i] = h[0];
  }
  const int m = static_cast<int>(p.size());
  std::vector<float> second(p.size());
  // Passed as the slope at both ends to ask for a natural spline, whose second derivative is zero
  // there.
  constexpr float natural = 9.9e32f;
  quellix::math::Setup_Spline(p, h, m, natural, natural, second);
  for (std::size_t i = start; i < n; ++i) {
    // The starting point may lie at or just below the first background point, where the spline
    // would extrapolate.
    if (x[i] <= p[0]) {
      b[i] = h[0];
      continue;
    }
    quellix::math::Interpolate_Spline(p, h, second, m, x[i], b[i]);
  }
}

}  // namespace tarnvale
