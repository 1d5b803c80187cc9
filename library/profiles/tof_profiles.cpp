// Time-of-flight peak shapes: erfc, the scaled exponential integral, back-to-back exponentials.
#include "profiles/tof_profiles.h"

#include <algorithm>
#include <cmath>

namespace quellix::profiles {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Two_Over_Pi = 2.0 / Pi;
constexpr double Two_Over_Sqrt_Pi = 1.128379167096;  // erfc'(y) = -2/sqrt(pi) exp(-y^2), as the fit takes it
constexpr double One_Over_Sqrt_Pi = 0.56418958354775628;

// Where erfc(y) falls below 1e-280 (from y = 25.3, or |y| = 25.4 for its derivative), towards
// the least normal double and 0, exp(u) erfc(y) is formed as exp(u - y^2) times the scaled
// function exp(y^2) erfc(y): a peak whose decay (or rise) constant times the Gaussian width
// passes about 36 stays finite and keeps its area. Above it the product is formed as it always
// was, and gives the same bits.
constexpr double Least_Split_Factor = 1.0e-280;

// exp(y^2) erfc(y) for y >= 25 by its asymptotic series
// 1/(y sqrt(pi)) sum_k (-1)^k (2k-1)!! / (2y^2)^k, to k = 6: the next term is below 3e-17 of
// the sum there. It is exact to rounding, so that the derivative terms y A + A'/2, which
// cancel to 1/(2 y^2) of their size, keep their digits.
double scaled_erfc_tail(double y) {
  const double r = 0.5 / (y * y);
  const double s = 1.0 - r * (1.0 - 3.0 * r * (1.0 - 5.0 * r * (1.0 - 7.0 * r * (1.0 - 9.0 * r * (1.0 - 11.0 * r)))));
  return s * One_Over_Sqrt_Pi / y;
}

// exp(g) for the exponent g = u - y^2 of the scaled forms; an exponent that is no number
// (both terms infinite) gives 0, as the underflowed erfc did.
double scaled_exponential(double u, double y) {
  const double g = u - y * y;
  return g > -746.0 ? std::exp(g) : 0.0;
}

// The scaled forms, apart from the common path of the profiles' arithmetic.
[[gnu::noinline]] double scaled_product(double u, double y) { return scaled_exponential(u, y) * scaled_erfc_tail(y); }
[[gnu::noinline]] double scaled_derivative(double u, double y) { return -Two_Over_Sqrt_Pi * scaled_exponential(u, y); }

// exp(u) f as factors exp(u/n), n the nearest integer to 0.003 u and at least 1; capped so that
// absurd exponents cannot turn the loop into billions of steps (beyond the cap exp(u/n) itself
// overflows to infinity).
double split_product(double u, double f) {
  const double scaled = 0.003 * u;
  const long n = !(scaled < 1.0e6) ? 1000000L : std::max(1L, std::lround(scaled));
  const double e = std::exp(u / static_cast<double>(n));
  double p = f * e;
  for (long i = 1; i < n && p != 0.0 && std::isfinite(p); ++i) p *= e;
  return p;
}

// sigma = gamma^2 / (8 ln 2); d sigma / d gamma = gamma / (4 ln 2).
constexpr double Sigma_Per_Gamma2 = 0.18033688011112042;
constexpr double Dsigma_Dgamma_Per_Gamma = 0.36067376022224085;

// Gaussian terms of a back-to-back peak: A = exp(u) erfc(y) for the rising side and
// B = exp(v) erfc(z) for the decaying side, with the normalisation N.
struct BackToBack_Terms {
  double u, v, w, y, z, N, A, B;
};

BackToBack_Terms back_to_back_terms(double dt, double alpha, double beta, double sigma) {
  BackToBack_Terms t{};
  t.u = 0.5 * alpha * (alpha * sigma + 2.0 * dt);
  t.v = 0.5 * beta * (beta * sigma - 2.0 * dt);
  t.w = std::sqrt(2.0 * sigma);
  t.y = (alpha * sigma + dt) / t.w;
  t.z = (beta * sigma - dt) / t.w;
  t.N = alpha * beta / (2.0 * (alpha + beta));
  t.A = Exp_Times_Erfc(t.u, t.y);
  t.B = Exp_Times_Erfc(t.v, t.z);
  return t;
}

// Derivatives of the Gaussian back-to-back value V = N (A + B) by dt, alpha, beta and sigma.
struct Gauss_Parts {
  double dt, alpha, beta, sigma;
};

Gauss_Parts gauss_parts(const BackToBack_Terms& t, double V, double dt, double alpha, double beta, double sigma) {
  const double Ad = Exp_Times_Erfc_Derivative(t.u, t.y);
  const double Bd = Exp_Times_Erfc_Derivative(t.v, t.z);
  const double w3 = t.w * t.w * t.w;
  Gauss_Parts g{};
  g.dt = t.N * (alpha * t.A - beta * t.B + (Ad - Bd) / t.w);
  // dN/dalpha = 2 N^2 / alpha^2, hence the 2V / alpha^2 terms.
  g.alpha = t.N * (2.0 * V / (alpha * alpha) + t.w * (t.y * t.A + 0.5 * Ad));
  g.beta = t.N * (2.0 * V / (beta * beta) + t.w * (t.z * t.B + 0.5 * Bd));
  g.sigma = 0.5 * t.N *
            (alpha * alpha * t.A + beta * beta * t.B + Ad * 2.0 * (alpha * sigma - dt) / w3 +
             Bd * 2.0 * (beta * sigma + dt) / w3);
  return g;
}

}  // namespace

float Compute_Erfc(float x) {
  const float z = std::fabs(x);
  const float t = 1.0f / (1.0f + 0.5f * z);
  const float r =
      t *
      std::exp(
          -z * z - 1.26551223f +
          t * (1.00002368f +
               t * (0.37409196f +
                    t * (0.09678418f +
                         t * (-0.18628806f +
                              t * (0.27886807f +
                                   t * (-1.13520398f + t * (1.48851587f + t * (-0.82215223f + t * 0.17087277f)))))))));
  return x >= 0.0f ? r : 2.0f - r;
}

double Compute_Erfc_dp(double x) {
  const double z = std::fabs(x);
  const double t = 1.0 / (1.0 + 0.5 * z);
  const double r =
      t *
      std::exp(-z * z - 1.26551223 +
               t * (1.00002368 +
                    t * (0.37409196 +
                         t * (0.09678418 +
                              t * (-0.18628806 +
                                   t * (0.27886807 +
                                        t * (-1.13520398 + t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
  return x >= 0.0 ? r : 2.0 - r;
}

float Compute_Erfc_Derivative(float x) { return -1.1283792f * std::exp(-x * x); }

double Compute_Erfc_Derivative_dp(double x) { return -1.128379167096 * std::exp(-x * x); }

double Split_Exponential_Product(double u, double f) {
  if (f == 0.0) return 0.0;  // an underflowed erfc stays 0, whatever exp(u) would be
  return split_product(u, f);
}

double Exp_Times_Erfc(double u, double y) {
  const double f = Compute_Erfc_dp(y);
  if (f < Least_Split_Factor) [[unlikely]]
    return scaled_product(u, y);
  return split_product(u, f);
}

double Exp_Times_Erfc_Derivative(double u, double y) {
  const double f = Compute_Erfc_Derivative_dp(y);
  if (f > -Least_Split_Factor) [[unlikely]]
    return scaled_derivative(u, y);
  return split_product(u, f);
}

std::complex<double> Calc_Scaled_Exponential_Integral(std::complex<double> z) {
  const double r = std::abs(z);
  if (!(r > 0.0)) return {1.0e300, 0.0};
  if (r <= 10.0 || (z.real() <= 0.0 && r < 20.0)) {
    // E1(z) = -gamma - ln z - sum_k (-z)^k / (k k!), written as z times a series in term ratios.
    std::complex<double> sum = 1.0, term = 1.0;
    for (int k = 1; k <= 150; ++k) {
      const double k1 = k + 1.0;
      term = -term * static_cast<double>(k) * z / (k1 * k1);
      sum += term;
      // |term| <= 1e-15 |sum|, compared in squares to spare the square roots.
      if (std::norm(sum) * 1.0e-30 >= std::norm(term)) break;
    }
    return std::exp(z) * (-0.5772156649015328 - std::log(z) + z * sum);
  }
  // Continued fraction exp(z) E1(z) = 1/(z + 1 - 1/(z + 3 - 4/(z + 5 - 9/(z + 7 - ...)))), the
  // even part of 1/(z + 1/(1 + 1/(z + 2/(1 + ...)))), evaluated forward (modified Lentz) until a
  // level changes it by less than 1e-15: a few tens of levels for large |z|, more near the
  // negative real axis.
  std::complex<double> b = z + 1.0, c = 1.0e300, d = 1.0 / b, s = d;
  for (int k = 1; k <= 1000; ++k) {
    const double a = -static_cast<double>(k) * static_cast<double>(k);
    b += 2.0;
    d = 1.0 / (a * d + b);
    c = b + a / c;
    const std::complex<double> step = c * d;
    s *= step;
    if (std::norm(step - 1.0) < 1.0e-30) break;
  }
  // On the negative real axis the fraction gives the mean of the two sides of the cut; the
  // principal branch lies just above it.
  if (z.real() <= 0.0 && std::fabs(z.imag()) <= 1.0e-9) s -= std::complex<double>(0.0, Pi) * std::exp(z);
  return s;
}

void Calc_BackToBack_Gauss_Profile(float dt, float alpha, float beta, float sigma, float& value,
                                   TOF_Profile_Derivatives_Type* derivatives) {
  const double t = dt, a = alpha, b = beta, s = sigma;
  const BackToBack_Terms terms = back_to_back_terms(t, a, b, s);
  const double V = terms.N * (terms.A + terms.B);
  value = static_cast<float>(V);
  if (!derivatives) return;
  if (V > 1.0e-30) {
    const Gauss_Parts g = gauss_parts(terms, V, t, a, b, s);
    derivatives->dt = static_cast<float>(g.dt);
    derivatives->alpha = static_cast<float>(g.alpha);
    derivatives->beta = static_cast<float>(g.beta);
    derivatives->sigma = static_cast<float>(g.sigma);
    derivatives->gamma = static_cast<float>(2.0 * g.sigma * std::sqrt(Sigma_Per_Gamma2 * s));
  } else {
    derivatives->dt = derivatives->alpha = derivatives->beta = 0.0f;
    derivatives->sigma = derivatives->gamma = 0.0f;
  }
}

void Calc_BackToBack_PV_Profile(float dt, float alpha, float beta, float gamma, float eta, float& value,
                                TOF_Profile_Derivatives_Type* derivatives) {
  const double t = dt, a = alpha, b = beta, g = gamma, e = eta;
  const double s = Sigma_Per_Gamma2 * g * g;
  const BackToBack_Terms terms = back_to_back_terms(t, a, b, s);
  const double G = terms.N * (terms.A + terms.B);

  // Lorentzian part: the exponentials convolved with a Lorentzian are -(2/pi) Im S of
  // complex arguments whose imaginary parts carry the half width.
  const bool lorentzian = TOF_Lorentzian_Component;
  std::complex<double> Sp, Sq;
  double L = 0.0;
  if (lorentzian) {
    Sp = Calc_Scaled_Exponential_Integral({a * t, 0.5 * a * g});
    Sq = Calc_Scaled_Exponential_Integral({-b * t, 0.5 * b * g});
    L = terms.N * (-Two_Over_Pi) * (Sp.imag() + Sq.imag());
    value = static_cast<float>((1.0 - e) * G + e * L);
  } else {
    value = static_cast<float>(G);
  }
  if (!derivatives) return;

  Gauss_Parts gp{0.0, 0.0, 0.0, 0.0};
  double g_gamma = 0.0;
  if (G > 1.0e-30) {
    gp = gauss_parts(terms, G, t, a, b, s);
    g_gamma = Dsigma_Dgamma_Per_Gamma * g * gp.sigma;
  }
  double d_dt = gp.dt, d_alpha = gp.alpha, d_beta = gp.beta, d_gamma = g_gamma, d_eta = 0.0;
  if (lorentzian) {
    const double wp = -Two_Over_Pi * Sp.imag(), wq = -Two_Over_Pi * Sq.imag();
    const double rp = -Two_Over_Pi * Sp.real(), rq = -Two_Over_Pi * Sq.real();
    const double N = terms.N;
    const double l_dt = N * (a * wp - b * wq);
    const double l_alpha = N * (2.0 * L / (a * a) + t * wp + 0.5 * g * rp);
    const double l_beta = N * (2.0 * L / (b * b) - t * wq + 0.5 * g * rq);
    const double l_gamma = 0.5 * N * (a * rp + b * rq);
    d_dt = (1.0 - e) * d_dt + e * l_dt;
    d_alpha = (1.0 - e) * d_alpha + e * l_alpha;
    d_beta = (1.0 - e) * d_beta + e * l_beta;
    d_gamma = (1.0 - e) * d_gamma + e * l_gamma;
    d_eta = L - G;
  }
  derivatives->dt = static_cast<float>(d_dt);
  derivatives->alpha = static_cast<float>(d_alpha);
  derivatives->beta = static_cast<float>(d_beta);
  derivatives->gamma = static_cast<float>(d_gamma);
  derivatives->eta = static_cast<float>(d_eta);
  derivatives->sigma = static_cast<float>(d_gamma / (Dsigma_Dgamma_Per_Gamma * g));
}

}  // namespace quellix::profiles
