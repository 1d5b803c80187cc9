// The calculated patterns of a cycle and what follows its listing, for the loop of the cycles.
#pragma once

#include "cycle/cycle_equations.h"
#include "cycle/cycle_shifts.h"
#include "cycle/lsq_cycles.h"
#include "model/run_model.h"

namespace tarnvale {

// What the per-cycle listing leaves to the cycle: the integrated intensities' factors, the phase
// R-factors (with the intensities of constant-scale profile matching) and the Fourier-filtered
// backgrounds.
void After_Cycle_Listing(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records);

// The profile patterns of cycle c: reflections ordered where needed (at cycle 1, with Ias 1, or
// where st asks it), the backgrounds records.background calculates in the cycle, and the sweep of
// every point into the calculated pattern and the normal equations; the points' counts go to
// arrays.stats, the negative widths met to st.
void Sweep_Profile_Patterns(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, int c, Cycle_State& st);

// Integrated intensities and flipping ratios of the phases whose data records.data marks as read
// (Laue patterns go their own way); a simulation computes the pattern without normal equations.
void Calc_Integrated_Patterns(const Run_Model& model, Run_Arrays& arrays, const Integrated_Records& records, int npar);

// The cycle listing and what follows it. The phase R-factors read nothing the listing writes nor
// it anything they write, and they format nothing but their screen lines: where they come right
// after the listing (no integrated intensities between) and several threads are at hand, the
// listing is written on the thread beside while the others compute them, their screen lines held
// meanwhile and written after the listing's, so the screen and every file are those of one
// thread.
void List_And_After(const Run_Model& model, Run_Arrays& arrays, Cycle_Records& records, const Cycle_Lister& list,
                    const Cycle_Shift_Record& shifts);

}  // namespace tarnvale
