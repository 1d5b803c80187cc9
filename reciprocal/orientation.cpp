/*
 * Builds the matrix that takes index triples to Cartesian coordinates from a cell's metric GR and
 * two chosen directions, and prepares the model's cell axes and layer ranges. Set_Cell_Axes calls
 * Get_Orientation_Matrix for up to three cells and stores the images of the basis vectors, so the
 * model's cells must be filled first. Each such call also overwrites the shared
 * Orientation_Reference_Length, which ends with the value of the last cell handled.
 * Set_Layer_Ranges is independent of both and reads just the observed reflections.
 */
#include "orientation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "viewer_model.h"

namespace reciprocal {

namespace {

// Candidates for the third direction, tried in this order.
constexpr std::array<Vec3f, 16> Third_Directions = {{{1, 0, 0},
                                                     {0, 1, 0},
                                                     {0, 0, 1},
                                                     {1, 1, 0},
                                                     {1, 0, 1},
                                                     {0, 1, 1},
                                                     {-1, 1, 0},
                                                     {-1, 0, 1},
                                                     {0, -1, 1},
                                                     {1, 1, 1},
                                                     {-1, 1, 1},
                                                     {1, -1, 1},
                                                     {1, 1, -1},
                                                     {-1, -1, 1},
                                                     {-1, 1, -1},
                                                     {1, -1, -1}}};

}  // namespace

// Puts r1 along x and r2 in the xy plane with positive y, then solves B from the images of r1, r2
// and a third direction. r1 and r2 must be non-zero and not parallel, because their lengths and
// sin12 are divisors.
void Get_Orientation_Matrix(const Vec3f& r1, const Vec3f& r2, const quellix::metrics::Cell_Type& cell, Mat3f& b) {
  using quellix::math::Metric_Length;
  using quellix::math::Metric_Scalar_Product;
  const Mat3f& gr = cell.GR;
  const float l1 = Metric_Length(r1, gr);
  const float l2 = Metric_Length(r2, gr);
  const float cos12 = Metric_Scalar_Product(r1, r2, gr) / (l1 * l2);
  // Rounding can lift cos12 squared slightly above 1; the cap keeps the root real.
  const float sin12 = std::sqrt(1.0f - std::min(1.0f, cos12 * cos12));
  Orientation_Reference_Length = 0.7f * l1;

  // Third direction: the first candidate that spans a cell with r1 and r2, turned so that the
  // three form a right-handed set.
  Vec3f r3 = Third_Directions.back();
  float t = quellix::math3d::Triple_Product(r1, r2, r3);
  // For r1 = (1,0,0) and r2 = (0,1,0) the first two candidates give 0 and (0,0,1) gives 1. With r1
  // and r2 swapped it gives -1, so r3 becomes (0,0,-1) and t 1.
  for (const Vec3f& candidate : Third_Directions) {
    const float tc = quellix::math3d::Triple_Product(r1, r2, candidate);
    if (tc > 0.1f) {
      r3 = candidate;
      t = tc;
      break;
    }
    if (tc < -0.1f) {
      r3 = {-candidate[0], -candidate[1], -candidate[2]};
      t = -tc;
      break;
    }
  }

  const float l3 = Metric_Length(r3, gr);
  const float cos13 = Metric_Scalar_Product(r1, r3, gr) / (l1 * l3);
  const float cos23 = Metric_Scalar_Product(r2, r3, gr) / (l2 * l3);
  const float rec_volume = std::sqrt(quellix::math3d::Determinant_Real3(gr));
  // Cell volume over base area is the height of r3 above the xy plane, and over l3 its cosine with
  // z. A cubic metric with edges 0.1 gives 0.001 / (0.01 * 0.1) = 1.
  const float cos_zeta = std::abs(t) * rec_volume / (l1 * l2 * sin12 * l3);
  // The y component keeps its sign, so that c2 . c3 reproduces the metric of r2 and r3.
  const float y3 = l3 * (cos23 - cos12 * cos13) / sin12;

  Mat3f c{};  // columns: Cartesian images of r1, r2, r3
  Mat3f r{};  // columns: r1, r2, r3
  const Vec3f c1 = {l1, 0.0f, 0.0f};
  const Vec3f c2 = {l2 * cos12, l2 * sin12, 0.0f};
  const Vec3f c3 = {l3 * cos13, y3, l3 * cos_zeta};
  for (int i = 0; i < 3; ++i) {
    c[i][0] = c1[i];
    c[i][1] = c2[i];
    c[i][2] = c3[i];
    r[i][0] = r1[i];
    r[i][1] = r2[i];
    r[i][2] = r3[i];
  }
  const Mat3f r_inverse = quellix::math3d::Invert_Matrix3_Or_Zero(r);
  // B = C R^-1, hence B r1 = c1, and likewise for r2 and r3.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += c[i][k] * r_inverse[k][j];
      b[i][j] = sum;
    }
}

}  // namespace reciprocal

namespace reciprocal {

void Set_Cell_Axes() {
  Viewer_Model_Type& model = Viewer_Model;
  const int cells = std::min(model.N_Cells, 3);
  for (int i = 0; i < cells; ++i) {
    Mat3f b{};
    Get_Orientation_Matrix({1, 0, 0}, {0, 1, 0}, model.Cells[i], b);
    Cell_Axes_Block& block = model.Cell_Axes[i];
    // Entries 0 to 2 stay zero, and the three axis vectors start at entries 3, 6 and 9.
    block.fill(0.0f);
    // Column j of B is the Cartesian image of the j-th basis vector.
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) block[3 + 3 * j + k] = b[k][j];
    // The inverse is kept for the first cell alone.
    if (i == 0) model.Inverse_Orientation = quellix::math3d::Invert_Matrix3_Or_Zero(b);
  }
  model.View_Cell_Axes = model.Cell_Axes;
}

void Set_Layer_Ranges() {
  Viewer_Model_Type& model = Viewer_Model;
  model.Current_Layer.fill(0);
  for (auto& range : model.Layer_Range) range = {0, 0};
  const int n = std::min<int>(model.Obs_Reflections.Nref, static_cast<int>(model.Obs_Reflections.Ref.size()));
  // Leaves the zeroed ranges in place and guards the access to Ref[0] below.
  if (n <= 0) return;
  for (int d = 0; d < 3; ++d) {
    int lo = model.Obs_Reflections.Ref[0].H[d], hi = lo;
    for (int i = 1; i < n; ++i) {
      lo = std::min(lo, model.Obs_Reflections.Ref[i].H[d]);
      hi = std::max(hi, model.Obs_Reflections.Ref[i].H[d]);
    }
    model.Layer_Range[d] = {lo, hi};
    // A range of -3 to 5 starts at layer 0, one of 2 to 6 at layer 2.
    model.Current_Layer[d] = std::max(0, lo);
  }
}

}  // namespace reciprocal
