// 3-D vector and matrix primitives.
#include "math3d/primitives.h"

#include <cmath>
#include <limits>

namespace quellix::math3d {
namespace {

// Each template in this namespace holds the arithmetic once, and the exported functions below only
// pick the element type. The result is a new value, so a caller may assign it over an operand.
// (1,0,0) x (0,1,0) gives (0,0,1).
template <class T>
Vec3<T> Cross(const Vec3<T>& u, const Vec3<T>& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

// The sign pattern puts v on the right: with v = (0,0,1) and x = (1,0,0), row 1 gives -1, so M x =
// (0,-1,0) = x cross v. Transposing the matrix gives v cross x instead.
template <class T>
Mat3<T> Cross_Matrix(const Vec3<T>& v) {
  const T zero{};
  return Mat3<T>{{{zero, v[2], -v[1]}, {-v[2], zero, v[0]}, {v[1], -v[0], zero}}};
}

// Row i is v scaled by u[i], so swapping the arguments transposes the result.
template <class T>
Mat3<T> Dyadic(const Vec3<T>& u, const Vec3<T>& v) {
  Mat3<T> m{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = u[i] * v[j];
  return m;
}

template <class T>
T Det3(const Mat3<T>& m) {
  // The minus sign of the middle cofactor is folded into the order of its subtraction, which is
  // why all three terms are added. Without any division, the integer version stays exact as long
  // as the products fit in int.
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) + m[1][0] * (m[2][1] * m[0][2] - m[0][1] * m[2][2]) +
         m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
}

// Adjugate (transposed cofactors) and the determinant from the first row.
template <class T>
Mat3<T> Adjugate(const Mat3<T>& a, T& det) {
  // cij is the cofactor of row i, column j, with its sign already applied.
  const T c11 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const T c12 = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]);
  const T c13 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const T c21 = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]);
  const T c22 = a[0][0] * a[2][2] - a[0][2] * a[2][0];
  const T c23 = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]);
  const T c31 = a[0][1] * a[1][2] - a[0][2] * a[1][1];
  const T c32 = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]);
  const T c33 = a[0][0] * a[1][1] - a[0][1] * a[1][0];
  det = a[0][0] * c11 + a[0][1] * c12 + a[0][2] * c13;
  // The indices are swapped on purpose: a times this matrix is det times the identity. For
  // diag(2,3,4) it is diag(12,8,6) with det 24, and dividing gives diag(1/2,1/3,1/4).
  return Mat3<T>{{{c11, c21, c31}, {c12, c22, c32}, {c13, c23, c33}}};
}

// Leaves the module error state alone, so a zero matrix is the only sign of failure.
template <class T>
Mat3<T> Inverse_Or_Zero(const Mat3<T>& a) {
  T det{};
  Mat3<T> b = Adjugate(a, det);
  // A NaN determinant fails the comparison and gives the zero matrix too.
  if (!(std::fabs(det) > std::numeric_limits<T>::min())) return Mat3<T>{};
  for (auto& row : b)
    for (T& x : row) x /= det;
  return b;
}

}  // namespace

Vec3<Complex> Cross_Product_Complex(const Vec3<Complex>& u, const Vec3<Complex>& v) { return Cross(u, v); }
Vec3<Complex_sp> Cross_Product_Complex_sp(const Vec3<Complex_sp>& u, const Vec3<Complex_sp>& v) { return Cross(u, v); }
Vec3d Cross_Product_Real_dp(const Vec3d& u, const Vec3d& v) { return Cross(u, v); }
Vec3i Cross_Product_Int(const Vec3i& u, const Vec3i& v) { return Cross(u, v); }
Vec3f Cross_Product_Real(const Vec3f& u, const Vec3f& v) { return Cross(u, v); }

Mat3<Complex> Cross_Product_Matrix_Complex(const Vec3<Complex>& v) { return Cross_Matrix(v); }
Mat3<Complex_sp> Cross_Product_Matrix_Complex_sp(const Vec3<Complex_sp>& v) { return Cross_Matrix(v); }
Mat3d Cross_Product_Matrix_Real_dp(const Vec3d& v) { return Cross_Matrix(v); }
Mat3i Cross_Product_Matrix_Int(const Vec3i& v) { return Cross_Matrix(v); }
Mat3f Cross_Product_Matrix_Real(const Vec3f& v) { return Cross_Matrix(v); }

Mat3<Complex> Dyadic_Product_Complex(const Vec3<Complex>& u, const Vec3<Complex>& v) { return Dyadic(u, v); }
Mat3<Complex_sp> Dyadic_Product_Complex_sp(const Vec3<Complex_sp>& u, const Vec3<Complex_sp>& v) {
  return Dyadic(u, v);
}
Mat3d Dyadic_Product_Real_dp(const Vec3d& u, const Vec3d& v) { return Dyadic(u, v); }
Mat3i Dyadic_Product_Int(const Vec3i& u, const Vec3i& v) { return Dyadic(u, v); }
Mat3f Dyadic_Product_Real(const Vec3f& u, const Vec3f& v) { return Dyadic(u, v); }

// Cyclic exchange of the arguments keeps the value; swapping two of them flips its sign.
float Triple_Product(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

int Triple_Product_Int(const Vec3i& a, const Vec3i& b, const Vec3i& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

int Determinant_Int3(const Mat3i& m) { return Det3(m); }
float Determinant_Real3(const Mat3f& m) { return Det3(m); }

// Clears any earlier module error, even on success. The adjugate is complete before b is assigned,
// so a and b may be the same matrix.
void Invert_Matrix3(const Mat3f& a, Mat3f& b, int& ifail) {
  ifail = 0;
  Reset_Math3D_Error();
  float det = 0.0f;
  b = Adjugate(a, det);
  // A determinant that is not a number is singular as well.
  if (!(std::fabs(det) >= 1.0e-20f)) {
    // The limit is absolute and does not scale with the entries: 1e-7 times the identity has a
    // determinant near 1e-21 and ends here.
    ifail = 1;
    Set_Math3D_Error("Singular Matrix: inversion imposible");
    return;
  }
  for (auto& row : b)
    for (float& x : row) x /= det;
}

// Accepts far smaller determinants than Invert_Matrix3, down to about 1.2e-38 in single precision.
Mat3f Invert_Matrix3_Or_Zero(const Mat3f& a) { return Inverse_Or_Zero(a); }
Mat3d Invert_Matrix3_Or_Zero_dp(const Mat3d& a) { return Inverse_Or_Zero(a); }

}  // namespace quellix::math3d
