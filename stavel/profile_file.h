// The profile file (.prf) of a refinement: observed, calculated and difference intensities with
// the background, the excluded regions, and reflection markers of the average cell and of the
// background patterns.
#pragma once

#include <ostream>
#include <vector>

#include "observed_data.h"

namespace stavel {

// Markers of the phases of the last profile file: count and background pattern of each (1-based;
// phase 1 is the main phase).
struct Profile_Phases {
  int n_phases = 0;
  std::vector<int> n_refl = std::vector<int>(17, 0), bgr_index = std::vector<int>(17, 0);
};
extern Profile_Phases Phases;

// Writes one profile file of the pattern on the open stream.
void Write_Profile_File(const Diffraction_Pattern& pattern, std::ostream& out);

// The average c vector of the stacking vectors along the steps seq(1..n) (seq(n + 1) = seq(1)),
// the average cell set from it; ok true.
void Calc_Average_C_Vector(int n, const std::vector<int>& seq, bool& ok);

}  // namespace stavel
