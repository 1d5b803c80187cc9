// The parts of the map a view draws: the map limits, the intervals of a layer sum, the plane
// through three points and the box of the isosurface.
#pragma once

#include <array>
#include <string>

#include "map_sections.h"

namespace lunmaris {

// New map limits {x0, x1, y0, y1, z0, z1}: the steps from the grid and the closed grid
// resampled. Limits whose maximum is not above the minimum on an axis would draw no section:
// they are refused with a message (false) and nothing changes.
bool Set_Map_Limits(const std::array<float, 6>& limits, std::string& message);

// The intervals of a layer sum from the two bounds of the Adding Layers dialog; false with the
// message when the interval cannot be summed ("Interval exceedes 2 units", "Upper conditions
// exceedes the unit"); Sum_Layers is set either way.
bool Set_Sum_Intervals(float from, float to, Sum_Filter kind, std::string& message);

// The plane through three fractional points, drawn within radius angstrom of their middle;
// false with the information text when the points define no plane or a plane across z.
bool Define_Plane(const std::array<Point3, 3>& points, float radius, std::string& message);

// The isosurface box around a fractional centre, range angstrom wide; with a bond list, its
// points are moved to the new centre and the box becomes their bounding box.
void Set_Isosurface_Limits(const Point3& centre, float range);

}  // namespace lunmaris
