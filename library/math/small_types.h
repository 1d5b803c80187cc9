// Small value types of the library's mathematics: 3-vectors, 3x3 matrices and n x m matrices.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace quellix {

// A 3-vector; element i is v[i], i = 0, 1, 2.
template <class T>
using Vec3 = std::array<T, 3>;

// A 3x3 matrix addressed m[row][column], both from 0.
template <class T>
using Mat3 = std::array<std::array<T, 3>, 3>;

using Vec3i = Vec3<int>;
using Vec3f = Vec3<float>;
using Vec3d = Vec3<double>;
using Mat3i = Mat3<int>;
using Mat3f = Mat3<float>;
using Mat3d = Mat3<double>;

// A dense rows x cols matrix stored row by row, addressed (row, column) from 0.
template <class T>
struct Matrix {
  int rows = 0;
  int cols = 0;
  std::vector<T> data;

  Matrix() = default;
  Matrix(int r, int c, T value = T{}) : rows(r), cols(c), data(static_cast<std::size_t>(r) * c, value) {}

  T& operator()(int i, int j) { return data[static_cast<std::size_t>(i) * cols + j]; }
  const T& operator()(int i, int j) const { return data[static_cast<std::size_t>(i) * cols + j]; }
};

}  // namespace quellix
