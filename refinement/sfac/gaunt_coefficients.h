// Real Gaunt coefficients G(l a, l b, L c) = integral of Y_la Y_lb Y_Lc over the unit sphere for
// the orthonormal real harmonics of quellix::harmonics, orbital orders l = 1, 2, 3, even L = 0..2l.
// Harmonics of one order are indexed (m, kind) for m = l down to 0, cosine before sine:
// (l+), (l-), ..., (1+), (1-), (0). The L blocks follow each other in a row: L = 0 (one entry),
// L = 2 (five), ...; Gaunt_Offset(L) is the first entry of block L.
#pragma once

#include <array>

namespace tarnvale {

constexpr int Gaunt_Row_Length(int l) {
  int n = 0;
  for (int L = 0; L <= 2 * l; L += 2) n += 2 * L + 1;
  return n;
}
constexpr int Gaunt_Offset(int L) {
  int n = 0;
  for (int k = 0; k < L; k += 2) n += 2 * k + 1;
  return n;
}

template <int l>
using Gaunt_Table = std::array<std::array<std::array<float, Gaunt_Row_Length(l)>, 2 * l + 1>, 2 * l + 1>;

extern const Gaunt_Table<1> Real_Gaunt_L1;
extern const Gaunt_Table<2> Real_Gaunt_L2;
extern const Gaunt_Table<3> Real_Gaunt_L3;

// The m and kind (+1 cosine, -1 sine; +1 for m = 0) of harmonic index j of order l.
constexpr int Harmonic_M(int l, int j) { return l - j / 2; }
constexpr int Harmonic_Kind(int j) { return (j % 2 == 0) ? 1 : -1; }

}  // namespace tarnvale
