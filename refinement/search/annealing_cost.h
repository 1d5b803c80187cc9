// The annealing cost of one phase from the model: the squared structure factor of every slot of
// a range by the phase type, then the R-factor (or chi-squared) of the integrated intensities,
// with the scale factors fitted first when asked.
#pragma once

#include <string>

#include "search/annealing_steps.h"

namespace tarnvale {

// The phase parameter that holds the scale factor of scale number k (0..24): 1, 1, 2..5, 12,
// 20..34, 36, 37, 38.
int SA_Scale_Parameter(int k);

struct SA_Cost_Options {
  bool Chi2 = false;
  bool Fit_Scale = false;  // Nscalef
  int Observed = 0;        // observed reflections of the phase (chi-squared denominator)
  int Parameters = 0;      // parameter count of the phase (chi-squared denominator)
  float Constant_Variance = 1.0f;
  // Plot mode: the closed groups' observed and calculated intensities and sin(theta)/lambda go
  // to the pattern's plot arrays (Y, YC, TXV at the group's position) and NPTS is their count.
  bool Plot = false;
};

// What the last evaluation noticed: the scale fit skipped for a calculated sum of 0, and a
// chi-squared denominator taken as 1. A phase type without a search structure factor is
// refused by Check_SA_Phase_Type before the search.
struct SA_Cost_Flags {
  bool Scale_Skipped = false;
  bool Denominator_One = false;
};
inline SA_Cost_Flags SA_Cost_Last;

// "" when the phase's type has a structure factor of the search, else the refusal message.
std::string Check_SA_Phase_Type(int phase);

// F^2 of every slot from start down to end by the phase type, into FF (the scattering table of
// the phase begins at slot start); the phase's cache flags (SF_Setup_Done.Magnetic,
// SF_Setup_Done.Modes, SF_Setup_Done.Objects) are cleared first, since the model moved since the last
// evaluation.
void Calc_SA_Intensities(int pattern, int phase, int offset, int start, int end);

// The cost over the pattern's profile points (Ipr -1 or -2): each point's calculated value is
// the first scale times its weighted F^2 (weights in reverse order from its first slot), the scale
// fitted to the observed sum when asked, then the R-factor of the points or their chi-squared.
float SA_Profile_Cost(int pattern, int phase, const SA_Cost_Options& opt);

// Sum of the observed intensities of slots from down to to (from >= to) that count as observed:
// positive and at least the phase's Rmub times their sigma.
float SA_Observed_Sum(int pattern, int phase, int from, int to);

// The cost over slots start down to end of the pattern (start >= end; the scattering table of
// the phase begins at slot start). Writes FF of each slot; the phase's cache flags
// (SF_Setup_Done.Magnetic, SF_Setup_Done.Modes, SF_Setup_Done.Objects) are cleared first, since the model
// moved since the last evaluation.
float Calc_SA_Cost(int pattern, int phase, int offset, int start, int end, float sum_obs, const SA_Cost_Options& opt);

}  // namespace tarnvale
