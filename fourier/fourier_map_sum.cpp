// The map as the Fourier sum of its coefficients, at any point: its value, gradient and Hessian,
// and the extremum of the sum near an extremum of its spline, where the peaks are placed and
// valued; the grid the peaks are searched on.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "fourier_linear3.h"
#include "fourier_state.h"

namespace fourier {

namespace {

constexpr double Two_Pi = 6.283185307179586;

// exp(-2 pi i h x) for h from 0 to `last`, by repeated multiplication in double precision.
void Phase_Powers(double x, int last, std::vector<double>& re, std::vector<double>& im) {
  re.resize(static_cast<std::size_t>(last) + 1);
  im.resize(static_cast<std::size_t>(last) + 1);
  const double c = std::cos(Two_Pi * x), s = -std::sin(Two_Pi * x);
  double r = 1, i = 0;
  for (int h = 0; h <= last; ++h) {
    re[h] = r, im[h] = i;
    const double next = r * c - i * s;
    i = r * s + i * c;
    r = next;
  }
}

using Doubles = double __attribute__((vector_size(2 * sizeof(double))));

// The two values from p on, as a vector.
Doubles Two_At(const double* p) {
  Doubles v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

Map_Sum Map_Sum_Of(const std::vector<std::complex<float>>& half, const std::array<int, 3>& n) {
  const auto& f = Fourier;
  Map_Sum sum;
  const int half_x = n[0] / 2 + 1;
  // The terms of each row (k, l), from h = 0 to the last h it holds, the conjugate half counted
  // by doubling the terms of h > 0 (h = n[0]/2, its own mate, only when the grid holds it once).
  for (int l = 0; l < n[2]; ++l)
    for (int k = 0; k < n[1]; ++k) {
      const std::complex<float>* row = half.data() + static_cast<std::size_t>(half_x) * (k + std::size_t{1} * n[1] * l);
      int last = -1;
      for (int h = 0; h < half_x; ++h)
        if (row[h] != std::complex<float>(0, 0)) last = h;
      if (last < 0) continue;
      Map_Sum_Row r;
      r.k = k <= n[1] / 2 ? k : k - n[1];
      r.l = l <= n[2] / 2 ? l : l - n[2];
      r.first = sum.re.size();
      r.count = last + 1;
      for (int h = 0; h <= last; ++h) {
        const double weight = h == 0 || 2 * h == n[0] ? 1.0 : 2.0;
        sum.re.push_back(weight * row[h].real());
        sum.im.push_back(weight * row[h].imag());
        if (row[h] != std::complex<float>(0, 0)) ++sum.terms;
      }
      sum.h_last = std::max(sum.h_last, last);
      sum.k_extent = std::max(sum.k_extent, std::abs(r.k));
      sum.l_extent = std::max(sum.l_extent, std::abs(r.l));
      sum.rows.push_back(r);
    }
  sum.constant = f.F000_Value * (1.0 / f.Fourier_Cell.Volume);
  sum.scale = f.Map_Scale;
  return sum;
}

Spline_Point Map_Sum_At(const Map_Sum& sum, const std::array<double, 3>& x) {
  // Each row sums c_h exp(-2 pi i h x) with the weights 1, h and h^2 (its value, its derivative
  // by x and its second derivative, to a factor), then turns by exp(-2 pi i (k y + l z)).
  thread_local std::vector<double> ex_re, ex_im, ey_re, ey_im, ez_re, ez_im;
  Phase_Powers(x[0], sum.h_last, ex_re, ex_im);
  Phase_Powers(x[1], sum.k_extent, ey_re, ey_im);
  Phase_Powers(x[2], sum.l_extent, ez_re, ez_im);
  double v = 0, g[3] = {}, H[3][3] = {};
  for (const Map_Sum_Row& r : sum.rows) {
    const double* cr = sum.re.data() + r.first;
    const double* ci = sum.im.data() + r.first;
    // Two terms at a time, the even and the odd h in the two lanes of a vector, summed apart and then
    // added.
    Doubles s0r2 = {0, 0}, s0i2 = {0, 0}, s1r2 = {0, 0}, s1i2 = {0, 0}, s2r2 = {0, 0}, s2i2 = {0, 0};
    Doubles hs = {0, 1};
    int h = 0;
    for (; h + 1 < r.count; h += 2, hs += 2) {
      const Doubles a = Two_At(cr + h), b = Two_At(ci + h), er = Two_At(ex_re.data() + h),
                    ei = Two_At(ex_im.data() + h);
      const Doubles pr = a * er - b * ei, pi = a * ei + b * er, hh = hs * hs;
      s0r2 += pr, s0i2 += pi;
      s1r2 += hs * pr, s1i2 += hs * pi;
      s2r2 += hh * pr, s2i2 += hh * pi;
    }
    double s0r = s0r2[0] + s0r2[1], s0i = s0i2[0] + s0i2[1], s1r = s1r2[0] + s1r2[1], s1i = s1i2[0] + s1i2[1],
           s2r = s2r2[0] + s2r2[1], s2i = s2i2[0] + s2i2[1];
    if (h < r.count) {
      const double pr = cr[h] * ex_re[h] - ci[h] * ex_im[h], pi = cr[h] * ex_im[h] + ci[h] * ex_re[h];
      s0r += pr, s0i += pi;
      s1r += h * pr, s1i += h * pi;
      s2r += double(h) * h * pr, s2i += double(h) * h * pi;
    }
    // exp(-2 pi i k y) for k below 0 is the conjugate of that of -k.
    const double yr = ey_re[std::abs(r.k)], yi = r.k < 0 ? -ey_im[-r.k] : ey_im[r.k];
    const double zr = ez_re[std::abs(r.l)], zi = r.l < 0 ? -ez_im[-r.l] : ez_im[r.l];
    const double tr = yr * zr - yi * zi, ti = yr * zi + yi * zr;
    const double p0r = s0r * tr - s0i * ti, p0i = s0r * ti + s0i * tr;
    const double p1r = s1r * tr - s1i * ti, p1i = s1r * ti + s1i * tr;
    const double p2r = s2r * tr - s2i * ti;
    // d/dx of exp(-2 pi i h x) is -2 pi i h times it: the real part of -i p is Im p.
    v += p0r;
    g[0] += p1i, g[1] += r.k * p0i, g[2] += r.l * p0i;
    H[0][0] += p2r, H[1][1] += double(r.k) * r.k * p0r, H[2][2] += double(r.l) * r.l * p0r;
    H[0][1] += r.k * p1r, H[0][2] += r.l * p1r, H[1][2] += double(r.k) * r.l * p0r;
  }
  Spline_Point p;
  p.value = sum.scale * (v + sum.constant);
  for (int a = 0; a < 3; ++a) p.gradient[a] = sum.scale * Two_Pi * g[a];
  const double c = -sum.scale * Two_Pi * Two_Pi;
  p.hessian[0][0] = c * H[0][0], p.hessian[1][1] = c * H[1][1], p.hessian[2][2] = c * H[2][2];
  p.hessian[0][1] = p.hessian[1][0] = c * H[0][1];
  p.hessian[0][2] = p.hessian[2][0] = c * H[0][2];
  p.hessian[1][2] = p.hessian[2][1] = c * H[1][2];
  return p;
}

bool Map_Sum_Extremum(const Map_Sum& sum, const std::array<int, 3>& grid, Interpolated_Peak& e) {
  const double sign = e.height < 0 ? -1.0 : 1.0;
  std::array<double, 3> x = {e.x[0], e.x[1], e.x[2]};
  const std::array<double, 3> start = x;
  // Newton's steps in grid steps, none longer than half a step, to where the gradient vanishes;
  // done once a step is below 1e-5 of a grid step, given up beyond 1.5 steps from the start.
  for (int iteration = 0; iteration < 30; ++iteration) {
    const Spline_Point p = Map_Sum_At(sum, x);
    double G[3], H[3][3];
    for (int a = 0; a < 3; ++a) {
      G[a] = sign * p.gradient[a] / grid[a];
      for (int b = 0; b < 3; ++b) H[a][b] = sign * p.hessian[a][b] / (double(grid[a]) * grid[b]);
    }
    const double minus_g[3] = {-G[0], -G[1], -G[2]};
    double d[3];
    if (!Negative_Definite(H) || !Solve3(H, minus_g, d)) return false;  // no maximum of sign x sum here
    const double longest = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
    if (longest < 1e-5) {
      if (!(sign * p.value > 0)) return false;  // a maximum where the map is negative is no peak
      for (int a = 0; a < 3; ++a) {
        const double v = x[a] + d[a] / grid[a];
        e.x[a] = static_cast<float>(v - std::floor(v));
        if (e.x[a] >= 1.0f) e.x[a] = 0.0f;
      }
      e.height = static_cast<float>(p.value + 0.5 * sign * (G[0] * d[0] + G[1] * d[1] + G[2] * d[2]));
      e.converged = true;
      e.gaussian = false;
      return true;
    }
    const double scale = longest > 0.5 ? 0.5 / longest : 1.0;
    for (int a = 0; a < 3; ++a) {
      x[a] += scale * d[a] / grid[a];
      if (std::fabs((x[a] - start[a]) * grid[a]) > 1.5) return false;
    }
  }
  return false;
}

std::array<int, 3> Peak_Search_Grid(const std::array<int, 3>& grid, const std::array<int, 3>& extent) {
  std::array<int, 3> n = grid;
  for (int a = 0; a < 3; ++a)
    while (n[a] < Search_Points_Per_Period * extent[a] && n[a] <= Max_Grid_Axis / 2 &&
           std::int64_t{2} * n[0] * n[1] * n[2] <= Max_Grid_Points)
      n[a] *= 2;
  // A small grid is doubled on, an axis at a time, towards Fine_Search_Points_Per_Period.
  for (bool doubled = true; doubled;) {
    doubled = false;
    for (int a = 0; a < 3; ++a)
      if (n[a] < Fine_Search_Points_Per_Period * extent[a] &&
          std::int64_t{2} * n[0] * n[1] * n[2] <= Fine_Search_Grid_Points) {
        n[a] *= 2;
        doubled = true;
      }
  }
  return n;
}

}  // namespace fourier
