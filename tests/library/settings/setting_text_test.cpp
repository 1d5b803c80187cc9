// Setting-change lines: axes by rows or columns, separators and the origin.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/setting_text.h"

using quellix::Mat3f;
using quellix::Vec3f;
using quellix::settings::Get_Setting_Text;

// Runs Get_Setting_Text over a table of matrix, origin and option, and compares the whole returned
// line, so spacing and separators count as much as the coefficients. Most option cases reuse the
// asymmetric matrix `doubled`, because its two readings differ: its first row gives a'=a-b, its
// first column a'=a+b. Only "IT", "it" and texts beginning with them switch to columns here; "It",
// "iT" and "i" stay with rows.
TEST(SettingText, AxesAndOrigins) {
  const Mat3f unit{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Mat3f doubled{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}};
  // The thirds are rounded floats, so the expected "2a/3" holds only if the formatter recovers the
  // fraction from an inexact value.
  const Mat3f hex_to_rhomb{
      {{2.0f / 3, 1.0f / 3, 1.0f / 3}, {-1.0f / 3, 1.0f / 3, 1.0f / 3}, {-1.0f / 3, -2.0f / 3, 1.0f / 3}}};
  const Mat3f permuted{{{0, 0, 1}, {1, 0, 0}, {0, -1, 0}}};
  struct Case {
    const char* name;
    Mat3f matrix;
    Vec3f origin;
    std::optional<std::string> option;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"unit", unit, {0, 0, 0}, std::nullopt, "a'=a, b'=b, c'=c  -> Origin: (0,0,0)"},
      {"unit by columns", unit, {0, 0, 0}, "IT", "a'=a, b'=b, c'=c  -> Origin: (0,0,0)"},
      {"rows", doubled, {0, 0, 0}, std::nullopt, "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)"},
      {"columns, lower case", doubled, {0, 0, 0}, "it", "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)"},
      {"columns, long option", doubled, {0, 0, 0}, "IT-convention", "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,0)"},
      {"mixed case is rows", doubled, {0, 0, 0}, "It", "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)"},
      {"other mixed case is rows", doubled, {0, 0, 0}, "iT", "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)"},
      {"one-letter option is rows", doubled, {0, 0, 0}, "i", "a'=a-b, b'=a+b, c'=c  -> Origin: (0,0,0)"},
      {"fractional origin", unit, {0.25f, 0, 0.5f}, std::nullopt, "a'=a, b'=b, c'=c  -> Origin: (1/4,0,1/2)"},
      {"negative origin", permuted, {-0.25f, 0.5f, 0}, std::nullopt, "a'=c, b'=a, c'=-b  -> Origin: (-1/4,1/2,0)"},
      {"fractional coefficients",
       hex_to_rhomb,
       {0, 0, 0},
       std::nullopt,
       "a'=2a/3+b/3+c/3, b'=-a/3+b/3+c/3, c'=-a/3-2b/3+c/3  -> Origin: (0,0,0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The view points into the string held by `cases`, which outlives the call; an absent option
    // stays nullopt.
    const std::optional<std::string_view> option = c.option ? std::optional<std::string_view>(*c.option) : std::nullopt;
    EXPECT_EQ(Get_Setting_Text(c.matrix, c.origin, option), c.line);
  }
}
