// Bessel functions of the first kind of integer order, the error function and factorials.
#pragma once

namespace quellix::math {

// J0(x) and J1(x) by rational approximations below 8 and the asymptotic form above.
float Bessel_J0(float x);
float Bessel_J1(float x);
// Jn(x): upward recurrence from J0 and J1 when |x| > n, Miller's downward recurrence
// otherwise; below the range where the downward recurrence stays finite, the leading terms
// of the power series. A negative order gives (-1)^n J|n|(x).
float Bessel_Jn(int n, float x);

// erf(x) by rational approximations over four ranges of |x|; exactly +-1 from |x| = 5.8 on.
float Compute_Erf(float x);

// n! as a 32-bit integer (0 when n > 12, beyond the range; 1 for n <= 0).
int Factorial_Integer(int n);
// n! in single and double precision (1 for n <= 0; large n overflow to infinity).
float Factorial_Real(int n);
double Factorial_Real_Dp(int n);

}  // namespace quellix::math
