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

// The message and status of Run_Guarded_Main's end on a failed allocation.
inline constexpr const char* Failed_Allocation_Message = " => Not enough memory for this run: an allocation failed";

// The same end for a failed allocation before main runs: the program's global records are built
// by their constructors before main, where no try block reaches, and a std::bad_alloc there
// would end the program through std::terminate with SIGABRT. Constructing a Start_Guard installs
// a terminate handler that ends such a program on standard error with `message` and `status`
// (any other cause of std::terminate keeps the handler it had). A program declares one at
// namespace scope in the file of its main, built before every other global:
//   [[gnu::init_priority(101)]] const quellix::system::Start_Guard Start{message, status};
// (priority 101 is the first a program may use; the run time's own objects come before it).
class Start_Guard {
 public:
  Start_Guard(const char* message, int status) noexcept;
};

}  // namespace quellix::system
