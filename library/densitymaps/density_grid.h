// A periodic three-dimensional grid of densities with indices from 1, first index fastest, and
// the density-map module's error state.
#pragma once

#include <string>
#include <vector>

#include "system/error_state.h"

namespace quellix::densitymaps {

// Grid point (i, j, k), each index 1..n along its axis, lies at the fractional coordinates
// ((i - 1)/n1, (j - 1)/n2, (k - 1)/n3). A negative extent counts as 0.
template <class T>
struct Grid3 {
  int n1 = 0, n2 = 0, n3 = 0;
  std::vector<T> values;

  Grid3() = default;
  Grid3(int a, int b, int c, T fill = T{})
      : n1(a > 0 ? a : 0), n2(b > 0 ? b : 0), n3(c > 0 ? c : 0), values(static_cast<std::size_t>(n1) * n2 * n3, fill) {}

  T& operator()(int i, int j, int k) {
    return values[static_cast<std::size_t>(i - 1) +
                  static_cast<std::size_t>(n1) * ((j - 1) + static_cast<std::size_t>(n2) * (k - 1))];
  }
  const T& operator()(int i, int j, int k) const {
    return values[static_cast<std::size_t>(i - 1) +
                  static_cast<std::size_t>(n1) * ((j - 1) + static_cast<std::size_t>(n2) * (k - 1))];
  }
};

// The density map Rho in single precision, and the integer copy the peak search works on.
using Rho_Grid = Grid3<float>;
using Rho_Int_Grid = Grid3<int>;

// Index i of a periodic axis of n points brought into 1..n: ((i - 1) mod n) + 1.
inline int Wrap_Index(int i, int n) {
  int r = (i - 1) % n;
  if (r < 0) r += n;
  return r + 1;
}

// True once a routine of the density-map module has failed, until it is cleared.
inline bool Density_Map_Error = false;
// Its message, at most 150 characters.
inline std::string Density_Map_Error_Message;

inline void Reset_Density_Map_Error() { Clear_Error(Density_Map_Error, Density_Map_Error_Message); }
inline void Set_Density_Map_Error(std::string_view text) {
  Set_Error(Density_Map_Error, Density_Map_Error_Message, text);
}

}  // namespace quellix::densitymaps
