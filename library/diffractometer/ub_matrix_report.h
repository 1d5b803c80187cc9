// What an orientation matrix UB means: the direct and reciprocal cells it implies, its inverse
// and the angles between the reciprocal axes and the diffractometer axes with all circles at 0.
#pragma once

#include <array>
#include <optional>

#include "math/small_types.h"

namespace quellix::diffractometer {

// The cells are returned when asked for; the fixed-layout report is written only with a unit.
void Write_UB_Matrix_Info(const Mat3f& ub, std::optional<int> unit = std::nullopt,
                          std::array<float, 6>* direct_cell = nullptr, std::array<float, 6>* reciprocal_cell = nullptr);

}  // namespace quellix::diffractometer
