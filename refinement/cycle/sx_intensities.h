// Integrated intensities and flipping ratios in the least-squares cycle: the squared structure
// factor of a single-crystal reflection (domains and chirality averaged), the calculated
// intensities with their derivatives and weights added to the normal equations, the
// observed-to-calculated ratios of the starting scale, and the agreement factors.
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

// Adds the integrated data of the pattern to the normal equations (VX, RJAC) of the cycle; FF
// and CORR of the reflections and of their lambda/2 companions are left for the R-factors.
// The _B form takes the scale of a reflection from the phase's crystallographic domains.
void Calc_SX_Intensities(int pattern, int npar);
void Calc_SX_Intensities_B(int pattern, int npar);

// ratios[j]: summed observations over summed calculated intensities of the significant
// observations of each taking-part phase j (0 when nothing is calculated).
void Simulate_Flipping_Ratios(int pattern, quellix::Slots<float, 16>& ratios);

// The simulation of a pattern (Cry 4): |F|^2 and the extinction of every reflection of every
// phase, which the R-factors then turn into the simulated observations.
void Simulate_SX_Intensities(int pattern);

// Agreement factors of the phase's integrated data in the pattern: mode 2 (cycle) sets
// Chi2_Intens only; mode 0 also writes the factors to the screen and the listing and sets
// Max_DifSig; mode 1 writes them to the listing and the summary.
void Calc_SX_R_Factors(int pattern, int phase, int mode);

// The Bragg R-factor (RF2, or R(1-Flip) for flipping ratios) of each phase and pattern.
inline quellix::Slots<quellix::Slots<float, 80>, 16> SX_Bragg_R{};

// The phase's scale factors of integrated-intensity data with a ratio u of observed to
// calculated intensities off by more than 50 %: the coded scale factors are multiplied by u.
void Rescale_Integrated_Phases(int pattern);

}  // namespace tarnvale
