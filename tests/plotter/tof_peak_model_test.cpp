// The time-of-flight peak model: derivatives against central differences, the Lorentzian switch,
// rates that are not positive, and a simulated peak fitted back through the residual callback.
#include <gtest/gtest.h>

#include <cmath>

#include "leastsquares/lm_fits.h"
#include "profiles/tof_profiles.h"
#include "tof_peak_model.h"

using namespace vistrell;

namespace {

// Checks the time-of-flight peak model at single points, then through a least-squares fit.
// TOF_State fills the model object shared through TOF_Fit and returns a matching parameter vector,
// so it has to run before a point is calculated. The derivative test runs once for each shape case
// and compares the model's own derivatives with differences of its values. The last test simulates
// a peak with the same model, stores it as observed data in the shared object and fits it from a
// displaced start.
struct TOF_Case {
  const char* name;
  float eta;
  int eta_code;
  float sigma0;
};

LSQ_State_Vector_Type TOF_State(const TOF_Case& c) {
  TOF_Fit_Model& f = TOF_Fit();
  f.bkg_x = {9000.0f, 10000.0f, 11000.0f};
  f.d2tof = 5000.0f;
  LSQ_State_Vector_Type vs;
  // Six common parameters come first, then the background at the three bkg_x nodes, then six for
  // each peak: position, intensity and the peak's own shifts. Two peaks thus give 9 + 2 * 6 = 21
  // values.
  const float values[] = {0.05f, 0.02f,  20.0f,  30.0f, c.sigma0, c.eta,   100.0f, 120.0f, 90.0f, 10000.0f, 5000.0f,
                          5.0f,  0.002f, 0.001f, 0.0f,  10400.0f, 3000.0f, 0.0f,   0.0f,   0.0f,  0.0f};
  vs.n_par = 21;
  for (int p = 0; p < 21; ++p) {
    vs.value[p] = values[p];
    vs.code[p] = 1;
  }
  // Eta and its two peak shifts share one code, so a code of 0 takes all three out of the
  // derivative checks.
  vs.code[5] = static_cast<std::int16_t>(c.eta_code);
  vs.code[14] = vs.code[20] = static_cast<std::int16_t>(c.eta_code);
  return vs;
}

// The vector is taken by value, so the caller's copy and its derivatives stay as they are.
float TOF_At(LSQ_State_Vector_Type vs, float x) {
  float y = 0.0f;
  Calc_TOF_Profile_Point(1, x, y, vs, false);
  return y;
}

class TOF_Derivatives : public ::testing::TestWithParam<TOF_Case> {};

TEST_P(TOF_Derivatives, EqualCentralDifferences) {
  const TOF_Case& c = GetParam();
  LSQ_State_Vector_Type vs = TOF_State(c);
  for (float x : {9960.0f, 9995.0f, 10003.0f, 10030.0f, 10400.0f, 10420.0f, 10000.0f}) {
    float y = 0.0f;
    Calc_TOF_Profile_Point(1, x, y, vs, true);
    const std::vector<float> analytic(vs.derivative.begin(), vs.derivative.begin() + 21);
    for (int p = 0; p < 21; ++p) {
      if (vs.code[p] == 0) continue;
      const float v = vs.value[p];
      const bool position = p == 9 || p == 15;
      // A step of 1e-3 of the value would be 10 for a position near 10000, wider than the peak's
      // detail, so positions use 0.05. The lower bounds give parameters that are zero a usable
      // step: a shift of 0.002 gets 1e-4, not 2e-6.
      const float h = position ? 0.05f : std::max(1e-3f * std::fabs(v), p == 5 || p == 14 || p == 20 ? 1e-3f : 1e-4f);
      LSQ_State_Vector_Type up = vs, down = vs;
      up.value[p] = v + h;
      down.value[p] = v - h;
      // Dividing by a small step magnifies the rounding of the single-precision values, which the
      // last term of the tolerance covers: for y = 1000 and h = 1e-4 it allows 10.
      const double numeric = (static_cast<double>(TOF_At(up, x)) - TOF_At(down, x)) / (2.0 * h);
      // The variance's dependence on the position is not differentiated: the positions' checks
      // allow for it.
      EXPECT_NEAR(analytic[p], numeric, (position ? 0.05 : 0.02) * std::fabs(numeric) + 1e-3 + 1e-6 * y / h)
          << c.name << " x " << x << " parameter " << p + 1;
    }
  }
}

// In the third case eta is 0 but refined, so its derivative must still be calculated although the
// Lorentzian part adds nothing to the profile.
const TOF_Case tof_cases[] = {
    {"Gaussian", 0.0f, 0, 4.0f},
    {"pseudo-Voigt", 0.3f, 1, 4.0f},
    {"eta refined from zero", 0.0f, 1, 4.0f},
};
INSTANTIATE_TEST_SUITE_P(Cases, TOF_Derivatives, ::testing::ValuesIn(tof_cases), [](const auto& info) {
  // GoogleTest rejects hyphens and blanks in parameter names, so "pseudo-Voigt" becomes
  // "pseudo_Voigt".
  std::string s = info.param.name;
  for (char& ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return s;
});

TEST(TOF_Model, LorentzianSwitchSmallVariancesAndRatesThatAreNotPositive) {
  LSQ_State_Vector_Type vs = TOF_State({"", 0.0f, 0, 4.0f});
  float y = 0.0f;
  Calc_TOF_Profile_Point(1, 10000.0f, y, vs);
  EXPECT_FALSE(quellix::profiles::TOF_Lorentzian_Component);
  // Eta stays 0 here; changing its code alone must turn the switch on.
  vs.code[5] = 1;
  Calc_TOF_Profile_Point(1, 10000.0f, y, vs);
  EXPECT_TRUE(quellix::profiles::TOF_Lorentzian_Component);
  // A variance at or below 1e-4: no derivative by the three coefficients, its shift still one.
  vs = TOF_State({"", 0.0f, 0, 0.0f});
  // TOF_State already set the third coefficient to 0, so the peak's shift of 5 is all that remains
  // of the variance.
  for (int p : {2, 3}) vs.value[p] = 0.0f;
  Calc_TOF_Profile_Point(1, 10001.0f, y, vs, true);
  EXPECT_EQ(vs.derivative[2], 0.0f);
  EXPECT_EQ(vs.derivative[4], 0.0f);
  EXPECT_NE(vs.derivative[11], 0.0f);
  // alpha' = 0 for the first peak: it adds nothing and nothing is non-finite.
  vs = TOF_State({"", 0.0f, 0, 4.0f});
  // The common rate is 0.05, so this shift brings the first peak's rate to exactly 0.
  vs.value[12] = -0.05f;
  Calc_TOF_Profile_Point(1, 10000.0f, y, vs, true);
  EXPECT_TRUE(std::isfinite(y));
  EXPECT_NEAR(y, 120.0f, 1e-3f);  // the background alone (the node's value)
  for (int p = 0; p < 21; ++p) EXPECT_TRUE(std::isfinite(vs.derivative[p])) << p;
}

TEST(TOF_Model, ASimulatedPeakComesBackAndProgressStartsAfreshPerFit) {
  LSQ_State_Vector_Type truth = TOF_State({"", 0.0f, 0, 4.0f});
  truth.n_par = 15;  // one peak
  TOF_Fit_Model& f = TOF_Fit();
  // The model object outlives each test, so earlier data must go before new points are appended.
  f.x.clear();
  f.y_obs.clear();
  f.sigma.clear();
  for (int i = 0; i < 400; ++i) f.x.push_back(9900.0f + 0.5f * i);
  for (std::size_t i = 0; i < f.x.size(); ++i) {
    float y = 0.0f;
    Calc_TOF_Profile_Point(static_cast<int>(i + 1), f.x[i], y, truth);
    f.y_obs.push_back(y);
    f.sigma.push_back(std::sqrt(y));
  }
  for (int run = 0; run < 2; ++run) {
    LSQ_State_Vector_Type vs = truth;
    // Four parameters are freed: two background nodes, the position and the intensity. Their
    // number must agree with n_free below.
    for (int p = 0; p < 15; ++p) vs.code[p] = 0;
    for (int p : {6, 7, 9, 10}) vs.code[p] = 1;
    vs.value[9] = 10003.0f;
    vs.value[10] = 4000.0f;
    // Two runs are needed to show the reset at work: without it the second fit would not begin its
    // progress lines at iteration 1.
    Reset_TOF_Fit_Progress();
    quellix::leastsquares::LSQ_Control_Type control;
    control.n_free = 4;
    control.max_cycles = 200;
    control.tolerance = 1e-6f;
    float chi2 = 0.0f;
    std::string message;
    quellix::leastsquares::LM_Der(
        [&](int m, int n, std::span<const float> x, std::span<float> fvec, std::span<float> fjac, int& iflag) {
          TOF_Fit_Residuals(vs, m, n, x, fvec, fjac, iflag);
        },
        static_cast<int>(f.x.size()), control, vs, chi2, true, message);
    EXPECT_NEAR(vs.value[9], 10000.0f, 0.05f) << message;
    EXPECT_NEAR(vs.value[10], 5000.0f, 5.0f);
    ASSERT_FALSE(f.progress_lines.empty());
    EXPECT_EQ(f.progress_lines[0].substr(0, 28), " => Iteration number:      1");
  }
}

}  // namespace
