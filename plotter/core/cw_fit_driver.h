// The constant-wavelength single-peak fit of the plotter as the main window runs it after the
// set-up: the state of the fitting module, the listing "_pf.out", the resolution list, the
// info-window report, the calculated curve and reflection marks of the pattern, the results taken
// over into the set-up and the lists, and the peak-fit control file.
#pragma once

#include <functional>
#include <string>

#include "cw_peak_fit.h"

namespace vistrell {

// The state of the current single-peak fit (filled by the set-up).
LSQ_State_Vector_Type& Peak_Fit_State();

// The switches of the set-up that the fit reads.
struct CW_Fit_Switches {
  bool resolution_list = false;
  bool individual_peaks = false;
  // Stored from the set-up; no fit acts on them yet.
  bool ipc_list = false, save_calculated = false;
};
CW_Fit_Switches& CW_Fit_Requests();

// What the driver asks of the window: the yes/no question and the information box.
struct CW_Fit_Dialogs {
  std::function<bool(const std::string& question)> ask;
  std::function<void(const std::string& text)> info;
};

// Runs the fit of `pattern` (profile 1 of the plot; its file name `file_name`). error is set to 1
// only when the fit cannot be prepared; the outcome is returned for the plot (layout, curve).
CW_Fit_Outcome Fit_CW_Peaks(const std::string& file_name, quellix::patterns::Diffraction_Pattern& pattern, int& error,
                            const CW_Fit_Dialogs& dialogs = {});

// The curves of the fitted peaks (each with the background) as patterns 2 .. np + 1 named
// "Peak_number: " k, and "quarbo_obscalc.xyy" with x, observed, calculated and those curves.
void Write_Individual_Peaks(const quellix::patterns::Diffraction_Pattern& pattern, int np, float s_l, float d_l);

// The time-of-flight fit of `pattern` (Quarbo-TOF): status 0 on success, 1 when the fit cannot be
// prepared. The listing is base + "_pf.out"; the results go back as for the constant-wavelength fit.
CW_Fit_Outcome Fit_TOF_Peaks(const std::string& file_name, quellix::patterns::Diffraction_Pattern& pattern, int& status,
                             const CW_Fit_Dialogs& dialogs = {});

}  // namespace vistrell
