// The reflection listing and files of a phase's single-crystal integrated data at the end of a
// run: the listing's block of entries, the profile file (.prf) of the pattern, the file of the
// worst observations (<code>_bad_refl.hkl), the Fourier and maximum-entropy records, the
// flipping-ratio reflection file, the merged magnetic reflections and the calculated intensities.
#pragma once

#include <string_view>

#include "base/run_units.h"
#include "pcr/pcr_writer_lines.h"
#include "system/units.h"

namespace tarnvale {

// One record of a reflection file of the Fourier program (Fou 1, 3 to 6) through the format,
// with every number apart from its neighbours (pcr_writer::Format): the Fourier program reads
// the numbers of a line by the blanks between them, and an index of -100 or below in I4 (a cell
// of some 200 angstroms) was glued to the index before it, which made it refuse the file.
// The SHELX and Superflip files (Fou 2, 7) keep their fixed columns, which their readers count.
template <class... Args>
void Write_Fourier_Record(std::string_view format, const Args&... values) {
  quellix::system::Write_Record(Fourier_Unit, pcr_writer::Format(format, values...));
}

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
