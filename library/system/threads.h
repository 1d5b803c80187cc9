// The number of threads a program's parallel work uses.
#pragma once

namespace quellix::system {

// TARNVALE_THREADS of the environment when it holds a whole number of at least 1 (at most 256),
// else the machine's hardware threads (at least 1).
int Machine_Thread_Count();

}  // namespace quellix::system
