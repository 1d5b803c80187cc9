// Elementary peak shapes of powder diffraction, each evaluated at one abscissa x (the distance
// from the peak position, in the unit of the widths) for a small array of shape parameters.
//
// Every shape integrates to 1 over the real line. Each exists as a value function and as a
// routine that returns the value and, when a derivative array is passed, the exact partial
// derivatives: first with respect to x, then with respect to each parameter in order.
//
//   shape                        parameters            derivative entries
//   Gaussian_Profile             H (FWHM)              2
//   Lorentzian_Profile           H                     2
//   Pseudo_Voigt_Profile         H, eta                3
//   TCH_Pseudo_Voigt_Profile     HG, HL                3
//   Split_Pseudo_Voigt_Profile   H1, H2, eta1, eta2    5
//   Hat_Profile                  H (width)             2
//   Exponential_Profile          alpha                 2
//   Back_To_Back_Exp_Profile     alpha, beta           3
//   Ikeda_Carpenter_Profile      alpha, beta, R        4
//
// The parameters are not checked: callers pass positive widths and rates. The Ikeda-Carpenter
// shape stays finite and continuous as alpha approaches beta.
#pragma once

#include <span>

namespace quellix::profiles {

inline constexpr float Gaussian_Norm = 0.93943727f;     // 2 sqrt(ln 2 / pi)
inline constexpr float Gaussian_Exponent = 2.7725887f;  // 4 ln 2
inline constexpr float Lorentzian_Norm = 0.63661975f;   // 2 / pi
inline constexpr float Gaussian_Half_Area = 2.128934f;  // 2 x 1.064467
inline constexpr float Lorentzian_Excess = 1.0126586f;  // pi - 2.128934

float Gaussian_Profile(float x, std::span<const float> par);
float Lorentzian_Profile(float x, std::span<const float> par);
float Pseudo_Voigt_Profile(float x, std::span<const float> par);
float TCH_Pseudo_Voigt_Profile(float x, std::span<const float> par);
float Split_Pseudo_Voigt_Profile(float x, std::span<const float> par);
float Hat_Profile(float x, std::span<const float> par);
float Exponential_Profile(float x, std::span<const float> par);
float Back_To_Back_Exp_Profile(float x, std::span<const float> par);
float Ikeda_Carpenter_Profile(float x, std::span<const float> par);

// The derivative array, when not empty, must hold the entries counted above.
void Gaussian_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
void Lorentzian_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
void Pseudo_Voigt_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
void TCH_Pseudo_Voigt_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
void Split_Pseudo_Voigt_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
void Hat_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
void Exponential_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
void Back_To_Back_Exp_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar = {});
void Ikeda_Carpenter_Profile_Der(float x, std::span<const float> par, float& value, std::span<float> dpar = {});

// Full width and mixing parameter of the Thompson-Cox-Hastings pseudo-Voigt for the Gaussian
// and Lorentzian widths HG and HL (eta is kept at or above 1.0e-6).
void TCH_Width_And_Eta(float hg, float hl, float& h, float& eta);

}  // namespace quellix::profiles
