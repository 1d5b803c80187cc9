// Automatic detection of background points, peaks (with shoulders) and satellites in the part of
// a pattern shown in the plot, the peak and background-point lists it fills, and the transfer of
// the peak list into the single-peak fitting job.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plotter_state.h"

namespace vistrell {

// Outcome handed by the detection core to its caller: background points in x, y; peaks in x
// (position), y (intensity) and z (background under the peak).
struct Detection_Result {
  int Count = 0;
  std::vector<float> X, Y, Z;
};

inline constexpr const char* Background_File_Name = "background.xy";
inline constexpr const char* Peak_File_Name = "peak.aps";

// The core: mode "" peaks, "satellites" peaks of observed - calculated, "background" background
// points; window x_min..x_max. Failure sets Detection_Error and Detection_Message of the state
// and leaves `result` untouched. Writes "background.xy" or "peak.aps" in the working directory.
void Detect_Profile_Features(const Diffraction_Pattern& pattern, float x_min, float x_max, std::string_view mode,
                             Detection_Result& result);

// Steps of the core on its work lists (Bkg_X, Bkg_Y, Peak_Pos, Peak_Int, Peak_Bkg of the state).
// Window x, y (m values), d1 on the n grid points; `count` in: segments, out: points kept.
void Determine_Background_Points(const std::vector<float>& x, const std::vector<float>& y, int m,
                                 const std::vector<float>& d1, int n, int& count);
// Peak and shoulder candidates on the grid (xf, yf, d1, d2; n points) into Peak_Pos, Peak_Int
// (at most their size); n_background background points serve the noise level.
void Find_Peak_Candidates(const std::vector<float>& xf, const std::vector<float>& yf, const std::vector<float>& d1,
                          const std::vector<float>& d2, int n, int& count, int n_background);
// Peak_Bkg of each candidate from the spline through the background points (-1 left of the first).
void Background_At_Peaks(int count, int n_background);
// Keeps the candidates standing above their background by the peak threshold.
void Filter_Peaks_By_Intensity(const std::vector<float>& xf, const std::vector<float>& yf, int n, int& count);
// Drops the K-alpha-2 partner of a doublet (Peak_Type 2 to 4).
void Remove_Ka2_Doublets(int& count);

// Peak_Type's fit wavelengths into Fit_Lambda1, Fit_Lambda2, Fit_Ka2_Ka1_Ratio.
void Set_Fit_Wavelengths_From_Peak_Type();

// The three commands after their dialog's OK: the core over profile 1 and the plot range, the
// outcome copied into the peak list (peaks, satellites) or the background-point list. Return 0
// on success, else -1 with `message` ("Cancelled" when a file was kept at the user's wish).
int Run_Peak_Detection(std::string& message);
int Run_Satellite_Detection(std::string& message);
int Run_Background_Detection(std::string& message);

// Sorts entries 0..n-1 by x ascending (exchange sort), moving y and z (when given) with x.
// Arrays are given with their stride in floats.
void Sort_Points_By_X(float* x, float* y, int n, float* z = nullptr, int stride = 1);
void Sort_Peak_List();
void Sort_Background_List();

// The detection dialog (148) asked by Add_Peaks_For_Fit when the peak list is empty: true on OK
// (the settings stored). Without one the current settings are used.
using Detection_Dialog = std::function<bool()>;

// Prepares the fitting job from the lists (range, peaks, widths). Texts to show go through
// `show_error` (error box) and `show_info` (information box) when given.
void Add_Peaks_For_Fit(const Detection_Dialog& dialog = {},
                       const std::function<void(const std::string&)>& show_error = {},
                       const std::function<void(const std::string&)>& show_info = {});

}  // namespace vistrell
