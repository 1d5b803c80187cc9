// The banners that name a phase's refinement model in the listing and the summary: the notes on
// output files and integrated observations, layered and rigid-body structures, symmetry modes,
// magnetic, modulated, Fourier-coefficient, helical and conical models.
#pragma once

namespace tarnvale {

// The note of the drawing or overlap file requested for the phase (More with Jvi 1, 2, +-11, +-12).
void Write_Phase_File_Note(int phase);

// For a pattern where the phase's Irf is 4 or -4: Str becomes 0 and the note on integrated
// intensities (with the partial-structure-factor line for -4).
void Write_Integrated_Observations_Note(int phase, int pattern);

// The model banners of the phase after the crystal-structure banner: layered structure, rigid
// body, symmetry modes, magnetic, crystal + magnetic or modulated, Fourier coefficients or
// multi-helical, conical spiral with its comments.
void Write_Model_Banners(int phase, int pattern);

// The comment block of the conical model.
void Write_Conical_Model_Comments(int phase);

}  // namespace tarnvale
