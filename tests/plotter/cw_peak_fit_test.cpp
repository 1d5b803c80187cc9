// The run of the constant-wavelength single-peak fit: a simulated doublet fitted back, the
// points and weights it takes, its refusals and the "continue?" question.
#include <gtest/gtest.h>

#include <cmath>

#include "cw_peak_fit.h"

using namespace vistrell;
using quellix::patterns::Diffraction_Pattern;

namespace {

// One peak at 40 degrees, Cu K-alpha doublet, background 50 -> 70 over 38..42 (step 0.01).
struct Simulation {
  Diffraction_Pattern pattern;
  LSQ_State_Vector_Type truth;
  CW_Fit_Request request;
};

Simulation Simulate() {
  Simulation s;
  s.request.x_ini = 38.0f;
  s.request.x_fin = 42.0f;
  s.request.bkg_x = {38.0f, 42.0f};
  s.request.lambda1 = 1.540599f;
  s.request.lambda2 = 1.54439f;
  LSQ_State_Vector_Type& t = s.truth;
  t.n_par = 9 + 2 + 4;
  const float values[] = {0.5f, 0.0f,  0.0f,  0.004f, -0.002f, 0.002f, 0.0f, 0.4f,
                          0.0f, 50.0f, 70.0f, 40.0f,  30.0f,   0.0f,   0.0f};
  for (int p = 0; p < t.n_par; ++p) t.value[p] = values[p];
  CW_Fit_Model& f = CW_Fit();
  f.bkg_x = s.request.bkg_x;
  f.lambda_ratio = s.request.lambda2 / s.request.lambda1;
  f.doublet = true;
  f.asymmetry = false;
  f.single_parameter = true;
  Diffraction_Pattern& p = s.pattern;
  for (int i = 0; i <= 400; ++i) {
    const float x = 38.0f + 0.01f * static_cast<float>(i);
    float y = 0.0f;
    Calc_CW_Profile_Point(i + 1, x, y, t);
    p.x.push_back(x);
    p.y.push_back(y);
    p.sigma.push_back(y);  // variances
  }
  p.n_points = 401;
  p.sigma_is_variance = true;
  return s;
}

LSQ_State_Vector_Type Start_From(const LSQ_State_Vector_Type& truth) {
  LSQ_State_Vector_Type vs = truth;
  for (int p : {0, 9, 10, 11, 12, 13}) vs.code[p] = 1;
  vs.value[11] = 40.02f;
  vs.value[12] = 20.0f;
  vs.value[13] = 0.02f;
  vs.value[0] = 0.4f;
  return vs;
}

TEST(CW_Fit_Run, ASimulatedDoubletComesBackAndTheCurveKeepsTheRangeEnds) {
  Simulation s = Simulate();
  LSQ_State_Vector_Type vs = Start_From(s.truth);
  s.request.n_cycles = 300;
  const CW_Fit_Outcome out = Run_CW_Fit(s.pattern, s.request, vs);
  ASSERT_TRUE(out.fitted) << out.message;
  EXPECT_NEAR(vs.value[11], 40.0f, 2e-4f);
  EXPECT_NEAR(vs.value[12], 30.0f, 0.05f);
  EXPECT_NEAR(vs.value[13], 0.0f, 2e-4f);
  EXPECT_NEAR(vs.value[0], 0.5f, 0.01f);
  EXPECT_NEAR(vs.value[9], 50.0f, 0.1f);
  EXPECT_LT(out.chi2, 1e-3f);
  EXPECT_NE(out.message.find(" => Final   Chi2:"), std::string::npos);
  // The points at x_ini and x_fin are not fitted: the curve holds the observed values there.
  ASSERT_EQ(out.calc.size(), 401u);
  EXPECT_EQ(out.calc[0], s.pattern.y[0]);
  EXPECT_EQ(out.calc[400], s.pattern.y[400]);
  EXPECT_NEAR(out.calc[200], s.pattern.y[200], 0.01f * s.pattern.y[200]);
  EXPECT_EQ(CW_Fit().x.size(), 399u);
  EXPECT_LT(out.y_low, out.difference_base);
  EXPECT_GT(out.y_high, s.pattern.y[200] * 0.99f);
}

TEST(CW_Fit_Run, WeightsFromVariancesOrDeviationsAndEqualWavelengths) {
  Simulation s = Simulate();
  s.pattern.sigma[100] = 0.0f;
  LSQ_State_Vector_Type vs = Start_From(s.truth);
  vs.value[2] = 1e-5f;  // D_L at the limit becomes 0
  s.request.lambda2 = s.request.lambda1;
  Run_CW_Fit(s.pattern, s.request, vs);
  EXPECT_EQ(vs.value[0], 0.0f);  // no doublet: ratio 0 and fixed
  EXPECT_EQ(vs.code[0], 0);
  EXPECT_EQ(vs.value[2], 0.0f);
  EXPECT_FLOAT_EQ(CW_Fit().sigma[99], 10.0f);  // pattern point 101: variance 0
  EXPECT_FLOAT_EQ(CW_Fit().sigma[0], std::sqrt(s.pattern.sigma[1]));
  // Deviations are taken as they are.
  s.pattern.sigma_is_variance = false;
  vs = Start_From(s.truth);
  Run_CW_Fit(s.pattern, s.request, vs);
  EXPECT_FLOAT_EQ(CW_Fit().sigma[0], s.pattern.sigma[1]);
}

TEST(CW_Fit_Run, EmptyRangesTooFewPointsAndNonFiniteResultsAreRefused) {
  Simulation s = Simulate();
  LSQ_State_Vector_Type vs = Start_From(s.truth);
  CW_Fit_Request empty = s.request;
  empty.x_ini = 50.0f;
  empty.x_fin = 51.0f;
  CW_Fit_Outcome out = Run_CW_Fit(s.pattern, empty, vs);
  EXPECT_FALSE(out.fitted);
  EXPECT_EQ(out.message, Too_Few_Points_Message);
  EXPECT_TRUE(out.calc.empty());
  CW_Fit_Request narrow = s.request;
  narrow.x_ini = 39.995f;
  narrow.x_fin = 40.045f;  // five points for six free variables
  out = Run_CW_Fit(s.pattern, narrow, vs);
  EXPECT_FALSE(out.fitted);
  EXPECT_EQ(out.message, Too_Few_Points_Message);
  s.pattern.y[150] = std::nanf("");
  vs = Start_From(s.truth);
  out = Run_CW_Fit(s.pattern, s.request, vs);
  EXPECT_FALSE(out.fitted);
  EXPECT_EQ(out.message, NaN_Message);
}

TEST(CW_Fit_Run, AsManyPointsAsFreeVariablesAndAFlatResultStillPlot) {
  // A flat pattern at 50, no peak; two points in the range for the two free background values.
  Simulation s = Simulate();
  for (float& y : s.pattern.y) y = 50.0f;
  for (float& v : s.pattern.sigma) v = 50.0f;
  LSQ_State_Vector_Type vs = s.truth;
  vs.value[9] = 50.0f;
  vs.value[10] = 50.0f;
  vs.value[12] = 0.0f;
  for (int p = 0; p < vs.n_par; ++p) vs.code[p] = p == 9 || p == 10 ? 1 : 0;
  s.request.x_ini = 39.995f;
  s.request.x_fin = 40.015f;
  s.request.bkg_x = {39.995f, 40.015f};
  const CW_Fit_Outcome out = Run_CW_Fit(s.pattern, s.request, vs);
  ASSERT_EQ(CW_Fit().x.size(), 2u);
  // Chi2 is taken over max(1, m - n): finite, so the fit is shown.
  ASSERT_TRUE(out.fitted) << out.message;
  EXPECT_TRUE(std::isfinite(out.chi2));
  ASSERT_FALSE(CW_Fit().progress_lines.empty());
  for (const std::string& line : CW_Fit().progress_lines) {
    EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
    EXPECT_EQ(line.find("Inf"), std::string::npos) << line;
  }
  // Observed and calculated are equal everywhere: the y range is one unit wide.
  EXPECT_NEAR(out.y_low, 50.0f - 0.3f, 1e-4f);
  EXPECT_NEAR(out.y_high, 50.0f + 0.05f, 1e-4f);
  EXPECT_NEAR(out.difference_base, 50.0f - 0.14f, 1e-4f);
}

TEST(CW_Fit_Run, WithoutConvergenceTheUserIsAskedWhetherToContinue) {
  Simulation s = Simulate();
  LSQ_State_Vector_Type vs = Start_From(s.truth);
  s.request.n_cycles = 3;
  int asked = 0;
  s.request.ask_continue = [&](const std::string& q) {
    EXPECT_EQ(q, Continue_Question);
    return ++asked < 3;
  };
  const CW_Fit_Outcome out = Run_CW_Fit(s.pattern, s.request, vs);
  EXPECT_GE(asked, 1);
  EXPECT_LE(asked, 3);
  EXPECT_TRUE(out.fitted);
}

}  // namespace

namespace {

// One time-of-flight peak at 10 000 on a background 100 -> 120; variances in sigma, one of them 0.
TEST(TOF_Fit_Run, ASimulatedPeakComesBackAndAZeroVarianceGetsSigmaTen) {
  TOF_Fit_Model& f = TOF_Fit();
  f.d2tof = 5000.0f;
  f.bkg_x = {9800.0f, 10200.0f};
  LSQ_State_Vector_Type truth;
  const float values[] = {0.05f,  0.02f,    20.0f,   30.0f, 4.0f, 0.0f, 100.0f,
                          120.0f, 10000.0f, 5000.0f, 0.0f,  0.0f, 0.0f, 0.0f};
  truth.n_par = 14;
  for (int p = 0; p < 14; ++p) truth.value[p] = values[p];
  Diffraction_Pattern pattern;
  for (int i = 0; i <= 800; ++i) {
    const float x = 9800.0f + 0.5f * static_cast<float>(i);
    float y = 0.0f;
    Calc_TOF_Profile_Point(i + 1, x, y, truth);
    pattern.x.push_back(x);
    pattern.y.push_back(y);
    pattern.sigma.push_back(y);
  }
  pattern.n_points = 801;
  pattern.sigma[400] = 0.0f;
  CW_Fit_Request request;
  request.x_ini = 9800.0f;
  request.x_fin = 10200.0f;
  request.bkg_x = {9800.0f, 10200.0f};
  request.n_cycles = 300;
  LSQ_State_Vector_Type vs = truth;
  for (int p : {6, 7, 8, 9}) vs.code[p] = 1;
  vs.value[8] = 10004.0f;
  vs.value[9] = 3500.0f;
  const CW_Fit_Outcome out = Run_TOF_Fit(pattern, request, vs);
  ASSERT_TRUE(out.fitted) << out.message;
  EXPECT_NEAR(vs.value[8], 10000.0f, 0.05f);
  EXPECT_NEAR(vs.value[9], 5000.0f, 5.0f);
  EXPECT_FLOAT_EQ(TOF_Fit().sigma[399], 10.0f);  // pattern point 401
  EXPECT_EQ(out.calc.front(), pattern.y.front());
  // No refined parameter: refused before the fit.
  for (int p = 0; p < 14; ++p) vs.code[p] = 0;
  EXPECT_EQ(Run_TOF_Fit(pattern, request, vs).message, No_Refined_Parameter_Message);
}

}  // namespace
