// The set-up dialogs of the single-peak fits: 170 for constant-wavelength patterns and 178 for
// time-of-flight ones. Each shows the starting values of the fit set-up and the plotter's lists,
// lets the user edit them, switch refinements in bulk or load values from a resolution file,
// and on OK fills the least-squares state of the fit (Peak_Fit_State) that the drivers run.
#pragma once

namespace vistrell {

inline constexpr int CW_Peak_Fit_Dialog = 170, TOF_Peak_Fit_Dialog = 178;

// Registers both dialogs with the kit and the main window's set-up operations, so that the fit
// commands run the set-up and then the fit.
void Register_Peak_Fit_Dialogs();

// cancel false when the fit may start; true after Cancel, a refused start or a field error that
// stops it.
void Setup_CW_Peak_Fit(bool& cancel);
void Setup_TOF_Peak_Fit(bool& cancel);

}  // namespace vistrell
