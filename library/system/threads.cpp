#include "system/threads.h"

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
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace quellix::system
