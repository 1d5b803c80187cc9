// Default sphere radius and colour of an atom by its two-character chemical symbol.
#pragma once

#include <string_view>

#include "scene_model.h"

namespace orrimex {

// The symbol is compared as two characters exactly: "H " or "H" (padded), "Fe" or "FE".
// Anything else gives radius 1.0 and colour 0.5, 0.5, 0.5, 1.0.
float Element_Radius(std::string_view symbol);
Colour Element_Colour(std::string_view symbol);

}  // namespace orrimex
