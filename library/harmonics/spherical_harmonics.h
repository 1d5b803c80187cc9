// Associated Legendre functions and normalised real spherical harmonics, in single precision.
//
// Conventions: P_l^m(x) carries the Condon-Shortley phase, P_m^m(x) = (-1)^m (2m-1)!! (1-x^2)^(m/2),
// as scipy.special.lpmv does. The real harmonics are
//   Y_lm^c = N(l,m) P_l^m(cos theta) cos(m phi),  Y_lm^s = N(l,m) P_l^m(cos theta) sin(m phi),
// N(l,0) = sqrt((2l+1)/(4 pi)), N(l,m) = sqrt((2l+1)/(2 pi) (l-m)!/(l+m)!) for m >= 1, each
// normalised to 1 over the unit sphere; so Y_lm^c = sqrt(2) Re Y_l^m and Y_lm^s = sqrt(2) Im Y_l^m
// of the complex harmonics with the same phase, and Y_11^c = -sqrt(3/(4 pi)) sin theta cos phi.
// The parity selector p picks the cosine part (p > 0) or the sine part (p <= 0). Orders and
// indices out of range give 0; nothing here reports an error.
#pragma once

#include <array>

#include "math/small_types.h"

namespace quellix::harmonics {

// Density-normalisation factors L(l, m, part), l and m 0 to 10: d = L * Y has integral |d| over
// the sphere 2 (1 for l = 0). Indexed [l][m][part], part 0 the cosine part (and m = 0), part 1
// the sine part; entries with m > l and the sine part of m = 0 hold 0.
using Density_Norm_Table = std::array<std::array<std::array<double, 2>, 11>, 11>;
extern const Density_Norm_Table Harmonic_Density_Norm_Table;

// P_l^m(x) for 0 <= m <= l and |x| <= 1 by the upward recurrence in l; 0 outside.
float Get_Assoc_Legendre(int l, int m, float x);

// Y_lm^c (p > 0) or Y_lm^s (p <= 0) of the direction of v (any length; 0 when |v|^2 <= 1e-5,
// except Y_00 = 0.28209478 for every v).
float Get_Real_Spherical_Harmonic(int l, int m, int p, const Vec3f& v);

// The same harmonic at polar angle theta (from z) and azimuth phi (from x towards y), degrees.
float Get_Real_Spherical_Harmonic_Angles(int l, int m, int p, float theta, float phi);

// L(l, m, part) * Get_Real_Spherical_Harmonic(l, m, p, v); 0 for l or m outside 0..10 or m > l.
float Get_Harmonic_Density_Norm(int l, int m, int p, const Vec3f& v);

}  // namespace quellix::harmonics
