// Space-group selection from systematic absences: the good reflections, the threshold of
// intensity, the candidate groups of a crystal system from the space-group information table,
// and their ranking by consistent absences (single crystal) or by distinct allowed peak
// positions (powder).
#pragma once

#include <string>
#include <vector>

#include "math/small_types.h"

namespace quendel {

struct Check_Reflection {
  quellix::Vec3i H{};
  float Intensity = 0.0f;
  float Sigma = 0.0f;
  float Two_Theta = 0.0f;  // powder lists
  float Fwhm = 0.0f;       // powder lists
};

struct Check_Settings {
  char Crystal_System = 'M';  // M, O, T, R, H, C
  bool Check_Centred = true;
  float Threshold_Percent = 1.0f;
  float N_Sigma = 3.0f;
  bool Powder = false;
  float Fwhm_Factor = 1.0f;
  float Max_Angle = 0.0f;
  float Wavelength = 0.0f;
  quellix::Vec3f Cell{}, Angles{};
};

struct Check_Candidate {
  int Index = 0;  // entry of the space-group information table, from 1
  int Absences = 0;
  int Positions = 0;   // powder
  float Merit = 0.0f;  // powder: P_max / positions
};

struct Check_Result {
  std::vector<int> Good;  // 1 for a good reflection
  int N_Good = 0;
  float Threshold = 0.0f;
  int Tested = 0;
  std::vector<Check_Candidate> Ranked;
  // Not empty when the check was refused (too few good reflections, or a powder check without a
  // positive wavelength and a valid cell): the message to show; nothing was ranked.
  std::string Refusal;
};

// First and last table entries (from 1) of a crystal system; {0, -1} for any other letter.
std::pair<int, int> Candidate_Range(char crystal_system);
// The 12-character name of the crystal system in the listing.
std::string Crystal_System_Name(char crystal_system);

Check_Result Select_Space_Groups(const std::vector<Check_Reflection>& reflections, float i_max,
                                 const Check_Settings& settings);

}  // namespace quendel
