// Change of setting of a complete space group: new basis and origin, new centrings, operators
// and labels, in a record whose rotations may be real; and the inverse of an integer setting.
#pragma once

#include <optional>
#include <string_view>

#include "math/small_types.h"
#include "settings/nonconv_group.h"
#include "spacegroups/spg_types.h"

namespace quellix::settings {

// Carries the group into the basis whose vectors are the rows of the matrix (its columns with
// option "it"/"IT") and whose origin is `origin` in old fractional coordinates. The module error
// is set only when the matrix cannot be inverted (or the given record is incomplete); the new
// group is then the default record.
void Setting_Change_NonConv(const Mat3f& matrix, const Vec3f& origin, const spacegroups::Spg_Type& group,
                            NonConv_Spg_Type& new_group, std::optional<std::string_view> option = std::nullopt);

// The inverse (M^-1, -M^-1 o) of the integer setting x' = M x + o. A matrix without an integer
// inverse (determinant other than +1 or -1) sets "Inversion Matrix Failed" and zero outputs.
void Invert_Setting_Matrix(const Mat3i& matrix, const Vec3f& origin, Mat3i& inverse, Vec3f& inverse_origin);

}  // namespace quellix::settings
