// Agreement factors of a Laue phase in a pattern, its reflection listing, the bad-reflection file
// and the correction file of the calculated Laue reflections.
#pragma once

namespace tarnvale {

// Mode 2 (every cycle): the sums, Chi2_Intens, Max_DifSig and the Bragg R-factor of phase p in
// Laue pattern n, nothing written. Mode 1 (final output): also the agreement-factor box in the
// listing and the summary, the reflection listing, <code>_bad_refl.hkl and correction_file.inf
// (one block per phase and pattern, all of them in one file per run).
void Calc_Laue_R_Factors(int n, int p, int mode);

}  // namespace tarnvale
