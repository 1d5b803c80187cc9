// Changes of basis of a cell record and the search of small integer transformations.
#include "metrics/cell_matching.h"

#include <cmath>

#include "math/trigonometry.h"
#include "metrics/frames.h"

namespace quellix::metrics {
namespace {

using math::Arccos_Deg;

// Lengths and angles of a metric tensor, angles below 1e-5 degrees stored as 90 as the cell
// constructor does.
Cell_Parameters Parameters_Of_Metric(const Mat3f& g) {
  const float a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
  Cell_Parameters p{
      a, b, c, Arccos_Deg(g[1][2] / (b * c)), Arccos_Deg(g[0][2] / (c * a)), Arccos_Deg(g[0][1] / (a * b))};
  for (int i = 3; i < 6; ++i)
    if (p[i] < 1.0e-5f) p[i] = 90.0f;
  return p;
}

int Determinant(const std::array<int, 9>& e) {
  // e holds the elements column by column: e[3*j + i] = M(i, j).
  return e[0] * (e[4] * e[8] - e[7] * e[5]) - e[1] * (e[3] * e[8] - e[6] * e[5]) + e[2] * (e[3] * e[7] - e[6] * e[4]);
}

}  // namespace

Cell_Parameters Transformed_Cell_Parameters(const Mat3f& gd, const Mat3f& m) {
  Mat3f g{};  // m GD m^T, summed as the cell transformation sums it
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) g[i][j] += m[i][k] * gd[k][l] * m[j][l];
  return Parameters_Of_Metric(g);
}

void Apply_Cell_Transformation(const Cell_Type& cell, const Mat3f& m, Cell_Type& new_cell) {
  Transform_Cell_By_Matrix(cell, m, new_cell);
}

void Find_Cell_Transformation(const Cell_Type& cell, const Cell_Parameters& target, Mat3f& m, bool& ok,
                              float tolerance) {
  ok = false;
  // An odometer over the nine elements, column by column; the last element turns fastest.
  std::array<int, 9> e;
  e.fill(-2);
  while (true) {
    if (Determinant(e) == 1) {
      for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) m[i][j] = static_cast<float>(e[3 * j + i]);
      const Cell_Parameters p = Transformed_Cell_Parameters(cell.GD, m);
      float sum = 0;
      for (int q = 0; q < 6; ++q) sum += std::abs(p[q] - target[q]);
      if (sum < tolerance) {
        ok = true;
        return;
      }
    }
    int d = 8;
    while (d >= 0 && e[d] == 2) e[d--] = -2;
    if (d < 0) return;
    ++e[d];
  }
}

void Primitive_Cell_From_Centring(std::string_view centring, const Cell_Type& cell, Cell_Type& primitive, Mat3f& m) {
  constexpr float h = 0.5f, t = 1.0f / 3.0f, tt = 2.0f / 3.0f;
  const std::size_t first = centring.find_first_not_of(' ');
  const char letter = first == std::string_view::npos ? ' ' : centring[first];
  switch (letter) {
    case 'A':
    case 'a': m = Mat3f{{{1, 0, 0}, {0, h, h}, {0, -h, h}}}; break;
    case 'B':
    case 'b': m = Mat3f{{{h, 0, h}, {0, 1, 0}, {-h, 0, h}}}; break;
    case 'C':
    case 'c': m = Mat3f{{{h, h, 0}, {-h, h, 0}, {0, 0, 1}}}; break;
    case 'I':
    case 'i': m = Mat3f{{{1, 0, 0}, {0, 1, 0}, {h, h, h}}}; break;
    case 'R':
    case 'r': m = Mat3f{{{tt, t, t}, {-t, t, t}, {-t, -tt, t}}}; break;
    case 'F':
    case 'f': m = Mat3f{{{h, 0, h}, {h, h, 0}, {0, h, h}}}; break;
    default:
      m = Mat3f{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
      primitive = cell;
      return;
  }
  // New basis vectors in Cartesian components, from the columns of the crystal-to-Cartesian matrix.
  Mat3f e{};  // e[i]: Cartesian components of new vector i
  for (int i = 0; i < 3; ++i)
    for (int x = 0; x < 3; ++x)
      for (int j = 0; j < 3; ++j) e[i][x] += m[i][j] * cell.Cr_Orth_cel[x][j];
  Mat3f g{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) g[i][k] = e[i][0] * e[k][0] + e[i][1] * e[k][1] + e[i][2] * e[k][2];
  const float a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
  Set_Cell_From_Parameters(
      {a, b, c}, {Arccos_Deg(g[1][2] / (b * c)), Arccos_Deg(g[0][2] / (a * c)), Arccos_Deg(g[0][1] / (a * b))},
      primitive);
}

}  // namespace quellix::metrics
