// The single-crystal structure factor of the integrated-intensity phases: |F|^2 of a reflection
// with its domains and chirality, the walk over a phase's block of integrated reflections that
// the cycle, the simulation and the set-up share, and the set-up's rescaling of the scale
// factors by the ratio of observed to calculated intensities.
//
// Reads the model (PCR, PCR_Phases, PCR_Atoms, SF_Data, Magnetic_Domains.Sets) and the integrated data
// (Integrated_Data); writes the reflection run arrays (FF, CORR, FOBS of a simulation, BK for
// the magnetic part, the companions' IHKL and REFS), DERIV, and the magnetic-domain file.
#pragma once

#include <array>

#include "math/small_types.h"
#include "system/one_based.h"

namespace tarnvale {

// Whether the phase's observations in the pattern enter as integrated data (|Irf| 4 or Cry 4).
bool SX_Phase_Takes_Part(int phase, int pattern);
// Whether some phase read integrated intensities for the pattern (0: for any pattern).
bool Integrated_Data_Read(int pattern = 0);

// The unscaled |F|^2 (nuclear plus magnetic) of reflection r of the phase, or the flipping ratio
// of a nuclear-and-magnetic phase with flipping-ratio data; the magnetic part goes to BK. Adds
// the derivatives of domain populations and the chiral fraction to DERIV. A phase type without
// a routine leaves result untouched.
// A nuclear-and-magnetic reflection without propagation vector has no nuclear part when it
// neither counts nor has a lambda/2 companion; the Laue routines, whose entry r stands for every
// observation of a generated reflection, ask for the nuclear part always (nuclear_by_code false).
void Calc_SX_Structure_Factor_Full(int pattern, int r, int phase, int nsym, int nat, int offset, int cen,
                                   const std::array<int, 3>& hint, const quellix::Vec3f& h, float s2, float& result,
                                   bool nuclear_by_code = true);

// ratios[j]: summed observations over summed calculated intensities of the significant
// observations of each taking-part phase j (0 when nothing is calculated).
void Simulate_Flipping_Ratios(int pattern, quellix::Slots<float, 16>& ratios);

// The phase's scale factors of integrated-intensity data with a ratio u of observed to
// calculated intensities off by more than 50 %: the coded scale factors are multiplied by u.
void Rescale_Integrated_Phases(int pattern);

// ---- The walk over a phase's block of integrated reflections

// The per-phase quantities of one walk over the phase's block of the pattern.
struct SX_Phase_Walk {
  int phase = 0, pattern = 0;
  int first = 0, last = 0;
  int nsym = 1, nat = 0, offset = 0, cen = 1;
  float lambda0 = 0.0f, x_half = 0.0f;
  int n_half = 0;
  bool half = false;
  bool vectors = false;
  bool flipping_ratio_phase = false;
  int T = 0, companion_base = 0;
};
SX_Phase_Walk Start_SX_Walk(int phase, int pattern);
// The indices of reflection r (hint) and its scattering vector, the propagation vector added.
void SX_Reflection_Vector(const SX_Phase_Walk& w, int r, std::array<int, 3>& hint, quellix::Vec3f& h);
// s^2 = (sin theta / lambda)^2 of h from the phase's metric in the pattern.
float SX_S2(int phase, int pattern, const quellix::Vec3f& h);
// Total reflections read for the pattern, and the lambda/2 companions of the phases before `phase`.
int SX_Pattern_Total(int pattern);
int SX_Companions_Before(int phase, int pattern);
// Clears DERIV(1..npar).
void Clear_SX_Derivatives(int npar);
// The companion slot r2 takes reflection r's vector, extinction values (the argument factor
// scales with lambda^3: one eighth at half the wavelength) and time-of-flight factor.
void Prepare_SX_Companion_Slot(int pattern, int r, int r2);
// The extinction routine's warning of this pass, once, then cleared for the next pass.
void Report_Extinction_Warning();

}  // namespace tarnvale
