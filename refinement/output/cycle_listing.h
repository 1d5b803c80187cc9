// The listing of each least-squares cycle from the record of its shifts: the new values, shifts
// and standard deviations of the atoms, moments, profile and global parameters of each phase and
// pattern and of the pattern's global parameters, in the listing (.out, unit 7), summary (.sum,
// unit 8) and results (.rpa, unit 2) files.
#pragma once

#include <array>
#include <string>

#include "cycle/cycle_shifts.h"
#include "cycle/shift_limits.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "system/one_based.h"

namespace tarnvale {

// The flags of a cycle listing: final (the last cycle or the convergence pass) and list (final,
// or Sho 0).
struct Cycle_Flags {
  bool Final = false;
  bool List = false;
  int Cycle = 0;
};

// The method labels of the patterns: "L.S.", or "M.L." for refined patterns with Iwg 1.
inline quellix::Slots<std::string, PCR_Max_Patterns> Pattern_Method_Label;

// The listing of a cycle from the record of its shifts: the lister the run hands its cycles.
// The record of the pass after convergence is listed as final.
void List_Cycle_Shifts(const Cycle_Shift_Record& record);

// The listing of the profile and global parameters of a phase in a pattern, with the warnings of
// their guards where they fired.
void List_Cycle_Profile_Parameters(const Profile_Shifts& w, bool list_out, bool list_sum);

// The further blocks of a (phase, pattern) pair: the multi-axial preferred orientation, shift,
// strain and size listings; a further parameter of pattern 1; the blocks of an
// integrated-intensity phase.
void List_Multi_Axial_And_Microstructure(const Profile_Shifts& w, bool list_out, bool list_sum);
void List_Further_Parameter(const Profile_Shifts& w, int e, bool list_out, bool list_sum);
// The S_HKL strain parameters of the phase's Laue class (Strain-Model), from slot 18 on.
void List_SHKL_Strain(const Profile_Shifts& w, bool list_out, bool list_sum);
void List_Integrated_Intensity_Phase(const Profile_Shifts& w, bool list_out, bool list_sum);

// Principal axes of the displacement tensor of an anisotropic atom of a phase of that cell from
// its betas times 10^4 (b11, b22, b33, b12, b13, b23), listed in the listing file.
void List_U_Eigenvalues(const quellix::metrics::Cell_Type& cell, const std::array<float, 6>& betas);

// The pattern part of the cycle listing: global parameters, backgrounds and R-factors of every
// refined pattern, the linear restraints, the out-of-limits list and the chi-square line.
void List_Cycle_Pattern_Parameters(const Cycle_Flags& flags, const Cycle_Shift_Record& record);

// The warning list of the parameters fixed at a limit in this cycle: to the listing file, and in
// the final cycle also to the summary file. n sizes nothing here (kept for the callers).
void List_Out_Of_Limits(bool final, int NPOUT, int n);

// Reflection count of phase p in pattern n.
int Phase_Reflections(int p, int n);

}  // namespace tarnvale
