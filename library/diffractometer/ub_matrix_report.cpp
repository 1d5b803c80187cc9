/*
 * Multiplies the transpose of UB by UB to get the reciprocal metric tensor, then reads the
 * reciprocal cell from it and the direct cell from its inverse. The rotation part of UB cancels in
 * that product, so the cells don't depend on how the crystal is mounted, while the axis angles,
 * taken from UB itself, do. Both cells are handed back before the unit is looked at, so a caller
 * can have them without a report.
 */
#include "diffractometer/ub_matrix_report.h"

#include <cmath>
#include <string>
#include <vector>

#include "math/trigonometry.h"
#include "math3d/primitives.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::diffractometer {

namespace {

// The diagonal of a metric tensor holds squared lengths and the rest dot products, so dividing by
// two lengths leaves a cosine. Element [1][2] comes first because alpha lies between axes 2 and 3.
// Diagonal 0.01, 0.04, 0.25 with zeros elsewhere gives 0.1, 0.2, 0.5 and three right angles.
std::array<float, 6> Cell_Of_Metric(const Mat3f& g) {
  const float l1 = std::sqrt(g[0][0]), l2 = std::sqrt(g[1][1]), l3 = std::sqrt(g[2][2]);
  return {l1,
          l2,
          l3,
          math::Arccos_Deg(g[1][2] / (l2 * l3)),
          math::Arccos_Deg(g[0][2] / (l1 * l3)),
          math::Arccos_Deg(g[0][1] / (l1 * l2))};
}

}  // namespace

void Write_UB_Matrix_Info(const Mat3f& ub, std::optional<int> unit, std::array<float, 6>* direct_cell,
                          std::array<float, 6>* reciprocal_cell) {
  // Columns of UB are the reciprocal axes, hence the sum over the row index k.
  Mat3f gr{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) gr[i][j] += ub[k][i] * ub[k][j];
  const std::array<float, 6> rec = Cell_Of_Metric(gr);
  const std::array<float, 6> dir = Cell_Of_Metric(math3d::Invert_Matrix3_Or_Zero(gr));
  if (direct_cell != nullptr) *direct_cell = dir;
  if (reciprocal_cell != nullptr) *reciprocal_cell = rec;
  if (!unit) return;
  const int u = *unit;
  // Turns a phi-axis vector back into Miller indices, which is why its rows are labelled H, K and
  // L.
  const Mat3f inv = math3d::Invert_Matrix3_Or_Zero(ub);
  // Angle of each diffractometer axis (row) with each reciprocal axis (column). A cosine that
  // rounding puts above 1 is reported and taken as 1 (angle 0) rather than left at a stale value.
  float angles[3][3]{};
  // Held back until the inverse has been printed, since the angles are computed before any output.
  std::vector<std::string> error_lines;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Component i of reciprocal axis j over its length is a direction cosine: 0.05 / 0.1 = 0.5
      // gives 60 degrees.
      const float x = ub[i][j] / rec[j];
      if (x > 1.0f)
        error_lines.push_back(
            system::Write_Format("(a,3e12.4)", " Error x >1.0! Values of x,ub,acal: ", x, ub[i][j], dir[i]));
      angles[i][j] = math::Arccos_Deg(x);
    }
  system::Write_Record(u, "");
  system::Write_Record(u, " => Parameters deduced from the UB matrix ");
  system::Write_Format_To_Unit(u, "(a,3f12.5,4x,3f9.4)", " => Direct     cell dimensions: ", dir[0], dir[1], dir[2],
                               dir[3], dir[4], dir[5]);
  system::Write_Format_To_Unit(u, "(a,3f12.8,4x,3f9.4)", " => Reciprocal cell dimensions: ", rec[0], rec[1], rec[2],
                               rec[3], rec[4], rec[5]);
  system::Write_Record(u, "");
  system::Write_Record(u, " =>  Inverse of UB-Matrix ");
  system::Write_Record(u, "");
  system::Write_Record(u, "             X(PH=0,CH=0)  Y(PH=90,CH=0)    Z(CHI=90)");
  const char* labels[3] = {"          H", "          K", "          L"};
  // Adding 0 turns the inverse's negative zeros into plain zeros.
  for (int i = 0; i < 3; ++i)
    system::Write_Format_To_Unit(u, "(a,3f14.8)", labels[i], inv[i][0] + 0.0f, inv[i][1] + 0.0f, inv[i][2] + 0.0f);
  for (const std::string& line : error_lines) system::Write_Record(u, line);
  system::Write_Record(u, "");
  system::Write_Record(u, "    With all diffractometer angles set to 0, the angles between the ");
  system::Write_Record(u, "    reciprocal (A*,B*,C*) and diffractometer (X,Y,Z) axes are ...");
  const char* pairs[3] = {"    (A*-X  B*-X  C*-X)  (", "    (A*-Y  B*-Y  C*-Y)  (", "    (A*-Z  B*-Z  C*-Z)  ("};
  for (int i = 0; i < 3; ++i)
    system::Write_Format_To_Unit(u, "(a,3f12.4,a)", pairs[i], angles[i][0], angles[i][1], angles[i][2], ")");
}

}  // namespace quellix::diffractometer
