// Rank of a set of six-component vectors (symmetric tensors in the order 11, 22, 33, 12, 13,
// 23), by Gaussian elimination with partial pivoting: enough to compare constraint spaces.
#pragma once

#include <array>
#include <cmath>
#include <utility>
#include <vector>

namespace quellix::testing_support {

using Six_Vector = std::array<double, 6>;

inline int Rank_Of(std::vector<Six_Vector> m) {
  int rank = 0;
  for (int col = 0; col < 6 && rank < static_cast<int>(m.size()); ++col) {
    int p = rank;
    for (int i = rank; i < static_cast<int>(m.size()); ++i)
      if (std::fabs(m[i][col]) > std::fabs(m[p][col])) p = i;
    if (std::fabs(m[p][col]) < 1e-6) continue;
    std::swap(m[p], m[rank]);
    for (int i = 0; i < static_cast<int>(m.size()); ++i) {
      if (i == rank) continue;
      const double f = m[i][col] / m[rank][col];
      for (int j = 0; j < 6; ++j) m[i][j] -= f * m[rank][j];
    }
    ++rank;
  }
  return rank;
}

}  // namespace quellix::testing_support
