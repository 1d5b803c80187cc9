// The clock every fuzz target runs with: it stands still at one instant. The dates, times and
// CPU seconds the programs write, and the random seeds they draw from the clock, are then the
// same on every run, so that a fixed number of mutations from a fixed seed takes the same road
// whatever the machine and its load (run_fuzzers.sh). These definitions take the place of the C
// library's in the fuzz programs alone; libFuzzer sees the same still clock, so its own time-out
// of one input never fires and run_fuzzers.sh bounds each whole run instead.
#include <sys/time.h>

#include <ctime>

namespace {
// 2025-01-01 00:00:00 UTC.
constexpr time_t Still_Instant = 1735689600;
}  // namespace

extern "C" {

int clock_gettime(clockid_t clock, struct timespec* ts) {
  const bool cpu = clock == CLOCK_PROCESS_CPUTIME_ID || clock == CLOCK_THREAD_CPUTIME_ID;
  ts->tv_sec = cpu ? 0 : Still_Instant;
  ts->tv_nsec = 0;
  return 0;
}

int gettimeofday(struct timeval* tv, void*) {
  tv->tv_sec = Still_Instant;
  tv->tv_usec = 0;
  return 0;
}

time_t time(time_t* t) {
  if (t != nullptr) *t = Still_Instant;
  return Still_Instant;
}

clock_t clock() { return 0; }

}  // extern "C"
