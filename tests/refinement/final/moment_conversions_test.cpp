// Moment texts of the scene file's MSYM records over the operators of many groups, and the small
// moment and position conversions of the structure-file writers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "output/orx_scene.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"

namespace tarnvale::testing {
namespace {

using quellix::Mat3f;
using quellix::Mat3i;
using quellix::Vec3f;

// The moment text read back as a matrix: u, v, w stand for x, y, z.
Mat3i Moment_Text_Matrix(std::string text) {
  for (char& c : text) {
    if (c == 'u') c = 'x';
    else if (c == 'v') c = 'y';
    else if (c == 'w') c = 'z';
  }
  Mat3i m{};
  quellix::spacegroups::Parse_Operator_Text(text, 0, m, nullptr, false);
  return m;
}

TEST(Moment_Operator_Text, EveryRotationOfTheGroupTableCarriesAnAxialVector) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_final/group_rotations.txt");
  ASSERT_TRUE(in.good());
  int count = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int hall = 0, det = 0;
    Mat3i r{};
    words >> hall;
    for (auto& row : r)
      for (auto& v : row) words >> v;
    words >> det;
    ASSERT_FALSE(words.fail()) << line;
    for (int s : {1, -1}) {
      const std::string text = Get_Moment_Operator_Text(r, s);
      const Mat3i m = Moment_Text_Matrix(std::string(quellix::strings::Trim_Right(text)));
      ASSERT_FALSE(quellix::spacegroups::Symmetry_Error_Flag) << text;
      // Applied to test vectors, the text acts as det(R) s R.
      for (const Vec3f& t : {Vec3f{1, 0, 0}, Vec3f{0.3f, -1.7f, 2.2f}, Vec3f{-0.5f, 0.25f, 1}}) {
        for (int i = 0; i < 3; ++i) {
          float got = 0, want = 0;
          for (int j = 0; j < 3; ++j) {
            got += static_cast<float>(m[i][j]) * t[j];
            want += static_cast<float>(det * s * r[i][j]) * t[j];
          }
          EXPECT_FLOAT_EQ(got, want) << "Hall " << hall << " s " << s << " text " << text;
        }
      }
    }
    ++count;
  }
  EXPECT_GT(count, 200);
}

TEST(Moment_Operator_Text, ProperAndImproperOperatorsWithTimeReversal) {
  const struct {
    Mat3i r;
    int s;
    const char* text;
  } cases[] = {
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, 1, "u,v,w"},        {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, 1, "u,v,w"},
      {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, -1, "-u,-v,-w"}, {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, -1, "u,v,-w"},
      {{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, 1, "-u,-v,w"},
  };
  for (const auto& c : cases) {
    const std::string text = Get_Moment_Operator_Text(c.r, c.s);
    EXPECT_EQ(text.size(), 20u);
    EXPECT_EQ(std::string(quellix::strings::Trim_Right(text)), c.text);
  }
}

TEST(Moment_Conversions, SphericalMomentOnCellAxes) {
  // gamma = 90: the plain Cartesian components.
  for (float phi : {0.0f, 33.0f, 150.0f, 271.0f})
    for (float theta : {0.0f, 45.0f, 90.0f, 123.0f}) {
      const Vec3f v = Spherical_To_Cell_Moment(2.5f, phi, theta, 90.0f);
      const float pi = 3.14159265f / 180.0f;
      EXPECT_NEAR(v[0], 2.5f * std::sin(theta * pi) * std::cos(phi * pi), 1e-5f);
      EXPECT_NEAR(v[1], 2.5f * std::sin(theta * pi) * std::sin(phi * pi), 1e-5f);
      EXPECT_NEAR(v[2], 2.5f * std::cos(theta * pi), 1e-5f);
    }
  // gamma = 120, phi = 60 in the plane: along a + b.
  const Vec3f ab = Spherical_To_Cell_Moment(1.0f, 60.0f, 90.0f, 120.0f);
  EXPECT_NEAR(ab[0], 1.0f, 1e-5f);
  EXPECT_NEAR(ab[1], 1.0f, 1e-5f);
  EXPECT_NEAR(ab[2], 0.0f, 1e-5f);
  // Along the normal whatever phi and gamma.
  const Vec3f up = Spherical_To_Cell_Moment(3.0f, 77.0f, 0.0f, 104.0f);
  EXPECT_NEAR(up[0], 0.0f, 1e-6f);
  EXPECT_NEAR(up[1], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(up[2], 3.0f);
}

TEST(Moment_Conversions, ModulusSurvivesTheCellsCartesianMatrix) {
  // Components on unit vectors along a, b and the normal c (alpha = beta = 90): as fractional
  // components divided by the lengths, the cell's Cartesian matrix gives back modulus M.
  for (float gamma : {60.0f, 90.0f, 104.5f, 120.0f}) {
    quellix::metrics::Cell_Type cell;
    quellix::metrics::Set_Cell_From_Parameters({4.1f, 5.3f, 7.7f}, {90.0f, 90.0f, gamma}, cell);
    for (float phi : {10.0f, 95.0f, 230.0f})
      for (float theta : {20.0f, 90.0f, 160.0f}) {
        const Vec3f u = Spherical_To_Cell_Moment(4.2f, phi, theta, gamma);
        const Vec3f f{u[0] / cell.Lengths[0], u[1] / cell.Lengths[1], u[2] / cell.Lengths[2]};
        float sq = 0;
        for (int i = 0; i < 3; ++i) {
          const float c = cell.Cr_Orth_cel[i][0] * f[0] + cell.Cr_Orth_cel[i][1] * f[1] + cell.Cr_Orth_cel[i][2] * f[2];
          sq += c * c;
        }
        EXPECT_NEAR(std::sqrt(sq), 4.2f, 2e-5f) << gamma << " " << phi << " " << theta;
      }
  }
}

TEST(Moment_Conversions, CrystalMomentFromTheCartesianMatrixAndScale) {
  const Mat3f a{{{0.5f, 0.1f, 0.0f}, {0.0f, 0.25f, 0.2f}, {0.0f, 0.0f, 0.125f}}};
  const Vec3f s{2.0f, 4.0f, 8.0f};
  // theta = 0: s times A (0, 0, M) whatever phi.
  for (float phi : {0.0f, 40.0f, 200.0f}) {
    const Vec3f v = Spherical_To_Crystal_Moment(3.0f, phi, 0.0f, a, s);
    EXPECT_NEAR(v[0], 0.0f, 1e-6f);
    EXPECT_NEAR(v[1], 4.0f * 0.2f * 3.0f, 1e-5f);
    EXPECT_NEAR(v[2], 8.0f * 0.125f * 3.0f, 1e-5f);
  }
  const Vec3f x = Spherical_To_Crystal_Moment(1.0f, 0.0f, 90.0f, a, s);
  EXPECT_NEAR(x[0], 1.0f, 1e-6f);
  EXPECT_NEAR(x[1], 0.0f, 1e-6f);
}

TEST(Moment_Conversions, AffineOperatorAndLocalFrame) {
  const Mat3f r{{{0, -1, 0}, {1, -1, 0}, {0, 0, 1}}};  // threefold along z
  const Vec3f v{0.1f, 0.3f, 0.7f}, t{0.5f, 0.25f, 1.0f / 3.0f};
  const struct {
    int n;
    Vec3f out;
  } cases[] = {
      {0, {-0.3f, -0.2f, 0.7f}},
      {1, {0.2f, 0.05f, 0.7f + 1.0f / 3.0f}},
      {2, {0.7f, 0.3f, 0.7f + 2.0f / 3.0f}},
  };
  for (const auto& c : cases) {
    const Vec3f o = Apply_Affine_Operator(r, v, t, c.n);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(o[i], c.out[i], 1e-6f) << c.n;
  }
  // Identity frame at the origin leaves the point; a rotated frame uses the transpose.
  const Mat3f id{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Vec3f p{1.5f, -2.0f, 0.5f};
  Transform_To_Local_Frame(id, {0, 0, 0}, p);
  EXPECT_FLOAT_EQ(p[0], 1.5f);
  EXPECT_FLOAT_EQ(p[1], -2.0f);
  EXPECT_FLOAT_EQ(p[2], 0.5f);
  // Columns: local x along (0,1,0), local y along (-1,0,0), local z along z.
  const Mat3f axes{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  Vec3f q{1.0f, 3.0f, 2.0f};
  Transform_To_Local_Frame(axes, {1.0f, 1.0f, 1.0f}, q);
  EXPECT_FLOAT_EQ(q[0], 2.0f);
  EXPECT_FLOAT_EQ(q[1], 0.0f);
  EXPECT_FLOAT_EQ(q[2], 1.0f);
}

}  // namespace
}  // namespace tarnvale::testing
