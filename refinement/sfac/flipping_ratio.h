// Flipping ratios R = I+/I- of polarised single-crystal data for phases whose atoms carry
// orbital, multipole, MPOL or object form factors, with the extinction of the three intensity
// components (spin up, spin down, spin flip) and the derivatives of R.
#pragma once

#include <array>
#include <span>

#include "sfac/sf_model.h"

namespace tarnvale {

// Set by the flipping-ratio reader when the data file gives the nuclear structure factors
// (REFS columns 5 and 6); the ratio then takes FN from there.
inline bool Nuclear_SF_Given = false;

// The flipping ratio of one reflection: FN and FM over the phase's atoms and operators, FM
// scaled by Sc|ICOD|, R by the beam polarisations and the phase's extinction model; stores GGI,
// CCI, ASFA, BSFA, BK, HALFL/HALFG/CORR, FHASEN, ALFI, BETI and Aux_Arr(2..3) as the listings
// read them and adds dR/dp to DERIV. R = 1 with no derivative when numerator and denominator
// vanish together.
void Calc_Multipolar_Magnetic_SF(int pattern, int reflection, int phase, int nops, int natoms, int first, int icent,
                                 const Vec3f& h, float s2, float& R);

// y+, y-, ys of the phase's extinction model (0 none, 1 isotropic, 2/3 Becker-Coppens Gaussian
// and Lorentzian, 4 anisotropic) with d/dExt1..6 in dyp, dym, dys and the derivatives with
// respect to FMr, FMi in dyf (y+, y-, ys in turn). All four arrays are cleared whole first.
void Calc_Multipolar_Extinction_Factors(int pattern, int reflection, int phase, const Vec3f& h, float s2, float FNr,
                                        float FNi, float FMr, float FMi, float& yp, float& ym, float& ys,
                                        std::span<float> dyp, std::span<float> dym, std::span<float> dys,
                                        std::span<float> dyf);

// Becker-Coppens factor y of intensity I for G = (g0 path factor, g1 = lambda/sin 2theta, A, B),
// domain size c and mosaic width d, model 1 Gaussian, 2 Lorentzian (any other gives y = 1).
// The derivatives are formed without dividing by c or d, so c = 0 and d = 0 have their limits;
// dydi, when given, receives dy/dI.
void Calc_Becker_Coppens_Extinction(float I, const std::array<float, 4>& G, float c, float d, int model, float& y,
                                    float* dydc = nullptr, float* dydd = nullptr, float* dydi = nullptr);

// Clears the record of reflections whose scale-factor number has been reported (once per run).
void Reset_Flipping_Ratio_Reports();

}  // namespace tarnvale
