// The EXPERIMENTAL section of a fitting run: the observed data and their background.
#pragma once

#include <string>
#include <vector>

namespace stavel {

inline constexpr int Max_Excluded_Regions = 100;
inline constexpr int Max_Observed_Streaks = 100;

struct Experimental_Settings {
  std::string data_file, data_format;
  int n_excl = 0;
  std::vector<float> excl_low, excl_high;  // 1-based
  bool exp_streak = false;
  std::vector<std::string> streak_file;  // 1-based
  bool bgr_inter = false;
  std::string bgr_inter_file, bgr_mode;
};

extern Experimental_Settings Experimental;

bool Read_Experimental_Section();

}  // namespace stavel
