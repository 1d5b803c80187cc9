// Two refinement pages of a phase in a pattern on the kit, opened from the "Profile" and
// "Micro-Structure" buttons of the Refinement Information dialog (104): the profile parameters
// (dialog 200 with its tabs 143, 266 and 287) and the anisotropic microstructure (dialog 198 with
// its strain tab 210, sub-pages 169, 244, 269, and its size tab 134, sub-pages 205, 265, 280, 286).
// The pages' layouts, handlers and read-back are the headless pages'; these windows move the
// values between them and the kit's controls.
#pragma once

namespace tarnvale::editor::window {

// The tab controls of the two dialogs.
inline constexpr int Size_Strain_Tabs = 1208, Strain_Sub_Tabs = 1410, Size_Sub_Tabs = 1290;
inline constexpr int Profile_Tabs = 1441;

void Register_Size_Strain_Profile_Dialogs();
// Each page shows phase ph in pattern p and returns when it is left with OK or Cancel.
void Run_Size_Strain_Page(int ph, int p);
void Run_Profile_Page(int ph, int p);

}  // namespace tarnvale::editor::window
