// A target of no reader: the tests of the fuzz programs' clock (tests/fuzz/) run it. Every input
// checks that the code under test sees the still instant of fixed_clock.cpp, and aborts (a
// finding) when it does not; with TARNVALE_FUZZ_CLOCK_PROBE=spin every input runs without end,
// as a reader that hangs would, so that libFuzzer's time-out of one input must end the run.
#include <sys/time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "fixed_clock.h"

namespace {

bool Spin_Asked() {
  const char* probe = std::getenv("TARNVALE_FUZZ_CLOCK_PROBE");
  return probe != nullptr && std::strcmp(probe, "spin") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) {
  static const bool spin = Spin_Asked();
  if (spin) {
    volatile unsigned long turns = 0;
    for (;;) turns = turns + 1;
  }
  const time_t still = fuzz_clock::Still_Instant;
  struct timespec ts {};
  struct timeval tv {};
  clock_gettime(CLOCK_REALTIME, &ts);
  gettimeofday(&tv, nullptr);
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  if (time(nullptr) != still || ts.tv_sec != still || tv.tv_sec != still || now != still || clock() != 0) std::abort();
  return 0;
}
