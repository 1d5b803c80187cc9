// View quaternions against scipy's rotations, and the trackball of the mouse rotation.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "quaternions.h"

namespace orrimex {
namespace {

// Checks the quaternion conversions and products against a table of reference rotations, then
// their edge cases and the trackball that turns mouse positions into rotations. Numbers reads the
// blank-separated values of a table row and stops at the first text that is not a number.
// Quaternions are stored with w first, and angles are in degrees. The trackball test composes
// small rotations over many steps, as a long drag does, and normalises after each one.
std::vector<double> Numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

// A quaternion and its negative are one rotation.
void Expect_Same_Rotation(const Quaternion& q, const std::vector<double>& e, const std::string& what) {
  // A negative dot product means the two were written with opposite signs, so the expected one is
  // flipped before the components are compared.
  const double sign = (q[0] * e[0] + q[1] * e[1] + q[2] * e[2] + q[3] * e[3]) < 0 ? -1 : 1;
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(q[i], sign * e[i], 2e-6) << what << " component " << i;
}

TEST(Quaternions, AgreeWithTheReferenceRotations) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/viewer3d/quaternion_reference.txt");
  ASSERT_TRUE(in) << "reference table missing";
  std::string line;
  // Counts the rows of each kind. The check after the loop needs at least five of each, so an
  // emptied table or a misspelt keyword cannot pass unnoticed.
  int counted[4] = {0, 0, 0, 0};
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A row is a keyword, its arguments, a bar and the expected values.
    const auto bar = line.find('|');
    const auto word_end = line.find(' ');
    const std::string kind = line.substr(0, word_end);
    const auto args = Numbers(line.substr(word_end, bar - word_end));
    const auto expected = Numbers(line.substr(bar + 1));
    if (kind == "AXANG") {
      Expect_Same_Rotation(Quaternion_From_Axis_Angle(float(args[0]), {float(args[1]), float(args[2]), float(args[3])}),
                           expected, line);
      ++counted[0];
    } else if (kind == "MATRIX") {
      const auto m = Quaternion_To_Matrix(
          Quaternion_From_Axis_Angle(float(args[0]), {float(args[1]), float(args[2]), float(args[3])}));
      // The matrix is stored by columns and the table by rows: row 0, column 2 is m[8] against
      // expected[2].
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[4 * c + r], expected[3 * r + c], 2e-6) << line;
      for (int i = 0; i < 3; ++i) EXPECT_EQ(m[12 + i], 0.0f);
      EXPECT_EQ(m[15], 1.0f);
      ++counted[1];
    } else if (kind == "PROD") {
      const auto p = Quaternion_From_Axis_Angle(float(args[0]), {float(args[1]), float(args[2]), float(args[3])});
      const auto q = Quaternion_From_Axis_Angle(float(args[4]), {float(args[5]), float(args[6]), float(args[7])});
      Expect_Same_Rotation(Quaternion_Product(p, q), expected, line);
      ++counted[2];
    } else if (kind == "TOAXIS") {
      float angle = 0;
      Vec3f axis{};
      Quaternion_To_Axis_Angle({float(args[0]), float(args[1]), float(args[2]), float(args[3])}, angle, axis);
      // The angle bound is in degrees. No sign is chosen here, since q and -q convert to different
      // angles.
      EXPECT_NEAR(angle, expected[0], 1e-3) << line;
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(axis[i], expected[1 + i], 2e-4) << line;
      ++counted[3];
    }
  }
  for (int n : counted) EXPECT_GE(n, 5);
}

TEST(Quaternions, EdgeCasesOfTheConversions) {
  const float c = std::cos(float(M_PI) / 4);
  EXPECT_EQ(Quaternion_From_Axis_Angle(30, {0, 0, 0}), (Quaternion{1, 0, 0, 0}));
  // The axis need not have unit length. Left unnormalised, the 2 would double the z component to
  // about 1.41.
  const auto z90 = Quaternion_From_Axis_Angle(90, {0, 0, 2});
  EXPECT_NEAR(z90[0], c, 1e-7f);
  EXPECT_NEAR(z90[3], c, 1e-7f);
  // Two quarter turns make a half turn: w = c*c - c*c = 0 and z = 2*c*c = 1.
  const auto z180 = Quaternion_Product(z90, z90);
  EXPECT_NEAR(z180[0], 0, 1e-7f);
  EXPECT_NEAR(z180[3], 1, 1e-7f);
  // Starting values that no correct result has, so an output left unwritten is noticed.
  float angle = -1;
  Vec3f axis{9, 9, 9};
  Quaternion_To_Axis_Angle({1, 0, 0, 0}, angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, (Vec3f{0, 0, 0}));
  // A w past 1 by rounding gives the angle 0, not the arc cosine of |w| > 1.
  Quaternion_To_Axis_Angle({1.0000002f, 0, 0, 0}, angle, axis);
  EXPECT_EQ(angle, 0.0f);
  Quaternion_To_Axis_Angle({-1.0000002f, 0, 0, 0}, angle, axis);
  // w = -1 is a full turn, 2 * 180 degrees, and is not folded back to 0.
  EXPECT_FLOAT_EQ(angle, 360.0f);
  const auto identity = Quaternion_To_Matrix({1, 0, 0, 0});
  for (int i = 0; i < 16; ++i) EXPECT_EQ(identity[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

TEST(Quaternions, TrackballPointsAndRotations) {
  // X and Y are window coordinates with Y growing downwards, while y of the point grows upwards.
  // Positions beyond the border are pulled back to the rim, where z = 0.
  struct Case {
    float X, Y;
    Vec3f p;
  } points[] = {
      {50, 50, {0, 0, 1}},    // centre of a 100 x 100 window
      {100, 50, {1, 0, 0}},   // right border
      {-10, 50, {-1, 0, 0}},  // left of the window
      {50, -5, {0, 1, 0}},    // above it
      {200, 200, {float(M_SQRT1_2), -float(M_SQRT1_2), 0}},
  };
  for (const auto& c : points) {
    const Vec3f p = Trackball_Point(c.X, c.Y, 100, 100);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], c.p[i], 1e-6f) << c.X << " " << c.Y;
  }
  // Coinciding, opposite and parallel points give the identity, not a division by zero.
  for (const auto& [p0, p1] :
       {std::pair<Vec3f, Vec3f>{{0, 0, 1}, {0, 0, 1}}, std::pair<Vec3f, Vec3f>{{1, 0, 0}, {-1, 0, 0}},
        std::pair<Vec3f, Vec3f>{{0, 1, 0}, {0, 0.5f, 0}}}) {
    // The cross product of each pair vanishes, so there is no axis to turn about, even where the
    // chord is not zero as in the third pair.
    const auto q = Trackball_Rotation(p0, p1);
    EXPECT_EQ(q, (Quaternion{1, 0, 0, 0}));
  }
  // From the centre to the right border: about +y, 112.5 degrees per unit of chord.
  const auto q = Trackball_Rotation({0, 0, 1}, {1, 0, 0});
  float angle = 0;
  Vec3f axis{};
  Quaternion_To_Axis_Angle(q, angle, axis);
  // The chord from (0,0,1) to (1,0,0) has length sqrt(2), which makes about 159.1 degrees.
  EXPECT_NEAR(angle, 112.5f * std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(axis[1], 1.0f, 1e-6f);
  // A long drag composed without renormalising drifts; the normalised quaternion stays a rotation.
  Quaternion o{1, 0, 0, 0};
  for (int i = 0; i < 20000; ++i) {
    const auto p0 = Trackball_Point(float(50 + (i % 7)), 50, 100, 100);
    const auto p1 = Trackball_Point(float(51 + (i % 7)), 51, 100, 100);
    // The new step multiplies from the left, so it acts after the orientation reached so far.
    o = Normalise_Quaternion(Quaternion_Product(Trackball_Rotation(p0, p1), o));
  }
  EXPECT_NEAR(o[0] * o[0] + o[1] * o[1] + o[2] * o[2] + o[3] * o[3], 1.0f, 1e-6f);
  EXPECT_EQ(Normalise_Quaternion({0, 0, 0, 0}), (Quaternion{1, 0, 0, 0}));
}

}  // namespace
}  // namespace orrimex
