#include "diffractometer/diffractometer_geometry.h"

#include <cmath>
#include <span>

#include "math/comparisons.h"
#include "math/trigonometry.h"
#include "math3d/primitives.h"
#include "system/format_engine.h"

namespace quellix::diffractometer {

using math::Arccos_Deg;
using math::Arcsin_Deg;
using math::Arctan2_Deg;
using math::Cos_Deg;
using math::Sin_Deg;

namespace {

Vec3f Mul(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

Vec3f Mul_Transposed(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2];
  return r;
}

Mat3f Mul(const Mat3f& a, const Mat3f& b) {
  Mat3f r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

float Length(const Vec3f& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

float Quadratic_Form(const Vec3f& u, const Mat3f& g, const Vec3f& v) {
  float s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += u[i] * g[i][j] * v[j];
  return s;
}

// Phi-axis vector of a reflection of reciprocal length d taken in the horizontal plane with
// chi = phi = 0 at the given omega and Bragg angle.
Vec3f Horizontal_Plane_Vector(float d, float theta, float omega) {
  const Vec3f lab{d * Cos_Deg(theta), -d * Sin_Deg(theta), 0.0f};
  return Mul_Transposed(Calc_Phi_Matrix(omega), lab);
}

// Reciprocal length and Bragg angle of h; false (with a message) for a null reflection or one
// beyond the limiting sphere 2/lambda, which no setting brings into diffraction.
bool Reflection_Length_Theta(float lambda, const metrics::Cell_Type& cell, const Vec3f& h, float& d, float& theta,
                             std::string& message) {
  const float q = Quadratic_Form(h, cell.GR, h);
  if (!(q > 1.0e-12f)) {
    message = "A reflection with null indices gives no UB-matrix";
    return false;
  }
  d = std::sqrt(q);
  const float s = 0.5f * lambda * d;
  if (!(s <= 1.0f)) {
    message = "A reflection lies beyond the limiting sphere (sin(theta) > 1), no UB-matrix can be calculated";
    return false;
  }
  theta = Arcsin_Deg(s);
  return true;
}

}  // namespace

Mat3f Calc_Phi_Matrix(float a) {
  const float c = Cos_Deg(a), s = Sin_Deg(a);
  return Mat3f{{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

Mat3f Calc_Chi_Matrix(float a) {
  const float c = Cos_Deg(a), s = Sin_Deg(a);
  return Mat3f{{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

Mat3f Calc_Psi_Matrix(float a) {
  const float c = Cos_Deg(a), s = Sin_Deg(a);
  return Mat3f{{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

Vec3f Rotate_Vector_Z(const Vec3f& v, float a) { return Mul(Calc_Phi_Matrix(a), v); }
Vec3f Rotate_Vector_Z_Inverse(const Vec3f& v, float a) { return Mul_Transposed(Calc_Phi_Matrix(a), v); }
Vec3f Rotate_Vector_Z_Then_Y(const Vec3f& v, float chi, float phi) {
  return Mul(Calc_Chi_Matrix(chi), Mul(Calc_Phi_Matrix(phi), v));
}
Vec3f Rotate_Vector_Y_Then_Z(const Vec3f& v, float chi, float phi) {
  return Mul_Transposed(Calc_Phi_Matrix(phi), Mul_Transposed(Calc_Chi_Matrix(chi), v));
}

void Normalize_Vector3(Vec3f& v, int& ierr) {
  const float l = Length(v);
  if (l <= 0.0f) {
    ierr = -1;
    return;
  }
  ierr = 0;
  for (float& x : v) x /= l;
}

float Reduce_Angle_180(float angle) {
  while (angle > 180.0f) angle -= 360.0f;
  while (angle < -180.0f) angle += 360.0f;
  return angle;
}

float Reduce_Angle_Turn(float angle) {
  const float t = angle >= 0.0f ? (angle + 180.0f) / 360.0f : (angle - 180.0f) / 360.0f;
  return angle - 360.0f * std::trunc(t);
}

void Calc_Orthonormal_Triple(Vec3f& a, Vec3f& b, Mat3f& m, int& ierr) {
  const float la = Length(a);
  if (la <= 0.0f) {
    ierr = -1;
    return;
  }
  const Vec3f e1{a[0] / la, a[1] / la, a[2] / la};
  Vec3f e3 = math3d::Cross_Product_Real(e1, b);
  const float l3 = Length(e3);
  if (l3 <= 1.0e-6f * Length(b) || l3 <= 0.0f) {
    ierr = -1;
    return;
  }
  for (float& x : e3) x /= l3;
  const Vec3f e2 = math3d::Cross_Product_Real(e3, e1);
  for (int i = 0; i < 3; ++i) {
    m[i][0] = e1[i];
    m[i][1] = e2[i];
    m[i][2] = e3[i];
  }
  a = e1;
  b = e2;
  ierr = 0;
}

Vec3f Calc_Lab_Vector(float lambda, float gamma, float nu) {
  const float cn = Cos_Deg(nu);
  return Vec3f{Sin_Deg(gamma) * cn / lambda, (Cos_Deg(gamma) * cn - 1.0f) / lambda, Sin_Deg(nu) / lambda};
}

Vec3f Calc_Omega_Frame_Vector(float lambda, float gamma, float omega, float nu) {
  return Rotate_Vector_Z_Inverse(Calc_Lab_Vector(lambda, gamma, nu), omega);
}

Vec3f Calc_Phi_Vector_From_Angles(float lambda, float two_theta, float omega, float chi, float phi) {
  return Rotate_Vector_Y_Then_Z(Calc_Omega_Frame_Vector(lambda, two_theta, omega, 0.0f), chi, phi);
}

Vec3f Calc_Phi_Vector_From_Angles_Nu(float lambda, float chi, float phi, float gamma, float omega, float nu) {
  return Rotate_Vector_Y_Then_Z(Calc_Omega_Frame_Vector(lambda, gamma, omega, nu), chi, phi);
}

Vec3f Calc_Phi_Vector_From_Four_Circle(float lambda, float two_theta, float omega, float chi, float phi) {
  const float theta = 0.5f * two_theta;
  const float q = 2.0f * Sin_Deg(theta) / lambda;
  const float co = Cos_Deg(omega - theta), so = Sin_Deg(omega - theta);
  const float cc = Cos_Deg(chi), sc = Sin_Deg(chi), cp = Cos_Deg(phi), sp = Sin_Deg(phi);
  return Vec3f{q * (co * cc * cp - so * sp), q * (co * cc * sp + so * cp), q * co * sc};
}

Vec3f Calc_Phi_Vector_From_Lab(const Vec3f& lab, float omega, float chi, float phi) {
  return Mul_Transposed(Calc_Phi_Matrix(phi),
                        Mul_Transposed(Calc_Chi_Matrix(chi), Mul_Transposed(Calc_Phi_Matrix(omega), lab)));
}

Vec3f Calc_Lab_Vector_From_Phi_Vector(const Vec3f& v, float omega, float chi, float phi) {
  return Mul(Calc_Phi_Matrix(omega), Mul(Calc_Chi_Matrix(chi), Mul(Calc_Phi_Matrix(phi), v)));
}

void Calc_Vector_Chi_Phi(const Vec3f& v, float& chi, float& phi) {
  if (v[0] == 0.0f && v[1] == 0.0f) {
    phi = 0.0f;
    chi = v[2] >= 0.0f ? 90.0f : -90.0f;
    return;
  }
  chi = Arctan2_Deg(v[2], std::sqrt(v[0] * v[0] + v[1] * v[1]));
  phi = Arctan2_Deg(v[1], v[0]);
}

void Calc_D_Spacing_Theta(float lambda, const Vec3f& v, float& d, float& theta, int& ierr) {
  const float l = Length(v);
  if (l <= 1.0e-4f) {
    ierr = 1;
    d = 0.0f;
    theta = 0.0f;
    return;
  }
  d = 1.0f / l;
  const float s = 0.5f * lambda * l;
  if (std::abs(s) > 1.0f) {
    ierr = 2;
    theta = 0.0f;
    return;
  }
  theta = Arcsin_Deg(s);
  ierr = 0;
}

void Calc_Bisecting_Angles(float lambda, const Vec3f& v, float& two_theta, float& omega, float& chi, float& phi,
                           int& ierr) {
  Calc_Vector_Chi_Phi(v, chi, phi);
  const float l = Length(v);
  const float s = 0.5f * lambda * l;
  ierr = l <= 1.0e-4f ? 1 : (std::abs(s) > 1.0f ? 2 : 0);
  if (ierr != 0) {
    two_theta = omega = chi = phi = 0.0f;
    return;
  }
  const float theta = Arcsin_Deg(s);
  omega = theta;
  two_theta = 2.0f * theta;
}

Mat3f Calc_Busing_Levy_B_Matrix(const metrics::Cell_Type& cell) {
  const Vec3f& r = cell.Rec_Lengths;
  const Vec3f& ra = cell.Rec_Angles;
  return Mat3f{{{r[0], r[1] * Cos_Deg(ra[2]), r[2] * Cos_Deg(ra[1])},
                {0.0f, r[1] * Sin_Deg(ra[2]), -r[2] * Sin_Deg(ra[1]) * Cos_Deg(cell.Angles[0])},
                {0.0f, 0.0f, 1.0f / cell.Lengths[2]}}};
}

void Calc_Reflection_Triples(const Mat3f& b, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1, const Vec3f& u2,
                             Mat3f& ub, int& ierr) {
  Vec3f c1 = Mul(b, h1), c2 = Mul(b, h2);
  Vec3f p1 = u1, p2 = u2;
  Mat3f tc{}, tp{};
  Calc_Orthonormal_Triple(c1, c2, tc, ierr);
  if (ierr == 0) Calc_Orthonormal_Triple(p1, p2, tp, ierr);
  if (ierr != 0) {
    ub = Mat3f{};
    return;
  }
  Mat3f u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) u[i][j] = tp[i][0] * tc[j][0] + tp[i][1] * tc[j][1] + tp[i][2] * tc[j][2];
  ub = Mul(u, b);
}

void Calc_UB_From_Two_Reflections(float lambda, const metrics::Cell_Type& cell, const Vec3f& h1, const Vec3f& h2,
                                  float omega2, Mat3f& ub, bool& ok, std::string& message) {
  ok = true;
  message.clear();
  if (math::Proportional_Real_Vectors(std::span<const float>(h1), std::span<const float>(h2), 3)) {
    ok = false;
    message = "The two provided reflections are co-linear, no UB-matrix can be calculated";
    return;
  }
  float d1 = 0, d2 = 0, theta1 = 0, theta2 = 0;
  if (!Reflection_Length_Theta(lambda, cell, h1, d1, theta1, message) ||
      !Reflection_Length_Theta(lambda, cell, h2, d2, theta2, message)) {
    ok = false;
    return;
  }
  const float a = Arccos_Deg(Quadratic_Form(h1, cell.GR, h2) / (d1 * d2));
  const float omega1 = omega2 + theta1 - theta2 + a;
  const Vec3f u1 = Horizontal_Plane_Vector(d1, theta1, omega1);
  const Vec3f u2 = Horizontal_Plane_Vector(d2, theta2, omega2);
  int ierr = 0;
  Calc_Reflection_Triples(cell.BL_M, h1, h2, u1, u2, ub, ierr);
  if (ierr != 0) {
    ok = false;
    message = "Error in the calculation of UB-matrix ";
  }
}

void Calc_UB_From_Zone_Axis(float lambda, const metrics::Cell_Type& cell, metrics::Zone_Basis_Type& plane,
                            const Vec3f& h, float omega1, Mat3f& ub, bool& ok, std::string& message) {
  ok = true;
  message.clear();
  const Vec3i& z = plane.Direction;
  const float dot = static_cast<float>(z[0]) * h[0] + static_cast<float>(z[1]) * h[1] +
                    static_cast<float>(z[2]) * h[2];
  if (std::abs(dot) > 0.01f) {
    ok = false;
    message = "The given reflection: " +
              system::Write_Format("(3f8.3)", h[0], h[1], h[2]) + " is not perpendicular to: " +
              system::Write_Format("(3f8.3)", static_cast<float>(z[0]), static_cast<float>(z[1]),
                                   static_cast<float>(z[2]));
    return;
  }
  const Vec3i axis = z;
  metrics::Get_Basis_Vectors_In_Plane(1.0f, axis, cell, plane, ok);
  if (!ok) {
    message = "Error in the calculation of reflection plane ";
    return;
  }
  Vec3f h2{static_cast<float>(plane.Basis_1[0]), static_cast<float>(plane.Basis_1[1]),
           static_cast<float>(plane.Basis_1[2])};
  if (math::Proportional_Real_Vectors(std::span<const float>(h2), std::span<const float>(h), 3))
    h2 = Vec3f{static_cast<float>(plane.Basis_2[0]), static_cast<float>(plane.Basis_2[1]),
               static_cast<float>(plane.Basis_2[2])};
  float d1 = 0, d2 = 0, theta1 = 0, theta2 = 0;
  if (!Reflection_Length_Theta(lambda, cell, h, d1, theta1, message) ||
      !Reflection_Length_Theta(lambda, cell, h2, d2, theta2, message)) {
    ok = false;
    return;
  }
  const float a = Arccos_Deg(Quadratic_Form(h, cell.GR, h2) / (d1 * d2));
  const float omega2 = omega1 - theta1 + theta2 + a;
  const Vec3f u1 = Horizontal_Plane_Vector(d1, theta1, omega1);
  const Vec3f u2 = Horizontal_Plane_Vector(d2, theta2, omega2);
  int ierr = 0;
  Calc_Reflection_Triples(cell.BL_M, h, h2, u1, u2, ub, ierr);
  if (ierr != 0) {
    ok = false;
    message = "Error in the calculation of UB-matrix ";
  }
}

}  // namespace quellix::diffractometer
