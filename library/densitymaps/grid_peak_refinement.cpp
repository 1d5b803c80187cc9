// Sub-grid peak positions from a least-squares quadratic in the logarithm of the map.
#include "densitymaps/grid_peak_refinement.h"

#include <algorithm>
#include <cmath>

namespace quellix::densitymaps {

namespace {

// Fractional coordinate of index p on an axis of n points moved by s steps, reduced to [0, 1)
// and snapped to 0 within 0.001 of either cell face.
float Fraction_Of(int p, int n, float s) {
  const float step = 1.0f / static_cast<float>(n);
  float x = static_cast<float>(p - 1) * step + s * step + 10.0f;
  x -= std::trunc(x);
  if (std::fabs(x) <= 0.001f) x = 0.0f;
  if (std::fabs(1.0f - x) <= 0.001f) x = 0.0f;
  return x;
}

}  // namespace

std::array<float, 3> Refine_Grid_Peak_Position(const Rho_Int_Grid& map, int i, int j, int k) {
  // f[dx+1][dy+1][dz+1]; the corner neighbours are not read.
  float f[3][3][3] = {};
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      for (int dz = -1; dz <= 1; ++dz) {
        if (dx != 0 && dy != 0 && dz != 0) continue;
        const int v = map(Wrap_Index(i + dx, map.n1), Wrap_Index(j + dy, map.n2), Wrap_Index(k + dz, map.n3));
        f[dx + 1][dy + 1][dz + 1] = std::log(static_cast<float>(std::max(1, v)));
      }
  auto F = [&](int a, int b, int c) { return f[a + 1][b + 1][c + 1]; };

  // Value at an offset given along the axes in the order (axis, other1, other2).
  auto G = [&](int axis, int a, int b, int c) {
    int d[3];
    d[axis] = a;
    d[(axis + 1) % 3] = b;
    d[(axis + 2) % 3] = c;
    return F(d[0], d[1], d[2]);
  };

  float g[3], h[3];
  for (int ax = 0; ax < 3; ++ax) {
    // The ten points with a step of +-1 along the axis: two faces and eight edges.
    float sum_dx_f = G(ax, 1, 0, 0) - G(ax, -1, 0, 0);
    float edges_on = 0.0f;
    for (int s : {-1, 1}) {
      sum_dx_f += G(ax, 1, s, 0) + G(ax, 1, 0, s) - G(ax, -1, s, 0) - G(ax, -1, 0, s);
      edges_on += G(ax, 1, s, 0) + G(ax, 1, 0, s) + G(ax, -1, s, 0) + G(ax, -1, 0, s);
    }
    g[ax] = sum_dx_f / 10.0f;
    const float faces_off = G(ax, 0, 1, 0) + G(ax, 0, -1, 0) + G(ax, 0, 0, 1) + G(ax, 0, 0, -1);
    const float edges_off = G(ax, 0, 1, 1) + G(ax, 0, 1, -1) + G(ax, 0, -1, 1) + G(ax, 0, -1, -1);
    h[ax] = (-10.0f * F(0, 0, 0) + G(ax, 1, 0, 0) + G(ax, -1, 0, 0) - 6.0f * faces_off + 5.0f * edges_on -
             2.0f * edges_off) /
            21.0f;
  }
  const float hxy = (F(1, 1, 0) - F(1, -1, 0) - F(-1, 1, 0) + F(-1, -1, 0)) / 4.0f;
  const float hxz = (F(1, 0, 1) - F(1, 0, -1) - F(-1, 0, 1) + F(-1, 0, -1)) / 4.0f;
  const float hyz = (F(0, 1, 1) - F(0, 1, -1) - F(0, -1, 1) + F(0, -1, -1)) / 4.0f;

  // H d = -g by Cramer's rule.
  const float a11 = h[0], a22 = h[1], a33 = h[2], a12 = hxy, a13 = hxz, a23 = hyz;
  const float b1 = -g[0], b2 = -g[1], b3 = -g[2];
  const float det = a11 * (a22 * a33 - a23 * a23) - a12 * (a12 * a33 - a23 * a13) + a13 * (a12 * a23 - a22 * a13);
  float s[3] = {0.0f, 0.0f, 0.0f};
  if (det != 0.0f) {
    s[0] = (b1 * (a22 * a33 - a23 * a23) - a12 * (b2 * a33 - a23 * b3) + a13 * (b2 * a23 - a22 * b3)) / det;
    s[1] = (a11 * (b2 * a33 - b3 * a23) - b1 * (a12 * a33 - a23 * a13) + a13 * (a12 * b3 - b2 * a13)) / det;
    s[2] = (a11 * (a22 * b3 - a23 * b2) - a12 * (a12 * b3 - b2 * a13) + b1 * (a12 * a23 - a22 * a13)) / det;
  }
  // A non-finite shift fails the comparisons and so is refused.
  if (!(std::fabs(s[0]) <= 1.0f && std::fabs(s[1]) <= 1.0f && std::fabs(s[2]) <= 1.0f)) s[0] = s[1] = s[2] = 0.0f;
  return {Fraction_Of(i, map.n1, s[0]), Fraction_Of(j, map.n2, s[1]), Fraction_Of(k, map.n3, s[2])};
}

}  // namespace quellix::densitymaps
