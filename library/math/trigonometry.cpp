// Degree trigonometry and plane geometry.
#include "math/trigonometry.h"

#include <algorithm>
#include <cmath>

namespace quellix::math {

namespace {

constexpr double Pi = 3.141592653589793;
constexpr double Half_Pi = 1.5707963267948966;
constexpr float Polar_Threshold = 1.0e-5f;
constexpr float Segment_Threshold = 1.0e-4f;

// Radians of single precision turned into degrees through the double-precision constant.
float To_Degrees(float radians) { return static_cast<float>(static_cast<double>(radians) * Degrees_Per_Radian); }

}  // namespace

float Arccos_Deg(float x) {
  if (std::abs(x) > 1.0f) return x > 0.0f ? 0.0f : 180.0f;
  return To_Degrees(std::acos(x));
}
double Arccos_Deg(double x) {
  if (std::abs(x) > 1.0) return x > 0.0 ? 0.0 : 180.0;
  return std::acos(x) * Degrees_Per_Radian;
}

float Arcsin_Deg(float x) {
  if (std::abs(x) > 1.0f) return x > 0.0f ? 90.0f : -90.0f;
  return To_Degrees(std::asin(x));
}
double Arcsin_Deg(double x) {
  if (std::abs(x) > 1.0) return x > 0.0 ? 90.0 : -90.0;
  return std::asin(x) * Degrees_Per_Radian;
}

float Arctan_Deg(float x) { return To_Degrees(std::atan(x)); }
double Arctan_Deg(double x) { return std::atan(x) * Degrees_Per_Radian; }

float Arctan2_Deg(float y, float x) { return To_Degrees(std::atan2(y, x)); }
double Arctan2_Deg(double y, double x) { return std::atan2(y, x) * Degrees_Per_Radian; }

float Cos_Deg(float angle) { return static_cast<float>(Cos_Deg(static_cast<double>(angle))); }
double Cos_Deg(double angle) { return std::cos(angle * Radians_Per_Degree); }
float Sin_Deg(float angle) { return static_cast<float>(Sin_Deg(static_cast<double>(angle))); }
double Sin_Deg(double angle) { return std::sin(angle * Radians_Per_Degree); }
float Tan_Deg(float angle) { return static_cast<float>(Tan_Deg(static_cast<double>(angle))); }
double Tan_Deg(double angle) { return std::tan(angle * Radians_Per_Degree); }

// The angle is built from the arc tangent of the smaller over the larger magnitude, which
// keeps its argument within [0, 1], then carried into the quadrant of (x, y).
void Polar_Angle(float y, float x, float& angle, std::optional<std::string_view> deg) {
  const float ay = std::abs(y);
  const float ax = std::abs(x);
  if (ax < Polar_Threshold && ay < Polar_Threshold) {
    angle = 0.0f;
    return;
  }
  float f;
  if (ax < Polar_Threshold) {
    f = 1.5707964f;
  } else if (ax > ay) {
    f = std::atan(ay / ax);
    if (x < 0.0f) f = static_cast<float>(Pi - f);
  } else {
    f = static_cast<float>(Half_Pi - std::atan(ax / ay));
    if (x < 0.0f) f = static_cast<float>(Pi - f);
  }
  angle = y < 0.0f ? -f : f;
  if (deg) angle = To_Degrees(angle);
}

void Polar_Angle(double y, double x, double& angle, std::optional<std::string_view> deg) {
  const double threshold = static_cast<double>(Polar_Threshold);
  const double ay = std::abs(y);
  const double ax = std::abs(x);
  if (ax < threshold && ay < threshold) {
    angle = 0.0;
    return;
  }
  double f;
  if (ax < threshold) {
    f = Half_Pi;
  } else if (ax > ay) {
    f = std::atan(ay / ax);
    if (x < 0.0) f = Pi - f;
  } else {
    f = Half_Pi - std::atan(ax / ay);
    if (x < 0.0) f = Pi - f;
  }
  angle = y < 0.0 ? -f : f;
  if (deg) angle *= Degrees_Per_Radian;
}

void Get_Points_On_Segment(const Plane_Point& p1, const Plane_Point& p2, int n, Matrix<float>& points) {
  if (points.rows < 2 || points.cols < n) points = Matrix<float>(2, std::max(n, points.cols));
  std::fill(points.data.begin(), points.data.end(), 0.0f);
  if (n <= 1) return;
  const float x1 = p1[0], y1 = p1[1], x2 = p2[0], y2 = p2[1];
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (d <= Segment_Threshold) return;
  points(0, 0) = x1;
  points(1, 0) = y1;
  points(0, n - 1) = x2;
  points(1, n - 1) = y2;
  if (n == 2) return;

  if (std::abs(dy) <= Segment_Threshold) {
    // Horizontal: the step is accumulated from the previous point.
    const float step = std::abs(dx) / static_cast<float>(n - 1);
    for (int k = 1; k < n - 1; ++k) {
      points(0, k) = x2 > x1 ? points(0, k - 1) + step : points(0, k - 1) - step;
      points(1, k) = y1;
    }
  } else if (std::abs(dx) <= Segment_Threshold) {
    const float step = std::abs(dy) / static_cast<float>(n - 1);
    for (int k = 1; k < n - 1; ++k) {
      points(0, k) = x1;
      points(1, k) = y2 > y1 ? points(1, k - 1) + step : points(1, k - 1) - step;
    }
  } else {
    // General: the point at distance t d from p1 on the line y = y1 + s (x - x1). Its abscissa
    // solves (1 + s^2)(x - x1)^2 = (t d)^2, whose roots x1 -+ t d / sqrt(1 + s^2) are taken
    // directly: expanding the quadratic in single precision cancels badly away from the
    // origin. The root towards p2 is the one kept.
    const double s = static_cast<double>(dy) / dx;
    const double reach = static_cast<double>(d) / std::sqrt(1.0 + s * s);
    for (int k = 1; k < n - 1; ++k) {
      const double t = static_cast<double>(k) / (n - 1);
      const double x = x2 > x1 ? x1 + t * reach : x1 - t * reach;
      points(0, k) = static_cast<float>(x);
      points(1, k) = static_cast<float>(y1 + s * (x - x1));
    }
  }
}

}  // namespace quellix::math
