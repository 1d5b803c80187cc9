// Vectors in Cartesian frames, rotations about crystal axes, cells of a new basis, lattice
// bases of a zone, and derivatives of the crystal-to-Cartesian matrix.
#pragma once

#include <array>
#include <string_view>

#include "metrics/cell.h"

namespace quellix::metrics {

// Result of Get_Basis_Vectors_In_Plane.
struct Zone_Basis_Type {
  int Layer = 0;
  Vec3i Direction{};
  Vec3i Basis_1{};
  Vec3i Basis_2{};
};

// Cartesian components of v. Modes: "d"/"D" direct, "r"/"R" reciprocal, "bl"/"BL" reciprocal in
// the Busing-Levy frame, "bld"/"BLD" direct in the Busing-Levy frame (trailing blanks ignored).
// An unknown mode sets Metrics_Error_State and gives the zero vector.
Vec3f Get_Cartesian_Vector(std::string_view mode, const Vec3f& v, const Cell_Type& cell);
// The same vector made unit length (the zero vector stays zero).
Vec3f Convert_Vector_To_Cartesian(std::string_view mode, const Vec3f& v, const Cell_Type& cell);

// Rotation by angle degrees about an axis in crystal components (Cartesian without a cell).
Mat3f Get_Axis_Rotation_Matrix(const Vec3f& axis, float angle, const Cell_Type* cell = nullptr);

// The cell of the basis whose rows are the rows of m (columns with the convention "IT"), built in
// frame C without s.u.
void Transform_Cell_By_Matrix(const Cell_Type& cell, const Mat3f& m, Cell_Type& new_cell,
                              std::string_view convention = "");

// The two shortest lattice vectors perpendicular to the integer direction n: direct lattice up
// to length `limit` with `direct`, reciprocal lattice down to d-spacing `limit` otherwise.
void Get_Basis_Vectors_In_Plane(float limit, const Vec3i& n, const Cell_Type& cell, Zone_Basis_Type& result, bool& ok,
                                bool direct = false);

// d[k][i][j]: derivative of Cr_Orth_cel(i,j) with respect to parameter k (a, b, c, alpha, beta,
// gamma; angles per radian), in frame A (letter A or a) or C.
void Get_Orth_Matrix_Derivatives(const Cell_Type& cell, std::array<Mat3f, 6>& d, std::string_view frame = "");

}  // namespace quellix::metrics
