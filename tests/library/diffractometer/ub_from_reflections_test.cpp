// Orientation matrices from reflections: the Busing-Levy B matrix, UB from two reflections in the
// horizontal plane and from one reflection with a zone axis, checked against numpy references
// and by bringing the reflections back through the circle matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "diffractometer/diffractometer_geometry.h"
#include "math/trigonometry.h"
#include "metrics/cell.h"

using namespace quellix;
using namespace quellix::diffractometer;
using quellix::metrics::Cell_Type;

namespace {

// The cell routine reports trouble through a shared flag and not through a return value, so it is
// checked here, and a bad cell fails where it is built and not later in the matrices.
Cell_Type Make_Cell(float a, float b, float c, float al, float be, float ga) {
  Cell_Type cell;
  metrics::Set_Cell_From_Parameters(Vec3f{a, b, c}, Vec3f{al, be, ga}, cell);
  EXPECT_FALSE(metrics::Metrics_Error_State.Flag);
  return cell;
}

Vec3f Mul(const Mat3f& m, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

double Det(const Mat3f& m) {
  return static_cast<double>(m[0][0]) * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// U = UB B^-1 must be a proper rotation.
void Expect_Proper_Rotation(const Mat3f& ub, const Cell_Type& cell) {
  // BL_Minv is the inverse of the Busing-Levy B, so the product strips the cell's metric from UB
  // and leaves the pure orientation.
  Mat3f u{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) u[i][j] += ub[i][k] * cell.BL_Minv[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += u[k][i] * u[k][j];
      EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 2e-5f) << i << "," << j;
    }
  // A mirror image also passes the orthogonality check above; only the determinant, +1 and not -1,
  // rules it out.
  EXPECT_NEAR(Det(u), 1.0, 2e-5);
}

// The lab vector of h at (omega, chi = 0, phi = 0) for the orientation UB must be the one of a
// reflection in diffraction at 2theta in the horizontal plane: (sin 2th, cos 2th - 1, 0)/lambda.
void Expect_In_Diffraction(const Mat3f& ub, const Vec3f& h, float lambda, float omega) {
  const Vec3f v = Mul(ub, h);
  const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  // The length of UB h fixes theta by the Bragg condition. For (1,1,0) in the 4 x 5 x 6 cell, |v|
  // = sqrt(1/16 + 1/25) = 0.320; at lambda 1.1, sin(theta) = 0.176 and 2theta is about 20.3
  // degrees.
  const float theta = math::Arcsin_Deg(0.5f * lambda * len);
  const Vec3f lab = Calc_Lab_Vector_From_Phi_Vector(v, omega, 0.0f, 0.0f);
  const Vec3f want = Calc_Lab_Vector(lambda, 2.0f * theta, 0.0f);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(lab[i], want[i], 2e-5f) << "component " << i;
}

// One line of the reference file holds 32 numbers in the order of these fields: 6 + 1 + 3 + 3 + 1
// + 9 + 9. Both matrices are stored row by row.
struct Reference_Case {
  float cell[6];
  float lambda;
  Vec3f h1, h2;
  float omega2;
  Mat3f b, ub;
};

std::vector<Reference_Case> Read_References() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/diffractometer/ub_reference.txt");
  std::vector<Reference_Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    Reference_Case c{};
    for (float& x : c.cell) s >> x;
    s >> c.lambda >> c.h1[0] >> c.h1[1] >> c.h1[2] >> c.h2[0] >> c.h2[1] >> c.h2[2] >> c.omega2;
    for (auto& row : c.b)
      for (float& x : row) s >> x;
    for (auto& row : c.ub)
      for (float& x : row) s >> x;
    // A read that runs out of numbers leaves the stream in a failed state, so a blank or short
    // line adds no half-filled case.
    if (s) cases.push_back(c);
  }
  return cases;
}

}  // namespace

TEST(BusingLevy, MatchesNumpyCholeskyAndReciprocalMetric) {
  const auto cases = Read_References();
  // Lines that do not parse are dropped without notice, so the exact count shows that the file was
  // read in full.
  ASSERT_EQ(cases.size(), 7u);
  for (const auto& c : cases) {
    const Cell_Type cell = Make_Cell(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    const Mat3f b = Calc_Busing_Levy_B_Matrix(cell);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Any rotation of B gives the same reciprocal metric, so the check on btb below cannot
        // tell such matrices apart. This comparison, element by element, fixes which one the
        // function must return.
        EXPECT_NEAR(b[i][j], c.b[i][j], 2e-6f) << c.cell[0] << " element " << i << j;
        float btb = 0;  // (B^T B)_ij is the reciprocal metric
        for (int k = 0; k < 3; ++k) btb += b[k][i] * b[k][j];
        EXPECT_NEAR(btb, cell.GR[i][j], 1e-6f);
      }
  }
}

TEST(UBFromTwoReflections, ReproducesNumpyAndBothReflections) {
  for (const auto& c : Read_References()) {
    const Cell_Type cell = Make_Cell(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    Mat3f ub{};
    bool ok = false;
    // The old text shows that a successful call empties the message and does not just leave it
    // alone.
    std::string message = "old";
    // Only the omega of the second reflection is given. Together with the condition that both
    // reflections lie in the horizontal plane, it fixes the whole orientation.
    Calc_UB_From_Two_Reflections(c.lambda, cell, c.h1, c.h2, c.omega2, ub, ok, message);
    ASSERT_TRUE(ok) << message;
    EXPECT_TRUE(message.empty());
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(ub[i][j], c.ub[i][j], 2e-5f) << "UB " << i << j;
    Expect_Proper_Rotation(ub, cell);
    // h2 is in diffraction at omega2, h1 at the omega the two-reflection geometry implies.
    Expect_In_Diffraction(ub, c.h2, c.lambda, c.omega2);
    const Vec3f v1 = Mul(ub, c.h1);
    const Vec3f v2 = Mul(ub, c.h2);
    // A zero z component at omega, chi and phi all 0 is what puts a reflection in the horizontal
    // plane, and a turn of omega keeps it there.
    EXPECT_NEAR(v1[2], 0.0f, 1e-6f);  // both in the horizontal plane
    EXPECT_NEAR(v2[2], 0.0f, 1e-6f);
  }
}

TEST(UBFromTwoReflections, RefusesWhatNoOrientationFits) {
  const Cell_Type cell = Make_Cell(5.43f, 5.43f, 5.43f, 90, 90, 90);
  // The first pair points along one direction, which leaves the rotation about that direction
  // open. The second contains a reflection with no direction at all. The third is a valid pair of
  // directions, but (8,8,0) cannot diffract at this wavelength.
  struct Case {
    Vec3f h1, h2;
    float lambda;
    const char* message;
  } cases[] = {
      {{1, 0, 0}, {2, 0, 0}, 1.2f, "The two provided reflections are co-linear, no UB-matrix can be calculated"},
      {{0, 0, 0}, {1, 1, 0}, 1.2f, "A reflection with null indices gives no UB-matrix"},
      // (8,8,0) has 2 sin(theta) = lambda d* = 1.2 * 2.08 > 2: beyond the limiting sphere.
      {{1, 1, 1},
       {8, 8, 0},
       1.2f,
       "A reflection lies beyond the limiting sphere (sin(theta) > 1), no UB-matrix can be calculated"},
  };
  for (const auto& c : cases) {
    Mat3f ub{};
    ub[0][0] = 7.0f;  // untouched on these failures
    bool ok = true;
    std::string message;
    Calc_UB_From_Two_Reflections(c.lambda, cell, c.h1, c.h2, 10.0f, ub, ok, message);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(ub[0][0], 7.0f);
    EXPECT_EQ(ub[1][1], 0.0f);
  }
}

TEST(UBFromZoneAxis, ReflectionNotInTheZoneIsRefused) {
  const Cell_Type cell = Make_Cell(4.0f, 5.0f, 6.0f, 90, 90, 90);
  // A reflection belongs to the zone only if its product with the axis is 0; here it is 1 or -1,
  // so no horizontal plane can hold it.
  for (const Vec3f& h : {Vec3f{1, 0, 1}, Vec3f{1, 0, -1}}) {
    metrics::Zone_Basis_Type plane;
    plane.Direction = Vec3i{0, 0, 1};
    Mat3f ub{};
    bool ok = true;
    std::string message;
    Calc_UB_From_Zone_Axis(1.0f, cell, plane, h, 20.0f, ub, ok, message);
    EXPECT_FALSE(ok);
    // The numbers are printed eight characters wide with three decimals, so a minus sign takes the
    // place of a blank and the message keeps its length.
    const std::string l = h[2] > 0 ? "   1.000" : "  -1.000";
    EXPECT_EQ(message,
              "The given reflection:    1.000   0.000" + l + " is not perpendicular to:    0.000   0.000   1.000");
  }
}

TEST(UBFromZoneAxis, ZoneAxisStandsVerticalAndReflectionDiffracts) {
  // Each h is perpendicular to its axis, for example (1,-1,2) with (1,1,0): 1 - 1 + 0 = 0. The
  // cells run from orthogonal to triclinic, and the omegas cover both signs and angles beyond 90.
  struct Case {
    float cell[6];
    Vec3i axis;
    Vec3f h;
    float omega;
  } cases[] = {
      {{4.0f, 5.0f, 6.0f, 90, 90, 90}, {0, 0, 1}, {1, 1, 0}, 20.0f},
      {{4.0f, 5.0f, 6.0f, 90, 90, 90}, {1, 0, 0}, {0, 2, 1}, -35.0f},
      {{7.1f, 8.3f, 9.7f, 90, 104.5f, 90}, {1, 1, 0}, {1, -1, 2}, 75.0f},
      {{5.1f, 6.2f, 7.3f, 81.5f, 97.2f, 103.4f}, {1, 0, 1}, {1, 2, -1}, -120.0f},
  };
  const float lambda = 1.1f;
  for (const auto& c : cases) {
    const Cell_Type cell = Make_Cell(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    metrics::Zone_Basis_Type plane;
    // Only the direction is set before the call; the two basis vectors are read from the same
    // object afterwards.
    plane.Direction = c.axis;
    Mat3f ub{};
    bool ok = false;
    std::string message;
    Calc_UB_From_Zone_Axis(lambda, cell, plane, c.h, c.omega, ub, ok, message);
    ASSERT_TRUE(ok) << message;
    Expect_Proper_Rotation(ub, cell);
    Expect_In_Diffraction(ub, c.h, lambda, c.omega);
    // Both plane vectors lie in the zone, so the whole zone lies in the horizontal plane.
    for (const Vec3i& p : {plane.Basis_1, plane.Basis_2}) {
      // These are whole-number indices, so the product with the axis has to be exactly 0, with no
      // tolerance.
      EXPECT_EQ(p[0] * c.axis[0] + p[1] * c.axis[1] + p[2] * c.axis[2], 0);
      const Vec3f v = Mul(ub, Vec3f{float(p[0]), float(p[1]), float(p[2])});
      EXPECT_NEAR(v[2], 0.0f, 1e-6f);
    }
    if (c.cell[3] == 90 && c.cell[4] == 90 && c.cell[5] == 90) {
      // Orthogonal cell: UB's columns are orthogonal with lengths a*, b*, c*.
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          float s = 0;
          for (int k = 0; k < 3; ++k) s += ub[k][i] * ub[k][j];
          // The rotation cancels in the product of UB's transpose with UB, which leaves the
          // reciprocal metric. For an orthogonal cell this is diagonal with 1 / a^2 and so on: an
          // edge of 4 gives 0.0625.
          EXPECT_NEAR(s, i == j ? 1.0f / (c.cell[i] * c.cell[i]) : 0.0f, 1e-6f);
        }
    }
  }
}

TEST(OrthonormalTriple, FramesAndDegenerateInput) {
  // The part of b along a is taken away before b is scaled: (1,3,0) loses (1,0,0) and becomes
  // (0,1,0). Both inputs are replaced by their unit vectors, so a caller who needs the originals
  // must keep copies.
  Vec3f a{2, 0, 0}, b{1, 3, 0};
  Mat3f m{};
  int ierr = 5;
  Calc_Orthonormal_Triple(a, b, m, ierr);
  EXPECT_EQ(ierr, 0);
  const Mat3f want{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m[i][j], want[i][j], 1e-7f);
  EXPECT_EQ(a, (Vec3f{1, 0, 0}));
  EXPECT_NEAR(b[1], 1.0f, 1e-7f);
  // The first pair has a null vector and the second is antiparallel, -2 times (1,2,3); neither
  // spans a plane. On failure the matrix and the first vector must stay as they were.
  for (auto [p, q] : {std::pair{Vec3f{0, 0, 0}, Vec3f{1, 0, 0}}, std::pair{Vec3f{1, 2, 3}, Vec3f{-2, -4, -6}}}) {
    Mat3f keep{};
    keep[2][2] = 9;
    const Vec3f p0 = p;
    Calc_Orthonormal_Triple(p, q, keep, ierr);
    EXPECT_EQ(ierr, -1);
    EXPECT_EQ(keep[2][2], 9.0f);
    EXPECT_EQ(p, p0);
  }
}

TEST(Reflections, FailedTripleGivesZeroUB) {
  Mat3f ub{};
  ub[0][0] = 3;
  int ierr = 0;
  const Mat3f b{{{0.2f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.2f}}};
  // The first two directions are independent, but (2,2,0) is twice (1,1,0), so no triple can be
  // built from the second pair. The matrix is cleared in this case, unlike in
  // Calc_UB_From_Two_Reflections, where the refused cases above leave it untouched.
  Calc_Reflection_Triples(b, Vec3f{1, 0, 0}, Vec3f{0, 1, 0}, Vec3f{1, 1, 0}, Vec3f{2, 2, 0}, ub, ierr);
  EXPECT_EQ(ierr, -1);
  for (const auto& row : ub)
    for (float x : row) EXPECT_EQ(x, 0.0f);
}
