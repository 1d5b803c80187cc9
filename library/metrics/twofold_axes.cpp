// Two-fold axes of a lattice. A two-fold axis along the lattice row [uvw] is perpendicular to
// a lattice plane, so [uvw] is parallel to a reciprocal vector (hkl)*; with small indices the
// product uh + vk + wl is then 1 or 2.
#include "metrics/twofold_axes.h"

#include <cmath>
#include <span>
#include <vector>

#include "math/integer_arithmetic.h"
#include "math/sorting.h"
#include "math/trigonometry.h"
#include "math3d/primitives.h"

namespace quellix::metrics {
namespace {

float Norm(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

Vec3f Combination(int u, int v, int w, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  Vec3f r;
  for (int i = 0; i < 3; ++i) r[i] = float(u) * a[i] + float(v) * b[i] + float(w) * c[i];
  return r;
}

}  // namespace

void Search_Twofold_Axes(const Cell_Type& cell, float tolerance, Twofold_Search_Type& result) {
  result = Twofold_Search_Type{};
  const Vec3f a{cell.Cr_Orth_cel[0][0], cell.Cr_Orth_cel[1][0], cell.Cr_Orth_cel[2][0]};
  const Vec3f b{cell.Cr_Orth_cel[0][1], cell.Cr_Orth_cel[1][1], cell.Cr_Orth_cel[2][1]};
  const Vec3f c{cell.Cr_Orth_cel[0][2], cell.Cr_Orth_cel[1][2], cell.Cr_Orth_cel[2][2]};
  result.Cart_A = a;
  result.Cart_B = b;
  result.Cart_C = c;
  Vec3f as = math3d::Cross_Product_Real(b, c), bs = math3d::Cross_Product_Real(c, a),
        cs = math3d::Cross_Product_Real(a, b);
  for (int i = 0; i < 3; ++i) {
    as[i] /= cell.Volume;
    bs[i] /= cell.Volume;
    cs[i] /= cell.Volume;
  }

  // Found axes, in the order met; sorted by length at the end.
  Twofold_Search_Type found;
  int n = 0;
  // An arbitrary integer vector with no small-index direction in its planes: [uvw] x [u'v'w']
  // is perpendicular to it only when the product is zero, i.e. the rows are parallel.
  const Vec3i probe{17, 41, 71};
  for (int u = 2; u >= 0 && n < Max_Twofold_Axes; --u)
    for (int v = 2; v >= -2 && n < Max_Twofold_Axes; --v)
      for (int w = 2; w >= -2 && n < Max_Twofold_Axes; --w) {
        const Vec3i d{u, v, w};
        if (!math::Is_Coprime_Vector(d, 2)) continue;
        const Vec3f dv = Combination(u, v, w, a, b, c);
        for (int h = 2; h >= 0 && n < Max_Twofold_Axes; --h)
          for (int k = 2; k >= -2 && n < Max_Twofold_Axes; --k)
            for (int l = 2; l >= -2 && n < Max_Twofold_Axes; --l) {
              const Vec3i r{h, k, l};
              if (!math::Is_Coprime_Vector(r, 2)) continue;
              const int dot = std::abs(u * h + v * k + w * l);
              if (dot != 1 && dot != 2) continue;
              const Vec3f rv = Combination(h, k, l, as, bs, cs);
              // D . R equals the index product exactly, so the angle follows from |D x R|.
              const float angle = math::Arctan_Deg(Norm(math3d::Cross_Product_Real(dv, rv)) / float(dot));
              if (angle > tolerance) continue;
              bool repeat = false;
              for (int q = 0; q < n && !repeat; ++q)
                repeat = math3d::Triple_Product_Int(probe, d, found.Direct_Axes[q]) == 0;
              if (repeat) continue;
              found.Direct_Axes[n] = d;
              found.Cart_Axes[n] = dv;
              found.Recip_Axes[n] = r;
              found.Axis_Length[n] = Norm(dv);
              found.Index_Dot[n] = dot;
              found.Axis_Angle[n] = angle;
              ++n;
            }
      }

  std::vector<int> order;
  if (n > 0) math::SORT(std::span<const float>(found.Axis_Length.data(), n), n, order);
  for (int q = 0; q < n; ++q) {
    const int p = order[q];
    result.Direct_Axes[q] = found.Direct_Axes[p];
    result.Cart_Axes[q] = found.Cart_Axes[p];
    result.Recip_Axes[q] = found.Recip_Axes[p];
    result.Axis_Length[q] = found.Axis_Length[p];
    result.Index_Dot[q] = found.Index_Dot[p];
    result.Axis_Angle[q] = found.Axis_Angle[p];
  }
  result.N_Axes = n;
  result.Angle_Tol = tolerance;
}

}  // namespace quellix::metrics
