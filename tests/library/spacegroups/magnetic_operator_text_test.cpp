// Texts of magnetic operators, Seitz symbols, database names and setting transformations.
#include "spacegroups/magnetic_operator_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"

namespace {

using quellix::Mat3i;
using quellix::Vec3f;
namespace qs = quellix::spacegroups;

// Reads just the matrix and drops the translation. It also serves for moment rotations and axis
// changes, which are written in x, y and z as well.
Mat3i Rotation_Of(const char* text) {
  Mat3i r{};
  Vec3f t{};
  qs::Parse_Operator_Text(text, 0, r, &t, false);
  return r;
}

// Restores the axes flag after each test.
class MagneticText : public ::testing::Test {
 protected:
  // The flag is a global that decides which operators the numbers stand for, so leaving it set
  // would change the texts of later tests.
  void TearDown() override { qs::Current_Hexagonal_Axes = false; }
};

TEST_F(MagneticText, SeitzSymbols) {
  struct Case {
    bool hexagonal;
    // Numbered from 1, the identity, in the table that the axes flag selects: 2 is -x,-y,z
    // normally and -y,x-y,z on hexagonal axes.
    int n;
    Vec3f t;
    const char* text;
  };
  const std::vector<Case> cases = {
      {false, 2, {0, 0, 0.5f}, "{-x,-y, z|  0   0  1/2}"},
      {false, 1, {0, 0, 0}, "{ x, y, z|  0   0   0 }"},
      {false, 25, {-0.25f, 0.75f, 1}, "{-x,-y,-z|-1/4 3/4 1  }"},
      // A component matching no fraction of the table is left out.
      {false, 1, {0.1f, 0, 0}, "{ x, y, z|  0   0 }"},
      {true, 2, {0, 0, 1.0f / 3.0f}, "{  -y, x-y, z|  0   0  1/3}"},
      {true, 1, {0, 0, 0}, "{ x  ,   y, z|  0   0   0 }"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    qs::Current_Hexagonal_Axes = c.hexagonal;
    std::string text;
    qs::Format_Seitz_Symbol(c.n, c.t, text);
    EXPECT_EQ(text, c.text);
  }
  std::string text;
  qs::Current_Hexagonal_Axes = false;
  qs::Format_Seitz_Symbol(5, Vec3f{}, text);
  // The text is padded to a fixed width: 8 characters of rotation, 12 of translation and 3
  // delimiters make 23.
  EXPECT_EQ(text.size(), 23u);
  qs::Current_Hexagonal_Axes = true;
  qs::Format_Seitz_Symbol(5, Vec3f{}, text);
  // On hexagonal axes the rotation takes 12 characters, to leave room for entries such as x-y,
  // which makes 27.
  EXPECT_EQ(text.size(), 27u);
}

TEST_F(MagneticText, DatabaseNames) {
  struct Case {
    bool hexagonal;
    // -1 puts a prime behind the closing bracket; 1 adds nothing.
    int n, reversal;
    Vec3f t;
    const char* text;
  };
  // The numbers follow another order than those of Format_Seitz_Symbol. Number 2 is 2x here but
  // -x,-y,z there, and on hexagonal axes 6z here but the threefold -y,x-y,z there, so a number
  // must not be carried from one to the other.
  const std::vector<Case> cases = {
      {false, 2, 1, {0.5f, 0, 0}, "(2x|1/2,0,0)"},          {false, 2, -1, {0.5f, 0, 0}, "(2x|1/2,0,0)'"},
      {false, 29, 1, {-0.25f, 0, 1}, "(-3xyz-1|-1/4,0,1)"}, {false, 48, 1, {0, 0, 0}, "(-4y|0,0,0)"},
      {true, 2, -1, {0, 0, 1.0f / 6.0f}, "(6z|0,0,1/6)'"},  {true, 24, 1, {0, 0, 0}, "(m3|0,0,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    qs::Current_Hexagonal_Axes = c.hexagonal;
    std::string text;
    qs::Format_Point_Op_Name(c.n, c.reversal, c.t, text);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(MagneticText, MagneticOperators) {
  struct Case {
    const char* rotation;
    const char* moment;
    Vec3f t;
    const char* plain;
    const char* moment_form;
    // The sign relates the two matrices: the moment rotation is sign * det(R) * R. For -x,y,-z,
    // with determinant 1, the moment x,-y,z is -R, so the sign is -1.
    int sign;
  };
  const std::vector<Case> cases = {
      {"-x,y,-z", "-x,y,-z", {0, 0, 0}, "(-x,y,-z;-u,v,-w)", "-x,y,-z -mx,my,-mz +1", 1},
      {"-x,y,-z", "x,-y,z", {0, 0.5f, 0}, "(-x,y+1/2,-z;u,-v,w)", "-x,y+1/2,-z mx,-my,mz -1", -1},
      // The inversion keeps the moment (det -1 times -1 is the identity) unless primed.
      {"-x,-y,-z", "x,y,z", {0, 0, 0}, "(-x,-y,-z;u,v,w)", "-x,-y,-z mx,my,mz +1", 1},
      {"-x,-y,-z", "-x,-y,-z", {0, 0, 0}, "(-x,-y,-z;-u,-v,-w)", "-x,-y,-z -mx,-my,-mz -1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plain);
    std::string text;
    // Starts at 0, which no case expects, so a sign that is never written shows up as a failure.
    int sign = 0;
    qs::Format_Magnetic_Operator_Text(Rotation_Of(c.rotation), Rotation_Of(c.moment), c.t, text, false, &sign);
    EXPECT_EQ(text, c.plain);
    EXPECT_EQ(sign, c.sign);
    // The sign pointer can be left out; the moment form carries the sign at the end of its text.
    qs::Format_Magnetic_Operator_Text(Rotation_Of(c.rotation), Rotation_Of(c.moment), c.t, text, true);
    EXPECT_EQ(text, c.moment_form);
  }
  // A zero row of the moment rotation is written as 0, first, middle or last.
  const Mat3i identity = Rotation_Of("x,y,z");
  struct Zero_Case {
    int row;
    const char* plain;
    const char* moment_form;
  };
  for (const Zero_Case& z : std::vector<Zero_Case>{{0, "(x,y,z;0,v,w)", "x,y,z 0,my,mz -1"},
                                                   {1, "(x,y,z;u,0,w)", "x,y,z mx,0,mz -1"},
                                                   {2, "(x,y,z;u,v,0)", "x,y,z mx,my,0 -1"}}) {
    SCOPED_TRACE(z.plain);
    Mat3i m = identity;
    // The matrix is then no longer the moment rotation that belongs to the identity, and the
    // moment form ends in -1. The 0 has to keep its place between the commas, or the remaining
    // components would shift.
    m[z.row] = {0, 0, 0};
    std::string text;
    qs::Format_Magnetic_Operator_Text(identity, m, Vec3f{}, text);
    EXPECT_EQ(text, z.plain);
    qs::Format_Magnetic_Operator_Text(identity, m, Vec3f{}, text, true);
    EXPECT_EQ(text, z.moment_form);
  }
}

TEST_F(MagneticText, TransformationsAndTranslations) {
  std::string text;
  const Mat3i identity = Rotation_Of("x,y,z");
  // The origin shift comes first by default, and the axes come first when the last argument is
  // true.
  qs::Format_Transformation_Text(identity, Vec3f{}, text);
  EXPECT_EQ(text, "(0,0,0; a,b,c)");
  qs::Format_Transformation_Text(identity, Vec3f{}, text, true);
  EXPECT_EQ(text, "(a,b,c; 0,0,0)");
  // Each row of the matrix becomes one new axis: the row (1,-1,0) of x-y is written a-b.
  qs::Format_Transformation_Text(Rotation_Of("x-y,x+y,2z"), Vec3f{0, -0.25f, 0.5f}, text);
  EXPECT_EQ(text, "(0,-1/4,1/2; a-b,a+b,2c)");
  qs::Format_Transformation_Text(Rotation_Of("x-y,x+y,2z"), Vec3f{0, -0.25f, 0.5f}, text, true);
  EXPECT_EQ(text, "(a-b,a+b,2c; 0,-1/4,1/2)");

  // A positive value gets a blank where a negative one has its sign, and zero is a bare 0 without
  // the blank.
  qs::Format_Translation_Text(Vec3f{0.5f, 0, -0.25f}, text);
  EXPECT_EQ(text, "( 1/2,0,-1/4)");
  qs::Format_Translation_Text(Vec3f{1, 2.0f / 3.0f, 0}, text);
  EXPECT_EQ(text, "( 1, 2/3,0)");
}

}  // namespace
