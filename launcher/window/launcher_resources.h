// Resource numbers of the launcher's menu, tool bar and dialogs, and their registration.
#pragma once

namespace tarnvale::launcher::window {

inline constexpr int Launcher_Menu = 30001, Launcher_Toolbar = 30101;
inline constexpr int Dimensions_Dialog_Id = 101, About_Dialog_Id = 102, Script_Dialog_Id = 103,
                     Converter_Dialog_Id = 104, Buffer_Dialog_Id = 106, Settings_Dialog_Id = 108;

// Registers menu 30001, tool bar 30101 and dialogs 101 to 108 with the kit.
void Register_Launcher_Resources();

}  // namespace tarnvale::launcher::window
