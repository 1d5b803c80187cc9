// Calculated Laue intensities: the corrections of one reflection (incident spectrum, detector
// efficiency, extinction), the squared structure factor of a reflection for the Laue routines,
// the observations' contributions to the normal equations, and the scale estimate.
#pragma once

#include <array>

#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "base/setup_state.h"
#include "base/shell_state.h"
#include "data/integrated_intensities.h"
#include "data/laue_data.h"
#include "math/small_types.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale {

// Chebychev term D_k = T_k(x(lambda)) - T_k(x(norm)) of the flux and efficiency models, x the
// wavelength mapped onto [-1, 1] by [lmin, lmax]; 0 for an empty wavelength range.
float Laue_Chebychev_Term(int k, float lambda, float lmin, float lmax, float norm);

// CORR(r, n) in refl of reflection r of Laue pattern n (phase p, H its indices plus vector, s its
// sin(theta)/lambda, lambda its wavelength, F2 its |F|^2), the relative derivatives of the
// corrections in the DERIV of params, and the flux, efficiency, extinction and indices of
// correction record m of rec (the pattern's records). The fixed spectrum is that of setup; a
// negative isotropic extinction parameter of phases is set to 1e-5; a factor fixed to 1 raises
// warning.
void Calc_Laue_Corrections(int n, int r, int p, const quellix::Vec3f& H, float s, float lambda, float F2, int m,
                           const PCR_Pattern_List& patterns, PCR_Phase_List& phases, Refined_Params_Type& params,
                           Refl_Arrays_Type& refl, const Setup_State_Type& setup, Laue_Correction_Records& rec,
                           Extinction_Warning_Type& warning);

// |F|^2 of a reflection of phase p of phases for the Laue routines, by the phase's type, with the
// derivatives in DERIV; slot is the reflection entry of pattern n whose per-reflection data the
// structure-factor routines use (for a magnetic phase the magnetic part goes to BK of the
// entry). F2 keeps its value for a phase type without a routine here.
void Calc_SX_Structure_Factor(int n, int slot, int p, const quellix::Vec3i& hkl, const quellix::Vec3f& H, float s2,
                              float& F2, int kv, const PCR_Phase_List& phases);

// The Laue intensities of pattern n and their contributions to the normal equations (VX, RJAC
// of params, npar refined parameters): one structure factor per generated reflection of laue
// with the Laue corrections into its records (first form), or one per listed reflection with
// twin-domain fractions and single-crystal extinction (the _B form, for runs with domain models,
// the wavelength of settings). The weights take the statistics sx_stats; FF and CORR go to refl.
void Calc_Laue_Intensities(int n, int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                           PCR_Phase_List& phases, Refined_Params_Type& params, Refl_Arrays_Type& refl,
                           Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims, const Setup_State_Type& setup,
                           const SX_Stats_Table& sx_stats, Laue_State_Type& laue, Extinction_Warning_Type& warning);
void Calc_Laue_Intensities_B(int n, int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                             const PCR_Phase_List& phases, const PCR_Run_Settings_Type& settings,
                             Refined_Params_Type& params, Refl_Arrays_Type& refl, const Pattern_Arrays_Type& points,
                             const SX_Stats_Table& sx_stats, Extinction_Warning_Type& warning);

// ratio(p) = sum of observed / sum of calculated intensities of each phase with integrated data
// in pattern n (0 when nothing is calculated); other entries untouched. FF and CORR go to refl.
void Estimate_Laue_Scale_Factors(int n, quellix::Slots<float, 16>& ratio, const PCR_Control_Type& pcr,
                                 const PCR_Phase_List& phases, Refl_Arrays_Type& refl,
                                 Extinction_Warning_Type& warning);

// Every cycle: the intensities and normal-equation terms of each Laue pattern in use (the driver
// has refreshed the structure factors' store), as Calc_Laue_Intensities and its _B form take them.
void Calc_Laue_Cycle_Terms(int npar, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                           PCR_Phase_List& phases, const PCR_Run_Settings_Type& settings, Refined_Params_Type& params,
                           Refl_Arrays_Type& refl, Pattern_Arrays_Type& points, const Run_Dimensions_Type& dims,
                           const Setup_State_Type& setup, const SX_Stats_Table& sx_stats, Laue_State_Type& laue,
                           Extinction_Warning_Type& warning);
// The cycle pass of the Laue R-factors (Calc_Laue_R_Factors in mode 2): the sum of W_PAT x
// Chi2_Intens of every Laue phase, each phase's observations added to terms.
float Laue_Cycle_Chi2(const PCR_Control_Type& pcr, PCR_Pattern_List& patterns, const PCR_Phase_List& phases,
                      const PCR_Atom_List& atoms, Refl_Arrays_Type& refl, Pattern_Arrays_Type& points,
                      const Run_Dimensions_Type& dims, Run_Statistics_Type& stats,
                      const Integrated_Data_Table& integrated, SX_Stats_Table& sx_stats, Chi2_Terms_Type& terms);

// Shows the pending extinction warning once and clears it.
void Show_Laue_Warning(Extinction_Warning_Type& warning);

}  // namespace tarnvale
