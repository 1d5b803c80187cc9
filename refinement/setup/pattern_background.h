// The background of each pattern at the start of a run: the model its signed type selects, the
// background read from the pattern's .bac file, the additional background profiles, the
// evaluation over the pattern's points, and the listings of the coefficients, the background
// points and the excluded regions.
//
// Coefficients B_0, B_1, ... are the pattern's global slots 14 on; background point k stands at
// Bkg_Pos(k) with height B_(k-1) (slot 13 + k); the Debye-like terms take Bc_1..Bc_6 in slots
// 26 to 31 and D_1..D_6 in slots 32 to 37; the additional profiles their coefficients in 391 on.
#pragma once

#include <string>
#include <string_view>

#include "base/step_status.h"

namespace tarnvale {

// How the background of a pattern is made, by the signed background type.
enum class Background_Kind {
  Polynomial,        // P12 (types 0 and -3)
  Debye_Polynomial,  // P12 and the Debye-like sum (-1)
  From_File,         // the .bac file (1, and -2 of Fourier filtering)
  Cosine_Series,     // -4
  Chebyshev_Series,  // -5
  Linear_Points,     // 2 or more
  Spline_Points,     // -6 or less
};

Background_Kind Pattern_Background_Kind(int pattern);

// The conditions line of the background model (listing and summary).
std::string Background_Model_Line(int pattern);

// The background-from-file flag of the pattern (types 1, -2 and -3), and the background-file
// output switch Ppl = 2 that Fourier filtering needs.
void Set_Background_File_Flag(int pattern);

// The starting background BK(i) of every point of the pattern by its model, plus the additional
// profiles. A background file is read here: a file longer than the pattern fills its points
// and no more. Stopped: the background file could not be read (Read_Background_File).
[[nodiscard]] Read_Status Calc_Pattern_Background(int pattern);

// Reads the .bac file of the pattern into BK(1..NPTS). Reads PCR_Patterns[pattern] (NPTS,
// Constant_Step) and the file catalogue's background-file name; writes the column of BK.
// Stopped: the file could not be opened or ends before the values a pattern of equal steps
// needs; the reason is on the stop box and the caller ends the run.
[[nodiscard]] Read_Status Read_Background_File(int pattern);

// Name of the file of additional background profile c (1..10) of the pattern: the profile's
// code with ".bac", or for a blank code the data-file name, "_", c and ".bac".
std::string Background_Profile_File_Name(int pattern, int c);

// Reads the additional background profiles of the pattern (MORE 2 or 3) and lists them. Reads
// PCR_Patterns (NPTS, Nprof_Back, Ins, Bprof_Code, the profile coefficients) and the data-file
// name; writes Setup_State.Background_Profiles (sized once for the run, counted in
// Run_Array_State.Allocated_Bytes) and the listing. Stopped: a profile file could not be opened
// or read; the reason is on the screen and the stop box, and the caller ends the run.
[[nodiscard]] Read_Status Read_Additional_Background_Profiles(int pattern);

// The background coefficients with their codes in the pattern's block of the listing.
void List_Background_Parameters(int pattern);

// The table of background points (with Nba of 6 or more) and the excluded regions; the codes
// of refined heights of points inside an excluded region are set to 0.
void List_Background_Points_And_Excluded_Regions(int pattern);

}  // namespace tarnvale
