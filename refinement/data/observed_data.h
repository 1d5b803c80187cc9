// The observed-data stage of a run's set-up: every pattern's profile read, its resolution
// listed, and a line per pattern telling what was read.
#pragma once

#include "base/step_status.h"

namespace tarnvale {

// For each pattern in order: Read_Pattern_Data when the pattern has an observed profile (Job -1,
// 0, 1 or 4), Write_Resolution_Listing when its Res is not 0, and one listing line with the
// points, range and step read. Stopped at the first pattern whose profile could not be read.
[[nodiscard]] Read_Status Read_Observed_Data();

}  // namespace tarnvale
