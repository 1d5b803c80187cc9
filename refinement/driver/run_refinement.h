// One complete refinement run: files opened and stamped, the control file read, then the
// set-up, the cycles or a global search and the final output, and the closing lines.
#pragma once

#include <optional>

namespace tarnvale {

// How the last run ended: 0 it reached its end with its final output, Exit_Run_Incomplete when
// the cycles failed and no final output was written.
inline int Last_Run_Status = 0;

// mode 1 reads the updated control file (code + ".new"), any other value code + ".pcr"; the
// option goes to the control-file reader (1 from the normal run start, none in a series). Every
// error ends the program through the stop box with a non-zero exit status.
void Run_Refinement(int mode, std::optional<int> option = std::nullopt);

}  // namespace tarnvale
