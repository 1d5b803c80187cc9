// The background of the least-squares cycle: the backgrounds recomputed in every cycle, the
// background of one point, its derivatives by the refined background parameters, and the
// background re-estimated by Fourier filtering.
//
// Background parameter B_j of pattern n is its global slot 13 + j; interpolation point j stands
// at Bkg_Pos(j) with height B_j; the additional background profiles take B_377+m.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/run_arrays.h"
#include "base/setup_state.h"
#include "model/pcr_model.h"
#include "system/one_based.h"

namespace tarnvale {

// The point appended at Thmax when the last interpolation point lies at or below it: kept
// apart from the pattern's slots (with 377 points the next slot would be a profile
// coefficient); its height is that of the last point.
struct Appended_Background_Point {
  bool Present = false;
  float Position = 0.0f;
};

// The background modes of each pattern (1..80), read by the point sweep.
struct Background_Modes_Type {
  // Set by the cycle driver at the start of a call: the background is evaluated in every cycle
  // (Nba 0, -1, -3, -4, -5 or refined interpolation points), and the background is the curve of a
  // file with its four transformation coefficients (Nba = +1).
  quellix::Slots<bool, 80> Calc_In_Cycle{};
  quellix::Slots<bool, 80> Mode_One{};
  // The point appended to the pattern's background.
  quellix::Slots<Appended_Background_Point, 80> Appended{};
};

inline Background_Modes_Type Background_Modes;

// Sets the two flags of pattern n in background from its background model.
void Set_Background_Flags(const PCR_Pattern_List& patterns, Background_Modes_Type& background, int n);

// BK(1..Npts, n) of points from the pattern's current background parameters (Nba 0, -1, -3, -4,
// -5, or linear interpolation between refined points, whose appended point goes to background),
// plus the additional profiles of setup, clamped to 0 .. Ymax when |Job| < 2. A polynomial with
// Bkpos 0, or a Chebyshev or time-of-flight cosine series over a range Thmin = Thmax, cannot be
// evaluated: the run is stopped with a message.
void Calc_Cycle_Background(const PCR_Pattern_List& patterns, const Setup_State_Type& setup,
                           Background_Modes_Type& background, Pattern_Arrays_Type& points, int n);

// The background of point i of pattern n: BK(i,n), or the transformed file curve for Nba = +1.
float Get_Background_Value(const PCR_Pattern_List& patterns, const Background_Modes_Type& background,
                           const Pattern_Arrays_Type& points, int i, int n);

// Adds to DERIV, through the point accumulator, the derivatives of the background of point i
// (x its abscissa) by the refined background parameters: those of the value computed before
// its clamp to 0..Ymax.
void Add_Background_Derivatives(const PCR_Pattern_List& patterns, const Setup_State_Type& setup,
                                const Background_Modes_Type& background, const Pattern_Arrays_Type& points, int i,
                                int n, float x);

// Re-estimates the Fourier-filtered background (Nba = -2) of pattern n in points after a cycle;
// L is the length of the work array.
void Calc_Fourier_Background(const PCR_Pattern_List& patterns, Pattern_Arrays_Type& points, int n, int L);

}  // namespace tarnvale
