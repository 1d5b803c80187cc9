#include "system/threads.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace quellix::system {

int Machine_Thread_Count() {
  if (const char* v = std::getenv("TARNVALE_THREADS")) {
    char* end = nullptr;
    const long t = std::strtol(v, &end, 10);
    if (end != v && *end == '\0' && t >= 1) return static_cast<int>(std::min(t, 256L));
  }
  // The cores this process may run on (a run pinned to a few cores takes those), else the machine's.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) >= 1) return CPU_COUNT(&set);
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace quellix::system
