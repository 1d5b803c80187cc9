// Reading and writing changes of setting such as 'a-b,a+b,c;1/2,0,0'.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "strings/setting_transformations.h"
#include "strings/string_utilities.h"

using namespace quellix::strings;
using quellix::Mat3f;
using quellix::Vec3f;

namespace {

const Mat3f Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// No case's text yields a 9, so a 9 left after the call shows that the parser never wrote that
// output; zeros or the identity could be mistaken for a result.
const Mat3f Unset = {{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
const Vec3f Unset_Origin = {9, 9, 9};

// One input with the outputs and error text it must leave, failures included, since a refused text
// can still fill part of the outputs.
struct ParseCase {
  std::string text;
  // Axis letters followed by the separator, as in "xyz|"; nullopt calls the overload without a
  // code.
  std::optional<std::string> code;
  // Row i holds the coefficients of the i-th term: 'a-b,a+b,c' gives {1,-1,0}, {1,1,0}, {0,0,1}.
  // An illegal term leaves its row zero and keeps the rows before it.
  Mat3f matrix;
  // Stays at 9 unless exactly three numbers are found; with '1/4,x,0' the 0.25 before the bad
  // symbol is kept and the rest is zero.
  Vec3f origin;
  // Empty means success, and the expected error flag is derived from it.
  std::string message;
};

// The cases fix the order of the checks. Without a separator neither output is touched; a wrong
// count of origin numbers is reported alone, even after a bad matrix term ('a,b,t;0,0'); otherwise
// a matrix error appears inside the origin message.
TEST(ParseSettingTransformation, MatrixOriginAndMessages) {
  const std::vector<ParseCase> cases = {
      {"a,b,c;0,0,0", std::nullopt, Identity, {0, 0, 0}, ""},
      {"0,0,0;a,b,c", std::nullopt, Identity, {0, 0, 0}, ""},
      {"(a,b,c;0,0,0)", std::nullopt, Identity, {0, 0, 0}, ""},
      {"  A,B,C;0,0,0", std::nullopt, Identity, {0, 0, 0}, ""},
      {"a-b,a+b,c;1/2,0,0", std::nullopt, {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, {0.5f, 0, 0}, ""},
      {"(-b,a,c;0,1/4,0)", std::nullopt, {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0, 0.25f, 0}, ""},
      {"y,-x,z|0,0,1/2", "xyz|", {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, {0, 0, 0.5f}, ""},
      {"Y,-X,Z|0,0,1/2", "XYZ|", {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}, {0, 0, 0.5f}, ""},
      {"a,b,c; -1/4 , 1/2 , 0 ", std::nullopt, Identity, {-0.25f, 0.5f, 0}, ""},
      {"a,b,c", std::nullopt, Unset, Unset_Origin,
       " No appropriate separator (;) is present in the input string:a,b,c"},
      {"(A,B,C)  ", std::nullopt, Unset, Unset_Origin,
       " No appropriate separator (;) is present in the input string:(A,B,C)"},
      {"a,b,c;", std::nullopt, Identity, Unset_Origin, " Bad origin setting...:"},
      {"a,b,c;0,0", std::nullopt, Identity, Unset_Origin, " Bad origin setting...: 0,0"},
      {"a,b,c;0,0,0,0", std::nullopt, Identity, Unset_Origin, " Bad origin setting...: 0,0,0,0"},
      {"a,b,c;0,\"0,0\"", std::nullopt, Identity, Unset_Origin, " Bad origin setting...: 0,\"0,0\""},
      // A blank origin number is no number (it used to read as 1.0).
      {"a,b,c;,0,0", std::nullopt, Identity, Unset_Origin, " Bad origin setting...: ,0,0"},
      {"a,b,c;1/4,x,0", std::nullopt, Identity, {0.25f, 0, 0},
       " Bad origing setting...:  The provided symbol is illegal: x :: 1/4,x,0"},
      {"a,b,c;1/0,0,0", std::nullopt, Identity, {0, 0, 0},
       " Bad origing setting...:  The provided symbol is illegal: 1/0 :: 1/0,0,0"},
      {"a,b,cc;0,0,0", std::nullopt, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0},
       " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: c :: 0,0,0"},
      // Letters outside the code and more than three terms are errors, not zero rows.
      {"a,b,t;0,0,0", std::nullopt, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0},
       " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: t :: 0,0,0"},
      {"a,b,a+b+c+1;0,0,0", std::nullopt, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, {0, 0, 0},
       " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: a+b+c+1 :: 0,0,0"},
      {"a,b,t;0,0", std::nullopt, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, Unset_Origin,
       " Bad origin setting...: 0,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // A stale error is planted so that the success cases pass only if the parser clears both flag
    // and message itself.
    Set_String_Error("left by an earlier call");
    Mat3f matrix = Unset;
    Vec3f origin = Unset_Origin;
    if (c.code)
      Parse_Setting_Transformation(c.text, matrix, origin, *c.code);
    else
      Parse_Setting_Transformation(c.text, matrix, origin);
    // Exact comparison works because the expected fractions, 1/2 and 1/4, have exact float values;
    // a case with 1/3 would need care.
    EXPECT_EQ(matrix, c.matrix);
    EXPECT_EQ(origin, c.origin);
    EXPECT_EQ(String_Error_Flag, !c.message.empty());
    EXPECT_EQ(String_Error_Message, c.message);
  }
}

}  // namespace
