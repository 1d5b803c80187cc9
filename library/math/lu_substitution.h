// Forward and back substitution with the factors and pivot record of Decompose_LU.
#pragma once

#include "math/small_types.h"

namespace quellix::math::detail {

// Solves L*U*x = P*b in place on x (x(i) gives element i as a float&), n unknowns.
// The forward pass starts its sums at the first nonzero element, which skips the
// leading zeros of unit right-hand sides.
template <class Element>
void Substitute_LU(const Matrix<float>& lu, const int* pivot, int n, Element&& x) {
  int first = -1;
  for (int i = 0; i < n; ++i) {
    const int ip = pivot[i];
    float t = x(ip);
    x(ip) = x(i);
    if (first >= 0) {
      for (int k = first; k < i; ++k) t -= lu(i, k) * x(k);
    } else if (t != 0.0f) {
      first = i;
    }
    x(i) = t;
  }
  for (int i = n - 1; i >= 0; --i) {
    float t = x(i);
    for (int k = i + 1; k < n; ++k) t -= lu(i, k) * x(k);
    x(i) = t / lu(i, i);
  }
}

}  // namespace quellix::math::detail
