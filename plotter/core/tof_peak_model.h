// The time-of-flight single-peak fit's model: back-to-back exponentials convolved with a
// pseudo-Voigt per peak on a background piecewise linear between chosen points, its derivatives,
// and the residual callback of the Levenberg-Marquardt fit.
//
// Parameters (1-based in the state): 1 alpha, 2 beta, 3-5 sigma-2, sigma-1, sigma-0, 6 eta,
// 6 + k the background at point k, then per peak j six: T_j, I_j, dsigma2_j, dalpha_j, dbeta_j, deta_j.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cw_peak_model.h"

namespace vistrell {

struct TOF_Fit_Model {
  std::vector<float> bkg_x;                    // background abscissae
  float d2tof = 1.0f;                          // d to time-of-flight coefficient
  std::vector<float> x, y_obs, sigma, y_calc;  // the fit points
  struct Peak_Table {
    float variance = 0.0f, intensity = 0.0f, f4 = 0.0f, f2 = 0.0f, f0 = 0.0f;
  };
  std::vector<Peak_Table> peaks;
  float lowest_chi2 = 1.0e30f;
  int improvements = 0, jacobians = 0;
  std::vector<std::string> progress_lines;
  LSQ_State_Vector_Type work;
};

TOF_Fit_Model& TOF_Fit();

int TOF_Peak_Count(const LSQ_State_Vector_Type& vs, int nb);

// The model at point i (point 1 recomputes the per-peak tables and the Lorentzian switch) and
// time of flight x; with `derivatives` the state's derivative(1..n_par) is filled. A peak whose
// alpha' or beta' is not positive adds nothing.
void Calc_TOF_Profile_Point(int i, float x, float& y, LSQ_State_Vector_Type& vs, bool derivatives = false);

void Reset_TOF_Fit_Progress();

// The callback of LM_Der on the model's fit points (see CW_Fit_Residuals).
void TOF_Fit_Residuals(const LSQ_State_Vector_Type& vs, int m, int n, std::span<const float> x, std::span<float> fvec,
                       std::span<float> fjac, int& iflag);

}  // namespace vistrell
