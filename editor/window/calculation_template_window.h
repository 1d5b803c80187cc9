// The simple calculation template (dialog 213 with pages 252 and 259) on the kit.
#pragma once

namespace tarnvale::editor::window {

inline constexpr int Template_Dialog = 213;
inline constexpr int Template_Cell_Page = 252, Template_Atoms_Page = 259;

void Register_Template_Dialog();
// Runs dialog 213 until OK or Cancel; imported true when the model was just imported and is
// shown at once.
void Simple_Calculation_Template(bool imported);

// The chooser of a SHELX (.ins, .res) or CIF file from the last directory; the chosen file is
// imported, and its folder becomes the last directory. A cancelled chooser changes nothing.
void Choose_SHELX_File();
void Choose_CIF_File();

}  // namespace tarnvale::editor::window
