// The group that a space group induces in a new cell: its operators that stay crystallographic
// operators of the new cell, with the new cell's centring, closed and identified.
#pragma once

#include <optional>
#include <string_view>

#include "math/small_types.h"
#include "spacegroups/spg_types.h"

namespace quellix::settings {

// The new cell's edges are the rows of the matrix (its columns with option "it"/"IT"), its
// origin `origin` in old fractional coordinates; `lattice`, when given, names the new cell's
// centring letter by its first character and labels the result. Failure (a singular matrix)
// leaves the new group empty with the module error set.
void similar_SG(const Mat3f& matrix, const Vec3f& origin, const spacegroups::Spg_Type& group,
                spacegroups::Spg_Type& new_group, std::optional<std::string_view> option = std::nullopt,
                std::optional<std::string_view> lattice = std::nullopt);

}  // namespace quellix::settings
