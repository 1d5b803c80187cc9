// Z-matrix geometry of one atom against its three reference positions.
//
// Angles are taken as atan2 of sine and cosine parts, and positions built from the sines and
// cosines of the angles themselves: planar and linear molecules have torsions of 0 or 180 and
// bond angles of 180, where an arc cosine, or a sine recovered as sqrt(1 - cos^2), in single
// precision is off by a few hundredths of a degree (some 1e-4 angstrom in the placed atom).
#include "molecules/zmatrix_geometry.h"

#include <cmath>

#include "math/trigonometry.h"
#include "math3d/primitives.h"

namespace quellix::molecules {
namespace {

// Below this a length (or a cross product, in square angstrom) counts as zero.
constexpr float Zero_Length = 1.0e-5f;

Vec3f Minus(const Vec3f& a, const Vec3f& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float Dot(const Vec3f& a, const Vec3f& b) { return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2]; }
float Length(const Vec3f& a) { return std::sqrt(Dot(a, a)); }
float Degrees(double radians) { return static_cast<float>(radians * math::Degrees_Per_Radian); }

// Torsion of the chain p1-p2-p3-p4 with the sign opposite to the triple product
// u1 . (u2 x u3) of its bonds (the opposite of the IUPAC dihedral), in [-180, 180]; 0 when
// three consecutive atoms lie on one line.
float Torsion(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, const Vec3f& p4) {
  const Vec3f u1 = Minus(p2, p1), u2 = Minus(p3, p2), u3 = Minus(p4, p3);
  const Vec3f w1 = math3d::Cross_Product_Real(u1, u2);
  const Vec3f w2 = math3d::Cross_Product_Real(u2, u3);
  if (Length(w1) < Zero_Length || Length(w2) < Zero_Length) return 0.0f;
  const float y = Dot(math3d::Cross_Product_Real(w1, w2), u2) / Length(u2);
  return -Degrees(std::atan2(static_cast<double>(y), static_cast<double>(Dot(w1, w2))));
}

}  // namespace

float Angle_Between(const Vec3f& u, const Vec3f& v) {
  const float s = Length(math3d::Cross_Product_Real(u, v));
  const float c = Dot(u, v);
  if (s == 0.0f && c == 0.0f) return 0.0f;
  return Degrees(std::atan2(static_cast<double>(s), static_cast<double>(c)));
}

bool Calc_Zmatrix_Values(Vec3f& values, const Vec3f& p, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  const Vec3f u = Minus(p, a);
  const Vec3f v = Minus(b, a);
  if (!(Length(v) >= Zero_Length)) return false;
  // An atom on the line a-b has no torsion (it is 0); off the line the plane a, b, c must exist.
  const bool on_axis = Length(math3d::Cross_Product_Real(u, v)) < Zero_Length;
  if (!on_axis && !(Length(math3d::Cross_Product_Real(v, Minus(c, b))) >= Zero_Length)) return false;
  float torsion = Torsion(p, a, b, c);
  if (std::fabs(torsion + 180.0f) <= 0.001f) torsion = 180.0f;
  values = {Length(u), Angle_Between(u, v), torsion};
  return true;
}

bool Place_Atom_By_Zmatrix(const Vec3f& values, Vec3f& x, const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  const float d = values[0];
  const float ca = math::Cos_Deg(values[1]);
  // The sine of the bond angle with its sign: an angle beyond 0..180 points past the bond a-b,
  // 200 to where 160 does with the torsion turned by 180 (and -30 to 30 turned by 180), as the
  // third atom and spherical coordinates take it, so that a refined angle passes 180 smoothly
  // (its absolute value folded 200 onto 160 at the same torsion, and the angle turned back at
  // 180, where its derivative vanished).
  const float sa = math::Sin_Deg(values[1]);
  // A torsion means its angle modulo 360, wherever it was written or moved to: it is reduced
  // into [-180, 180] (exactly: a torsion already there is kept as it is), and the component
  // along the plane normal is d sa sin(tau), of the sign of sin tau, so that 270 lies where -90
  // does (taken from the sign of tau, 270 stood where 90 does: the mirror image).
  const float tau = static_cast<float>(std::remainder(static_cast<double>(values[2]), 360.0));
  // Components along the bond a-b, in the plane a-b-c towards c, and along the plane normal.
  const float r = d * ca;
  const float s = d * sa * math::Cos_Deg(tau);
  const float y = d * sa * math::Sin_Deg(tau);

  const Vec3f v = Minus(b, a);
  const float lv = Length(v);
  if (!(lv >= Zero_Length)) return false;
  const float inv = 1.0f / lv;
  const Vec3f e1{v[0] * inv, v[1] * inv, v[2] * inv};
  const Vec3f w = math3d::Cross_Product_Real(v, Minus(c, b));
  const float lw = Length(w);
  if (!(lw >= Zero_Length)) {
    // Same test as Calc_Zmatrix_Values: |(x - a) x (b - a)| = d sa |b - a|.
    if (!(std::fabs(d * sa) * lv < Zero_Length)) return false;
    x = {a[0] + r * e1[0], a[1] + r * e1[1], a[2] + r * e1[2]};
    return true;
  }
  const Vec3f n{w[0] / lw, w[1] / lw, w[2] / lw};
  const Vec3f m = math3d::Cross_Product_Real(n, e1);
  for (int k = 0; k < 3; ++k) x[k] = a[k] + r * e1[k] + s * m[k] + y * n[k];
  return true;
}

}  // namespace quellix::molecules
