// The constant-wavelength single-peak fit's model: pseudo-Voigt peaks with axial-divergence
// asymmetry, optionally doubled for a K-alpha-1/K-alpha-2 pair, on a background piecewise linear
// between chosen points; its derivatives with respect to every parameter, and the residual
// callback of the Levenberg-Marquardt fit.
//
// Parameters (1-based in the state): 1 ratio R, 2 S_L, 3 D_L, 4-6 U, V, W, 7 Z, 8 Eta0, 9 X,
// 9 + k the background at point k (k = 1..nb), then per peak j four: 2theta_j, I_j, dH_j, deta_j.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "leastsquares/lsq_types.h"

namespace vistrell {

// The parameter record of the single-peak fits is the least-squares module's parameter set:
// value, sigma, derivative, code (0 fixed, else refined) and par_name per parameter, 3000 at most.
using LSQ_State_Vector_Type = quellix::leastsquares::LSQ_Parameter_Set_Type;

inline constexpr int Max_Fit_Peaks = 300;

// What the driver sets before a fit and the model keeps between points.
struct CW_Fit_Model {
  std::vector<float> bkg_x;       // background abscissae x_1..x_nb (ends of the fitted range)
  float lambda_ratio = 1.0f;      // lambda2 / lambda1
  bool doublet = false;           // the two wavelengths differ by 1e-6 or more
  bool asymmetry = false;         // S_L + D_L >= 1e-5
  bool single_parameter = false;  // D_L <= 1e-5 (D_L then held at 0)
  std::vector<float> background;  // background of each fit point (point i at i - 1)
  // The fit points: abscissae, observations, deviations and calculated values.
  std::vector<float> x, y_obs, sigma, y_calc;
  // Per-peak tables, recomputed at point 1.
  struct Component {
    float position = 0.0f, width = 0.0f, eta = 0.0f, intensity = 0.0f;
    float d_u = 0.0f, d_v = 0.0f, d_w = 0.0f, d_z = 0.0f;
  };
  std::vector<Component> k1, k2;
  std::vector<float> position_factor;
  // Progress of the running fit: lowest Chi2 reported and the two counters.
  float lowest_chi2 = 1.0e30f;
  int improvements = 0, jacobians = 0;
  // Lines reporting each improvement of Chi2 (also written to standard output and the info window).
  std::vector<std::string> progress_lines;
  LSQ_State_Vector_Type work;  // the callback's private copy of the state
};

// The one model of the plotter's constant-wavelength fit.
CW_Fit_Model& CW_Fit();

// Number of peaks of a state with nb background points.
int CW_Peak_Count(const LSQ_State_Vector_Type& vs, int nb);

// The model at point i (1-based; point 1 recomputes the per-peak tables) and abscissa x; with
// `derivatives` the state's derivative(1..n_par) is filled; `peaks_only` gets the sum without
// the background. The background value is stored at point i of CW_Fit().background.
void Calc_CW_Profile_Point(int i, float x, float& y, LSQ_State_Vector_Type& vs, bool derivatives = false,
                           float* peaks_only = nullptr);

// Starts a fit's progress report afresh: lowest Chi2 1e30, counters 0, no lines.
void Reset_CW_Fit_Progress();

// The callback of LM_Der on the model's fit points for the state `vs` (the free variables in x, in
// parameter order): iflag 1 weighted residuals (yobs - ycalc)/sigma, 2 the Jacobian -d/sigma.
void CW_Fit_Residuals(const LSQ_State_Vector_Type& vs, int m, int n, std::span<const float> x, std::span<float> fvec,
                      std::span<float> fjac, int& iflag);

}  // namespace vistrell
