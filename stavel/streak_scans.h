// Intensity along reciprocal-lattice streaks (h, k fixed, l in equal steps) and its
// convolution with the Thompson-Cox-Hastings pseudo-Voigt of the instrument and the sizes.
#pragma once

#include <string_view>
#include <vector>

#include "rod_integration.h"
#include "system/one_based.h"

namespace stavel {

struct Streak_Set {
  int n_streaks = 0;
  quellix::Slot_Vector<int> h, k;      // streaks 1..n
  quellix::Slot_Vector<int> npts;      // npts[s] first point of streak s, npts[n + 1] the last point
  quellix::Slot_Vector<float> l0, l1;  // streaks 1..n
  quellix::Slot_Vector<double> dl;
  int adapt_quad = 0;
  bool unbroaden = false;
};

// 2theta (degrees) of every streak point.
extern quellix::Slot_Vector<float> streak_2theta;

// The scan then the broadening into brd_spectrum (unbroadened with s.unbroaden).
void Calc_Streak_Intensity(const Streak_Set& s, bool& ok);

// The intensities and angles of every streak point into spectrum and streak_2theta.
void Streak_Scan(const Streak_Set& s, Rod_Integrator fn, bool& ok);

// Width H and mixing eta of the pseudo-Voigt from the Gaussian and Lorentzian widths.
void Calc_TCH_Parameters(float hg, float hl, float& h, float& eta);

// Convolves the points of each streak (never across streaks) with the profile of U V W x Dg Dl.
void Convolve_Streaks(const Streak_Set& s);

}  // namespace stavel
