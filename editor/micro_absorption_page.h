// The micro-absorption page of a pattern (dialog 132) without its window: the switch of the
// correction and its three parameters P0, Cp, Tau (global parameters 10 to 12) with their codes.
#pragma once

#include <string>

#include "code_cells.h"

namespace tarnvale::editor {

inline constexpr int Micro_Absorption_Dialog_Id = 132;
inline constexpr int Micro_Absorption_Grid_Id = 1103;
inline constexpr const char* Micro_Absorption_Format = "(f10.5)";
inline constexpr const char* Micro_Absorption_Click_Format = "(g12.5)";
inline constexpr const char* Micro_Absorption_Help_Topic = "dialog_refpatmicroabs.htm";

struct Micro_Absorption_Page {
  std::string Title;
  bool Active = false;  // 1344 "Active Microabsorption option"
  bool Grid_Enabled = false;
  Code_Grid Grid{Micro_Absorption_Grid_Id, 6, 1};  // P0, box, Cp, box, Tau, box; row "Coefficients"
};

// The correction is active when bit 1 of the pattern's MORE is set.
bool Micro_Absorption_Active(int pattern);
Micro_Absorption_Page Fill_Micro_Absorption_Page(int pattern);
// Check box 1344 changed: the grid follows it.
void Micro_Absorption_Switch_Changed(Micro_Absorption_Page& page, bool checked);
// "Refine All" / "Fix All": only while the grid is enabled.
void Micro_Absorption_Set_All(Micro_Absorption_Page& page, const std::string& state);
// OK: unchecked switches the correction off and leaves P0, Cp, Tau; checked reads the three
// values and codes. False with "Some fields are undefined", nothing stored, for an unreadable cell.
bool Store_Micro_Absorption_Page(int pattern, const Micro_Absorption_Page& page, std::string& message);

}  // namespace tarnvale::editor
