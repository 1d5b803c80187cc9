// The EXPERIMENTAL section of a fitting run: the observed data and their background.
#pragma once

#include <string>
#include <vector>

#include "system/one_based.h"

namespace stavel {

inline constexpr int Max_Excluded_Regions = 100;
inline constexpr int Max_Observed_Streaks = 100;

struct Experimental_Settings {
  std::string data_file, data_format;
  int n_excl = 0;
  quellix::Slot_Vector<float> excl_low, excl_high;  // regions 1..n_excl
  bool exp_streak = false;
  quellix::Slot_Vector<std::string> streak_file;  // streaks 1..n
  bool bgr_inter = false;
  std::string bgr_inter_file, bgr_mode;
};

extern Experimental_Settings Experimental;

bool Read_Experimental_Section();

}  // namespace stavel
