// The dialogs of the map window: map limits (110) and isosurface limits (121), adding layers
// (108), the plane through three points (101), the level density (114) and the isosurface level
// (120).
#pragma once

namespace lunmaris::window {

inline constexpr int Plane_Dialog = 101, Adding_Layers_Dialog = 108, Limits_Dialog = 110, Level_Density_Dialog = 114,
                     Isosurface_Level_Dialog = 120, Isosurface_Limits_Dialog = 121;

void Register_Map_Dialogs();
// Each returns true when the view changed and must be drawn again.
bool Set_Map_Limits_Dialog();
bool Add_Layers_Dialog();
bool Define_Plane_Dialog();
bool Define_Levels_Dialog();

}  // namespace lunmaris::window
