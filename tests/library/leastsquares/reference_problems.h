// Test problems with their minima by scipy.optimize.least_squares (committed table, made by
// scripts/reference/make_least_squares_reference.py): residuals written once for real and complex
// arguments, so that Jacobians come exactly by the complex step.
#pragma once

#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quellix::leastsquares::testing {

// Holds m residuals in n parameters. The point vectors are filled from the table's point lines and
// read only for peak models; the other three models keep their observations as constants in
// Reference_Residuals.
struct Reference_Problem {
  std::string name;
  int m = 0, n = 0;
  std::vector<double> px, py, ps;  // points of the peak models: x, y, sigma
  std::vector<double> start, minimum;
  double ssq = 0;
};

// Each problem line opens a new record and the keyword lines after it fill the last one, so the
// table must begin with a problem line. Unknown keywords are passed over.
inline std::vector<Reference_Problem> Reference_Problems() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/leastsquares/least_squares_minima.txt");
  std::vector<Reference_Problem> list;
  std::string line, word;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    if (!(s >> word) || word[0] == '#') continue;
    if (word == "problem") {
      list.emplace_back();
      s >> list.back().name >> list.back().m >> list.back().n;
      continue;
    }
    auto& p = list.back();
    double v;
    if (word == "point") {
      double x, y, g;
      s >> x >> y >> g;
      p.px.push_back(x), p.py.push_back(y), p.ps.push_back(g);
    } else if (word == "start") {
      while (s >> v) p.start.push_back(v);
    } else if (word == "minimum") {
      while (s >> v) p.minimum.push_back(v);
    } else if (word == "ssq") {
      s >> p.ssq;
    }
  }
  return list;
}

// The value of a peak model at t.
template <class T>
T Peak_Value(const std::string& name, const T* x, double t) {
  // x[2] is the full width at half maximum: at t = x[1] + x[2] / 2, z is 0.5, exp(-4 ln 2 * 0.25)
  // is 0.5 and 1 / (1 + 4 * 0.25) is 0.5 as well.
  const T z = (t - x[1]) / x[2];
  const double c = 4 * std::log(2.0);
  if (name == "Gaussian") return x[0] * std::exp(-c * z * z) + x[3] + x[4] * t;
  return x[0] * (x[3] / (1.0 + 4.0 * z * z) + (1.0 - x[3]) * std::exp(-c * z * z)) + x[4] + x[5] * t;
}

template <class T>
void Reference_Residuals(const Reference_Problem& p, const T* x, T* f) {
  static const double bard_y[15] = {0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39,
                                    0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39};
  static const double ko_y[11] = {0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627,
                                  0.0456, 0.0342, 0.0323, 0.0235, 0.0246};
  static const double ko_u[11] = {4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625};
  static const double os_y[33] = {0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751,
                                  0.718, 0.685, 0.658, 0.628, 0.603, 0.580, 0.558, 0.538, 0.522, 0.506, 0.490,
                                  0.478, 0.467, 0.457, 0.448, 0.438, 0.431, 0.424, 0.420, 0.414, 0.411, 0.406};
  if (p.name == "Bard") {
    for (int i = 0; i < 15; ++i) {
      // With i = 0 this gives u = 1, v = 15, w = 1; with i = 7 all three are 8; with i = 14 they
      // are 15, 1, 1.
      const double u = i + 1, v = 15 - i, w = std::min(u, v);
      f[i] = bard_y[i] - (x[0] + u / (x[1] * v + x[2] * w));
    }
  } else if (p.name == "Kowalik-Osborne") {
    for (int i = 0; i < 11; ++i) {
      const double u = ko_u[i];
      f[i] = ko_y[i] - x[0] * (u * u + u * x[1]) / (u * u + u * x[2] + x[3]);
    }
  } else if (p.name == "Osborne-1") {
    for (int i = 0; i < 33; ++i) {
      const double t = 10.0 * i;
      f[i] = os_y[i] - (x[0] + x[1] * std::exp(-t * x[3]) + x[2] * std::exp(-t * x[4]));
    }
  } else {
    // Any other name is taken as a peak model. The sign is model minus observation, the reverse of
    // the branches above, which leaves the sum of squares unchanged.
    for (int i = 0; i < p.m; ++i) f[i] = (Peak_Value(p.name, x, p.px[i]) - p.py[i]) / p.ps[i];
  }
}

// Residuals and exact Jacobian (column-major m x n) in double precision.
inline void Reference_Jacobian(const Reference_Problem& p, const double* x, double* jac) {
  std::vector<std::complex<double>> xc(x, x + p.n), f(p.m);
  for (int j = 0; j < p.n; ++j) {
    // f(x + ih) has the imaginary part h f'(x) to first order, and no difference of nearly equal
    // numbers is taken, so h can be 1e-30 without loss of digits.
    xc[j] += std::complex<double>(0, 1e-30);
    Reference_Residuals(p, xc.data(), f.data());
    for (int i = 0; i < p.m; ++i) jac[i + j * p.m] = f[i].imag() / 1e-30;
    // Back to a real value, or the next column would mix in this derivative.
    xc[j] = x[j];
  }
}

}  // namespace quellix::leastsquares::testing
