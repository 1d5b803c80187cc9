// The least-squares cycles of a run: per cycle the calculated patterns with their derivatives,
// the normal equations, restraints, solution, damping, shifts and the convergence test.
#pragma once

#include <functional>

#include "base/step_status.h"
#include "cycle/cycle_shifts.h"

namespace tarnvale {

// The writers of the files the cycles write on the way, which the driver hands them from the
// run's output (output/cycle_files.h); an empty one writes nothing.
struct Cycle_Writers {
  // The 3-D viewer scene of every phase, after each cycle when Ls2 is 5.
  std::function<void()> phase_scenes;
  // The control file <code>.new of the model as it stands, for the state a stop on a singular
  // matrix keeps; false when it could not be written.
  std::function<bool()> kept_state;
};

// Runs the cycles of the run with npar refined parameters, up to PCR.NCY; each cycle's shifts
// (Apply_Cycle_Shifts) are handed to `list`, the cycle listing of the run (none when empty), and
// the files written on the way to `writers`.
//   reads   the model, the pattern and reflection arrays of the set-up
//   writes  the model's refined values, the calculated patterns
//           (YC), the normal equations (RJAC, VX), VALX, SVALX and DVX, the run statistics
//           (Run_Statistics: Chi2_Current, Current_Cycle, Unsound_End_State), the listing and the
//           screen
// Returns Done when the cycles ended (converged, their count reached, finished by the user) or
// Cycles_Failed when the run ended abnormally (strong divergence, a vanishing diagonal element,
// a state that is not finite): the caller then writes no final output.
[[nodiscard]] Step_Status Run_LSQ_Cycles(int npar, const Cycle_Lister& list, const Cycle_Writers& writers = {});

}  // namespace tarnvale
