// Reading fractions, linear expressions and symbolic matrices such as "-y,x-y,z".
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "strings/string_utilities.h"
#include "strings/symbolic_expressions.h"

using namespace quellix::strings;
using quellix::Mat3f;
using quellix::Vec3f;

namespace {

const std::string Illegal = " The provided symbol is illegal: ";

struct NumberCase {
  std::string text;
  float value;
  std::string message;  // empty when the text reads
};

TEST(ReadFractionNumber, ValuesAndFailures) {
  const std::vector<NumberCase> cases = {
      {"   ", 1.0f, ""},
      {"", 1.0f, ""},
      {"+", 1.0f, ""},
      {"-", -1.0f, ""},
      {"-1/4", -0.25f, ""},
      {"0.5", 0.5f, ""},
      {"  3/4  ", 0.75f, ""},
      {"1/-4", -0.25f, ""},
      {"2", 2.0f, ""},
      {"1.5e1", 15.0f, ""},
      {"2.5D-1", 0.25f, ""},
      {".5", 0.5f, ""},
      {"1.5 2", 1.5f, ""},  // the first value of the text is taken
      {"abc", 0.0f, Illegal + "abc"},
      {"/2", 0.0f, " The provided symbol is illegal:"},  // an empty numerator (messages keep no
      {"1/", 0.0f, " The provided symbol is illegal:"},  // trailing blank)
      {"x/2", 0.0f, Illegal + "x"},
      {"1/y", 0.0f, Illegal + "y"},
      {"1/0", 0.0f, Illegal + "1/0"},  // no infinity from a zero denominator
      {"0/0", 0.0f, Illegal + "0/0"},  // nor a not-a-number
      {"1e30/1e-30", 0.0f, Illegal + "1e30/1e-30"},
      {"1e39", 0.0f, Illegal + "1e39"},  // beyond single precision
      {"inf", 0.0f, Illegal + "inf"},
      {"nan", 0.0f, Illegal + "nan"},
      {"1.2.3", 0.0f, Illegal + "1.2.3"},
      {"2e", 0.0f, Illegal + "2e"},
      {" +", 0.0f, Illegal + " +"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "'");
    Reset_String_Error();
    float value = 99.0f;
    Read_Fraction_Number(c.text, value);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(String_Error_Flag, !c.message.empty());
    EXPECT_EQ(String_Error_Message, c.message);
  }
}

TEST(ReadFractionNumber, DoesNotClearAnEarlierError) {
  Reset_String_Error();
  Set_String_Error("earlier");
  float value = 0.0f;
  Read_Fraction_Number("1/2", value);
  EXPECT_EQ(value, 0.5f);
  EXPECT_TRUE(String_Error_Flag);
  EXPECT_EQ(String_Error_Message, "earlier");
}

struct ExpressionCase {
  std::string text, letters;
  Vec3f coefficients;
  std::string message;
};

TEST(ReadLinearExpression, TermsSignsAndLetters) {
  const std::vector<ExpressionCase> cases = {
      {"x", "xyz", {1, 0, 0}, ""},
      {"-x", "xyz", {-1, 0, 0}, ""},
      {"x/2", "xyz", {0.5f, 0, 0}, ""},
      {"-x/2", "xyz", {-0.5f, 0, 0}, ""},
      {"2x", "xyz", {2, 0, 0}, ""},
      {"-2x", "xyz", {-2, 0, 0}, ""},
      {"1/2x", "xyz", {0.5f, 0, 0}, ""},
      {"3x/4", "xyz", {0.75f, 0, 0}, ""},
      {"0.5x", "xyz", {0.5f, 0, 0}, ""},
      {"x2", "xyz", {2, 0, 0}, ""},
      {"x-y", "xyz", {1, -1, 0}, ""},
      {"-x+1/2", "xyz", {-1, 0, 0}, ""},  // the constant is passed over
      {"2x-y+1/2", "xyz", {2, -1, 0}, ""},
      {"+x+y", "xyz", {1, 1, 0}, ""},
      {"-x+y-z", "xyz", {-1, 1, -1}, ""},  // three signs, the first at the start
      {"+x+y+z", "xyz", {1, 1, 1}, ""},
      {"  -x+y-z", "xyz", {-1, 1, -1}, ""},
      {"x-y-z", "xyz", {1, -1, -1}, ""},
      {" x - y ", "xyz", {1, -1, 0}, ""},
      {"z-b", "abz", {0, -1, 1}, ""},
      {"\"x-y\"", "xyz", {0, 0, 0}, Illegal + "\"-y\""},  // quoted signs are no signs
      {"", "xyz", {0, 0, 0}, ""},                         // an empty component
      {"x+x", "xyz", {1, 0, 0}, Illegal + "x+x"},
      {"xy", "xyz", {0, 0, 0}, Illegal + "y"},
      {"x+1/0", "xyz", {1, 0, 0}, Illegal + "x+1/0"},
      {"y/0", "xyz", {0, 0, 0}, Illegal + "1/0"},
      // Faults that once passed silently: more than three terms, letters not named by the
      // caller, letters of the wrong case and dangling signs.
      {"-x+y-z+1", "xyz", {0, 0, 0}, Illegal + "-x+y-z+1"},
      {"x-y+z-1/2", "xyz", {0, 0, 0}, Illegal + "x-y+z-1/2"},
      {"x+t", "xyz", {1, 0, 0}, Illegal + "x+t"},
      {"X", "xyz", {0, 0, 0}, Illegal + "X"},
      {"x+", "xyz", {1, 0, 0}, Illegal + "x+"},
      {"x++y", "xyz", {1, 1, 0}, Illegal + "x++y"},
      {"x-", "xyz", {1, 0, 0}, Illegal + "x-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "' with '" + c.letters + "'");
    Reset_String_Error();
    Vec3f coefficients = {9, 9, 9};
    Read_Linear_Expression(c.text, coefficients, c.letters);
    EXPECT_EQ(coefficients, c.coefficients);
    EXPECT_EQ(String_Error_Flag, !c.message.empty());
    EXPECT_EQ(String_Error_Message, c.message);
  }
}

struct MatrixCase {
  std::string text, letters;
  Mat3f matrix;
  std::string message;
};

TEST(ReadSymbolicMatrix, RowsFromComponents) {
  const Mat3f identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const std::vector<MatrixCase> cases = {
      {"x,y,z", "xyz", identity, ""},
      {"-y,x-y,z", "xyz", {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, ""},
      {"a-b,a+b,c", "abc", {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, ""},
      {"2a,b/2,-c", "abc", {{{2, 0, 0}, {0, 0.5f, 0}, {0, 0, -1}}}, ""},
      {"x+1/2,y,z", "xyz", identity, ""},
      {" x - y , x + y , z ", "xyz", {{{1, -1, 0}, {1, 1, 0}, {0, 0, 1}}}, ""},
      {"x", "xyz", {{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}}, ""},
      {"x,y", "xyz", {{{1, 0, 0}, {0, 0, 0}, {0, 1, 0}}}, ""},
      // Letters are matched exactly: upper case is not the caller's letters.
      {"X,Y,Z", "xyz", {}, Illegal + "Z"},
      // A failing component does not stop the others; the last failure's message stays.
      {"x+x,t,z", "xyz", {{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}}}, Illegal + "t"},
      {"x/0,y,z", "xyz", {{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, Illegal + "1/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "' with '" + c.letters + "'");
    Set_String_Error("left by an earlier call");
    Mat3f matrix;
    for (auto& row : matrix) row = {9, 9, 9};
    Read_Symbolic_Matrix(c.text, matrix, c.letters);
    EXPECT_EQ(matrix, c.matrix);
    EXPECT_EQ(String_Error_Flag, !c.message.empty());
    EXPECT_EQ(String_Error_Message, c.message);
  }
}

}  // namespace
