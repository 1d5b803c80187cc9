// The profile-derivative routines the point sums share: from a reflection's stored derivative row
// (its ring slot) and the shape derivatives of the current point, the reflection's terms of the
// point's derivative vector; the two functions of the peak-asymmetry correction; the
// Thompson-Cox-Hastings derivatives from a Gaussian variance.
//
// Every entry of a slot's row names the peak quantity its parameter enters (cw_profile.h), so the
// factor of an entry is chosen by that quantity: a parameter entering two quantities has two
// entries, and a parameter that enters none of the shape's quantities has no entry at all.
#pragma once

#include <array>

#include "cycle/cw_profile.h"

namespace tarnvale {

// Factors by peak quantity: DERIV(q) += value x c x factor[kind] for every entry of a slot.
using Quantity_Factors = std::array<float, Q_Count>;

// Adds the entries of slot to the point's derivative vector (Point_Deriv), each times
// c x factors[kind].
void Add_Slot_Derivatives(const CW_Ring_Slot& slot, float c, const Quantity_Factors& factors);

// Factors of a Thompson-Cox-Hastings peak (profile 7): widths HG = HALFG(k,n), HL = HALFL(k,n) of
// refl and H = Fwhm of the point state, shape derivatives dOmega_dT, dOmega_dH, dOmega_dEta,
// dOmega_dSL, dOmega_dDL of the point state. a1 and a2 are the caller's factors of the Fa and Fb
// asymmetry coefficients, f a normalising factor. All factors are 0 when Omega f <= 1e-6; the
// axial and asymmetry factors are 0 unless the point state's Asym_On is set.
void TCH_Profile_Factors(const Refl_Arrays_Type& refl, int n, int k, float omega, float a1, float a2, float f,
                         Quantity_Factors& factors);
void Add_TCH_Profile_Derivatives(const Refl_Arrays_Type& refl, int n, int k, const CW_Ring_Slot& slot, float c,
                                 float omega, float a1, float a2, float f);

// Factors of a single-width peak of width H and mixing eta: dOmega_dH goes to the squared width,
// dOmega_dEta to the mixing, dOmega_dT (plus 2 Delta a3/f when Asym_On) to the positions. All
// shape factors are 0 when Omega f <= 1e-10 (the intensity factor stays 1). The reflection's own
// position (Q_Refl_Position) is scaled by the slot's dT_dTk in the Add_ routines.
void PV_Profile_Factors(float omega, float a1, float a2, float a3, float f, Quantity_Factors& factors);
void Add_PV_Profile_Derivatives(int n, const CW_Ring_Slot& slot, float c, float omega, float a1, float a2, float a3,
                                float f);

// dOmega_dT, dOmega_dH and dOmega_dEta of the point state for a shape of one width (Fwhm) whose
// value omega at u2 = (Delta/H)^2 has just been computed (Shape_Slope set): the mixing derivative
// is that of the pseudo-Voigt (profile 5), 0 for the other shapes.
void Set_Single_Width_Derivatives(int nprof, float omega, float u2);

// Fa = 2 z exp(-z^2), Fb = Fa (4 z^2 - 3).
void Calc_Asymmetry_Fa_Fb(float z, float& fa, float& fb);

// Thompson-Cox-Hastings derivatives from the Gaussian variance sigma^2 (HG^2 = 8 ln2 sigma^2), the
// Lorentzian width HL and the total width H: dH/dHG, dH/dHL, deta/dsigma^2, deta/dHL, deta/dH.
void Calc_TCH_Derivatives_Var(float sigma2, float hl, float h, float& dh_dhg, float& dh_dhl, float& deta_dsigma2,
                              float& deta_dhl, float& deta_dh);

}  // namespace tarnvale
