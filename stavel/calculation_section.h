// The CALCULATION section of the control file: the kind of run, the powder range, the streak
// and selected-area settings, the least-squares and local-optimiser conditions and the output
// switches.
#pragma once

#include <string>
#include <vector>

#include "system/one_based.h"

namespace stavel {

struct Run_Settings {
  int calc_type = -1;                            // 0 simulation, 3 local optimiser, 4 Levenberg-Marquardt
  int sim_type = 0;                              // 1 streak, 3 powder, 4 selected-area image
  double th2_min = 0, th2_max = 0, d_theta = 0;  // radians; d_theta is half the step
  float th2_min_deg = 0, th2_max_deg = 0, d_theta_deg = 0;
  int n_points = 0;
  // streaks (1-based)
  int n_streaks = 0, adapt_quad = 0;
  quellix::Slot_Vector<int> h_streak, k_streak, streak_npts;  // streak_npts runs to n_streaks + 1
  quellix::Slot_Vector<float> l0_streak, l1_streak;
  quellix::Slot_Vector<double> dl_streak;
  // selected-area image
  int i_plane = 0, loglin = 0;
  double l_upper = 0, brightness = 0;
  // Levenberg-Marquardt conditions
  int corrmax = 50, maxfun = 0, nprint = 0;
  float tol = 0.00001f;
  // local optimiser
  std::string opt_method;
  int opt_flag = 0, mxfun = 0, iout = 0;
  float eps = 0, acc = 0;
  bool replace_files = false, unbroaden = false, log_scale = false;
};

extern Run_Settings Run;

bool Read_Calculation_Section();

}  // namespace stavel
