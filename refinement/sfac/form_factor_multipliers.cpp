// SASH and object multipliers of the nuclear structure factors.
#include "sfac/form_factor_multipliers.h"

#include <cmath>

#include "harmonics/cubic_harmonics.h"
#include "harmonics/radial_integrals.h"
#include "harmonics/spherical_harmonics.h"
#include "math/bessel_and_error_functions.h"
#include "reflections/hkl_symmetry.h"
#include "sfac/sf_common.h"
#include "base/setup_output.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace tarnvale {

namespace {

constexpr double Pi = 3.141592653589793;
// Q = Four_Pi * sqrt(s2), with s2 = (sin theta / lambda)^2, so s2 = 0.01 gives Q = 1.2566. The
// lengths below multiply Q and must be in the inverse of its unit.
constexpr float Four_Pi = 12.566371f;
constexpr float Sqrt_Four_Pi = 3.5449078f;

// A null array means that the caller wants no derivatives. Otherwise the array must hold
// SF_Atom_Parameters + 1 floats, since slot 0 is cleared too.
void Clear(float* d) {
  if (d)
    for (int k = 0; k <= SF_Atom_Parameters; ++k) d[k] = 0.0f;
}

std::string_view Key(const PCR_Atom_Type& a) {
  const std::string_view t(a.Typ);
  return t.substr(0, std::min<std::size_t>(4, t.size()));
}

// sin x / x and its derivative, by series near 0.
double Sinc(double x) { return std::fabs(x) < 1e-3 ? 1.0 - x * x / 6.0 + x * x * x * x / 120.0 : std::sin(x) / x; }
// Near 0 the numerator x cos x - sin x shrinks as -x^3/3. At x = 0.001 two terms of size 1e-3
// leave about 3e-10, and x = 0 would be 0/0, so the series takes over there.
double Dsinc(double x) {
  return std::fabs(x) < 1e-3 ? -x / 3.0 + x * x * x / 30.0 : (x * std::cos(x) - std::sin(x)) / (x * x);
}
// Sphere function 3 (sin x - x cos x) / x^3 and its derivative.
double Phi1(double x) {
  // The switch to the series comes as late as 0.5 because sin x - x cos x cancels to about x^3/3.
  // The first term left out, x^8/1330560, is about 3e-9 at x = 0.5.
  const double x2 = x * x;
  return std::fabs(x) < 0.5 ? 1.0 - x2 / 10.0 + x2 * x2 / 280.0 - x2 * x2 * x2 / 15120.0
                            : 3.0 * (std::sin(x) - x * std::cos(x)) / (x2 * x);
}
// Above 0.5 the quotient rule folds back into Sinc and Phi1. Below it the series is the
// term-by-term derivative of the one in Phi1, so the two must be changed together.
double Dphi1(double x) {
  const double x2 = x * x;
  return std::fabs(x) < 0.5 ? -x / 5.0 + x2 * x / 70.0 - x2 * x2 * x / 2520.0 : 3.0 * (Sinc(x) - Phi1(x)) / x;
}
// Shell function 60 (x cos x - 3 sin x + 2x) / x^5 and its derivative.
double Phi2(double x) {
  // The numerator starts at x^5/60, which the factor 60 turns into a limit of 1 at x = 0. At x =
  // 0.5 terms of order 1 leave about 5e-4, hence the series below that.
  const double x2 = x * x;
  return std::fabs(x) < 0.5 ? 1.0 - x2 / 21.0 + x2 * x2 / 1008.0 - x2 * x2 * x2 / 83160.0
                            : 60.0 * (x * std::cos(x) - 3.0 * std::sin(x) + 2.0 * x) / (x2 * x2 * x);
}
double Dphi2(double x) {
  const double x2 = x * x;
  if (std::fabs(x) < 0.5) return -2.0 * x / 21.0 + 4.0 * x2 * x / 1008.0 - 6.0 * x2 * x2 * x / 83160.0;
  // With N = x cos x - 3 sin x + 2x this is 60 (N' - 5 N/x) / x^5, where N' = 2 - 2 cos x - x sin
  // x.
  return 60.0 *
         ((2.0 - 2.0 * std::cos(x) - x * std::sin(x)) - 5.0 * (x * std::cos(x) - 3.0 * std::sin(x) + 2.0 * x) / x) /
         (x2 * x2 * x);
}
// 2 J1(y)/y and its derivative.
double Jinc(double y) {
  // J1 is evaluated in single precision, so the small-argument quotient is replaced by its series.
  // y = 0 does occur: it is a scattering vector along the cylinder axis, where the factor is 1.
  return std::fabs(y) < 1e-2 ? 1.0 - y * y / 8.0 + y * y * y * y / 192.0
                             : 2.0 * quellix::math::Bessel_J1(static_cast<float>(y)) / y;
}
double Djinc(double y) {
  if (std::fabs(y) < 1e-2) return -y / 4.0 + y * y * y / 48.0;
  const double j0 = quellix::math::Bessel_J0(static_cast<float>(y)),
               j1 = quellix::math::Bessel_J1(static_cast<float>(y));
  // Follows from J1'(y) = J0(y) - J1(y)/y.
  return 2.0 * (y * j0 - 2.0 * j1) / (y * y);
}

using M3 = std::array<std::array<double, 3>, 3>;
M3 Mul(const M3& a, const M3& b) {
  M3 c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}
// With d set, the matrix is the derivative with respect to t. The entry of the rotation axis then
// becomes 0 instead of 1, because it does not depend on the angle.
M3 Rz(double t, bool d) {
  const double c = std::cos(t), s = std::sin(t);
  return d ? M3{{{-s, -c, 0}, {c, -s, 0}, {0, 0, 0}}} : M3{{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}
M3 Ry(double t, bool d) {
  const double c = std::cos(t), s = std::sin(t);
  return d ? M3{{{-s, 0, c}, {0, 0, 0}, {-c, 0, -s}}} : M3{{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
// M = Rz(alpha) Ry(beta) Rz(gamma) or its derivative with respect to angle `which` (1..3).
M3 Orientation(double a, double b, double g, int which) {
  // Each angle enters a single factor, so differentiating that factor and keeping the other two
  // gives the derivative of the product. `which` = 0 matches none and gives M itself.
  return Mul(Mul(Rz(a, which == 1), Ry(b, which == 2)), Rz(g, which == 3));
}

// The object register.
struct Object_Entry {
  bool Set = false;
  int Phase = 0;
  // Par[k] is a copy of atom parameter FF(1) + k: sizes from 0, the angles alpha, beta, gamma
  // (radians) at 7 to 9, densities from 10.
  Object_Parameters Par{};
  // Orientation matrix built from Par[7..9]. Its transpose takes a crystal Cartesian vector into
  // the object's frame, so it must be rebuilt whenever those angles change.
  M3 M{};
};
// Indexed by atom number, not by order of arrival, so an object's entry is found directly from
// iat.
quellix::Slots<Object_Entry, Max_Objects> Register;

// Polar angles of u = M^T q in the object's frame.
void Polar_Angles(const M3& M, const Vec3f& q, double& theta, double& phi, double u_out[3]) {
  double u[3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) u[i] += M[j][i] * q[j];
  const double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  // Rounding can push u[2]/n just past 1, where acos gives NaN; the clamp prevents it.
  theta = n > 1e-8 ? std::acos(std::clamp(u[2] / n, -1.0, 1.0)) : 0.0;
  // For a vector along the object's z axis phi is arbitrary and comes out as -pi/2. This does no
  // harm, since the shapes use phi multiplied by sin(theta) = 0.
  phi = std::fabs(u[0]) <= 1e-8 ? (u[1] > 0 ? Pi / 2 : -Pi / 2) : std::atan2(u[1], u[0]);
  for (int i = 0; i < 3; ++i) u_out[i] = n > 0 ? u[i] / n : 0.0;
}

void List_Object(const PCR_Atom_Type& a, std::string_view key, const Object_Parameters& p) {
  List_Line("(/,a,/,a)", "Form factor option", std::string(52, '='));
  // Number of size parameters to print: ELLI has three radii and the axial ratio, CYLI two radii
  // and the half-length, PARA two sets of three half-edges.
  const int dims = key == "ELLI" ? 4 : key == "CYLI" ? 3 : 6;
  const int dens = key == "ELLI" ? 3 : 2;
  std::vector<float> v = {xl(const_cast<PCR_Atom_Type&>(a), apar::X), xl(const_cast<PCR_Atom_Type&>(a), apar::Y),
                          xl(const_cast<PCR_Atom_Type&>(a), apar::Z), p[0], p[1]};
  for (int i = 2; i < dims; ++i) v.push_back(p[i]);
  for (int i = 7; i < 10; ++i) v.push_back(p[i]);
  for (int i = 0; i < dens; ++i) v.push_back(p[10 + i]);
  List_Line("(1x,a6,1x,a4,3f9.5,20f10.4)", quellix::strings::Fit_Text(a.Atom, 6), std::string(key), v);
}

}  // namespace

// Entries and set-up flags are cleared together, so the next call for any shaped object copies its
// parameters and lists it again.
void Reset_Object_Register() {
  for (Object_Entry& e : Register) e = Object_Entry{};
  SF_Setup_Done.Objects.fill(0);
}

// ---- SASH ----------------------------------------------------------------------------------------------

void Calc_SASH_Form_Factor(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr, float& fi,
                           float* dfr, float* dfi) {
  // A neutral multiplier is set first, so an atom without a valid record leaves its
  // structure-factor term unchanged.
  fr = 1.0f;
  fi = 0.0f;
  Clear(dfr);
  Clear(dfi);
  PCR_Atom_Type& a = PCR_Atoms[iat];
  // Two numbers are in play: a.Spc selects the SASH record, while the argument spc is the negated
  // row of the scattering-factor tables, hence -spc below.
  if (a.Spc < 1 || a.Spc > Max_Form_Factor_Records) return;
  const SASH_Record& rec = Form_Factor_Records.SASH_Records[a.Spc];
  const int nterm = std::clamp(rec.N_Terms, 0, Max_SASH_Terms);
  float f = 1.0f, fpp = 0.0f;
  Species_Scattering_Factor(pattern, phase, -spc, s2, f, fpp);
  const double P = xl(a, apar::FF(2));
  // The complex scattering factor f + i f'' is common to all terms. With a normalised Y00 =
  // 1/sqrt(4 pi), the factor sqrt(4 pi) reduces an l = 0 term to its coefficient times P f
  // sin(x)/x.
  const std::complex<double> AB(Sqrt_Four_Pi * P * f, Sqrt_Four_Pi * P * fpp);
  const double Q = Four_Pi * std::sqrt(std::max(s2, 0.0f));
  const double x = xl(a, apar::FF(1)) * Q;
  const Vec3f u = quellix::reflections::Get_Unit_Hkl_Cartesian(h, SF_Data.Phases[phase].Cell[pattern]);
  Vec3f ul{};
  // The record's matrix is applied directly, row by column, unlike the transpose used for objects
  // in Polar_Angles.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) ul[i] += rec.Rotation[i][j] * u[j];
  // Bessel functions up to the largest order of the definition (the reader refuses l > 19).
  int lmax = 0;
  for (int k = 1; k <= nterm; ++k) lmax = std::max(lmax, rec.Indices[k][0]);
  lmax = std::min(lmax, Max_SASH_Order);
  quellix::Slots<double, Max_SASH_Order> sj{}, dj{};
  // Limits at x = 0: j0 = 1, j1' = 1/3 and everything else 0. Setting them here keeps a zero
  // radius or zero Q out of the Bessel routine.
  if (x == 0.0) {
    sj[0] = 1.0;
    if (lmax >= 1) dj[1] = 1.0 / 3.0;
  } else {
    int nm = 0;
    quellix::harmonics::Get_Spherical_Bessel_Functions(lmax, x, nm, sj, dj);
  }
  const bool ylmp = quellix::strings::Trim_Right(rec.SASH_Type) == "ylmp";
  // The powers i^l repeat with period 4, so l = 6 uses entry 2, which is -1. Odd orders make the
  // multiplier complex even when f'' is 0.
  static constexpr std::complex<double> il[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  std::complex<double> S = 0.0, Sd = 0.0;
  const bool deriv = dfr && dfi && Derivatives_Wanted(phase);
  for (int k = 1; k <= nterm; ++k) {
    const auto& t = rec.Indices[k];
    const int l = t[0];
    if (l < 0 || l > Max_SASH_Order) continue;
    const double Y = ylmp ? quellix::harmonics::Get_Real_Spherical_Harmonic(l, t[1], t[2], ul)
                          : quellix::harmonics::Get_Cubic_Harmonic(l, t[1], ul);
    const std::complex<double> term = il[l % 4] * Y;
    const double c = xl(a, apar::FF(2) + k);
    // FF(1) is the radius and FF(2) the overall factor P, so the coefficient of term k sits k
    // slots after FF(2) and the slots must stay consecutive.
    S += c * term * sj[l];
    // Sd sums the same terms with j_l' in place of j_l. It needs every term, refined or not,
    // because the radius acts on all of them.
    Sd += c * term * dj[l];
    if (deriv && Npar(a, apar::FF(2) + k) != 0) {
      const std::complex<double> d = term * sj[l] * AB;
      dfr[apar::FF(2) + k] = static_cast<float>(d.real());
      dfi[apar::FF(2) + k] = static_cast<float>(d.imag());
    }
  }
  const std::complex<double> F = S * AB;
  fr = static_cast<float>(F.real());
  fi = static_cast<float>(F.imag());
  if (!deriv) return;
  if (Npar(a, apar::FF(1)) != 0) {
    const std::complex<double> d = Q * Sd * AB;
    dfr[apar::FF(1)] = static_cast<float>(d.real());
    dfi[apar::FF(1)] = static_cast<float>(d.imag());
  }
  if (Npar(a, apar::FF(2)) != 0) {
    // Formed from S and the scattering factor instead of dividing F by P, so the derivative holds
    // at P = 0.
    const std::complex<double> d = static_cast<double>(Sqrt_Four_Pi) * S * std::complex<double>(f, fpp);
    dfr[apar::FF(2)] = static_cast<float>(d.real());
    dfi[apar::FF(2)] = static_cast<float>(d.imag());
  }
}

void Calc_SASH_Form_Factor_Entry(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr,
                                 float& fi, float* dfr, float* dfi) {
  Calc_SASH_Form_Factor(pattern, phase, spc, iat, s2, h, fr, fi, dfr, dfi);
}

// ---- Shapes ---------------------------------------------------------------------------------------------

float Calc_Parallelepiped_Form_Factor(float Q, float a, float b, float c, float theta, float phi,
                                      std::array<float, 5>* deriv) {
  if (deriv) deriv->fill(0.0f);
  // A box with a vanishing half-edge adds nothing, and its derivatives stay at the zeros set
  // above. This lets PARA describe a single box by leaving the second set of edges at 0.
  if (std::fabs(a) < 1e-8f || std::fabs(b) < 1e-8f || std::fabs(c) < 1e-8f) return 0.0f;  // no volume
  const double st = std::sin(theta), ct = std::cos(theta), sp = std::sin(phi), cp = std::cos(phi);
  const double ka = Q * st * cp, kb = Q * st * sp, kc = Q * ct;
  const double xa = a * ka, xb = b * kb, xc = c * kc;
  // a, b and c are half-edges, hence the factor 8: 1, 2 and 3 give V = 48, which is F at Q = 0.
  const double sa = Sinc(xa), sb = Sinc(xb), sc = Sinc(xc), V = 8.0 * a * b * c;
  const double F = V * sa * sb * sc;
  if (deriv) {
    auto& d = *deriv;
    d[0] = static_cast<float>(8.0 * b * c * sb * sc * (sa + xa * Dsinc(xa)));
    d[1] = static_cast<float>(8.0 * a * c * sa * sc * (sb + xb * Dsinc(xb)));
    d[2] = static_cast<float>(8.0 * a * b * sa * sb * (sc + xc * Dsinc(xc)));
    d[3] = static_cast<float>(V * (Dsinc(xa) * a * Q * ct * cp * sb * sc + sa * Dsinc(xb) * b * Q * ct * sp * sc -
                                   sa * sb * Dsinc(xc) * c * Q * st));
    d[4] = static_cast<float>(V * (-Dsinc(xa) * a * Q * st * sp * sb * sc + sa * Dsinc(xb) * b * Q * st * cp * sc));
  }
  return static_cast<float>(F);
}

float Calc_Shape_Form_Factor(std::string_view typ, float alpha, float beta, float gamma, float Q,
                             const Object_Parameters& p, float theta, float phi, bool deriv, const Vec3f& q,
                             std::array<float, 13>& D) {
  // Layout of D: 1 to 3 the orientation angles, 4 to 9 the sizes p[0..5], 10 to 12 the densities
  // p[10..12]; slot 0 stays 0. Get_Object_Form_Factor relies on this order.
  D.fill(0.0f);
  const double st = std::sin(theta), ct = std::cos(theta);
  double fr = 1.0, dth = 0.0, dph = 0.0;
  if (typ == "ELLI") {
    // The spheroid is treated as a sphere with a direction-dependent radius R r, eps R being the
    // half-axis along z. For R = 10, eps = 2 and Q = 0.1, x is 2 along the axis and 1 across it.
    const double eps = p[3], r = std::sqrt(st * st + eps * eps * ct * ct), w = Q * r;
    const double k = 4.0 * Pi / 3.0;
    fr = 0.0;
    double sum = 0.0, dw = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double R = p[i], rho = p[10 + i], x = R * w;
      const double f = rho * R * R * R * Phi1(x);
      sum += f;
      dw += rho * R * R * R * Dphi1(x) * R;  // d/dw of the sum
      D[4 + i] = static_cast<float>(k * eps * rho * (3.0 * R * R * Phi1(x) + R * R * R * Dphi1(x) * w));
      D[10 + i] = static_cast<float>(k * eps * R * R * R * Phi1(x));
    }
    fr = k * eps * sum;
    // r vanishes when eps = 0 and the vector lies along the axis; the derivatives are then taken
    // as 0 to avoid a division by zero.
    const double dw_de = r > 0 ? Q * eps * ct * ct / r : 0.0, dw_dt = r > 0 ? Q * (1.0 - eps * eps) * st * ct / r : 0.0;
    D[7] = static_cast<float>(k * sum + k * eps * dw * dw_de);
    dth = k * eps * dw * dw_dt;
  } else if (typ == "CYLI") {
    // Coaxial cylinders of radii R1, R2 and half-length L: rho V (2 J1(y)/y) (sin z / z).
    const double L = p[2], z = Q * L * ct, s = Sinc(z), ds = Dsinc(z);
    fr = 0.0;
    for (int i = 0; i < 2; ++i) {
      const double R = p[i], rho = p[10 + i], y = Q * R * st;
      // L is the half-length, so the volume is 2 pi R^2 L: R = 10 and L = 20 give 12566.
      const double V = 2.0 * Pi * R * R * L, j = Jinc(y), dj = Djinc(y);
      fr += rho * V * j * s;
      D[4 + i] = static_cast<float>(rho * (4.0 * Pi * R * L * j * s + V * dj * Q * st * s));
      // Both cylinders share L, so its derivative is accumulated, whereas each radius and density
      // has its own slot.
      D[6] += static_cast<float>(rho * 2.0 * Pi * R * R * j * (s + z * ds));
      D[10 + i] = static_cast<float>(V * j * s);
      // The two parts have opposite signs because y grows with sin(theta) while z falls with
      // cos(theta).
      dth += rho * V * (dj * Q * R * ct * s - j * ds * Q * L * st);
    }
  } else if (typ == "PARA") {
    std::array<float, 5> d1{}, d2{};
    const float F1 = Calc_Parallelepiped_Form_Factor(Q, p[0], p[1], p[2], theta, phi, deriv ? &d1 : nullptr);
    const float F2 = Calc_Parallelepiped_Form_Factor(Q, p[3], p[4], p[5], theta, phi, deriv ? &d2 : nullptr);
    const double r1 = p[10], r2 = p[11];
    fr = r1 * F1 + r2 * F2;
    for (int i = 0; i < 3; ++i) {
      D[4 + i] = static_cast<float>(r1 * d1[i]);
      D[7 + i] = static_cast<float>(r2 * d2[i]);
    }
    D[10] = F1;
    D[11] = F2;
    dth = r1 * d1[3] + r2 * d2[3];
    dph = r1 * d1[4] + r2 * d2[4];
  } else {
    // An unknown type acts as a neutral multiplier of 1 with no derivatives.
    D.fill(0.0f);
    return 1.0f;
  }
  // The shape branches fill part of D in any case; clearing it keeps a caller from reading a set
  // without the angle terms.
  if (!deriv) {
    D.fill(0.0f);
    return static_cast<float>(fr);
  }
  // Angles: theta and phi of u = M^T q move with alpha, beta, gamma.
  const M3 M = Orientation(alpha, beta, gamma, 0);
  double th = 0, ph = 0, u[3];
  // The angles are worked out again from q because the chain rule below needs the components of u.
  // The theta and phi passed in must belong to the same q and orientation.
  Polar_Angles(M, q, th, ph, u);
  const double sin_t = std::sqrt(u[0] * u[0] + u[1] * u[1]);
  for (int w = 1; w <= 3; ++w) {
    const M3 dM = Orientation(alpha, beta, gamma, w);
    double du[3] = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) du[i] += dM[j][i] * q[j];
    // From theta = acos(u[2]) and phi = atan2(u[1], u[0]) for a unit vector u. On the polar axis
    // both quotients would divide by 0, so the angle derivatives are set to 0 there.
    const double dtheta = sin_t > 1e-8 ? -du[2] / sin_t : 0.0;
    const double dphi = sin_t > 1e-8 ? (u[0] * du[1] - u[1] * du[0]) / (sin_t * sin_t) : 0.0;
    D[w] = static_cast<float>(dth * dtheta + dph * dphi);
  }
  return static_cast<float>(fr);
}

// ---- Objects ----------------------------------------------------------------------------------------------

void Get_Object_Form_Factor(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr, float& fi,
                            float* dfr, float* dfi) {
  fr = 1.0f;
  fi = 0.0f;
  Clear(dfr);
  Clear(dfi);
  PCR_Atom_Type& a = PCR_Atoms[iat];
  const std::string_view key = Key(a);
  const double Q = Four_Pi * std::sqrt(std::max(s2, 0.0f));
  // dfr alone decides whether derivatives are formed; put skips a null array and parameters with
  // no refinement number, whose slots keep the 0 from Clear.
  const bool deriv = dfr && Derivatives_Wanted(phase);
  auto put = [&](float* d, int k, double v) {
    if (d && Npar(a, k) != 0) d[k] = static_cast<float>(v);
  };
  if (key == "SPHS") {
    float f = 1.0f, fpp = 0.0f;
    Species_Scattering_Factor(pattern, phase, -spc, s2, f, fpp);
    const double R = xl(a, apar::FF(1)), P = xl(a, apar::FF(2)), x = Q * R;
    fr = static_cast<float>(f * P * Sinc(x));
    fi = fpp;
    if (deriv) {
      put(dfr, apar::FF(1), f * P * Q * Dsinc(x));
      put(dfr, apar::FF(2), f * Sinc(x));
    }
    return;
  }
  if (key == "ANOM") {
    float f = 1.0f, fpp = 0.0f;
    Species_Scattering_Factor(pattern, phase, -spc, s2, f, fpp, false, false);
    // The refined values are additive here: FF(1) is added to the tabulated real part and FF(2)
    // alone supplies the imaginary part. Both derivatives are therefore exactly 1.
    fr = f + xl(a, apar::FF(1));
    fi = xl(a, apar::FF(2));
    if (deriv) {
      put(dfr, apar::FF(1), 1.0);
      put(dfi, apar::FF(2), 1.0);
    }
    return;
  }
  // These types keep the multiplier 1; the flipping-ratio sum evaluates their magnetic form
  // factors separately.
  if (key == "MPOL" || key == "DIPO" || key == "QUAD" || key == "HXAP" || key == "OCTU" || key == "DISP" ||
      key == "MULT")
    return;
  if (key == "SPHE") {
    const double R = xl(a, apar::FF(1)), P = xl(a, apar::FF(2)), x = Q * R;
    // FF(3) chooses the profile, 1 for the sphere and 2 for the shell function. The conversion
    // truncates, so 1.9 selects 1, and any other choice leaves the multiplier at 1.
    const int n = static_cast<int>(xl(a, apar::FF(3)));
    if (n != 1 && n != 2) return;
    fr = static_cast<float>(P * (n == 1 ? Phi1(x) : Phi2(x)));
    if (deriv) {
      put(dfr, apar::FF(1), P * Q * (n == 1 ? Dphi1(x) : Dphi2(x)));
      put(dfr, apar::FF(2), n == 1 ? Phi1(x) : Phi2(x));
    }
    return;
  }
  if (key != "ELLI" && key != "CYLI" && key != "PARA") return;
  // Shaped objects: the register entry of the atom, rebuilt once per phase set-up.
  if (phase >= 1 && phase <= SF_Max_Phases && SF_Setup_Done.Objects[phase] == 0) {
    for (Object_Entry& e : Register)
      if (e.Phase == phase) e.Set = false;
    // Raised right after this phase's entries are dropped, so that entries built by the following
    // atoms and reflections survive until the flag is cleared again.
    SF_Setup_Done.Objects[phase] = 1;
  }
  // The atom number is the register index, so the limit applies to an object's position in the
  // atom list, not to how many objects there are.
  if (iat > Max_Objects) {
    Write_Screen_Message(
        quellix::system::Write_Format("(a,i4)", " => Number of objects greater than the maximum:", Max_Objects));
    Show_Stop_Warning(" Too many form factors ", 1);
    return;
  }
  Object_Entry& e = Register[iat];
  // Par and M are a snapshot: new parameter values take effect after the set-up flag of the phase
  // returns to 0. The listing is likewise printed once per rebuild, not per reflection.
  if (!e.Set) {
    e.Set = true;
    e.Phase = phase;
    for (int k = 0; k < 13; ++k) e.Par[k] = xl(a, apar::FF(1) + k);
    e.M = Orientation(e.Par[7], e.Par[8], e.Par[9], 0);
    List_Object(a, key, e.Par);
  }
  // Direction of h' in the crystal's Cartesian axes, then in the object's.
  const Vec3f q = quellix::reflections::Get_Unit_Hkl_Cartesian(h, SF_Data.Phases[phase].Cell[pattern]);
  double theta = 0, phi = 0, u[3];
  Polar_Angles(e.M, q, theta, phi, u);
  // At Q = 0 the direction has no meaning, so the axis is used.
  if (Q <= 1e-8) theta = 0.0;
  std::array<float, 13> D{};
  fr = Calc_Shape_Form_Factor(key, e.Par[7], e.Par[8], e.Par[9], static_cast<float>(Q), e.Par,
                              static_cast<float>(theta), static_cast<float>(phi), deriv, q, D);
  if (!deriv) return;
  // Maps the order of D to atom parameters: D[1] (alpha) goes to FF(8), D[4] (first size) to
  // FF(1), D[10] (first density) to FF(11). Entry 0 is a filler, which is why the loop starts at
  // 1.
  static constexpr int slots[13] = {0,           apar::FF(8), apar::FF(9), apar::FF(10), apar::FF(1),  apar::FF(2),
                                    apar::FF(3), apar::FF(4), apar::FF(5), apar::FF(6),  apar::FF(11), apar::FF(12),
                                    apar::FF(13)};
  for (int i = 1; i <= 12; ++i) put(dfr, slots[i], D[i]);
}

void Get_Object_Form_Factor_Entry(int pattern, int phase, int spc, int iat, float s2, const Vec3f& h, float& fr,
                                  float& fi, float* dfr, float* dfi) {
  Get_Object_Form_Factor(pattern, phase, spc, iat, s2, h, fr, fi, dfr, dfi);
}

}  // namespace tarnvale
