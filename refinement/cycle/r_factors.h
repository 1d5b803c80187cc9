// Agreement factors of a powder pattern: the profile R-factors with and without the background,
// chi-square, the Durbin-Watson statistic and the serial-correlation factor of the residuals,
// their listing per cycle and the results-file records RFAR and RFAC.
//
// Definitions (sums over the points used, w = 1/VAR, yc the calculated intensity with the
// background, b the background, N the points, P the refined parameters shared by the patterns):
//   Rp = 100 sum|yo - yc| / sum yo            cRp = 100 sum|yo - yc| / sum|yo - b|
//   Rwp = 100 sqrt(sum w (yo - yc)^2 / sum w yo^2)      cRwp: the same with yo - b below
//   Rexp = 100 sqrt((N - P) / sum w yo^2)               cRexp: the same with yo - b below
//   chi2 = sum w (yo - yc)^2 / (N - P)
//   d = sum_{i>1} (D_i - D_{i-1})^2 / sum D_i^2 with D_i = sqrt(w_i) (yo_i - yc_i)  (Durbin-Watson)
//   SCOR = sqrt((1 + rho) / (1 - rho)) for the lag-one correlation rho = 1 - d/2 of the weighted
//          residuals when rho > 0, else 1 (the factor by which the correlated residuals inflate
//          the standard deviations, Berar & Lelann, J. Appl. Cryst. 24 (1991) 1-5).
// A quotient whose divisor is not positive is 0.
#pragma once

#include <string>

#include "base/run_arrays.h"
#include "model/pcr_model.h"
#include "system/one_based.h"

namespace tarnvale {

// The factors of one set of points of a pattern.
struct Agreement_Factors {
  int N = 0;              // points used
  double Dof = 0.0;       // N - P / NPATT
  double SumYobs = 0.0;   // sum of yo
  double SumYnet = 0.0;   // sum of |yo - b|
  double Residual = 0.0;  // sum w (yo - yc)^2
  double SumWYobs2 = 0.0, SumWYnet2 = 0.0;
  float Rp = 0.0f, Rwp = 0.0f, Rexp = 0.0f;
  float cRp = 0.0f, cRwp = 0.0f, cRexp = 0.0f;
  float Chi2 = 0.0f;
};

// Per pattern 1..80, as the last call of Calc_Pattern_Statistics left them: all non-excluded
// points, and the points to which some reflection contributes.
struct Pattern_Statistics_Type {
  quellix::Slots<Agreement_Factors, 80> All{};
  quellix::Slots<Agreement_Factors, 80> Bragg{};
  quellix::Slots<float, 80> Durbin_Watson{};
  quellix::Slots<float, 80> SCOR{};
};
inline Pattern_Statistics_Type Pattern_Statistics;

// Accessors with the names the analysis reads.
inline float& Rp(int n) { return Pattern_Statistics.All[n].Rp; }
inline float& cRp(int n) { return Pattern_Statistics.All[n].cRp; }
inline float& Pattern_SCOR(int n) { return Pattern_Statistics.SCOR[n]; }

// Computes the factors of pattern n from Y, VAR, YC + BK of points (the calculated profile
// without its background, as the cycle leaves it) over the NPTS points of patterns[n]; with
// yc_holds_background set YC is taken as it is (after the final output has added the
// background). P is the Num_Refined of pcr shared by its NPATT patterns. Also the serial
// correlation. The factors go to pattern n's entries of stats.
void Calc_Pattern_Statistics(int n, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                             const Pattern_Arrays_Type& points, Pattern_Statistics_Type& stats,
                             bool yc_holds_background = false);

// The Durbin-Watson statistic and SCOR of pattern n over its non-excluded points, into stats.
void Calc_Serial_Correlation(int n, const PCR_Pattern_List& patterns, const Pattern_Arrays_Type& points,
                             Pattern_Statistics_Type& stats, bool yc_holds_background = false);

// Reduced chi-square of pattern n over its non-excluded points (Calc_Pattern_Statistics first).
float Pattern_Chi2(int n, const Pattern_Statistics_Type& stats);

// Lists the factors of pattern n from stats: to the listing file when list is set, to the
// summary file and (with the Rpa of pcr above 0) the results-file records RFAR and RFAC when
// final is set. method is the pattern's 4-character method label ("L.S." or "M.L.").
void List_Cycle_R_Factors(int n, bool list, bool final, int cycle, const std::string& method,
                          const PCR_Control_Type& pcr, const Pattern_Statistics_Type& stats);

}  // namespace tarnvale
