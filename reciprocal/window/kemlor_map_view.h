// The intensity map around a picked reflection, in a child window of its own.
#pragma once

#include "math/small_types.h"

namespace reciprocal::window {

// kind 0 the contour map, 1 the surface (turned by Surface_Rotation and Surface_Tilt). The child
// window is opened once (400 x 400) and redrawn on later calls; a map without an area or a range
// of intensities stays blank.
void Show_Hkl_Map(const quellix::Vec3i& h0, int kind);

}  // namespace reciprocal::window
