// Agreement of each phase with each pattern from the intensities shared out of the observed
// profile, and the intensity update of profile matching with a constant scale.
#pragma once

namespace tarnvale {

// Bragg and RF factors of every phase in every active pattern into Bragg_R_Table; FF of the
// phases refined by profile matching with constant scale (|Jbt| = 2) replaced by the observed
// intensities. Bit 0 of the listing flag writes the lines to the listing as well.
void Calc_Phase_R_Factors(int listing_flag, int option);

}  // namespace tarnvale
