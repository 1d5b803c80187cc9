// Radial integrals <j_L>(Q) of Slater-type and hydrogen-like functions, with their derivatives
// with respect to the exponent or the effective charge. Factorials are taken in floating point,
// so principal numbers beyond the 32-bit factorials (n + l > 12, 2n + 2 > 12) keep finite values.
#include <algorithm>
#include <cmath>

#include "harmonics/radial_integrals.h"
#include "math/bessel_and_error_functions.h"
#include "sfac/magnetic_form_factors.h"
#include "base/screen_messages.h"

namespace tarnvale {

using quellix::math::Factorial_Real_Dp;

namespace {

// Reduces each radial density to powers of r times an exponential and hands the terms to Isb,
// which stands for the integral over r of r^(n+2) exp(-a r) j_l(q r). Raising n by one gives minus
// the derivative with respect to a, so derivatives come from one more Isb call at the next power,
// with no numerical step. The output spans are cleared before they are filled, so orders that are
// not computed read zero.
double Isb(int n, int l, double a, float q) { return quellix::harmonics::Integral_Slater_Bessel_Dp(n, l, a, q); }

}  // namespace

// The squared Laguerre polynomial is multiplied out and its terms collected by their power K of v
// r. For n = 3, l = 2 only K = 0 remains: sk = 1/(5! 5!) and C = 5!/6 = 20, so sk C = 1/720, which
// cancels the 6! of the radial integral at q = 0 and gives <j_0> = 1.
void Radial_Bessel_Integral(int n, int l, int lmax, float zeff, float q, std::span<float> jl, std::span<float> djl) {
  std::fill(jl.begin(), jl.end(), 0.0f);
  std::fill(djl.begin(), djl.end(), 0.0f);
  const double v = 2.0 * zeff / (n * static_cast<double>(Bohr_Radius));
  if (l >= n) Show_Stop_Warning(" Invalid n in hydrogen-like radial function", 1);
  if (!(v > 0.0)) Show_Stop_Warning("Zeff smaller or equal zero in hydrogen-like radial function", 1);
  const int nr = n - l - 1;  // degree of the Laguerre polynomial
  // Only even L are computed: lmax = 4 gives three orders (0, 2, 4), or fewer when either span is
  // shorter.
  const int orders = std::min<int>(lmax / 2 + 1, static_cast<int>(std::min(jl.size(), djl.size())));
  double sum[8] = {}, dsum[8] = {};
  for (int K = 0; K <= 2 * nr; ++K) {
    double sk = 0.0;
    // These bounds keep both m1 and m2 = K - m1 within 0..nr, so no factorial below gets a
    // negative argument.
    for (int m1 = std::max(0, K - nr); m1 <= std::min(K, nr); ++m1) {
      const int m2 = K - m1;
      sk += 1.0 / (Factorial_Real_Dp(m1) * Factorial_Real_Dp(m2) * Factorial_Real_Dp(2 * l + 1 + m1) *
                   Factorial_Real_Dp(2 * l + 1 + m2) * Factorial_Real_Dp(nr - m1) * Factorial_Real_Dp(nr - m2));
    }
    if (K % 2 == 1) sk = -sk;
    const int N = 2 * l + K;
    const double vn2 = std::pow(v, N + 2), vn3 = vn2 * v;
    for (int i = 0; i < orders && i < 8; ++i) {
      const double I0 = Isb(N, 2 * i, v, q), I1 = Isb(N + 1, 2 * i, v, q);
      sum[i] += sk * vn3 * I0;
      // Product rule in v: the first term differentiates v^(N+3), the second the exponential,
      // which brings down -r.
      dsum[i] += sk * ((N + 3) * vn2 * I0 - vn3 * I1);
    }
  }
  const double C = Factorial_Real_Dp(n + l) * Factorial_Real_Dp(nr) / (2.0 * n);
  const double dv = 2.0 / (n * static_cast<double>(Bohr_Radius));
  for (int i = 0; i < orders && i < 8; ++i) {
    jl[i] = static_cast<float>(sum[i] * C);
    djl[i] = static_cast<float>(dsum[i] * C * dv);
  }
}

void Calc_Slater_Radial_Integrals_Array(int n, int lmax, float zeta, float q, std::span<float> jl,
                                        std::span<float> djl) {
  std::fill(jl.begin(), jl.end(), 0.0f);
  std::fill(djl.begin(), djl.end(), 0.0f);
  const double z = zeta;
  // The normalisation of r^(2n) exp(-2 zeta r) with the volume factor r^2; this s2 is not a
  // scattering variable.
  const double s2 = std::pow(2.0 * z, 2 * n + 3) / Factorial_Real_Dp(2 * n + 2);
  const int orders = std::min<int>(lmax / 2 + 1, static_cast<int>(std::min(jl.size(), djl.size())));
  for (int i = 0; i < orders; ++i) {
    const double j = s2 * Isb(2 * n, 2 * i, 2.0 * z, q);
    jl[i] = static_cast<float>(j);
    // d/dzeta: the normalisation gives (2n + 3)/zeta, the exponential -2 r.
    djl[i] = z != 0.0 ? static_cast<float>((2 * n + 3) / z * j - 2.0 * s2 * Isb(2 * n + 1, 2 * i, 2.0 * z, q)) : 0.0f;
  }
}

void Calc_Slater_Radial_Integrals(int n, int lmax, float zeta, float q, std::array<float, 2>& jl,
                                  std::array<float, 2>& djl) {
  // The fixed arrays hold L = 0 and 2 only, hence the cap on lmax.
  Calc_Slater_Radial_Integrals_Array(n, std::min(lmax, 2), zeta, q, jl, djl);
}

// Only L = 1 is integrated. The s polynomial has degree n - 1 and the p polynomial n - 2, so v = i
// + j ends at 2n - 3.
void Calc_Hydrogen_SP_Cross_Integral(int n, float zp, float zs, float q, std::span<float> j1, std::span<float> dj1) {
  std::fill(j1.begin(), j1.end(), 0.0f);
  std::fill(dj1.begin(), dj1.end(), 0.0f);
  if (n < 2) Show_Stop_Warning(" Invalid n in hydrogen-like radial function ", 1);
  const double na0 = n * static_cast<double>(Bohr_Radius);
  const double as = zs / na0, ap = zp / na0;
  if (!(as > 0.0) || !(ap > 0.0)) Show_Stop_Warning("Zeff smaller or equal zero in hydrogen-like radial function", 1);
  double value = 0.0, dp = 0.0, ds = 0.0;
  for (int v = 0; v <= 2 * n - 3; ++v)
    for (int i = std::max(0, v - (n - 2)); i <= std::min(v, n - 1); ++i) {
      const int j = v - i;
      const double c =
          std::pow(-2.0, v) / (Factorial_Real_Dp(i) * Factorial_Real_Dp(i + 1) * Factorial_Real_Dp(n - 1 - i) *
                               Factorial_Real_Dp(j) * Factorial_Real_Dp(j + 3) * Factorial_Real_Dp(n - 2 - j));
      const double ps = std::pow(as, 1.5 + i), pp = std::pow(ap, 2.5 + j);
      const double T = c * ps * pp;
      const double I1 = Isb(v + 1, 1, as + ap, q), I2 = Isb(v + 2, 1, as + ap, q);
      value += T * I1;
      // ap enters through its own power and through the common exponent as + ap; the second part
      // is the -T I2 term.
      dp += c * (2.5 + j) * std::pow(ap, 1.5 + j) * ps * I1 - T * I2;
      ds += c * (1.5 + i) * std::pow(as, 0.5 + i) * pp * I1 - T * I2;
    }
  const double U =
      8.0 *
      std::sqrt(Factorial_Real_Dp(n + 1) * Factorial_Real_Dp(n) * Factorial_Real_Dp(n - 1) * Factorial_Real_Dp(n - 2)) /
      n;
  if (!j1.empty()) j1[0] = static_cast<float>(value * U);
  // Entry 0 is the derivative by zp and entry 1 by zs; dividing by na0 converts from the exponents
  // to the charges.
  if (dj1.size() >= 1) dj1[0] = static_cast<float>(dp * U / na0);
  if (dj1.size() >= 2) dj1[1] = static_cast<float>(ds * U / na0);
}

}  // namespace tarnvale
