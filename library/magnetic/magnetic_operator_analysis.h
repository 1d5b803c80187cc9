// The structure of a flat list of magnetic operators: centring and anti-centring translations,
// the centre of symmetry, the coset representatives and the operator list rebuilt in a fixed order.
#pragma once

#include <vector>

#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

// Finds the group type, centrings, anti-centrings, centre and representatives of the Multip
// operators of the group, then rebuilds and rewrites the whole list: representatives, their
// products with the inversion at the origin, the anti-centring copies, the centring copies.
// Failures set Err_Magnetic (no identity, a multiplicity that the translations do not explain).
void Analyse_Magnetic_Operators(Magnetic_Space_Group_Type& group);

// True when v is an integer vector (position -1) or differs by one from one of the first n
// vectors of the list (position: its 0-based index).
bool Is_In_Translation_List(const Vec3f& v, const std::vector<Vec3f>& list, int n, int& position);

}  // namespace quellix::magnetic
