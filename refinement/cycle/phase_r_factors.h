// Agreement of each phase with each pattern from the intensities shared out of the observed
// profile, and the intensity update of profile matching with a constant scale.
#pragma once

#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "cycle/cycle_background.h"
#include "data/resolution_file.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
// The R-factors take each reflection where the profile places it (Reflection_Peak_Position).
#include "profile/peak_position.h"

namespace tarnvale {

// Bragg and RF factors of every phase in every active pattern into the Bragg_R_Table of stats
// (the net counts over the background of background, the time-of-flight peaks with irf);
// FOBS and SIGM of refl the shared-out observed intensities, and FF of the phases refined by
// profile matching with constant scale (|Jbt| = 2) replaced by them. Bit 0 of the listing flag
// writes the lines to the listing as well. Only the reflections inside the measured range count
// (Reflection_In_Measured_Range); the others get no observed intensity (FOBS and SIGM 0) and keep
// their FF.
void Calc_Phase_R_Factors(int listing_flag, int option, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                          const PCR_Phase_List& phases, Refl_Arrays_Type& refl, const Pattern_Arrays_Type& points,
                          Run_Statistics_Type& stats, const Background_Modes_Type& background,
                          const quellix::Slots<IRF_Type, 80>& irf);

// Whether a reflection at position x counts in the R-factors of pattern n: x lies inside the
// measured range (from the first to the last point of the pattern in points) and in none of the
// excluded regions of patterns[n]. The cycle's R-factor pass and the final reflection listing
// both choose by it.
bool Reflection_In_Measured_Range(int n, float x, const PCR_Pattern_List& patterns, const Pattern_Arrays_Type& points);

// What the last R-factor pass left of reflection k of pattern n for the final listing: whether it
// counted, and its calculated intensity over the measured points its window reaches (the value
// the pass compared with FOBS). `Made` is false while no pass was made for the pattern in this run.
struct Measured_Share {
  bool Made = false;
  bool Counted = false;
  float Icalc = 0.0f;
};
Measured_Share Measured_Reflection_Share(int n, int k);
// Forgets every pass (the start of a run).
void Clear_Measured_Shares();

// What the reflection listings write of one reflection of a pattern, computed as they print it
// (the cycle's stop on numbers that are not finite checks the same values).
struct Final_Reflection {
  int Code = 0;  // 1 the first wavelength component, 2 the second
  int H = 0, K = 0, L = 0, Ivk = 0, Mult = 0;
  float Hw = 0, Eta = 0, EtaR = 0, HwG = 0, HwL = 0, Alpha = 0, Beta = 0;
  float Position = 0, D = 0, Corr = 0;
  float F2 = 0, A = 0, B = 0;  // squared structure factor and its real and imaginary parts
  float Icalc = 0, Imag = 0, Iobs = 0, Sigma = 0, Fobs = 0, Fcalc = 0;
  float H1 = 0, H2 = 0, H3 = 0;  // indices plus the propagation vector
};
// The values of reflection slot j of pattern p, a reflection of phase k, from the run arrays
// (refl, and the magnetic part in the BK of points above the dims.MaxPOINT - dims.MaxREFLX
// points): Icalc = scale x intensity factor x F^2 x CORR; Iobs and its deviation from FOBS and
// SIGM.
Final_Reflection Final_Reflection_Values(int p, int k, int j, const PCR_Pattern_List& patterns,
                                         const PCR_Phase_List& phases, const Refl_Arrays_Type& refl,
                                         const Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims);
// Of those values, the squared structure factor and the intensities Icalc and Imag alone.
struct Reflection_Intensities {
  float F2 = 0, Icalc = 0, Imag = 0;
};
Reflection_Intensities Final_Reflection_Intensities(int p, int k, int j, const PCR_Phase_List& phases,
                                                    const Refl_Arrays_Type& refl, const Pattern_Arrays_Type& points,
                                                    const Run_Dimensions_Type& dims);

}  // namespace tarnvale
