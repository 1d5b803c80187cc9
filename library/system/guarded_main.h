// The top of a console program's main routine, which no exception passes: a failed allocation
// anywhere in the run, or any other exception that reached the top, is said on standard error
// and ends the program with a failure status instead of an abort, after its outputs are closed
// as Finish_Output_Files closes them.
#pragma once

#include <functional>

namespace quellix::system {

// Runs `run` and returns Finish_Output_Files of its status. A std::bad_alloc that reaches here
// writes " => Not enough memory for this run: an allocation failed" on standard error, any other
// exception " => The run stopped on an unexpected error: " and its text, and the status is
// `failed_status`.
int Run_Guarded_Main(const std::function<int()>& run, int failed_status = 1);

}  // namespace quellix::system
