// The Monte-Carlo search for a starting model: random configurations of the search parameters
// between their limits, ranked by the R-factor of the integrated intensities (RF2, by groups
// of overlapped reflections), the best one left in the model.
#pragma once

#include "base/step_status.h"

namespace tarnvale {

inline constexpr float MC_Empty_RF2 = 9.9999E24f;  // RF2 of an empty entry of the best list

// RF2 = 100 sum |FOBS - run| / sum_obs over slots start down to end: run gathers
// scale x PAR(t(|ICOD|)) x CORR x FF of the used slots and closes on a slot with
// FOBS >= RMub SIGM; a trailing group that no observed slot closes does not count.
float MC_Group_RF2(int pattern, int phase, int start, int end, float scale, float sum_obs);

// Searches every phase of the pattern with |Irf| 4 with NCyclM (Nconfg) random configurations,
// keeps the best Nsolu (at most 10) in the best list and SOLUC, and leaves the best in the model.
// The configuration of the control file takes part as the first entry, so that the model is
// never set from an unfilled entry. A phase without observed intensity in its trial range is
// passed over with a message. Cycles_Failed when the search ended with a number that is not finite
// (the run stops, named as the cycles do, without configuration or final output), else Done.
[[nodiscard]] Step_Status Run_MonteCarlo_Search(int& pattern);

}  // namespace tarnvale
