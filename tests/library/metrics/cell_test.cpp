// Cell construction against independent reference metrics, invariants, failures and volume s.u.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "math3d/primitives.h"
#include "metrics/cell.h"

using namespace quellix;
using namespace quellix::metrics;

namespace {

// Tests cell construction against a table of reference values, against numbers written out here,
// and against relations that the matrices of one cell must satisfy among themselves. The table is
// loaded into records, and each record is built in both Cartesian frames before the matrix helpers
// compare products with the identity or the metric tensor. Failure is reported through the shared
// Metrics_Error_State, not a return value, so it has to be looked at before another construction
// changes it.
struct Reference_Cell {
  std::string name;
  Vec3f lengths, angles;
  double volume;
  double rec[6];
  double orth[3][3];
};

// Each data row is a name, a tab and 22 numbers: three lengths, three angles, the volume, six
// reciprocal parameters and nine matrix elements. Blank lines and lines starting with # are
// skipped. A file that cannot be opened gives an empty vector, which the caller's size check turns
// into a failure.
std::vector<Reference_Cell> Load_References() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/metrics/cells.tsv");
  std::vector<Reference_Cell> cells;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Reference_Cell c;
    // Reading up to the tab lets a name contain spaces, which the >> used for the numbers would
    // split.
    std::getline(s, c.name, '\t');
    double v[22];
    for (double& x : v) s >> x;
    c.lengths = {float(v[0]), float(v[1]), float(v[2])};
    c.angles = {float(v[3]), float(v[4]), float(v[5])};
    c.volume = v[6];
    for (int i = 0; i < 6; ++i) c.rec[i] = v[7 + i];
    // The matrix is listed row by row: i = 5 puts v[18] into row 1, column 2, counted from 0.
    for (int i = 0; i < 9; ++i) c.orth[i / 3][i % 3] = v[13 + i];
    cells.push_back(c);
  }
  return cells;
}

Mat3f Product(const Mat3f& a, const Mat3f& b) {
  Mat3f m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

Mat3f Transpose(const Mat3f& a) {
  Mat3f t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

void Expect_Matrix_Near(const Mat3f& a, const Mat3f& b, float tol, const std::string& what) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i][j], b[i][j], tol) << what << " (" << i << "," << j << ")";
}

const Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

}  // namespace

TEST(Cell, AgreesWithIndependentMetricsInEveryFamily) {
  const auto refs = Load_References();
  // Without this lower bound an empty table would let the loop below pass without checking a
  // single cell.
  ASSERT_GE(refs.size(), 10u);
  for (const auto& r : refs) {
    SCOPED_TRACE(r.name);
    for (const char* frame : {"A", ""}) {
      Cell_Type cell;
      Set_Cell_From_Parameters(r.lengths, r.angles, cell, frame);
      ASSERT_FALSE(Metrics_Error_State.Flag) << Metrics_Error_State.Message;
      // The allowance is relative, since single-precision rounding grows with the value: a volume
      // of 125 may be off by 2.5e-4.
      const float vt = 2e-6f * static_cast<float>(r.volume);
      EXPECT_NEAR(cell.Volume, r.volume, vt);
      EXPECT_NEAR(cell.Rec_Volume * cell.Volume, 1.0f, 1e-6f);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(cell.Rec_Lengths[i], r.rec[i], 2e-6 * r.rec[i]);
        EXPECT_NEAR(cell.Rec_Angles[i], r.rec[3 + i], 2e-4);
      }
      // Elements of Cr_Orth_cel are lengths and those of GD are squared lengths, so their
      // tolerances grow with scale and scale squared. For edges 5, 6, 7 they come to 2.8e-5 and
      // about 2e-4.
      const float scale = std::max({r.lengths[0], r.lengths[1], r.lengths[2]});
      if (frame[0] == 'A') {
        Mat3f ref{};
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) ref[i][j] = static_cast<float>(r.orth[i][j]);
        // The table gives the matrix for frame A alone; frame C is covered by its exact zeros and
        // by the products below.
        Expect_Matrix_Near(cell.Cr_Orth_cel, ref, 4e-6f * scale, "Cr_Orth_cel frame A");
        EXPECT_EQ(cell.Cart_Frame, 'A');
      } else {
        // Frame C: z along c and y in the bc-plane, so the matrix is lower triangular.
        EXPECT_EQ(cell.Cart_Frame, 'C');
        EXPECT_EQ(cell.Cr_Orth_cel[0][1], 0.0f);
        EXPECT_EQ(cell.Cr_Orth_cel[0][2], 0.0f);
        EXPECT_EQ(cell.Cr_Orth_cel[1][2], 0.0f);
      }
      Expect_Matrix_Near(Product(cell.Orth_Cr_cel, cell.Cr_Orth_cel), identity, 2e-6f, "Orth Cr = I");
      Expect_Matrix_Near(Product(cell.BL_M, cell.BL_Minv), identity, 2e-6f, "B Binv = I");
      // The columns of Cr_Orth_cel are the cell edges, so their dot products give GD in either
      // frame. For 5, 6, 7, 80, 95, 110 in frame A, 5 x -2.0521 = -10.26, which is ab cos(gamma).
      Expect_Matrix_Near(Product(Transpose(cell.Cr_Orth_cel), cell.Cr_Orth_cel), cell.GD, 4e-6f * scale * scale,
                         "Cr^T Cr = GD");
      Expect_Matrix_Near(Product(cell.GD, cell.GR), identity, 5e-6f, "GD GR = I");
    }
  }
}

TEST(Cell, ExamplesOfTheConstructor) {
  Cell_Type cell;
  Set_Cell_From_Parameters({5, 6, 7}, {80, 95, 110}, cell, "A");
  EXPECT_NEAR(cell.Volume, 194.2500f, 1e-3f);
  EXPECT_NEAR(cell.Rec_Angles[0], 98.8388f, 1e-3f);
  EXPECT_NEAR(cell.Rec_Angles[1], 88.2807f, 1e-3f);
  EXPECT_NEAR(cell.Rec_Angles[2], 70.5371f, 1e-3f);
  Expect_Matrix_Near(cell.Cr_Orth_cel, {{{5, -2.0521f, -0.6101f}, {0, 5.6382f, 1.0715f}, {0, 0, 6.8906f}}}, 1e-4f,
                     "frame A");
  // The same bl is expected for frames A and C, so the choice of frame must not leak into BL_M.
  // Its last element is 1/c = 1/7.
  const Mat3f bl{{{0.212931f, 0.059807f, 0.004354f}, {0, 0.169238f, -0.025190f}, {0, 0, 0.142857f}}};
  Expect_Matrix_Near(cell.BL_M, bl, 2e-6f, "BL_M frame A");
  Set_Cell_From_Parameters({5, 6, 7}, {80, 95, 110}, cell);
  Expect_Matrix_Near(cell.Cr_Orth_cel, {{{4.6963f, 0, 0}, {-1.6596f, 5.9088f, 0}, {-0.4358f, 1.0419f, 7}}}, 1e-4f,
                     "frame C");
  Expect_Matrix_Near(cell.BL_M, bl, 2e-6f, "BL_M frame C");
  Set_Cell_From_Parameters({5, 6, 7}, {80, 95, 110}, cell, "c");
  // The letter is kept in the case it was given, while an omitted frame is recorded as upper-case
  // C.
  EXPECT_EQ(cell.Cart_Frame, 'c');
  Expect_Matrix_Near(cell.BL_M, bl, 2e-6f, "BL_M by the explicit path");
  Set_Cell_From_Parameters({5, 6, 7}, {80, 95, 110}, cell, "a");
  EXPECT_EQ(cell.Cart_Frame, 'a');
  EXPECT_NEAR(cell.Cr_Orth_cel[0][1], -2.0521f, 1e-4f);

  Cell_Type zero_angle;
  // The zero alpha is taken as 90, so V = 4 x 4 x 6 x sin(120) = 83.138 and the third reciprocal
  // angle is 180 - 120 = 60.
  Set_Cell_From_Parameters({4, 4, 6}, {0, 90, 120}, zero_angle);
  EXPECT_EQ(zero_angle.Angles[0], 90.0f);
  EXPECT_NEAR(zero_angle.Volume, 83.1384f, 1e-3f);
  EXPECT_NEAR(zero_angle.Rec_Angles[2], 60.0f, 1e-4f);

  const Vec3f lsu{0.01f, 0.01f, 0.01f};
  Set_Cell_From_Parameters({5, 5, 5}, {90, 90, 90}, cell, "", &lsu, nullptr);
  EXPECT_EQ(cell.Lengths_Sigma, (Vec3f{0, 0, 0})) << "one s.u. array alone is ignored";
  EXPECT_EQ(cell.Lengths_Aux, (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(cell.Cart_Frame, 'C');
  EXPECT_NEAR(cell.GR[0][0], 0.04f, 1e-8f);
}

TEST(Cell, BadParametersAreErrors) {
  struct Case {
    std::string name;
    Vec3f lengths, angles;
  };
  // Several angle sets make the root in the volume vanish: 60, 30, 90 gives 1 - 0.25 - 0.75 = 0,
  // and three angles of 120 give 1 - 0.75 - 0.25 = 0. The long edges fail by range, as 1e30
  // squared exceeds the largest float, about 3.4e38.
  const std::vector<Case> cases = {
      {"zero length", {0, 5, 5}, {90, 90, 90}},
      {"angle above the sum of the others", {5, 5, 5}, {150, 40, 60}},
      {"angles summing to 360", {5, 5, 5}, {120, 120, 120}},
      {"angle of 180", {5, 5, 5}, {180, 90, 90}},
      {"length whose square overflows", {5, 1e30f, 5}, {90, 90, 90}},
      {"two long lengths", {1e20f, 1e20f, 5}, {90, 90, 100}},
      // Edges that are no positive lengths, even two negative ones whose volume is positive.
      {"negative length", {-5, 5, 5}, {90, 90, 90}},
      {"two negative lengths", {-5, -5, 5}, {90, 90, 90}},
      // Angles of a cell too flat for single precision, and a negative angle (a zero one is a
      // right angle).
      {"angle of 0.0005 degrees", {5, 5, 5}, {0.0005f, 90, 90}},
      {"angles of a flat cell", {5, 5, 5}, {60, 30, 90}},
      {"negative angle", {5, 5, 5}, {90, -30, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Cell_Type cell;
    Set_Cell_From_Parameters(c.lengths, c.angles, cell);
    EXPECT_TRUE(Metrics_Error_State.Flag);
    // rfind with start 0 returns 0 only if the message begins with this text, so whatever follows
    // it is left open.
    EXPECT_EQ(Metrics_Error_State.Message.rfind(" Bad cell parameters", 0), 0u) << Metrics_Error_State.Message;
    // Even a rejected cell must hold no NaN in its matrix; infinities are not tested for.
    for (const auto& row : cell.Cr_Orth_cel)
      for (float x : row) EXPECT_FALSE(std::isnan(x));
  }
  Cell_Type cell;
  Set_Cell_From_Parameters({5, 5, 5}, {90, 90, 90}, cell);
  EXPECT_FALSE(Metrics_Error_State.Flag) << "a good construction clears the flag";
  // A sharp cell that single precision still holds is a cell: V = abc sqrt(1 - 3c^2 + 2c^3).
  Set_Cell_From_Parameters({5, 5, 5}, {10, 10, 10}, cell);
  EXPECT_FALSE(Metrics_Error_State.Flag) << Metrics_Error_State.Message;
  // Here 1 - 3c^2 + 2c^3 is only about 0.000685, what remains after larger terms cancel, giving V
  // near 3.27. That loss of digits in single precision is why the tolerance is as wide as 2e-3 of
  // the volume.
  const double c = std::cos(10.0 * 3.14159265358979323846 / 180.0);
  EXPECT_NEAR(cell.Volume, 125.0 * std::sqrt(1.0 - 3.0 * c * c + 2.0 * c * c * c), 2e-3 * cell.Volume);
}

TEST(Cell, HelpersAndVolumeUncertainty) {
  const Mat3f g = Get_Metric_Tensor({4, 4, 6}, {90, 90, 120});
  EXPECT_NEAR(g[0][1], -8.0f, 1e-5f);
  EXPECT_FLOAT_EQ(g[2][2], 36.0f);
  Vec3f rl{}, ra{};
  float v = 0, rv = 0;
  Get_Reciprocal_Cell({4, 4, 6}, {90, 90, 120}, rl, ra, v, rv);
  // For gamma = 120 the reciprocal length is 1 / (4 sin 120) = 0.288675.
  EXPECT_NEAR(rl[0], 0.288675f, 1e-6f);
  EXPECT_NEAR(ra[2], 60.0f, 1e-4f);

  // Lengths only: sigma(V)/V = sqrt(sum (sigma_i/l_i)^2) for any angles.
  const Vec3f lsu{0.01f, 0.02f, 0.03f}, zero{0, 0, 0}, asu{0.1f, 0.2f, 0.05f};
  float vol = 0, vsu = 0;
  Get_Volume_With_Sigma({5, 6, 7}, {80, 95, 110}, lsu, zero, vol, vsu);
  // The relative parts 0.002, 0.00333 and 0.00429 combine to 0.00579, so a volume of 194.25 has an
  // uncertainty of about 1.124.
  const float rel = std::sqrt((0.01f / 5) * (0.01f / 5) + (0.02f / 6) * (0.02f / 6) + (0.03f / 7) * (0.03f / 7));
  EXPECT_NEAR(vsu, vol * rel, 1e-4f);
  Get_Volume_With_Sigma({5, 6, 7}, {80, 95, 110}, zero, zero, vol, vsu);
  EXPECT_EQ(vsu, 0.0f);

  // With angles too, both routines agree, and agree with propagation by finite differences.
  Get_Volume_With_Sigma({5, 6, 7}, {80, 95, 110}, lsu, asu, vol, vsu);
  Cell_Type cell;
  Set_Cell_From_Parameters({5, 6, 7}, {80, 95, 110}, cell, "", &lsu, &asu);
  EXPECT_NEAR(Get_Volume_Sigma(cell), vsu, 1e-3f);
  double var = 0;
  const double p0[6] = {5, 6, 7, 80, 95, 110}, su[6] = {0.01, 0.02, 0.03, 0.1, 0.2, 0.05};
  for (int k = 0; k < 6; ++k) {
    // Shifts parameter k alone and recomputes the volume in double precision, where a step of 1e-4
    // is still well resolved.
    auto volume_at = [&](double delta) {
      double p[6];
      for (int i = 0; i < 6; ++i) p[i] = p0[i] + (i == k ? delta : 0);
      const double d = 3.141592653589793 / 180;
      const double ca = std::cos(p[3] * d), cb = std::cos(p[4] * d), cg = std::cos(p[5] * d);
      return p[0] * p[1] * p[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
    };
    // The slope for an angle is per degree, and su holds angle uncertainties in degrees, so the
    // product needs no conversion. Squares are summed because the six parameters are treated as
    // independent.
    const double dv = (volume_at(1e-4) - volume_at(-1e-4)) / 2e-4;
    var += dv * dv * su[k] * su[k];
  }
  EXPECT_NEAR(vsu, std::sqrt(var), 1e-3);
}
