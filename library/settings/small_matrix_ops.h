// 3x3 matrix products, matrix-vector products and transposes of the small value types, and the
// translation of an operator seen from a new cell, for the changes of basis of this area.
#pragma once

#include "math/small_types.h"
#include "math/vector_matrix.h"

namespace quellix::settings {

template <class T>
Mat3<T> Multiply(const Mat3<T>& a, const Mat3<T>& b) {
  Mat3<T> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
  return c;
}

template <class T>
Vec3<T> Multiply(const Mat3<T>& a, const Vec3<T>& v) {
  Vec3<T> w{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) w[i] += a[i][k] * v[k];
  return w;
}

template <class T>
Mat3<T> Transpose(const Mat3<T>& a) {
  Mat3<T> t{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[i][j] = a[j][i];
  return t;
}

template <class To, class From>
Mat3<To> Convert(const Mat3<From>& a) {
  Mat3<To> b{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) b[i][j] = static_cast<To>(a[i][j]);
  return b;
}

// The translation of the operator (w, t) in the cell x = P x' + o, q = P^-1:
// q (t + w o - o), reduced into [0, 1).
inline Vec3f Translation_In_New_Cell(const Mat3f& q, const Mat3f& w, const Vec3f& t, const Vec3f& origin) {
  const Vec3f wo = Multiply(w, origin);
  Vec3f s{};
  for (int i = 0; i < 3; ++i) s[i] = t[i] + wo[i] - origin[i];
  return math::Reduce_Vector_Modulo_One(Multiply(q, s));
}

}  // namespace quellix::settings
