// Constraints on a displacement tensor from the invariance equations R beta R^T = beta.
//
// The six equations are solved by elimination, pivots being taken from the highest component
// down, so that the free components are the lowest-numbered ones of each related set (22 is
// tied to 11, 23 to 13); every tied component is then written in terms of free ones.
#include "settings/aniso_constraints.h"

#include <cmath>
#include <utility>

#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"

namespace quellix::settings {
namespace {

using Row = std::array<double, 6>;
constexpr std::array<std::pair<int, int>, 6> Pairs = {{{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}}};
constexpr double Zero = 1.0e-9;

// Row k: component k of R beta R^T - beta, as coefficients of the six components of beta
// (an off-diagonal coefficient counting both symmetric entries).
std::array<Row, 6> Invariance_Equations(const Mat3i& r) {
  std::array<Row, 6> a{};
  for (int k = 0; k < 6; ++k) {
    const auto [i, j] = Pairs[k];
    for (int c = 0; c < 6; ++c) {
      const auto [p, q] = Pairs[c];
      double v = r[i][p] * r[j][q];
      if (p != q) v += r[i][q] * r[j][p];
      a[k][c] = v;
    }
    a[k][k] -= 1.0;
  }
  return a;
}

}  // namespace

void Get_Aniso_Constraints(const Mat3i& rotation, std::array<int, 6>& codes, std::array<float, 6>& multipliers) {
  spacegroups::Reset_Error_Symmetry();
  std::array<Row, 6> a = Invariance_Equations(rotation);
  codes.fill(-1);
  multipliers.fill(0.0f);

  // Reduced row echelon form, columns taken from component 6 down to component 1.
  std::array<int, 6> pivot_row;
  pivot_row.fill(-1);
  int rank = 0;
  for (int c = 5; c >= 0 && rank < 6; --c) {
    int p = rank;
    for (int i = rank; i < 6; ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
    if (std::fabs(a[p][c]) < Zero) continue;
    std::swap(a[p], a[rank]);
    const double d = a[rank][c];
    for (double& v : a[rank]) v /= d;
    for (int i = 0; i < 6; ++i) {
      if (i == rank || std::fabs(a[i][c]) < Zero) continue;
      const double f = a[i][c];
      for (int j = 0; j < 6; ++j) a[i][j] -= f * a[rank][j];
    }
    pivot_row[c] = rank++;
  }

  for (int k = 0; k < 6; ++k) {
    if (pivot_row[k] < 0) {
      codes[k] = k + 1;
      multipliers[k] = 1.0f;
      continue;
    }
    // Component k = -sum over the free components j of a[row][j] component j.
    const Row& row = a[pivot_row[k]];
    int terms = 0, free_j = -1;
    for (int j = 0; j < 6; ++j)
      if (j != k && std::fabs(row[j]) > Zero) {
        ++terms;
        free_j = j;
      }
    if (terms == 0) {
      codes[k] = k + 1;
    } else if (terms == 1) {
      codes[k] = free_j + 1;
      multipliers[k] = static_cast<float>(-row[free_j]);
    }
  }
  for (int c : codes)
    if (c == -1) {
      spacegroups::Set_Symmetry_Error("Symmetry relations in B Factors are wrong! ");
      return;
    }
}

void Get_Aniso_Constraints_Text(std::string_view text, std::array<int, 6>& codes, std::array<float, 6>& multipliers) {
  Mat3i rotation{};
  spacegroups::Parse_Operator_Text(text, 0, rotation);
  Get_Aniso_Constraints(rotation, codes, multipliers);
}

}  // namespace quellix::settings
