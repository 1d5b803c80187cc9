// Legendre functions, real spherical harmonics and their density normalisation, against scipy.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "harmonics/spherical_harmonics.h"
#include "reference_table.h"

using namespace quellix;
using namespace quellix::harmonics;
using quellix::harmonics::reference::Reference_Lines;

namespace {

// Size of the largest harmonic of order l, sqrt((2l+1)/(4 pi)) * sqrt(2): the scale that
// single-precision rounding errors are measured against.
double Harmonic_Scale(int l) { return std::sqrt((2.0 * l + 1.0) / (2.0 * std::numbers::pi)); }

}  // namespace

TEST(AssocLegendre, AgreesWithScipy) {
  const auto lines = Reference_Lines("legendre");
  // An unreadable data file yields no rows; without this check the loop would pass without testing
  // anything.
  ASSERT_GT(lines.size(), 600u);
  for (const auto& c : lines) {
    const int l = static_cast<int>(c[0]), m = static_cast<int>(c[1]);
    const float x = static_cast<float>(c[2]);
    SCOPED_TRACE(::testing::Message() << "l=" << l << " m=" << m << " x=" << x);
    const float value = Get_Assoc_Legendre(l, m, x);
    const double expected = c[3];
    // The reference is a double and can exceed the largest single, about 3.4e38. There the routine
    // must overflow to an infinity of the same sign, and a difference from the reference would be
    // meaningless.
    if (std::fabs(expected) > std::numeric_limits<float>::max()) {
      EXPECT_TRUE(std::isinf(value));
      EXPECT_EQ(std::signbit(value), std::signbit(expected));
      continue;
    }
    // Relative to the function's own size at this order: P_l^m reaches about (l+m)!/(l-m)! / 2^m.
    const double size = std::exp(0.5 * (std::lgamma(l + m + 1.0) - std::lgamma(l - m + 1.0)));
    // lgamma(k + 1) is ln k!, so size is sqrt((l + m)! / (l - m)!), formed through logarithms to
    // keep the factorials from overflowing. For l = m = 2 it is sqrt(24) = 4.9 and the limit is
    // 4e-6 * 4.9 * 1.5 = 2.9e-5.
    EXPECT_NEAR(value, expected, 4e-6 * size * (1 + l / 4.0));
  }
}

TEST(AssocLegendre, EdgeCases) {
  EXPECT_EQ(Get_Assoc_Legendre(1, 1, 0.0f), -1.0f) << "Condon-Shortley phase";
  // P_2(x) = (3 x^2 - 1) / 2, so x = 0.5 gives (0.75 - 1) / 2 = -0.125, which a single represents
  // exactly.
  EXPECT_EQ(Get_Assoc_Legendre(2, 0, 0.5f), -0.125f);
  // P_3^3 = -15 (1 - x^2)^(3/2), and sqrt(1 - 0.36) = 0.8.
  EXPECT_FLOAT_EQ(Get_Assoc_Legendre(3, 3, 0.6f), -15.0f * 0.8f * 0.8f * 0.8f);
  for (float x : {-1.0f, -0.3f, 0.0f, 0.8f, 1.0f}) {
    // An order m above l or below 0, or a negative l, is outside the domain and gives 0 for
    // whatever x.
    EXPECT_EQ(Get_Assoc_Legendre(2, 3, x), 0.0f);
    EXPECT_EQ(Get_Assoc_Legendre(2, -1, x), 0.0f);
    EXPECT_EQ(Get_Assoc_Legendre(-2, 0, x), 0.0f);
  }
  // The literal becomes the next single above 1. The domain ends sharply at 1, with no tolerance
  // here, so callers have to clamp a cosine that rounding has pushed over.
  EXPECT_EQ(Get_Assoc_Legendre(2, 0, 1.0000001f), 0.0f);
  EXPECT_EQ(Get_Assoc_Legendre(2, 0, -1.0000001f), 0.0f);
  EXPECT_EQ(Get_Assoc_Legendre(2, 0, 1.0f), 1.0f);
  EXPECT_EQ(Get_Assoc_Legendre(3, 0, -1.0f), -1.0f);
  // Beyond the range of a single the value is an infinity of the right sign, never a NaN.
  const float huge = Get_Assoc_Legendre(40, 40, 0.0f);  // (-1)^40 79!!
  EXPECT_TRUE(std::isinf(huge) && huge > 0);
  // The odd order m = 41 turns the sign, so the overflow must go to minus infinity.
  EXPECT_TRUE(std::isinf(Get_Assoc_Legendre(41, 41, 0.0f)) && Get_Assoc_Legendre(41, 41, 0.0f) < 0);
  // Here l + m is odd, so the exact value at x = 0 is 0. The check asks merely that no NaN
  // appears, as infinity times zero would give.
  EXPECT_FALSE(std::isnan(Get_Assoc_Legendre(45, 40, 0.0f)));
}

TEST(RealSphericalHarmonic, AgreesWithScipy) {
  const auto lines = Reference_Lines("harmonic");
  ASSERT_GT(lines.size(), 1000u);
  for (const auto& c : lines) {
    const int l = static_cast<int>(c[0]), m = static_cast<int>(c[1]), p = static_cast<int>(c[2]);
    const Vec3f v{static_cast<float>(c[3]), static_cast<float>(c[4]), static_cast<float>(c[5])};
    SCOPED_TRACE(::testing::Message() << "l=" << l << " m=" << m << " p=" << p << " v=(" << v[0] << "," << v[1] << ","
                                      << v[2] << ")");
    // The limit is absolute and scaled to the largest harmonic of the order: for l = 10 it is 2e-6
    // * 11 * 1.83 = 4.0e-5. A relative limit would fail near the zeros of the harmonics.
    const double tolerance = (l <= 20 ? 2e-6 * (1 + l) : 2e-5) * Harmonic_Scale(l);
    EXPECT_NEAR(Get_Real_Spherical_Harmonic(l, m, p, v), c[6], l == 0 ? 3e-8 : tolerance);
  }
}

TEST(RealSphericalHarmonic, EdgeCases) {
  // For order 0 the vector form ignores both the part and the direction, so even the zero vector
  // gives the constant.
  for (int p : {1, -1}) {
    EXPECT_EQ(Get_Real_Spherical_Harmonic(0, 0, p, {0.3f, 0.1f, -2.0f}), 0.28209478f);
    EXPECT_EQ(Get_Real_Spherical_Harmonic(0, 0, p, {0, 0, 0}), 0.28209478f);
  }
  // The value is -sqrt(3/(4 pi)), the minus sign coming from the Condon-Shortley phase. The next
  // line doubles the vector and must give the same, since the direction alone counts.
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic(1, 1, 1, {1, 0, 0}), -0.48860252f);
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic(1, 1, 1, {2, 0, 0}), -0.48860252f);
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic(2, 0, 1, {0, 0, 1}), 0.63078314f);
  for (int l = 1; l <= 6; ++l) {
    for (int m = 0; m <= l; ++m) {
      SCOPED_TRACE(::testing::Message() << "l=" << l << " m=" << m);
      EXPECT_EQ(Get_Real_Spherical_Harmonic(l, m, -1, {0, 0, 1}), 0.0f) << "phi = 0 on the z axis";
      EXPECT_EQ(Get_Real_Spherical_Harmonic(l, m, -1, {0, 0, -3}), 0.0f);
      // The length is sqrt(6) * 0.001 = 0.00245, which counts as having no direction, so the
      // result is 0 just as for the zero vector.
      EXPECT_EQ(Get_Real_Spherical_Harmonic(l, m, 1, {0.001f, 0.001f, 0.002f}), 0.0f) << "too short";
      EXPECT_EQ(Get_Real_Spherical_Harmonic(l, m, 1, {0, 0, 0}), 0.0f);
    }
  }
  EXPECT_EQ(Get_Real_Spherical_Harmonic(2, 3, 1, {1, 0, 0}), 0.0f);
  EXPECT_EQ(Get_Real_Spherical_Harmonic(2, -1, 1, {1, 0, 0}), 0.0f);
  EXPECT_EQ(Get_Real_Spherical_Harmonic(-1, 0, 1, {1, 0, 0}), 0.0f);
  // A near-unit vector is used unchanged; a z slightly above 1 still counts as the pole.
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic(2, 0, 1, {0, 0, 1.000009f}), 0.63078314f);
  // Passed on as it stands, this z would lie outside the domain of Get_Assoc_Legendre, and the
  // harmonic would drop to 0 at the pole.
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic(2, 0, 1, {0, 0, -1.000009f}), 0.63078314f);
  // Components whose squares overflow keep their direction.
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic(1, 1, 1, {3e20f, 0, 0}), -0.48860252f);
  // 3e25 squared is 9e50, far beyond a single, so a length computed naively would be infinite and
  // the direction lost.
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic(1, 0, 1, {0, 0, -3e25f}), -0.48860252f);
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic(1, 1, -1, {0, 0.5f, 0}), -0.48860252f);
}

TEST(RealSphericalHarmonicAngles, AgreesWithScipyAndWithTheVectorForm) {
  const auto lines = Reference_Lines("angles");
  ASSERT_GT(lines.size(), 400u);
  for (const auto& c : lines) {
    const int l = static_cast<int>(c[0]), m = static_cast<int>(c[1]), p = static_cast<int>(c[2]);
    const float theta = static_cast<float>(c[3]), phi = static_cast<float>(c[4]);
    SCOPED_TRACE(::testing::Message() << "l=" << l << " m=" << m << " p=" << p << " theta=" << theta << " phi=" << phi);
    const float value = Get_Real_Spherical_Harmonic_Angles(l, m, p, theta, phi);
    // The sixth column is the reference value. The same limit is used again below for the two
    // forms against each other.
    EXPECT_NEAR(value, c[5], 2e-6 * (1 + l) * Harmonic_Scale(l));
    if (l == 0 && p <= 0) continue;  // the vector form returns Y_00 for both parts
    // The angles are converted in double, so that the vector form receives the same direction up
    // to one rounding per component.
    const double t = theta * std::numbers::pi / 180, f = phi * std::numbers::pi / 180;
    const Vec3f v{static_cast<float>(std::sin(t) * std::cos(f)), static_cast<float>(std::sin(t) * std::sin(f)),
                  static_cast<float>(std::cos(t))};
    EXPECT_NEAR(value, Get_Real_Spherical_Harmonic(l, m, p, v), 2e-6 * (1 + l) * Harmonic_Scale(l));
  }
}

TEST(RealSphericalHarmonicAngles, EdgeCases) {
  EXPECT_EQ(Get_Real_Spherical_Harmonic_Angles(0, 0, 1, 63.0f, 12.0f), 0.28209481f);
  // The angle form treats order 0 as having no sine part, unlike the vector form, which returns
  // the constant for either sign of p.
  EXPECT_EQ(Get_Real_Spherical_Harmonic_Angles(0, 0, -1, 63.0f, 12.0f), 0.0f);
  EXPECT_EQ(Get_Real_Spherical_Harmonic_Angles(3, 4, 1, 63.0f, 12.0f), 0.0f);
  EXPECT_EQ(Get_Real_Spherical_Harmonic_Angles(3, -1, 1, 63.0f, 12.0f), 0.0f);
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic_Angles(1, 1, 1, 90.0f, 0.0f), -0.48860252f);
  // At theta = 0 the direction is the pole whatever phi is, so 77 degrees must have no effect.
  EXPECT_FLOAT_EQ(Get_Real_Spherical_Harmonic_Angles(2, 0, 1, 0.0f, 77.0f), 0.63078314f);
  // Orders whose unnormalised Legendre function overflows a single still give the harmonic.
  const double t = 50.0 * std::numbers::pi / 180, f = 20.0 * std::numbers::pi / 180;
  const Vec3f v{static_cast<float>(std::sin(t) * std::cos(f)), static_cast<float>(std::sin(t) * std::sin(f)),
                static_cast<float>(std::cos(t))};
  for (auto [l, m] : {std::pair{40, 35}, {60, 58}, {45, 30}}) {
    SCOPED_TRACE(::testing::Message() << "l=" << l << " m=" << m);
    const float angles = Get_Real_Spherical_Harmonic_Angles(l, m, 1, 50.0f, 20.0f);
    EXPECT_TRUE(std::isfinite(angles));
    // The limit is looser than for low orders, as rounding builds up at such large l and m: for l
    // = 40 it is 1e-4 * 3.59 = 3.6e-4.
    EXPECT_NEAR(angles, Get_Real_Spherical_Harmonic(l, m, 1, v), 1e-4 * Harmonic_Scale(l));
  }
}

TEST(HarmonicDensityNorm, TableFollowsTheNormalisationRule) {
  // L * integral |Y| = 2 for l >= 1 and 1 for l = 0, within the table's stated 1.3e-5.
  const auto lines = Reference_Lines("absint");
  // One row for each pair with 0 <= m <= l <= 10, that is 11 * 12 / 2 = 66, so no entry of the
  // table's triangle goes unchecked.
  ASSERT_EQ(lines.size(), 66u);
  for (const auto& c : lines) {
    const int l = static_cast<int>(c[0]), m = static_cast<int>(c[1]);
    SCOPED_TRACE(::testing::Message() << "l=" << l << " m=" << m);
    const double target = l == 0 ? 1.0 : 2.0;
    // The third column is the integral of |Y| over the sphere. For l = m = 1 it is 0.4886025 * 2
    // pi = 3.06998, and 3.06998 * 0.65147 = 2.0000.
    EXPECT_NEAR(Harmonic_Density_Norm_Table[l][m][0] * c[2], target, 1.3e-5 * target);
    if (m > 0) {
      // For m > 0 the sine part is the cosine part turned about z, so the same integral serves
      // both and the two table entries may differ by rounding alone.
      EXPECT_NEAR(Harmonic_Density_Norm_Table[l][m][1] * c[2], target, 1.3e-5 * target);
      EXPECT_NEAR(Harmonic_Density_Norm_Table[l][m][1], Harmonic_Density_Norm_Table[l][m][0],
                  3e-7 * Harmonic_Density_Norm_Table[l][m][0]);
    } else {
      // With m = 0 there is no sine part, and its entry must be exactly 0.
      EXPECT_EQ(Harmonic_Density_Norm_Table[l][m][1], 0.0);
    }
  }
  for (int l = 0; l <= 10; ++l)
    for (int m = l + 1; m <= 10; ++m) EXPECT_EQ(Harmonic_Density_Norm_Table[l][m][0], 0.0);
  // Entries that the table gives as the two parts' only difference.
  EXPECT_EQ(Harmonic_Density_Norm_Table[1][1][0], 0.65146995);
  EXPECT_EQ(Harmonic_Density_Norm_Table[1][1][1], 0.65147001);
  EXPECT_EQ(Harmonic_Density_Norm_Table[10][10][0], 0.88188988);
}

TEST(HarmonicDensityNorm, ScalesTheHarmonic) {
  const Vec3f v{0.3f, -0.4f, 0.5f};
  // For order 0 the factor and the harmonic are both 1/sqrt(4 pi), and their product is 1/(4 pi) =
  // 0.0795775.
  EXPECT_FLOAT_EQ(Get_Harmonic_Density_Norm(0, 0, 1, v), 0.079577476f);
  EXPECT_FLOAT_EQ(Get_Harmonic_Density_Norm(0, 0, 1, {0, 0, 0}), 0.079577476f);
  // The table ends at l = 10, so order 11 must be turned away before it is used as an index.
  EXPECT_EQ(Get_Harmonic_Density_Norm(11, 0, 1, v), 0.0f);
  EXPECT_EQ(Get_Harmonic_Density_Norm(11, 11, 1, v), 0.0f);
  EXPECT_EQ(Get_Harmonic_Density_Norm(3, 4, 1, v), 0.0f);
  EXPECT_EQ(Get_Harmonic_Density_Norm(-1, 0, 1, v), 0.0f);
  EXPECT_EQ(Get_Harmonic_Density_Norm(3, -1, 1, v), 0.0f);
  for (int l = 0; l <= 10; ++l) {
    // The zero in the table's second column makes this vanish even for l = 0, where the harmonic
    // itself returns its constant for p = -1.
    EXPECT_EQ(Get_Harmonic_Density_Norm(l, 0, -1, v), 0.0f) << "l=" << l;
    for (int m = 0; m <= l; ++m) {
      for (int p : {1, -1}) {
        const double y = Get_Real_Spherical_Harmonic(l, m, p, v);
        const double expected = y * Harmonic_Density_Norm_Table[l][m][p > 0 ? 0 : 1];
        // Exact equality holds because the product is formed in double and rounded to single once;
        // multiplying in single first could differ in the last digit.
        EXPECT_EQ(Get_Harmonic_Density_Norm(l, m, p, v), static_cast<float>(expected))
            << "l=" << l << " m=" << m << " p=" << p;
      }
    }
  }
}
