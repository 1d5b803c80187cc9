// The instrument description of each pattern in the listing: the pattern block with its global
// parameters (zero point, refined wavelength, micro-absorption, background, instrument
// constants), the wavelength and absorption lines, the low-angle scale factor, the Laue and
// single-crystal sets with their incident spectrum, absorption and efficiency models, and the
// scattering factors and lengths supplied per pattern.
#pragma once

#include "base/step_status.h"

namespace tarnvale {

// The three header lines of the pattern's block.
void Write_Pattern_Block_Header(int pattern);

// Zero point, refined wavelength (which then replaces both wavelengths), micro-absorption,
// background parameters and instrument constants of the pattern.
void Write_Pattern_Global_Parameters(int pattern);

// Wavelengths, ratio, monochromator, asymmetry limit and absorption of an angle-dispersive
// pattern.
void Write_Wavelength_Block(int pattern);

// The low-angle scale-factor line of an X-ray pattern that uses it.
void Write_Low_Angle_Line(int pattern);

// The integrated-intensity files, range, incident spectrum (a fixed histogram is read here),
// absorption and efficiency models of a Laue or single-crystal pattern (abscissa unit 10). The
// histogram file (Flux_File, Inc_Spect 2) gives Setup_State.Fixed_Histogram[pattern] and the pattern's
// wavelength range. Stopped: the histogram file could not be opened; the reason is on the stop
// box and the caller ends the run.
[[nodiscard]] Read_Status List_Laue_Sets(int pattern);

// The scattering factors or lengths supplied for the pattern: names of kind 0 lower-cased and
// coefficients of kind 2 taken from the X-ray table (X-ray and electron jobs), then listed.
void List_Supplied_Scattering_Data(int pattern);

}  // namespace tarnvale
