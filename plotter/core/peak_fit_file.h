// The peak-fit control file (".pik", also read as ".new"): one single-peak fitting job in its
// constant-wavelength or time-of-flight form, read into the fit set-up, the fit options, the
// background-point list and the list of peaks to fit, and written from the least-squares state
// at the end of a fit.
#pragma once

#include <array>
#include <string>

#include "cw_peak_model.h"

namespace vistrell {

inline constexpr int Max_Pik_Background = 120;

// The fit set-up shared by the set-up dialogs and both fits.
struct Peak_Fit_Setup {
  std::string title;  // 150
  float x_ini = 0.0f, y_ini = 0.0f, x_fin = 0.0f, y_fin = 0.0f;
  int n_back = 0, n_peaks = 0;
  int inst = 0, jobt = 0, cont = 0;
  float d2tof = 0.0f;
  std::array<float, 2> lambda{};
  float ka2_ratio = 0.0f;
  int ka2_flag = 0;
  std::array<float, 2> asym{};
  std::array<int, 2> asym_flags{};
  std::array<float, 6> glob{};
  std::array<int, 6> glob_flags{};
  std::array<int, 300> back_flags{};
  bool loaded_from_file = false;
  bool fit_done = false;
};

// The option fields of the least-squares conditions handed to the fits.
struct Fit_Control_Options {
  bool constr = false;
  int corr_max = 50;
  int n_cycles = 0;
  int weight = 0;
  float tol = 0.0f;
  float percent = 0.0f;
};

Peak_Fit_Setup& Fit_Setup();
Fit_Control_Options& Fit_Options();

// Reads the file into the set-up, the options and the plotter's lists; false with `message`
// (the text for the error box) when it cannot, after keeping what was read before the failure.
bool Read_Peak_Fit_File(const std::string& path, std::string& message);

// The next line that is not a comment ("!" after its leading blanks), left-adjusted and cut to
// 150 characters; found false at the end of the file or on a read error.
void Read_Next_Data_Line(int unit, std::string& line, bool& found);

// The writers' file names: base + ".pik", else base + "_01.pik", "_02.pik", ... (all the digits
// past 99) for time of flight; base + "-" + a + "-" + b + ".pik" for constant wavelength (a, b the
// range ends times 1 or 10, four digits at least).
std::string TOF_Peak_Fit_File_Name(const std::string& reference);
std::string CW_Peak_Fit_File_Name(const std::string& reference);

// Parameter names of the states of the two fits for nb background points and np fitted peaks:
// every name blanked first, then the globals, "background_" k and the peak names with their
// number (n_par is not changed).
void Name_CW_Fit_Parameters(LSQ_State_Vector_Type& vs, int nb, int np);
void Name_TOF_Fit_Parameters(LSQ_State_Vector_Type& vs, int nb, int np);

// Write the file from the state `vs` (parameter order of the fits) with the final Chi2; the
// name written, or empty when the file could not be created.
std::string Write_CW_Peak_Fit_File(const LSQ_State_Vector_Type& vs, float chi2, const std::string& reference,
                                   const std::string& title);
std::string Write_TOF_Peak_Fit_File(const LSQ_State_Vector_Type& vs, float chi2, const std::string& reference,
                                    const std::string& title);

}  // namespace vistrell
