// The points of each pattern at the start of a run: the intensity-correction file (.cor) and the
// correction of the observed points, the regular grid of a pattern calculation, what follows the
// reading of observed data (variances of the weighting scheme, range lines), the point and
// Fourier-window limits, and the data-format line of the listing.
#pragma once

#include <string>

#include "base/step_status.h"

namespace tarnvale {

// Reads the pattern's .cor file: a table of (abscissa, factor) pairs for Cor 1, or for Cor 2 the
// kind, sub-kind and count with the polynomial (kind 1) or the coefficients and their standard
// deviations (kind 2). Reads PCR_Patterns[pattern].Cor and the file catalogue's run code; writes
// Int_Cor_Table1, Int_Cor_Table2 and Int_Cor_Counts of the pattern. Stopped: the file could not
// be opened or read, or holds more than 150 entries; the reason is on the stop box and the
// caller ends the run.
[[nodiscard]] Read_Status Read_Correction_File(int pattern);

// The factor C and its variance V_C of a kind-2 correction at abscissa x.
struct Correction_Value {
  float C = 1.0f;
  float V = 0.0f;
};
Correction_Value Correction_At(int pattern, float x);

// Divides every observed point by the kind-2 correction C: y/C, with the variance of y/C,
// v/C^2 + y^2 V_C/C^4. A factor of 0 at a point stops the run.
void Apply_Intensity_Correction(int pattern);

// The regular grid of a pattern calculation: x(i) = Thmin + (i - 1) Step, n = int((Thmax -
// Thmin)/Step + 1.5). A step that is not positive stops the run.
void Make_Calculation_Grid(int pattern);

// After the observed data of the pattern are read and corrected: the plot-file switch of
// unequal steps, the unit variances of scheme 2, the point-reduction line and the range lines.
void Finish_Observed_Pattern(int pattern);

// The point limit of the dimensions (stops the run) and, for Fourier filtering, the limit of
// the transform length.
void Check_Pattern_Limits(int pattern);

// The data-format line of the pattern's format code, or empty for an unknown code.
std::string Data_Format_Line(int pattern);

}  // namespace tarnvale
