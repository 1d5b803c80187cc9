// Radial side of the spherical-harmonics module: the Fourier-Bessel integral of a Slater-type
// radial function and the spherical Bessel functions j_0 .. j_n with their derivatives.
#pragma once

#include <span>

namespace quellix::harmonics {

// S(n, l; alpha, k) = integral_0^inf r^(n+2) exp(-alpha r) j_l(k r) dr in closed form (single
// precision), carried upward in the power of r; 0 outside n >= -1, 0 <= l <= n + 1, and 0
// when alpha^2 + k^2 is not positive.
float Integral_Slater_Bessel(int n, int l, float alpha, float k);
// The same integral carried in double precision, for sums whose terms cancel.
double Integral_Slater_Bessel_Dp(int n, int l, double alpha, double k);

// sj[k] = j_k(x) and dj[k] = j_k'(x) for k = 0..nm, nm <= n the highest order computed: orders
// whose values lie below about 1e-200 are left out, as are orders beyond the room of the two
// arrays; entries above nm are not touched. Backward recurrence scaled to the closed forms of
// j_0 and j_1. For n < 0 only nm = n is set.
void Get_Spherical_Bessel_Functions(int n, double x, int& nm, std::span<double> sj, std::span<double> dj);

// 0.5 log10(6.28 n) - n log10(1.36 x / n): about minus the decimal exponent of j_n(x), for
// n >= 1 and x > 0 (x is used as passed).
double Bessel_Envelope_Exponent(int n, double x);

// An order at which j_n(|x|) has fallen to about 10^(-mp).
int Start_Order_For_Magnitude(double x, int mp);

// A starting order for the backward recurrence that gives the orders up to n to mp digits.
int Start_Order_For_Precision(double x, int n, int mp);

}  // namespace quellix::harmonics
