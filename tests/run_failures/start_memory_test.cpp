// Programs whose global records are built before main, under address-space caps from where the
// system can load them at all to where they run: a cap that their records do not fit ends each
// with its own failed-allocation end (its message and status), never with std::terminate's
// abort; a cap they fit lets them go to their ordinary end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

struct Start_Case {
  const char* name;
  std::string program;
  const char* message;  // the program's failed-allocation end
  int status;
};

std::vector<Start_Case> Start_Cases() {
  std::vector<Start_Case> cases;
  const char* common = " => Not enough memory for this run: an allocation failed";
#ifdef TARNCON_EXE
  cases.push_back({"tarncon", TARNCON_EXE, " => The run stops: not enough memory for it (an allocation failed)", 3});
#endif
#ifdef FELVARIN_EXE
  cases.push_back({"felvarin", FELVARIN_EXE, common, 1});
#endif
#ifdef VARCOSIN_EXE
  cases.push_back({"varcosin", VARCOSIN_EXE, common, 1});
#endif
#ifdef STAVEL_EXE
  cases.push_back({"stavel", STAVEL_EXE, common, 1});
#endif
  return cases;
}

TEST(Start_Memory, AFailedAllocationBeforeMainEndsAsOneInsideIt) {
  if (Address_Sanitizer) GTEST_SKIP() << "the sanitizer's shadow memory takes more address space than any cap";
  const std::vector<Start_Case> cases = Start_Cases();
  if (cases.empty()) GTEST_SKIP() << "none of the programs is built";
  for (const Start_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder(std::string("start_") + c.name);
    // The program's ordinary end on a code that names no file, without a cap.
    const Process_Result free = Run_Program(dir, c.program, {"nosuch"}, 0, "\n\n");
    ASSERT_GE(free.status, 0) << free.out << free.err;
    int failed_ends = 0;
    for (long cap = 16; cap <= 64; cap += 4) {
      SCOPED_TRACE(std::to_string(cap) + " MB");
      const Process_Result r = Run_Program(dir, c.program, {"nosuch"}, 0, "\n\n", cap);
      EXPECT_GE(r.status, 0) << "ended by a signal\n" << r.out.substr(0, 500) << r.err.substr(0, 500);
      EXPECT_FALSE(Contains(r.err, "terminate called")) << r.err;
      if (Contains(r.err, "error while loading shared libraries")) continue;  // the system cannot load it
      if (Contains(r.err + r.out, c.message)) {
        ++failed_ends;
        EXPECT_EQ(r.status, c.status);
      } else {
        EXPECT_EQ(r.status, free.status) << r.out.substr(0, 500) << r.err.substr(0, 500);
      }
    }
    // The caps reach the records built before main.
    EXPECT_GT(failed_ends, 0);
  }
}

}  // namespace
}  // namespace run_failures
