// Plot modes: each routine writes Plot_Mode, resets the mouse mode, chooses the tool bars,
// switches the mouse messages and enables or greys the menu commands of the mode.
#pragma once

#include <optional>
#include <string_view>

namespace vistrell {

void Set_Menu_State_None();
// Without an argument the fitting model is cleared as well.
void Set_Menu_State_Single(std::optional<int> keep = std::nullopt);
// "multi", or "multi_log" when the argument is given.
void Set_Menu_State_Multi(std::optional<std::string_view> log = std::nullopt);
// "calculation" of kind 0 none, 1 profile fitting, 2 peak detection, 3 background, 4 hkl generator.
void Set_Menu_State_Calculation(int kind);
void Set_Menu_State_Graph3D();
void Set_Menu_State_Graph3D_Surface();
void Set_Menu_State_Contour();
void Set_Menu_State_Contour_Log();

}  // namespace vistrell
