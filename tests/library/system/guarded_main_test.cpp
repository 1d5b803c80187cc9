// The top of the console programs' main routines: what reaches it is said and ends the program
// with a failure status, the status of a run that returns is kept.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "system/guarded_main.h"

namespace {

TEST(GuardedMain, WhatReachesTheTopIsSaidAndEndsWithTheFailureStatus) {
  struct Case {
    const char* what;
    std::function<int()> run;
    int failed_status;
    int status;
    std::string said;
  };
  // The lambdas that only throw state their int result, since they would otherwise be deduced as
  // void and not fit run. The run returning 3 has a failure status of 1, which shows that its own
  // status is not replaced.
  const std::vector<Case> cases = {
      {"a normal end", [] { return 0; }, 1, 0, ""},
      {"a run's own failure status", [] { return 3; }, 1, 3, ""},
      {"a failed allocation", []() -> int { throw std::bad_alloc(); }, 1, 1,
       " => Not enough memory for this run: an allocation failed\n"},
      {"a failed allocation, another failure status", []() -> int { throw std::bad_alloc(); }, 2, 2,
       " => Not enough memory for this run: an allocation failed\n"},
      {"a vector beyond its largest size",
       []() -> int {
         // Asking for more than max_size() throws std::length_error, not std::bad_alloc, so the
         // general message is expected here and not the one about memory.
         std::vector<double> v;
         v.reserve(v.max_size() + 1);
         return 0;
       },
       1, 1, " => The run stopped on an unexpected error: vector::reserve\n"},
      {"another exception", []() -> int { throw std::runtime_error("a table ran out"); }, 1, 1,
       " => The run stopped on an unexpected error: a table ran out\n"},
      {"something not an exception", []() -> int { throw 42; }, 1, 1, " => The run stopped on an unexpected error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Capturing starts anew for each case and is ended before the checks, so no case sees
    // another's output. A run that returns must leave it empty.
    testing::internal::CaptureStderr();
    const int status = quellix::system::Run_Guarded_Main(c.run, c.failed_status);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(said, c.said);
  }
}

}  // namespace
