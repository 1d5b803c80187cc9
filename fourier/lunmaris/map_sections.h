// Sections of the loaded density map: the grid section of one layer or a layer sum, the
// section of an oblique cell on a Cartesian grid, the plane section, the density at a point
// of the section, and the text export of a section.
#pragma once

#include <array>

#include "lunmaris_state.h"

namespace lunmaris {

using Point3 = std::array<float, 3>;

// Fractional to Cartesian and back with the input cell; components of magnitude at most 1e-4
// become 0.
Point3 Cell_Frac_To_Cart(const Point3& x);
Point3 Cell_Cart_To_Frac(const Point3& c);

// The map axes (0 a, 1 b, 2 c) running horizontally, vertically and across the section of a
// section direction 1, 2 or 3.
std::array<int, 3> Section_Axes(int direction);

// Frame, extents and values of View.Section_Grid for the current view. Allocates only when the
// section grows beyond what an earlier one held.
void Compute_Map_Section();
// Adds layer L of Rho to the oblique section of the current direction.
void Sample_Oblique_Layer(int layer);
// The 50 x 50 section on the plane of View.Plane_Angles, View.Plane_Extent and Plane_Offset.
void Compute_Plane_Section();
inline constexpr int Plane_Points = 50;

// Cartesian point to the plane's frame (horizontal, vertical, along the normal) and back.
Point3 Cartesian_To_Plane_Frame(const Point3& c);
Point3 Plane_Frame_To_Cartesian(const Point3& p);

// Bilinear density of the last section at a point in the units the section is drawn in; a
// point outside the section takes the value at its nearest edge.
float Value_At_Section_Point(float x, float y);

// Writes the current grid layer (title, cell, then H, V and the density per line) to
// State.Asc_File; sets State.Error_Flag when the file cannot be written.
void Write_Section_Ascii();

}  // namespace lunmaris
