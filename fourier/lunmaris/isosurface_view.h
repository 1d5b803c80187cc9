// The isosurface view's model: the surface in centred Cartesian coordinates, the bond list of
// the structure (<code>.enl), the turns of the mouse and the depth colours of the drawing.
#pragma once

#include <array>
#include <functional>
#include <span>

#include "map_sections.h"

namespace lunmaris {

// Reads the bond list Code_Name.enl when it has at least two lines. Lines beyond the list's
// room (lines - 1 entries), with more than 10 neighbours, or whose atom, operator or neighbour
// numbers lie outside their lists are skipped, with one message naming them.
void Load_Bond_List();
// Bond points from the fractional positions: Cartesian, centred on their mean, and the plot
// window 20 % wider than their extent on each side.
void Recentre_Bond_List();
// Turns the bond points and the counted surface points into the orientation of Isosurface_Axes.
void Apply_View_Orientation();

Point3 Turn_About_X(const Point3& p, float degrees);
Point3 Turn_About_Y(const Point3& p, float degrees);
Point3 Turn_About_Z(const Point3& p, float degrees);

// Kit colour of a depth between lo (95) and hi (83); 95 when the limits are equal.
int Depth_Colour(float z, float lo, float hi);

// The surface at Sigma_Level standard deviations above the mean: Cartesian, centred on the
// counted points (or on the bond list's centre), the plot window from the counted points unless
// it is kept or a bond list sets it, and the axes reset. An empty surface leaves the window.
void Compute_Isosurface();

// Smallest and largest z of the counted surface points (0, 0 for an empty surface).
std::array<float, 2> Isosurface_Depth_Limits();

// Walks the counted points group by group as the mesh builder made them: for each group, its
// kind code, its first point index and the number of points it takes. A code outside 1..6 takes
// one point; a group cut short by the end of the count is not passed on.
void Walk_Isosurface_Groups(const std::function<void(int code, int first, int count)>& group);

// The outline of a kind-5 group of four points from `first` (a quadrilateral given as one of its
// triangles and its fourth vertex): the points in the order of its outline, the fourth put
// between the two corners of the triangle it closes on, where the outline is shortest.
std::array<int, 4> Quadrilateral_Outline(int first);

// The bonds to draw: for each entry in increasing z and each neighbour not below it, the pair of
// entry numbers (1-based). The ordering work area is kept between calls.
void Walk_Bond_Lines(const std::function<void(int from, int to)>& line);

}  // namespace lunmaris
