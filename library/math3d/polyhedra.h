// Polyhedron volume, centroid (centre of the best sphere through the points) and baricentre of
// point clouds such as coordination polyhedra. Cartesian coordinates throughout.
#pragma once

#include <vector>

#include "math/small_types.h"

namespace quellix::math3d {

// Volume of the convex polyhedron spanned by vertices[0..n-1] around an interior centre.
float Get_Polyhedron_Volume(int n, const std::vector<Vec3f>& vertices, const Vec3f& centre);

// Centre of the circle (3 points) or best sphere (4 or more) through points[0..n-1], and their
// mean point. Both are zero after a failure.
void Get_Centroid_And_Plane(int n, const std::vector<Vec3f>& points, Vec3f& centroid, Vec3f& baricentre);

// Mean of points[0..n-1]; with deviations, the mean absolute deviation too.
void Get_Baricenter(int n, const std::vector<Vec3f>& points, Vec3f& baricentre,
                    const std::vector<Vec3f>* deviations = nullptr, Vec3f* mean_deviation = nullptr);

}  // namespace quellix::math3d
