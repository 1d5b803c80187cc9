// The arithmetic of the main plot's mouse: reflection searches under the pointer, the nearest
// pattern, the zoom band, the button-3 reset, the clipboard lines of found reflections, and the
// calculation-mode picks of peaks, background points and fitting peaks. Boxes and status texts
// go through Pick_Messages(); the window installs them.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "plotter_state.h"
#include "system/one_based.h"

namespace vistrell {

struct Pick_Message_Services {
  std::function<void(const std::string&)> error_box, info_box, status;
};
Pick_Message_Services& Pick_Messages();

// The point of an ascending array (x[0..n-1]) at v, from 1: 1 when v <= x(1), n when v >= x(n),
// otherwise i with x(i) <= v < x(i+1); 0 for no points.
int Locate_Point(const float* x, int n, float v);

// 2theta moved from one wavelength to another at the same d.
float Convert_2Theta_Wavelength(float two_theta, float lambda_from, float lambda_to);

// The reflections of the PRF profile under the pointer (within 2 % of the x range, the pointer in
// the band of tick rows; no search without tick rows), at most 28 in file order. new_flag: the
// result differs from the previous one; gone: an empty result after a non-empty one. The PRF
// result is kept apart from the HKL Gen one (Prev_Prf_Index) for the click list.
void Search_PRF_Refl(float x, float y, bool& new_flag, bool& gone, int& n, Found_Indices& idx);
// The same for the reflections of the HKL Gen tool (1 % of the x range, below their line).
void Search_HKLGen_Refl(float x, float y, bool& new_flag, bool& gone, int& n, Found_Indices& idx);
// The loaded pattern nearest in y at x (the lower number on a tie); pattern unchanged when none.
void Search_Pointed_Pattern(float x, float y, int& pattern);

// The PRF result of the last search, for the click list: its count and indices.
int Last_Prf_Result(Found_Indices& idx);

// The lines Show_Found_Reflections puts in front of the clipboard's text: for k = 1..n, k, ") ",
// position (f10.4), label, line end; the last reflection first; then "---------" and a line end.
std::string Found_Reflections_Lines(int n, const Found_Indices& idx);

// A rubber band from (x0, y0) to (x1, y1) in plot units: a zoom when the x extent passes 0.002
// (the new plot range; a band of no height keeps the y range); false for a click.
bool Zoom_From_Band(float x0, float y0, float x1, float y1);
// Button 3 in the calculation mode: the data range with 5 % margins in y.
void Reset_Calculation_Range();

void Pick_Peak(float x, float y, bool insert, bool remove);
void Pick_Background_Point(float x, float y, bool insert, bool remove);
void Pick_Fit_Peak(float x, float y, bool tof);
// The pick of a calculation-mode click by Calc_Kind.
void Calculation_Pick(float x, float y);

}  // namespace vistrell
