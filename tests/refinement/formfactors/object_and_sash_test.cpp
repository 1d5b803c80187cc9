// Object form factors against numerical integration over their shapes, their limits and
// derivatives, the object register, and the SASH multiplier.
#include <gtest/gtest.h>

#include <functional>

#include "ff_fixture.h"
#include "harmonics/spherical_harmonics.h"
#include "math/bessel_and_error_functions.h"
#include "sfac/form_factor_multipliers.h"

namespace ff_test {
namespace {

constexpr double Pi = 3.141592653589793;

// Gauss-Legendre nodes and weights on [-1, 1].
const std::vector<std::pair<double, double>>& Nodes() {
  // The table is built on the first call and kept for the whole run, since the nested integrals
  // ask for it many thousands of times.
  static std::vector<std::pair<double, double>> nodes;
  constexpr int N = 48;
  if (nodes.empty())
    for (int i = 1; i <= N; ++i) {
      // The cosine is a close starting guess for root i of the Legendre polynomial of degree 48.
      // Newton steps refine it, with the inner recurrence giving the polynomial in p1 and its
      // neighbour in p0, from which the derivative dp follows.
      double x = std::cos(Pi * (i - 0.25) / (N + 0.5)), dp = 0.0;
      for (int it = 0; it < 60; ++it) {
        double p0 = 1.0, p1 = x;
        for (int k = 2; k <= N; ++k) {
          const double p2 = ((2 * k - 1) * x * p1 - (k - 1) * p0) / k;
          p0 = p1;
          p1 = p2;
        }
        dp = N * (x * p1 - p0) / (x * x - 1.0);
        x -= p1 / dp;
      }
      // The weight uses dp from the last Newton step, which is accurate because the root has long
      // converged by then.
      nodes.emplace_back(x, 2.0 / ((1.0 - x * x) * dp * dp));
    }
  return nodes;
}

// Integral of f over [a, b]^3-like nested ranges.
double Integrate(double a, double b, const std::function<double(double)>& f) {
  // Nodes on [-1, 1] are mapped to the midpoint plus x times the half-length, and the sum is
  // scaled by the half-length. Three nested calls evaluate the integrand 48^3 = 110592 times, so
  // adding shapes or reflections costs noticeable time.
  double s = 0.0;
  for (auto [x, w] : Nodes()) s += w * f(0.5 * (a + b) + 0.5 * (b - a) * x);
  return 0.5 * (b - a) * s;
}

// Scattering vector of h in the object's frame: u = M^T q, M = Rz(a) Ry(b) Rz(g), q = 2 pi Orth_Cr^T h.
std::array<double, 3> Object_Frame_Vector(const quellix::Vec3f& h, double a, double b, double g) {
  const auto& cell = SF_Data.Phases[1].Cell[1];
  double q[3] = {};
  // The index order [j][i] applies the transpose, as reciprocal-space indices require. The test
  // cell is triclinic, so using the matrix untransposed would give another vector.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q[i] += 2 * Pi * cell.Orth_Cr_cel[j][i] * h[j];
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(g),
               sc = std::sin(g);
  const double M[3][3] = {{ca * cb * cc - sa * sc, -ca * cb * sc - sa * cc, ca * sb},
                          {sa * cb * cc + ca * sc, ca * cc - sa * cb * sc, sa * sb},
                          {-sb * cc, sb * sc, cb}};
  std::array<double, 3> u{};
  // M^T takes the vector into the object's axes. Angle g only turns u about the object's z axis,
  // so it changes nothing for ellipsoids and cylinders of revolution and matters for the boxes.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) u[i] += M[j][i] * q[j];
  return u;
}

// A quarter of h^T GR h, so that Q = 4 pi sqrt(S2). For 0 0 2 in a cubic cell of edge 6 it is
// 1/36, giving Q = 2 pi / 3, the same as 2 pi * 2 / 6.
float S2(const quellix::Vec3f& h) {
  const auto& cell = SF_Data.Phases[1].Cell[1];
  float s = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) s += h[r] * cell.GR[r][c] * h[c];
  return s / 4.0f;
}

void Object_Phase() {
  // Both resets are needed: the register keeps the dimensions of objects from earlier tests, and
  // Reset_Store does not clear it.
  Reset_Store();
  Reset_Object_Register();
  Set_Phase_Group(1, "P 1", {7.0f, 8.0f, 9.0f}, {80.0f, 95.0f, 105.0f});
}

// Returns the real part only and drops fi. With the default null arrays no derivatives are
// requested.
float Object_Value(int iat, const quellix::Vec3f& h, float* dfr = nullptr, float* dfi = nullptr) {
  float fr = 0, fi = 0;
  Get_Object_Form_Factor(1, 1, -1, iat, S2(h), h, fr, fi, dfr, dfi);
  return fr;
}

// Angles are in radians, since the same numbers go to std::cos and std::sin in
// Object_Frame_Vector.
void Set_Angles(int iat, float a, float b, float g) {
  P(iat, 26) = a;
  P(iat, 27) = b;
  P(iat, 28) = g;
}

TEST(ObjectFormFactors, ShapesAgreeWithIntegrationOverTheShape) {
  Object_Phase();
  const float a = 0.4f, b = 1.1f, g = -0.7f;
  // Ellipsoids of revolution: three concentric ones, polar radius eps R.
  PCR_Atoms[1].Typ = "ELLI";
  // Parameters 19 to 21 are three radii that share the single axis ratio in 22, and 29 to 31 are
  // their weights. The negative second weight makes the shapes subtract as well as add.
  P(1, 19) = 2.0f, P(1, 20) = 1.2f, P(1, 21) = 0.6f, P(1, 22) = 0.6f;
  P(1, 29) = 1.0f, P(1, 30) = -0.5f, P(1, 31) = 0.3f;
  Set_Angles(1, a, b, g);
  // Coaxial cylinders of half-length L.
  PCR_Atoms[2].Typ = "CYLI";
  P(2, 19) = 1.5f, P(2, 20) = 0.8f, P(2, 21) = 2.5f, P(2, 29) = 0.7f, P(2, 30) = 0.4f;
  Set_Angles(2, a, b, g);
  // Two boxes of half-edges (a1, b1, c1), (a2, b2, c2).
  PCR_Atoms[3].Typ = "PARA";
  P(3, 19) = 1.0f, P(3, 20) = 2.0f, P(3, 21) = 1.5f, P(3, 22) = 0.5f, P(3, 23) = 0.3f, P(3, 24) = 0.8f;
  P(3, 29) = 0.9f, P(3, 30) = -0.4f;
  Set_Angles(3, a, b, g);
  for (quellix::Vec3f h : {quellix::Vec3f{1, 0, 0}, quellix::Vec3f{1, -2, 1}, quellix::Vec3f{0, 1, 3}}) {
    const auto u = Object_Frame_Vector(h, a, b, g);
    // The cosine alone is enough: these shapes are symmetric under inversion about their centre,
    // so the sine part of the phase integrates to zero.
    auto cosine = [&](double x, double y, double z) { return std::cos(u[0] * x + u[1] * y + u[2] * z); };
    // Ellipsoid: x = R r sin t cos p, y = R r sin t sin p, z = eps R r cos t; volume element eps R^3 r^2 sin t.
    double elli = 0.0;
    for (int i = 0; i < 3; ++i) {
      const double R = P(1, 19 + i), rho = P(1, 29 + i), eps = P(1, 22);
      // Scaling r to the unit ball moves eps * R^3 outside the integral. For the first ellipsoid
      // that factor is 0.6 * 8 = 4.8.
      elli += rho * eps * R * R * R * Integrate(0, 1, [&](double r) {
                return r * r * Integrate(0, Pi, [&](double t) {
                         return std::sin(t) * Integrate(0, 2 * Pi, [&](double p) {
                                  return cosine(R * r * std::sin(t) * std::cos(p), R * r * std::sin(t) * std::sin(p),
                                                eps * R * r * std::cos(t));
                                });
                       });
              });
    }
    // The error allowed is relative for large values but never drops below 2e-4, so a result close
    // to a zero of the form factor does not demand impossible accuracy.
    EXPECT_NEAR(Object_Value(1, h), elli, 2e-4 * std::max(1.0, std::fabs(elli))) << "ELLI " << h[0] << h[1] << h[2];
    double cyl = 0.0;
    for (int i = 0; i < 2; ++i) {
      // The two cylinders have their own radii and weights but one common half-length in parameter
      // 21.
      const double R = P(2, 19 + i), rho = P(2, 29 + i), L = P(2, 21);
      cyl += rho * Integrate(0, R, [&](double r) {
               return r * Integrate(0, 2 * Pi, [&](double p) {
                        return Integrate(-L, L, [&](double z) { return cosine(r * std::cos(p), r * std::sin(p), z); });
                      });
             });
    }
    EXPECT_NEAR(Object_Value(2, h), cyl, 2e-4 * std::max(1.0, std::fabs(cyl))) << "CYLI " << h[0] << h[1] << h[2];
    double box = 0.0;
    for (int i = 0; i < 2; ++i) {
      // The stride of 3 gives each box its own edges: 19 to 21 for the first and 22 to 24 for the
      // second.
      const double A = P(3, 19 + 3 * i), B = P(3, 20 + 3 * i), C = P(3, 21 + 3 * i), rho = P(3, 29 + i);
      box += rho * Integrate(-A, A, [&](double x) {
               return Integrate(-B, B,
                                [&](double y) { return Integrate(-C, C, [&](double z) { return cosine(x, y, z); }); });
             });
    }
    EXPECT_NEAR(Object_Value(3, h), box, 2e-4 * std::max(1.0, std::fabs(box))) << "PARA " << h[0] << h[1] << h[2];
  }
}

TEST(ObjectFormFactors, LimitsAlongAndAcrossTheAxes) {
  // Object_Phase is not used here because its triclinic axes would not line up with the shapes. A
  // cubic cell and zero angles put h directly along an object axis.
  Reset_Store();
  Reset_Object_Register();
  Set_Phase_Group(1, "P 1", {6.0f, 6.0f, 6.0f}, {90, 90, 90});
  // Identity orientation: h along c is theta = 0, along a is theta = 90 degrees.
  PCR_Atoms[1].Typ = "CYLI";
  // The second radius is 0, so that cylinder has no volume and the limits concern a single one.
  P(1, 19) = 1.0f, P(1, 20) = 0.0f, P(1, 21) = 2.0f, P(1, 29) = 1.0f;
  const double V = 2 * Pi * 1.0 * 2.0;
  const double qz = 2 * Pi / 6.0 * 2;  // h = (0, 0, 2)
  // Along the axis the argument is 2.0944 * 2 = 4.1888, and the expected value is 12.566 *
  // (-0.2067), about -2.60. The disc part must have gone to its limit of 1.
  EXPECT_NEAR(Object_Value(1, {0, 0, 2}), V * std::sin(qz * 2.0) / (qz * 2.0), 1e-4);
  const double y = 2 * Pi / 6.0;  // h = (1, 0, 0)
  EXPECT_NEAR(Object_Value(1, {1, 0, 0}), V * 2.0 * quellix::math::Bessel_J1(static_cast<float>(y)) / y, 1e-4);
  EXPECT_NEAR(Object_Value(1, {0, 0, 0}), V, 1e-4);
  // A box with the scattering vector along its axis gives the product's limit, not 1.
  PCR_Atoms[2].Typ = "PARA";
  P(2, 19) = 1.0f, P(2, 20) = 2.0f, P(2, 21) = 1.5f, P(2, 29) = 1.0f;
  const double x = 2 * Pi / 6.0 * 1.0;
  // Two of the three sine quotients have argument 0 and must become 1. The remaining one is
  // sin(1.0472) / 1.0472 = 0.827, so the volume of 24 gives about 19.85.
  EXPECT_NEAR(Object_Value(2, {1, 0, 0}), 8 * 1.0 * 2.0 * 1.5 * std::sin(x) / x, 1e-4);
  // Spheres: P at Q = 0 (series through Q R small), 1 for a model number outside 1 and 2.
  PCR_Atoms[3].Typ = "SPHE";
  P(3, 19) = 3.0f, P(3, 20) = 0.7f;
  for (int n : {1, 2}) {
    P(3, 21) = static_cast<float>(n);
    EXPECT_NEAR(Object_Value(3, {0, 0, 0}), 0.7f, 1e-6);
    const float tiny = Object_Value(3, {0.0001f, 0, 0});
    EXPECT_TRUE(std::isfinite(tiny));
    EXPECT_NEAR(tiny, 0.7f, 1e-5);
    // Continuous across the switch between series and closed form (x = 0.5).
    const float hx = static_cast<float>(0.5 / (2 * Pi / 6.0) / 3.0);
    // hx is about 0.159, which makes Q R exactly 0.5 for R = 3. The two calls lie 0.1 percent on
    // either side, so a mismatch between the formulas would show up as a jump.
    EXPECT_NEAR(Object_Value(3, {hx * 0.999f, 0, 0}), Object_Value(3, {hx * 1.001f, 0, 0}), 2e-4);
  }
  P(3, 21) = 3.0f;
  // An unknown model number gives plain 1, without the factor 0.7 from parameter 20.
  EXPECT_EQ(Object_Value(3, {1, 0, 0}), 1.0f);
  // A sphere of radius R through the sphere function equals the integral over the ball / V.
  P(3, 21) = 1.0f;
  const double q = 2 * Pi / 6.0 * 2, R = 3.0;
  const double ball = Integrate(0, R, [&](double r) { return 4 * Pi * r * r * std::sin(q * r) / (q * r); }) /
                      (4.0 / 3.0 * Pi * R * R * R);
  // Here Q R = 2 pi, where the ball average is -3 / (4 pi^2) = -0.0760, so the expected value is
  // about -0.0532. The sign is checked along with the size.
  EXPECT_NEAR(Object_Value(3, {2, 0, 0}), 0.7 * ball, 1e-5);
}

TEST(ObjectFormFactors, AtomicObjectsUseTheirSpeciesRow) {
  Object_Phase();
  // Species row 1: coefficients a1 = 2, b1 = 10, c = 0.5, f' = 0.3, f'' = 0.2.
  auto& v = SF_Data.Patterns[1].FF_Val[1];
  v[1] = 2.0f, v[2] = 10.0f, v[9] = 0.5f;
  SF_Data.Patterns[1].Dfp[1] = 0.3f;
  SF_Data.Patterns[1].Dfpp[1] = 0.2f;
  const quellix::Vec3f h{1, 1, 0};
  const float s2 = S2(h);
  const float f0 = 2.0f * std::exp(-10.0f * s2) + 0.5f;
  PCR_Atoms[1].Typ = "ANOM";
  float fr = 0, fi = 0;
  Get_Object_Form_Factor(1, 1, -1, 1, s2, h, fr, fi, nullptr, nullptr);
  EXPECT_NEAR(fr, f0, 1e-6);  // parameters 19 = 20 = 0: no anomalous terms
  EXPECT_EQ(fi, 0.0f);
  P(1, 19) = 0.1f, P(1, 20) = 0.4f;
  Get_Object_Form_Factor(1, 1, -1, 1, s2, h, fr, fi, nullptr, nullptr);
  // ANOM takes its anomalous terms from its own parameters 19 and 20. The row's 0.3 and 0.2 must
  // not appear, as the check with zero parameters already shows.
  EXPECT_NEAR(fr, f0 + 0.1f, 1e-6);
  EXPECT_EQ(fi, 0.4f);
  PCR_Atoms[2].Typ = "SPHS";
  P(2, 19) = 1.5f, P(2, 20) = 2.0f;
  const double Q = 4 * Pi * std::sqrt(s2), x = Q * 1.5;
  Get_Object_Form_Factor(1, 1, -1, 2, s2, h, fr, fi, nullptr, nullptr);
  // SPHS differs from ANOM in two ways: it takes both anomalous terms from the species row, and
  // the multiplier P sin(x) / x acts on the real part only, leaving fi at 0.2.
  EXPECT_NEAR(fr, (f0 + 0.3f) * 2.0f * std::sin(x) / x, 1e-5);
  EXPECT_NEAR(fi, 0.2f, 1e-7);
  // A tabulated species row is interpolated, as for plain atoms.
  PCR_Patterns[1].Nsc = -1;
  SF_Data.Patterns[1].FF_Npts[1] = 2;
  SF_Data.Patterns[1].FF_X[1][1] = 0.0f, SF_Data.Patterns[1].FF_X[1][2] = 2000.0f;
  SF_Data.Patterns[1].FF_Val[1][1] = 5.0f, SF_Data.Patterns[1].FF_Val[1][2] = 1.0f;
  // The expected line falls from 5 to 1 as the abscissa goes from 0 to 2000, so the abscissa is
  // 2000 * sqrt(s2) and the value is 5 - 4 sqrt(s2).
  const float table = 5.0f - 4.0f * std::sqrt(s2);
  Get_Object_Form_Factor(1, 1, -1, 1, s2, h, fr, fi, nullptr, nullptr);
  EXPECT_NEAR(fr, table + 0.1f, 1e-5);
  Get_Object_Form_Factor(1, 1, -1, 2, s2, h, fr, fi, nullptr, nullptr);
  EXPECT_NEAR(fr, (table + 0.3f) * 2.0f * std::sin(x) / x, 1e-5);
  // Reset_Store does not restore PCR_Patterns, so the tabulated mode would otherwise carry over
  // into later tests.
  PCR_Patterns[1].Nsc = 0;
  // Orbital keywords carry nothing here.
  PCR_Atoms[3].Typ = "DIPO";
  Get_Object_Form_Factor(1, 1, -1, 3, s2, h, fr, fi, nullptr, nullptr);
  EXPECT_EQ(fr, 1.0f);
}

TEST(ObjectFormFactors, DerivativesMatchCentralDifferences) {
  Object_Phase();
  struct Case {
    std::string typ;
    std::vector<std::pair<int, float>> par;
    std::vector<int> refined;
  };
  const std::vector<Case> cases = {
      {"ELLI",
       {{19, 2.0f}, {20, 1.2f}, {21, 0.6f}, {22, 0.6f}, {29, 1.0f}, {30, -0.5f}, {31, 0.3f}},
       {19, 20, 21, 22, 26, 27, 28, 29, 30, 31}},
      {"CYLI", {{19, 1.5f}, {20, 0.8f}, {21, 2.5f}, {29, 0.7f}, {30, 0.4f}}, {19, 20, 21, 26, 27, 28, 29, 30}},
      {"PARA",
       {{19, 1.0f}, {20, 2.0f}, {21, 1.5f}, {22, 0.5f}, {23, 0.3f}, {24, 0.8f}, {29, 0.9f}, {30, -0.4f}},
       {19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30}},
      {"SPHE", {{19, 2.5f}, {20, 0.7f}, {21, 1.0f}}, {19, 20}},
      {"SPHE", {{19, 2.5f}, {20, 0.7f}, {21, 2.0f}}, {19, 20}},
      {"SPHS", {{19, 1.5f}, {20, 2.0f}}, {19, 20}},
  };
  auto& v = SF_Data.Patterns[1].FF_Val[1];
  v[1] = 2.0f, v[2] = 10.0f, v[9] = 0.5f;
  const quellix::Vec3f h{1, -2, 1};
  for (const Case& c : cases) {
    // Clearing the atoms removes the refinement numbers and parameters of the previous case, which
    // would otherwise stay on slots that this case does not set.
    for (auto& a : PCR_Atoms) a = PCR_Atom_Type{};
    PCR_Atoms[1].Typ = c.typ;
    for (auto [k, x] : c.par) P(1, k) = x;
    Set_Angles(1, 0.4f, 1.1f, -0.7f);
    int n = 1;
    for (int k : c.refined) Refine(1, k, n++);
    // The case reuses atom 1, so its set-up mark must be cleared or the register would still hold
    // the previous shape. The difference quotient below needs the same before each evaluation, or
    // both sides would use the same dimensions.
    SF_Setup_Done.Objects.fill(0);
    // The derivative arrays are indexed by the parameter slot k itself, not by the refined number
    // n.
    std::array<float, 65> dfr{}, dfi{};
    Object_Value(1, h, dfr.data(), dfi.data());
    for (int k : c.refined) {
      const double fd = Central_Difference(
          [&] {
            SF_Setup_Done.Objects.fill(0);
            return static_cast<double>(Object_Value(1, h));
          },
          1, k, 1e-3f);
      // For ELLI and CYLI the slot 28 derivative has to come out as 0, because turning a body of
      // revolution about its own axis changes nothing.
      EXPECT_NEAR(dfr[k], fd, 3e-3 * std::max(1.0, std::fabs(fd))) << c.typ << " k " << k;
    }
  }
}

TEST(ObjectFormFactors, RegisterKeepsAnObjectUntilItsPhaseIsSetUpAgain) {
  Object_Phase();
  PCR_Atoms[1].Typ = "PARA";
  P(1, 19) = 1.0f, P(1, 20) = 2.0f, P(1, 21) = 1.5f, P(1, 29) = 1.0f;
  const quellix::Vec3f h{1, 1, 1};
  testing::internal::CaptureStdout();
  const float first = Object_Value(1, h);
  // The changed half-edge is deliberately not seen by the next call. Code that alters an object's
  // parameters must clear the set-up mark before it asks for a new value.
  P(1, 19) = 1.3f;
  EXPECT_EQ(Object_Value(1, h), first);  // same set-up: the stored dimensions
  SF_Setup_Done.Objects[1] = 0;          // as the cycle and each search evaluation do
  EXPECT_NE(Object_Value(1, h), first);
  testing::internal::GetCapturedStdout();
}

// ---- SASH ----------------------------------------------------------------------------------------

void Sash_Atom(const std::string& kind, std::vector<std::array<int, 3>> terms, std::vector<float> coeffs) {
  PCR_Atoms[1].Typ = "SASH";
  // Ties the atom to record 1, which is filled below.
  PCR_Atoms[1].Spc = 1;
  SASH_Record& r = Form_Factor_Records.SASH_Records[1];
  r = SASH_Record{};
  r.SASH_Type = kind;
  r.N_Terms = static_cast<int>(terms.size());
  for (std::size_t k = 0; k < terms.size(); ++k) r.Indices[k + 1] = terms[k];
  r.Rotation = quellix::Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  // Term k of the list takes its coefficient from parameter 21 + k, while the record counts terms
  // from 1. Parameters 19 and 20 are left alone, so a radial scale or population set by a test
  // carries over to the next Sash_Atom call.
  for (std::size_t k = 0; k < coeffs.size(); ++k) P(1, 21 + static_cast<int>(k)) = coeffs[k];
}

TEST(SashFormFactor, TermsBesselOrdersAndDerivatives) {
  Object_Phase();
  auto& v = SF_Data.Patterns[1].FF_Val[1];
  v[1] = 2.0f, v[2] = 10.0f, v[9] = 0.5f;
  SF_Data.Patterns[1].Dfpp[1] = 0.2f;
  const quellix::Vec3f h1{1, 0, 0}, h2{0, 1, 1};
  const float s2 = S2(h1);
  const double f = 2.0 * std::exp(-10.0 * s2) + 0.5, Q = 4 * Pi * std::sqrt(s2);
  float fr = 0, fi = 0, fr2 = 0, fi2 = 0;
  // One l = 0 term: sqrt(4 pi) P f j0(kappa Q) Y00, whatever the direction.
  Sash_Atom("ylmp", {{0, 0, 1}}, {1.0f});
  P(1, 19) = 0.8f, P(1, 20) = 1.5f;
  Calc_SASH_Form_Factor(1, 1, -1, 1, s2, h1, fr, fi, nullptr, nullptr);
  const double x = 0.8 * Q;
  // sqrt(4 pi) * Y00 is 3.5449 * 0.28209 = 1, so the value is simply 1.5 f sin(x) / x with x = 0.8
  // Q.
  EXPECT_NEAR(fr, 3.5449078 * 1.5 * f * std::sin(x) / x * 0.28209479, 1e-5);
  EXPECT_NEAR(fi, 3.5449078 * 1.5 * 0.2 * std::sin(x) / x * 0.28209479, 1e-6);
  // kappa = 0: only l = 0 terms; l = 1 and 3 terms alone are purely imaginary before (A + iB).
  Sash_Atom("ylmp", {{1, 0, 1}, {3, 2, 1}}, {0.5f, 0.7f});
  SF_Data.Patterns[1].Dfpp[1] = 0.0f;
  // With argument 0 every spherical Bessel function of order 1 or higher vanishes, so both parts
  // must be 0 for this pair of terms.
  P(1, 19) = 0.0f;
  Calc_SASH_Form_Factor(1, 1, -1, 1, s2, h2, fr, fi, nullptr, nullptr);
  EXPECT_NEAR(fr, 0.0f, 1e-7);
  EXPECT_NEAR(fi, 0.0f, 1e-7);
  P(1, 19) = 0.9f;
  Calc_SASH_Form_Factor(1, 1, -1, 1, s2, h2, fr, fi, nullptr, nullptr);
  // The factors i^1 and i^3 are both imaginary, and f'' was set to 0, so the whole result lies in
  // fi.
  EXPECT_NEAR(fr, 0.0f, 1e-7);
  EXPECT_NE(fi, 0.0f);
  // A last term of lower order than an earlier one: the Bessel functions reach the largest l.
  Sash_Atom("ylmp", {{4, 2, 1}, {0, 0, 1}}, {0.6f, 0.2f});
  Calc_SASH_Form_Factor(1, 1, -1, 1, s2, h2, fr, fi, nullptr, nullptr);
  Sash_Atom("ylmp", {{0, 0, 1}, {4, 2, 1}}, {0.2f, 0.6f});
  Calc_SASH_Form_Factor(1, 1, -1, 1, s2, h2, fr2, fi2, nullptr, nullptr);
  // The same two terms in the opposite order must give the same sum. Sizing the Bessel table from
  // the last term would leave order 4 out of the first arrangement.
  EXPECT_NEAR(fr, fr2, 1e-6);
  // Derivatives, also for P = 0, and unchanged values without derivative arrays.
  SF_Data.Patterns[1].Dfpp[1] = 0.2f;
  for (const std::string kind : {"ylmp", "klj"}) {
    Sash_Atom(kind, {{0, 0, 1}, {2, 1, 0}, {3, 2, 1}, {4, 1, 1}}, {0.4f, -0.3f, 0.5f, 0.2f});
    // The result is proportional to the population, so at 0 the value vanishes while its
    // derivative does not. Dividing the value by the population would fail here.
    for (float pop : {1.3f, 0.0f}) {
      P(1, 19) = 0.9f, P(1, 20) = pop;
      int n = 1;
      for (int k : {19, 20, 21, 22, 23, 24}) Refine(1, k, n++);
      std::array<float, 65> dfr{}, dfi{};
      Calc_SASH_Form_Factor(1, 1, -1, 1, s2, h2, fr, fi, dfr.data(), dfi.data());
      Calc_SASH_Form_Factor(1, 1, -1, 1, s2, h2, fr2, fi2, nullptr, nullptr);
      // Exact equality is intended: asking for derivatives must not alter the values.
      EXPECT_EQ(fr, fr2);
      EXPECT_EQ(fi, fi2);
      for (int k : {19, 20, 21, 22, 23, 24})
        for (int part = 0; part < 2; ++part) {
          const double fd = Central_Difference(
              [&] {
                float r = 0, i = 0;
                Calc_SASH_Form_Factor(1, 1, -1, 1, s2, h2, r, i, nullptr, nullptr);
                return static_cast<double>(part == 0 ? r : i);
              },
              1, k, 1e-3f);
          EXPECT_NEAR((part == 0 ? dfr : dfi)[k], fd, 2e-3 * std::max(1.0, std::fabs(fd)))
              << kind << " P " << pop << " k " << k << " part " << part;
        }
      if (pop == 0.0f) {
        EXPECT_NE(dfr[20], 0.0f);
      }
    }
  }
}

}  // namespace
}  // namespace ff_test

namespace ff_test {
namespace {

TEST(ObjectFormFactorsDeathTest, AnObjectBeyondTheRegisterStopsTheRun) {
  Object_Phase();
  // This is the only object in the phase and yet it does not fit, so register entries go by atom
  // number rather than by how many objects exist.
  PCR_Atoms[101].Typ = "ELLI";
  P(101, 19) = 1.0f, P(101, 22) = 1.0f, P(101, 29) = 1.0f;
  // The call runs in a child process, so the parent's state is unchanged afterwards. The condition
  // accepts an ordinary exit with a nonzero code and rejects termination by a signal.
  EXPECT_EXIT(
      Object_Value(101, {1, 0, 0}), [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) != 0; }, "");
  // Spheres, shells and atoms with anomalous terms need no register entry.
  PCR_Atoms[101].Typ = "SPHE";
  P(101, 20) = 0.7f;
  P(101, 21) = 1.0f;
  // At Q = 0 the sphere returns its parameter 20 unchanged. The same atom number that stopped the
  // run as ELLI works here.
  EXPECT_NEAR(Object_Value(101, {0, 0, 0}), 0.7f, 1e-6);
}

}  // namespace
}  // namespace ff_test
