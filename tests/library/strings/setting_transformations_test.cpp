// Reading and writing changes of setting such as 'a-b,a+b,c;1/2,0,0'.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "strings/setting_transformations.h"
#include "strings/string_utilities.h"
#include "strings/symbolic_expressions.h"

using namespace quellix::strings;
using quellix::Mat3f;
using quellix::Vec3f;

namespace {

// Matrix of the text a,b,c. Row i holds the coefficients of the i-th expression, so a-b as first
// expression gives the row 1, -1, 0.
const Mat3f Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// Start value for results. No parsed row yields nines, so a matrix the call never wrote can be
// told from one it set to zero.
const Mat3f Unset = {{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};
// Tells two kinds of origin fault apart: a wrong count of numbers leaves these nines, while an
// unreadable number leaves zeros in the places not read.
const Vec3f Unset_Origin = {9, 9, 9};

// The matrix and origin are compared on failure too, so a faulty row also pins down which parts of
// the result were written before the fault.
struct ParseCase {
  std::string text;
  // Axis letters followed by the separator, as in xyz| for y,-x,z|0,0,1/2. Without a value the
  // call omits the argument and the default applies, which splits at a semicolon.
  std::optional<std::string> code;
  Mat3f matrix;
  Vec3f origin;
  std::string message;
};

// The text is split at the separator and the two halves may come in either order. A missing
// separator leaves both results untouched. A bad expression gives a zero row and keeps the good
// ones, and its message ends up inside the origin message; if the origin also has the wrong count
// of numbers, as in a,b,t;0,0, only the count fault is reported.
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
      {"a,b,c;1/4,x,0",
       std::nullopt,
       Identity,
       {0.25f, 0, 0},
       " Bad origing setting...:  The provided symbol is illegal: x :: 1/4,x,0"},
      {"a,b,c;1/0,0,0",
       std::nullopt,
       Identity,
       {0, 0, 0},
       " Bad origing setting...:  The provided symbol is illegal: 1/0 :: 1/0,0,0"},
      {"a,b,cc;0,0,0",
       std::nullopt,
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
       {0, 0, 0},
       " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: c :: 0,0,0"},
      // Letters outside the code and more than three terms are errors, not zero rows.
      {"a,b,t;0,0,0",
       std::nullopt,
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
       {0, 0, 0},
       " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: t :: 0,0,0"},
      {"a,b,a+b+c+1;0,0,0",
       std::nullopt,
       {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}},
       {0, 0, 0},
       " Bad origing setting...:  Bad matrix setting...:  The provided symbol is illegal: a+b+c+1 :: 0,0,0"},
      {"a,b,t;0,0", std::nullopt, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 0}}}, Unset_Origin, " Bad origin setting...: 0,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    // A standing error goes in before each call, so the rows with an empty message also prove that
    // a successful parse clears it.
    Set_String_Error("left by an earlier call");
    Mat3f matrix = Unset;
    Vec3f origin = Unset_Origin;
    if (c.code) Parse_Setting_Transformation(c.text, matrix, origin, *c.code);
    else Parse_Setting_Transformation(c.text, matrix, origin);
    EXPECT_EQ(matrix, c.matrix);
    EXPECT_EQ(origin, c.origin);
    EXPECT_EQ(String_Error_Flag, !c.message.empty());
    EXPECT_EQ(String_Error_Message, c.message);
  }
}

struct WriteCase {
  Mat3f matrix;
  std::string letters, text;
};

// A coefficient of 1 is left out, a zero term is skipped, and a fraction is split around its
// letter: 0.75 becomes 3a/4. A row of zeros gives an empty expression, hence the two commas in a
// row.
TEST(WriteSettingTransformation, RowsAsLinearExpressions) {
  const float third = 1.0f / 3.0f;
  const std::vector<WriteCase> cases = {
      {Identity, "abc", "a,b,c"},
      {{{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, "abc", "a-b,a+b,c"},
      {{{{0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, 1}}}, "abc", "a/2+b/2,-a/2+b/2,c"},
      {{{{2, 0, 0}, {0, -third, 2 * third}, {0, 0, 1}}}, "abc", "2a,-b/3+2c/3,c"},
      {{{{1, 0, -1}, {0, 1, 0}, {-1, -1, -1}}}, "abc", "a-c,b,-a-b-c"},
      {{{{0.75f, -11.0f / 12.0f, 0}, {0, 0, 0}, {0.3536f, -2, -12.5f}}}, "abc", "3a/4-11b/12,,0.3536a-2b-12.5000c"},
      {{{{1.5f, 0, 0}, {0, -1.0f / 24.0f, 0}, {0, 0, 1}}}, "xyz", "3x/2,-y/24,z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Write_Setting_Transformation(c.matrix, c.letters), c.text);
  }
}

// Written texts read back to the same matrix for integer elements from -999 to 999 and
// fractions with numerators and denominators up to 24, zeros and all-zero rows included.
TEST(WriteSettingTransformation, ReadsBackThroughTheMatrixReader) {
  // The fixed seed makes each run draw the same matrices, so a failing trial can be repeated.
  std::mt19937 generator(20261219);
  // Kinds 2 and 3 both fall to the default branch below, so about half the elements are fractions,
  // a quarter zeros and a quarter integers.
  std::uniform_int_distribution<int> kind(0, 3), integer(-999, 999), numerator(1, 24), denominator(2, 24), sign(0, 1);
  for (int trial = 0; trial < 2000; ++trial) {
    Mat3f matrix;
    for (auto& row : matrix)
      for (float& element : row) {
        switch (kind(generator)) {
          case 0: element = 0.0f; break;
          case 1: element = static_cast<float>(integer(generator)); break;
          default: {
            const int n = numerator(generator);
            const int d = denominator(generator);
            // Unreduced pairs are fine: 18/24 and 3/4 divide to the same float, which the exact
            // comparison at the end relies on.
            element = (sign(generator) ? -1.0f : 1.0f) * (static_cast<float>(n) / static_cast<float>(d));
          }
        }
      }
    // Every tenth trial blanks one row, taking the rows in turn: trial 0 row 0, trial 10 row 1,
    // trial 20 row 2, trial 30 row 0 again.
    if (trial % 10 == 0) matrix[trial / 10 % 3] = {0, 0, 0};
    const std::string text = Write_Setting_Transformation(matrix, "abc");
    SCOPED_TRACE(text);
    // Starting from nines shows that an empty expression is read as a row of zeros and not just
    // skipped.
    Mat3f back = Unset;
    // The text has no origin part, so it goes straight to the matrix reader, with the same letters
    // it was written with.
    Read_Symbolic_Matrix(text, back, "abc");
    ASSERT_FALSE(String_Error_Flag) << String_Error_Message;
    ASSERT_EQ(back, matrix);
  }
}

}  // namespace
