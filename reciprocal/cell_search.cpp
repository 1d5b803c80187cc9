#include "cell_search.h"

#include <algorithm>
#include <cmath>

#include "diffractometer/ub_matrix_report.h"
#include "math3d/primitives.h"
#include "metrics/cell_matching.h"
#include "metrics/conventional_cell.h"
#include "metrics/niggli.h"
#include "metrics/twofold_axes.h"

namespace reciprocal {

namespace {

using quellix::Mat3f;
using quellix::Mat3i;
using quellix::Vec3f;

constexpr double Degrees = 0.017453292519943295;

Mat3f product(const Mat3f& a, const Mat3f& b) {
  Mat3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 3; ++k) sum += a[i][k] * b[k][j];
      c[i][j] = sum;
    }
  return c;
}

}  // namespace

void Classify_Cell_From_Basis(float len1, float len2, float len3, float ang31, float ang32, float ang12,
                              const quellix::Vec3i& h1, const quellix::Vec3i& h2, const quellix::Vec3i& h3,
                              quellix::metrics::Cell_Type& cell, quellix::Mat3f& trans, bool& ok,
                              std::string& cell_type) {
  namespace qm = quellix::metrics;
  ok = false;
  cell_type.clear();
  const float c31 = static_cast<float>(std::cos(ang31 * Degrees));
  const float c32 = static_cast<float>(std::cos(ang32 * Degrees));
  const float c12 = static_cast<float>(std::cos(ang12 * Degrees));
  const float s12 = static_cast<float>(std::sin(ang12 * Degrees));
  const float z2 = 1.0f - c31 * c31 - c32 * c32;
  // Columns: the Cartesian vectors q1, q2, q3; H: the index triples.
  const Vec3f q1 = {len1, 0.0f, 0.0f};
  const Vec3f q2 = {len2 * c12, len2 * s12, 0.0f};
  const Vec3f q3 = {len3 * c31, len3 * c32, len3 * std::sqrt(std::max(0.0f, z2))};
  Mat3f q{}, h{};
  for (int i = 0; i < 3; ++i) {
    q[i][0] = q1[i];
    q[i][1] = q2[i];
    q[i][2] = q3[i];
    h[i][0] = static_cast<float>(h1[i]);
    h[i][1] = static_cast<float>(h2[i]);
    h[i][2] = static_cast<float>(h3[i]);
  }
  // Vectors in one plane, or index triples that span no cell, give no lattice.
  if (!(z2 > 0.0f) || std::abs(quellix::math3d::Determinant_Real3(q)) < 1.0e-12f ||
      std::abs(quellix::math3d::Determinant_Real3(h)) < 0.5f) {
    cell_type = "No cell: the vectors or their indices span no cell";
    return;
  }
  const Mat3f u = product(q, quellix::math3d::Invert_Matrix3_Or_Zero(h));

  // Direct cell of the reciprocal basis U (its columns).
  qm::Cell_Parameters parameters{};
  quellix::diffractometer::Write_UB_Matrix_Info(u, std::nullopt, &parameters);

  qm::Reset_Metrics_Error();
  qm::Cell_Type reduced;
  Mat3f niggli{};
  qm::Niggli_Cell_From_Cell(parameters, nullptr, &reduced, &niggli);
  if (qm::Metrics_Error_State.Flag) {
    cell_type = qm::Metrics_Error_State.Message;
    return;
  }
  qm::Twofold_Search_Type twofold;
  qm::Search_Twofold_Axes(reduced, 3.0f, twofold);
  if (twofold.N_Axes == 0) {
    ok = true;
    cell_type = "Triclinic cell (Niggli Cell)";
    cell = reduced;
    trans = niggli;
    return;
  }
  Mat3i t{};
  qm::Get_Conventional_Cell(twofold, cell, t, cell_type, ok, 0.3f);
  Mat3f tf{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tf[i][j] = static_cast<float>(t[i][j]);
  trans = product(tf, niggli);
}

}  // namespace reciprocal
