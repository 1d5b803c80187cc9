// The extrema of a density map: the grid points that no neighbour exceeds, each moved to where the
// map has its maximum or minimum between the grid points (a Gaussian's, or the quintic spline's
// by Newton's steps), and the extrema of the spline in a cell of the grid, with their heights
// there.
#include <algorithm>
#include <cmath>

#include "fourier_linear3.h"
#include "fourier_state.h"

namespace fourier {

namespace {

// Value of a column-major map of n points per axis at the periodic grid indices (from 0).
// Indices within a turn of the cell, as the searches give them, are wrapped without a division.
float At(const std::vector<float>& rho, const std::array<int, 3>& n, int i, int j, int k) {
  const auto wrap = [](int v, int m) {
    if (v >= 0 && v < m) return v;
    if (v < 0 && v >= -m) return v + m;
    if (v >= m && v < 2 * m) return v - m;
    return ((v % m) + m) % m;
  };
  return rho[wrap(i, n[0]) +
             static_cast<std::size_t>(n[0]) * (wrap(j, n[1]) + static_cast<std::size_t>(n[1]) * wrap(k, n[2]))];
}

// A unit eigenvector w of the symmetric H for its eigenvalue e (the largest cross product of two
// rows of H - e I); false where none is found.
bool Eigenvector(const double H[3][3], double e, double w[3]) {
  const double A[3][3] = {
      {H[0][0] - e, H[0][1], H[0][2]}, {H[1][0], H[1][1] - e, H[1][2]}, {H[2][0], H[2][1], H[2][2] - e}};
  double best = 0;
  for (int r = 0; r < 3; ++r) {
    const double* p = A[r];
    const double* q = A[(r + 1) % 3];
    const double c[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
    const double norm = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
    if (norm > best) {
      best = norm;
      for (int a = 0; a < 3; ++a) w[a] = c[a];
    }
  }
  if (!(best > 0)) return false;
  const double norm = std::sqrt(best);
  for (int a = 0; a < 3; ++a) w[a] /= norm;
  return true;
}

// The largest eigenvalue of the symmetric H, by the trigonometric solution of its characteristic
// cubic (O. K. Smith, Commun. ACM 4 (1961) 168).
double Largest_Eigenvalue(const double H[3][3]) {
  const double q = (H[0][0] + H[1][1] + H[2][2]) / 3;
  const double off = H[0][1] * H[0][1] + H[0][2] * H[0][2] + H[1][2] * H[1][2];
  const double spread = (H[0][0] - q) * (H[0][0] - q) + (H[1][1] - q) * (H[1][1] - q) + (H[2][2] - q) * (H[2][2] - q);
  const double p = std::sqrt((spread + 2 * off) / 6);
  if (!(p > 0)) return q;
  double B[3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) B[a][b] = (H[a][b] - (a == b ? q : 0.0)) / p;
  const double r = std::clamp(Det3(B) / 2, -1.0, 1.0);
  return q + 2 * p * std::cos(std::acos(r) / 3);
}

// The unit vector v along which the symmetric H curves most upwards (the eigenvector of its
// largest eigenvalue): power iteration on H shifted by the bound of its eigenvalues' magnitude,
// so that every eigenvalue of the shifted matrix is at least 0.
void Most_Upward(const double H[3][3], double v[3]) {
  double shift = 0;
  for (int a = 0; a < 3; ++a) shift = std::max(shift, std::fabs(H[a][0]) + std::fabs(H[a][1]) + std::fabs(H[a][2]));
  v[0] = v[1] = v[2] = 1 / std::sqrt(3.0);
  for (int iteration = 0; iteration < 60; ++iteration) {
    double w[3], norm = 0;
    for (int a = 0; a < 3; ++a) {
      w[a] = shift * v[a] + H[a][0] * v[0] + H[a][1] * v[1] + H[a][2] * v[2];
      norm += w[a] * w[a];
    }
    norm = std::sqrt(norm);
    if (!(norm > 0)) return;
    for (int a = 0; a < 3; ++a) v[a] = w[a] / norm;
  }
}

// The quadratic through the map's logarithms (or values) at grid point c and its face and edge
// neighbours, as a Taylor expansion by central differences: c0 + g.d + d.H.d / 2. False when a
// value has the wrong sign for the logarithm and the values are not asked for.
struct Local_Fit {
  double c0 = 0, g[3] = {}, H[3][3] = {};
};
bool Fit_At(const std::vector<float>& rho, const std::array<int, 3>& n, const int c[3], double sign, bool logs,
            Local_Fit& fit) {
  bool ok = true;
  const auto f = [&](int dx, int dy, int dz) {
    const double v = sign * At(rho, n, c[0] + dx, c[1] + dy, c[2] + dz);
    if (!logs) return v;
    if (!(v > 0)) {
      ok = false;
      return 0.0;
    }
    return std::log(v);
  };
  static constexpr int E[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  fit.c0 = f(0, 0, 0);
  for (int a = 0; a < 3; ++a) {
    const double up = f(E[a][0], E[a][1], E[a][2]), down = f(-E[a][0], -E[a][1], -E[a][2]);
    fit.g[a] = (up - down) / 2;
    fit.H[a][a] = up + down - 2 * fit.c0;
    for (int b = a + 1; b < 3; ++b) {
      const int p[3] = {E[a][0] + E[b][0], E[a][1] + E[b][1], E[a][2] + E[b][2]};
      const int m[3] = {E[a][0] - E[b][0], E[a][1] - E[b][1], E[a][2] - E[b][2]};
      fit.H[a][b] = fit.H[b][a] =
          (f(p[0], p[1], p[2]) - f(m[0], m[1], m[2]) - f(-m[0], -m[1], -m[2]) + f(-p[0], -p[1], -p[2])) / 4;
    }
  }
  return ok;
}

// The stationary point d of a fit with a maximum there (H negative definite), by Cramer's rule.
bool Fit_Maximum(const Local_Fit& fit, double d[3]) {
  if (!Negative_Definite(fit.H)) return false;
  const double b[3] = {-fit.g[0], -fit.g[1], -fit.g[2]};
  return Solve3(fit.H, b, d);
}

// Whether the quadratic in the logarithms gives the map at the eight corner neighbours of grid
// point c, which it was not fitted to, to 0.1 %: the peak is a Gaussian's.
bool Corners_Fit(const std::vector<float>& rho, const std::array<int, 3>& n, const int c[3], double sign,
                 const Local_Fit& fit) {
  for (int sz = -1; sz <= 1; sz += 2)
    for (int sy = -1; sy <= 1; sy += 2)
      for (int sx = -1; sx <= 1; sx += 2) {
        const double v = sign * At(rho, n, c[0] + sx, c[1] + sy, c[2] + sz);
        if (!(v > 0)) return false;
        const double e[3] = {double(sx), double(sy), double(sz)};
        double q = fit.c0;
        for (int a = 0; a < 3; ++a) {
          q += fit.g[a] * e[a];
          for (int b = 0; b < 3; ++b) q += 0.5 * e[a] * fit.H[a][b] * e[b];
        }
        if (std::fabs(std::log(v) - q) > 1.0e-3) return false;
      }
  return true;
}

using Place_Test = std::function<bool(const std::array<float, 3>&)>;
using Found_Test = std::function<bool(const std::array<float, 3>&, double)>;

// The extremum of sign x spline from u (grid steps): Newton's steps where the spline curves as at
// a maximum, steps of a quarter of a grid step up its gradient elsewhere, none longer than half a
// step and each halved until sign x spline rises; converged once a Newton step is below 1e-2 of a
// grid step (taken without a further evaluation: Newton's steps square the distance left, so the
// place is then a part in 10^4 of a step off), wherever the climb ends; given up (not converged)
// where `leads_to_found` of the place and of sign x spline so far (which the climb only exceeds)
// says the climb has come to an extremum found at least as high: at a step that would take it
// there, before the spline is evaluated at its end.
Interpolated_Peak Spline_Extremum(const std::vector<float>& coefficients, const std::array<int, 3>& n,
                                  std::array<double, 3> u, double sign, const Found_Test& leads_to_found = {}) {
  Interpolated_Peak peak;
  Spline_Point p = Map_Spline_At(coefficients, n, u);
  for (int iteration = 0; iteration < 60; ++iteration) {
    double G[3], H[3][3];
    for (int a = 0; a < 3; ++a) {
      G[a] = sign * p.gradient[a];
      for (int b = 0; b < 3; ++b) H[a][b] = sign * p.hessian[a][b];
    }
    double d[3] = {0, 0, 0};
    const double minus_g[3] = {-G[0], -G[1], -G[2]};
    const bool newton = Negative_Definite(H) && Solve3(H, minus_g, d);
    if (!newton) {
      const double norm = std::sqrt(G[0] * G[0] + G[1] * G[1] + G[2] * G[2]);
      if (!(norm > 1e-12 * std::fabs(p.value) + 1e-30)) return peak;  // a saddle point of the spline
      // Where the spline does not curve as at a maximum, the Newton step of its Hessian shifted
      // below its largest eigenvalue by a tenth of the Hessian's size: a step up the slope, as
      // long as the curvature allows, rather than a fixed quarter.
      const double bound = Largest_Eigenvalue(H);
      double size = 0;
      for (int a = 0; a < 3; ++a) size = std::max(size, std::fabs(H[a][0]) + std::fabs(H[a][1]) + std::fabs(H[a][2]));
      double S[3][3];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) S[a][b] = H[a][b] - (a == b ? bound + 0.1 * size + 1e-30 : 0.0);
      if (!Solve3(S, minus_g, d))
        for (int a = 0; a < 3; ++a) d[a] = 0.25 * G[a] / norm;
    }
    const double longest = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
    if (newton && longest < 1e-2) {
      // The last step taken on the quadratic: the height to the cube of the step.
      peak.x = Cell_Place({u[0] + d[0], u[1] + d[1], u[2] + d[2]}, n);
      peak.height =
          static_cast<float>(p.value + 0.5 * (p.gradient[0] * d[0] + p.gradient[1] * d[1] + p.gradient[2] * d[2]));
      peak.converged = true;
      return peak;
    }
    if (longest > 0.5)
      for (double& v : d) v *= 0.5 / longest;
    bool rose = false;
    for (int halving = 0; halving < 20 && !rose; ++halving) {
      const std::array<double, 3> next = {u[0] + d[0], u[1] + d[1], u[2] + d[2]};
      if (leads_to_found && leads_to_found(Cell_Place(next, n), sign * p.value)) return peak;
      const Spline_Point q = Map_Spline_At(coefficients, n, next);
      if (sign * q.value >= sign * p.value) {
        u = next;
        p = q;
        rose = true;
      } else {
        for (double& v : d) v *= 0.5;
      }
    }
    if (!rose) return peak;
  }
  return peak;
}

// The neighbour of grid point c (of its 26) where sign x the map is highest, when it is higher
// than at c: the step of a climb towards the extremum.
bool Climb(const std::vector<float>& rho, const std::array<int, 3>& n, int c[3], double sign) {
  double best = sign * At(rho, n, c[0], c[1], c[2]);
  int step[3] = {0, 0, 0};
  for (int dz = -1; dz <= 1; ++dz)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const double v = sign * At(rho, n, c[0] + dx, c[1] + dy, c[2] + dz);
        if (v > best) best = v, step[0] = dx, step[1] = dy, step[2] = dz;
      }
  if (step[0] == 0 && step[1] == 0 && step[2] == 0) return false;
  for (int a = 0; a < 3; ++a) c[a] += step[a];
  return true;
}

// Grid index i of an axis of n points brought into 0..n-1.
inline int Wrapped(int i, int n) { return ((i % n) + n) % n; }

// Whether the point at index i of the middle one of nine rows (the rows of the neighbouring b and
// c indices, `rows[1][1]` its own), at wrapped indices im, i, ip along a, is a maximum of the map
// where it is positive, a minimum where it is negative: above (below) each of its 26 neighbours
// met before it in scan order (first index fastest) and not below (above) any met after it, so
// that of equal neighbours one counts.
bool Is_Grid_Extremum(const float* const rows[3][3], int im, int i, int ip) {
  const float centre = rows[1][1][i];
  if (!(centre != 0)) return false;
  const float sign = centre > 0 ? 1.0f : -1.0f, v = sign * centre;
  // The face neighbours first, which turn most points down.
  if (sign * rows[1][1][im] >= v || sign * rows[1][1][ip] > v || sign * rows[0][1][i] >= v ||
      sign * rows[2][1][i] > v || sign * rows[1][0][i] >= v || sign * rows[1][2][i] > v)
    return false;
  const int at[3] = {im, i, ip};
  for (int dz = 0; dz < 3; ++dz)
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) {
        if (dx == 1 && dy == 1 && dz == 1) continue;
        const float u = sign * rows[dy][dz][at[dx]];
        const bool earlier = dz < 1 || (dz == 1 && (dy < 1 || (dy == 1 && dx < 1)));
        if (earlier ? u >= v : u > v) return false;
      }
  return true;
}

// Whether each point of a row of the scan region along a (the middle one of nine rows, at the
// wrapped indices along_a[i + 1]) passes `test`(v, back, fore) with its value and those of its face
// neighbours one step back and forward along a, b and c: most points are turned down by their face
// neighbours, and where the row runs on without wrapping round the cell those are read beside it
// in memory, the whole row at once.
template <class Test>
void Face_Mask(const float* const rows[3][3], const std::vector<int>& along_a, int count,
               std::vector<unsigned char>& passes, const Test& test) {
  passes.resize(static_cast<std::size_t>(count));
  const float *c = rows[1][1], *b0 = rows[0][1], *b1 = rows[2][1], *c0 = rows[1][0], *c1 = rows[1][2];
  const auto one = [&](int i) {
    const int at = along_a[i + 1];
    const float back[3] = {c[along_a[i]], b0[at], c0[at]}, fore[3] = {c[along_a[i + 2]], b1[at], c1[at]};
    passes[i] = test(c[at], back, fore);
  };
  // The points whose index and neighbours along a follow on in memory: from lo to hi.
  const int start = along_a[1];
  int lo = 1, hi = count - 1;
  while (lo < hi && along_a[lo] + 1 != along_a[lo + 1]) ++lo;
  for (int i = lo; i < hi; ++i)
    if (along_a[i] + 1 != along_a[i + 1] || along_a[i + 1] + 1 != along_a[i + 2] || along_a[i + 1] != start + i) {
      hi = i;
      break;
    }
  for (int i = 0; i < std::min(lo, count); ++i) one(i);
  for (int i = lo; i < hi; ++i) {
    const int at = start + i;
    const float back[3] = {c[at - 1], b0[at], c0[at]}, fore[3] = {c[at + 1], b1[at], c1[at]};
    passes[i] = test(c[at], back, fore);
  }
  for (int i = std::max(hi, lo); i < count; ++i) one(i);
}

// Each point of the scan region that passes the face `test` (Face_Mask), by rows along a: handed to
// visit(rows, along_a, i, j, k) with the nine rows about its own (rows[dy][dz]: the row of b index
// j + dy - 1 and c index k + dz - 1) and the wrapped a indices of the row with one beside each end
// (its own at along_a[i + 1]).
template <class Test, class Visit>
void Scan_Face_Passes(const std::vector<float>& rho, const std::array<int, 3>& n, const Scan_Region& region,
                      const Test& test, const Visit& visit) {
  const auto& first = region.first;
  const auto& count = region.count;
  const std::size_t nx = n[0], ny = n[1];
  std::vector<int> along_a(static_cast<std::size_t>(count[0]) + 2);
  for (int i = 0; i < count[0] + 2; ++i) along_a[i] = Wrapped(first[0] + i - 1, n[0]);
  std::vector<unsigned char> passes;
  for (int k = first[2]; k < first[2] + count[2]; ++k)
    for (int j = first[1]; j < first[1] + count[1]; ++j) {
      const float* rows[3][3];
      for (int dy = 0; dy < 3; ++dy)
        for (int dz = 0; dz < 3; ++dz)
          rows[dy][dz] = rho.data() + nx * (Wrapped(j + dy - 1, n[1]) + ny * Wrapped(k + dz - 1, n[2]));
      Face_Mask(rows, along_a, count[0], passes, test);
      for (int i = 0; i < count[0]; ++i)
        if (passes[i]) visit(rows, along_a, i, j, k);
    }
}

// First and count of the grid indices along an axis of n points that cover the asymmetric unit
// from lo to hi, with a point to spare on each side; the whole axis when they would reach it.
void Scan_Axis(float lo, float hi, int n, int& first, int& count) {
  first = 0;
  count = n;
  if (!(hi > lo) || hi - lo >= 1.0f) return;
  const int a = static_cast<int>(std::floor(lo * n)) - 1, b = static_cast<int>(std::ceil(hi * n)) + 1;
  if (b - a + 1 >= n) return;
  first = a;
  count = b - a + 1;
}

}  // namespace

std::array<float, 3> Cell_Place(const std::array<double, 3>& u, const std::array<int, 3>& n) {
  std::array<float, 3> x{};
  for (int a = 0; a < 3; ++a) {
    const double v = u[a] / n[a];
    x[a] = static_cast<float>(v - std::floor(v));
    if (x[a] >= 1.0f) x[a] = 0.0f;
  }
  return x;
}

bool Newton_Step(const std::vector<float>& coefficients, const std::array<int, 3>& n, std::array<double, 3>& u,
                 double* height) {
  const Spline_Point p = Map_Spline_At(coefficients, n, u);
  const double minus_g[3] = {-p.gradient[0], -p.gradient[1], -p.gradient[2]};
  double d[3];
  if (!Solve3(p.hessian, minus_g, d)) return false;
  if (height) *height = p.value + 0.5 * (p.gradient[0] * d[0] + p.gradient[1] * d[1] + p.gradient[2] * d[2]);
  const double longest = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
  const double scale = longest > 0.5 ? 0.5 / longest : 1.0;
  for (int a = 0; a < 3; ++a) u[a] += scale * d[a];
  return true;
}

Interpolated_Peak Interpolate_Peak(const std::vector<float>& rho, const std::array<int, 3>& n,
                                   const std::array<float, 3>& x) {
  int c[3];
  for (int a = 0; a < 3; ++a) c[a] = static_cast<int>(std::lround(x[a] * n[a]));
  const float centre = At(rho, n, c[0], c[1], c[2]);
  const double sign = centre < 0 ? -1.0 : 1.0;
  Interpolated_Peak peak;
  for (int a = 0; a < 3; ++a) peak.x[a] = static_cast<float>(((c[a] % n[a]) + n[a]) % n[a]) / n[a];
  peak.height = centre;
  // A peak of Gaussian shape is a quadratic in the logarithm; where a neighbour has the other
  // sign the values themselves are fitted. A maximum more than half a step away is fitted again
  // around the grid point nearest it; where the fit has no maximum within two steps, the map is
  // climbed to its highest neighbour first.
  constexpr int Passes = 6;
  for (int pass = 0; pass < Passes; ++pass) {
    Local_Fit fit;
    const bool logs = Fit_At(rho, n, c, sign, true, fit);
    if (!logs) Fit_At(rho, n, c, sign, false, fit);
    double d[3];
    const bool found = Fit_Maximum(fit, d);
    const double far = found ? std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])}) : 1e30;
    if (far > 2) {
      if (!Climb(rho, n, c, sign)) return peak;
      continue;
    }
    if (far > 0.5 && pass + 1 < Passes) {
      for (int a = 0; a < 3; ++a) c[a] += static_cast<int>(std::lround(d[a]));
      continue;
    }
    if (far > 1) return peak;
    for (int a = 0; a < 3; ++a) {
      const double v = (c[a] + d[a]) / n[a];
      peak.x[a] = static_cast<float>(v - std::floor(v));
      if (peak.x[a] >= 1.0f) peak.x[a] = 0.0f;
    }
    const double top = fit.c0 + 0.5 * (fit.g[0] * d[0] + fit.g[1] * d[1] + fit.g[2] * d[2]);
    peak.height = static_cast<float>(sign * (logs ? std::exp(top) : top));
    peak.converged = true;
    peak.gaussian = logs && Corners_Fit(rho, n, c, sign, fit);
    return peak;
  }
  return peak;
}

Interpolated_Peak Refine_Map_Extremum(const std::vector<float>& rho, const std::vector<float>& coefficients,
                                      const std::array<int, 3>& n, const std::array<int, 3>& g, bool spline_is_map) {
  const double sign = At(rho, n, g[0], g[1], g[2]) < 0 ? -1.0 : 1.0;
  if (spline_is_map) return Spline_Extremum(coefficients, n, {double(g[0]), double(g[1]), double(g[2])}, sign);
  const std::array<float, 3> x = {static_cast<float>(g[0]) / n[0], static_cast<float>(g[1]) / n[1],
                                  static_cast<float>(g[2]) / n[2]};
  const Interpolated_Peak first = Interpolate_Peak(rho, n, x);
  if (first.converged && first.gaussian) return first;
  // From the Gaussian's maximum when it lies within the grid point's cell, else from the point.
  std::array<double, 3> u = {double(g[0]), double(g[1]), double(g[2])};
  if (first.converged) {
    std::array<double, 3> v{};
    bool near = true;
    for (int a = 0; a < 3; ++a) {
      v[a] = double{first.x[a]} * n[a];
      v[a] -= n[a] * std::round((v[a] - g[a]) / n[a]);
      near = near && std::fabs(v[a] - g[a]) <= 1.0;
    }
    if (near) u = v;
  }
  return Spline_Extremum(coefficients, n, u, sign);
}

void Stationary_Extrema(const std::vector<float>& coefficients, const std::array<int, 3>& n,
                        const std::array<double, 3>& start, float shallow, const Place_Test& first_climb,
                        const Found_Test& leads_to_found, std::vector<Interpolated_Peak>& found) {
  found.clear();
  std::array<double, 3> u = start;
  // Newton's steps to where the spline's gradient vanishes, whatever its curvature there, none
  // longer than half a step, until one is below 1e-2 of a step (taken without a further
  // evaluation): given up after Stationary_Steps, beyond 1.5 steps from the start, or once a step
  // from the third on, of a tenth of a step or more, is no shorter than the one before (near a
  // stationary point Newton's steps shrink at once; these swing about one they do not reach).
  double before = 0;
  for (int iteration = 0; iteration < Stationary_Steps; ++iteration) {
    const Spline_Point p = Map_Spline_At(coefficients, n, u);
    const double minus_g[3] = {-p.gradient[0], -p.gradient[1], -p.gradient[2]};
    double d[3];
    if (!Solve3(p.hessian, minus_g, d)) return;
    const double longest = std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])});
    const double height = p.value + 0.5 * (p.gradient[0] * d[0] + p.gradient[1] * d[1] + p.gradient[2] * d[2]);
    const std::array<double, 3> there = {u[0] + d[0], u[1] + d[1], u[2] + d[2]};
    if (iteration >= 2 && longest >= 0.1 && longest >= before) return;
    before = longest;
    if (longest < 0.1) {
      // A tenth of a step from it: a maximum where the map is positive, a minimum where it is
      // negative, or else a saddle point.
      const double sign = height < 0 ? -1.0 : 1.0;
      double m[3][3], minus_m[3][3];
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) m[a][b] = sign * p.hessian[a][b], minus_m[a][b] = -m[a][b];
      if (!(height != 0 && Negative_Definite(m))) {
        // A saddle point with one direction up (down where the map is negative) is where a
        // shallow maximum (minimum) beside it, to which Newton's steps do not lead, meets the
        // map's fall: climbed to from it on either side along that direction, where it is
        // high enough to matter, once.
        if (std::fabs(height) >= shallow && height != 0 && Det3(m) > 0 && !Negative_Definite(minus_m) &&
            first_climb(Cell_Place(there, n))) {
          double v[3];
          Most_Upward(m, v);
          for (const double side : {-0.25, 0.25}) {
            const Interpolated_Peak e = Spline_Extremum(
                coefficients, n, {there[0] + side * v[0], there[1] + side * v[1], there[2] + side * v[2]}, sign,
                leads_to_found);
            if (e.converged) found.push_back(e);
          }
        }
        return;
      }
    }
    if (longest < 1e-2) {
      Interpolated_Peak peak;
      peak.x = Cell_Place(there, n);
      peak.height = static_cast<float>(height);
      peak.converged = true;
      found.push_back(peak);
      return;
    }
    const double scale = longest > 0.5 ? 0.5 / longest : 1.0;
    for (int a = 0; a < 3; ++a) {
      u[a] += scale * d[a];
      if (std::fabs(u[a] - start[a]) > 1.5) return;
    }
    if (leads_to_found && leads_to_found(Cell_Place(u, n), longest < Bound_Step ? std::fabs(height) : 0.0)) return;
  }
}

std::vector<Extremum_Seed> Find_Extremum_Seeds(const std::vector<float>& rho, const std::array<int, 3>& n,
                                               const Scan_Region& region, float least,
                                               const std::function<bool(const std::array<int, 3>&)>& no_shallow) {
  std::vector<Extremum_Seed> seeds;
  // Sign x the map curves down along each axis, its magnitude at least `least`.
  const auto curves_down = [least](float v, const float back[3], const float fore[3]) {
    const float s = v > 0 ? 1.0f : -1.0f;
    return static_cast<unsigned char>((v != 0) & (s * v >= least) & (s * (back[0] + fore[0] - 2 * v) < 0) &
                                      (s * (back[1] + fore[1] - 2 * v) < 0) & (s * (back[2] + fore[2] - 2 * v) < 0));
  };
  Scan_Face_Passes(
      rho, n, region, curves_down,
      [&](const float* const rows[3][3], const std::vector<int>& along_a, int i, int j, int k) {
        const int im = along_a[i], at = along_a[i + 1], ip = along_a[i + 2];
        const float v = rows[1][1][at];
        const double s = v > 0 ? 1.0 : -1.0;
        const double face[3][2] = {
            {rows[1][1][im], rows[1][1][ip]}, {rows[0][1][at], rows[2][1][at]}, {rows[1][0][at], rows[1][2][at]}};
        double G[3], H[3][3];
        for (int a = 0; a < 3; ++a) {
          H[a][a] = s * (face[a][0] + face[a][1] - 2.0 * v);
          G[a] = s * (face[a][1] - face[a][0]) / 2;
        }
        H[0][1] = H[1][0] = s * (rows[2][1][ip] - rows[0][1][ip] - rows[2][1][im] + rows[0][1][im]) / 4;
        H[0][2] = H[2][0] = s * (rows[1][2][ip] - rows[1][0][ip] - rows[1][2][im] + rows[1][0][im]) / 4;
        H[1][2] = H[2][1] = s * (rows[2][2][at] - rows[2][0][at] - rows[0][2][at] + rows[0][0][at]) / 4;
        // With eigenvalues e1 <= e2 <= e3 of H, its trace is their sum, the sum of its principal 2 x 2
        // minors m2 = e1 e2 + e1 e3 + e2 e3 and its determinant their product. Two directions down
        // and the third flat beside them (|e3| well below |e2|): m2 > 0, and e3 near det / m2.
        const double trace = H[0][0] + H[1][1] + H[2][2];
        const double m2 = H[0][0] * H[1][1] - H[0][1] * H[0][1] + H[0][0] * H[2][2] - H[0][2] * H[0][2] +
                          H[1][1] * H[2][2] - H[1][2] * H[1][2];
        if (!(m2 > 0)) return;
        const double det = Det3(H);
        const double minus_g[3] = {-G[0], -G[1], -G[2]};
        double d[3] = {0, 0, 0};
        const auto within = [](const double o[3]) {
          return std::max({std::fabs(o[0]), std::fabs(o[1]), std::fabs(o[2])}) <= Seed_Offset;
        };
        // The top of the quadratic within Seed_Offset steps where it curves down along all three;
        // beyond them, but within Seed_Far, the quadratic misplaces it (an extremum narrow along
        // one direction, whose curvature the differences on the grid miss), and Newton's steps on
        // the spline start from the point itself.
        const bool definite = Negative_Definite(H) && Solve3(H, minus_g, d);
        const double offset = definite ? std::max({std::fabs(d[0]), std::fabs(d[1]), std::fabs(d[2])}) : 1e30;
        const bool top = offset <= Seed_Offset;
        const std::array<int, 3> g = {at, Wrapped(j, n[1]), Wrapped(k, n[2])};
        if (!top && offset <= Seed_Far) {
          d[0] = d[1] = d[2] = 0;
        } else if (!top) {
          // A shallow one: e3 at most Shallow_Curvature |e2|, the slope along its direction w small,
          // and the top of the quadratic across w within Seed_Offset steps; from there Newton's
          // steps on the spline reach the shallow extremum. With e3 small, e3 = det / m2 nearly, and
          // e1, e2 are the roots of x^2 - (trace - e3) x + m2 - e3 (trace - e3).
          const double e3 = det / m2, sum = trace - e3, product = m2 - e3 * sum;
          const double e2 = 0.5 * (sum + std::sqrt(std::max(sum * sum - 4 * product, 0.0)));
          if (!(e2 < 0)) return;
          if (!(std::fabs(e3) <= Shallow_Curvature * -e2)) return;
          double w[3];
          if (!Eigenvector(H, e3, w)) return;
          const double along = G[0] * w[0] + G[1] * w[1] + G[2] * w[2];
          if (!(std::fabs(along) <= Shallow_Slope * -e2)) return;
          // Across w: the Hessian with e2 for e3 along w, on the slope without its part along w.
          double M[3][3], across[3];
          for (int a = 0; a < 3; ++a) {
            across[a] = -(G[a] - along * w[a]);
            for (int b = 0; b < 3; ++b) M[a][b] = H[a][b] + (e2 - e3) * w[a] * w[b];
          }
          if (!Solve3(M, across, d) || !within(d)) return;
        }
        // The test of the caller last, the costliest.
        if (!top && no_shallow && no_shallow(g)) return;
        const std::array<double, 3> u = {g[0] + d[0], g[1] + d[1], g[2] + d[2]};
        seeds.push_back({g, std::fabs(v), u, Cell_Place(u, n), !top});
      });
  return seeds;
}

float Corner_Magnitude(const std::vector<float>& rho, const std::array<int, 3>& n, const std::array<int, 3>& corner) {
  float corners = 0;
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        corners = std::max(corners, std::fabs(At(rho, n, corner[0] + dx, corner[1] + dy, corner[2] + dz)));
  return corners;
}

Scan_Region Asymmetric_Scan_Region(const std::array<int, 3>& n, const quellix::spacegroups::Spg_Type& spg) {
  Scan_Region r;
  for (int a = 0; a < 3; ++a) Scan_Axis(spg.Asym_Unit[0][a], spg.Asym_Unit[1][a], n[a], r.first[a], r.count[a]);
  return r;
}

std::vector<Grid_Extremum> Find_Grid_Extrema(const std::vector<float>& rho, const std::array<int, 3>& n,
                                             const quellix::spacegroups::Spg_Type& spg) {
  if (rho.empty() || rho.size() != static_cast<std::size_t>(n[0]) * n[1] * n[2]) return {};
  return Find_Grid_Extrema(rho, n, Asymmetric_Scan_Region(n, spg));
}

std::vector<Grid_Extremum> Find_Grid_Extrema(const std::vector<float>& rho, const std::array<int, 3>& n,
                                             const Scan_Region& region) {
  std::vector<Grid_Extremum> extrema;
  // A grid extremum is above (below) its face neighbours met before it and not below (above)
  // those met after it.
  const auto above_faces = [](float v, const float back[3], const float fore[3]) {
    const float s = v > 0 ? 1.0f : -1.0f;
    return static_cast<unsigned char>((v != 0) & (s * back[0] < s * v) & (s * fore[0] <= s * v) &
                                      (s * back[1] < s * v) & (s * fore[1] <= s * v) & (s * back[2] < s * v) &
                                      (s * fore[2] <= s * v));
  };
  Scan_Face_Passes(rho, n, region, above_faces,
                   [&](const float* const rows[3][3], const std::vector<int>& along_a, int i, int j, int k) {
                     if (Is_Grid_Extremum(rows, along_a[i], along_a[i + 1], along_a[i + 2]))
                       extrema.push_back({{along_a[i + 1], Wrapped(j, n[1]), Wrapped(k, n[2])},
                                          std::fabs(rows[1][1][along_a[i + 1]])});
                   });
  return extrema;
}

}  // namespace fourier
