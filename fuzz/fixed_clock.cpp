// The clock of the code under test in every fuzz program: while libFuzzer runs one input, the
// clock stands still at one instant. The dates, times and CPU seconds the programs write, and the
// random seeds they draw from the clock, are then the same on every run, so that a fixed number
// of mutations from a fixed seed takes the same road whatever the machine and its load
// (run_fuzzers.sh). libFuzzer itself keeps the real clock, so that its time-out of one input
// (-timeout) and of the whole run (-max_total_time) fire (run_deep.sh).
//
// These definitions take the place of the C library's in the fuzz programs alone. The linker
// sends libFuzzer's call of the target to __wrap_LLVMFuzzerTestOneInput (-Wl,--wrap, in
// fuzz/CMakeLists.txt), which holds the clock still around the target's own
// LLVMFuzzerTestOneInput. libFuzzer measures an input's time in its SIGALRM handler, which runs
// while the input runs: that handler is wrapped so that it reads the real clock.
#include "fixed_clock.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>

extern "C" int __real_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using fuzz_clock::Still_Instant;

// Above 0 while the code under test runs (on any of its threads).
std::atomic<int> Held{0};

bool Still() { return Held.load(std::memory_order_relaxed) > 0; }

// libFuzzer's own handler of SIGALRM, run with the real clock.
struct sigaction Fuzzer_Alarm {};

void Alarm_With_Real_Clock(int signal, siginfo_t* info, void* context) {
  const int held = Held.exchange(0);
  if ((Fuzzer_Alarm.sa_flags & SA_SIGINFO) != 0) Fuzzer_Alarm.sa_sigaction(signal, info, context);
  else if (Fuzzer_Alarm.sa_handler != SIG_DFL && Fuzzer_Alarm.sa_handler != SIG_IGN) Fuzzer_Alarm.sa_handler(signal);
  Held.store(held);
}

// libFuzzer installs its handler (with -timeout above 0) before it runs the first input.
void Wrap_Alarm_Handler() {
  static bool done = false;
  if (done) return;
  done = true;
  struct sigaction current {};
  if (sigaction(SIGALRM, nullptr, &current) != 0) return;
  const bool plain = (current.sa_flags & SA_SIGINFO) == 0;
  if (plain && (current.sa_handler == SIG_DFL || current.sa_handler == SIG_IGN)) return;
  Fuzzer_Alarm = current;
  struct sigaction mine = current;
  mine.sa_flags |= SA_SIGINFO;
  mine.sa_sigaction = Alarm_With_Real_Clock;
  sigaction(SIGALRM, &mine, nullptr);
}

long Real_Clock(clockid_t clock, struct timespec* ts) { return syscall(SYS_clock_gettime, clock, ts); }

}  // namespace

extern "C" {

int __wrap_LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Wrap_Alarm_Handler();
  struct Hold {
    Hold() { Held.fetch_add(1); }
    ~Hold() { Held.fetch_sub(1); }
  } hold;
  return __real_LLVMFuzzerTestOneInput(data, size);
}

int clock_gettime(clockid_t clock, struct timespec* ts) {
  if (!Still()) return static_cast<int>(Real_Clock(clock, ts));
  const bool cpu = clock == CLOCK_PROCESS_CPUTIME_ID || clock == CLOCK_THREAD_CPUTIME_ID;
  ts->tv_sec = cpu ? 0 : Still_Instant;
  ts->tv_nsec = 0;
  return 0;
}

int gettimeofday(struct timeval* tv, void* tz) {
  if (!Still()) return static_cast<int>(syscall(SYS_gettimeofday, tv, tz));
  tv->tv_sec = Still_Instant;
  tv->tv_usec = 0;
  return 0;
}

time_t time(time_t* t) {
  time_t now = Still_Instant;
  if (!Still()) {
    struct timespec ts {};
    if (Real_Clock(CLOCK_REALTIME, &ts) != 0) return static_cast<time_t>(-1);
    now = ts.tv_sec;
  }
  if (t != nullptr) *t = now;
  return now;
}

clock_t clock() {
  if (Still()) return 0;
  struct timespec ts {};
  if (Real_Clock(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return static_cast<clock_t>(-1);
  return static_cast<clock_t>(ts.tv_sec) * CLOCKS_PER_SEC +
         static_cast<clock_t>(ts.tv_nsec / (1000000000 / CLOCKS_PER_SEC));
}

}  // extern "C"
