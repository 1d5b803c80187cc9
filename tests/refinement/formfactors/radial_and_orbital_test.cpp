// Radial integrals against quadrature, the real Gaunt table against quadrature of the library's
// harmonics, and the orbital, DISP and MULT models with their derivatives.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "ff_fixture.h"
#include "harmonics/spherical_harmonics.h"
#include "sfac/gaunt_coefficients.h"

namespace ff_test {
namespace {

// Converts s = sqrt(s2) to the q that the radial integrals take, q = 4 pi s. For s2 = 0.09, s =
// 0.3 and q = 3.77.
constexpr float Four_Pi = 12.566371f;

// One line of the reference table. The kind letter decides how the numbers are read: 'H' holds n,
// l, exponent, q and then l + 1 values; 'S' holds n, exponent, q and two values; any other letter
// holds n, two exponents, q and one value.
struct Radial_Case {
  char kind;
  std::vector<double> numbers;
};

// A file that cannot be opened makes the first getline fail, so the result is an empty list rather
// than an error. The caller has to check the size.
std::vector<Radial_Case> Read_Radial_Reference() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_formfactors/radial_integrals.txt");
  std::vector<Radial_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Radial_Case c;
    s >> c.kind;
    double v;
    while (s >> v) c.numbers.push_back(v);
    cases.push_back(c);
  }
  return cases;
}

TEST(RadialIntegrals, AgreeWithQuadrature) {
  const auto cases = Read_Radial_Reference();
  // Without this lower bound a missing or truncated table would leave the loop with little or
  // nothing to compare, and the test would pass.
  ASSERT_GE(cases.size(), 15u);
  for (const Radial_Case& c : cases) {
    SCOPED_TRACE(c.kind + std::to_string(c.numbers[0]) + " " + std::to_string(c.numbers[1]));
    std::array<float, 8> jl{}, djl{};
    if (c.kind == 'H') {
      const int n = static_cast<int>(c.numbers[0]), l = static_cast<int>(c.numbers[1]);
      // The third argument is the highest Bessel order. Only even orders are stored, so slot i
      // holds order 2i: l = 2 asks for orders up to 4 and fills jl[0..2], compared with
      // numbers[4..6].
      Radial_Bessel_Integral(n, l, 2 * l, static_cast<float>(c.numbers[2]), static_cast<float>(c.numbers[3]), jl, djl);
      for (int i = 0; i <= l; ++i) EXPECT_NEAR(jl[i], c.numbers[4 + i], 1e-5);
    } else if (c.kind == 'S') {
      std::array<float, 2> j{}, dj{};
      Calc_Slater_Radial_Integrals(static_cast<int>(c.numbers[0]), 2, static_cast<float>(c.numbers[1]),
                                   static_cast<float>(c.numbers[2]), j, dj);
      EXPECT_NEAR(j[0], c.numbers[3], 1e-5);
      EXPECT_NEAR(j[1], c.numbers[4], 1e-5);
    } else {
      std::array<float, 1> j{};
      std::array<float, 2> dj{};
      Calc_Hydrogen_SP_Cross_Integral(static_cast<int>(c.numbers[0]), static_cast<float>(c.numbers[1]),
                                      static_cast<float>(c.numbers[2]), static_cast<float>(c.numbers[3]), j, dj);
      EXPECT_NEAR(j[0], c.numbers[4], 1e-5);
    }
  }
}

TEST(RadialIntegrals, ValuesAtZeroAndArraysClearedWhole) {
  // <j0>(0) = 1 and <j_L>(0) = 0 for 1s, 2s, 2p, 3p, 3d, 4d and Slater functions.
  for (auto [n, l] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {4, 2}}) {
    // The arrays are longer than needed and start at 7, so an entry the routine leaves untouched
    // shows up. For l = 0 only slot 0 carries an integral and slots 1 to 5 must come back as 0.
    std::array<float, 6> jl, djl;
    jl.fill(7.0f);
    djl.fill(7.0f);
    Radial_Bessel_Integral(n, l, 2 * l, 3.0f, 0.0f, jl, djl);
    EXPECT_NEAR(jl[0], 1.0f, 1e-5) << n << l;
    for (int i = 1; i < 6; ++i) EXPECT_NEAR(jl[i], 0.0f, 1e-6);
  }
  for (int n = 1; n <= 7; ++n) {
    std::vector<float> jl(4, 7.0f), djl(4, 7.0f);
    // Order 2 needs two slots of the four. Slots 2 and 3 lie past the last integral and are
    // compared exactly, because they must be cleared, not computed.
    Calc_Slater_Radial_Integrals_Array(n, 2, 2.5f, 0.0f, jl, djl);
    EXPECT_NEAR(jl[0], 1.0f, 1e-5) << n;
    EXPECT_EQ(jl[2], 0.0f);
    EXPECT_EQ(djl[3], 0.0f);
  }
}

TEST(RadialIntegrals, DerivativesMatchCentralDifferences) {
  // A compromise for single precision: a smaller step would let rounding in up - down dominate, a
  // larger one would add truncation error, which grows as h squared.
  const float h = 1e-2f;
  for (auto [n, l, z, q] :
       std::vector<std::tuple<int, int, float, float>>{{2, 1, 3.0f, 4.0f}, {3, 2, 5.0f, 3.0f}, {4, 3, 8.0f, 5.0f}}) {
    std::array<float, 4> j{}, dj{}, up{}, down{}, scratch{};
    Radial_Bessel_Integral(n, l, 2 * l, z, q, j, dj);
    // The derivative arrays refer to the exponent, the third-from-last input here, not to q, so
    // only z is shifted. The derivatives of the shifted calls are not needed and go to scratch.
    Radial_Bessel_Integral(n, l, 2 * l, z + h, q, up, scratch);
    Radial_Bessel_Integral(n, l, 2 * l, z - h, q, down, scratch);
    for (int i = 0; i <= l; ++i) {
      const std::size_t s = i;
      EXPECT_NEAR(dj[s], (up[s] - down[s]) / (2 * h), 2e-3 * std::max(1.0f, std::fabs(dj[s]))) << n << l << i;
    }
  }
  for (int n : {1, 3, 6}) {
    std::array<float, 2> j{}, dj{}, up{}, down{}, scratch{};
    Calc_Slater_Radial_Integrals(n, 2, 2.0f, 5.0f, j, dj);
    Calc_Slater_Radial_Integrals(n, 2, 2.0f + h, 5.0f, up, scratch);
    Calc_Slater_Radial_Integrals(n, 2, 2.0f - h, 5.0f, down, scratch);
    for (std::size_t i = 0; i < 2; ++i) EXPECT_NEAR(dj[i], (up[i] - down[i]) / (2 * h), 2e-3) << n;
  }
  std::array<float, 1> j{}, up{}, down{};
  std::array<float, 2> dj{}, scratch{};
  // One integral depends on two exponents, so dj has two entries: dj[0] for the first exponent and
  // dj[1] for the second. Each is checked by shifting its own exponent while the other stays
  // fixed.
  Calc_Hydrogen_SP_Cross_Integral(3, 4.0f, 3.5f, 5.0f, j, dj);
  Calc_Hydrogen_SP_Cross_Integral(3, 4.0f + h, 3.5f, 5.0f, up, scratch);
  Calc_Hydrogen_SP_Cross_Integral(3, 4.0f - h, 3.5f, 5.0f, down, scratch);
  EXPECT_NEAR(dj[0], (up[0] - down[0]) / (2 * h), 2e-3);
  Calc_Hydrogen_SP_Cross_Integral(3, 4.0f, 3.5f + h, 5.0f, up, scratch);
  Calc_Hydrogen_SP_Cross_Integral(3, 4.0f, 3.5f - h, 5.0f, down, scratch);
  EXPECT_NEAR(dj[1], (up[0] - down[0]) / (2 * h), 2e-3);
}

// The three calls break one rule each: l must be below n, the exponent must not be 0, and the s-p
// cross integral needs a shell above the first, since no 1p function exists.
TEST(RadialIntegralsDeathTest, InvalidHydrogenFunctionsStopTheRun) {
  std::array<float, 2> j{}, dj{};
  // Demands an ordinary exit with a nonzero status. A child process killed by a signal does not
  // satisfy WIFEXITED, so a crash does not count as the intended stop.
  auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
  EXPECT_EXIT(Radial_Bessel_Integral(2, 2, 4, 3.0f, 1.0f, j, dj), failed, "");
  EXPECT_EXIT(Radial_Bessel_Integral(3, 1, 2, 0.0f, 1.0f, j, dj), failed, "");
  EXPECT_EXIT(Calc_Hydrogen_SP_Cross_Integral(1, 3.0f, 3.0f, 1.0f, j, dj), failed, "");
}

// ---- Gaunt coefficients ---------------------------------------------------------------------------

// Integral of Y_a Y_b Y_c over the sphere by Gauss-Legendre in cos(theta) and a uniform grid in
// phi, both exact for the polynomial degrees involved.
double Sphere_Integral(int l1, int m1, int p1, int l2, int m2, int p2, int l3, int m3, int p3) {
  // The largest case is l = 3, 3 and L = 6, a product of degree 12. Gauss-Legendre with 24 nodes
  // is exact up to degree 47, and 32 equal steps in phi integrate orders below 32 exactly.
  constexpr int Nt = 24, Np = 32;
  // Gauss-Legendre nodes by Newton iteration on P_Nt.
  static std::vector<std::pair<double, double>> nodes;
  // The nodes are static and computed on the first call only. The three table checks call this
  // function 54 + 375 + 1372 = 1801 times, so rebuilding them each time would be wasteful.
  if (nodes.empty())
    for (int i = 1; i <= Nt; ++i) {
      // The usual cosine estimate of the i-th root, close enough for Newton to converge to that
      // root and not to a neighbour. For i = 1 it gives about 0.9954.
      double x = std::cos(3.141592653589793 * (i - 0.25) / (Nt + 0.5)), dp = 0.0;
      for (int it = 0; it < 50; ++it) {
        double p0 = 1.0, p1v = x;
        // Three-term Legendre recurrence. After the loop p1v is P_24(x) and p0 is P_23(x), the
        // pair from which the next line forms the derivative.
        for (int k = 2; k <= Nt; ++k) {
          const double p2v = ((2 * k - 1) * x * p1v - (k - 1) * p0) / k;
          p0 = p1v;
          p1v = p2v;
        }
        dp = Nt * (x * p1v - p0) / (x * x - 1.0);
        x -= p1v / dp;
      }
      // The standard Gauss-Legendre weight, built from the derivative at the converged root, so dp
      // has to outlive the Newton loop.
      nodes.emplace_back(x, 2.0 / ((1.0 - x * x) * dp * dp));
    }
  double sum = 0.0;
  for (auto [ct, w] : nodes)
    for (int k = 0; k < Np; ++k) {
      const double ph = 2.0 * 3.141592653589793 * (k + 0.5) / Np, st = std::sqrt(1.0 - ct * ct);
      const quellix::Vec3f u{static_cast<float>(st * std::cos(ph)), static_cast<float>(st * std::sin(ph)),
                             static_cast<float>(ct)};
      using quellix::harmonics::Get_Real_Spherical_Harmonic;
      sum += w * (2.0 * 3.141592653589793 / Np) * Get_Real_Spherical_Harmonic(l1, m1, p1, u) *
             Get_Real_Spherical_Harmonic(l2, m2, p2, u) * Get_Real_Spherical_Harmonic(l3, m3, p3, u);
    }
  return sum;
}

template <int l>
void Check_Gaunt_Table(const Gaunt_Table<l>& G) {
  // Indices a, b and c are turned into order and kind by the same helpers the tables are indexed
  // with, so a wrong ordering fails as surely as a wrong value. Odd L is not visited because two
  // harmonics of equal l have an even product. For l = 2 each pair has 1 + 5 + 9 = 15 entries.
  for (int a = 0; a < 2 * l + 1; ++a)
    for (int b = 0; b < 2 * l + 1; ++b)
      for (int L = 0; L <= 2 * l; L += 2)
        for (int c = 0; c < 2 * L + 1; ++c) {
          const double want = Sphere_Integral(l, Harmonic_M(l, a), Harmonic_Kind(a), l, Harmonic_M(l, b),
                                              Harmonic_Kind(b), L, Harmonic_M(L, c), Harmonic_Kind(c));
          // ASSERT leaves this helper at the first mismatch, which avoids a flood of messages, but
          // the caller still goes on to the next table. The tolerance allows for harmonics
          // evaluated in single precision.
          ASSERT_NEAR(G[a][b][Gaunt_Offset(L) + c], want, 2e-6)
              << "l " << l << " a " << a << " b " << b << " L " << L << " c " << c;
        }
}

TEST(GauntCoefficients, EqualIntegralsOfTheLibraryHarmonics) {
  Check_Gaunt_Table<1>(Real_Gaunt_L1);
  Check_Gaunt_Table<2>(Real_Gaunt_L2);
  Check_Gaunt_Table<3>(Real_Gaunt_L3);
}

TEST(GauntCoefficients, HoldTheQuotedValues) {
  // l = 1: G(11+,11+,22+), 2 G(11+,11-,22-), G(10,10,20), -G(11+,11+,20).
  EXPECT_NEAR(Real_Gaunt_L1[0][0][Gaunt_Offset(2) + 0], 0.2185097f, 1e-7);
  // Within a degree the highest m comes first, plus before minus, and m = 0 last. Hence index 2 is
  // 10 for l = 1, while in the L = 2 block entry 0 is 22+, entry 1 is 22- and entry 4 is 20.
  EXPECT_NEAR(2 * Real_Gaunt_L1[0][1][Gaunt_Offset(2) + 1], 0.4370194f, 1e-7);
  EXPECT_NEAR(Real_Gaunt_L1[2][2][Gaunt_Offset(2) + 4], 0.2523133f, 1e-7);
  EXPECT_NEAR(Real_Gaunt_L1[0][0][Gaunt_Offset(2) + 4], -0.12615664f, 1e-7);
  // l = 2: values and doubles met in the d-orbital density.
  std::vector<float> all;
  // Only magnitudes are collected, so this part tests that a value occurs somewhere in the table,
  // not its sign or place. The quoted doubles are halved first: 0.3371678 / 2 = 0.1685839.
  for (auto& a : Real_Gaunt_L2)
    for (auto& b : a)
      for (float v : b) all.push_back(std::fabs(v));
  for (float want : {0.2384136f, 0.4768273f / 2, 0.3371678f / 2, 0.1802238f}) {
    bool found = false;
    for (float v : all) found = found || std::fabs(v - want) < 2e-7f;
    EXPECT_TRUE(found) << want;
  }
}

// ---- Orbital models ------------------------------------------------------------------------------

constexpr quellix::Vec3f Z_Axis{0, 0, 1}, X_Axis{1, 0, 0}, Y_Axis{0, 1, 0};

TEST(OrbitalFormFactors, PzOrbitalAlongAndAcrossItsAxis) {
  Reset_Store();
  // Hydrogen-like 2p (code 2), Zeff 3; and the tabulated model (code 0) of magnetic row 1.
  for (int code : {2, 0}) {
    Make_Model_Atom(1, "DIPO", {0, code, 0, 0, 0, 0});
    SF_Data.Atom_Species(1, 2, 1) = -1;
    Set_Magnetic_Row(1, {{{0.5f, 10.f, 0.4f, 3.f, 0.1f, 1.f, 0.0f}, {1.2f, 8.f, 0.6f, 2.f, 0.2f, 0.5f, 0.0f}, {}, {}}});
    P(1, 19) = 0.8f;
    P(1, 23) = 1.0f;  // A(10+)
    P(1, 25) = 3.0f;
    const float s2 = 0.09f, q = Four_Pi * 0.3f;
    std::array<float, 2> jl{}, djl{};
    if (code == 2) Radial_Bessel_Integral(2, 1, 2, 3.0f, q, jl, djl);
    else {
      // The expected tabulated integrals, written out as three Gaussians. The <j0> amplitudes 0.5
      // + 0.4 + 0.1 add up to 1 at s2 = 0, and <j2> carries a factor s2 so that it vanishes there.
      jl[0] = 0.5f * std::exp(-10.f * s2) + 0.4f * std::exp(-3.f * s2) + 0.1f * std::exp(-1.f * s2);
      jl[1] = s2 * (1.2f * std::exp(-8.f * s2) + 0.6f * std::exp(-2.f * s2) + 0.2f * std::exp(-0.5f * s2));
    }
    float re = 0, im = 0;
    Calc_Orbital_Form_Factor_Dipole(1, 1, s2, Z_Axis, re, im);
    // The p density gives <j0> - 2 P2(cos) <j2>, with the angle taken from the orbital axis. Along
    // the axis P2 = 1 and the factor is -2; across it P2 = -1/2 and the factor becomes +1.
    EXPECT_NEAR(re, 0.8f * (jl[0] - 2 * jl[1]), 1e-5) << code;
    EXPECT_EQ(im, 0.0f);
    Calc_Orbital_Form_Factor_Dipole(1, 1, s2, X_Axis, re, im);
    EXPECT_NEAR(re, 0.8f * (jl[0] + jl[1]), 1e-5) << code;
  }
}

TEST(OrbitalFormFactors, OccupancyAtZeroQAndScaleInvariance) {
  Reset_Store();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  const quellix::Vec3f dir{0.48f, -0.6f, 0.64f};
  // Each entry holds the model, the radial code (positive for hydrogen-like, negative for Slater)
  // and the exponent's slot, which follows 2l + 1 amplitudes and 2l phases: 25, 29 or 33.
  for (const auto& c : std::vector<std::tuple<std::string, int, int>>{
           {"DIPO", 3, 25}, {"DIPO", -2, 25}, {"QUAD", 4, 29}, {"QUAD", -3, 29}, {"HXAP", 5, 33}, {"HXAP", -7, 33}}) {
    const std::string typ = std::get<0>(c);
    const int code = std::get<1>(c), zeff_slot = std::get<2>(c);
    Make_Model_Atom(1, typ, {0, code, 0, 0, 0, 0});
    P(1, 19) = 0.7f;
    for (int k = 20; k < zeff_slot; ++k) P(1, k) = k % 2 == 0 || k == 20 ? d(rng) : 90.0f * d(rng);
    P(1, zeff_slot) = 4.0f;
    float re = 0, im = 0;
    auto eval = [&](float s2, const quellix::Vec3f& u) {
      if (typ == "DIPO") Calc_Orbital_Form_Factor_Dipole(1, 1, s2, u, re, im);
      else if (typ == "QUAD") Calc_Orbital_Form_Factor_Quadrupole(1, 1, s2, u, re, im);
      else Calc_Orbital_Form_Factor_Hexapole(1, 1, s2, u, re, im);
      return re;
    };
    // At q = 0 only <j0> = 1 survives, and the amplitudes are normalised, so the result is the
    // occupancy whatever amplitudes and phases were drawn.
    EXPECT_NEAR(eval(0.0f, dir), 0.7f, 1e-5) << typ << code;  // also Slater n = 7, beyond 12!
    const float f = eval(0.1f, dir);
    EXPECT_TRUE(std::isfinite(f));
    // Amplitudes sit in slot 20 and in the odd slots from 21 on; the even slots from 22 on are
    // phases and stay as they are. A common factor on the amplitudes must cancel in the
    // normalisation.
    for (int k = 20; k < zeff_slot; ++k)
      if (k == 20 || k % 2 == 1) P(1, k) *= 3.5f;  // amplitudes only
    EXPECT_NEAR(eval(0.1f, dir), f, 1e-5) << typ << code;
  }
}

TEST(OrbitalFormFactors, DerivativesMatchCentralDifferences) {
  Reset_Store();
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  const quellix::Vec3f dir{0.36f, 0.48f, 0.8f};
  for (const auto& c : std::vector<std::tuple<std::string, int, int>>{
           {"DIPO", 2, 25}, {"QUAD", 3, 29}, {"QUAD", -3, 29}, {"HXAP", 4, 33}, {"HXAP", -4, 33}}) {
    const std::string typ = std::get<0>(c);
    const int code = std::get<1>(c), zeff_slot = std::get<2>(c);
    Make_Model_Atom(1, typ, {0, code, 0, 0, 0, 0});
    P(1, 19) = 0.9f;
    for (int k = 20; k < zeff_slot; ++k) P(1, k) = k % 2 == 0 || k == 20 ? d(rng) : 120.0f * d(rng);
    P(1, zeff_slot) = code > 0 ? 5.0f : 2.5f;
    // With null derivative pointers the same call returns the value alone, which is what the
    // central differences use.
    auto run = [&](float* dre, float* dim) {
      float re = 0, im = 0;
      if (typ == "DIPO") Calc_Orbital_Form_Factor_Dipole(1, 1, 0.12f, dir, re, im, dre, dim);
      else if (typ == "QUAD") Calc_Orbital_Form_Factor_Quadrupole(1, 1, 0.12f, dir, re, im, dre, dim);
      else Calc_Orbital_Form_Factor_Hexapole(1, 1, 0.12f, dir, re, im, dre, dim);
      return static_cast<double>(re);
    };
    // 65 entries let a parameter slot from 1 to 64 index the array directly; entry 0 has no
    // parameter.
    std::array<float, 65> dre{}, dim{};
    run(dre.data(), dim.data());
    double ug = 0.0, uu = 0.0;
    for (int k = 19; k <= zeff_slot; ++k) {
      // For DIPO this picks slots 22 and 24. Phases are in degrees, so their step of 0.5 is about
      // 0.0087 radian, close to the 0.01 used for the other parameters.
      const bool phase = k != 20 && k % 2 == 0 && k < zeff_slot;
      const float step = phase ? 0.5f : 1e-2f;
      const double fd = Central_Difference([&] { return run(nullptr, nullptr); }, 1, k, step);
      EXPECT_NEAR(dre[k], fd, 2e-3 * std::max(1.0, std::fabs(fd))) << typ << code << " k " << k;
      EXPECT_EQ(dim[k], 0.0f);
      if (k != 19 && k != zeff_slot && !phase) {
        ug += P(1, k) * dre[k];
        uu += P(1, k) * P(1, k);
      }
    }
    // The form factor does not change when all amplitudes are scaled together, so by Euler's
    // theorem the sum of u_k df/du_k is 0. Dividing by the length of u makes the tolerance
    // independent of the amplitudes' size.
    EXPECT_NEAR(ug / std::sqrt(uu), 0.0, 1e-5) << "amplitude derivatives orthogonal to u";
  }
}

TEST(OrbitalFormFactors, PhasesReducedAndZeroNormReportedOnce) {
  Reset_Store();
  Make_Model_Atom(3, "QUAD", {0, 3, 0, 0, 0, 0});
  P(3, 19) = 1.0f;
  P(3, 20) = 1.0f;
  P(3, 22) = 400.0f;
  P(3, 24) = -370.0f;
  P(3, 29) = 4.0f;
  float re = 0, im = 0;
  Calc_Orbital_Form_Factor_Quadrupole(1, 3, 0.1f, Z_Axis, re, im);
  // The evaluation writes the reduced phases back to the parameter store: 400 becomes 40 and -370
  // becomes -10, each keeping its sign.
  EXPECT_NEAR(P(3, 22), 40.0f, 1e-4);
  EXPECT_NEAR(P(3, 24), -10.0f, 1e-4);
  // These are the five QUAD amplitude slots. The occupancy, phases and exponent remain set, so the
  // zero norm alone triggers the special case.
  for (int k : {20, 21, 23, 25, 27}) P(3, k) = 0.0f;
  std::array<float, 65> dre, dim;
  // Starting from 5 shows that the zero-norm path clears the derivatives itself and does not just
  // return early with old contents.
  dre.fill(5.0f);
  dim.fill(5.0f);
  EXPECT_FALSE(Zero_Norm_Reported(3));
  Calc_Orbital_Form_Factor_Quadrupole(1, 3, 0.1f, Z_Axis, re, im, dre.data(), dim.data());
  EXPECT_EQ(re, 0.0f);
  EXPECT_EQ(im, 0.0f);
  for (int k = 1; k <= 64; ++k) EXPECT_EQ(dre[k], 0.0f);
  EXPECT_TRUE(Zero_Norm_Reported(3));
  // A second call finds the atom reported and raises no further box; another atom is reported.
  testing::internal::CaptureStdout();
  // The capture starts after the first report, so empty output means the flag for atom 3
  // suppressed a repeat. The flag is kept per atom: atom 4 is still unreported.
  Calc_Orbital_Form_Factor_Quadrupole(1, 3, 0.2f, Z_Axis, re, im);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(Zero_Norm_Reported(4));
}

// ---- DISP ------------------------------------------------------------------------------------------

void Disp_Atom(int model) {
  // The sign of model selects the radial functions, negative for Slater and positive for
  // hydrogen-like. Slot 27 is the exponent of the p function and slot 28 that of the s function,
  // with starting values to suit each type.
  Make_Model_Atom(1, "DISP", {3, 3, model, 0, 0, 0});
  P(1, 19) = 0.6f;
  P(1, 27) = model < 0 ? 2.2f : 4.0f;
  P(1, 28) = model < 0 ? 1.8f : 3.0f;
}

TEST(DispFormFactor, PureSAndPureP) {
  Reset_Store();
  for (int model : {1, -1}) {
    Disp_Atom(model);
    const float s2 = 0.05f, q = Four_Pi * std::sqrt(s2);
    std::array<float, 2> jp{}, djp{}, js{}, djs{};
    if (model < 0) {
      Calc_Slater_Radial_Integrals(3, 2, 2.2f, q, jp, djp);
      Calc_Slater_Radial_Integrals(3, 0, 1.8f, q, js, djs);
    } else {
      Radial_Bessel_Integral(3, 1, 2, 4.0f, q, jp, djp);
      Radial_Bessel_Integral(3, 0, 0, 3.0f, q, js, djs);
    }
    float re = 0, im = 0;
    // Clears the amplitudes and phases in slots 20 to 26, so that the single amplitude set next is
    // the whole orbital. Its size, 2.0 or 1.5, then drops out through normalisation.
    for (int k = 20; k <= 26; ++k) P(1, k) = 0.0f;
    P(1, 25) = 2.0f;  // s only
    Calc_Radial_Form_Factor(1, s2, {0.6f, 0.0f, 0.8f}, re, im);
    // A pure s density is spherical, so only <j0> of the s function enters and the oblique
    // direction has no effect.
    EXPECT_NEAR(re, 0.6f * js[0], 1e-5);
    EXPECT_EQ(im, 0.0f);
    P(1, 25) = 0.0f;
    P(1, 20) = 1.5f;  // px only
    Calc_Radial_Form_Factor(1, s2, X_Axis, re, im);
    EXPECT_NEAR(re, 0.6f * (jp[0] - 2 * jp[1]), 1e-5) << model;
    // The imaginary part comes from the s-p cross term, which needs both amplitudes, so it is
    // exactly 0 for either pure state.
    EXPECT_EQ(im, 0.0f);
    Calc_Radial_Form_Factor(1, s2, Y_Axis, re, im);
    EXPECT_NEAR(re, 0.6f * (jp[0] + jp[1]), 1e-5);
    Calc_Radial_Form_Factor(1, s2, Z_Axis, re, im);
    EXPECT_NEAR(re, 0.6f * (jp[0] + jp[1]), 1e-5);
  }
}

TEST(DispFormFactor, DerivativesMatchCentralDifferencesAlsoAtZeroPopulation) {
  Reset_Store();
  const quellix::Vec3f dir{0.36f, -0.48f, 0.8f};
  for (int model : {2, -2}) {
    // With occupancy 0 the form factor vanishes, yet its derivative by slot 19 is still the value
    // for unit occupancy. A derivative obtained by dividing by the occupancy would not be finite
    // here.
    for (float occ : {0.6f, 0.0f}) {
      Disp_Atom(model);
      P(1, 19) = occ;
      const float v[] = {0.7f, -0.4f, 35.0f, 0.5f, -60.0f, 0.3f, 100.0f};
      for (int k = 20; k <= 26; ++k) P(1, k) = v[k - 20];
      std::array<float, 65> dre{}, dim{};
      float re = 0, im = 0;
      Calc_Radial_Form_Factor(1, 0.08f, dir, re, im, dre.data(), dim.data());
      for (int k = 19; k <= 28; ++k) {
        const float step = (k == 22 || k == 24 || k == 26) ? 0.5f : 1e-2f;
        // With s and p mixed the transform is complex, so the real and imaginary derivative arrays
        // are both compared, each with differences of its own part.
        for (int part = 0; part < 2; ++part) {
          const double fd = Central_Difference(
              [&] {
                float r = 0, i = 0;
                Calc_Radial_Form_Factor(1, 0.08f, dir, r, i);
                return static_cast<double>(part == 0 ? r : i);
              },
              1, k, step);
          const float got = (part == 0 ? dre : dim)[k];
          EXPECT_TRUE(std::isfinite(got));
          EXPECT_NEAR(got, fd, 2e-3 * std::max(1.0, std::fabs(fd)))
              << model << " occ " << occ << " k " << k << " part " << part;
        }
      }
    }
  }
}

TEST(DispFormFactorDeathTest, HydrogenLikeSFunctionOfTheFirstShellStops) {
  Reset_Store();
  // The second number is the shell of the s function, here 1, and model 0 takes the hydrogen-like
  // path. No s amplitude is set by this test, so the choice of shell is enough to stop the run.
  Make_Model_Atom(1, "DISP", {2, 1, 0, 0, 0, 0});
  P(1, 19) = 1.0f;
  P(1, 20) = 1.0f;
  P(1, 27) = 3.0f;
  P(1, 28) = 3.0f;
  float re = 0, im = 0;
  EXPECT_EXIT(
      Calc_Radial_Form_Factor(1, 0.1f, Z_Axis, re, im), [](int s) { return WIFEXITED(s) && WEXITSTATUS(s) != 0; }, "");
}

// ---- MULT ------------------------------------------------------------------------------------------

TEST(MultipoleFormFactor, MonopoleDipoleAndSilentBlocks) {
  Reset_Store();
  Make_Model_Atom(1, "MULT", {2, 4, 2, 2, 3, 4});
  P(1, 19) = 0.8f;
  P(1, 20) = 3.0f;
  float re = 0, im = 0;
  const quellix::Vec3f dir{0.0f, 0.6f, 0.8f};
  Calc_Multipole_Form_Factor(1, 0.0f, dir, re, im);
  EXPECT_NEAR(re, 0.8f, 1e-5);  // 4 pi P19 y00, y00 = 1/(4 pi)
  EXPECT_EQ(im, 0.0f);
  // Only the monopole is populated, so two different directions at the same s2 must give the same
  // value.
  Calc_Multipole_Form_Factor(1, 0.1f, {1, 0, 0}, re, im);
  const float along_x = re;
  Calc_Multipole_Form_Factor(1, 0.1f, dir, re, im);
  EXPECT_NEAR(re, along_x, 1e-6);
  // Dipole and octupole populations reach only the imaginary part.
  P(1, 19) = 0.0f;
  // Each block keeps its exponent in its last slot: the dipole uses 23 to 26 and the octupole 33
  // to 40. Their transforms carry i to an odd power, which leaves the real part exactly 0.
  P(1, 24) = 0.5f;
  P(1, 26) = 2.0f;
  P(1, 35) = 0.3f;
  P(1, 40) = 2.5f;
  Calc_Multipole_Form_Factor(1, 0.1f, dir, re, im);
  EXPECT_EQ(re, 0.0f);
  EXPECT_NE(im, 0.0f);
  // A block whose exponent is 0 adds nothing and keeps its derivatives 0.
  P(1, 29) = 0.7f;  // quadrupole population, exponent P32 = 0
  std::array<float, 65> dre{}, dim{};
  float re2 = 0, im2 = 0;
  Calc_Multipole_Form_Factor(1, 0.1f, dir, re2, im2, dre.data(), dim.data());
  EXPECT_EQ(re2, 0.0f);
  for (int k = 27; k <= 32; ++k) EXPECT_EQ(dre[k], 0.0f);
}

TEST(MultipoleFormFactor, DerivativesMatchCentralDifferences) {
  Reset_Store();
  Make_Model_Atom(1, "MULT", {2, 4, 3, 4, 5, 6});
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  for (int k = 19; k <= 50; ++k) P(1, k) = d(rng);
  // Overwrites the exponents of the six blocks, which the previous loop filled with values of
  // either sign. They now lie between 1 and 3, while the populations keep their random signs.
  for (int k : {20, 22, 26, 32, 40, 50}) P(1, k) = 2.0f + d(rng);
  const quellix::Vec3f dir{0.36f, -0.48f, 0.8f};
  std::array<float, 65> dre{}, dim{};
  float re = 0, im = 0;
  Calc_Multipole_Form_Factor(1, 0.15f, dir, re, im, dre.data(), dim.data());
  // There are no phases in this model, only populations and exponents, so one step size serves all
  // slots.
  for (int k = 19; k <= 50; ++k)
    for (int part = 0; part < 2; ++part) {
      const double fd = Central_Difference(
          [&] {
            float r = 0, i = 0;
            Calc_Multipole_Form_Factor(1, 0.15f, dir, r, i);
            return static_cast<double>(part == 0 ? r : i);
          },
          1, k, 1e-2f);
      EXPECT_NEAR((part == 0 ? dre : dim)[k], fd, 2e-3 * std::max(1.0, std::fabs(fd))) << k << " " << part;
    }
}

}  // namespace
}  // namespace ff_test

namespace ff_test {
namespace {

// Orbital form factors against the Fourier transform of their densities |R(r) sum a_m Y_m|^2,
// integrated numerically over space, with complex amplitudes u_m exp(i Phi_m): a 2p Slater
// function, a hydrogen-like 3d and a hydrogen-like 4f function.
TEST(OrbitalFormFactors, EqualTheTransformOfTheirDensities) {
  struct Case {
    std::string typ;
    int l, code;
    float zeff;
  };
  for (const Case& c : std::vector<Case>{{"DIPO", 1, -1, 2.0f}, {"QUAD", 2, 3, 4.0f}, {"HXAP", 3, 4, 7.0f}}) {
    Reset_Store();
    Make_Model_Atom(1, c.typ, {0, c.code, 0, 0, 0, 0});
    const int H = 2 * c.l + 1;
    // Deliberately not normalised; l = 1 uses the first three entries and l = 3 all seven. For l =
    // 1 the squares sum to 0.83, so the reference divides by 0.911, while the library receives the
    // raw numbers.
    const float raw[7] = {0.5f, -0.3f, 0.7f, 0.2f, 0.4f, -0.6f, 0.25f};
    const float phase[7] = {0.0f, 35.0f, -70.0f, 120.0f, 15.0f, 200.0f, -45.0f};
    P(1, 19) = 1.0f;
    for (int j = 0; j < H; ++j) {
      // Maps component j to its slots: j = 0 goes to 20 without a phase, j = 1 to 21 and 22, j = 2
      // to 23 and 24. The exponent follows at 19 + 2H, which is 25 for l = 1.
      P(1, j == 0 ? 20 : 19 + 2 * j) = raw[j];
      if (j > 0) P(1, 20 + 2 * j) = phase[j];
    }
    P(1, 19 + 2 * H) = c.zeff;
    double norm = 0.0;
    for (int j = 0; j < H; ++j) norm += raw[j] * raw[j];
    norm = std::sqrt(norm);
    const quellix::Vec3f qhat{0.48f, -0.6f, 0.64f};
    // The inverse of the conversion at the top: q = 5 gives s = 0.3979 and s2 = 0.1583.
    const double q = 5.0, s2 = (q / (4 * 3.141592653589793)) * (q / (4 * 3.141592653589793));
    float re = 0, im = 0;
    if (c.l == 1) Calc_Orbital_Form_Factor_Dipole(1, 1, static_cast<float>(s2), qhat, re, im);
    else if (c.l == 2) Calc_Orbital_Form_Factor_Quadrupole(1, 1, static_cast<float>(s2), qhat, re, im);
    else Calc_Orbital_Form_Factor_Hexapole(1, 1, static_cast<float>(s2), qhat, re, im);
    // Radial densities: Slater r^n exp(-zeta r) (n = 1) or hydrogen-like nodeless n = l + 1,
    // r^l exp(-Z r / (n a0)); both normalised numerically.
    const double k = c.code < 0 ? c.zeff : c.zeff / (c.code * 0.52917725);
    const int power = c.code < 0 ? -c.code : c.l;
    auto R2 = [&](double r) { return std::pow(r, 2 * power) * std::exp(-2 * k * r); };
    constexpr int Nr = 240, Nt = 36, Np = 56;
    // At this radius the density's exponential has fallen to exp(-100), so the cut-off costs
    // nothing. Scaling by k gives each case the same resolution relative to its decay.
    const double rmax = 50.0 / k, dr = rmax / Nr;
    double rnorm = 0.0;
    for (int i = 0; i < Nr; ++i) {
      const double r = (i + 0.5) * dr;
      // The norm uses the same grid and the same r squared volume factor as the transform below,
      // so the ratio radial / rnorm tends to exactly 1 as q goes to 0.
      rnorm += R2(r) * r * r * dr;
    }
    std::complex<double> f = 0.0;
    for (int it = 0; it < Nt; ++it) {
      const double t = 3.141592653589793 * (it + 0.5) / Nt;
      for (int ip = 0; ip < Np; ++ip) {
        const double p = 2 * 3.141592653589793 * (ip + 0.5) / Np;
        const quellix::Vec3f u{static_cast<float>(std::sin(t) * std::cos(p)),
                               static_cast<float>(std::sin(t) * std::sin(p)), static_cast<float>(std::cos(t))};
        std::complex<double> psi = 0.0;
        for (int j = 0; j < H; ++j)
          psi += raw[j] / norm * std::polar(1.0, phase[j] * 3.141592653589793 / 180.0) *
                 static_cast<double>(
                     quellix::harmonics::Get_Real_Spherical_Harmonic(c.l, Harmonic_M(c.l, j), Harmonic_Kind(j), u));
        // std::norm is the squared magnitude, so this is the angular density times the solid-angle
        // element sin(t) dt dp.
        const double ang = std::norm(psi) * std::sin(t) * (3.141592653589793 / Nt) * (2 * 3.141592653589793 / Np);
        const double qr = q * (qhat[0] * u[0] + qhat[1] * u[1] + qhat[2] * u[2]);
        std::complex<double> radial = 0.0;
        for (int i = 0; i < Nr; ++i) {
          const double r = (i + 0.5) * dr;
          radial += R2(r) * r * r * dr * std::polar(1.0, qr * r);
        }
        f += ang * radial / rnorm;
      }
    }
    // All components share one l, so the density is even under inversion and its transform is
    // real. What remains in the imaginary part is numerical error, whereas the library's value
    // must be exactly 0.
    EXPECT_NEAR(f.imag(), 0.0, 1e-4) << c.typ;
    EXPECT_NEAR(re, f.real(), 3e-4) << c.typ << " numerical " << f.real();
    EXPECT_EQ(im, 0.0f);
  }
}

}  // namespace
}  // namespace ff_test
