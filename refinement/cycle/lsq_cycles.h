// The least-squares cycles of a run: per cycle the calculated patterns with their derivatives,
// the normal equations, restraints, solution, damping, shifts and the convergence test.
#pragma once

#include "base/step_status.h"
#include "cycle/cycle_shifts.h"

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

}  // namespace tarnvale
