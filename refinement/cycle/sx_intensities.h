// Integrated intensities and flipping ratios in the least-squares cycle: the calculated
// intensities with their derivatives and weights added to the normal equations, the simulation
// and the agreement factors. The squared structure factor of a reflection and the walk over a
// phase's block of reflections are in sfac/sx_structure_factor.h.
#pragma once

#include <array>

#include "math/small_types.h"
#include "sfac/sx_structure_factor.h"
#include "data/integrated_intensities.h"
#include "system/one_based.h"

namespace tarnvale {

// Adds the integrated data of the pattern to the normal equations (VX, RJAC) of the cycle; FF
// and CORR of the reflections and of their lambda/2 companions are left for the R-factors.
// The _B form takes the scale of a reflection from the phase's crystallographic domains.
void Calc_SX_Intensities(int pattern, int npar);
void Calc_SX_Intensities_B(int pattern, int npar);

// The simulation of a pattern (Cry 4): |F|^2 and the extinction of every reflection of every
// phase, which the R-factors then turn into the simulated observations.
void Simulate_SX_Intensities(int pattern);

// Agreement factors of the phase's integrated data in the pattern: mode 2 (cycle) sets
// Chi2_Intens only; mode 0 also writes the factors to the screen and the listing and sets
// Max_DifSig; mode 1 writes them to the listing and the summary.
void Calc_SX_R_Factors(int pattern, int phase, int mode);

// The sums of one class of reflections (fundamental or satellite) behind its agreement factors:
// of |Fo - Fc| (S), of the weighted squared residuals (W) and of |Fo^2 - Fc^2| (U).
struct Reflection_Class_Sums {
  float S = 0.0f, W = 0.0f, U = 0.0f;
};

// RF, RF2w and RF2 of the fundamental and of the satellite reflections of a phase with
// propagation vectors, each 0 where the class has |F| sums of at most 1 in st.
struct Class_R_Factors {
  float rf_f = 0.0f, rf2w_f = 0.0f, rf2_f = 0.0f, rf_s = 0.0f, rf2w_s = 0.0f, rf2_s = 0.0f;
};
Class_R_Factors Fundamental_And_Satellite_R(const SX_Stats& st, const Reflection_Class_Sums& fundamental,
                                            const Reflection_Class_Sums& satellite);
// Their lines, to the summary and then to the listing.
void Write_Fundamental_And_Satellite_R(const Class_R_Factors& r);

// The Bragg R-factor (RF2, or R(1-Flip) for flipping ratios) of each phase and pattern.
inline quellix::Slots<quellix::Slots<float, 80>, 16> SX_Bragg_R{};

}  // namespace tarnvale
