// Background models of a pattern: the analytic forms (polynomial, Debye-like sum, cosine and
// Chebyshev series) and the interpolations between background points (linear, cubic spline).
//
// The formulas take their coefficients as spans (B_0 first); the interpolations take the data
// abscissae x(1..n) and the background b(1..n) as 0-based spans of n values.
#pragma once

#include <span>
#include <vector>

namespace tarnvale {

// P12: B_0 + B_1 g + ... + B_8 g^8 + B_9/x + B_10/x^2 + B_11/x^3 with g = x/origin - 1
// (b holds 12 coefficients).
float Background_Polynomial(float x, float origin, std::span<const float> b);

// Debye-like sum over k = 1..6 of Bc_k sin(Q D_k)/(Q D_k), Q = 4 pi sin(x/2)/lambda (x in
// degrees); a term with |Q D_k| < 1e-4 contributes Bc_k.
float Background_Debye_Sum(float x, float lambda, std::span<const float> bc, std::span<const float> d);

// Cosine series B_0 + sum over j = 1..17 of B_j cos(j c x), the cosine in degrees (b holds 18).
float Background_Cosine_Series(float x, float c, std::span<const float> b);

// Chebyshev series B_0 + sum over j = 1..23 of B_j T_j(t), t = 2 (x - mid)/(x_max - x_min) clamped
// to [-1, 1]; a range of zero width takes t = 0 (b holds 24).
float Background_Chebyshev_Series(float x, float x_min, float x_max, std::span<const float> b);

// Background points (P_k, H_k), k = 1..N, as 0-based spans of N values, P increasing.
struct Background_Points {
  std::span<const float> position;
  std::span<const float> height;
};

// Linear interpolation between the points over the data abscissae x(1..n): points up to the
// first background point take H_1, a point (x_max, H_N) is appended when P_N <= x_max, segments
// shorter than 1e-4 are flat, and the last data point takes the value of the one before it.
// With equally spaced data the first point's place is found from x_min and the step.
void Interpolate_Background_Linear(const Background_Points& points, std::span<const float> x, bool constant_step,
                                   float step, std::span<float> b);

// Natural cubic spline through the points (nothing when there are fewer than 3): data points up
// to the first background point take H_1 when x_min < P_1, and (x_max, H_N) is appended when
// x_max > P_N.
void Interpolate_Background_Spline(const Background_Points& points, std::span<const float> x, bool constant_step,
                                   float step, std::span<float> b);

}  // namespace tarnvale
