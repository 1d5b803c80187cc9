// Small routines of the stacking-faults engine: the banner, the reciprocal metric of the layer
// cell, atom positions as phases, the per-rod atom phases, and a few helpers.
#pragma once

#include <ostream>
#include <string_view>

#include "engine_state.h"

namespace stavel {

// The program's banner, on the stream or (without one) on the screen.
void Write_Faults_Banner(std::ostream* out = nullptr);

// a0, b0, c0, d0 and the root products from the layer cell: 1/d^2 = a0 h^2 + b0 k^2 + c0 l^2 + d0 h k.
void Set_Reciprocal_Metrics();

// Multiplies x, y, z of every atom of every distinct layer by 2 pi (once per run).
void Scale_Atom_Positions();

// atom_hk_phase = h x + k y for every atom of every distinct layer.
void Set_HK_Phases(int h, int k);

// 1/d^2 at (h, k, l).
inline double Q2_At(int h, int k, double l) {
  return Eng.a0 * h * h + Eng.b0 * k * k + Eng.c0 * l * l + Eng.d0 * h * k;
}

// First rise of the spectrum above its third point; sets theta to (i - 1) d_theta.
bool Find_First_Rise(double& theta);

// The two screen lines that announce a written spectrum.
void Report_Spectrum_Written(std::string_view name);

// With a = 0 the first non-zero b becomes the reference a; otherwise whether b/a is within
// 0.001 (relative) of a whole number. b = 0 gives ok false.
bool Is_Integer_Multiple(double& a, double b, bool& ok);

// The fractional part of x in [0, 1); values within 1e-5 below 1 give 0.
double Wrap_Unit_Fraction(double x);

// Lists the atom types of the scattering-factor file (sfc_path) on the screen.
void ATOMS();

// Characters of the text before its first blank (all of it when it has none).
int Get_Word_Length(std::string_view text);

}  // namespace stavel
