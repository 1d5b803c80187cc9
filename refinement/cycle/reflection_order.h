// Which reflections reach each point of a pattern: the merged list of the phases ordered by
// position and, per point, the first and the last reflection whose window covers it.
#pragma once

namespace tarnvale {

// Fills KR(1..npts, n); stops the run on excessive overlap, a pattern without reflections, and
// unusable asymmetry or preferred-orientation settings.
void Order_Reflections(int n, int npts);

}  // namespace tarnvale
