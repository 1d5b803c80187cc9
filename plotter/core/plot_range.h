// The plot's x and y ranges over the loaded profiles, the reflection-tick rows of the refinement
// profile, and the emptying of the profile table.
#pragma once

namespace vistrell {

// X_Data_Min/Max (excluded regions cut at the ends when Use_Excluded_Regions is set and the cut
// range is proper) and X_Plot_Min/Max equal to them. A range of one value is widened by 0.5 on
// each side.
void Get_Profiles_XRange();

// The x range with the excluded regions cut, whatever Use_Excluded_Regions says; empty is true
// when xmax <= xmin. Changes no state.
void Get_Profiles_XRange_Excluded(float& xmin, float& xmax, bool& empty);

// Everything of the plot rebuild that does not draw: x and y ranges with their margins, the
// series bounds, the refinement profile (Prf_Loaded, ProfilePRFactive), its tick rows
// (at most 16; Tick_Unit from their count) and Mixed_Scat_Var. Needs nperfiles >= 1.
// A flat set of profiles (all y equal) gets a data range of one unit around that value.
void Compute_Plot_Ranges();

// The y bounds handed to the 2-D plot: Y_Plot_Min, Y_Plot_Max, or for "multi_log" 0 and
// ln(Y_Plot_Max), with 1 in place of the upper bound when Y_Plot_Max <= 1.
void Plot_Y_Bounds(float& ymin, float& ymax, bool& log_scale);

// The plot's y range in the units the current mode draws in: ln of the counts in "multi_log"
// (bottom at 0, top ln(Y_Plot_Max), 1 when Y_Plot_Max <= 1: the bounds above), the counts in
// every other mode (back from ln: exp of each end, the data range's lower margin for a bottom
// at or below 0). Nothing changes while the range is already in those units.
void Plot_Y_Range_For_Mode();
// The plot's y range in counts, whatever units it is held in.
void Plot_Y_Range_Counts(float& ymin, float& ymax);

// The tick row of a reflection's phase: the phase when it is within 1..N_Tick_Rows, else 0.
int Tick_Row_Of_Phase(int phase);

// Empties the profile table and the lists that belong to it (the state side of the reset: the
// menu mark, status-bar parts and modeless dialogs are the window's).
void Clear_Loaded_Profiles_State();

}  // namespace vistrell
