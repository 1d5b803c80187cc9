// The files and listings of an annealing run: the .anl (one record per temperature step) and
// .cfg (one record per cycle) files named by the run's code, the cost label, and the initial,
// temperature-step and best-configuration listings on the screen, the listing and the summary.
#pragma once

#include <string>
#include <vector>

#include "search/annealing_loop.h"
#include "search/annealing_steps.h"

namespace tarnvale {

inline constexpr int SA_Anl_Unit = 99;
inline constexpr int SA_Cfg_Unit = 98;
inline constexpr int SA_Snl_Unit = 97;               // the animation, when the pattern's Ls2 is 6
inline constexpr int SA_Scene_Unit = 30;             // "simann.orx", when Ls2 is 4 or 5
inline constexpr int SA_Max_Record_Parameters = 46;  // parameters carried by the .anl and .cfg records

// The name of the cost in the listings: "<R-factor(F2)> ", "<Rp-Factor(y)> ", "<R-factor(Flip)>"
// or "<Chi-squared>  ".
inline std::string SA_Cost_Label;

// The start of the run: the cost label for the pattern, the .anl and .cfg files opened (status
// "unknown") with their first line.
void Open_SA_Files(int pattern);
// The label for a phase visited by the run (searched or not), before it is tested for the search.
void Set_SA_Cost_Label(int phase, int pattern, bool chi2);
// The header lines of a searched phase in the .anl and .cfg files.
void Write_SA_Phase_Headers(int phase, int n);
// The listing of the initial configuration (x(i) of parameters ILI(i), i = 1..n).
void Write_SA_Initial_Listing(float cost, const std::vector<float>& x);
// The .cfg record of a finished cycle.
void Write_SA_Cycle_Record(int nt, float t, float cost, const std::vector<SA_Parameter>& p);
// The views of the current configuration after a cycle: the scene "simann.orx" rewritten (Ls2 4
// or 5) and the animation frame (Ls2 6) of the phase searched.
void Write_SA_Cycle_Views(int pattern, int phase, int offset);
// The viewer scene of the current structure of a phase of type 6 on the open unit: title,
// space group, cell, box, and one record per atom at its mode-displaced position with its style,
// then the BOND, CONN and POLY parts of the atoms' remarks.
void Write_SA_Structure(int phase, int unit = SA_Scene_Unit);
// The animation frame of a magnetic phase (|Jbt| 1, 5 or 10) on the unit: the first call for
// the phase writes the operator list (MULT and SYMM lines), every call the frame's operator
// count and, for each magnetic atom, its images with their moments (ATOM and Sk_j lines).
void Write_SA_Magnetic_Atoms(int phase, int offset, int unit);
// The animation frame of a phase of type 0 or 4: a line of three blanks, then every position of
// every atom's orbit, labelled (species, two blanks, label) in the first frame the program writes.
void Write_Phase_Orbits(int phase, int offset, int unit);
// The listing and .anl record of a finished temperature step.
void Write_SA_Step_Listing(const SA_Temperature_Step& r, const std::vector<SA_Parameter>& p);
// The best configurations found for a phase (entries 1..Nsolu of the list, values from SOLUC).
void Write_SA_Best_Listing(int phase, int num_ref, const SA_Best_List& best, int n);
// The profile of the best configuration on the listing (unit 7) after a search over profile
// points: abscissa, observed and calculated values each with the base value added, base value.
void Write_SA_Profile_Listing();
// The end of the run: the .anl and .cfg files closed.
void Close_SA_Files();

// The value (or step, or spread) of search parameter np as the control file gives it: an angle
// of a rigid group or helix that the set-up turned into radians (VL_Ch) in degrees.
float SA_Shown_Value(int np, float value);

// The parameter groups of a listing: names, numbers and one line per value row, eight
// parameters to a group, in ILI order, each value as SA_Shown_Value gives it (the lines as the
// listings carry them, without the leading " => ").
std::vector<std::string> SA_Parameter_Group_Lines(const std::vector<std::vector<float>>& rows);

}  // namespace tarnvale
