// The number of threads a program's parallel work uses.
#pragma once

namespace quellix::system {

// TARNVALE_THREADS of the environment when it holds a whole number of at least 1 (at most 256),
// else the cores the process may run on (its affinity), else the machine's hardware threads.
int Machine_Thread_Count();

}  // namespace quellix::system
