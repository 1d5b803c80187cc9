// The run set-up between reading the control file and the first cycle: Prepare_Refinement in
// its fixed order of steps, the per-phase stages (header and banners, atoms, cell content,
// scattering set-up and reflection lists) and the closing checks.
#pragma once

#include "base/step_status.h"

namespace tarnvale {

// The whole set-up of a run, once, after the control file has been read: tables and codes,
// the listing's account of the run, the patterns (data or grids, backgrounds), every phase with
// its reflection lists, the second decoding of the codes and the final checks.
//   reads   the model as read (PCR, PCR_Patterns, PCR_Phases, PCR_Atoms), the data files of the
//           patterns, the reflection, profile-points and integrated-intensity files named
//   writes  the pattern arrays (TXV, Y, VAR, BK), the set-up's state (base/setup_state.h: the
//           patterns' marks, calculation modes, species and site data), each phase's symmetry,
//           the reflection arrays of every phase, the codes decoded into parameter numbers
//           (NAMPAR, VLIM1, VLIM2), the listing (unit 7)
// Stops through the stop box on a fault it cannot go on from. Returns Done with the model ready
// for the cycles, Format_Error when the second decoding of the codes failed (FindFMT_Error_Code
// above 0, with its message lines), Run_Error when Run_Error was set, or Stopped when a file the
// set-up reads could not be read: an observed profile, the numerical-profile, intensity-correction,
// background or incident-spectrum file, a reflection list, integrated intensities or Laue files
// (the reader showed why; nothing after it is set up).
[[nodiscard]] Step_Status Prepare_Refinement();

// Per phase and pattern: working widths and cell matrix, the reflection list generated or read,
// the plot range, the anode of the phase, its scattering coefficients and the multiplicity in
// the stored Lorentz-polarisation factors. Stops for an illegal Irf; Stopped when the phase's
// reflection file, integrated intensities or Laue files could not be read.
[[nodiscard]] Read_Status Set_Phase_Pattern_Scattering(int phase, int pattern);

// The phase header, the per-pattern banners and the data counts of the phase.
void Write_Phase_Header(int phase);

// The structural atom listing of the phase: per atom its site multiplicity and occupation ratio
// (and its site-symmetry block in the symmetry file), its line and its codes.
void List_Phase_Atoms(int phase);

// The coordinates along the stacking axis of a layered phase, given in angstroms, become
// fractions of the cell length, once per run (the writer turns them back).
void Convert_Layer_Coordinates(int phase);

// Cell content, ATZ and density of a phase that describes a crystal structure.
void List_Phase_Content(int phase);

// VALX of every refined cell parameter takes the phase's current cell value in the pattern
// (slots 6..11 carry the codes of a, b, c, alpha, beta, gamma; their values are the reciprocal
// coefficients): a and c only for a hexagonal Laue class (8 to 12), all six otherwise.
void Refresh_Cell_Values();

// Stops with " Hole(s) in the Normal Matrix " when a parameter number 1..count is carried by no
// coded item; lists each missing number.
void Check_Normal_Matrix_Holes(int count);

// Points of a pattern whose variance is at most 1e-6 get intensity 1 and variance 1e6.
void Fix_Zero_Variance_Points(int pattern);

}  // namespace tarnvale
