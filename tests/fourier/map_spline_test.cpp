// The spline of a periodic map at a point: its value, gradient and Hessian equal to the bit those
// of a plain scalar evaluation of the same sums in the same order (the a-sums in single precision
// with the weights rounded to it, then the sums along b and along c in double precision), at
// points inside the grid, on rows that wrap round the cell along each axis, on axes of fewer than
// six points, at negative and far-out places; and the spline through a map's grid values takes
// those values at the grid points.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "fourier_state.h"

namespace {

using Grid = std::array<int, 3>;
using Point = std::array<double, 3>;

// The quintic B-spline's six pieces about a point t grid steps past a grid point (0 <= t < 1),
// for the coefficients of the grid points 2 before it to 3 after, as polynomials in t: per piece
// its coefficients of t^0 to t^5, and the piece, its first and its second derivative by Horner's
// rule.
constexpr double Pieces[6][6] = {{1.0 / 120, -1.0 / 24, 1.0 / 12, -1.0 / 12, 1.0 / 24, -1.0 / 120},
                                 {13.0 / 60, -5.0 / 12, 1.0 / 6, 1.0 / 6, -1.0 / 6, 1.0 / 24},
                                 {11.0 / 20, 0.0, -1.0 / 2, 0.0, 1.0 / 4, -1.0 / 12},
                                 {13.0 / 60, 5.0 / 12, 1.0 / 6, -1.0 / 6, -1.0 / 6, 1.0 / 12},
                                 {1.0 / 120, 1.0 / 24, 1.0 / 12, 1.0 / 12, 1.0 / 24, -1.0 / 24},
                                 {0.0, 0.0, 0.0, 0.0, 0.0, 1.0 / 120}};

struct Axis_Weights {
  double w[6], d1[6], d2[6];
  std::size_t index[6];
};

Axis_Weights Weights_Along(double u, int n) {
  Axis_Weights a;
  const double f = std::floor(u), t = u - f;
  for (int m = 0; m < 6; ++m) {
    const double* c = Pieces[m];
    a.w[m] = c[0] + t * (c[1] + t * (c[2] + t * (c[3] + t * (c[4] + t * c[5]))));
    a.d1[m] = c[1] + t * (2 * c[2] + t * (3 * c[3] + t * (4 * c[4] + t * 5 * c[5])));
    a.d2[m] = 2 * c[2] + t * (6 * c[3] + t * (12 * c[4] + t * 20 * c[5]));
    const long long i = static_cast<long long>(f) - 2 + m;
    a.index[m] = static_cast<std::size_t>(((i % n) + n) % n);
  }
  return a;
}

// One sum after another, each product and sum rounded as it is made.
fourier::Spline_Point Scalar_Spline_At(const std::vector<float>& c, const Grid& n, const Point& u) {
  const Axis_Weights a = Weights_Along(u[0], n[0]), b = Weights_Along(u[1], n[1]), z = Weights_Along(u[2], n[2]);
  float wa[6], da[6], dda[6];
  for (int i = 0; i < 6; ++i)
    wa[i] = static_cast<float>(a.w[i]), da[i] = static_cast<float>(a.d1[i]), dda[i] = static_cast<float>(a.d2[i]);
  fourier::Spline_Point p;
  for (int k = 0; k < 6; ++k) {
    // Per c index the sums along b of an a-sum times a b-weight: value, d/da, d2/da2, d/db,
    // d2/da db, d2/db2.
    double t[6] = {0, 0, 0, 0, 0, 0};
    for (int j = 0; j < 6; ++j) {
      const float* row = c.data() + (z.index[k] * static_cast<std::size_t>(n[1]) + b.index[j]) * n[0];
      float s = row[a.index[0]] * wa[0], sd = row[a.index[0]] * da[0], sdd = row[a.index[0]] * dda[0];
      for (int i = 1; i < 6; ++i) {
        s += row[a.index[i]] * wa[i];
        sd += row[a.index[i]] * da[i];
        sdd += row[a.index[i]] * dda[i];
      }
      t[0] += double{s} * b.w[j];
      t[1] += double{sd} * b.w[j];
      t[2] += double{sdd} * b.w[j];
      t[3] += double{s} * b.d1[j];
      t[4] += double{sd} * b.d1[j];
      t[5] += double{s} * b.d2[j];
    }
    p.value += t[0] * z.w[k];
    p.gradient[0] += t[1] * z.w[k];
    p.gradient[1] += t[3] * z.w[k];
    p.gradient[2] += t[0] * z.d1[k];
    p.hessian[0][0] += t[2] * z.w[k];
    p.hessian[1][1] += t[5] * z.w[k];
    p.hessian[2][2] += t[0] * z.d2[k];
    p.hessian[0][1] += t[4] * z.w[k];
    p.hessian[0][2] += t[1] * z.d1[k];
    p.hessian[1][2] += t[3] * z.d1[k];
  }
  p.hessian[1][0] = p.hessian[0][1];
  p.hessian[2][0] = p.hessian[0][2];
  p.hessian[2][1] = p.hessian[1][2];
  return p;
}

// The thirteen numbers of a spline point, by their bits.
std::vector<std::uint64_t> Bits(const fourier::Spline_Point& p) {
  std::vector<std::uint64_t> bits = {std::bit_cast<std::uint64_t>(p.value)};
  for (double g : p.gradient) bits.push_back(std::bit_cast<std::uint64_t>(g));
  for (const auto& row : p.hessian)
    for (double h : row) bits.push_back(std::bit_cast<std::uint64_t>(h));
  return bits;
}

std::vector<float> Random_Coefficients(const Grid& n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-2.0f, 3.0f);
  std::vector<float> c(static_cast<std::size_t>(n[0]) * n[1] * n[2]);
  for (float& x : c) x = value(random);
  return c;
}

struct Spline_Case {
  const char* what;
  Grid n;
  Point u;
};

const Spline_Case Cases[] = {
    {"inside the grid", {16, 12, 10}, {7.3, 5.61, 4.05}},
    {"at a grid point", {16, 12, 10}, {8.0, 6.0, 5.0}},
    {"just past a grid point", {16, 12, 10}, {8.0 + 1e-9, 6.0 + 1e-12, 5.0 + 1e-7}},
    {"rows wrap below along a", {16, 12, 10}, {0.4, 5.5, 4.5}},
    {"rows wrap above along a", {16, 12, 10}, {14.2, 5.5, 4.5}},
    {"just below the cell's end along a", {16, 12, 10}, {15.999999, 5.5, 4.5}},
    {"rows wrap along b", {16, 12, 10}, {7.5, 0.7, 4.5}},
    {"rows wrap above along b", {16, 12, 10}, {7.5, 11.3, 4.5}},
    {"rows wrap along c", {16, 12, 10}, {7.5, 5.5, 1.2}},
    {"rows wrap above along c", {16, 12, 10}, {7.5, 5.5, 9.8}},
    {"rows wrap along every axis", {16, 12, 10}, {15.1, 11.9, 0.3}},
    {"negative u", {16, 12, 10}, {-3.7, -0.2, -11.45}},
    {"a cell below", {16, 12, 10}, {-16.0, -12.5, -9.99}},
    {"far-out u", {16, 12, 10}, {1000.25, -777.6, 12345.678}},
    {"axes of fewer than six points", {4, 5, 7}, {1.3, 2.7, 3.1}},
    {"axes of fewer than six points, negative u", {4, 5, 7}, {-0.6, -9.2, -13.9}},
    {"axes of fewer than six points, far out", {4, 5, 7}, {401.75, 999.5, -250.125}},
    {"axes of one, two and three points", {1, 2, 3}, {0.5, 1.25, -2.75}},
    {"a long axis along a", {64, 6, 6}, {30.3, 2.2, 3.3}},
};

TEST(Map_Spline_At, EqualsTheScalarSumsToTheBit) {
  for (const Spline_Case& c : Cases) {
    const std::vector<float> coefficients = Random_Coefficients(c.n, 7);
    const fourier::Spline_Point p = fourier::Map_Spline_At(coefficients, c.n, c.u);
    const fourier::Spline_Point q = Scalar_Spline_At(coefficients, c.n, c.u);
    EXPECT_EQ(Bits(p), Bits(q)) << c.what << ": value " << p.value << " against " << q.value;
  }
}

TEST(Map_Spline_At, EqualsTheScalarSumsToTheBitAtRandomPoints) {
  const Grid grids[] = {{16, 12, 10}, {4, 5, 7}, {7, 3, 9}, {6, 6, 6}};
  std::mt19937 random(11);
  for (const Grid& n : grids) {
    const std::vector<float> coefficients = Random_Coefficients(n, 13);
    // Most points in the cell and the next cells round it, some far out.
    std::uniform_real_distribution<double> near(-1.5, 2.5), far(-1e4, 1e4);
    for (int trial = 0; trial < 2000; ++trial) {
      Point u;
      for (int a = 0; a < 3; ++a) u[a] = trial % 10 == 9 ? far(random) : near(random) * n[a];
      const fourier::Spline_Point p = fourier::Map_Spline_At(coefficients, n, u);
      const fourier::Spline_Point q = Scalar_Spline_At(coefficients, n, u);
      ASSERT_EQ(Bits(p), Bits(q)) << "grid " << n[0] << " x " << n[1] << " x " << n[2] << " at " << u[0] << ", " << u[1]
                                  << ", " << u[2];
    }
  }
}

// The coefficients of the spline through a map's values give back those values at the grid
// points (to the single precision the coefficients are kept in).
TEST(Map_Spline_At, InterpolatesTheGridValues) {
  for (const Grid& n : {Grid{16, 12, 10}, Grid{8, 8, 8}, Grid{24, 6, 10}}) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> rho(static_cast<std::size_t>(n[0]) * n[1] * n[2]);
    for (float& x : rho) x = value(random);
    std::vector<float> coefficients;
    ASSERT_TRUE(fourier::Map_Spline_Coefficients(rho, n, coefficients));
    for (int k = 0; k < n[2]; ++k)
      for (int j = 0; j < n[1]; ++j)
        for (int i = 0; i < n[0]; ++i) {
          const double at = rho[(static_cast<std::size_t>(k) * n[1] + j) * n[0] + i];
          EXPECT_NEAR(fourier::Map_Spline_At(coefficients, n, {double(i), double(j), double(k)}).value, at, 1e-5)
              << n[0] << " x " << n[1] << " x " << n[2] << " at " << i << " " << j << " " << k;
        }
  }
}

}  // namespace
