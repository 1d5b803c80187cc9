// The dialogs of the map window: map limits (110) and isosurface limits (121), adding layers
// (108), the plane through three points (101), the level density (114) and the isosurface level
// (120).
#pragma once

namespace lunmaris::window {

inline constexpr int Plane_Dialog = 101, Adding_Layers_Dialog = 108, Limits_Dialog = 110, Level_Colours_Dialog = 112,
                     Level_Density_Dialog = 114, Level_Type_Dialog = 117, Isosurface_Level_Dialog = 120,
                     Isosurface_Limits_Dialog = 121;
inline constexpr int Colours_Button = 1243, Style_Button = 1244, Finish_Button = 1254;

void Register_Map_Dialogs();
// Each returns true when the view changed and must be drawn again.
bool Set_Map_Limits_Dialog();
bool Add_Layers();
bool Define_Plane_Dialog();
bool Define_Levels();
// From the Level Density dialog: the colour set of the levels (user colours chosen level by
// level) and the line type and width of each level.
void Choose_Level_Colours();
void Define_Level_Styles();

}  // namespace lunmaris::window
