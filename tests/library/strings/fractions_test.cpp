// Fraction writers: integers, small fractions and decimal fallbacks in two widths.
#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "math/math_state.h"
#include "strings/fractions.h"

using namespace quellix::strings;
using quellix::Vec3f;

namespace {

// One number with the exact text expected from each single-value writer. Both texts carry the
// sign, a plus included, except for zero, NaN and values whose asterisks fill the whole field.
struct ValueCase {
  float value;
  std::string wide, short_form;
};

// The same value goes through both writers, which differ in the largest terms and in the field
// width. 1/24 is a fraction in the wide form but 0.042 in the short one, and 100 fits the wide
// integer field while the short one fills with asterisks.
TEST(FractionWriters, SingleValuesInBothVariants) {
  const std::vector<ValueCase> cases = {
      {0.5f, "+1/2", "+1/2"},
      {-0.75f, "-3/4", "-3/4"},
      {1.5f, "+3/2", "+3/2"},
      {1.0f / 24.0f, "+1/24", "+0.042"},  // no denominator up to 9 matches
      {23.0f / 24.0f, "+23/24", "+0.958"},
      {-11.0f / 12.0f, "-11/12", "-0.9167"},
      {2.0f / 3.0f, "+2/3", "+2/3"},
      {0.666667f, "+2/3", "+2/3"},
      {0.6667f, "+0.6667", "+0.667"},  // 3.3e-5 from 2/3, beyond the tolerance
      {0.3536f, "+0.3536", "+0.354"},
      {-0.3536f, "-0.3536", "-0.3536"},  // negative decimals keep 4 decimals in both
      {2.0f, "+2", "+2"},
      {-2.0f, "-2", "-2"},
      {0.0f, "0", "0"},
      {-0.0f, "0", "0"},
      {1.0e-6f, "+0", "+0"},  // within the tolerance of zero
      {-1.0e-6f, "0", "0"},
      {2.5f, "+5/2", "+5/2"},
      {-12.5f, "-12.5000", "-12.5000"},  // -25/2: numerator beyond 24
      {999.0f, "+999", "+**"},
      {1000.0f, "+***", "+**"},
      {100.0f, "+100", "+**"},
      {99.0f, "+99", "+99"},
      {-999.0f, "-999", "***"},
      {-1000.0f, "****", "***"},
      {12345.5f, "+*********", "+*******"},
      {-12345.5f, "**********", "********"},
      {3.0e9f, "+*********", "+*******"},  // outside the integer range: a decimal, too wide
      {std::numeric_limits<float>::quiet_NaN(), "NaN", "NaN"},
      {std::numeric_limits<float>::infinity(), "+Infinity", "+Inf"},
      {-std::numeric_limits<float>::infinity(), "-Infinity", "-Inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.value));
    EXPECT_EQ(Write_Real_As_Fraction(c.value), c.wide);
    EXPECT_EQ(Write_Real_As_Short_Fraction(c.value), c.short_form);
  }
}

// The tolerance is shared state outside the writers. At 0.001 both 0.6667 (3.3e-5 from 2/3) and
// 2.0004 (4e-4 from 2) snap to the simpler text; after the reset 0.6667 is a decimal again.
TEST(FractionWriters, ToleranceIsReadAtEveryCall) {
  quellix::math::Set_Math_Tolerance(0.001f);
  EXPECT_EQ(Write_Real_As_Fraction(0.6667f), "+2/3");
  EXPECT_EQ(Write_Real_As_Fraction(2.0004f), "+2");
  quellix::math::Reset_Math_Tolerance();
  EXPECT_EQ(Write_Real_As_Fraction(0.6667f), "+0.6667");
}

// Every fraction of terms up to 24 (9 for the short form) comes out in lowest terms, under the
// default tolerance and under one wide enough for neighbouring fractions to compete.
TEST(FractionWriters, EveryFractionInLowestTerms) {
  for (float tolerance : {1.0e-5f, 1.0e-3f}) {
    quellix::math::Set_Math_Tolerance(tolerance);
    // Numerators run past the denominators, so improper fractions such as 24/5 are covered as
    // well.
    for (int n = 1; n <= 24; ++n)
      for (int d = 2; d <= 24; ++d) {
        // 18/24 has g = 6 and is expected as 3/4; 24/12 has g = 12, which leaves denominator 1, so
        // the expected text is a plain 2 without a slash.
        const int g = std::gcd(n, d);
        const std::string lowest =
            d / g == 1 ? std::to_string(n / g) : std::to_string(n / g) + "/" + std::to_string(d / g);
        const float value = static_cast<float>(n) / static_cast<float>(d);
        SCOPED_TRACE(std::to_string(n) + "/" + std::to_string(d) + " tolerance " + std::to_string(tolerance));
        EXPECT_EQ(Write_Real_As_Fraction(value), "+" + lowest);
        EXPECT_EQ(Write_Real_As_Fraction(-value), "-" + lowest);
        // The limit applies to the reduced terms: 18/24 counts as 3/4 and is checked, 10/24 stays
        // 5/12 and is not.
        if (n / g <= 9 && d / g <= 9) {
          EXPECT_EQ(Write_Real_As_Short_Fraction(value), "+" + lowest);
        }
      }
  }
  // Tests in one process share the tolerance, so leaving 1e-3 in place would change what later
  // tests see.
  quellix::math::Reset_Math_Tolerance();
}

// The short_form text is compared with Write_Signed_Fraction_Vector, the wide one with
// Write_Fraction_Vector.
struct VectorCase {
  Vec3f vector;
  std::string wide, short_form;
};

// Components drop the leading plus of the single-value texts but keep a minus, so +1/24 becomes
// 1/24 and the +0 written for 1e-6 becomes 0.
TEST(FractionWriters, Vectors) {
  const std::vector<VectorCase> cases = {
      {{0.5f, -0.25f, 1.0f}, "(1/2,-1/4,1)", "(1/2,-1/4,1)"},
      {{0, 0, 0}, "(0,0,0)", "(0,0,0)"},
      {{1.0f / 24.0f, 0.3536f, -2.0f}, "(1/24,0.3536,-2)", "(0.042,0.354,-2)"},
      {{12345.5f, 0, -12.5f}, "(*********,0,-12.5000)", "(*******,0,-12.5000)"},
      {{1.0e-6f, -1.0e-6f, 2.0f / 3.0f}, "(0,0,2/3)", "(0,0,2/3)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.vector));
    EXPECT_EQ(Write_Fraction_Vector(c.vector), c.wide);
    EXPECT_EQ(Write_Signed_Fraction_Vector(c.vector), c.short_form);
  }
}

}  // namespace
