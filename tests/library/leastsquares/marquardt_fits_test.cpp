// The Marquardt fits: the minima of scipy.optimize.least_squares on two peak models, the sigmas
// of a linear model against (J^T W J)^-1, the damping factor through accepted and rejected
// trials, box constraints on parameters of either sign, weights by 1/Yc, the listings and
// message lines, refused input, and the model values after a fit that did not converge.
#include "leastsquares/marquardt_fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "reference_problems.h"
#include "system/units.h"

namespace quellix::leastsquares {
namespace {

using testing::Reference_Problem;

// A unit on a temporary file; lines() closes it and returns what was written.
struct Listing_File {
  std::string path =
      (std::filesystem::temp_directory_path() / ("marquardt_listing_test_" + std::to_string(::getpid()) + ".txt"))
          .string();
  int unit = 73;
  Listing_File() {
    system::Open_Unit(unit, path, {.status = system::File_Status::Replace, .action = system::File_Action::Write});
  }
  std::vector<std::string> lines() {
    system::Close_Unit(unit);
    std::ifstream in(path);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    std::filesystem::remove(path);
    return v;
  }
};

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The peak model's value and exact derivatives (complex step) at t.
void Peak_With_Derivatives(const Reference_Problem& p, std::span<const float> a, float t, float& yc,
                           std::span<float> der) {
  std::vector<std::complex<double>> x(a.begin(), a.begin() + p.n);
  yc = static_cast<float>(testing::Peak_Value(p.name, x.data(), t).real());
  if (der.empty()) return;
  for (int j = 0; j < p.n; ++j) {
    x[j] += std::complex<double>(0, 1e-30);
    der[j] = static_cast<float>(testing::Peak_Value(p.name, x.data(), t).imag() / 1e-30);
    x[j] = a[j];
  }
}

LSQ_Parameter_Set_Type Coded_Set(const std::vector<double>& start) {
  LSQ_Parameter_Set_Type s;
  s.n_par = static_cast<int>(start.size());
  for (int i = 0; i < s.n_par; ++i) {
    s.value[i] = static_cast<float>(start[i]);
    s.code[i] = 1;
    s.par_name[i] = "P" + std::to_string(i + 1);
  }
  return s;
}

TEST(RunMarquardtFit, ReachesTheMinimaOfTheReferenceOnPeakModels) {
  for (const auto& p : testing::Reference_Problems()) {
    if (p.px.empty()) continue;
    std::vector<float> X(p.px.begin(), p.px.end()), Y(p.py.begin(), p.py.end()), W, Yc(p.m);
    for (double s : p.ps) W.push_back(static_cast<float>(1 / (s * s)));
    const std::vector<float> W0 = W;
    for (int form = 0; form < 2; ++form) {
      LSQ_Control_Type c;
      c.max_cycles = 100;
      LSQ_Parameter_Set_Type s = Coded_Set(p.start);
      float chi2 = 0;
      Listing_File out;
      if (form == 0) {
        W = W0;
        auto model = [&p](int, float x, float& yc, std::span<const float> a, std::span<float> der) {
          Peak_With_Derivatives(p, a, x, yc, der);
        };
        Run_Marquardt_Fit(model, X, Y, W, Yc, p.m, c, s, out.unit, chi2);
      } else {
        LSQ_Observations_Type obs{p.m, X, Y, W0, std::vector<float>(p.m)};
        auto model = [&p](int, float x, float& yc, LSQ_Parameter_Set_Type& st, bool d) {
          std::vector<float> der(p.n);
          Peak_With_Derivatives(p, std::span<const float>(st.value.data(), p.n), x, yc,
                                d ? std::span<float>(der) : std::span<float>());
          if (d)
            for (int j = 0; j < p.n; ++j) st.derivative[j] = der[j];
        };
        Run_Marquardt_Fit_Der(model, obs, c, s, out.unit, chi2);
        Yc = obs.y_calc;
      }
      const auto lines = out.lines();
      EXPECT_TRUE(c.converged) << p.name << " form " << form;
      EXPECT_EQ(c.n_free, p.n);
      std::vector<double> x(s.value.begin(), s.value.begin() + p.n), f(p.m);
      testing::Reference_Residuals(p, x.data(), f.data());
      double ssq = 0;
      for (double v : f) ssq += v * v;
      EXPECT_NEAR(ssq, p.ssq, 1e-4 * p.ssq) << p.name << " form " << form;
      EXPECT_NEAR(chi2, p.ssq / (p.m - p.n), 2e-4 * chi2) << p.name << " form " << form;
      for (int j = 0; j < p.n; ++j) EXPECT_NEAR(s.value[j], p.minimum[j], 2e-3 * std::fabs(p.minimum[j]) + 1e-4);
      EXPECT_TRUE(Has(lines, " => Marquardt Least Squares Fitting for 100 cycles"));
      EXPECT_TRUE(Has(lines, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00"));
      EXPECT_TRUE(Has(lines, "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS"));
      EXPECT_FALSE(Has(lines, "Name-Par"));  // more than 50 cycles: no cycle listings
    }
  }
}

TEST(RunMarquardtFit, ReachesTheMinimaOfTheReferenceOnTestProblems) {
  // Observation i of a test problem: Y = 0, W = 1 and the model value minus its residual i, so
  // that the weighted sum of squares is the problem's.
  for (const auto& p : testing::Reference_Problems()) {
    if (!p.px.empty()) continue;
    std::vector<float> X(p.m), Y(p.m, 0.0f), W(p.m, 1.0f), Yc(p.m);
    for (int i = 0; i < p.m; ++i) X[i] = static_cast<float>(i);
    auto model = [&p](int i, float, float& yc, std::span<const float> a, std::span<float> der) {
      std::vector<double> x(a.begin(), a.begin() + p.n), f(p.m), jac(static_cast<std::size_t>(p.m) * p.n);
      testing::Reference_Residuals(p, x.data(), f.data());
      yc = static_cast<float>(-f[i - 1]);
      if (der.empty()) return;
      testing::Reference_Jacobian(p, x.data(), jac.data());
      for (int j = 0; j < p.n; ++j) der[j] = static_cast<float>(-jac[static_cast<std::size_t>(i - 1) + j * p.m]);
    };
    LSQ_Control_Type c;
    c.max_cycles = 500;
    LSQ_Parameter_Set_Type s = Coded_Set(p.start);
    float chi2 = 0;
    Listing_File out;
    Run_Marquardt_Fit(model, X, Y, W, Yc, p.m, c, s, out.unit, chi2);
    out.lines();
    std::vector<double> x(s.value.begin(), s.value.begin() + p.n), f(p.m);
    testing::Reference_Residuals(p, x.data(), f.data());
    double ssq = 0;
    for (double v : f) ssq += v * v;
    EXPECT_NEAR(ssq, p.ssq, 2e-5 * p.ssq) << p.name;
  }
}

// y = a + b t + c t^2 with weights, derivatives exact.
struct Quadratic {
  std::vector<float> t, y, w, yc;
  Quadratic() {
    for (int i = 0; i < 15; ++i) {
      t.push_back(0.4f * i - 3);
      y.push_back(2 - 0.3f * t.back() + 0.6f * t.back() * t.back() + 0.2f * std::sin(2.7f * i));
      w.push_back(1.0f / (0.3f + 0.05f * i));
    }
    yc.assign(15, 0.0f);
  }
  static void Model(int, float x, float& v, std::span<const float> a, std::span<float> der) {
    v = a[0] + a[1] * x + a[2] * x * x;
    if (!der.empty()) der[0] = 1, der[1] = x, der[2] = x * x;
  }
  std::vector<double> Inverse_Diagonal() const {
    double m[3][3] = {};
    for (std::size_t i = 0; i < t.size(); ++i)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] += w[i] * std::pow(t[i], r) * std::pow(t[i], c);
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return {(m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
            (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det};
  }
};

TEST(RunMarquardtFit, LinearModelSigmasAreThoseOfTheInverseNormalMatrix) {
  Quadratic q;
  LSQ_Control_Type c;
  c.max_cycles = 20;
  LSQ_Parameter_Set_Type s = Coded_Set({0, 0, 0});
  float chi2 = 0;
  Listing_File out;
  std::vector<std::string> lines(22);
  Run_Marquardt_Fit(Quadratic::Model, q.t, q.y, q.w, q.yc, 15, c, s, out.unit, chi2, &lines);
  const auto listing = out.lines();
  ASSERT_TRUE(c.converged);
  const auto d = q.Inverse_Diagonal();
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.sigma[j], std::sqrt(d[j]), 1e-3 * std::sqrt(d[j])) << j;
  EXPECT_EQ(lines[0].rfind(" => Cycle No.:    1  Chi2 =", 0), 0u) << lines[0];
  EXPECT_TRUE(Has(listing, "Name-Par"));  // up to 50 cycles are listed
  EXPECT_TRUE(Has(listing, " => Range of variable X      : (     -3.0000,      2.6000)"));
}

// A model whose trial points are always worse: the derivative pass sees the data exactly.
void Liar(int, float x, float& v, std::span<const float> a, std::span<float> der) {
  v = der.empty() ? 1000.0f : x + a[0] - a[0];
  if (!der.empty()) der[0] = 1;
}

TEST(MarquardtStep, LambdaThroughRejectedAndAcceptedTrials) {
  struct Case {
    int n_obs, trials;
    float lambda;
  };
  for (const Case& k : {Case{2000, 25, 1e20f}, Case{2001, 20, 1e15f}}) {
    std::vector<float> X(k.n_obs), Y(k.n_obs), W(k.n_obs, 1.0f), Yc(k.n_obs);
    for (int i = 0; i < k.n_obs; ++i) X[i] = Y[i] = 0.01f * i + 0.5f * std::sin(0.1f * i);
    LSQ_Control_Type c;
    c.n_free = 1;
    std::vector<float> a = {0.3f}, sa(1);
    float lambda = 0.001f, chi2 = 0;
    int ifail = 0, ntrials = 0;
    Marquardt_Step(Liar, X, Y, W, k.n_obs, c, a, sa, lambda, Yc, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 1);
    EXPECT_EQ(ntrials, k.trials);
    EXPECT_NEAR(lambda, k.lambda, 1e-3f * k.lambda);
    EXPECT_EQ(a[0], 0.3f);  // not accepted
  }
  // An honest linear model accepts its first trial: lambda 1e-4.
  Quadratic q;
  LSQ_Control_Type c;
  c.n_free = 3;
  std::vector<float> a = {0, 0, 0}, sa(3);
  float lambda = 0.001f, chi2 = 0;
  int ifail = 0, ntrials = 0;
  Marquardt_Step(Quadratic::Model, q.t, q.y, q.w, 15, c, a, sa, lambda, q.yc, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(ntrials, 1);
  EXPECT_FLOAT_EQ(lambda, 1e-4f);
  EXPECT_NE(a[2], 0.0f);
  // A parameter the model ignores has a vanishing diagonal: ifail 2 with its name.
  auto blind = [](int, float x, float& v, std::span<const float> p, std::span<float> der) {
    v = p[0] * x;
    if (!der.empty()) der[0] = x, der[1] = 0;
  };
  Free_Parameter_Names[1] = "Ignored";
  c.n_free = 2;
  a = {1, 1};
  sa = {5, 5};
  lambda = 0.001f;
  Marquardt_Step(blind, q.t, q.y, q.w, 15, c, a, sa, lambda, q.yc, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 2);
  EXPECT_TRUE(LSQ_Error_Flag);
  EXPECT_EQ(LSQ_Error_Message, " => Singular matrix!!, problem with parameter no.:    2 -> Ignored");
  EXPECT_EQ(lambda, 0.001f);
  EXPECT_EQ(sa[0], 5.0f);
  // As many observations as free parameters, or free values beyond the vectors, are refused.
  Clear_Error(LSQ_Error_Flag, LSQ_Error_Message);
  c.n_free = 3;
  std::vector<float> three = {1, 2, 3}, ones(3, 1.0f);
  Marquardt_Step(Quadratic::Model, three, three, ones, 3, c, three, three, lambda, three, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 2);
  EXPECT_TRUE(LSQ_Error_Flag);
  c.n_free = 4;
  Marquardt_Step(Quadratic::Model, q.t, q.y, q.w, 15, c, three, three, lambda, q.yc, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 2);
}

TEST(MarquardtStep, WeightsByTheCalculatedValueOnlyWhereItIsPositive) {
  std::vector<float> X = {1, 2, 3, 4}, Y = {2, 1, 3, 5}, W = {7, 7, 7, 7}, Yc(4);
  // yc = a (x - 2): -a, 0, a, 2a.
  auto model = [](int, float x, float& v, std::span<const float> a, std::span<float> der) {
    v = a[0] * (x - 2);
    if (!der.empty()) der[0] = x - 2;
  };
  LSQ_Control_Type c;
  c.n_free = 1;
  c.user_option = 1;
  std::vector<float> a = {2}, sa(1);
  float lambda = 0.001f, chi2 = 0;
  int ifail = 0, ntrials = 0;
  Marquardt_Step(model, X, Y, W, 4, c, a, sa, lambda, Yc, chi2, ifail, ntrials);
  EXPECT_EQ(W[0], 7.0f);  // negative Yc: no negative weight
  EXPECT_EQ(W[1], 7.0f);  // zero Yc
  EXPECT_FLOAT_EQ(W[2], 0.5f);
  EXPECT_FLOAT_EQ(W[3], 0.25f);
}

TEST(RunMarquardtFit, BoxConstraintsRestoreParametersOfEitherSign) {
  // y = s x with s = -5 from a start of -1, and y = s x with s = +5 from +1: both move by far
  // more than 10 % in a cycle and are restored.
  for (float sign : {-1.0f, 1.0f}) {
    std::vector<float> X, Y, W, Yc(10);
    for (int i = 0; i < 10; ++i) X.push_back(i + 1.0f), Y.push_back(sign * 5 * (i + 1.0f)), W.push_back(1);
    auto model = [](int, float x, float& v, std::span<const float> a, std::span<float> der) {
      v = a[0] * x;
      if (!der.empty()) der[0] = x;
    };
    LSQ_Control_Type c;
    c.max_cycles = 3;
    c.box_constraints = true;
    c.max_drift_percent = 10;
    LSQ_Parameter_Set_Type s = Coded_Set({sign * 1.0});
    s.par_name[0] = "Slope";
    float chi2 = 0;
    Listing_File out;
    std::vector<std::string> lines(5);
    Run_Marquardt_Fit(model, X, Y, W, Yc, 10, c, s, out.unit, chi2, &lines);
    const auto listing = out.lines();
    EXPECT_EQ(s.value[0], sign * 1.0f) << sign;
    EXPECT_TRUE(Has(listing, " => Some parameters have been restored to their initial value ")) << sign;
    EXPECT_TRUE(Has(listing, "    because of local divergence (change > 10%)"));
    EXPECT_TRUE(Has(listing, "-*-*"));  // restored in several cycles
  }
}

TEST(RunMarquardtFit, RefusedInputNoCyclesAndAFitThatDoesNotConverge) {
  std::vector<float> X = {1, 2, 3}, Y = {1, 2, 3}, W = {1, 1, 1}, Yc = {9, 9, 9};
  LSQ_Control_Type c;
  c.max_cycles = 5;
  LSQ_Parameter_Set_Type s = Coded_Set({0, 0, 0});
  float chi2 = 4;
  {
    Listing_File out;
    Run_Marquardt_Fit(Quadratic::Model, X, Y, W, Yc, 3, c, s, out.unit, chi2);
    out.lines();
  }
  EXPECT_TRUE(LSQ_Error_Flag);  // as many observations as free parameters
  EXPECT_EQ(chi2, 4.0f);
  // No cycle: header and final listing only, lambda 0.001, Yc and chi2 as given.
  s = Coded_Set({1});
  c.max_cycles = 0;
  Listing_File out;
  Run_Marquardt_Fit(Liar, X, Y, W, Yc, 3, c, s, out.unit, chi2);
  auto lines = out.lines();
  EXPECT_FALSE(LSQ_Error_Flag);
  EXPECT_EQ(chi2, 4.0f);
  EXPECT_EQ(Yc[0], 9.0f);
  EXPECT_TRUE(Has(lines, "  Final value of Marquardt F-Lambda =            0.001"));
  EXPECT_FALSE(c.converged);

  // The first 25 trials are worse than the start (ifail 1 in the first cycle); the listing's Yc
  // and Chi2 are then those of the kept values, recomputed, not those of the rejected trial.
  int trial_calls = 0;
  auto worse_trials = [&trial_calls](int, float x, float& v, std::span<const float> a, std::span<float> der) {
    v = a[0] * x;
    if (!der.empty()) der[0] = x;
    if (der.empty() && ++trial_calls <= 75) v += 1000;
  };
  c.max_cycles = 5;
  s = Coded_Set({0.5});
  std::vector<std::string> msgs(1);
  Listing_File out2;
  Yc = {9, 9, 9};
  Run_Marquardt_Fit(worse_trials, X, Y, W, Yc, 3, c, s, out2.unit, chi2, &msgs);
  lines = out2.lines();
  EXPECT_FALSE(c.converged);
  EXPECT_EQ(msgs[0].rfind(" => IFAIL /= 0 :   1", 0), 0u) << msgs[0];  // one line only: no overrun
  EXPECT_TRUE(Has(lines, " => Marquardt convergence not reached (F-lambda increased too much)."));
  EXPECT_TRUE(Has(lines, " =>  Diagonal elements of LSQ-matrix before inversion"));
  EXPECT_EQ(s.value[0], 0.5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Yc[i], 0.5f * X[i]);
  EXPECT_FLOAT_EQ(chi2, (0.25f + 1 + 2.25f) / 2);
  EXPECT_TRUE(Has(lines, " => Final value of Chi2:    1.7500    "));
}

TEST(RunMarquardtFitDer, RecomputesTheModelAfterANonConvergedFit) {
  // Honest at the caller's values, penalised at any trial point (the working copy).
  LSQ_Parameter_Set_Type s = Coded_Set({2});
  s.par_name[0] = "Level";
  const LSQ_Parameter_Set_Type* caller = &s;
  auto model = [&caller](int, float x, float& v, LSQ_Parameter_Set_Type& st, bool d) {
    v = st.value[0] + x;
    if (&st != caller && !d) v += 50;  // trial passes run on the working copy
    if (d) st.derivative[0] = 1;
  };
  LSQ_Observations_Type obs{4, {1, 2, 3, 4}, {4, 5, 6, 7}, {1, 1, 1, 1}, {0, 0, 0, 0}};
  LSQ_Control_Type c;
  c.max_cycles = 4;
  float chi2 = 0;
  Listing_File out;
  Run_Marquardt_Fit_Der(model, obs, c, s, out.unit, chi2);
  const auto lines = out.lines();
  EXPECT_FALSE(c.converged);
  EXPECT_EQ(s.value[0], 2.0f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(obs.y_calc[i], 2.0f + obs.x[i]);
  EXPECT_FLOAT_EQ(chi2, 4.0f / 3);  // residual 1 at each point, 3 degrees of freedom
  EXPECT_TRUE(Has(lines, " => Marquardt convergence not reached! Cycle No.:    1  Last Chi2 =      1.333333"));
  EXPECT_FALSE(Has(lines, " => Marquardt convergence not reached (F-lambda increased too much)."));
}

}  // namespace
}  // namespace quellix::leastsquares

namespace quellix::leastsquares {
namespace {

// y = s x + c from the parameter set's values; s and c coded, a fixed third parameter.
struct Line_Model {
  LSQ_Observations_Type obs{12, {}, {}, {}, {}};
  Line_Model() {
    for (int i = 0; i < 12; ++i) {
      obs.x.push_back(0.5f * i);
      obs.y.push_back(-3.0f * 0.5f * i + 2.0f + 0.05f * std::cos(1.7f * i));
      obs.weight.push_back(1.0f + 0.1f * i);
      obs.y_calc.push_back(0);
    }
  }
  static void Model(int, float x, float& v, LSQ_Parameter_Set_Type& st, bool d) {
    v = st.value[0] * x + st.value[2];
    if (d) st.derivative[0] = x, st.derivative[2] = 1;
  }
  static LSQ_Parameter_Set_Type Set(float s0, float c0) {
    LSQ_Parameter_Set_Type s;
    s.n_par = 3;
    s.value[0] = s0, s.value[1] = 42, s.value[2] = c0;
    s.code[0] = 1, s.code[2] = 1;
    s.par_name[0] = "Slope", s.par_name[1] = "Fixed", s.par_name[2] = "Offset";
    return s;
  }
};

TEST(RunMarquardtFitDer, KeepsTheValuesOfTheLastStepAndTheMarksOfHeldParameters) {
  Line_Model lm;
  LSQ_Control_Type c;
  c.max_cycles = 30;
  LSQ_Parameter_Set_Type s = Line_Model::Set(0, 0);
  float chi2 = 0;
  {
    Listing_File out;
    Run_Marquardt_Fit_Der(Line_Model::Model, lm.obs, c, s, out.unit, chi2);
    const auto lines = out.lines();
    EXPECT_TRUE(Has(lines, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)"));
  }
  ASSERT_TRUE(c.converged);
  EXPECT_EQ(s.value[1], 42.0f);
  EXPECT_EQ(s.sigma[1], 0.0f);
  // The listed Chi2 belongs to the values kept: recompute it from them.
  float ss = 0;
  for (int i = 0; i < 12; ++i) {
    const float d = lm.obs.y[i] - (s.value[0] * lm.obs.x[i] + s.value[2]);
    ss += lm.obs.weight[i] * d * d;
  }
  EXPECT_NEAR(chi2, ss / 10, 1e-5f * chi2);
  EXPECT_NEAR(s.value[0], -3.0f, 0.02f);
  EXPECT_GT(s.sigma[0], 0.0f);

  // Started at 1 with a band of 1 %, the Offset drifts towards 2 in every cycle and is
  // restored each time; its name keeps the marks in the final listing.
  c = {};
  c.max_cycles = 3;
  c.box_constraints = true;
  c.max_drift_percent = 1;
  s = Line_Model::Set(-3, 1);
  Listing_File out;
  Run_Marquardt_Fit_Der(Line_Model::Model, lm.obs, c, s, out.unit, chi2);
  const auto lines = out.lines();
  EXPECT_EQ(s.value[2], 1.0f);
  EXPECT_TRUE(Has(lines, "    2    Offset"));
  EXPECT_EQ(Free_Parameter_Names[1].rfind("Offset-*-*", 0), 0u) << Free_Parameter_Names[1];
}

TEST(MarquardtStepDer, WorksOnTheCopyAndWritesTheTrialPoint) {
  Line_Model lm;
  LSQ_Control_Type c;
  c.n_free = 2;
  LSQ_Parameter_Set_Type s = Line_Model::Set(0, 0);
  s.sigma[0] = 9;
  // A model that reads the caller's record instead of the one handed to it sees no trial
  // point: every trial gives the start values, so no step is ever better.
  const LSQ_Parameter_Set_Type* caller = &s;
  auto stubborn = [&caller](int, float x, float& v, LSQ_Parameter_Set_Type& st, bool d) {
    v = caller->value[0] * x + caller->value[2] + (d ? 0.0f : 1.0f);
    if (d) st.derivative[0] = x, st.derivative[2] = 1;
  };
  float lambda = 0.001f, chi2 = 0;
  int ifail = 0, ntrials = 0;
  Marquardt_Step_Der(stubborn, lm.obs, c, s, lambda, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 1);
  EXPECT_EQ(ntrials, 25);
  EXPECT_EQ(s.value[0], 0.0f);                   // the caller's values are not changed
  EXPECT_EQ(s.sigma[0], 9.0f);                   // nor its sigmas, the step not being accepted
  EXPECT_NE(Current_Parameter_Values[0], 0.0f);  // the rejected trial point
  EXPECT_FLOAT_EQ(Parameter_Shifts[0], Current_Parameter_Values[0]);
  EXPECT_EQ(Current_Parameter_Values[1], 42.0f);
  // An honest model accepts the first trial and writes the sigmas.
  lambda = 0.001f;
  Marquardt_Step_Der(Line_Model::Model, lm.obs, c, s, lambda, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(ntrials, 1);
  EXPECT_NE(s.sigma[0], 9.0f);
  EXPECT_EQ(s.value[0], 0.0f);
  EXPECT_NEAR(Current_Parameter_Values[0], -3.0f, 0.05f);
}

}  // namespace
}  // namespace quellix::leastsquares
