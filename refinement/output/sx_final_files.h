// The reflection listing and files of a phase's single-crystal integrated data at the end of a
// run: the listing's block of entries, the profile file (.prf) of the pattern, the file of the
// worst observations (<code>_bad_refl.hkl), the Fourier and maximum-entropy records, the
// flipping-ratio reflection file, the merged magnetic reflections and the calculated intensities.
#pragma once

namespace tarnvale {

// The agreement factors of phase on pattern at the end of a run, in the listing and the summary,
// with the phase's reflection listing and files written as they are walked.
void List_SX_Final_Agreement(int pattern, int phase);

}  // namespace tarnvale
