// Run statistics and counters of the least-squares cycles, kept by the shell for the listings,
// the live plot and the final output.
//
// Per-pattern counters are indexed by pattern 1..80 and the Bragg R-factors by (phase 1..16,
// pattern 1..80); entry 0 is unused.
#pragma once

#include <string>
#include <vector>

#include "system/one_based.h"

namespace tarnvale {

// The observations of a cycle's Chi2, for the scale of its covariance: over the terms (each
// profile pattern, each phase's integrated data in a pattern) the sums of w S, w N and N, with w
// the pattern's weight W_PAT, S the term's weighted sum of squared residuals and N its number of
// observations (the points under reflections of a profile).
struct Chi2_Terms_Type {
  double weighted_residual = 0.0, weighted_count = 0.0, count = 0.0;
  void Add(float w, double s, double n) {
    weighted_residual += w * s;
    weighted_count += w * n;
    count += n;
  }
};

// The run's statistics, written by the cycle driver and the point sweep and read by the listings.
struct Run_Statistics_Type {
  // Chi2 of the last evaluated cycle.
  float Chi2_Current = 0.0f;
  // Sum over the profile patterns of w_n S_n.
  float Weighted_Residual_Total = 0.0f;
  // Condition estimate ||A|| ||A^-1|| of the last inversion.
  float Condition_Number = 0.0f;

  // Point-loop counters of each pattern: the range of the point last visited, the points with a
  // range other than the skip mark and the points with both a first and a last reflection.
  quellix::Slots<int, 80> First_Refl_Of_Point{};
  quellix::Slots<int, 80> Last_Refl_Of_Point{};
  quellix::Slots<int, 80> Points_Computed{};
  quellix::Slots<int, 80> Points_With_Reflections{};

  // Bragg R-factor of phase p in pattern n.
  quellix::Slots<quellix::Slots<float, 80>, 16> Bragg_R_Table{};

  // The current cycle number: set at the start of each cycle and to NCY at convergence, raised by
  // the stop file's finish request.
  int Current_Cycle = 0;

  // What is unsound in the state a run of cycles ended in (a non-physical profile, a fit worse than
  // its best cycle): one warning line each, set by the cycle driver when its cycles end and cleared
  // when they start; the run ends with these lines. When Unsound_End_Diverts is set (a non-physical
  // profile, or a last Chi2 of 1.2 times the best cycle's or more: the factor of a fit that got
  // worse) the final output keeps the state out of the control file read, in the .new file.
  std::vector<std::string> Unsound_End_State;
  bool Unsound_End_Diverts = false;

  // In a series, a fit that ended worse than its best cycle whose state was physical is taken back
  // to that state, which is its result (and the next pattern's start): that cycle here, 0 otherwise.
  // Set by the cycle driver when its cycles end, cleared when they start; the series names the
  // pattern among those warned.
  int Kept_Best_Cycle = 0;
  std::string Kept_Best_State_Line;  // the warning that says so

  // Cycles that ran out at NCY without converging: the largest shift over its deviation of the
  // last cycle ("[Max] Shift(name)/(eps*Sigma)= r"); empty otherwise. Set
  // by the cycle driver when its cycles end, cleared when they start; the run's last lines say it,
  // and the series names the pattern among those warned.
  std::string Unconverged_End;
};

inline Run_Statistics_Type Run_Statistics;

}  // namespace tarnvale
