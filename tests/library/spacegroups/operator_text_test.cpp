// Operator texts: reading, writing, generator checks, moment texts and symmetry codes.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "math/math_state.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"

using namespace quellix;
using namespace quellix::spacegroups;

TEST(OperatorText, ReadAndWriteBack) {
  struct Case {
    std::string text;
    Mat3i rotation;
    Vec3f translation;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"x,y,z", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "x,y,z"},
      {"-x,y+1/2,-z", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5f, 0}, "-x,y+1/2,-z"},
      {" X , Y ,Z ", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "x,y,z"},
      {"x+0.25,y,z", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.25f, 0, 0}, "x+1/4,y,z"},
      {"x+1/12,y,z", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1.0f / 12, 0, 0}, "x+1/12,y,z"},
      {"2x-y,y,1/2-2z", {{{2, -1, 0}, {0, 1, 0}, {0, 0, -2}}}, {0, 0, 0.5f}, "2x-y,y,-2z+1/2"},
      {"-y,x-y,z+2/3", {{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, 2.0f / 3}, "-y,x-y,z+2/3"},
      {"x,y,z*junk", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}, "x,y,z"},
      {"-x+1,y,z-1", {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 0, -1}, "-x+1,y,z-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Mat3i r{};
    Vec3f t{};
    Parse_Operator_Text(c.text, 0, r, &t);
    EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(r, c.rotation);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], c.translation[i], 1e-6f);
    EXPECT_EQ(Format_Operator_Text(r, t), c.written);
    // Written into a string that held a longer text: the same text, nothing of the old one left.
    std::string into = "-x+1/2,-y+1/2,-z+1/2 and more";
    Write_Operator_Text_Into(c.rotation, c.translation, into);
    EXPECT_EQ(into, c.written);
  }
  Mat3i r{};
  Vec3f t{};
  Parse_Operator_Text("gen -x,y,z", 4, r, &t);
  EXPECT_EQ(r[0][0], -1) << "reading from a start position";
  EXPECT_EQ(Format_Operator_Text({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0.0001f, 1, 0}), "x,y+1,z");
}

// A constant made of several terms is their sum: a fraction followed by an integer or another
// fraction, a decimal, a term before the letters.
TEST(OperatorText, ConstantsOfSeveralTermsAreSummed) {
  struct Case {
    std::string text;
    Vec3f translation;
  };
  const std::vector<Case> cases = {
      {"x,y,z+1/2+1", {0, 0, 1.5f}},
      {"-x+1/2-1,-y,-z", {-0.5f, 0, 0}},
      {"x,-y+1/2-1,z+1/2", {0, -0.5f, 0.5f}},
      {"x+1/4+1/4,y-1/3+1,z+0.25+1/4", {0.5f, 2.0f / 3, 0.5f}},
      {"1/2+x,1-y+1/2,-1/3-z", {0.5f, 1.5f, -1.0f / 3}},
      {"x+1+1/2,y-2-1/4,z+0.5-0.25", {1.5f, -2.25f, 0.25f}},
      {"2x+1/3+1/3,x+y+1/6,-z+3/2", {2.0f / 3, 1.0f / 6, 1.5f}},
      {"-x,-1/2-1-1/2-y,-z", {0, -2.0f, 0}},
      {"-x,-y-1/2-1-1/2,-z", {0, -2.0f, 0}},
      {"-1-1-1-x,-y,z", {-3.0f, 0, 0}},
      {"-0.5-0.25-0.125-x,y,z+1/8+1/8+1/8+1/8", {-0.875f, 0, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Mat3i r{};
    Vec3f t{};
    Parse_Operator_Text(c.text, 0, r, &t);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], c.translation[i], 1e-6f) << i;
  }
  Mat3i r{};
  Vec3f t{};
  Parse_Operator_Text("2x+1/3,x+y,-z", 0, r, &t);
  EXPECT_EQ(r, (Mat3i{{{2, 0, 0}, {1, 1, 0}, {0, 0, -1}}}));
  // A generator of any count of constant terms is checked as the sum it is.
  for (const std::string text : {"-x,-1/2-1-1/2-y,-z", "-1-1-1-x,-y,z", "-1/2-1/2-x,-y,z", "-0.5-0.5-0.5-x,y,z"}) {
    bool ok = false;
    Validate_Generator_Text(text, ok);
    EXPECT_TRUE(ok) << text << Symmetry_Error_Text;
  }
}

// The fraction of a translation is found within the comparison tolerance in force, so texts
// written into a string follow a change of it.
TEST(OperatorText, WrittenTextsFollowTheTolerance) {
  const Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::string text;
  Write_Operator_Text_Into(identity, {1.0f / 24, 0.5f, 0}, text);
  EXPECT_EQ(text, "x+1/24,y+1/2,z");
  // Within 0.01, 1/20 is the first fraction near 1/24 (1/19 lies 0.011 away).
  math::Set_Math_Tolerance(0.01f);
  Write_Operator_Text_Into(identity, {1.0f / 24, 0.5f, 0}, text);
  math::Reset_Math_Tolerance();
  EXPECT_EQ(text, "x+1/20,y+1/2,z");
  Write_Operator_Text_Into(identity, {1.0f / 24, 0.5f, 0}, text);
  EXPECT_EQ(text, "x+1/24,y+1/2,z");
  // A translation a little off a 24th (as sums of thirds and halves in single precision come out).
  const float five_sixths = 1.0f / 3 + 0.5f;
  Write_Operator_Text_Into({{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}}, {0, 0, five_sixths}, text);
  EXPECT_EQ(text, "-y,x-y,z+5/6");
}

TEST(OperatorText, ReadingErrors) {
  struct Case {
    std::string text;
    bool check;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"x,y", true, " Blank operator field"},
      {"x,,z", true, " Blank operator field"},
      {"x,q,z", true, " Invalid character... q in operator string"},
      {"x,x,z", true, " The above operator is wrong: x,x,z"},
      // Found by fuzzing: a denominator of many digits overflowed its integer.
      {"x,y,z+1/77777777777777777777", true, " Denominator too large in operator string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Mat3i r{};
    Parse_Operator_Text(c.text, 0, r);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Text, c.message);
  }
  Mat3i r{};
  Parse_Operator_Text("x,x,z", 0, r, nullptr, false);
  EXPECT_FALSE(Symmetry_Error_Flag) << "a position has a singular matrix";
}

TEST(OperatorText, MatrixTexts) {
  EXPECT_EQ(Format_Matrix_Text({{{1, 0, 0}, {0, 0, 0}, {0, 0, 0}}}, {0, 0, 0.5f}), "x,0,1/2");
  EXPECT_EQ(Format_Matrix_Text({{{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}}, {0, 0, 0.25f}), "2x,x,1/4");
  EXPECT_EQ(Format_Matrix_Text(Mat3f{}, {0, 0, 0}), "0,0,0");
  EXPECT_EQ(Format_Matrix_Text({{{-1, 1, 0}, {0.5f, 0, 0}, {0, 0, -1}}}, {0.5f, 0, 0.75f}), "-x+y+1/2,x/2,-z+3/4");
  EXPECT_EQ(Format_Matrix_Text({{{2.0f / 3, 0, 0}, {0, -0.5f, 0}, {0, 0, 1}}}, {0, 0, 0}), "2x/3,-y/2,z");
}

TEST(OperatorText, GeneratorValidation) {
  bool ok = false;
  std::string element;
  Validate_Generator_Text("x+1/2,-y,z+1/4", ok, &element);
  EXPECT_TRUE(ok);
  EXPECT_EQ(element, "m or g  [undet. loc.]");
  Validate_Generator_Text("-y,x-y,z+1/3", ok, &element);
  EXPECT_TRUE(ok);
  EXPECT_EQ(element, "3 or 31/32  [undet. loc.]");
  Validate_Generator_Text("1/2-x,-y,z", ok, &element);
  EXPECT_EQ(element, "2 or 21  [undet. loc.]");
  Validate_Generator_Text("x,y,2z", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Symmetry_Error_Text,
            "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
  Validate_Generator_Text("x/2,y,z", ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(Symmetry_Error_Text, "The matrix corresponding to a generator has non-integer values!");
}

// Texts of every form, plain (blanks, capitals, leading constants) or not (two constants, a
// coefficient, a repeated letter), are judged alike, and the element names the rotation read.
TEST(OperatorText, GeneratorValidationOfEveryForm) {
  struct Case {
    std::string text;
    bool ok;
    std::string element;  // of an accepted text
  };
  const std::vector<Case> cases = {
      {"x,y,z", true, "1"},
      {"1/2-x,1/2+y,-z", true, "2 or 21"},
      {"-1/2-x,y,z", true, "m or g"},
      {" X , -Y , Z + 1 / 2 ", true, "m or g"},
      {"+x,+y,-z", true, "m or g"},
      {"x-y,x,z+1/6", true, "6 or 61,62,..."},
      {"-x+y,-x,z+2/3", true, "3 or 31/32"},
      {"y,-x,-z", true, "-4"},
      {"-x,-y,-z", true, "-1"},
      {"x,y,z+1/2+1/4", true, "1"},
      {"x,y,z+1/0", true, "1"},
      {"-x+y+z,y,z", true, "m or g"},
      {"x,y,2z", false, ""},
      {"x,y", false, ""},
      {"1/2,y,z", false, ""},
      {"x+1/2-y+z,y,z", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool ok = !c.ok;
    std::string element;
    Validate_Generator_Text(c.text, ok, &element);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(Symmetry_Error_Flag, !c.ok);
    if (c.ok) {
      EXPECT_EQ(element, c.element + "  [undet. loc.]");
    }
  }
}

// A plain text is read in one pass into the rotation and the translation, to the last bit, that
// the check and the general reading give it; any other text is left to them: a coefficient, a
// constant between letters, a zero or overlong denominator, a singular rotation, a fourth part.
TEST(OperatorText, PlainTextsReadInOnePassAsTheGeneralReading) {
  struct Case {
    std::string text;
    bool plain;
  };
  const std::vector<Case> cases = {
      {"x,y,z", true},
      {" X , -Y , Z + 1 / 2 ", true},
      {"-1/2-1-1/2-y,x,z", true},
      {"-0.5-0.25-0.125-x,y,z+1/8+1/8+1/8+1/8", true},
      {"x+.5,y+5.,z+0.3333", true},
      {"x-y,x,z+1/6", true},
      {"1/2-x,1/2+y,-z+5/24", true},
      {"-x+y+z,y,z-7/12", true},
      {"x,y,z+1/99999999", true},
      {"x,y,2z", false},
      {"x/2,y,z", false},
      {"x+1/2-y+z,y,z", false},
      {"x,y,z+1/0", false},
      {"x,y,z+1/9999999999", false},
      {"x,x,z", false},
      {"x,y,z*junk", false},
      {"-x,-y,-z,x", false},
      {"x,y", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Mat3i rotation{};
    Vec3f translation{};
    ASSERT_EQ(Read_Plain_Generator_Text(c.text, rotation, translation), c.plain);
    if (!c.plain) continue;
    bool ok = false;
    Validate_Generator_Text(c.text, ok);
    ASSERT_TRUE(ok) << Symmetry_Error_Text;
    Mat3i r{};
    Vec3f t{};
    Parse_Operator_Text(c.text, 0, r, &t);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(rotation, r);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(translation[i]), std::bit_cast<std::uint32_t>(t[i])) << i;
  }
  // The check takes a denominator of any length for one other than 0, without its value, and
  // leaves it to the reading, which refuses it as too large.
  bool ok = false;
  Validate_Generator_Text("x+1/26666666666666666666666,y,z", ok);
  EXPECT_TRUE(ok) << Symmetry_Error_Text;
  Mat3i r{};
  Vec3f t{};
  EXPECT_FALSE(Read_Plain_Generator_Text("x+1/26666666666666666666666,y,z", r, t));
}

TEST(OperatorText, MomentTexts) {
  Mat3i m{};
  float number = 9;
  Parse_Magnetic_Operator_Text("msym -u,v,-w,0.5", m, number);
  EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
  EXPECT_EQ(m, (Mat3i{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}));
  EXPECT_FLOAT_EQ(number, 0.5f);
  Parse_Magnetic_Operator_Text("  v,-u,w,+1", m, number);
  EXPECT_EQ(m, (Mat3i{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}));
  EXPECT_FLOAT_EQ(number, 1.0f);
  Parse_Magnetic_Operator_Text("u,v,w,abc", m, number);
  EXPECT_EQ(number, 0.0f);
  Parse_Magnetic_Operator_Text("u,x,w,1", m, number);
  EXPECT_EQ(Symmetry_Error_Text, " Invalid character... x in Sym. Op.");
  Parse_Magnetic_Operator_Text("u,u,w,1", m, number, true);
  EXPECT_EQ(Symmetry_Error_Text, " The above operator is wrong u,u,w,1");
  Parse_Magnetic_Operator_Text("u,v,1", m, number);
  EXPECT_TRUE(Symmetry_Error_Flag);
  EXPECT_EQ(Symmetry_Error_Text.rfind(" Blank operator field", 0), 0u);
}

TEST(OperatorText, SymmetryCodes) {
  EXPECT_EQ(Format_Symmetry_Code(1, {0, 0, 0}), "");
  EXPECT_EQ(Format_Symmetry_Code(3, {-1, 0, 0}), "_3.455");
  EXPECT_EQ(Format_Symmetry_Code(2, {0, 0, 1}), "_2.556");
  EXPECT_EQ(Format_Symmetry_Code(12, {0, 0, 0}), "_12");
  int n = 0;
  Vec3f t{};
  for (const char* code : {"_3.455", "3.455", "  _3.455"}) {
    Parse_Symmetry_Code(code, n, t);
    EXPECT_EQ(n, 3) << code;
    EXPECT_EQ(t, (Vec3f{-1, 0, 0})) << code;
  }
  Parse_Symmetry_Code("_3", n, t);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(t, (Vec3f{0, 0, 0}));
  Parse_Symmetry_Code("", n, t);
  EXPECT_EQ(n, 1);
}
