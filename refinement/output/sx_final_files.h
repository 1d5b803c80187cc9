// The reflection listing and files of a phase's single-crystal integrated data at the end of a
// run: the listing's block of entries, the profile file (.prf) of the pattern, the file of the
// worst observations (<code>_bad_refl.hkl), the Fourier and maximum-entropy records, the
// flipping-ratio reflection file, the merged magnetic reflections and the calculated intensities.
#pragma once

#include <string_view>

namespace tarnvale {

// The records of one reflection for |Fou| 6, with its observed amplitude Fo, calculated Fc, phase
// phi (degrees) and sigma: in the pattern's Fourier file (unit 9, when open) h, k, l, the real and
// imaginary parts of Fo exp(i phi) for Fou 6 (of (Fo - Fc) exp(i phi) for Fou -6), sigma and
// `tail`; in the maximum-entropy data file (mem_unit > 0) the same parts. A flipping ratio (`ratio`)
// gives the real part alone (Fo, Fc and phi for Fou -6). The single-crystal and Laue final passes
// both write them.
void Write_Fou6_Records(int fou, int mem_unit, int h, int k, int l, float Fo, float Fc, float phi, float sigma,
                        bool ratio, std::string_view tail);

// The agreement factors of phase on pattern at the end of a run, in the listing and the summary,
// with the phase's reflection listing and files written as they are walked.
void List_SX_Final_Agreement(int pattern, int phase);

}  // namespace tarnvale
