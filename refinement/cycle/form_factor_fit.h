// Fit of a user-given X-ray form-factor table of one species by four Gaussians and a constant,
// f(s) = sum a_k exp(-b_k s^2) + c with s = sin(theta)/lambda, by a variable-metric
// (Davidon-Fletcher-Powell) minimiser with an analytic gradient; the coefficients go to the
// species' record in the slots the set-up fills from the internal table.
//
// Parameter vectors have 10 entries, 1-based (entry 0 unused): a1 b1 a2 b2 a3 b3 a4 b4 c spare.
// With p = min(N, 9) parameters in use the model has (p + 1)/2 terms, the last one a constant
// when p is odd; entries p+1..10 stay 0.
#pragma once

#include "base/setup_state.h"
#include "system/one_based.h"

namespace tarnvale {

inline constexpr int Form_Factor_Fit_Capacity = 60;
using Gaussian_Fit_Vector = quellix::Slots<float, 10>;  // parameters 1..10

// A user-given form-factor table of each pattern (1..80): point l holds sin(theta)/lambda in
// Stl[l] and the form factor in Value[l], l = 1..60, in reading order.
struct User_Form_Factor_Table_Type {
  quellix::Slots<float, Form_Factor_Fit_Capacity> Stl{}, Value{};
};

// The user tables of the patterns, the fit points (s^2 and f) and the last fitted parameters;
// Npts is reset to 0 before each control file is read.
struct Form_Factor_Fit_Type {
  quellix::Slots<User_Form_Factor_Table_Type, 80> User_Points{};
  int Npts = 0;
  quellix::Slots<float, Form_Factor_Fit_Capacity> X{}, Y{};
  Gaussian_Fit_Vector Par{};
};

inline Form_Factor_Fit_Type Form_Factor_Fit;

// F = sum over the fit points of fit of (y - M(x; P))^2; 0 without points.
void Calc_Gaussian_Fit_Chi2(const Form_Factor_Fit_Type& fit, const Gaussian_Fit_Vector& p, float& f);
// G = dF/dP; G(j) = 0 for j > min(N, 9).
void Calc_Gaussian_Fit_Gradient(const Form_Factor_Fit_Type& fit, const Gaussian_Fit_Vector& p, Gaussian_Fit_Vector& g);

// At most `iterations` variable-metric iterations on the fit points of fit from the n_par = 10
// entries p[0], p[stride], ..., updated in place; stops as soon as an iteration no longer lowers F
// (a step that would raise it is not taken). Returns the number of iterations that lowered F;
// another n_par, or iterations <= 0, leaves p as it is and returns 0.
int Minimise_Gaussian_Fit_DFP(const Form_Factor_Fit_Type& fit, float* p, int stride, int iterations, int n_par);

// Fits the first n_points points of the user table of pattern `pattern` in fit (its fit points
// and parameters set here) and stores a1..b4, c and f(0) = a1 + a2 + a3 + a4 + c in reals 1..10
// of species `species` of that pattern in setup (a second amplitude of 0 is kept at -1e-6).
// Refuses (returns false, nothing stored) a count outside 1..60, a pattern outside 1..80 or a
// species outside the pattern's list capacity.
[[nodiscard]] bool Fit_Form_Factor_Coefficients(int species, int n_points, int pattern, Form_Factor_Fit_Type& fit,
                                                Setup_State_Type& setup);

}  // namespace tarnvale
