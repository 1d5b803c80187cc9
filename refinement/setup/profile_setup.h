// The peak-profile functions of a run: the description of each pattern's default function, the
// numerical profile read once per run, the quadrature tables of the axial-divergence asymmetry,
// and the profile parameters of a phase in a pattern.
#pragma once

#include "base/step_status.h"

namespace tarnvale {

// The description of the pattern's default profile function in the listing (functions 4 to
// 13); functions 7 and 12 fill the quadrature tables.
void Write_Profile_Description(int pattern);

// Fills the quadrature tables once per run.
void Ensure_Quadrature_Tables();

// True when a pattern's default function or a phase's function in a pattern is the numerical
// profile (8): the file must be read.
bool Numerical_Profile_Needed();

// Reads the numerical-profile file (the run code with ".shp", else "global.shp") into the
// tables of the run, once per run. Reads the file catalogue's run code; writes
// Numerical_Profile_Tables and Setup_State.Numerical_Profile_Read. Stopped: the file could not be opened or
// read, or holds more than 150 points or 25 profiles; the reason is on the stop box and the
// caller ends the run.
[[nodiscard]] Read_Status Read_Numerical_Profile();

// The profile block of the phase in the pattern (constant wavelength): the banner, the cell
// volume kept for the pair, the starting values, U2 V2 W2, the shape parameters of the phase's
// function, and the repair of negative X and Y of function 7. The steps of the integrated and
// time-of-flight forms come from the scale and time-of-flight listing.
void List_Phase_Profile_Parameters(int phase, int pattern);

}  // namespace tarnvale
