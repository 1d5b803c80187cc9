// Intensity of the layer stack at a point of reciprocal space: the per-rod stacking factors,
// the layer form factors, the stacking matrix at l, the average wavefunctions of infinite and
// finite crystals, and the intensity sums of a recursive stacking and of an explicit sequence.
#pragma once

#include "engine_state.h"

namespace stavel {

// stack_mat_hk, hk_pair_phase and fw_hk_factor for the rod (h, k).
void Set_HK_Stacking_Factors(int h, int k);

// Form factor f[i] of every layer type i = 1..n_layers at 1/d^2 = s2 and l (atom_hk_phase set).
void Calc_Layer_Form_Factors(Complex* f, double s2, double l);

// stack_mat at (h, k, l) from stack_mat_hk.
void Calc_Stacking_Matrix(int h, int k, double l);

// Solves (T - I) psi = b in place (psi enters as b); false with the singular-matrix lines.
bool GET_S(const Complex* f, Complex* psi, int h, int k, double l);

// psi = sum_{p=0}^{N-1} (1 - p/N) T^p f for a crystal of N = l_cnt layers.
bool GET_S2(const Complex* f, Complex* psi, int h, int k, double l);

// Intensity per layer of a recursive stacking and of the explicit sequence.
double INTENS(const Complex* f, int h, int k, double l, bool& ok);
double INTEN2(const Complex* f, int h, int k, double l, bool& ok);

// Intensity at (h, k, l), the rod prepared here, with the X-ray polarisation factor.
double PNTINT(int h, int k, double l, bool& ok);

}  // namespace stavel
