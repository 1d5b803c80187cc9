// Best planes through points, with deviations from perturbed refits.
#include "math3d/planes.h"

#include <cmath>

#include "math3d/primitives.h"

namespace quellix::math3d {
namespace {

// Sign generator for the coordinate shifts, kept for the whole run so that successive calls
// draw different perturbations.
struct Sign_Generator {
  // These values outlive a call, so repeating a call with the same input can give slightly
  // different deviations. The plane itself comes from the unshifted fit and does not depend on
  // them.
  float s1 = 32007780.0f, s2 = 23717810.0f, s3 = 52636368.0f;
} generator;

// Folds a sum into [0, 1e8) with at most two subtractions. That is enough for three values below
// 1e8, because the extra 1357 is added only when one of them is under 5e7, which keeps such a sum
// below 2.5e8 + 1357.
float Reduce(float v) {
  if (v >= 1.0e8f) v -= 1.0e8f;
  if (v >= 1.0e8f) v -= 1.0e8f;
  return v;
}

// Each new value enters the next sum, so the order of the three lines matters. The caller takes a
// value under 5e7 as a shift downwards: the starting state yields about 8.36e6, 8.47e7 and 4.57e7,
// so the first point moves down in x, up in y and down in z.
Vec3f Draw_Signs() {
  Sign_Generator& g = generator;
  const float v1 = Reduce(g.s1 + g.s2 + g.s3 + (g.s2 < 5.0e7f ? 1357.0f : 0.0f));
  const float v2 = Reduce(g.s2 + g.s3 + v1 + (g.s3 < 5.0e7f ? 1357.0f : 0.0f));
  const float v3 = Reduce(g.s3 + v1 + v2 + (v1 < 5.0e7f ? 1357.0f : 0.0f));
  g.s1 = v1, g.s2 = v2, g.s3 = v3;
  return {v1, v2, v3};
}

float Dot(const Vec3f& a, const Vec3f& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Norm(const Vec3f& v) { return std::sqrt(Dot(v, v)); }

enum class Fit_Status { Ok, No_Root, Collinear };

// Holds normal . x = d with a unit normal; Get_Plane_From_Points negates d to obtain its fourth
// coefficient.
struct Plane_Fit {
  Vec3f normal{};
  float d = 0;
};

// The plane through exactly three points, without weights. The unnormalised normal equals (p2 -
// p1) x (p3 - p1), and its scalar product with p1 is the determinant of the three points, so one
// division by the length gives d. For (1,0,0), (0,1,0), (0,0,1) the normal is (1,1,1), the
// determinant 1 and d = 1/sqrt(3).
Fit_Status Fit_Three(const std::vector<Vec3f>& y, Plane_Fit& fit) {
  const Vec3f &p1 = y[0], &p2 = y[1], &p3 = y[2];
  const Vec3f n{p1[1] * (p2[2] - p3[2]) + p2[1] * (p3[2] - p1[2]) + p3[1] * (p1[2] - p2[2]),
                p1[2] * (p2[0] - p3[0]) + p2[2] * (p3[0] - p1[0]) + p3[2] * (p1[0] - p2[0]),
                p1[0] * (p2[1] - p3[1]) + p2[0] * (p3[1] - p1[1]) + p3[0] * (p1[1] - p2[1])};
  const float len = Norm(n);
  // The negated comparison turns away a NaN length as well as a zero one.
  if (!(len > 0.0f)) return Fit_Status::Collinear;
  fit.normal = {n[0] / len, n[1] / len, n[2] / len};
  fit.d = Determinant_Real3(Mat3f{{p1, p2, p3}}) / len;
  return Fit_Status::Ok;
}

// Sets w to the inverse of the uncertainty of each point's distance from the plane of the
// normal, and returns their mean.
float Set_Point_Weights(const Vec3f& normal, const std::vector<Vec3f>& e, int n, std::vector<float>& w) {
  // Zero means that no positive variance has been found yet. w[i] first holds the variance of the
  // distance and is then inverted. With the normal along z and z deviations 0.01, 0.02 and 0, the
  // variances are 1e-4, 4e-4 and 0, the weights 10000, 2500 and 10000, and the mean 7500.
  float smallest = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float u = normal[0] * e[i][0], v = normal[1] * e[i][1], z = normal[2] * e[i][2];
    w[i] = u * u + v * v + z * z;
    if (w[i] > 0.0f && (smallest == 0.0f || w[i] < smallest)) smallest = w[i];
  }
  float wsum = 0;
  for (int i = 0; i < n; ++i) {
    w[i] = 1.0f / (w[i] > 0.0f ? w[i] : (smallest > 0.0f ? smallest : 1.0f));
    wsum += w[i];
  }
  return wsum / static_cast<float>(n);
}

// Finds a starting normal from the unweighted scatter matrix, as the direction of least spread,
// then refines it with weights that themselves depend on the normal. w is scratch space and must
// hold at least y.size() elements.
Fit_Status Fit_Many(const std::vector<Vec3f>& y, const std::vector<Vec3f>& e, std::vector<float>& w, Plane_Fit& fit) {
  const int n = static_cast<int>(y.size());
  const float eps = Math3D_Epsilon;
  constexpr float tiny = 1.1754944e-38f;
  Vec3f mean{0, 0, 0};
  for (const Vec3f& p : y)
    for (int k = 0; k < 3; ++k) mean[k] += p[k];
  for (float& v : mean) v /= static_cast<float>(n);
  float sxx = 0, sxy = 0, sxz = 0, syy = 0, syz = 0, szz = 0;
  for (const Vec3f& p : y) {
    const float dx = p[0] - mean[0], dy = p[1] - mean[1], dz = p[2] - mean[2];
    sxx += dx * dx, sxy += dx * dy, sxz += dx * dz, syy += dy * dy, syz += dy * dz, szz += dz * dz;
  }
  Vec3f normal{};
  // A row of zeros means that the points have no spread along that axis, so the axis itself is the
  // normal and no eigenvalue is needed.
  if (std::fabs(sxx) <= tiny && std::fabs(sxy) <= tiny && std::fabs(sxz) <= tiny) {
    normal = {1, 0, 0};
  } else if (std::fabs(sxy) <= tiny && std::fabs(syy) <= tiny && std::fabs(syz) <= tiny) {
    normal = {0, 1, 0};
  } else if (std::fabs(sxz) <= tiny && std::fabs(syz) <= tiny && std::fabs(szz) <= tiny) {
    normal = {0, 0, 1};
  } else {
    const Mat3f m{{{sxx, sxy, sxz}, {sxy, syy, syz}, {sxz, syz, szz}}};
    const float t = sxx + syy + szz;
    const float s2 = (sxx * syy - sxy * sxy) + (sxx * szz - sxz * sxz) + (syy * szz - syz * syz);
    const float dt = Determinant_Real3(m);
    float lambda = 0.0f;
    // lambda is the smallest eigenvalue, and stays 0 when the determinant is negligible. Otherwise
    // it starts from the characteristic polynomial without its cubic term, t x^2 - s2 x + dt = 0,
    // taking the smaller root. For a diagonal scatter of 4, 2 and 0.1 this gives 8.6, 6.1 and 0.8
    // for s2, t and dt, and a start near 0.1001.
    if (std::fabs(dt) >= eps) {
      const float disc = s2 * s2 - 4.0f * t * dt;
      if (disc < 0.0f) return Fit_Status::No_Root;
      lambda = (s2 - std::sqrt(disc)) / (2.0f * t);
      if (std::fabs(lambda) >= eps) {
        // Newton steps on det(M - lambda I) until a step starts within the tolerance.
        for (int step = 0; step < 100; ++step) {
          const float a = sxx - lambda, b = syy - lambda, c = szz - lambda;
          const float q = a * (b * c - syz * syz) - sxy * (sxy * c - syz * sxz) + sxz * (sxy * syz - b * sxz);
          const float dq = -((b * c - syz * syz) + (a * c - sxz * sxz) + (a * b - sxy * sxy));
          if (dq == 0.0f) break;
          lambda -= q / dq;
          if (std::fabs(q) <= eps) break;
        }
      }
    }
    // An eigenvector is perpendicular to the rows of M - lambda I, so the cross product of the
    // first two rows, here with its sign reversed, gives the direction.
    normal = {sxz * (syy - lambda) - sxy * syz, syz * (sxx - lambda) - sxy * sxz,
              sxy * sxy - (sxx - lambda) * (syy - lambda)};
    const float len = Norm(normal);
    if (!(len > 0.0f)) return Fit_Status::No_Root;
    for (float& v : normal) v /= len;
  }

  for (int pass = 0; pass < 201; ++pass) {
    // Weights from the uncertainty of each point's distance from the plane. A point without
    // uncertainty along the normal is weighted like the best-determined point (all alike when
    // no point has any), so that no weight becomes infinite.
    const float wmean = Set_Point_Weights(normal, e, n, w);
    float big_w = 0;
    Vec3f sp{0, 0, 0};
    Mat3f spp{};
    for (int i = 0; i < n; ++i) {
      // Dividing by the mean makes the weights sum to n, which keeps the determinant tested below
      // on the scale of the unweighted scatter whatever the units of the deviations.
      w[i] /= wmean;
      big_w += w[i];
      for (int r = 0; r < 3; ++r) {
        sp[r] += w[i] * y[i][r];
        for (int c = 0; c < 3; ++c) spp[r][c] += w[i] * y[i][r] * y[i][c];
      }
    }
    const Vec3f cw{sp[0] / big_w, sp[1] / big_w, sp[2] / big_w};
    Mat3f mw{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) mw[r][c] = spp[r][c] - sp[r] * sp[c] / big_w;
    // With almost coplanar points the weighted scatter has no usable inverse. The current normal
    // is then kept and the plane is put through the unweighted mean.
    if (std::fabs(Determinant_Real3(mw)) <= 0.1f * eps) {
      fit.normal = normal;
      fit.d = Dot(normal, mean);
      return Fit_Status::Ok;
    }
    const Mat3f inv = Invert_Matrix3_Or_Zero(mw);
    Vec3f next{};
    // One step of inverse iteration: multiplying by the inverse stretches most the component along
    // the smallest eigenvalue, which turns the vector towards the weighted best normal. The next
    // pass recomputes the weights for the new direction.
    for (int r = 0; r < 3; ++r) next[r] = inv[r][0] * normal[0] + inv[r][1] * normal[1] + inv[r][2] * normal[2];
    const float len = Norm(next);
    if (!(len > 0.0f)) return Fit_Status::No_Root;
    for (float& v : next) v /= len;
    // Magnitudes are compared because a normal and its opposite describe the same plane.
    const bool settled = std::fabs(std::fabs(next[0]) - std::fabs(normal[0])) < eps &&
                         std::fabs(std::fabs(next[1]) - std::fabs(normal[1])) < eps &&
                         std::fabs(std::fabs(next[2]) - std::fabs(normal[2])) < eps;
    normal = next;
    fit.normal = next;
    fit.d = Dot(next, cw);
    if (settled) return Fit_Status::Ok;
  }
  return Fit_Status::Ok;  // the last normal, with the constant through the weighted centre
}

}  // namespace

void Get_Plane_From_Points(int n, const std::vector<Vec3f>& points, const std::vector<Vec3f>& sig,
                           std::array<float, 4>& plane, std::array<float, 4>* plane_deviations, std::string_view mode,
                           const Mat3f* metric) {
  Reset_Math3D_Error();
  plane = {0, 0, 0, 0};
  if (plane_deviations != nullptr) *plane_deviations = {0, 0, 0, 0};
  if (n < 3) {
    Set_Math3D_Error("The number of Points is less than 3!");
    return;
  }
  // The n < 3 test must come first, since a negative n would turn into a huge value in these
  // casts.
  if (static_cast<std::size_t>(n) > points.size() || static_cast<std::size_t>(n) > sig.size()) {
    Set_Math3D_Error("The number of Points exceeds the coordinates given!");
    return;
  }
  const std::size_t first = mode.find_first_not_of(' ');
  const bool fractional = first != std::string_view::npos && (mode[first] == 'F' || mode[first] == 'f');
  if (fractional && metric == nullptr) {
    Set_Math3D_Error("You need pass the Metric array to convert Fractional to Orthogonal coordinates!");
    return;
  }
  std::vector<Vec3f> y(n), e(n);
  for (int i = 0; i < n; ++i) {
    if (fractional) {
      for (int r = 0; r < 3; ++r) {
        y[i][r] = (*metric)[r][0] * points[i][0] + (*metric)[r][1] * points[i][1] + (*metric)[r][2] * points[i][2];
        // Absolute metric elements keep contributions from different axes from cancelling, so the
        // Cartesian deviation is the linear sum of all three.
        e[i][r] = std::fabs((*metric)[r][0]) * sig[i][0] + std::fabs((*metric)[r][1]) * sig[i][1] +
                  std::fabs((*metric)[r][2]) * sig[i][2];
      }
    } else {
      y[i] = points[i];
      e[i] = sig[i];
    }
  }
  // Each refit shifts this untouched copy, so the shifts do not accumulate over the 200 rounds.
  const std::vector<Vec3f> y0 = y;
  std::vector<float> weights(n);
  const float eps = Math3D_Epsilon;
  Plane_Fit base;
  std::array<float, 4> sums{0, 0, 0, 0};
  // Round 0 fits the unshifted points and sets the reference; rounds 1 to 200 only feed the
  // deviations. A failure in any round leaves the plane at zero, because it is assigned after the
  // loop.
  for (int k = 0; k <= 200; ++k) {
    Plane_Fit fit;
    const Fit_Status status = n == 3 ? Fit_Three(y, fit) : Fit_Many(y, e, weights, fit);
    if (status == Fit_Status::No_Root) {
      Set_Math3D_Error("Error in Get_Plane_From_Points Procedure!");
      return;
    }
    if (status == Fit_Status::Collinear) {
      Set_Math3D_Error("The three points are collinear: no plane passes through them alone!");
      return;
    }
    if (k == 0) {
      base = fit;
    } else {
      const float delta[4] = {fit.normal[0] - base.normal[0], fit.normal[1] - base.normal[1],
                              fit.normal[2] - base.normal[2], fit.d - base.d};
      for (int q = 0; q < 4; ++q)
        if (std::fabs(delta[q]) > 0.1f * eps) sums[q] += delta[q] * delta[q];
    }
    if (k < 200) {
      for (int i = 0; i < n; ++i) {
        const Vec3f v = Draw_Signs();
        for (int j = 0; j < 3; ++j) y[i][j] = v[j] < 5.0e7f ? y0[i][j] - 0.001f * e[i][j] : y0[i][j] + 0.001f * e[i][j];
      }
    }
  }
  plane = {base.normal[0], base.normal[1], base.normal[2], -base.d};
  // The shifts are 0.001 of a deviation, so the root mean square change is scaled back by 1000,
  // and 1000 / sqrt(200) = 70.71068. If all 200 counted changes were 0.0001, the sum would be 2e-6
  // and the result 0.1.
  if (plane_deviations != nullptr)
    for (int q = 0; q < 4; ++q) (*plane_deviations)[q] = sums[q] > 1.0e-8f ? 70.71068f * std::sqrt(sums[q]) : 0.0f;
}

// The order of the points sets the sense of the normal: exchanging p2 and p3 reverses all four
// signs. The math error state is not touched, so callers recognise collinear points by the zero
// coefficients.
void Get_Plane_From_Three_Points(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, float& a, float& b, float& c,
                                 float& d) {
  const Vec3f n =
      Cross_Product_Real({p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]}, {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]});
  const float len = Norm(n);
  if (!(len > 0.0f)) {
    a = b = c = d = 0.0f;
    return;
  }
  a = n[0] / len;
  b = n[1] / len;
  c = n[2] / len;
  // Any of the three points would serve here. For (0,0,2), (1,0,2), (0,1,2) the normal is (0,0,1)
  // and d = -2.
  d = -(a * p2[0] + b * p2[1] + c * p2[2]);
}

}  // namespace quellix::math3d
