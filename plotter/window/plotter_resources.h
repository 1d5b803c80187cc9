// The plotter's resources: main menu 30001 and tool bars 30101 to 30104.
#pragma once

namespace vistrell {

inline constexpr int Main_Menu = 30001;
inline constexpr int Toolbar_None = 30101, Toolbar_Single = 30102, Toolbar_Multi = 30103, Toolbar_Shift = 30104;

// Registers the menu and the tool bars with the kit.
void Register_Plotter_Resources();

// Fills the state's tick colours by reflection code (1..19; 0 unused).
void Set_Reflection_Code_Colours();

// The text of a command (menu caption or tool-bar tip), blank when it has none.
const char* Command_Text_Of(int id);

}  // namespace vistrell
