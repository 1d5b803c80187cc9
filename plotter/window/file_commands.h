// The File menu's profile-file and recent-file commands and the start-up's profile-file hook.
#pragma once

#include <string>

namespace vistrell {

// Sets the start-up's profile-file opener, the recent-file loaders' menu update and the
// commands of the five recent-file entries (40038, 40067 to 40070).
void Register_File_Commands();
// Dialog 180: the chosen instrument's name (4 characters), blank after Cancel.
std::string Select_Instrument_Dialog();
// The start-up's readers (preference file, profile file) unless they are set already.
void Install_File_Hooks();

}  // namespace vistrell
