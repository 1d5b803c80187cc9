// The classic Marquardt fit: the model gives one calculated value and its derivatives per
// observation; the normal matrix is damped on its normalised diagonal by lambda, raised tenfold
// while a trial raises the reduced Chi2, lowered tenfold after each step. Two forms: the
// observations as arrays and the free values handed to the model, or the observations as a
// record and the whole parameter set handed to it.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "leastsquares/lsq_types.h"

namespace quellix::leastsquares {

// Model value yc_i of observation i (1-based) at x_i from the free values a (n_free of them);
// when der is not empty, der(j) = d yc_i / d a(j).
using Marquardt_Model_Routine =
    std::function<void(int i, float x_i, float& yc_i, std::span<const float> a, std::span<float> der)>;

// Model value of observation i from the values of the parameter set it is handed; with
// calc_derivatives it also writes state.derivative(k) for every coded parameter k.
using Marquardt_Model_Der_Routine =
    std::function<void(int i, float x_i, float& yc_i, LSQ_Parameter_Set_Type& state, bool calc_derivatives)>;

// The observations of one fit (observation i at index i - 1).
struct LSQ_Observations_Type {
  int n_obs = 0;
  std::vector<float> x, y, weight, y_calc;
};

// One cycle's step over free values a (n_free in control): accumulates the weighted normal
// matrix (Curvature_Matrix) and gradient, tries damped steps raising lambda tenfold until the
// reduced Chi2 does not rise (at most 40 trials, 20 above 2000 observations, or lambda above
// 1e20), then divides lambda by 10. ifail 0 accepted (a moved), 1 no acceptable step, 2 a
// vanishing diagonal or singular damped matrix (error state set). sa receives the sigmas of the
// damped inverse. user_option 1 weights observation i by 1/Yc(i) where Yc(i) > 0.
void Marquardt_Step(const Marquardt_Model_Routine& model, std::span<const float> X, std::span<const float> Y,
                    std::span<float> W, int n_obs, const LSQ_Control_Type& control, std::span<float> a,
                    std::span<float> sa, float& lambda, std::span<float> Yc, float& chi2, int& ifail, int& ntrials);

// Runs up to max_cycles steps from the coded parameters' values, ending early when Chi2 changes
// by less than 1e-6 of itself, with box constraints, the cycle listings on `unit` (up to 50
// cycles), progress lines into message_lines (within its size) or on the screen, and the final
// listing. A converged fit makes a last undamped pass for the sigmas; one that is not has Yc
// and chi2 recomputed at the values it keeps. Fewer observations than free parameters plus one
// is refused with the error state, before anything is written.
void Run_Marquardt_Fit(const Marquardt_Model_Routine& model, std::span<const float> X, std::span<const float> Y,
                       std::span<float> W, std::span<float> Yc, int n_obs, LSQ_Control_Type& control,
                       LSQ_Parameter_Set_Type& state, int unit, float& chi2,
                       std::vector<std::string>* message_lines = nullptr);

// The listing of one cycle: old value, change, new value, sigma and change/sigma per coded
// parameter.
void Write_Marquardt_Cycle(int cycle, int unit, float chi2, const LSQ_Parameter_Set_Type& state);

// The final listing: Write_LM_Fit_Results with lambda and no curve file.
void Write_Marquardt_Results(float chi2, float lambda, int n_obs, std::span<const float> X, std::span<const float> Y,
                             std::span<const float> Yc, std::span<const float> W, int unit,
                             const LSQ_Control_Type& control, const LSQ_Parameter_Set_Type& state);

// The step over a parameter set: the model is handed the module's working copy of `state`
// (refreshed at the start and after each rejected trial); the step writes
// Current_Parameter_Values and Parameter_Shifts (the trial point, accepted or not) and, when
// accepted, the state's sigmas; the state's values are not changed.
void Marquardt_Step_Der(const Marquardt_Model_Der_Routine& model, LSQ_Observations_Type& observations,
                        const LSQ_Control_Type& control, LSQ_Parameter_Set_Type& state, float& lambda, float& chi2,
                        int& ifail, int& ntrials);

// Run_Marquardt_Fit over a record of observations with Marquardt_Step_Der. A fit ended by the
// 1e-6 test keeps the values of the step that met it, with that step's sigmas.
void Run_Marquardt_Fit_Der(const Marquardt_Model_Der_Routine& model, LSQ_Observations_Type& observations,
                           LSQ_Control_Type& control, LSQ_Parameter_Set_Type& state, int unit, float& chi2,
                           std::vector<std::string>* message_lines = nullptr);

}  // namespace quellix::leastsquares
