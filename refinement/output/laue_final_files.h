// The reflection listing and files of a Laue phase at the end of a run: the listing's block of
// entries, <code>_bad_refl.hkl, the Fourier records, the profile file (.prf) of the phase and
// pattern, the merged magnetic reflections and the correction file correction_file.inf.
#pragma once

namespace tarnvale {

// The agreement factors of Laue phase p on pattern n at the end of a run, in the listing and the
// summary, with the phase's reflection listing and files written as they are walked.
void List_Laue_Final_Agreement(int n, int p);

}  // namespace tarnvale
