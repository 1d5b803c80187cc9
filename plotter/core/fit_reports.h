// The info-window reports of the two single-peak fits: final values with their deviations, the
// background points and the peaks, intensities scaled so that the largest is at most 10 000.
#pragma once

#include <string>
#include <vector>

#include "cw_peak_model.h"

namespace vistrell {

// Lines of the constant-wavelength report (state with nb background points and np peaks; the
// background x from the plotter's list), each also appended to the info window. Sets
// Fit_Intensities_Integrated.
std::vector<std::string> Show_CW_Fit_Results(const LSQ_State_Vector_Type& vs, int nb, int np);
// The same for the time-of-flight fit; sets fit_done of the fit set-up.
std::vector<std::string> Write_TOF_Fit_Summary(const LSQ_State_Vector_Type& vs, int nb, int np);

// Set by Show_CW_Fit_Results: the peak list's intensities are integrated intensities.
inline bool Fit_Intensities_Integrated = false;

}  // namespace vistrell
