// Exact reduction of small integer linear systems to a parametric solution.
//
// The coefficients are reduced in rational arithmetic to reduced row echelon form, taking pivots
// from the highest-numbered variable down, so that the lowest-numbered variables are the free
// ones. Every equation is kept: an equation that reduces to 0 = r is tested against the
// tolerance, so an inconsistent system is reported instead of passing as solved. A solution set
// in which a fixed variable depends on two free ones cannot be written with one parameter per
// variable and is reported as such.
#include "math3d/integer_linear_systems.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string_view>

#include "math3d/primitives.h"

namespace quellix::math3d {
namespace {

struct Rational {
  long long num = 0, den = 1;
};

Rational Make(long long n, long long d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const long long g = std::gcd(n < 0 ? -n : n, d);
  return g > 1 ? Rational{n / g, d / g} : Rational{n, d};
}
Rational Sub(Rational a, Rational b) { return Make(a.num * b.den - b.num * a.den, a.den * b.den); }
Rational Mul(Rational a, Rational b) { return Make(a.num * b.num, a.den * b.den); }
Rational Div(Rational a, Rational b) { return Make(a.num * b.den, a.den * b.num); }
double Value(Rational a) { return static_cast<double>(a.num) / static_cast<double>(a.den); }

enum class Outcome { Solved, Inconsistent, Unrepresentable };

// Solves m equations (m <= 3) in n variables (n <= 3). `inclusive` selects |r| <= eps instead
// of |r| < eps for the consistency test of equations that vanish.
Outcome Solve(int m, int n, const int* coefficients, const float* t, float* c, float* k, int* p, bool inclusive) {
  Rational a[3][3];
  double r[3];
  for (int e = 0; e < m; ++e) {
    for (int u = 0; u < n; ++u) a[e][u] = Make(coefficients[e * n + u], 1);
    r[e] = t[e];
  }
  int pivot_row_of[3] = {-1, -1, -1};
  int rank = 0;
  for (int col = n - 1; col >= 0 && rank < m; --col) {
    int row = -1;
    for (int e = rank; e < m; ++e)
      if (a[e][col].num != 0) {
        row = e;
        break;
      }
    if (row < 0) continue;
    if (row != rank) {
      for (int u = 0; u < n; ++u) std::swap(a[row][u], a[rank][u]);
      std::swap(r[row], r[rank]);
    }
    const Rational pivot = a[rank][col];
    for (int u = 0; u < n; ++u) a[rank][u] = Div(a[rank][u], pivot);
    r[rank] /= Value(pivot);
    for (int e = 0; e < m; ++e) {
      if (e == rank || a[e][col].num == 0) continue;
      const Rational f = a[e][col];
      for (int u = 0; u < n; ++u) a[e][u] = Sub(a[e][u], Mul(f, a[rank][u]));
      r[e] -= Value(f) * r[rank];
    }
    pivot_row_of[col] = rank;
    ++rank;
  }
  const double eps = Math3D_Epsilon;
  for (int e = rank; e < m; ++e) {
    const double residual = std::fabs(r[e]);
    if (inclusive ? residual > eps : residual >= eps) return Outcome::Inconsistent;
  }
  // Check representability before writing anything.
  for (int col = 0; col < n; ++col) {
    const int row = pivot_row_of[col];
    if (row < 0) continue;
    int dependencies = 0;
    for (int u = 0; u < n; ++u)
      if (u != col && a[row][u].num != 0) ++dependencies;
    if (dependencies > 1) return Outcome::Unrepresentable;
  }
  for (int col = 0; col < n; ++col) {
    const int row = pivot_row_of[col];
    if (row < 0) {
      c[col] = 0.0f;
      k[col] = 1.0f;
      p[col] = col + 1;
      continue;
    }
    c[col] = static_cast<float>(r[row]);
    k[col] = 0.0f;
    p[col] = 0;
    for (int u = 0; u < n; ++u) {
      if (u == col || a[row][u].num == 0) continue;
      k[col] = static_cast<float>(-Value(a[row][u]));
      p[col] = u + 1;
    }
  }
  return Outcome::Solved;
}

template <std::size_t N>
void Initialise(float* c, float* k, int* p) {
  for (std::size_t i = 0; i < N; ++i) {
    c[i] = 0.0f;
    k[i] = 1.0f;
    p[i] = 0;
  }
}

// Runs the exact solver and reports a failure with the entry's message; the outputs then keep
// their initial values.
template <std::size_t N>
void Run(int m, const int* coefficients, const float* t, float* c, float* k, int* p, bool inclusive,
         std::string_view inconsistent) {
  Initialise<N>(c, k, p);
  Reset_Math3D_Error();
  float cs[N], ks[N];
  int ps[N];
  const Outcome outcome = Solve(m, static_cast<int>(N), coefficients, t, cs, ks, ps, inclusive);
  if (outcome == Outcome::Inconsistent) {
    Set_Math3D_Error(inconsistent);
    return;
  }
  if (outcome == Outcome::Unrepresentable) {
    Set_Math3D_Error("Inconsistent case ax+by+cz=t (1x3)");
    return;
  }
  for (std::size_t i = 0; i < N; ++i) {
    c[i] = cs[i];
    k[i] = ks[i];
    p[i] = ps[i];
  }
}

}  // namespace

void Solve_Linear_System_3x3(const Mat3i& a, const Vec3f& t, Vec3f& c, Vec3f& k, Vec3i& p) {
  const int coefficients[9] = {a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2], a[2][0], a[2][1], a[2][2]};
  Run<3>(3, coefficients, t.data(), c.data(), k.data(), p.data(), false, "Inconsistent system (3 x 3)");
}

void Solve_Linear_System_2x3(const std::array<std::array<int, 3>, 2>& a, const std::array<float, 2>& t, Vec3f& c,
                             Vec3f& k, Vec3i& p) {
  const int coefficients[6] = {a[0][0], a[0][1], a[0][2], a[1][0], a[1][1], a[1][2]};
  Run<3>(2, coefficients, t.data(), c.data(), k.data(), p.data(), true, "Inconsistent solution in (2x3)");
}

void Solve_Linear_System_2x2(const std::array<std::array<int, 2>, 2>& a, const std::array<float, 2>& t,
                             std::array<float, 2>& c, std::array<float, 2>& k, std::array<int, 2>& p) {
  const int coefficients[4] = {a[0][0], a[0][1], a[1][0], a[1][1]};
  Run<2>(2, coefficients, t.data(), c.data(), k.data(), p.data(), true, "Inconsistent solution (2x2)");
}

void Solve_Linear_System_1x3(const Vec3i& w, float t, Vec3f& c, Vec3f& k, Vec3i& p) {
  Run<3>(1, w.data(), &t, c.data(), k.data(), p.data(), false, "Inconsistent solution (1 x 3)");
}

void Solve_Linear_System_1x2(const std::array<int, 2>& w, float t, std::array<float, 2>& c, std::array<float, 2>& k,
                             std::array<int, 2>& p) {
  Run<2>(1, w.data(), &t, c.data(), k.data(), p.data(), false, "Inconsistent solution (1x2)");
}

}  // namespace quellix::math3d
