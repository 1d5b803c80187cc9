// How one of the run's steps ended (reading the control file, the set-up, the cycles, the final
// output), as the step returns it: the driver decides what follows, a stop with the step's
// messages or a run without final output. Both types are [[nodiscard]]: no caller drops either.
#pragma once

namespace tarnvale {

enum class [[nodiscard]] Step_Status{
    Done,           // the step did what it had to
    Format_Error,   // a line could not be read or decoded: FindFMT_Error_Code and its message lines
    Run_Error,      // the step stopped the run: Run_Error and Run_Error_Message
    Cycles_Failed,  // the cycles could not finish (divergence, a vanishing diagonal, a state not finite)
    Stopped,        // a reader of the step listed why the run stops and showed the stop box: it ends with Exit_Stopped
};

// How a data reader ended, as it returns it: it read its file, or it listed why
// the run stops and showed the stop box (the caller ends the run with Exit_Stopped).
enum class [[nodiscard]] Read_Status{
    Done,
    Stopped,
};

}  // namespace tarnvale
