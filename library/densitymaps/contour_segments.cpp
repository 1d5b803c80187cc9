// Contour segments of a gridded section by triangles about each square's centre.
#include "densitymaps/contour_segments.h"

#include <algorithm>

#include "densitymaps/density_grid.h"

namespace quellix::densitymaps {

namespace {

// Zero means that the vertex lies exactly on the contour level; Triangle_Case treats this apart
// from a crossing between two vertices.
int Sign(float h) { return h > 0.0f ? 1 : (h < 0.0f ? -1 : 0); }

// The case of a triangle from the signs of its vertices m1, m2 (the centre), m3.
int Triangle_Case(int s1, int s2, int s3) {
  const int zeros = (s1 == 0) + (s2 == 0) + (s3 == 0);
  if (zeros == 3) return 3;
  // Two vertices on the level make the side between them the segment: m1-m2, m2-m3 or m3-m1 for
  // cases 1 to 3.
  if (zeros == 2) {
    if (s3 != 0) return 1;
    if (s1 != 0) return 2;
    return 3;
  }
  // With one vertex on the level, the contour enters the triangle only if the other two lie on
  // opposite sides. Otherwise it just touches the corner and nothing is drawn.
  if (zeros == 1) {
    if (s1 == 0) return s2 != s3 ? 4 : 0;
    if (s2 == 0) return s3 != s1 ? 5 : 0;
    return s1 != s2 ? 6 : 0;
  }
  if (s1 == s2 && s2 == s3) return 0;
  if (s1 == s3) return 7;  // m2 differs
  if (s1 == s2) return 8;  // m3 differs
  return 9;                // m1 differs
}

}  // namespace

void Calc_Contour_Segments(const Contour_Surface& surface, std::span<const float> z, int& npts,
                           std::span<Contour_Point> seg) {
  // Only the error state is reset. npts is not, so new points are added after those already
  // counted and the caller must set it beforehand.
  Reset_Density_Map_Error();
  const int ilb = surface.ilb, iub = surface.iub, jlb = surface.jlb, jub = surface.jub;
  if (jub <= jlb) return;
  const int nc = static_cast<int>(z.size());
  if (nc < 1) return;
  // The extremes are searched for, so the levels may come in any order.
  const float zlow = *std::min_element(z.begin(), z.end()), zhigh = *std::max_element(z.begin(), z.end());
  // Held as a signed type so that the later capacity - 2 may go negative for a tiny buffer, which
  // then refuses every segment.
  const long long capacity = std::min<long long>(Max_Contour_Points, static_cast<long long>(seg.size()));
  auto X = [&](int i) { return surface.x[i - ilb]; };
  auto Y = [&](int j) { return surface.y[j - jlb]; };
  // Corner offsets of vertices 1..4.
  constexpr int di[5] = {0, 0, 1, 1, 0}, dj[5] = {0, 0, 0, 1, 1};
  std::array<float, 5> h{}, xh{}, yh{};
  int sh[5];
  for (int j = jub - 1; j >= jlb; --j) {
    for (int i = ilb; i <= iub - 1; ++i) {
      const float d1 = surface(i, j), d2 = surface(i + 1, j), d3 = surface(i + 1, j + 1), d4 = surface(i, j + 1);
      const float dmin = std::min(std::min(d1, d2), std::min(d3, d4));
      const float dmax = std::max(std::max(d1, d2), std::max(d3, d4));
      if (dmax < zlow || dmin > zhigh) continue;
      const float dv[5] = {0.0f, d1, d2, d3, d4};
      for (int k = 0; k < nc; ++k) {
        const float level = z[k];
        if (!(dmin <= level && level <= dmax)) continue;
        for (int m = 1; m <= 4; ++m) {
          h[m] = dv[m] - level;
          xh[m] = X(i + di[m]);
          yh[m] = Y(j + dj[m]);
        }
        // The centre takes the mean of the corners. For corners 0, 0, 10, 10 and level 4, h is -4,
        // -4, 6, 6 and the centre is 1: the four triangles give cases 7, 9, 0 and 8, hence three
        // segments.
        h[0] = 0.25f * (h[1] + h[2] + h[3] + h[4]);
        xh[0] = 0.5f * (X(i) + X(i + 1));
        yh[0] = 0.5f * (Y(j) + Y(j + 1));
        for (int m = 0; m <= 4; ++m) sh[m] = Sign(h[m]);
        for (int m = 1; m <= 4; ++m) {
          const int m1 = m, m2 = 0, m3 = m == 4 ? 1 : m + 1;
          const int kase = Triangle_Case(sh[m1], sh[m2], sh[m3]);
          if (kase == 0) continue;
          auto vertex = [&](int p) { return std::array<float, 2>{xh[p], yh[p]}; };
          // Used only for vertices of strictly opposite sign, so the two heights always differ.
          auto side = [&](int p, int q) {
            return std::array<float, 2>{Contour_Crossing_Coordinate(p, q, h, xh),
                                        Contour_Crossing_Coordinate(p, q, h, yh)};
          };
          std::array<float, 2> a, b;
          switch (kase) {
            case 1:
              a = vertex(m1);
              b = vertex(m2);
              break;
            case 2:
              a = vertex(m2);
              b = vertex(m3);
              break;
            case 3:
              a = vertex(m3);
              b = vertex(m1);
              break;
            case 4:
              a = vertex(m1);
              b = side(m2, m3);
              break;
            case 5:
              a = vertex(m2);
              b = side(m3, m1);
              break;
            case 6:
              a = vertex(m3);
              b = side(m1, m2);
              break;
            case 7:
              a = side(m1, m2);
              b = side(m2, m3);
              break;
            case 8:
              a = side(m2, m3);
              b = side(m3, m1);
              break;
            default:
              a = side(m3, m1);
              b = side(m1, m2);
              break;
          }
          // A segment needs two free places. When they are lacking, the error is set and the
          // segment skipped, while those already stored stay valid.
          if (npts < 0 || npts > capacity - 2) {
            Set_Density_Map_Error("The number of contour points is higher than Max_Points: 500000!");
            continue;
          }
          // Each point carries the 1-based number of its level, not the level's value.
          const float kk = static_cast<float>(k + 1);
          seg[npts] = {a[0], a[1], kk};
          seg[npts + 1] = {b[0], b[1], kk};
          npts += 2;
        }
      }
    }
  }
}

}  // namespace quellix::densitymaps
