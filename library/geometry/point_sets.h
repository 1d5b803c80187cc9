// Point sets: labelled fractional positions with one integer tag per point, their orbits under a
// space group, and the set of all distinct points that fill the cell of a new basis.
#pragma once

#include <string>
#include <vector>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::geometry {

struct Point_Set_Type {
  int Np = 0;                       // points in use
  std::vector<std::string> Labels;  // [12]
  std::vector<int> Tags;            // orbit numbers from 1 after Assign_Point_Set_Orbits
  std::vector<Vec3f> Coordinates;
};

// Gives each array that is not yet allocated room for n points (an allocated one keeps its
// room) and clears the set; ier = 1 for n <= 0 (the set untouched), 0 on success.
void Allocate_Point_Set(int n, Point_Set_Type& set, int& ier);
// Releases the arrays; Np is left as it was.
void Deallocate_Point_Set(Point_Set_Type& set);
// Tags points 1..Np with the number of their orbit under the group, in order of each orbit's
// first point; points differing by a lattice translation of the group share an orbit.
void Assign_Point_Set_Orbits(const spacegroups::Spg_Type& spg, Point_Set_Type& set);

// Every input point repeated over the translations that cover the new cell (rows of m: the new
// basis vectors in the old basis; origin in old coordinates), brought into [0, 1) of the new
// cell and kept once modulo the new lattice, labelled label_n with a running number n. The
// output grows as needed; ifail = 1 (output untouched) when m is singular.
void Transform_Point_Set(const Mat3f& m, const Vec3f& origin, const Point_Set_Type& set_in, Point_Set_Type& set_out,
                         int& ifail);

}  // namespace quellix::geometry
