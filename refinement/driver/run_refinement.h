// One complete refinement run: files opened and stamped, the control file read, then the
// set-up, the cycles or a global search and the final output, and the closing lines.
#pragma once

#include <functional>
#include <optional>

namespace tarnvale {

// How the last run ended: 0 it reached its end with its final output, Exit_Run_Incomplete when
// the cycles failed and no final output was written.
inline int Last_Run_Status = 0;

// mode 1 reads the updated control file (code + ".new"), any other value code + ".pcr"; the
// option goes to the control-file reader (1 from the normal run start, none in a series). Every
// error ends the program through the stop box with a non-zero exit status.
void Run_Refinement(int mode, std::optional<int> option = std::nullopt);

// Runs `run` (a refinement or a series) so that no exception passes: a failed allocation, a size
// beyond what a container can hold or any other exception that reaches here is said on the
// screen and at the end of the listing and summary, and the program ends with the status of a
// run without its final output (Exit_Run_Incomplete). Its files are left as the run had them:
// the control file is rewritten only whole, at the end of the final output.
void Run_Guarded(const std::function<void()>& run);

}  // namespace tarnvale
