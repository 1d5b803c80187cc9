// Standard uncertainties of distances, bond angles and torsion angles.
#include "geometry/uncertainties.h"

#include <cmath>

#include "geometry/geometry_error.h"
#include "geometry/small_vectors.h"
#include "math/trigonometry.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"

namespace quellix::geometry {
namespace {

constexpr const char* Zero_Distance_Message = "Some of the distances between atoms are zero! ";
constexpr const char* Torsion_Problem_Message = "Problem in Torsion and Sigma routine!. Please check!";

float Sq(float x) { return x * x; }
float To_Degrees(float x) { return static_cast<float>(x * math::Degrees_Per_Radian); }

}  // namespace

// Each derivative is carried as dist times its real value, so the single division by dist at the
// end turns the summed squares into the variance of the distance.
void Calc_Distance_Sigma(const metrics::Cell_Type& cell, const std::array<Mat3f, 6>& d, const Vec3f& x0,
                         const Vec3f& x1, const Vec3f& s0, const Vec3f& s1, float& dist, float& sdist) {
  const Mat3f& c = cell.Cr_Orth_cel;
  const Vec3f diff = Difference(x1, x0);
  const Vec3f v = Apply(c, diff);
  dist = std::sqrt(Dot(v, v));
  // dist keeps its computed value on this path, which lets Calc_Angle_Sigma recognise the failure
  // from the length itself.
  if (dist <= Zero_Distance) {
    // The derivatives of a zero distance do not exist: report instead of dividing by zero.
    sdist = 0;
    Set_Error_Geometry(Zero_Distance_Message);
    return;
  }
  float g[6];
  // The fractional difference stays fixed while cell parameter k changes the matrix, so g[k] is
  // dist times the derivative of dist by that parameter.
  for (int k = 0; k < 6; ++k) g[k] = Dot(v, Apply(d[k], diff));
  float sum = 0;
  for (int j = 0; j < 3; ++j) {
    // Both atoms share t because only their difference enters. With a cubic cell of edge 10, diff
    // (0.1, 0, 0) and s.u. 0.001 on each x, t is 10, sum is 0.0002 and sdist about 0.014.
    const float t = c[0][j] * v[0] + c[1][j] * v[1] + c[2][j] * v[2];
    sum += t * t * (s0[j] * s0[j] + s1[j] * s1[j]);
  }
  const float r = static_cast<float>(math::Radians_Per_Degree);
  for (int k = 0; k < 3; ++k) sum += Sq(g[k] * cell.Lengths_Sigma[k]);
  // Angle s.u. are in degrees but the derivatives are per radian, hence the factor r.
  for (int k = 0; k < 3; ++k) sum += Sq(g[k + 3] * cell.Angles_Sigma[k] * r);
  sdist = std::sqrt(sum) / dist;
}

void Calc_Angle_Sigma(const metrics::Cell_Type& cell, const std::array<Mat3f, 6>& d, const Vec3f& xa, const Vec3f& xb,
                      const Vec3f& xc, const Vec3f& sa, const Vec3f& sb, const Vec3f& sc, float& angle, float& sangle) {
  // Calc_Distance_Sigma sets the error state but does not clear it, so an old error would
  // otherwise survive a successful call.
  Reset_Error_Geometry();
  angle = 0;
  sangle = 0;
  float l1, q1, l2, q2, l3, q3;
  Calc_Distance_Sigma(cell, d, xa, xb, sa, sb, l1, q1);
  Calc_Distance_Sigma(cell, d, xc, xb, sc, sb, l2, q2);
  Calc_Distance_Sigma(cell, d, xa, xc, sa, sc, l3, q3);
  if (l1 <= Zero_Distance || l2 <= Zero_Distance || l3 <= Zero_Distance) {
    Set_Error_Geometry(Zero_Distance_Message);
    return;
  }
  // Cosine rule divided through by l1 l2; three equal lengths give 0.5 and hence 60 degrees.
  angle = math::Arccos_Deg(0.5f * (l1 / l2 + l2 / l1 - l3 * l3 / l1 / l2));
  sangle = To_Degrees(std::sqrt(Sq(q3 * l3 / l1 / l2) + Sq(q1 / l1) + Sq(q2 / l2)));
}

void Calc_Torsion_Sigma(const metrics::Cell_Type& cell, const Vec3f& x1, const Vec3f& x2, const Vec3f& x3,
                        const Vec3f& x4, const Vec3f& s1, const Vec3f& s2, const Vec3f& s3, const Vec3f& s4, float& tau,
                        float& stau) {
  Reset_Error_Geometry();
  const Mat3f& c = cell.Cr_Orth_cel;
  const Vec3f c1 = Apply(c, x1), c2 = Apply(c, x2), c3 = Apply(c, x3), c4 = Apply(c, x4);
  // Isotropic Cartesian s.u. of each position.
  auto isotropic = [&](const Vec3f& s) {
    // Absolute matrix elements keep the axis contributions from cancelling in an oblique cell. For
    // a cubic edge of 10 and s.u. of 0.001, each component is 0.01 and so is the result.
    Vec3f e{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) e[i] += std::abs(c[i][j]) * s[j];
    const float mean_square = Dot(e, e) * 0.33333334f;
    return mean_square < math::Float_Tiny ? 0.0f : std::sqrt(mean_square);
  };
  const float sig1 = isotropic(s1), sig2 = isotropic(s2), sig3 = isotropic(s3), sig4 = isotropic(s4);
  // w1 and w2 both end at x2, while w2 and w3 both start at x3, so cos_a and cos_b are the cosines
  // of the bond angles at x2 and x3.
  const Vec3f w1 = Difference(c2, c1), w2 = Difference(c2, c3), w3 = Difference(c4, c3);
  const float l1 = Norm(w1), l2 = Norm(w2), l3 = Norm(w3);
  auto fail = [&](const char* message) {
    Set_Error_Geometry(message);
    tau = 0;
    stau = 0;
  };
  if (l1 <= Zero_Distance || l2 <= Zero_Distance || l3 <= Zero_Distance) return fail(Zero_Distance_Message);
  const Vec3f e1{w1[0] / l1, w1[1] / l1, w1[2] / l1};
  const Vec3f e2{w2[0] / l2, w2[1] / l2, w2[2] / l2};
  const Vec3f e3{w3[0] / l3, w3[1] / l3, w3[2] / l3};
  const float cos_a = Dot(e1, e2), cos_b = Dot(e2, e3);
  // Nearly straight or folded chains, within about 0.8 degrees, leave the torsion undefined and
  // would make the divisions by sin_a and sin_b blow up.
  if (std::abs(cos_a) > 0.9999f || std::abs(cos_b) > 0.9999f) return fail(Torsion_Problem_Message);
  const float sin_a = std::sqrt(1 - cos_a * cos_a), sin_b = std::sqrt(1 - cos_b * cos_b);
  const float x = sin_a * sin_b;
  const Vec3f k = math3d::Cross_Product_Real(e2, e1);
  const Vec3f l = math3d::Cross_Product_Real(e3, e2);
  const float cos_t = Dot(l, k) / x;
  // k has length sin_a and l has length sin_b, so dividing by x leaves the pure cosine and sine,
  // and atan2 can recover the full signed range.
  const float sin_t = Dot(e3, k) / x;
  const float t = To_Degrees(std::atan2(sin_t, cos_t));
  const float p = (l2 - l1 * cos_a) / (l1 * sin_a);
  const float q = (l2 - l3 * cos_b) / (l3 * sin_b);
  const float cot_a = cos_a / sin_a, cot_b = cos_b / sin_b;
  // Variance in square radians. An end atom counts by its distance from the middle bond's axis, l1
  // sin_a or l3 sin_b; the inner atoms also move that axis, which brings in p, q and the
  // cotangents.
  const float v = Sq(sig1 / (l1 * sin_a)) + Sq(sig2 / l2) * (cot_b * (cot_b - 2 * p * cos_t) + p * p) +
                  Sq(sig3 / l2) * (cot_a * (cot_a - 2 * q * cos_t) + q * q) + Sq(sig4 / (l3 * sin_b));
  if (v < 0.0f) return fail(Torsion_Problem_Message);
  tau = t;
  stau = To_Degrees(std::sqrt(v));
}

}  // namespace quellix::geometry
