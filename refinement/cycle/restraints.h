// Restraints as observations of the normal equations: general linear restraints between
// refined parameters and soft distance, angle and moment restraints of each phase, with the
// geometry routines of one restraint.
//
// Each restraint enters with weight w = chi2 / sigma^2 (chi2 the Chi2 of the data in the cycle)
// and adds to VX and the upper triangle of RJAC only.
#pragma once

#include <array>
#include <vector>

#include "math/small_types.h"
#include "base/run_arrays.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale {

// Statistics of one kind of restraint of a phase: restraints applied, sum(w D^2)/n and
// sqrt(sum(D^2)/n) (both 0 when none was applied).
struct Restraint_Statistics {
  int Count = 0;
  float Mean_Weighted_Square = 0.0f;
  float Rms_Deviation = 0.0f;
};

// What the restraints of the last cycle gave, kept for the listings: per phase, the calculated
// value of restraint i of each kind and the statistics of each kind.
struct Restraint_Results_Type {
  quellix::Slots<quellix::Slot_Vector<float>, PCR_Max_Phases> Distance_Calc;
  quellix::Slots<quellix::Slot_Vector<float>, PCR_Max_Phases> Angle_Calc;
  quellix::Slots<quellix::Slot_Vector<float>, PCR_Max_Phases> Moment_Calc;
  quellix::Slots<Restraint_Statistics, PCR_Max_Phases> Distance_Stats{};
  quellix::Slots<Restraint_Statistics, PCR_Max_Phases> Angle_Stats{};
  quellix::Slots<Restraint_Statistics, PCR_Max_Phases> Moment_Stats{};
  // The calculated value of linear restraint i (1..30).
  quellix::Slots<float, Max_Linear_Restraints> Linear_Calc{};
  // The linear-restraint term sum w_i D_i^2.
  float Chi2_Linear = 0.0f;
};

inline Restraint_Results_Type Restraint_Results;

// The general linear restraints 1..NLI of pcr (their terms, values and sigmas in settings) with
// chi2, on the VALX of params; adds to VX and RJAC of params and sets the calculated values and
// Chi2_Linear of results (0 with NLI < 1). A restraint with sigma 0 has no finite weight: it is
// left out with a screen warning.
void Apply_Linear_Restraints(float chi2, const PCR_Control_Type& pcr, const PCR_Run_Settings_Type& settings,
                             Refined_Params_Type& params, Restraint_Results_Type& results);

// The soft distance, angle and moment restraints of every phase of phases (their atoms in atoms)
// with chi2; adds to VX and RJAC of params and sets the calculated values and statistics of
// results.
void Apply_Soft_Restraints(float chi2, const PCR_Control_Type& pcr, const PCR_Phase_List& phases,
                           const PCR_Atom_List& atoms, Refined_Params_Type& params, Restraint_Results_Type& results);

// Distance restraint entry of phase (its symmetry code +-k and translation): d and the
// gradients of d^2/2, g_A = G Delta and g_B = -s R_k' G Delta; returns k.
int Calc_Restraint_Distance(const quellix::Vec3f& xa, const quellix::Vec3f& xb, const PCR_Phase_Type& phase, int entry,
                            float& d, quellix::Vec3f& ga, quellix::Vec3f& gb);

// Angle (degrees) at the transformed second atom of angle-restraint entry of phase, with its
// derivatives in degrees by the positions of the three atoms (zero at 0 and 180 degrees, where
// the angle has no derivative).
void Calc_Restraint_Angle(const quellix::Vec3f& xa, const quellix::Vec3f& xb, const quellix::Vec3f& xc, float& angle,
                          quellix::Vec3f& ga, quellix::Vec3f& gb, quellix::Vec3f& gc, int entry,
                          const PCR_Phase_Type& phase);

// sqrt(max(0, g' C g) s) for a symmetric 6 x 6 matrix C (upper triangle read, entries 1..6).
float Calc_Sigma_Of_Function6(const quellix::Slots<quellix::Slots<float, 6>, 6>& c, const quellix::Slots<float, 6>& g,
                              float s);

}  // namespace tarnvale
