// Cubic harmonics K_lj: combinations of real spherical harmonics invariant under the rotations
// of the point group 23, and the lists of those each cubic point group allows.
//
// The harmonics are those of spherical_harmonics.h (Condon-Shortley phase, each normalised to
// 1 over the sphere), so every K_lj is normalised to 1 as well. For the orders with two
// harmonics (6, 9, 10, 12, 16, 18, 20) j = 1 selects the first and any other j the second.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "harmonics/harmonics_error.h"
#include "math/small_types.h"

namespace quellix::harmonics {

// An allowed harmonic: l in element 0, j in element 1.
using Cubic_Pair = std::array<int, 2>;

// K_lj of the direction of v (any length) for l in 0, 3, 4, 6, 7, 8, 9, 10, 12, 14, 16, 18, 20;
// 0 for every other order and, but for l = 0, for a direction with |v|^2 <= 1e-5.
float Get_Cubic_Harmonic(int l, int j, const Vec3f& v);

// K_lj at polar angle theta and azimuth phi in degrees, for the orders up to 10 (0 above).
float Get_Cubic_Harmonic_Angles(int l, int j, float theta, float phi);

// The (l, j) pairs allowed by the point group "23", "m3", "432", "-43m" or "m3m" (exact
// comparison, trailing blanks ignored): n and the first n pairs of the list (grown when it has
// fewer). Lists them when unit is given and positive. Clears the error state first; an unknown
// symbol sets it and leaves n and the list as they were.
void pikout_lj_cubic(std::string_view group, std::vector<Cubic_Pair>& list, int& n,
                     std::optional<int> unit = std::nullopt);

}  // namespace quellix::harmonics
