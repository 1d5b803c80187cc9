// Time-of-flight peak shapes: the complementary error function, the scaled complex exponential
// integral, and back-to-back exponentials convolved with a Gaussian or a pseudo-Voigt.
//
// Units: time of flight and its offsets in microseconds, decay rates in inverse microseconds,
// the Gaussian variance in square microseconds, the FWHM in microseconds. Arguments and results
// are single precision; the arithmetic inside is double.
#pragma once

#include <complex>

namespace quellix::profiles {

// Derivatives of one time-of-flight peak value. A routine writes only the fields of the
// parameters it has; the others keep their contents.
struct TOF_Profile_Derivatives_Type {
  float alpha = 0.0f;  // rising-exponential rate
  float beta = 0.0f;   // decaying-exponential rate
  float dt = 0.0f;     // offset t - t0 of the point from the peak (minus the peak-position derivative)
  float sigma = 0.0f;  // Gaussian variance
  float gamma = 0.0f;  // FWHM
  float eta = 0.0f;    // pseudo-Voigt mixing
  float kappa = 0.0f;  // moderator parameter
};

// When true the pseudo-Voigt time-of-flight profiles add their Lorentzian part; when false they
// are Gaussian and ignore eta. The refinement sets it per reflection.
inline bool TOF_Lorentzian_Component = false;

// erfc(x) by a Chebyshev-fitted exponential (fractional error below 1.2e-7).
float Compute_Erfc(float x);
double Compute_Erfc_dp(double x);
// d erfc / dx = -2/sqrt(pi) exp(-x^2).
float Compute_Erfc_Derivative(float x);
double Compute_Erfc_Derivative_dp(double x);

// exp(u) f, with exp(u) applied as factors exp(u/n) that cannot overflow (n about u / 333).
double Split_Exponential_Product(double u, double f);
// exp(u) erfc(y) and exp(u) erfc'(y) by that split product; where erfc(y) (or erfc'(y)) falls
// below 1e-280, from y about 25.3, towards the end of the range of a double, as exp(u - y^2)
// times the scaled function exp(y^2) erfc(y) (exact to rounding there), so that the product
// stays finite wherever it is.
double Exp_Times_Erfc(double u, double y);
double Exp_Times_Erfc_Derivative(double u, double y);

// S(z) = exp(z) E1(z) on the principal branch (1.0e300 at z = 0).
std::complex<double> Calc_Scaled_Exponential_Integral(std::complex<double> z);

// Back-to-back exponentials (rates alpha before, beta after the peak) convolved with a Gaussian
// of variance sigma, at the offset dt. Derivative fields: alpha, beta, dt, sigma, gamma.
void Calc_BackToBack_Gauss_Profile(float dt, float alpha, float beta, float sigma, float& value,
                                   TOF_Profile_Derivatives_Type* derivatives = nullptr);

// Back-to-back exponentials convolved with a pseudo-Voigt of FWHM gamma and mixing eta.
// Derivative fields: alpha, beta, dt, sigma, gamma, eta.
void Calc_BackToBack_PV_Profile(float dt, float alpha, float beta, float gamma, float eta, float& value,
                                TOF_Profile_Derivatives_Type* derivatives = nullptr);

}  // namespace quellix::profiles
