// Vector operations, the cell matrices, the display box and the viewer's space group.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scene_model.h"

namespace orrimex {

float Vector_Length(const Vec3f& v);
// v divided by its length; the zero vector is returned unchanged (no division by zero).
Vec3f Unit_Vector(const Vec3f& v);
float Dot_Product(const Vec3f& u, const Vec3f& v);
// r, the azimuth phi about z and the elevation theta (degrees) that carry +x onto v.
std::array<float, 3> Get_Length_And_Angles(const Vec3f& v);

// Stores the cell, its volume and matrices, creates the cell and axes marker on first use and
// recomputes the box centre and extent. A length or angle <= 0, or angles that admit no cell,
// change nothing and return false.
bool Set_Cell(float a, float b, float c, float alpha, float beta, float gamma);
void Set_Box_Limits(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax);
void Set_Default_Box();
// Builds Scene_Space_Group from a symbol, or with operator texts (complete list: "FIX",
// generators: "GEN"). Raises Group_Changed.
void Set_Group_From_Symbol(std::string_view symbol, const std::vector<std::string>* operators = nullptr,
                           bool complete = false);
void Set_Default_Group();

Vec3f Frac_To_Cart(const Vec3f& point);
void Frac_To_Cart_Array(std::vector<Vec3f>& points);
Vec3f Multiply_Column_Major(const Mat3_Column_Major& m, const Vec3f& v);
bool Point_In_Box(const Vec3f& point);

// The integer part (truncation towards zero) the cell translations of the box start from.
int Truncate_Limit(float limit);

// The lattice translations (i, j, k) at which the multiple-cell mode draws the cell edges, x
// outermost; a single cell gives (0, 0, 0) alone.
std::vector<quellix::Vec3i> Cell_Edge_Translations();

}  // namespace orrimex
