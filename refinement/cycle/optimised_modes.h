// The calculation modes of constant-wavelength patterns and the routine pairs of the optimised
// modes: the fast nuclear pair of modes 1 and 5 and the pseudo-Voigt pair of modes 10 and above.
// Both pairs share the general pair's body, ring and derivative rows, so a pattern gives the same
// calculated profile and normal equations in every mode; they only leave out what their phases
// cannot need (the general shape selector) and take the one-pass structure factor for plain
// nuclear phases.
#pragma once

#include "base/setup_state.h"
#include "cycle/point_sweep.h"

namespace tarnvale {

enum class CW_Family { General, Fast_Nuclear, Pseudo_Voigt };

// The family that serves constant-wavelength pattern n, from its calculation mode in setup:
// modes 1 and 5 the fast nuclear pair, 10 and above the pseudo-Voigt pair, any other the general
// pair.
CW_Family Pattern_Family(int n, const Setup_State_Type& setup);

// Reflection parameters of the optimised families (contract of Calc_Reflection_Params_CW).
void Calc_Reflection_Params_Opt(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag);
void Calc_Reflection_Params_PV(const Sweep_Records& sweep, int k, int n, int& gauss_flag, int& lorentz_flag);

// Point sums of the optimised families (contract of Calc_Profile_Points_CW).
void Calc_Profile_Points_Opt(const Sweep_Records& sweep, int i, int n, float x, int first, int last);
void Calc_Profile_Points_PV(const Sweep_Records& sweep, int i, int n, float x, int first, int last);

// The shape of the optimised modes at u = (Delta/H)^2 from Profile_Point_State: profile 5 the
// pseudo-Voigt (with its slope), 7 and 12 the asymmetric pseudo-Voigt (with its derivatives);
// any other profile stops the run with " Illegal profile function request".
float Calc_Profile_Function_Opt(int n, int nprof, float u);

}  // namespace tarnvale
