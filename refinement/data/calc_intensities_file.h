// The calculated intensities of a single-crystal phase written as an integrated-intensity file
// that the program reads back as observations.
#pragma once

namespace tarnvale {

// Writes <code>.int (replacing it) with the phase's reflections in the pattern: FOBS as the
// calculated value, pseudo-sigma 0.1, domain 1, the correction factor and q. The header is the
// phase's own for the pattern (wavelength, data kind, iPow, polarisations, UB matrix); F data are
// held as F^2 and so written as data kind 0.
void Write_Calc_Intensities_File(int phase, int pattern);

}  // namespace tarnvale
