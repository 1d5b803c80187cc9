// Polyhedra and centroids.
#include "math3d/polyhedra.h"

#include <array>
#include <cmath>

#include "math/vector_matrix.h"
#include "math3d/primitives.h"

namespace quellix::math3d {
namespace {

Vec3f Sub(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Length(const Vec3f& v) { return math::Safe_Vector_Norm(3, v); }

// Solves m x = r by Cramer's rule with the given determinant.
Vec3f Cramer(const Mat3f& m, const Vec3f& r, float det) {
  // Column k is replaced by r for unknown k. The determinant must not be zero; both callers first
  // reject magnitudes up to tau.
  Vec3f x{};
  for (int k = 0; k < 3; ++k) {
    Mat3f mk = m;
    for (int i = 0; i < 3; ++i) mk[i][k] = r[i];
    x[k] = Determinant_Real3(mk) / det;
  }
  return x;
}

}  // namespace

// Adds up pyramids with their apex at the centre, one for each vertex triple lying on an outer
// face, so the centre has to lie inside the solid. Each triple is tested against all other
// vertices, which makes the work grow with the fourth power of n.
float Get_Polyhedron_Volume(int n, const std::vector<Vec3f>& vertices, const Vec3f& centre) {
  Reset_Math3D_Error();
  if (n < 4) {
    Set_Math3D_Error("The number of vertices for polyhedron volume is less than 4");
    return 0.0f;
  }
  if (static_cast<std::size_t>(n) > vertices.size()) {
    Set_Math3D_Error("The number of vertices for polyhedron volume exceeds the points given");
    return 0.0f;
  }
  std::vector<Vec3f> w(n);
  for (int i = 0; i < n; ++i) w[i] = Sub(vertices[i], centre);
  float volume = 0.0f;
  for (int i = 0; i < n - 2; ++i)
    for (int j = i + 1; j < n - 1; ++j)
      for (int k = j + 1; k < n; ++k) {
        const Vec3f normal = Cross_Product_Real(Sub(w[j], w[i]), Sub(w[k], w[i]));
        const float area = 0.5f * Length(normal);
        if (area <= 0.0f) continue;  // collinear or coincident vertices span no face
        // Signed distance of the triple's plane from the centre, since w is relative to the centre
        // and 0.5 / area normalises the normal. A plane through the centre gives a pyramid without
        // volume and is skipped.
        const float h = Dot(w[i], normal) * 0.5f / area;
        if (std::fabs(h) < 1.0e-5f) continue;
        float divisor = 3.0f;
        bool face = true;
        for (int m = 0; m < n && face; ++m) {
          if (m == i || m == j || m == k) continue;
          // Multiplying by h removes the arbitrary sense of the normal: t is negative when vertex
          // m lies beyond the plane as seen from the centre, so the triple cuts through the solid
          // and is no face.
          const float t = Dot(Sub(w[i], w[m]), normal) * 0.5f / area * h;
          if (t < -0.001f) {
            face = false;
          } else if (std::fabs(t) < 0.001f) {
            // Four coplanar corners form four triples that together cover their face twice, hence
            // 6 instead of 3. In a cube of side 2, each triple adds 2 * 1 / 6, each face 4/3 and
            // the six faces 8.
            divisor = 6.0f;
          }
        }
        if (face) volume += area * std::fabs(h) / divisor;
      }
  return volume;
}

// Returns as centroid the centre of the circle through three points, or of the least-squares
// sphere for more, and as baricentre the plain mean. Both are zero after a failure.
void Get_Centroid_And_Plane(int n, const std::vector<Vec3f>& points, Vec3f& centroid, Vec3f& baricentre) {
  constexpr float tau = 1.0e-4f;
  Reset_Math3D_Error();
  centroid = {0, 0, 0};
  baricentre = {0, 0, 0};
  auto fail = [&](const char* message) {
    centroid = {0, 0, 0};
    baricentre = {0, 0, 0};
    Set_Math3D_Error(message);
  };
  if (n < 3) {
    fail("Centroid calculation needs 3 vertives as minimum");
    return;
  }
  if (static_cast<std::size_t>(n) > points.size()) {
    fail("The number of points for the centroid exceeds the points given");
    return;
  }
  if (n == 3) {
    const Vec3f &p1 = points[0], &p2 = points[1], &p3 = points[2];
    const Vec3f normal = Cross_Product_Real(Sub(p2, p1), Sub(p3, p1));
    const float nn = Length(normal);
    if (nn <= tau) {
      fail("Imposible to define a Plane with the three given points ");
      return;
    }
    const Vec3f unit{normal[0] / nn, normal[1] / nn, normal[2] / nn};
    const Vec3f e1 = Sub(p2, p1), e2 = Sub(p3, p1);
    const float l1 = Length(e1), l2 = Length(e2);
    if (l1 <= tau || l2 <= tau) {
      fail("Check your points! Seems that two of them are equal");
      return;
    }
    const Vec3f u1{e1[0] / l1, e1[1] / l1, e1[2] / l1}, u2{e2[0] / l2, e2[1] / l2, e2[2] / l2};
    // The centre satisfies three plane equations: it lies in the triangle's plane and on the
    // planes that bisect the edges from p1 at right angles. For (0,0,0), (2,0,0), (0,2,0) these
    // give the centroid (1,1,0), while the baricentre is (2/3,2/3,0).
    const float s1 = Dot(u1, {p1[0] + 0.5f * e1[0], p1[1] + 0.5f * e1[1], p1[2] + 0.5f * e1[2]});
    const float s2 = Dot(u2, {p1[0] + 0.5f * e2[0], p1[1] + 0.5f * e2[1], p1[2] + 0.5f * e2[2]});
    const Mat3f a{{unit, u1, u2}};
    // This determinant is the sine of the angle between the two edges at p1, so very flat
    // triangles end here.
    const float d = Determinant_Real3(a);
    if (std::fabs(d) <= tau) {
      fail("Determinant is singular to calculate Centroid point");
      return;
    }
    centroid = Cramer(a, {Dot(unit, p1), s1, s2}, d);
    for (int k = 0; k < 3; ++k) baricentre[k] = (p1[k] + p2[k] + p3[k]) / 3.0f;
    return;
  }
  // Algebraic least-squares sphere: C c = b with C the scatter matrix of the points.
  float sx = 0, sy = 0, sz = 0, sxx = 0, syy = 0, szz = 0, sxy = 0, sxz = 0, syz = 0;
  // The third-order sums supply the right-hand side b, which correlates each coordinate with the
  // squared distance from the origin.
  float sxxx = 0, syyy = 0, szzz = 0, sxyy = 0, sxzz = 0, sxxy = 0, syzz = 0, sxxz = 0, syyz = 0;
  for (int i = 0; i < n; ++i) {
    const float x = points[i][0], y = points[i][1], z = points[i][2];
    sx += x, sy += y, sz += z;
    sxx += x * x, syy += y * y, szz += z * z, sxy += x * y, sxz += x * z, syz += y * z;
    sxxx += x * x * x, syyy += y * y * y, szzz += z * z * z;
    sxyy += x * y * y, sxzz += x * z * z, sxxy += x * x * y, syzz += y * z * z, sxxz += x * x * z, syyz += y * y * z;
  }
  const float fn = static_cast<float>(n);
  const float cxx = sxx - sx * sx / fn, cyy = syy - sy * sy / fn, czz = szz - sz * sz / fn;
  const float cxy = sxy - sx * sy / fn, cxz = sxz - sx * sz / fn, cyz = syz - sy * sz / fn;
  const float s = sxx + syy + szz;
  const Vec3f b{0.5f * (sxxx - sx * s / fn + sxyy + sxzz), 0.5f * (syyy - sy * s / fn + sxxy + syzz),
                0.5f * (szzz - sz * s / fn + sxxz + syyz)};
  const Mat3f c{{{cxx, cxy, cxz}, {cxy, cyy, cyz}, {cxz, cyz, czz}}};
  const float d = Determinant_Real3(c);
  // Coplanar points have no spread along one direction, which makes the scatter matrix singular
  // and leaves the sphere undetermined.
  if (std::fabs(d) <= tau) {
    fail("Determinant is singular to calculate Centroid point");
    return;
  }
  // For (1,0,0), (-1,0,0), (0,1,0), (0,0,1) the determinant is 1 and b is zero, so the centroid is
  // the origin, although the baricentre is (0, 0.25, 0.25).
  centroid = Cramer(c, b, d);
  baricentre = {sx / fn, sy / fn, sz / fn};
}

// The mean deviation is the average of the absolute deviations for each axis, not an error of the
// mean, so it does not shrink as n grows. It stays zero when no deviations are passed.
void Get_Baricenter(int n, const std::vector<Vec3f>& points, Vec3f& baricentre, const std::vector<Vec3f>* deviations,
                    Vec3f* mean_deviation) {
  Reset_Math3D_Error();
  if (mean_deviation != nullptr) *mean_deviation = {0, 0, 0};
  baricentre = {0, 0, 0};
  if (n <= 0) {
    Set_Math3D_Error("Number of Points for Baricenter calculations was zero or negative!");
    return;
  }
  if (static_cast<std::size_t>(n) > points.size() ||
      (deviations != nullptr && static_cast<std::size_t>(n) > deviations->size())) {
    Set_Math3D_Error("Number of Points for Baricenter calculations exceeds the points given");
    return;
  }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) baricentre[k] += points[i][k];
  for (float& v : baricentre) v /= static_cast<float>(n);
  if (deviations == nullptr) return;
  Vec3f d{0, 0, 0};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) d[k] += std::fabs((*deviations)[i][k]);
  for (float& v : d) v /= static_cast<float>(n);
  if (mean_deviation != nullptr) *mean_deviation = d;
}

}  // namespace quellix::math3d
