// Per-reflection intensity factors of powder data: preferred orientation (exponential,
// March-Dollase, multi-axial March-Dollase and March-Dollase-Wright models), overall temperature
// factor, surface roughness and wavelength weight (constant wavelength), absorption and
// extinction (time of flight), with their derivatives.
//
// Each routine stores the total factor F in CORR(n, pattern), multiplies the intensity by it and,
// when derivatives are asked for and parameters are refined, scales the derivative vector DERIV
// by F and adds the derivatives of its own refined parameters. The list builders pass intensity
// 0 without derivatives; the cycle passes the reflection's intensity with derivatives.
#pragma once

#include "data/tof_absorption.h"
#include "math/small_types.h"

namespace tarnvale {

// h: indices (plus a propagation vector) as reals; gr: the phase's reciprocal metric tensor;
// inv_d2 = h.gr.h = 1/d^2; s2 = (sin(theta)/lambda)^2.
//
// Constant wavelength; sin_theta is the sine of the Bragg angle of the reflection (for the
// surface factor and the March-Dollase-Wright integration), iw its wavelength component.
void Calc_Pref_Orientation_CW(int pattern, int n, int iw, int phase, float inv_d2, float s2, const quellix::Vec3f& h,
                              const quellix::Mat3f& gr, float sin_theta, float& intensity, bool derivatives);
void Calc_Pref_Orientation_TOF(int pattern, int n, int phase, float inv_d2, float s2, const quellix::Vec3f& h,
                               const quellix::Mat3f& gr, float& intensity, bool derivatives);
void Calc_Pref_Orientation_ED(int pattern, int n, int phase, float inv_d2, float s2, const quellix::Vec3f& h,
                              const quellix::Mat3f& gr, float& intensity, bool derivatives);

// The cycle's entries, the same routines.
inline void Calc_Pref_Orientation_CW_Entry(int pattern, int n, int iw, int phase, float inv_d2, float s2,
                                           const quellix::Vec3f& h, const quellix::Mat3f& gr, float sin_theta,
                                           float& intensity, bool derivatives) {
  Calc_Pref_Orientation_CW(pattern, n, iw, phase, inv_d2, s2, h, gr, sin_theta, intensity, derivatives);
}
inline void Calc_Pref_Orientation_TOF_Entry(int pattern, int n, int phase, float inv_d2, float s2,
                                            const quellix::Vec3f& h, const quellix::Mat3f& gr, float& intensity,
                                            bool derivatives) {
  Calc_Pref_Orientation_TOF(pattern, n, phase, inv_d2, s2, h, gr, intensity, derivatives);
}
// The list builders' form of the energy-dispersive routine.
inline void Calc_Pref_Orientation_ED_List(int pattern, int n, int phase, float inv_d2, float s2,
                                          const quellix::Vec3f& h, const quellix::Mat3f& gr, float& intensity) {
  Calc_Pref_Orientation_ED(pattern, n, phase, inv_d2, s2, h, gr, intensity, false);
}

// The preferred-orientation factor P of a reflection and its derivatives with respect to G1
// and G2 (exponential and March-Dollase models) or to r_j and f_j of the axes (multi-axial).
struct Pref_Orientation_Result {
  float P = 1.0f;
  float dG1 = 0.0f, dG2 = 0.0f;
  float dR[6]{}, dF[6]{};  // axes 1..5
};

// Which routine asks: the energy-dispersive one knows only the reflection itself (no symmetry
// average) and models 0 and 1.
enum class Pref_Orientation_Kind { Constant_Wavelength, Time_Of_Flight, Energy };

// P for the phase in the pattern (model Nor of the pattern); stops the run on a model the kind
// cannot compute.
Pref_Orientation_Result Pref_Orientation_Factor(int pattern, int phase, Pref_Orientation_Kind kind,
                                                const quellix::Vec3f& h, const quellix::Mat3f& gr, float inv_d2,
                                                float sin_theta, bool derivatives);

// The two time-of-flight factors with their logarithmic derivatives: the sample absorption by
// the pattern's switch k (1 to 4) at wavelength lambda, and the extinction of a reflection of
// squared structure factor ff in a cell of volume v. The cylinder forms (k = 2, 4) use the
// pattern's coefficients of the bank's Bragg angle.
struct Log_Factor {
  float value = 1.0f;
  float g1 = 0.0f, g2 = 0.0f;  // d ln(value)/d(first, second parameter)
};
// c is the pattern's set of cylinder coefficients (Set_Absorption_Coefficients).
Log_Factor TOF_Absorption_Factor(int k, const TOF_Absorption_Coefficients& c, float abscor1, float abscor2,
                                 float lambda);
Log_Factor TOF_Extinction(float extinc, float ff, float lambda, float volume, float sin2_bank);

}  // namespace tarnvale
