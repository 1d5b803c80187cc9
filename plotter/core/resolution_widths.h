// The Gaussian and Lorentzian widths behind a fitted pseudo-Voigt's FWHM H and mixing eta (the
// relations of Thompson, Cox and Hastings), found by Brent's root search, for the lines of the
// resolution list "_pf.irf".
#pragma once

#include <functional>
#include <string>

namespace vistrell {

// Brent's method in single precision on [x1, x2] to tolerance t (at most 100 iterations);
// `bracketed` is false when f(x1) and f(x2) have the same sign (the search runs either way).
float Find_Root_Brent(const std::function<float(float)>& f, float x1, float x2, float t, bool& bracketed);

// The fixed inputs of the two residuals, set before each search.
struct Width_Split_Inputs {
  float eta = 0.0f;  // mixing of the peak
  float h = 0.0f;    // its FWHM
  float hl = 0.0f;   // its Lorentzian width, once found
};
Width_Split_Inputs& Width_Split();

// eta - (1.36603 q - 0.47719 q^2 + 0.11116 q^3), q = HL / H.
float Eta_Ratio_Residual(float q);
// H - (HG^5 + 2.69269 HG^4 HL + 2.42843 HG^3 HL^2 + 4.47163 HG^2 HL^3 + 0.07842 HG HL^4 + HL^5)^(1/5).
float Gauss_Width_Residual(float hg);

// One line of the resolution list for the peak at two_theta: "(1X,F12.6,1X,4F12.6)" with 2theta,
// HG, HL, S_L, D_L, or the asterisk form when H < 1e-6, eta > 1 or eta < 1e-6.
std::string Resolution_Line(float two_theta, float h, float eta, float s_l, float d_l);

// Appends the resolution list of a constant-wavelength fit to base + "_pf.irf" (a new file gets
// the two head lines with np as its count): one Resolution_Line per fitted peak with the Kalpha-1
// width and mixing of the model's per-peak tables as the fit's last pass left them. The file
// name, or empty when it cannot be written.
std::string Write_CW_Resolution_List(const std::string& base, int np, float s_l, float d_l);

}  // namespace vistrell
