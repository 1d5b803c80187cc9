// The least-squares cycles of a run: per cycle the calculated patterns with their derivatives,
// the normal equations, restraints, solution, damping, shifts and the convergence test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "base/step_status.h"
#include "cycle/cycle_shifts.h"
#include "system/one_based.h"

namespace tarnvale {

// Runs the cycles of the run with npar refined parameters, up to PCR.NCY; each cycle's shifts
// (Apply_Cycle_Shifts) are handed to `list`, the cycle listing of the run (none when empty).
//   reads   the model, the pattern and reflection arrays of the set-up
//   writes  the model's refined values, the calculated patterns
//           (YC), the normal equations (RJAC, VX), VALX, SVALX and DVX, the run statistics
//           (Chi2_Current, Current_Cycle, Unsound_End_State), the listing and the screen
// Returns Done when the cycles ended (converged, their count reached, finished by the user) or
// Cycles_Failed when the run ended abnormally (strong divergence, a vanishing diagonal element,
// a state that is not finite): the caller then writes no final output.
[[nodiscard]] Step_Status Run_LSQ_Cycles(int npar, const Cycle_Lister& list);

// Halves shifts(p), p = 1..npar, that reverse the sign of the last accepted shift of p and are
// at least 0.75 times it; the others are accepted (previous(p) = the shift). A parameter without
// an accepted shift other than 0 is never damped.
void Damp_Oscillating_Shifts(float* shifts, quellix::Slot_Vector<float>& previous, quellix::Slot_Vector<bool>& accepted,
                             int npar);

// Stops a run whose numbers are no longer finite (the run then ends with status 3, no final
// output and its control file as read): names the first refined parameter 1..npar whose value or
// deviation is not finite, else the cost (when check_cost) or the first calculated point of a
// profile pattern that is not finite. The stage heads the message (" => At cycle   3",
// " => After the simulated annealing"). False when all is finite.
bool Stop_On_Non_Finite_At(std::string_view stage, int npar, std::string_view cost_name, float cost, bool check_cost);
// The same at cycle c of the least squares, the cost being the Chi2.
bool Stop_On_Non_Finite(int c, int npar, float chi2, bool check_chi2);

// The pattern holds integrated intensities rather than a profile.
bool Pattern_Integrated(int n);

// Convergence is tested on the shifts, unless a phase is refined by profile matching with a
// constant scale (|Jbt| = 2), whose convergence follows Chi2.
bool Shift_Convergence_Test();

// Chi2 of a profile pattern: w_n S_n over the points under reflections less its share of the
// parameters. A share that leaves no degrees of freedom counts one point (and is reported).
float Pattern_Chi2_Term(int n, float weighted_sum, int npar);

}  // namespace tarnvale
