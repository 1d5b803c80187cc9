// Rotation matrices and the angles that describe them.
#include "geometry/rotation_angles.h"

#include <algorithm>
#include <cmath>

#include "geometry/basic_measures.h"
#include "geometry/geometry_error.h"
#include "geometry/small_vectors.h"
#include "math/trigonometry.h"
#include "math3d/primitives.h"
#include "metrics/frames.h"

namespace quellix::geometry {
namespace {

// Builds rotation matrices from angles and reads angles, axes and frames back out of matrices, in
// single precision. The public builders convert their angles to radians first, and the two
// extraction functions convert back only when they store their results. Extraction starts with the
// orthogonality test and then treats the polar angle near 0 and 180 degrees apart from the general
// case, because the other two angles are not separately defined there.
// Get_Frame_Angles_From_Points builds its matrix from three points and hands it to Get_PhiTheChi.
// Failures are reported through the module's error state, so callers have to check it.
constexpr float Pi_Single = 3.1415927f;

// The empty test must come first, as the default mode is "" and has no first character to read.
bool Degrees(std::string_view mode) { return !mode.empty() && (mode[0] == 'D' || mode[0] == 'd'); }
float To_Radians(float a, std::string_view mode) {
  return Degrees(mode) ? static_cast<float>(a * math::Radians_Per_Degree) : a;
}
float From_Radians(float a, std::string_view code) {
  return Degrees(code) ? static_cast<float>(a * math::Degrees_Per_Radian) : a;
}
// Rounding can leave a cosine at 1.0000001, for which acos returns NaN.
float Acos_Clamped(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

Mat3f Product(const Mat3f& a, const Mat3f& b) {
  Mat3f p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
  return p;
}

Mat3f Identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// The sum of |M^T M - I| over the nine elements must stay within 5e-5.
bool Is_Orthogonal(const Mat3f& m) {
  // Only lengths and right angles are tested, not the determinant, so -I passes as well. A NaN
  // element makes the final comparison false and the matrix is rejected.
  float e = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float p = 0;
      for (int k = 0; k < 3; ++k) p += m[k][i] * m[k][j];
      e += std::abs(p - (i == j ? 1.0f : 0.0f));
    }
  return e <= 5.0e-5f;
}

}  // namespace

Mat3f Get_Rotation_Matrix_X(float angle, std::string_view mode) {
  const float a = To_Radians(angle, mode);
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

// The minus sign sits below the diagonal here, unlike in the X and Z matrices, so that a turn of
// 90 degrees takes z onto x.
Mat3f Get_Rotation_Matrix_Y(float angle, std::string_view mode) {
  const float a = To_Radians(angle, mode);
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Mat3f Get_Rotation_Matrix_Z(float angle, std::string_view mode) {
  const float a = To_Radians(angle, mode);
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

Mat3f Build_Euler_Matrix(float phi, float theta, float chi, std::string_view mode) {
  const float p = To_Radians(phi, mode), t = To_Radians(theta, mode), x = To_Radians(chi, mode);
  const float cp = std::cos(p), sp = std::sin(p), ct = std::cos(t), st = std::sin(t);
  const float cc = std::cos(x), sc = std::sin(x);
  // The last column holds phi and theta alone and the last row theta and chi alone; Get_PhiTheChi
  // reads the angles from these places, so the two functions must change together.
  return {{{cp * ct * cc - sp * sc, -cp * ct * sc - sp * cc, cp * st},
           {sp * ct * cc + cp * sc, cp * cc - sp * ct * sc, sp * st},
           {-st * cc, st * sc, ct}}};
}

// Acting on a column vector, the Z rotation is applied first and the X rotation last.
void Build_Rotation_Matrix_XYZ(const Vec3f& angles, Mat3f& matrix) {
  matrix = Product(Product(Get_Rotation_Matrix_X(angles[0], "D"), Get_Rotation_Matrix_Y(angles[1], "D")),
                   Get_Rotation_Matrix_Z(angles[2], "D"));
}

void Get_PhiTheChi(const Mat3f& m, float& phi, float& theta, float& chi, std::string_view code) {
  if (!Is_Orthogonal(m)) {
    Set_Error_Geometry(" Error in Get_PhiTheChi ... the input matrix is not orthogonal! ");
    return;
  }
  float p, t, c;
  // cos(theta) is flat near 0, so this tolerance takes in angles up to about 0.26 degrees: theta =
  // 0.2 gives 1 - 0.999994 = 6e-6 and counts as 0.
  if (std::abs(m[2][2] - 1.0f) < 1.0e-5f) {
    // theta = 0: only phi + chi is fixed by the matrix.
    p = 0;
    t = 0;
    c = Acos_Clamped(m[0][0]);
  } else if (std::abs(m[2][2] + 1.0f) < 1.0e-5f) {
    // At theta = 180 the matrix depends only on chi - phi, so phi is set to 0 by convention.
    p = 0;
    t = Pi_Single;
    c = Acos_Clamped(-m[0][0]);
  } else {
    t = Acos_Clamped(m[2][2]);
    // theta from acos lies between 0 and 180 degrees, so sin(theta) is positive here and cancels
    // in both atan2 calls without changing the quadrant. With phi = 30 and theta = 90, m[1][2] =
    // 0.5 and m[0][2] = 0.866 give 30 back.
    p = std::atan2(m[1][2], m[0][2]);
    c = std::atan2(m[2][1], -m[2][0]);
  }
  phi = From_Radians(p, code);
  theta = From_Radians(t, code);
  chi = From_Radians(c, code);
}

void Get_OmegaChiPhi(const Mat3f& m, float& omega, float& chi, float& phi, std::string_view code) {
  if (!Is_Orthogonal(m)) {
    Set_Error_Geometry(" Error in Get_OmegaChiPhi ... the input matrix is not orthogonal! ");
    return;
  }
  float o, c, p;
  if (std::abs(m[2][2] - 1.0f) < 1.0e-5f) {
    o = 0;
    c = 0;
    // With chi = 0 only omega + phi is fixed, and phi takes it all: m[0][0] = 0.866 and m[0][1] =
    // 0.5 give 30 degrees.
    p = std::atan2(m[0][1], m[0][0]);
  } else if (std::abs(m[2][2] + 1.0f) < 1.0e-5f) {
    o = 0;
    c = Pi_Single;
    p = std::atan2(-m[0][1], m[0][0]);
  } else {
    o = std::atan2(-m[1][2], m[0][2]);
    // The root is not negative, so chi falls between 0 and 180 degrees; atan2 also keeps precision
    // near both ends, where acos loses it.
    c = std::atan2(std::sqrt(m[2][0] * m[2][0] + m[2][1] * m[2][1]), m[2][2]);
    p = std::atan2(-m[2][1], -m[2][0]);
  }
  omega = From_Radians(o, code);
  chi = From_Radians(c, code);
  phi = From_Radians(p, code);
}

void Get_Rotation_Axis_Angle(const Mat3f& m, Vec3f& axis, float& angle) {
  // The trace of a rotation is 1 + 2 cos(angle): Rz(90) has trace 1, so c = 0 and the angle is 90.
  const float c = std::clamp((m[0][0] + m[1][1] + m[2][2] - 1.0f) / 2.0f, -1.0f, 1.0f);
  angle = math::Arccos_Deg(c);
  // At a half turn the matrix is symmetric, and the differences used in the other branch would all
  // vanish.
  if (std::abs(std::abs(angle) - 180.0f) < 0.001f) {
    // A half turn: the axis from the diagonal, the signs of the off-diagonal elements. The
    // clamps keep rounding below -1 from giving a NaN.
    const float s12 = m[0][1] < 0.0f ? -1.0f : 1.0f;
    const float s13 = m[0][2] < 0.0f ? -1.0f : 1.0f;
    axis = {std::sqrt(std::max(m[0][0] + 1.0f, 0.0f)), s12 * std::sqrt(std::max(m[1][1] + 1.0f, 0.0f)),
            s13 * std::sqrt(std::max(m[2][2] + 1.0f, 0.0f))};
  } else {
    // The length is 2 sin(angle), so the identity gives a zero vector; test for that before
    // normalising.
    axis = {m[1][2] - m[2][1], m[2][0] - m[0][2], m[0][1] - m[1][0]};
  }
}

void Get_Frame_Angles_From_Points(const Vec3f& x1, const Vec3f& x2, const Vec3f& x0, const Mat3f& a, float& phi,
                                  float& theta, float& chi, Mat3f* r, std::string_view code) {
  Vec3f e1 = Apply(a, Difference(x1, x0));
  Vec3f w = Apply(a, Difference(x2, x0));
  const float l1 = Norm(e1), lw = Norm(w);
  if (l1 < Zero_Vector_Length || lw < Zero_Vector_Length) {
    Set_Error_Geometry(" Error in Get_Frame_Angles_From_Points ... coincident points! ");
    return;
  }
  // Unit vectors make l3 below the sine of the angle at x0, so the collinearity test does not
  // depend on the distances between the points.
  for (int i = 0; i < 3; ++i) {
    e1[i] /= l1;
    w[i] /= lw;
  }
  Vec3f e3 = math3d::Cross_Product_Real(e1, w);
  const float l3 = Norm(e3);
  if (l3 < Zero_Vector_Length) {
    Set_Error_Geometry(" Error in Get_Frame_Angles_From_Points ... collinear points! ");
    return;
  }
  for (float& x : e3) x /= l3;
  const Vec3f e2 = math3d::Cross_Product_Real(e3, e1);
  Mat3f frame{};
  for (int i = 0; i < 3; ++i) {
    frame[i][0] = e2[i];
    frame[i][1] = e3[i];
    frame[i][2] = e1[i];
  }
  if (r != nullptr) *r = frame;
  Get_PhiTheChi(frame, phi, theta, chi, code);
}

void Get_Rotation_Between_Vectors(const Vec3f& u, const Vec3f& v, Mat3f& r, Vec3f* axis, float* angle) {
  // Set before any return, so the zero-vector and parallel cases report angle 0 and a zero axis,
  // also when r becomes -I.
  if (angle != nullptr) *angle = 0;
  if (axis != nullptr) *axis = {0, 0, 0};
  if (Norm(u) < Zero_Vector_Length || Norm(v) < Zero_Vector_Length) {
    Set_Error_Geometry(" Error in Get_Rotation_Between_Vectors ... a vector of zero length! ");
    r = Identity();
    return;
  }
  auto largest = [](const Vec3f& x) {
    int m = 0;
    for (int i = 1; i < 3; ++i)
      if (std::abs(x[i]) > std::abs(x[m])) m = i;
    return m;
  };
  const int m = largest(u);
  const int o = largest(v);
  bool parallel = false;
  if (m == o) {
    if (std::abs(v[o]) <= 1.0e-5f) {
      parallel = true;
    } else {
      // Dividing by the largest component of v avoids a tiny divisor. For u = (2, 0, 0) and v =
      // (-1, 0, 0), q = -2 reproduces u exactly, and the negative product below then selects -I.
      const float q = u[m] / v[o];
      parallel = true;
      for (int i = 0; i < 3; ++i)
        if (std::abs(u[i] - q * v[i]) > 1.0e-5f) parallel = false;
    }
  }
  if (parallel) {
    r = Identity();
    if (u[m] * v[o] < 0.0f)
      for (int i = 0; i < 3; ++i) r[i][i] = -1.0f;
    return;
  }
  // Reached only after the parallel case has returned, since there the cross product would vanish
  // and give no axis. w is not normalised, and the caller receives it that way.
  const Vec3f w = math3d::Cross_Product_Real(u, v);
  const float a = math::Arccos_Deg(Dot(u, v) / Norm(u) / Norm(v));
  r = metrics::Get_Axis_Rotation_Matrix(w, a);
  if (axis != nullptr) *axis = w;
  if (angle != nullptr) *angle = a;
}

}  // namespace quellix::geometry
