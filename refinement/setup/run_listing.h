// The run listing's account of how a run is set up: the data-file lines, the title, the
// conditions block of every pattern, the announcement of a global search, the global linear
// restraints, the optional files with the results-file header, the input/output options and the
// cycle controls.
#pragma once

#include <string>

namespace tarnvale {

// The title as listed: from its fifth character when it begins "COMM", else whole; no trailing
// blanks.
std::string Listed_Title();

// One line per pattern naming its data file and its relative contribution (listing, summary).
void Write_Data_File_Lines();
// " => Title:" and the title in the summary.
void Write_Summary_Title();

// The conditions block of the pattern: radiation, correction file and, unless Cry is not 0,
// geometry, abscissa, counts, preferred-orientation model, weighting scheme, and for powder
// data the asymmetry, background and profile lines. Marks X-ray patterns; stops for a job type
// of magnitude 5 or more.
void Write_Pattern_Conditions(int pattern);

// The announcement of a Monte-Carlo (Cry 2) or annealing (Cry 3) search; stops when the search
// has no parameters.
void Write_Search_Banner(int cry);

// The global linear restraints, with their equations.
void List_Linear_Restraints();

// Opens the symmetry file (Sym >= 1) and the results file (Rpa >= 1), writes the options header,
// the title into the symmetry file (Sym 1) and the results-file header (Rpa >= 1).
void Open_Optional_Files_And_Header();

// The per-pattern output options and the correlation-matrix and new-control-file lines.
void Write_Output_Options();

// With Cry 0, per pattern: data format, further output options, wavelength or absorption type
// and base of peaks.
void Write_Data_Options();

// Forces one cycle for calculation-only runs and searches, and lists the cycle controls.
void Set_Cycle_Controls();

// " => Number of Least-Squares parameters varied: ".
void Write_Refined_Parameter_Count();

}  // namespace tarnvale
