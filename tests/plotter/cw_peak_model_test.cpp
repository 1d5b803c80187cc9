// The constant-wavelength peak model: analytic derivatives against central differences over a
// table of model switches, the background on its nodes, the ratio derivative at R = 0, and the
// residual callback's Chi2 and its progress lines within one fit.
#include <gtest/gtest.h>

#include <cmath>

#include "cw_peak_model.h"
#include "leastsquares/lm_fits.h"

using namespace vistrell;

namespace {

struct Model_Case {
  const char* name;
  bool doublet, asymmetry, single;
  float d_l, z, eta0;
};

// Two peaks at 30 and 45 degrees on a background through 20, 40 and 60 degrees.
LSQ_State_Vector_Type Model_State(const Model_Case& c) {
  CW_Fit_Model& f = CW_Fit();
  f.bkg_x = {20.0f, 40.0f, 60.0f};
  f.lambda_ratio = c.doublet ? 1.54439f / 1.540599f : 1.0f;
  f.doublet = c.doublet;
  f.asymmetry = c.asymmetry;
  f.single_parameter = c.single;
  LSQ_State_Vector_Type vs;
  const float values[] = {c.doublet ? 0.5f : 0.0f,
                          c.asymmetry ? 0.02f : 0.0f,
                          c.d_l,
                          0.01f,
                          -0.005f,
                          0.003f,
                          c.z,
                          c.eta0,
                          0.002f,
                          100.0f,
                          120.0f,
                          90.0f,
                          30.0f,
                          50.0f,
                          0.01f,
                          0.05f,
                          45.0f,
                          30.0f,
                          -0.005f,
                          0.0f};
  vs.n_par = 20;
  for (int p = 0; p < 20; ++p) {
    vs.value[p] = values[p];
    vs.code[p] = 1;
  }
  return vs;
}

float Model_At(LSQ_State_Vector_Type vs, float x) {
  float y = 0.0f;
  Calc_CW_Profile_Point(1, x, y, vs, false);
  return y;
}

class CW_Derivatives : public ::testing::TestWithParam<Model_Case> {};

TEST_P(CW_Derivatives, EqualCentralDifferences) {
  const Model_Case& c = GetParam();
  LSQ_State_Vector_Type vs = Model_State(c);
  for (float x : {29.93f, 30.0f, 30.04f, 30.11f, 45.02f, 44.97f, 40.0f, 52.0f}) {
    float y = 0.0f;
    Calc_CW_Profile_Point(1, x, y, vs, true);
    const std::vector<float> analytic(vs.derivative.begin(), vs.derivative.begin() + 20);
    for (int p = 0; p < 20; ++p) {
      if (p == 0 && !c.doublet) {
        EXPECT_EQ(analytic[0], 0.0f);
        continue;
      }
      if (p == 2 && c.single) {  // D_L held at 0
        EXPECT_EQ(analytic[2], 0.0f);
        continue;
      }
      if (p == 6 && c.z <= 1e-6f) {  // Z at 0 stays there
        EXPECT_EQ(analytic[6], 0.0f);
        continue;
      }
      const float v = vs.value[p];
      // Positions move by a small fraction of the widths; the others by 1e-3 of their value.
      // The asymmetric profile is a quadrature whose nodes move with S_L and D_L: its derivatives
      // by S_L and D_L are not compared here, the others only loosely.
      const bool asym_par = p == 1 || p == 2;
      if (asym_par && c.asymmetry) continue;
      const bool width_par = p >= 3 && p <= 6;
      const float h = p >= 12 && (p - 12) % 4 == 0 ? 2e-4f : std::max(1e-3f * std::fabs(v), width_par ? 1e-5f : 1e-4f);
      const double relative = c.asymmetry ? 0.2 : 0.02;
      LSQ_State_Vector_Type up = vs, down = vs;
      up.value[p] = v + h;
      down.value[p] = v - h;
      const double numeric = (static_cast<double>(Model_At(up, x)) - Model_At(down, x)) / (2.0 * h);
      EXPECT_NEAR(analytic[p], numeric, relative * std::fabs(numeric) + 0.03 + 2e-6 * std::fabs(y) / h)
          << c.name << " x " << x << " parameter " << p + 1;
    }
  }
}

const Model_Case cases[] = {
    {"single line", false, false, false, 0.0f, 0.001f, 0.3f},
    {"doublet", true, false, false, 0.0f, 0.001f, 0.3f},
    {"doublet with asymmetry", true, true, false, 0.015f, 0.001f, 0.3f},
    {"asymmetry with D_L zero", false, true, true, 0.0f, 0.001f, 0.3f},
    {"Z zero", true, false, false, 0.0f, 0.0f, 0.3f},
    {"eta clamped", false, false, false, 0.0f, 0.001f, -1.0f},
    {"Lorentzian", true, false, false, 0.0f, 0.001f, 0.94f},
};
INSTANTIATE_TEST_SUITE_P(Cases, CW_Derivatives, ::testing::ValuesIn(cases), [](const auto& info) {
  std::string s = info.param.name;
  for (char& ch : s)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return s;
});

TEST(CW_Model, BackgroundOnANodeAndRatioDerivativeAtZero) {
  LSQ_State_Vector_Type vs = Model_State({"", true, false, false, 0.0f, 0.001f, 0.3f});
  vs.value[0] = 0.0f;  // R = 0 with the doublet on
  float y = 0.0f, peaks = 0.0f;
  Calc_CW_Profile_Point(1, 40.0f, y, vs, true, &peaks);
  EXPECT_FLOAT_EQ(y - peaks, 120.0f);  // the value of the node
  EXPECT_FLOAT_EQ(CW_Fit().background[0], 120.0f);
  EXPECT_FLOAT_EQ(vs.derivative[10], 1.0f);  // the interval ending there
  EXPECT_FLOAT_EQ(vs.derivative[9], 0.0f);
  EXPECT_TRUE(std::isfinite(vs.derivative[0]));
  const float h = 1e-3f;
  LSQ_State_Vector_Type up = vs;
  up.value[0] = h;
  Calc_CW_Profile_Point(1, 30.05f, y, vs, true);
  const float d = vs.derivative[0];
  EXPECT_NEAR(d, (Model_At(up, 30.05f) - Model_At(vs, 30.05f)) / h, 0.02f * std::fabs(d) + 0.05f);
}

// A simulated doublet peak fitted back; each fit's progress starts from the beginning.
TEST(CW_Model, ResidualCallbackFitsASimulatedPeakAndReportsProgressPerFit) {
  Model_Case c{"", true, false, false, 0.0f, 0.0f, 0.3f};
  LSQ_State_Vector_Type truth = Model_State(c);
  truth.n_par = 16;  // one peak
  CW_Fit_Model& f = CW_Fit();
  f.x.clear();
  f.y_obs.clear();
  f.sigma.clear();
  for (int i = 0; i < 500; ++i) f.x.push_back(28.0f + 0.01f * i);
  for (std::size_t i = 0; i < f.x.size(); ++i) {
    float y = 0.0f;
    Calc_CW_Profile_Point(static_cast<int>(i + 1), f.x[i], y, truth, false);
    f.y_obs.push_back(y);
    f.sigma.push_back(std::sqrt(y));
  }
  for (int run = 0; run < 2; ++run) {
    LSQ_State_Vector_Type vs = truth;
    for (int p = 0; p < 16; ++p) vs.code[p] = 0;
    for (int p : {9, 10, 12, 13, 14}) vs.code[p] = 1;
    vs.value[12] = 30.03f;
    vs.value[13] = 40.0f;
    vs.value[14] = 0.03f;
    Reset_CW_Fit_Progress();
    quellix::leastsquares::LSQ_Control_Type control;
    control.n_free = 5;
    control.max_cycles = 200;
    control.tolerance = 1e-6f;
    float chi2 = 0.0f;
    std::string message;
    const int m = static_cast<int>(f.x.size());
    quellix::leastsquares::LM_Der(
        [&](int mm, int n, std::span<const float> x, std::span<float> fvec, std::span<float> fjac, int& iflag) {
          CW_Fit_Residuals(vs, mm, n, x, fvec, fjac, iflag);
        },
        m, control, vs, chi2, false, message);
    EXPECT_NEAR(vs.value[12], 30.0f, 1e-3f) << message;
    EXPECT_NEAR(vs.value[13], 50.0f, 0.05f);
    EXPECT_NEAR(vs.value[14], 0.01f, 1e-3f);
    ASSERT_FALSE(f.progress_lines.empty());
    EXPECT_EQ(f.progress_lines[0].substr(0, 28), " => Iteration number:      1");
    EXPECT_GT(f.jacobians, 0);
  }
}

}  // namespace
