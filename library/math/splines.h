// Cubic splines through tabulated single-precision data, a first derivative by centred
// spline differences, and a seven-point binomial smoothing filter.
//
// Abscissae must be strictly increasing (not tested). A count n is limited to the sizes of
// the arrays given; tables too short for a routine leave its outputs as stated per routine.
#pragma once

#include <span>
#include <vector>

namespace quellix::math {

// An end slope above this makes that end natural (zero second derivative).
inline constexpr float Spline_Natural_Slope = 1.0e30f;

// Second derivatives y2 of the cubic spline through (x, y) with end slopes yp1 and ypn
// (n = 1 gives y2 = 0; n <= 0 does nothing).
void Setup_Spline(std::span<const float> x, std::span<const float> y, int n, float yp1, float ypn, std::span<float> y2);

// The same with each end slope equal to the slope of its end secant.
void Setup_Spline_Secant_Ends(std::span<const float> x, std::span<const float> y, int n, std::span<float> y2);

// Value y of the spline (xa, ya, y2a) at x; outside the table the end cubics extrapolate.
// One point gives its ordinate, none gives 0.
void Interpolate_Spline(std::span<const float> xa, std::span<const float> ya, std::span<const float> y2a, int n,
                        float x, float& y);

// d[i] = (S(x[i] + h/2) - S(x[i] - h/2))/h with h the step to the next abscissa (the last
// point reuses the step before it). One point gives d = 0.
void Derivative_By_Spline(std::span<const float> x, std::span<const float> y, int n, std::span<const float> y2,
                          std::span<float> d);

// `passes` passes of the seven-point filter (weights 1, 5, 10, 0, 10, 5, 1, renormalised
// near the ends), in place, or into out (grown to n when shorter) with y unchanged.
// Fewer than 6 points are not smoothed: out, when given, receives y as it is.
void Smooth_Profile(std::span<float> y, int n, int passes, std::vector<float>* out = nullptr);

}  // namespace quellix::math
