/*
 * Converts between reflection indices, reciprocal vectors and the setting angles of four-circle
 * and normal-beam diffractometers, and builds the UB matrix from two reflections. Angles are in
 * degrees and a vector has length 1/d, so lambda times its length is 2 sin(theta). The phi, chi
 * and omega rotations, in that order, carry a vector from the phi-axis frame to the laboratory;
 * the transposes in reverse order carry it back. Orthonormal triples underlie both the UB and the
 * psi calculations. Failures are reported through ierr or through ok with a message, and outputs
 * then hold zeros, partial results or their old values, depending on the function.
 */
#include "diffractometer/diffractometer_geometry.h"

#include "instrument/instrument_description.h"

#include <cmath>
#include <cstdio>
#include <span>

#include "geometry/geometry_error.h"
#include "geometry/rotation_angles.h"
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

// For a rotation the transpose is the inverse, so this undoes Mul with the same matrix.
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

// With u and v equal this is the squared length under the metric g; otherwise it is their scalar
// product.
float Quadratic_Form(const Vec3f& u, const Mat3f& g, const Vec3f& v) {
  float s = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) s += u[i] * g[i][j] * v[j];
  return s;
}

// Phi-axis vector of a reflection of reciprocal length d taken in the horizontal plane with
// chi = phi = 0 at the given omega and Bragg angle.
Vec3f Horizontal_Plane_Vector(float d, float theta, float omega) {
  // This is the vector of Calc_Lab_Vector at gamma = 2 theta and nu = 0. With d = 1 and theta = 30
  // it is (0.866, -0.5, 0).
  const Vec3f lab{d * Cos_Deg(theta), -d * Sin_Deg(theta), 0.0f};
  return Mul_Transposed(Calc_Phi_Matrix(omega), lab);
}

// Reciprocal length and Bragg angle of h; false (with a message) for a null reflection or one
// beyond the limiting sphere 2/lambda, which no setting brings into diffraction.
bool Reflection_Length_Theta(float lambda, const metrics::Cell_Type& cell, const Vec3f& h, float& d, float& theta,
                             std::string& message) {
  const float q = Quadratic_Form(h, cell.GR, h);
  // Written as a negated comparison so that a NaN is refused as well; the test on s below does the
  // same.
  if (!(q > 1.0e-12f)) {
    message = "A reflection with null indices gives no UB-matrix";
    return false;
  }
  d = std::sqrt(q);
  // Bragg's law as sin(theta) = lambda * d / 2: lambda 1.5 with d 1 gives 0.75, while d 1.5 gives
  // 1.125 and is refused.
  const float s = 0.5f * lambda * d;
  if (!(s <= 1.0f)) {
    message = "A reflection lies beyond the limiting sphere (sin(theta) > 1), no UB-matrix can be calculated";
    return false;
  }
  theta = Arcsin_Deg(s);
  return true;
}

}  // namespace

// Also used for omega. A turn of 90 takes +x to -y, so a positive angle lowers the azimuth of a
// vector by that angle.
Mat3f Calc_Phi_Matrix(float a) {
  const float c = Cos_Deg(a), s = Sin_Deg(a);
  return Mat3f{{{c, s, 0.0f}, {-s, c, 0.0f}, {0.0f, 0.0f, 1.0f}}};
}

// A turn of 90 takes +z to +x, so a positive angle lowers the elevation of a vector lying above
// +x.
Mat3f Calc_Chi_Matrix(float a) {
  const float c = Cos_Deg(a), s = Sin_Deg(a);
  return Mat3f{{{c, 0.0f, s}, {0.0f, 1.0f, 0.0f}, {-s, 0.0f, c}}};
}

// A turn of 90 takes +y to +z and leaves x alone; Calc_Psi_Angles uses it to turn about the first
// vector of a triple.
Mat3f Calc_Psi_Matrix(float a) {
  const float c = Cos_Deg(a), s = Sin_Deg(a);
  return Mat3f{{{1.0f, 0.0f, 0.0f}, {0.0f, c, -s}, {0.0f, s, c}}};
}

Vec3f Rotate_Vector_Z(const Vec3f& v, float a) { return Mul(Calc_Phi_Matrix(a), v); }
Vec3f Rotate_Vector_Z_Inverse(const Vec3f& v, float a) { return Mul_Transposed(Calc_Phi_Matrix(a), v); }
Vec3f Rotate_Vector_Z_Then_Y(const Vec3f& v, float chi, float phi) {
  return Mul(Calc_Chi_Matrix(chi), Mul(Calc_Phi_Matrix(phi), v));
}
// The exact inverse of Rotate_Vector_Z_Then_Y for the same chi and phi.
Vec3f Rotate_Vector_Y_Then_Z(const Vec3f& v, float chi, float phi) {
  return Mul_Transposed(Calc_Phi_Matrix(phi), Mul_Transposed(Calc_Chi_Matrix(chi), v));
}

void Normalize_Vector3(Vec3f& v, int& ierr) {
  const float l = Length(v);
  // A null vector is left as it was, with ierr = -1.
  if (l <= 0.0f) {
    ierr = -1;
    return;
  }
  ierr = 0;
  for (float& x : v) x /= l;
}

// Both ends of the range are kept: 180 stays 180 and -180 stays -180, while 190 becomes -170.
float Reduce_Angle_180(float angle) {
  while (angle > 180.0f) angle -= 360.0f;
  while (angle < -180.0f) angle += 360.0f;
  return angle;
}

// Takes off whole turns in one step, whatever the size of the angle. It differs from
// Reduce_Angle_180 at the ends: 180 becomes -180 and -180 becomes 180.
float Reduce_Angle_Turn(float angle) {
  const float t = angle >= 0.0f ? (angle + 180.0f) / 360.0f : (angle - 180.0f) / 360.0f;
  return angle - 360.0f * std::trunc(t);
}

// The columns of m are the direction of a, the part of b perpendicular to it, and their normal.
// For a = (2, 0, 0) and b = (1, 1, 0) they are x, y and z. On success a and b are overwritten with
// the first two columns, so callers that still need their vectors pass copies; on failure nothing
// but ierr changes.
void Calc_Orthonormal_Triple(Vec3f& a, Vec3f& b, Mat3f& m, int& ierr) {
  const float la = Length(a);
  if (la <= 0.0f) {
    ierr = -1;
    return;
  }
  const Vec3f e1{a[0] / la, a[1] / la, a[2] / la};
  Vec3f e3 = math3d::Cross_Product_Real(e1, b);
  const float l3 = Length(e3);
  // As e1 has unit length, l3 / Length(b) is the sine of the angle between a and b, so the limit
  // does not depend on how long b is. Parallel vectors span no plane and have no normal.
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

// The diffracted wave vector minus the incident one, both of length 1/lambda, with the beam along
// +y; the -1 is the incident beam. For lambda = 1, gamma = 90 and nu = 0 the result is (1, -1, 0).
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

// The rotations multiplied out. The vector has azimuth omega - theta before chi and phi are
// undone, so at omega = theta it lies along x and points straight to (chi, phi). The result equals
// that of Calc_Phi_Vector_From_Angles.
Vec3f Calc_Phi_Vector_From_Four_Circle(float lambda, float two_theta, float omega, float chi, float phi) {
  const float theta = 0.5f * two_theta;
  const float q = 2.0f * Sin_Deg(theta) / lambda;
  const float co = Cos_Deg(omega - theta), so = Sin_Deg(omega - theta);
  const float cc = Cos_Deg(chi), sc = Sin_Deg(chi), cp = Cos_Deg(phi), sp = Sin_Deg(phi);
  return Vec3f{q * (co * cc * cp - so * sp), q * (co * cc * sp + so * cp), q * co * sc};
}

// Undoes the circles from the outside in, omega, then chi, then phi;
// Calc_Lab_Vector_From_Phi_Vector is the inverse.
Vec3f Calc_Phi_Vector_From_Lab(const Vec3f& lab, float omega, float chi, float phi) {
  return Mul_Transposed(Calc_Phi_Matrix(phi),
                        Mul_Transposed(Calc_Chi_Matrix(chi), Mul_Transposed(Calc_Phi_Matrix(omega), lab)));
}

Vec3f Calc_Lab_Vector_From_Phi_Vector(const Vec3f& v, float omega, float chi, float phi) {
  return Mul(Calc_Phi_Matrix(omega), Mul(Calc_Chi_Matrix(chi), Mul(Calc_Phi_Matrix(phi), v)));
}

void Calc_Vector_Chi_Phi(const Vec3f& v, float& chi, float& phi) {
  // On the phi axis the azimuth is undefined and is taken as 0. A null vector also ends here, with
  // chi = 90.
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
  // Code 1 zeroes both results. Code 2 below still returns a valid spacing and zeroes theta alone,
  // as the spacing does not depend on the wavelength.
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
  // Setting chi and phi to the vector's elevation and azimuth brings it to +x of the omega frame,
  // where omega = theta is the diffracting position. For lambda = 1 and v = (0, 0, 1) this gives
  // chi 90, phi 0, omega 30 and two_theta 60.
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
  // The columns are the reciprocal axes in Cartesian form: the first along x, the second in the
  // x-y plane. The direct c axis is then along z, which makes the last element 1/c.
  return Mat3f{{{r[0], r[1] * Cos_Deg(ra[2]), r[2] * Cos_Deg(ra[1])},
                {0.0f, r[1] * Sin_Deg(ra[2]), -r[2] * Sin_Deg(ra[1]) * Cos_Deg(cell.Angles[0])},
                {0.0f, 0.0f, 1.0f / cell.Lengths[2]}}};
}

void Calc_Reflection_Triples(const Mat3f& b, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1, const Vec3f& u2,
                             Mat3f& ub, int& ierr) {
  // The same two reflections are described twice, in the crystal's Cartesian frame through b and
  // in the phi-axis frame through u1 and u2. Copies are used because the triples overwrite their
  // inputs.
  Vec3f c1 = Mul(b, h1), c2 = Mul(b, h2);
  Vec3f p1 = u1, p2 = u2;
  Mat3f tc{}, tp{};
  Calc_Orthonormal_Triple(c1, c2, tc, ierr);
  // Skipped after a first failure, so that the success of the second triple cannot overwrite the
  // error.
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
  // Two parallel reflections leave the rotation about their common direction open. This return and
  // the ones for unusable lengths leave ub as it was.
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
  // The azimuth of a vector here is omega - theta, so this places h1 the angle a ahead of h2. With
  // theta1 = 10, theta2 = 15, omega2 = 20 and a = 90, omega1 is 105 and the azimuths are 95 and 5.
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
  const float dot = static_cast<float>(z[0]) * h[0] + static_cast<float>(z[1]) * h[1] + static_cast<float>(z[2]) * h[2];
  // A reflection belongs to the zone when its indices times those of the axis add up to 0; the
  // margin allows for measured, non-integer indices.
  if (std::abs(dot) > 0.01f) {
    ok = false;
    message =
        "The given reflection: " + system::Write_Format("(3f8.3)", h[0], h[1], h[2]) + " is not perpendicular to: " +
        system::Write_Format("(3f8.3)", static_cast<float>(z[0]), static_cast<float>(z[1]), static_cast<float>(z[2]));
    return;
  }
  // z refers into plane, which the next call is given as well, so the axis is passed as a copy.
  const Vec3i axis = z;
  metrics::Get_Basis_Vectors_In_Plane(1.0f, axis, cell, plane, ok);
  if (!ok) {
    message = "Error in the calculation of reflection plane ";
    return;
  }
  Vec3f h2{static_cast<float>(plane.Basis_1[0]), static_cast<float>(plane.Basis_1[1]),
           static_cast<float>(plane.Basis_1[2])};
  // A second reflection parallel to h would fix no orientation; the other basis vector of the
  // plane takes its place.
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
  // Here the second reflection lies ahead of the given one by a: omega1 = theta1 = 10 with theta2
  // = 15 and a = 90 give omega2 = 105, with azimuths 0 and 90.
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

namespace quellix::diffractometer {

namespace {
// A source of zero counts as positive.
float Sign_Of(float magnitude, float sign_source) {
  return sign_source < 0.0f ? -std::abs(magnitude) : std::abs(magnitude);
}
}  // namespace

namespace {

// The angles of Calc_Angles_From_Hkl within 2theta limits and an upper chi limit.
void Angles_Within_Limits(const Vec3f& hkl, float lambda, const Mat3f& ub, int mode, float two_theta_min,
                          float two_theta_max, float chi_max, float& two_theta, float& omega, float& chi, float& phi,
                          int& ierr) {
  if (mode < 1 || mode > 4) {
    ierr = 5;
    return;
  }
  const Vec3f v = Mul(ub, hkl);
  const float s = 0.5f * lambda * Length(v);
  if (std::abs(s) > 1.0f) {
    ierr = 1;
    return;
  }
  const float theta = Arcsin_Deg(s);
  omega = theta;
  two_theta = 2.0f * theta;
  ierr = 0;
  // Shares code 1 with the unreachable reflection above, but here two_theta and omega have already
  // been set.
  if (two_theta < two_theta_min || two_theta > two_theta_max) {
    ierr = 1;
    return;
  }
  const float r = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  switch (mode) {
    case 1:
    case 2: {
      phi = Arctan2_Deg(v[1], v[0]);
      chi = Arctan2_Deg(v[2], r);
      if (mode == 2) {
        // The same vector is also brought to +x with phi turned by half a turn and chi taken over
        // the top: chi 40 with phi 30 becomes chi 140 with phi 210, reduced to -150.
        phi += 180.0f;
        chi = 180.0f - chi;
      }
      if (phi > 180.0f) phi -= 360.0f;
      if (phi < -180.0f) phi += 360.0f;
      if (chi > 180.0f) chi -= 360.0f;
      if (chi < -180.0f) chi += 360.0f;
      // Puts chi back above 180 when the limit allows it. With chi_max = 200 an elevation of -10
      // in mode 2 gives 190, is reduced to -170 and returns here to 190.
      if (chi_max > 180.0f && chi < chi_max - 360.0f && chi >= -180.0f) chi += 360.0f;
      break;
    }
    case 3:
      // The reflection is brought to -z of the omega frame, which needs omega = 90 + theta + its elevation.
      chi = -90.0f;
      // This phi turns the horizontal part of v onto +y, and chi = -90 then takes z to -x. The
      // vector becomes (-v[2], r, 0), in the horizontal plane, and omega is theta plus its
      // azimuth.
      phi = -Arctan2_Deg(v[0], v[1]);
      omega = 90.0f + theta + Arctan2_Deg(v[2], r);
      break;
    default:
      chi = 90.0f;
      // The counterpart for chi = 90: phi turns the horizontal part onto -y and the vector becomes
      // (v[2], -r, 0), whose azimuth is added to theta.
      phi = Arctan2_Deg(v[0], -v[1]);
      omega = theta + Arctan2_Deg(-r, v[2]);
      break;
  }
}

}  // namespace

void Calc_Angles_From_Hkl(const Vec3f& hkl, float lambda, const Mat3f& ub, int mode, float& two_theta, float& omega,
                          float& chi, float& phi, int& ierr) {
  // The 2theta limits let through the full range. The chi limit of 200 in mode 2 keeps values just
  // over 180 as they are, and 170 in the other modes switches that shift off.
  Angles_Within_Limits(hkl, lambda, ub, mode, 0.0f, 180.0f, mode == 2 ? 200.0f : 170.0f, two_theta, omega, chi, phi,
                       ierr);
}

void Calc_Angles_From_Hkl(const Vec3f& hkl, float& two_theta, float& omega, float& chi, float& phi, int& ierr,
                          const int* mode) {
  const instrument::Diffractometer_Type& d = instrument::Current_Instrm;
  const instrument::UB_Orientation_Type& o = instrument::Current_Orientation;
  // The two ends of a limit may be stored in either order. Row 0 is used for 2theta and row 2 for
  // chi; the other circles are not checked here.
  const float tt_min = std::min(d.ang_limits[0][0], d.ang_limits[0][1]);
  const float tt_max = std::max(d.ang_limits[0][0], d.ang_limits[0][1]);
  const float chi_max = std::max(d.ang_limits[2][0], d.ang_limits[2][1]);
  Angles_Within_Limits(hkl, o.wave, o.ub, mode != nullptr ? *mode : d.geom_code, tt_min, tt_max, chi_max, two_theta,
                       omega, chi, phi, ierr);
}

void Calc_Normal_Beam_Angles(float lambda, const Vec3f& v, float& gamma, float& phi, float& nu, int& ierr) {
  gamma = phi = nu = 0.0f;
  const float l = Length(v);
  if (l <= 1.0e-4f) {
    ierr = 1;
    return;
  }
  if (std::abs(0.5f * lambda * l) > 1.0f) {
    ierr = 2;
    return;
  }
  const float theta = Arcsin_Deg(0.5f * lambda * l);
  ierr = 0;
  const float rh = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  // A vector along the rotation axis does not move when phi turns, so no phi can bring it into
  // diffraction.
  if (rh <= 1.0e-10f) {
    ierr = -1;
    return;
  }
  const float st = Sin_Deg(theta);
  // In the diffracting position the y component must be -2 st * st / lambda. q is its size
  // relative to the horizontal part of v, so a value over 1 means the rotation never reaches it.
  // Passing this test also keeps lambda * v[2] within 1 for the arcsine below.
  const float q = 2.0f * st * st / (rh * lambda);
  if (q > 1.0f) {
    ierr = -2;
    return;
  }
  phi = -Arcsin_Deg(q) - Arctan2_Deg(v[1], -v[0]);
  const Vec3f w = Rotate_Vector_Z(v, phi);
  // Two values of phi give the required y component, with opposite signs of x. The one with
  // positive x is chosen, because gamma comes from an arccosine and is never negative.
  if (w[0] <= 0.0f) phi -= 2.0f * Arctan2_Deg(-w[0], -w[1]);
  phi = Reduce_Angle_Turn(phi);
  nu = Arcsin_Deg(lambda * v[2]);
  // Follows from cos(2 theta) = cos(gamma) * cos(nu).
  gamma = Arccos_Deg(Cos_Deg(2.0f * theta) / Cos_Deg(nu));
}

void Calc_Normal_Beam_Omega_Angles(float lambda, const Vec3f& v, float chi, float phi, float& gamma, float& omega,
                                   float& nu, int& ierr) {
  // With chi and phi held, the vector is first taken into the omega frame, so the rotation angle
  // found there is omega.
  Calc_Normal_Beam_Angles(lambda, Rotate_Vector_Z_Then_Y(v, chi, phi), gamma, omega, nu, ierr);
}

void Calc_Angles_Fixed_Nu(float lambda, const Vec3f& v, float nu, float& chi, float& phi, float& gamma, float& omega,
                          int& ierr) {
  float c = 0;
  Calc_Vector_Chi_Phi(v, c, phi);
  ierr = 0;
  const float l = Length(v);
  const auto fail = [&](int code) {
    ierr = code;
    chi = phi = gamma = omega = 0.0f;
  };
  if (l <= 1.0e-4f) return fail(1);
  if (std::abs(0.5f * lambda * l) > 1.0f) return fail(2);
  const float theta = Arcsin_Deg(0.5f * lambda * l);
  // With the beam straight up or down, 2 theta is 90, so theta must be 45. gamma has no meaning
  // there, and the general formula would divide by a cosine near 0.
  if (std::abs(Cos_Deg(nu)) <= 1.0e-4f) {
    if (theta > 44.99f && theta < 45.01f) {
      gamma = 90.0f;
      omega = 90.0f;
      chi = Reduce_Angle_Turn(nu > 0.0f ? c - 45.0f : c + 45.0f);
      return;
    }
    return fail(-1);
  }
  const float t = Cos_Deg(2.0f * theta) / Cos_Deg(nu);
  if (std::abs(t) > 1.0f) return fail(-2);
  gamma = Arccos_Deg(t);
  const Vec3f lab = Calc_Lab_Vector(lambda, gamma, nu);
  // Turns the horizontal part of the laboratory vector back onto +x. At nu = 0 this gives omega =
  // theta.
  omega = Arctan2_Deg(-lab[1], lab[0]);
  // The arcsine is the elevation the vector must have in the laboratory, and chi lowers its own
  // elevation c to that. At nu = 0 chi is c, the bisecting setting.
  chi = Reduce_Angle_Turn(c - Arcsin_Deg(Sin_Deg(nu) / (2.0f * Sin_Deg(theta))));
}

void Calc_Normal_Beam_Angles_From_Hkl(float lambda, const Mat3f& ub, const Vec3f& hkl, int& side,
                                      std::array<float, 4>& angles, int& ierr, const Vec3f* offsets,
                                      int vertical_sign) {
  angles = {0.0f, 0.0f, 0.0f, 0.0f};
  // The default is written back to the caller, since side is a reference.
  if (side == 0) side = 1;
  const float j = static_cast<float>(side);
  const Vec3f v = Mul(ub, hkl);
  const float w = Length(v);
  if (w < 1.0e-6f) {
    ierr = 4;
    return;
  }
  if (std::abs(0.5f * lambda * w) > 1.0f) {
    ierr = 1;
    return;
  }
  const float theta = Arcsin_Deg(0.5f * lambda * w);
  // f is the sine of nu, with its sign set by vertical_sign.
  const float f = static_cast<float>(vertical_sign) * v[2] * lambda;
  const float rh2 = v[0] * v[0] + v[1] * v[1];
  if (std::abs(f) > 1.0f || rh2 < 1.0e-5f) {
    ierr = 2;
    return;
  }
  const float g = std::sqrt(1.0f - f * f);
  // The cosine of gamma, from the horizontal length of the laboratory vector: lambda squared times
  // rh2 equals g * g - 2 g c + 1.
  const float c = (2.0f - lambda * lambda * rh2 - f * f) / (2.0f * g);
  if (std::abs(c) > 1.0f) {
    ierr = 3;
    return;
  }
  // For a side of 1 or -1, k and p are lambda times the x component and minus lambda times the y
  // component of the vector on the positive side.
  const float k = j * j * g * std::sqrt(1.0f - c * c);
  const float p = 1.0f - g * c;
  angles[0] = j * Arccos_Deg(c);
  // The side sign goes with K alone, so that side -1 mirrors the beam about the vertical plane.
  angles[1] = Arctan2_Deg(j * v[1] * k + v[0] * p, j * v[0] * k - v[1] * p);
  angles[2] = Arcsin_Deg(f);
  angles[3] = j * theta;
  ierr = 0;
  // The offsets are added to gamma, omega and nu; the theta in the fourth place stays as computed.
  if (offsets != nullptr)
    for (int i = 0; i < 3; ++i) angles[i] += (*offsets)[i];
}

void Calc_Gamma_Nu_From_Lab_Vector(const Vec3f& lab, float& lambda, float& gamma, float& nu, int& ierr) {
  const float l2 = lab[0] * lab[0] + lab[1] * lab[1] + lab[2] * lab[2];
  lambda = gamma = nu = 0.0f;
  // The y component is (cos(gamma) cos(nu) - 1) / lambda, so no diffracted beam has a positive
  // one.
  if (lab[1] >= 0.0f || l2 <= 0.0f) {
    ierr = 1;
    return;
  }
  // The wavelength is the one for which this vector diffracts. For (1, -1, 0) it is 2 / 2 = 1, and
  // gamma comes out as 90 with nu 0, the inverse of Calc_Lab_Vector.
  lambda = -2.0f * lab[1] / l2;
  const float b = lambda * lab[2];
  if (std::abs(b) > 1.0f) {
    ierr = 1;
    return;
  }
  ierr = 0;
  // With a vertical beam gamma is undefined and stays 0; leaving here also avoids dividing by a cn
  // of 0.
  if (std::abs(b) == 1.0f) {
    nu = Sign_Of(90.0f, b);
    return;
  }
  const float cn = std::sqrt(1.0f - b * b);
  if (std::abs(lab[0] * lambda / cn) > 1.0f) {
    ierr = 1;
    return;
  }
  nu = Arcsin_Deg(b);
  gamma = Arctan2_Deg(lab[0] * lambda / cn, (1.0f + lab[1] * lambda) / cn);
}

void Convert_Four_Circle_To_Normal_Beam(float two_theta, float /*omega*/, float chi, float phi, float& gamma,
                                        float& omega_nb, float& nu, int& ierr) {
  const float s = Sin_Deg(0.5f * two_theta);
  // The sine of nu. The input omega is not used, as the four-circle setting is taken to be the
  // bisecting one.
  const float e = 2.0f * s * Sin_Deg(chi);
  if (std::abs(e) > 1.0f) {
    ierr = 1;
    return;
  }
  nu = Sign_Of(Arcsin_Deg(e), chi);
  const float t = Cos_Deg(two_theta) / Cos_Deg(nu);
  if (std::abs(t) > 1.0f) {
    ierr = 2;
    return;
  }
  gamma = Sign_Of(Arccos_Deg(t), two_theta);
  const float sn = Sin_Deg(nu);
  // The sine of the angle by which the vector must turn below +x; the root is lambda times its
  // horizontal part.
  const float o = 2.0f * s * s / std::sqrt(4.0f * s * s - sn * sn);
  if (std::abs(o) > 1.0f) {
    ierr = 3;
    return;
  }
  // Arccos less 90 is minus the arcsine, so the turn is added for a positive two_theta. With
  // two_theta = 60 and chi = 0, o is 0.5 and omega_nb is phi + 30.
  omega_nb = phi - (Arccos_Deg(o) - 90.0f) * (two_theta < 0.0f ? -1.0f : 1.0f);
  ierr = 0;
}

void Convert_Normal_Beam_To_Four_Circle(float gamma, float omega_nb, float nu, float& two_theta, float& omega,
                                        float& chi, float& phi) {
  // The inverse of the function above, with omega set to theta. gamma and nu must not both be 0,
  // since sin(theta) is a divisor below. gamma = 60 with nu = 0 gives two_theta 60, chi 0 and phi
  // = omega_nb - 30.
  two_theta = Sign_Of(Arccos_Deg(Cos_Deg(gamma) * Cos_Deg(nu)), gamma);
  const float theta = 0.5f * two_theta;
  omega = theta;
  const float st = Sin_Deg(theta), sn = Sin_Deg(nu);
  chi = Sign_Of(Arcsin_Deg(sn / (2.0f * st)), nu);
  const float o = 2.0f * st * st / std::sqrt(4.0f * st * st - sn * sn);
  phi = omega_nb + (Arccos_Deg(o) - 90.0f) * (gamma < 0.0f ? -1.0f : 1.0f);
}

}  // namespace quellix::diffractometer

namespace quellix::diffractometer {

namespace {

// Multiplies a phi-axis vector into the laboratory frame, as Calc_Lab_Vector_From_Phi_Vector does
// step by step.
Mat3f Setting_Matrix(float omega, float chi, float phi) {
  return Mul(Calc_Phi_Matrix(omega), Mul(Calc_Chi_Matrix(chi), Calc_Phi_Matrix(phi)));
}

// T1 from v and its reference in the phi-axis frame, T2 from its laboratory vector and the
// laboratory reference.
bool Psi_Triples(const Vec3f& hkl, const Vec3f& v, const Mat3f& ub, const Mat3f& setting, Mat3f& t1, Mat3f& t2,
                 int& ierr) {
  Vec3f p{}, q{};
  Get_Psi_Reference_Vectors(hkl, ub, p, q, ierr);
  if (ierr != 0) return false;
  // v is copied because the triple normalises its inputs in place.
  Vec3f a = v;
  Calc_Orthonormal_Triple(a, p, t1, ierr);
  if (ierr != 0) return false;
  Vec3f l = Mul(setting, v);
  Calc_Orthonormal_Triple(l, q, t2, ierr);
  return ierr == 0;
}

Mat3f Transposed(const Mat3f& m) {
  Mat3f t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
  return t;
}

}  // namespace

void Get_Psi_Reference_Vectors(const Vec3f& hkl, const Mat3f& m, Vec3f& reference, Vec3f& lab_reference, int& ierr) {
  if (std::abs(hkl[0]) + std::abs(hkl[1]) + std::abs(hkl[2]) < 1.0e-4f) {
    ierr = -1;
    return;
  }
  ierr = 0;
  const Vec3f c = math3d::Cross_Product_Real(hkl, Vec3f{0.0f, 0.0f, 1.0f});
  const Vec3f r =
      std::abs(c[0]) + std::abs(c[1]) + std::abs(c[2]) <= 1.0e-4f ? Vec3f{0.0f, 1.0f, 0.0f} : Vec3f{0.0f, 0.0f, 1.0f};
  reference = Mul(m, r);
  lab_reference = Vec3f{0.0f, 0.0f, 1.0f};
}

void Calc_Psi_Angles(const Vec3f& hkl, const Vec3f& v, float psi, const Mat3f& ub, float& omega, float& chi, float& phi,
                     int& ierr) {
  // omega, chi and phi are inputs as well as results: on entry they must hold a setting that
  // already brings v to its laboratory direction.
  const Mat3f setting = Setting_Matrix(omega, chi, phi);
  Mat3f t1{}, t2{};
  if (!Psi_Triples(hkl, v, ub, setting, t1, t2, ierr)) return;
  // The new setting matrix: into the triple of v, a turn by psi about v itself, and out into the
  // laboratory. The direction of v in the laboratory stays the same.
  const Mat3f r = Mul(t2, Mul(Calc_Psi_Matrix(psi), Transposed(t1)));
  if (std::abs(r[2][2]) < 1.0f) {
    // r[2][2] is the cosine of chi and the other elements used hold its sine as a factor. Taking
    // the positive root puts chi between 0 and 180.
    omega = Arctan2_Deg(-r[1][2], r[0][2]);
    chi = Arctan2_Deg(std::sqrt(r[0][2] * r[0][2] + r[1][2] * r[1][2]), r[2][2]);
    phi = Arctan2_Deg(-r[2][1], -r[2][0]);
    return;
  }
  // At chi 0 or 180 the omega and phi axes coincide and just their sum or difference is defined.
  // omega is fixed by placing v on +y of the omega frame, and phi takes the rest.
  const Vec3f w = Mul(setting, v);
  omega = Arctan2_Deg(-w[1], w[0]) + 90.0f;
  chi = r[2][2] > 0.0f ? 0.0f : 180.0f;
  phi = Reduce_Angle_Turn((Arctan2_Deg(r[0][1], r[1][1]) - omega) * (r[2][2] < 0.0f ? -1.0f : 1.0f));
}

void Calc_Psi_From_Angles(const Vec3f& hkl, const Vec3f& v, float omega, float chi, float phi, const Mat3f& ub,
                          float& psi, int& ierr) {
  const Mat3f setting = Setting_Matrix(omega, chi, phi);
  Mat3f t1{}, t2{};
  if (!Psi_Triples(hkl, v, ub, setting, t1, t2, ierr)) return;
  // Calc_Psi_Angles solved for the psi rotation, whose middle row is (0, cos, -sin).
  const Mat3f p = Mul(Transposed(t2), Mul(setting, t1));
  psi = Arctan2_Deg(-p[1][2], p[1][1]);
}

}  // namespace quellix::diffractometer

namespace quellix::diffractometer {

void Calc_D_Spacing_From_Cell(float lambda, const Vec3f& hkl, const Vec3f& lengths, const Vec3f& angles, float& d,
                              float& theta, int& ierr) {
  const double ca = Cos_Deg(static_cast<double>(angles[0])), cb = Cos_Deg(static_cast<double>(angles[1])),
               cg = Cos_Deg(static_cast<double>(angles[2]));
  // Zero when the three cell axes lie in one plane, which leaves no reciprocal cell.
  const double det = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
  if (det == 0.0) {
    ierr = -1;
    d = theta = 0.0f;
    return;
  }
  const double a = hkl[0] / lengths[0], b = hkl[1] / lengths[1], c = hkl[2] / lengths[2];
  // 1/d squared for a general cell. A cubic cell of 4 with reflection 200 has a = 0.5, so q = 0.25
  // and d = 2; lambda = 2 then gives theta = 30.
  const double q = (a * a * (1 - ca * ca) + b * b * (1 - cb * cb) + c * c * (1 - cg * cg) + 2 * a * b * (ca * cb - cg) +
                    2 * b * c * (cb * cg - ca) + 2 * a * c * (ca * cg - cb)) /
                   det;
  theta = 0.0f;
  if (q <= 0.0) {
    ierr = 1;
    // With code 1 d carries q itself and not a spacing, so ierr must be read first.
    d = static_cast<float>(q);
    return;
  }
  d = static_cast<float>(1.0 / std::sqrt(q));
  const float s = lambda / (2.0f * d);
  if (std::abs(s) > 1.0f) {
    ierr = 2;
    return;
  }
  theta = Arcsin_Deg(s);
  ierr = 0;
}

void Calc_Axis_Scan_Angles(const Vec3f& v, float tilt, float first, float last, int n, const Matrix<float>& limits,
                           std::vector<float>& scan, std::vector<float>& omegas, std::vector<float>& chis,
                           std::vector<float>& phis, std::vector<bool>& within, Mat3f* rotation) {
  // A count of 0 or less gives empty results.
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  scan.assign(count, 0.0f);
  omegas.assign(count, 0.0f);
  chis.assign(count, 0.0f);
  phis.assign(count, 0.0f);
  within.assign(count, false);
  const Vec3f axis{0.0f, Sin_Deg(tilt), Cos_Deg(tilt)};
  Mat3f r0{};
  geometry::Get_Rotation_Between_Vectors(v, axis, r0);
  if (rotation != nullptr) *rotation = r0;
  // One point is the first angle alone (no step to divide).
  const float step = n > 1 ? (last - first) / static_cast<float>(n - 1) : 0.0f;
  for (std::size_t i = 0; i < count; ++i) {
    // Computed from the index and not by adding steps, so rounding does not build up: 0 to 90 in 4
    // points gives 0, 30, 60, 90.
    const float angle = first + static_cast<float>(i) * step;
    const Mat3f m = Mul(metrics::Get_Axis_Rotation_Matrix(axis, angle), r0);
    float om = 0, chi = 0, phi = 0;
    // The error state is shared, so without the reset one failed point would make the later ones
    // look failed too. A failed point keeps its zeros and within = false.
    geometry::Reset_Error_Geometry();
    geometry::Get_OmegaChiPhi(m, om, chi, phi, "D");
    if (geometry::Err_Geometry) {
      std::printf("%s\n", geometry::Err_Geometry_Mess.c_str());
      continue;
    }
    const float first_set[3] = {om, chi, phi};
    // The second set of angles for the same rotation: (10, 20, 30) becomes (-170, -20, -150). It
    // is tried when the first breaks a limit.
    const float other_set[3] = {Reduce_Angle_180(om + 180.0f), Reduce_Angle_180(-chi), Reduce_Angle_180(phi + 180.0f)};
    const float* chosen = first_set;
    bool ok = math::Values_Within_Limits(3, limits, std::span<const float>(first_set, 3));
    if (!ok && math::Values_Within_Limits(3, limits, std::span<const float>(other_set, 3))) {
      chosen = other_set;
      ok = true;
    }
    // The angles are stored even when neither set fits. scan then stays 0, which may also be a
    // real angle, so within is what tells the two apart.
    omegas[i] = chosen[0];
    chis[i] = chosen[1];
    phis[i] = chosen[2];
    if (ok) {
      scan[i] = angle;
      within[i] = true;
    }
  }
}

}  // namespace quellix::diffractometer

namespace quellix::diffractometer {

void Calc_Angles_Fixed_Normal(float lambda, const Vec3f& v, const Mat3f& ub, Vec3f& d, float& psi, float& chi,
                              float& phi, float& gamma, float& omega, float& nu, int& ierr) {
  const auto fail = [&](int code) {
    ierr = code;
    psi = chi = phi = gamma = omega = nu = 0.0f;
  };
  // The inverse transpose of ub turns direct-lattice indices into a phi-axis vector, as ub itself
  // does for reciprocal ones.
  Vec3f n = Mul(math3d::Invert_Matrix3_Or_Zero(Transposed(ub)), d);
  Normalize_Vector3(n, ierr);
  if (ierr != 0) return fail(-1);
  // Normal and indices are reversed together to lie on the side of v; the caller sees the change
  // in d.
  if (n[0] * v[0] + n[1] * v[1] + n[2] * v[2] < 0.0f)
    for (int i = 0; i < 3; ++i) n[i] = -n[i], d[i] = -d[i];
  const float l = Length(v);
  if (l <= 1.0e-4f) return fail(1);
  if (std::abs(0.5f * lambda * l) > 1.0f) return fail(2);
  const float theta = Arcsin_Deg(0.5f * lambda * l);
  const float b = n[0] * v[0] + n[1] * v[1] + n[2] * v[2];
  if (lambda * b > 1.0f) return fail(-1);
  // With the normal in the horizontal plane and omega equal to gamma, the component of v along the
  // normal is sin(gamma) / lambda.
  gamma = Arcsin_Deg(lambda * b);
  // Beyond theta = 45 cos(2 theta) is negative, so gamma must pass 90 for the quotient below to
  // stay positive.
  if (std::abs(theta) > 45.0f) gamma = 180.0f - gamma;
  if (lambda * b >= 1.0f) {
    nu = 0.0f;
  } else {
    const float t = Cos_Deg(2.0f * theta) / Cos_Deg(gamma);
    if (std::abs(t) > 1.0f) return fail(-2);
    nu = Arccos_Deg(t);
  }
  Calc_Vector_Chi_Phi(n, chi, phi);
  omega = gamma;
  float psi0 = 0;
  // Must run while chi, phi and omega still describe the starting setting, as the last call
  // overwrites them.
  Calc_Psi_From_Angles(d, n, omega, chi, phi, ub, psi0, ierr);
  if (ierr != 0) return fail(ierr);
  // u is where v lies at this chi and phi, w where it must lie to diffract. Both have the same
  // component along the normal on x, so the difference of their angles in the y-z plane is the psi
  // turn still needed.
  const Vec3f u = Rotate_Vector_Z_Then_Y(v, chi, phi);
  const Vec3f w = Rotate_Vector_Z_Inverse(Calc_Lab_Vector(lambda, gamma, nu), omega);
  psi = Reduce_Angle_Turn(psi0 - Arctan2_Deg(u[2], u[1]) + Arctan2_Deg(w[2], w[1]));
  Calc_Psi_Angles(d, n, psi, ub, omega, chi, phi, ierr);
  if (ierr != 0) return fail(ierr);
}

Vec3f Get_Scattering_Vector_4C(float lambda, float two_theta, float omega, float chi, float phi) {
  // The laboratory vector of Calc_Lab_Vector with nu = 0, written out; the circles are then
  // applied from omega inward to phi.
  Vec3f v = {Sin_Deg(two_theta) / lambda, (Cos_Deg(two_theta) - 1.0f) / lambda, 0.0f};
  v = Mul(geometry::Get_Rotation_Matrix_Z(omega, "D"), v);
  v = Mul_Transposed(geometry::Get_Rotation_Matrix_Y(chi, "D"), v);
  return Mul(geometry::Get_Rotation_Matrix_Z(phi, "D"), v);
}

Vec3f Get_Scattering_Vector_NB(float lambda, float gamma, float omega, float nu) {
  const float cn = Cos_Deg(nu);
  const Vec3f z = {Sin_Deg(gamma) * cn / lambda, (Cos_Deg(gamma) * cn - 1.0f) / lambda, Sin_Deg(nu) / lambda};
  // One omega turn and no chi or phi, so the result refers to the frame carried by the omega
  // circle.
  return Mul(geometry::Get_Rotation_Matrix_Z(omega, "D"), z);
}

}  // namespace quellix::diffractometer
