// The instant the code under test sees in every fuzz program (fixed_clock.cpp).
#pragma once

#include <ctime>

namespace fuzz_clock {

// 2025-01-01 00:00:00 UTC.
inline constexpr time_t Still_Instant = 1735689600;

}  // namespace fuzz_clock
