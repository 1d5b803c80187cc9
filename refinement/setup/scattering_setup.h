// Per phase and pattern, what the reflection builders start from: the working half-widths, X,
// Y and cell-quadratic matrix of the pattern, its plot range, and the multiplicity folded into
// the stored Lorentz-polarisation factors.
#pragma once

namespace tarnvale {

// U, V, W of both wavelength components (the second's own when the pattern gives them), X and
// Y for profile 7, and the matrix Q(1,1) = Cell_A, Q(2,2) = Cell_B, Q(3,3) = Cell_C,
// Q(2,3) = Cell_D, Q(1,3) = Cell_E, Q(1,2) = Cell_F from the phase's parameters in the pattern.
void Set_Pattern_Working_Quantities(int phase, int pattern);

// The plot range 2Th1/TOF1 .. 2Th2/TOF2 of the pattern, kept inside the data range less the
// excluded regions at its ends.
void Set_Plot_Range(int pattern);

// REFS(n,3) of every reflection of the phase's block in the pattern times its multiplicity.
// Always done: the listing switch Ls1 only chooses what is printed.
void Apply_Multiplicity_To_LP(int phase, int pattern);

}  // namespace tarnvale
