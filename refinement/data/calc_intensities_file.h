// The calculated intensities of a single-crystal phase written as an integrated-intensity file
// that the program reads back as observations.
#pragma once

#include <string>

namespace tarnvale {

// The file of a phase and pattern: <code>.int when the run holds one block of integrated data,
// else <code>_<phase>_<pattern>.int, so that every block of a run is kept.
std::string Calc_Intensities_File_Name(int phase, int pattern);

// Writes the file of Calc_Intensities_File_Name (replacing it) with the phase's reflections in
// the pattern, every one of them: FOBS as the calculated value, pseudo-sigma 0.1, domain 1, the
// correction factor and q (flipping ratios without a UB matrix: q, then the correction factor, as
// the reader takes q first for them). The header is the phase's own for the pattern (wavelength,
// data kind, iPow, polarisations, UB matrix; flipping ratios always with their polarisations);
// F data are held as F^2 and so written as data kind 0. A phase with given partial structure
// factors (Irf -4) has their real and imaginary parts (ASFA, BSFA) written in the two columns
// the reader takes them from, in place of the correction factor and q; flipping ratios without
// a UB matrix keep q there, as the reader takes q first for them.
void Write_Calc_Intensities_File(int phase, int pattern);

}  // namespace tarnvale
