// How one of the run's steps ended (reading the control file, the set-up, the cycles, the final
// output), as the step returns it: the driver decides what follows, a stop with the step's
// messages or a run without final output. Every step that returns one is [[nodiscard]].
#pragma once

namespace tarnvale {

enum class Step_Status {
  Done,           // the step did what it had to
  Format_Error,   // a line could not be read or decoded: FindFMT_Error_Code and its message lines
  Run_Error,      // the step stopped the run: Run_Error and Run_Error_Message
  Cycles_Failed,  // the cycles could not finish (divergence, a vanishing diagonal, a state not finite)
};

}  // namespace tarnvale
