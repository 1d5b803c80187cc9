// Numerical convolution of two sampled profile functions through the radix-2 FFT, normalised
// to unit area.
#pragma once

#include <functional>
#include <span>
#include <vector>

namespace quellix::fft {

// A uniform grid x_i = x_first + i h, i = 0..n_points-1, h = (x_last - x_first)/(n_points - 1).
struct Sample_Interval_Type {
  int n_points = 0;
  float x_first = 0.0f;
  float x_last = 0.0f;
};

// A profile: value at abscissa x for the parameter vector p (passed on unchanged).
using Profile_Function = std::function<float(float x, std::span<const float> p)>;

// Status codes of the convolutions.
inline constexpr int Convolution_Ok = 0;
inline constexpr int Convolution_Bad_Grid = 1;   // unusable grid: the result is empty
inline constexpr int Convolution_Zero_Area = 2;  // the convolution sums to zero (or is not
                                                 // finite): the values are left unnormalised

// The convolution of f and g on the interval's grid, g's sample of the grid's middle point
// (n_points/2) taken as the origin; n_points must be a power of two from 2 to 2^20.
std::vector<float> Convolve_On_Interval(const Profile_Function& f, std::span<const float> pf, const Profile_Function& g,
                                        std::span<const float> pg, const Sample_Interval_Type& interval,
                                        int* status = nullptr);

// The convolution at n equally spaced abscissae from -t to +t, t = pf[0] range, computed on a
// fine grid of the smallest power of two M >= n (2 <= M <= 2^20) and interpolated when M != n.
// n must be at least 1 and pf must hold at least one value.
std::vector<float> Convolve_Around_Zero(const Profile_Function& f, std::span<const float> pf, const Profile_Function& g,
                                        std::span<const float> pg, float range, int n, int* status = nullptr);

}  // namespace quellix::fft
