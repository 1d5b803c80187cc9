// Contour lines of a gridded section as straight segments, each grid square split into four
// triangles about its centre with the level taken as a plane in each (the CONREC method).
#pragma once

#include <array>
#include <span>

#include "system/one_based.h"

namespace quellix::densitymaps {

// Most segment ends one segment array holds.
inline constexpr int Max_Contour_Points = 500000;

// One segment end: x, y and the level number k (1.0 for the first level).
using Contour_Point = std::array<float, 3>;

// A gridded surface d(i, j), i = ilb..iub (fastest), j = jlb..jub, with column coordinates
// x(i) and row coordinates y(j) (spans indexed from ilb and jlb).
struct Contour_Surface {
  std::span<const float> d, x, y;
  int ilb, iub, jlb, jub;
  float operator()(int i, int j) const {
    Check_Index(i, ilb, iub, 1);
    Check_Index(j, jlb, jub, 2);
    return d[i - ilb + static_cast<std::size_t>(iub - ilb + 1) * (j - jlb)];
  }
};

// (h(q) c(p) - h(p) c(q)) / (h(q) - h(p)): where the level crosses the triangle side p-q.
inline float Contour_Crossing_Coordinate(int p, int q, const std::array<float, 5>& h, const std::array<float, 5>& c) {
  return (h[q] * c[p] - h[p] * c[q]) / (h[q] - h[p]);
}

// Appends the segments of every level z(1..nc) to seg after its first npts ends, rows from the
// top down and squares left to right. The quick rejection of a square uses the lowest and the
// highest level whatever their order. A segment that does not fit (past Max_Contour_Points or
// the array) is dropped and the module error is set, so a caller sees a clipped contour; the
// error state is cleared on entry.
void Calc_Contour_Segments(const Contour_Surface& surface, std::span<const float> z, int& npts,
                           std::span<Contour_Point> seg);

}  // namespace quellix::densitymaps
