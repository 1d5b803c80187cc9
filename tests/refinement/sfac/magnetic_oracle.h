// An independent magnetic intensity: real-space Cartesian moments on every site of the magnetic
// supercell, F_M = sum of p f m exp(2 pi i Q.r) per cell, M_perp = F_M - e (e.F_M), |M_perp|^2.
#pragma once

#include <complex>
#include <vector>

#include "metrics/cell.h"
#include "math/small_types.h"

namespace sfac_test {

using CD = std::complex<double>;
using quellix::Vec3f;

// A site of the cell: fractional position, scattering weight p f (Occ, temperature factor) and
// the Fourier coefficient S of its moment in unit cell-axis components; the moment in cell L is
// 2 Re(S exp(-2 pi i k.L)) for a k not equivalent to -k, S itself (real) for k = 0.
struct Oracle_Site {
  std::array<double, 3> r;
  double weight;
  std::array<CD, 3> S;
};

inline double Oracle_Intensity(const quellix::metrics::Cell_Type& cell, const std::vector<Oracle_Site>& sites,
                               std::array<double, 3> k, std::array<int, 3> supercell, std::array<double, 3> Q) {
  const bool commensurate = k[0] == 0 && k[1] == 0 && k[2] == 0;
  std::array<CD, 3> F{};
  int ncell = 0;
  for (int l1 = 0; l1 < supercell[0]; ++l1)
    for (int l2 = 0; l2 < supercell[1]; ++l2)
      for (int l3 = 0; l3 < supercell[2]; ++l3) {
        ++ncell;
        const double kl = k[0] * l1 + k[1] * l2 + k[2] * l3;
        for (const Oracle_Site& s : sites) {
          std::array<double, 3> m{};  // unit cell-axis components of the real moment
          for (int i = 0; i < 3; ++i)
            m[i] = commensurate ? s.S[i].real() : 2.0 * (s.S[i] * std::exp(CD(0, -2 * M_PI * kl))).real();
          std::array<double, 3> mc{};  // Cartesian: sum of (m_i / a_i) times basis vector a_i
          for (int a = 0; a < 3; ++a)
            for (int i = 0; i < 3; ++i) mc[a] += cell.Cr_Orth_cel[a][i] * m[i] / cell.Lengths[i];
          const double arg = 2 * M_PI * (Q[0] * (s.r[0] + l1) + Q[1] * (s.r[1] + l2) + Q[2] * (s.r[2] + l3));
          const CD e = std::exp(CD(0, arg));
          for (int a = 0; a < 3; ++a) F[a] += s.weight * mc[a] * e;
        }
      }
  for (auto& f : F) f /= double(ncell);
  // Unit scattering vector: reciprocal Cartesian components are Orth_Cr^T Q.
  std::array<double, 3> e{};
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < 3; ++i) e[a] += cell.Orth_Cr_cel[i][a] * Q[i];
  const double n = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  for (auto& x : e) x /= n;
  const CD ef = e[0] * F[0] + e[1] * F[1] + e[2] * F[2];
  double intensity = 0;
  for (int a = 0; a < 3; ++a) intensity += std::norm(F[a] - e[a] * ef);
  return intensity;
}

}  // namespace sfac_test
