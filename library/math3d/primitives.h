// 3-D vector and matrix primitives and the 3-D mathematics module state (tolerance, errors).
#pragma once

#include <complex>
#include <string>

#include "math/small_types.h"
#include "system/error_state.h"

namespace quellix::math3d {

using Complex = std::complex<double>;
using Complex_sp = std::complex<float>;

// Tolerance read by the coordinate conversions, the plane fit and the integer linear solvers.
inline float Math3D_Epsilon = 1.0e-5f;

// The module's error state: flag and message of the last failing routine.
struct Math3D_Error_State_Type {
  bool Flag = false;
  std::string Message;
};
inline Math3D_Error_State_Type Math3D_Error_State;

inline void Set_Math3D_Epsilon(float eps) { Math3D_Epsilon = eps; }
inline void Reset_Math3D_Epsilon() { Math3D_Epsilon = 1.0e-5f; }
inline void Reset_Math3D_Error() { Clear_Error(Math3D_Error_State.Flag, Math3D_Error_State.Message); }
inline void Set_Math3D_Error(std::string_view text) {
  Set_Error(Math3D_Error_State.Flag, Math3D_Error_State.Message, text);
}

// Cross products w = u x v (complex products without conjugation).
Vec3<Complex> Cross_Product_Complex(const Vec3<Complex>& u, const Vec3<Complex>& v);
Vec3<Complex_sp> Cross_Product_Complex_sp(const Vec3<Complex_sp>& u, const Vec3<Complex_sp>& v);
Vec3d Cross_Product_Real_dp(const Vec3d& u, const Vec3d& v);
Vec3i Cross_Product_Int(const Vec3i& u, const Vec3i& v);
Vec3f Cross_Product_Real(const Vec3f& u, const Vec3f& v);

// Cross-product matrices M with M x = x cross v (rows (0,v3,-v2), (-v3,0,v1), (v2,-v1,0)).
Mat3<Complex> Cross_Product_Matrix_Complex(const Vec3<Complex>& v);
Mat3<Complex_sp> Cross_Product_Matrix_Complex_sp(const Vec3<Complex_sp>& v);
Mat3d Cross_Product_Matrix_Real_dp(const Vec3d& v);
Mat3i Cross_Product_Matrix_Int(const Vec3i& v);
Mat3f Cross_Product_Matrix_Real(const Vec3f& v);

// Dyadic products M(i,j) = u(i) v(j).
Mat3<Complex> Dyadic_Product_Complex(const Vec3<Complex>& u, const Vec3<Complex>& v);
Mat3<Complex_sp> Dyadic_Product_Complex_sp(const Vec3<Complex_sp>& u, const Vec3<Complex_sp>& v);
Mat3d Dyadic_Product_Real_dp(const Vec3d& u, const Vec3d& v);
Mat3i Dyadic_Product_Int(const Vec3i& u, const Vec3i& v);
Mat3f Dyadic_Product_Real(const Vec3f& u, const Vec3f& v);

// Triple products a . (b x c).
float Triple_Product(const Vec3f& a, const Vec3f& b, const Vec3f& c);
int Triple_Product_Int(const Vec3i& a, const Vec3i& b, const Vec3i& c);

// Determinants, expanded along the first column.
int Determinant_Int3(const Mat3i& m);
float Determinant_Real3(const Mat3f& m);

// Inverse of a; ifail = 1 (and the error state set) when |det| < 1e-20, b then holding the
// adjugate.
void Invert_Matrix3(const Mat3f& a, Mat3f& b, int& ifail);
// Inverse, or the zero matrix when the determinant is not above the smallest normal number.
Mat3f Invert_Matrix3_Or_Zero(const Mat3f& a);
Mat3d Invert_Matrix3_Or_Zero_dp(const Mat3d& a);

}  // namespace quellix::math3d
