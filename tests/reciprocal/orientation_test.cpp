// Orientation matrix of the viewer: B^T B reproduces the reciprocal metric for a table of cells
// and direction pairs (oblique cells included), the first direction lies along +x, the second
// in the xy plane with positive y, and the frame is right-handed.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "metrics/cell.h"
#include "orientation.h"
#include "viewer_model.h"

namespace qm = quellix::metrics;
using quellix::Mat3f;
using quellix::Vec3f;

namespace {

qm::Cell_Type make_cell(Vec3f lengths, Vec3f angles) {
  qm::Cell_Type cell;
  qm::Set_Cell_From_Parameters(lengths, angles, cell);
  return cell;
}

// Multiplies row by column, so column j of b holds the Cartesian components of reciprocal axis j,
// and an index triple h goes in as a column vector.
Vec3f times(const Mat3f& b, const Vec3f& h) {
  Vec3f v{};
  for (int i = 0; i < 3; ++i) v[i] = b[i][0] * h[0] + b[i][1] * h[1] + b[i][2] * h[2];
  return v;
}

// Expands along the first row. The inner 2x2 differences are still formed in float and the outer
// products alone are double, which is why the volume check below allows a relative error of 1e-4.
double determinant(const Mat3f& m) {
  return static_cast<double>(m[0][0]) * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         static_cast<double>(m[0][1]) * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         static_cast<double>(m[0][2]) * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

}  // namespace

// No expected matrix is written down. The test checks properties that together fix B: its metric,
// the directions of r1 and r2, and its handedness. New cells or pairs can therefore be added to
// the tables without working out any elements.
TEST(OrientationMatrix, ReproducesTheReciprocalMetricOfEveryCell) {
  struct Cell_Case {
    Vec3f lengths, angles;
  };
  const std::vector<Cell_Case> cells = {
      {{5.64f, 5.64f, 5.64f}, {90, 90, 90}},          // cubic
      {{4.2f, 7.9f, 11.3f}, {90, 90, 90}},            // orthorhombic
      {{6.1f, 8.3f, 9.7f}, {90, 117.4f, 90}},         // monoclinic, obtuse beta
      {{3.2f, 3.2f, 5.2f}, {90, 90, 120}},            // hexagonal
      {{5.1f, 6.3f, 7.4f}, {103.2f, 96.7f, 111.9f}},  // triclinic, all obtuse
      {{7.7f, 8.1f, 9.9f}, {64.3f, 78.5f, 82.1f}},    // triclinic, all acute
      {{4.9f, 10.2f, 6.6f}, {78.1f, 118.6f, 95.3f}},  // triclinic, mixed
  };
  // The two directions of a pair must not be parallel, since the second one fixes the xy plane.
  // The last pair swaps the natural order: with b* along x and a* at positive y, a right-handed
  // frame needs c* at negative z, so a sign taken for granted would show up here.
  const std::vector<std::pair<Vec3f, Vec3f>> pairs = {
      {{1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {1, 0, 0}},   {{1, 1, 0}, {0, 0, 1}},
      {{1, -1, 2}, {0, 1, 1}}, {{2, 1, -1}, {-1, 3, 0}}, {{0, 1, 0}, {1, 0, 0}},
  };
  for (const Cell_Case& cc : cells) {
    const qm::Cell_Type cell = make_cell(cc.lengths, cc.angles);
    for (const auto& [r1, r2] : pairs) {
      Mat3f b{};
      reciprocal::Get_Orientation_Matrix(r1, r2, cell, b);
      const auto where = ::testing::Message()
                         << "cell " << cc.lengths[0] << " " << cc.angles[0] << " " << cc.angles[1] << " "
                         << cc.angles[2] << ", r1 " << r1[0] << r1[1] << r1[2] << ", r2 " << r2[0] << r2[1] << r2[2];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // Element (i, j) of B^T B is the dot product of columns i and j, that is of two
          // reciprocal axes.
          double btb = 0.0;
          for (int k = 0; k < 3; ++k) btb += static_cast<double>(b[k][i]) * b[k][j];
          // The tolerance scales with the diagonal elements because an off-diagonal one can be
          // zero, as in the orthorhombic cell, and a tolerance relative to it would then vanish. A
          // mirrored B passes this check too, so the determinant is tested separately.
          EXPECT_NEAR(btb, cell.GR[i][j], 2e-5 * (std::abs(cell.GR[i][i]) + std::abs(cell.GR[j][j])))
              << where << " element " << i << j;
        }
      // The Cartesian images of both directions. The length of the first, l1, sets the scale of
      // the tolerances below, so that they suit short and long reciprocal vectors alike.
      const Vec3f c1 = times(b, r1), c2 = times(b, r2);
      const double l1 = std::sqrt(c1[0] * c1[0] + c1[1] * c1[1] + c1[2] * c1[2]);
      EXPECT_GT(c1[0], 0.0f) << where;
      EXPECT_NEAR(c1[1], 0.0, 1e-5 * l1) << where;
      EXPECT_NEAR(c1[2], 0.0, 1e-5 * l1) << where;
      EXPECT_GT(c2[1], 0.0f) << where;
      EXPECT_NEAR(c2[2], 0.0, 1e-5 * l1) << where;
      // Right-handed: det B is the reciprocal cell volume.
      EXPECT_NEAR(determinant(b), cell.Rec_Volume, 1e-4 * cell.Rec_Volume) << where;
      // The reference length follows the r1 and cell of the latest Get_Orientation_Matrix call, so
      // it has to be read before the next pass of the loop replaces it.
      EXPECT_NEAR(reciprocal::Orientation_Reference_Length, 0.7 * l1, 1e-5 * l1) << where;
    }
  }
}

// With a* along x and b* along y the matrix is diagonal: 1/4 = 0.25, 1/5 = 0.2 and 1/8 = 0.125.
// This also pins the convention that reciprocal lengths carry no factor of 2 pi.
TEST(OrientationMatrix, OrthogonalCellGivesTheDiagonalOfItsReciprocalLengths) {
  const qm::Cell_Type cell = make_cell({4.0f, 5.0f, 8.0f}, {90, 90, 90});
  Mat3f b{};
  reciprocal::Get_Orientation_Matrix({1, 0, 0}, {0, 1, 0}, cell, b);
  const Vec3f expected = {0.25f, 0.2f, 0.125f};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(b[i][j], i == j ? expected[i] : 0.0f, 1e-6f) << i << j;
}

TEST(CellAxes, EachCellGetsItsReciprocalAxesAndCellOneItsInverse) {
  reciprocal::Viewer_Model_Type& model = reciprocal::Viewer_Model;
  // The model is a global shared with other tests, so it is cleared before being filled.
  model = {};
  model.Cells[0] = make_cell({5.1f, 6.3f, 7.4f}, {103.2f, 96.7f, 111.9f});
  model.Cells[1] = make_cell({6.1f, 8.3f, 9.7f}, {90, 117.4f, 90});
  model.N_Cells = 2;
  model.Cell_Axes[2].fill(3.0f);  // slot beyond the cell count: kept, and copied
  reciprocal::Set_Cell_Axes();
  for (int i = 0; i < 2; ++i) {
    const qm::Cell_Type& cell = model.Cells[i];
    const reciprocal::Cell_Axes_Block& block = model.Cell_Axes[i];
    // A block starts with three zeros, followed by a* at 3 to 5, b* at 6 to 8 and c* at 9 to 11.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(block[k], 0.0f);
    Vec3f axes[3];
    for (int j = 0; j < 3; ++j) axes[j] = {block[3 + 3 * j], block[4 + 3 * j], block[5 + 3 * j]};
    // a* along x, b* in the xy plane; lengths and angles are those of the reciprocal cell.
    EXPECT_NEAR(axes[0][1], 0.0f, 1e-6f);
    EXPECT_NEAR(axes[0][2], 0.0f, 1e-6f);
    EXPECT_NEAR(axes[1][2], 0.0f, 1e-6f);
    EXPECT_GT(axes[1][1], 0.0f);
    // With a* along +x and b* at positive y, a positive z of c* makes the axes right-handed, which
    // the dot products below cannot tell.
    EXPECT_GT(axes[2][2], 0.0f);
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        const double dot = axes[j][0] * axes[k][0] + axes[j][1] * axes[k][1] + axes[j][2] * axes[k][2];
        EXPECT_NEAR(dot, cell.GR[j][k], 2e-6) << "cell " << i << " " << j << k;
      }
  }
  EXPECT_EQ(model.Cell_Axes[2][5], 3.0f);
  // The whole array is compared, so the marker value 3 in the unused slot must have reached the
  // copy as well.
  EXPECT_EQ(model.View_Cell_Axes, model.Cell_Axes);
  // The inverse takes the Cartesian vector of (2, -1, 3) of cell 1 back to its indices.
  const Vec3f h = {2, -1, 3};
  Vec3f v{};
  // Builds 2 a* - b* + 3 c* from the offsets 3, 6 and 9 of the first block.
  for (int k = 0; k < 3; ++k)
    v[k] = 2 * model.Cell_Axes[0][3 + k] - model.Cell_Axes[0][6 + k] + 3 * model.Cell_Axes[0][9 + k];
  const Vec3f back = times(model.Inverse_Orientation, v);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[k], h[k], 1e-4f);
}

TEST(LayerRanges, RangesFollowTheIndicesAndLayersStartAtZeroOrTheSmallestIndex) {
  reciprocal::Viewer_Model_Type& model = reciprocal::Viewer_Model;
  model = {};
  // Leftover values that the call must overwrite, including those in the fourth slot, which
  // belongs to none of the three indices.
  model.Current_Layer = {5, 5, 5, 5};
  model.Layer_Range[3] = {1, 9};
  // Replaces the observed list and keeps Nref equal to its size.
  auto set_list = [&](const std::vector<quellix::Vec3i>& hkl) {
    model.Obs_Reflections.Ref.assign(hkl.size(), {});
    for (std::size_t i = 0; i < hkl.size(); ++i) model.Obs_Reflections.Ref[i].H = hkl[i];
    model.Obs_Reflections.Nref = static_cast<int>(hkl.size());
  };
  set_list({});
  reciprocal::Set_Layer_Ranges();
  for (int d = 0; d < 4; ++d) {
    EXPECT_EQ(model.Current_Layer[d], 0);
    EXPECT_EQ(model.Layer_Range[d], (std::array<int, 2>{0, 0}));
  }
  // No index reaches zero here, so each layer starts at the smallest one: h runs from 2 to 4 and
  // starts at 2.
  set_list({{2, 3, 1}, {4, 1, 7}, {3, 5, 2}});
  reciprocal::Set_Layer_Ranges();
  EXPECT_EQ(model.Layer_Range[0], (std::array<int, 2>{2, 4}));
  EXPECT_EQ(model.Layer_Range[1], (std::array<int, 2>{1, 5}));
  EXPECT_EQ(model.Layer_Range[2], (std::array<int, 2>{1, 7}));
  EXPECT_EQ(model.Current_Layer, (std::array<int, 4>{2, 1, 1, 0}));
  // Each range now includes zero, so the layers go back to 0. The k layer was 1, which still lies
  // within -2 to 6, so a layer left by the previous list is not kept.
  set_list({{-3, 0, 2}, {1, -2, 4}, {0, 6, -1}});
  reciprocal::Set_Layer_Ranges();
  EXPECT_EQ(model.Layer_Range[0], (std::array<int, 2>{-3, 1}));
  EXPECT_EQ(model.Layer_Range[1], (std::array<int, 2>{-2, 6}));
  EXPECT_EQ(model.Layer_Range[2], (std::array<int, 2>{-1, 4}));
  EXPECT_EQ(model.Layer_Range[3], (std::array<int, 2>{0, 0}));
  EXPECT_EQ(model.Current_Layer, (std::array<int, 4>{0, 0, 0, 0}));
}
