// Values with standard uncertainties as value(uncertainty) texts, and values in fixed fields.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "strings/value_sigma_format.h"
#include "strings/words_and_numbers.h"

using namespace quellix::strings;

namespace {
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();
}  // namespace

TEST(FormatValueSigma, UncertaintyInUnitsOfTheLastDecimal) {
  struct Case {
    float value;
    float sigma;
    int length;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {1.23456f, 0.0023f, 20, " 1.235(2)"},
      {1.23456f, 0.0123f, 20, " 1.235(12)"},  // a leading 1 keeps two digits
      {1.23456f, 0.00015f, 20, " 1.23456(15)"},
      {5.4321f, 0.0003f, 30, " 5.4321(3)"},
      {-0.5f, 0.05f, 20, "-0.50(5)"},
      {123.4f, 2.5f, 20, " 123(3)"},  // the point goes with no decimals; 2.5 rounds up
      {123.4f, 25.0f, 20, " 123(25)"},
      {5.4321f, 0.195f, 20, " 5.43(20)"},
      {1.23456f, 0.0123f, 8, " 1.23(1)"},   // no room: the value and the uncertainty lose a digit
      {1.23456f, 0.0123f, 9, "1.235(12)"},  // the leading blank gives way to the closing ")"
      {-1.23456f, 0.0123f, 9, "-1.23(1)"},
      {98765.43f, 12.0f, 80, " 98765(12)"},
      {0.000123f, 0.0000012f, 20, " 0.0001230(12)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.sigma) + " in " + std::to_string(c.length));
    EXPECT_EQ(Format_Value_Sigma(c.value, c.sigma, c.length), c.expected);
  }
}

TEST(FormatValueSigma, ValueAloneWhenTheUncertaintyIsNegligibleOrUnknown) {
  struct Case {
    float value;
    float sigma;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {5.0f, 0.0f, " 5.00000"},     {-2.0f, 0.0f, "-2.0000"},
      {1234.5f, 0.0f, " 1234.50"},  {12345678.0f, 0.0f, " 0.12E+08"},
      {0.0f, 0.0f, " 0.00000"},     {1.5f, 5.0e-8f, " 1.50000"},
      {1.5f, -5.0e-8f, " 1.50000"}, {NaN, 0.0f, " NaN"},
      {Inf, 0.0f, " INF"},          {-Inf, 0.0f, " INF"},
      {1.23456f, NaN, " 1.23456"},  // an unknown uncertainty says nothing of the precision
      {1.23456f, Inf, " 1.23456"},  {1.23456f, -0.0023f, " 1.235(2)"},  // the sign of an uncertainty carries no meaning
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " " + std::to_string(c.sigma));
    EXPECT_EQ(Format_Value_Sigma(c.value, c.sigma, 20), c.expected);
  }
  EXPECT_EQ(Format_Value_Sigma(12345678.0f, 0.0f, 8), "0.12E+08") << "no room for the blank";
}

TEST(FormatValueSigma, ReadsBackAsTheValueAndUncertaintyItStandsFor) {
  const std::vector<float> values = {0.12345f, -3.14159f, 12.5f, 987.654f, -0.0042f, 45678.9f};
  const std::vector<float> sigmas = {0.00004f, 0.0017f, 0.023f, 0.35f, 1.4f, 3.0f, 17.0f};
  std::vector<float> v(2), s(2);
  int count = 0;
  for (float x : values) {
    for (float u : sigmas) {
      const std::string text = Format_Value_Sigma(x, u, 30);
      SCOPED_TRACE(text);
      Get_Numbers_Sigma(text, v, s, count);
      ASSERT_FALSE(String_Error_Flag) << String_Error_Message;
      ASSERT_EQ(count, 1);
      // Both are rounded to the value's last decimal, 10^-n with 2 <= u 10^n < 20.
      double place = 1.0;
      while (u * place < 2.0) place *= 10.0;
      EXPECT_NEAR(v[0], x, 0.5 / place + 1e-6 * std::fabs(x));
      EXPECT_NEAR(s[0], u, 0.5 / place + 1e-6 * u);
    }
  }
}

TEST(FormatValueSigma, HugeUncertaintiesStillEndTheText) {
  const std::string text = Format_Value_Sigma(1234.0f, 1.0e30f, 20);
  EXPECT_LE(text.size(), 20u);
  EXPECT_EQ(text.back(), ')');
  EXPECT_EQ(text.substr(0, 5), " 123(");
}

TEST(FormatValueField, RightAlignedWithAsManyDecimalsAsFit) {
  struct Case {
    float value;
    int width;
    std::string expected;  // the first `width` characters
  };
  const std::vector<Case> cases = {
      {1.5f, 8, " 1.50000"},
      {-1.5f, 8, " -1.5000"},
      {1.5f, 4, " 1.5"},
      {NaN, 8, "     NaN"},
      {Inf, 5, "  INF"},
      {-Inf, 5, "  INF"},
      {-0.0005f, 8, "-0.00050"},  // just below zero counts as not negative
      {12345678.0f, 8, "0.12E+08"},
      {-1234567.0f, 8, "-0.1E+07"},
      {9999999.0f, 8, "9999999."},
      {1.25f, 12, " 1.250000000"},
      {NaN, 1, "NaN"},  // widths below 3 are taken as 3
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
    const std::string field = Format_Value_Field(c.value, c.width);
    ASSERT_EQ(field.size(), 40u);
    EXPECT_EQ(field.substr(0, c.expected.size()), c.expected);
    EXPECT_EQ(field.find_first_not_of(' ', c.expected.size()), std::string::npos) << "blanks after the field";
  }
  EXPECT_EQ(Format_Value_Field(1.5f, 60), " 1.5" + std::string(36, '0')) << "widths above 40 are taken as 40";
}
