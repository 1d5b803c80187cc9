// Debye functions D_n(x) = (n / x^n) * integral_0^x t^n / (e^t - 1) dt of the Debye model of
// lattice vibrations: Chebyshev and asymptotic expansions for the orders 1 to 4, and an
// evaluation for any order on |x| <= 2 pi.
//
// Failures set Math_Error_Flag and Math_Error_Message and return 0; a successful call leaves
// an earlier error in place.
#pragma once

#include <span>

namespace quellix::math {

// D_n(x) for n >= 1: DEBYE1..DEBYE4 for orders 1 to 4 and x >= 0, Debye_Series otherwise.
// Refuses n <= 0, x < -2 pi, and x > 2 pi for orders of 5 or more. The single-precision
// member also refuses a value beyond the single-precision range.
float DEBYEN(int n, float x);
double DEBYEN(int n, double x);

// D_1 .. D_4 for x >= 0: Chebyshev series on [0, 4], asymptotic forms beyond (ACM Algorithm
// 757). A negative argument is refused.
double DEBYE1(double x);
double DEBYE2(double x);
double DEBYE3(double x);
double DEBYE4(double x);

// D_n(x) for n >= 1 and |x| <= 2 pi: the 12-term Bernoulli power series
// 1 - n x/(2n+2) + n sum_k B_2k x^2k/((n+2k)(2k)!) where it holds to double precision
// (|x| <= 1.5), and beyond, where that truncated series drifts (it turns negative near 2 pi),
// Gauss-Legendre quadrature of the defining integral, negative arguments through
// D_n(-x) = D_n(x) + n x/(n+1).
double Debye_Series(int n, double x);

// sum' a_i T_i(t), i = 0..n, first term halved, for -1 <= t <= 1 (Clenshaw's recurrence, and
// Reinsch's modified forms near t = +-1). n is limited to the coefficients given; n < 0 gives 0.
double Evaluate_Chebyshev_Series(int n, std::span<const double> a, double t);

}  // namespace quellix::math
