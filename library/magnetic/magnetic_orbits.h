// Orbits of positions and moments under a magnetic space group, site stabilisers and the
// constraints that a site's symmetry imposes on the refinement codes of a moment.
//
// Operator numbers are 0-based indices into the group's operator lists (0 is the identity).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "magnetic/magnetic_types.h"

namespace quellix::magnetic {

// The distinct positions generated from `position` (kept unreduced as the first entry), the
// others reduced into the cell; optionally the operator that produced each.
void Generate_Magnetic_Position_Orbit(const Vec3f& position, const Magnetic_Space_Group_Type& group, int& count,
                                      std::vector<Vec3f>& positions, std::vector<int>* operators = nullptr);

// The same, with the moment carried along: image moment = Rot x moment (Rot holds the time
// reversal).
void Generate_Magnetic_Orbit(const Vec3f& position, const Vec3f& moment, const Magnetic_Space_Group_Type& group,
                             int& count, std::vector<Vec3f>& positions, std::vector<Vec3f>& moments,
                             std::vector<int>* operators = nullptr);

// The operators that map `position` onto itself up to a lattice translation in -1..1, with
// that translation; the identity first.
void Get_Magnetic_Stabilizer(const Vec3f& position, const Magnetic_Space_Group_Type& group, int& order,
                             std::vector<int>& operators, std::vector<Vec3f>& translations);

// Rewrites the moment's refinement codes (parameter number 10 x n plus multiplier) and the
// moment so that they obey the symmetry of the site. New parameter numbers come from
// `parameter_count`. A stabiliser found by the caller may be given (all three, identity first);
// with a unit the constraints are listed.
void Derive_Moment_Codes(const Vec3f& position, Vec3f& moment, const Magnetic_Space_Group_Type& group,
                         int& parameter_count, Vec3f& codes, std::optional<int> stabilizer_order = std::nullopt,
                         std::optional<std::span<const int>> stabilizer_operators = std::nullopt,
                         std::optional<std::span<const Vec3f>> stabilizer_translations = std::nullopt,
                         std::optional<int> unit = std::nullopt);

}  // namespace quellix::magnetic
