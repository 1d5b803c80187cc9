// Elementary measures of the geometry module: distances, angles between vectors, torsion
// angles, and the reduction of angles to one turn and of coordinates to the unit cell.
//
// None of them reports an error (except a dimension mismatch of the metric forms); degenerate
// input gives fixed results: an angle with a vector shorter than 1e-5 is 0, a torsion with
// collinear neighbouring bonds is 0.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "math/small_types.h"
#include "metrics/cell.h"

namespace quellix::geometry {

// Vectors shorter than this count as zero.
inline constexpr float Zero_Vector_Length = 1.0e-5f;

// Distance between two fractional positions, |Cr_Orth_cel (x1 - x0)|.
float Calc_Distance_Cell(const Vec3f& x0, const Vec3f& x1, const metrics::Cell_Type& cell);
// The same in double precision (the matrix elements widened before use).
double Calc_Distance_Cell_Double(const Vec3d& x0, const Vec3d& x1, const metrics::Cell_Type& cell);
// Distance of two points given as Cartesian (mode empty or starting "C"/"c") or spherical
// (r, theta, phi) in degrees (mode starting "S"/"s"); any other mode gives 0.
float Calc_Distance_Polar(const Vec3f& p0, const Vec3f& p1, std::string_view mode = "");

// Angle in degrees, [0, 180], between two vectors, plainly or through a metric g (n x n for
// vectors of n components). Vectors of different lengths, or a metric of the wrong size, give 0
// with the module's error state set.
float Calc_Angle_Vectors_Metric(std::span<const float> u, std::span<const float> v);
float Calc_Angle_Vectors_Metric(std::span<const float> u, std::span<const float> v, const Matrix<float>& g);
float Calc_Angle_Vectors_Metric(const Vec3f& u, const Vec3f& v);
float Calc_Angle_Vectors_Metric(const Vec3f& u, const Vec3f& v, const Mat3f& g);
float Calc_Angle_Int_Vectors_Metric(std::span<const int> u, std::span<const int> v);
float Calc_Angle_Int_Vectors_Metric(std::span<const int> u, std::span<const int> v, const Matrix<float>& g);
float Calc_Angle_Int_Vectors_Metric(const Vec3i& u, const Vec3i& v);
float Calc_Angle_Int_Vectors_Metric(const Vec3i& u, const Vec3i& v, const Mat3f& g);

// Torsion angle in degrees, [-180, 180], of the chain p1-p2-p3-p4 (Cartesian). Its sign is the
// opposite of the triple product u1.(u2 x u3) of the bond vectors: (1,0,0), 0, (0,0,1), (0,1,1)
// gives -90. Calc_Torsion_Sigma uses the other sign.
float Calc_Torsion_Angle(const Vec3f& p1, const Vec3f& p2, const Vec3f& p3, const Vec3f& p4);
// The same from the bond vectors u1 = p2 - p1, u2 = p3 - p2, u3 = p4 - p3.
float Calc_Torsion_Angle_Vectors(const Vec3f& u1, const Vec3f& u2, const Vec3f& u3);

// An angle in radians brought into (-pi, pi] (for a >= -6 pi; below, into (-2 pi, 0]).
float Reduce_Angle_To_Pi(float a);
std::vector<float> Reduce_Angle_Array_To_Pi(std::span<const float> a);
// x + 10 minus its integer part: [0, 1) for x >= -10, (-1, 0] below.
float Reduce_Modulo_One(float x);
std::vector<float> Reduce_Array_Modulo_One(std::span<const float> x);

}  // namespace quellix::geometry
