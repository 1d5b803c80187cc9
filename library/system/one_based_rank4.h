// The rank-4 member of the 1-based family (system/one_based.h): a column-major table reached
// through operator() with four int indices, each from its lower bound, checked against its bounds
// in a build with QUELLIX_CHECK_BOUNDS. It lives in a header of its own so that the few records of
// rank 4 do not make every user of the family recompile when it changes.
#pragma once

#include <cstddef>
#include <vector>

#include "system/one_based.h"

namespace quellix {

// A column-major table of rank 4, first index fastest, each axis from its lower bound.
template <class T, int L1 = 1, int L2 = 1, int L3 = 1, int L4 = 1>
struct Table4 {
  int n1 = 0, n2 = 0, n3 = 0, n4 = 0;
  std::vector<T> values;

  Table4() = default;
  Table4(int extent1, int extent2, int extent3, int extent4, const T& value = T{}) {
    Resize(extent1, extent2, extent3, extent4, value);
  }
  // A negative extent counts as 0; every entry set to value.
  void Resize(int extent1, int extent2, int extent3, int extent4, const T& value = T{}) {
    n1 = extent1 > 0 ? extent1 : 0;
    n2 = extent2 > 0 ? extent2 : 0;
    n3 = extent3 > 0 ? extent3 : 0;
    n4 = extent4 > 0 ? extent4 : 0;
    values.assign(static_cast<std::size_t>(n1) * n2 * n3 * n4, value);
  }
  std::size_t Offset(int i, int j, int k, int l) const {
    Check_Index(i, L1, L1 + n1 - 1, 1);
    Check_Index(j, L2, L2 + n2 - 1, 2);
    Check_Index(k, L3, L3 + n3 - 1, 3);
    Check_Index(l, L4, L4 + n4 - 1, 4);
    const auto n1z = static_cast<std::size_t>(n1);
    const auto n2z = static_cast<std::size_t>(n2);
    const auto n3z = static_cast<std::size_t>(n3);
    return static_cast<std::size_t>(i - L1) +
           n1z * (static_cast<std::size_t>(j - L2) +
                  n2z * (static_cast<std::size_t>(k - L3) + n3z * static_cast<std::size_t>(l - L4)));
  }
  T& operator()(int i, int j, int k, int l) { return values[Offset(i, j, k, l)]; }
  const T& operator()(int i, int j, int k, int l) const { return values[Offset(i, j, k, l)]; }
  T* data() { return values.data(); }
  const T* data() const { return values.data(); }
};

}  // namespace quellix
