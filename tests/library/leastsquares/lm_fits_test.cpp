// The Levenberg-Marquardt fit of a parameter set: a Gaussian peak, the sigmas of a linear model
// against (J^T J)^-1, the outcome lines, improper input, a zero Jacobian column, a diverging
// model and the error state.
#include "leastsquares/lm_fits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quellix::leastsquares {
namespace {

// y = a exp(-((t - c) / w)^2) + b on 41 points, residuals (model - y) / sigma.
struct Peak {
  // Sample positions and data at matching indices. Routine indexes both up to m - 1, so a fit may
  // ask for at most the 41 points stored here.
  std::vector<float> t, y;
  // Samples t from -4 to 4 in steps of 0.2. The data use height 50, centre 0.3, width 1.1 and
  // background 5; the 0.3 sin(7 t) ripple cannot be matched by the model, so the best fit keeps a
  // non-zero Chi2 and lands near those numbers, not exactly on them.
  Peak() {
    for (int i = 0; i < 41; ++i) {
      const float tt = -4.0f + 0.2f * i;
      t.push_back(tt);
      y.push_back(50.0f * std::exp(-std::pow((tt - 0.3f) / 1.1f, 2.0f)) + 5.0f + 0.3f * std::sin(7.0f * tt));
    }
  }
  // The lambda holds the this pointer, so the Peak must outlive the routine. Parameters arrive as
  // height, background, centre, width, the order of the free slots in Peak_Set. A call fills f for
  // iflag 1 or j for iflag 2 and leaves the other span untouched.
  Model_Jacobian_Routine Routine() const {
    return [this](int m, int, std::span<const float> x, std::span<float> f, std::span<float> j, int& iflag) {
      for (int i = 0; i < m; ++i) {
        const float u = (t[i] - x[2]) / x[3], e = std::exp(-u * u);
        if (iflag == 1) f[i] = x[0] * e + x[1] - y[i];
        if (iflag == 2) {
          // Column-major: the derivative by parameter c sits at i + c m. With u = (t - centre) /
          // width, the centre contributes a factor 2 u / width and the width 2 u^2 / width. For
          // height 50, width 1.1 and u = 1, e is 0.3679 and both derivatives are about 33.4.
          j[i] = e;
          j[i + m] = 1;
          j[i + 2 * m] = x[0] * e * 2 * u / x[3];
          j[i + 3 * m] = x[0] * e * 2 * u * u / x[3];
        }
      }
    };
  }
};

// Code 1 marks a free slot and code 0 a fixed one. The count of free slots, here 4, has to equal
// n_free or the fit is refused. The fixed 99 is far from the other values, so a mix-up of slots
// would show.
LSQ_Parameter_Set_Type Peak_Set() {
  LSQ_Parameter_Set_Type s;
  s.n_par = 5;
  const float v[5] = {40, 3, 0, 1.5f, 99};
  const int c[5] = {1, 1, 1, 1, 0};
  const char* names[5] = {"Height", "Background", "Centre", "Width", "Fixed"};
  for (int i = 0; i < 5; ++i) {
    s.value[i] = v[i];
    s.code[i] = static_cast<std::int16_t>(c[i]);
    s.par_name[i] = names[i];
  }
  return s;
}

TEST(LmDer, FitsAPeakAndReportsConvergence) {
  const Peak p;
  LSQ_Parameter_Set_Type s = Peak_Set();
  LSQ_Control_Type c;
  c.n_free = 4;
  c.max_cycles = 400;
  c.tolerance = 1e-5f;
  LSQ_Error_Flag = true;  // left from an earlier failure
  float chi2 = 0;
  std::string message;
  std::vector<float> res(41);
  LM_Der(p.Routine(), 41, c, s, chi2, false, message, res);
  EXPECT_FALSE(LSQ_Error_Flag);
  EXPECT_TRUE(c.converged);
  EXPECT_EQ(message.rfind("Initial Chi2:", 0), 0u) << message;
  EXPECT_NE(message.find("     Convergence reached: "), std::string::npos);
  EXPECT_NEAR(s.value[0], 50.0f, 0.3f);
  EXPECT_NEAR(s.value[1], 5.0f, 0.1f);
  EXPECT_NEAR(s.value[2], 0.3f, 0.01f);
  EXPECT_NEAR(s.value[3], 1.1f, 0.02f);
  EXPECT_EQ(s.value[4], 99.0f);
  EXPECT_EQ(s.sigma[4], 0.0f);
  double ss = 0;
  for (float r : res) ss += double(r) * r;
  // 41 observations less 4 free parameters leave 37 degrees of freedom.
  EXPECT_NEAR(chi2, ss / 37, 1e-4 * chi2);
  EXPECT_EQ(Free_Parameter_Names[2], "Centre");
  for (int j = 0; j < 4; ++j) EXPECT_GT(s.sigma[j], 0.0f);
}

TEST(LmDer, LinearModelSigmasAreTheInverseNormalMatrix) {
  // y = p0 + p1 t + p2 t^2 on 12 points: sigma_j = sqrt((J^T J)^-1_jj), no Chi2 scaling.
  std::vector<float> t, y;
  for (int i = 0; i < 12; ++i) {
    t.push_back(0.5f * i - 2.0f);
    // The last term is a repeatable scatter between -0.1 and 0.1: i = 0 gives -0.1, i = 1 gives 0
    // and i = 2 gives 0.1.
    y.push_back(1.0f - 0.4f * t.back() + 0.2f * t.back() * t.back() + 0.05f * ((i * 7) % 5 - 2));
  }
  Model_Jacobian_Routine quad = [&](int m, int, std::span<const float> x, std::span<float> f, std::span<float> j,
                                    int& iflag) {
    for (int i = 0; i < m; ++i) {
      if (iflag == 1) f[i] = x[0] + x[1] * t[i] + x[2] * t[i] * t[i] - y[i];
      if (iflag == 2) {
        j[i] = 1;
        j[i + m] = t[i];
        j[i + 2 * m] = t[i] * t[i];
      }
    }
  };
  LSQ_Parameter_Set_Type s;
  s.n_par = 3;
  for (int i = 0; i < 3; ++i) s.code[i] = 1;
  LSQ_Control_Type c;
  c.n_free = 3;
  c.max_cycles = 100;
  c.tolerance = 1e-6f;
  float chi2;
  std::string message;
  LM_Der(quad, 12, c, s, chi2, false, message);
  // (J^T J)^-1 in double by cofactors.
  double g[3][3] = {};
  // Sums t^(a + b) over the points, which is J^T J for unit weights; g[0][0] is 12 and g[0][1] is
  // 9.
  for (float tt : t)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) g[a][b] += std::pow(double(tt), a) * std::pow(double(tt), b);
  const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                     g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                     g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
  // Diagonal cofactors carry a plus sign, so each is a 2 x 2 minor over the determinant.
  const double inv_diag[3] = {(g[1][1] * g[2][2] - g[1][2] * g[2][1]) / det,
                              (g[0][0] * g[2][2] - g[0][2] * g[2][0]) / det,
                              (g[0][0] * g[1][1] - g[0][1] * g[1][0]) / det};
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.sigma[j], std::sqrt(inv_diag[j]), 2e-4 * std::sqrt(inv_diag[j])) << j;
  // Curvature_Matrix is state left behind by the last fit and is indexed from 1, hence the + 1.
  // The bound is relative for large elements and absolute for those near zero.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(Curvature_Matrix(a + 1, b + 1), g[a][b], 1e-4 * (1 + std::fabs(g[a][b])));
}

TEST(LmDer, ImproperInputLeavesEverythingAlone) {
  const Peak p;
  struct Case {
    int n_free, m;
    float tol;
    const char* line;
  };
  // Each case breaks one condition: no free parameters, fewer observations than parameters, a
  // negative tolerance, and a count unlike the codes of the set.
  const Case cases[] = {
      {0, 41, 1e-5f,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     0, number of "
       "observations:    41, tolerance:  0.0000100"},
      {4, 3, 1e-5f,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     4, number of "
       "observations:     3, tolerance:  0.0000100"},
      {4, 41, -1.0f,
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     4, number of "
       "observations:    41, tolerance: -1.0000000"},
      {3, 41, 1e-5f,  // the codes give four free parameters
       "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     3, number of "
       "observations:    41, tolerance:  0.0000100"},
  };
  for (const Case& k : cases) {
    LSQ_Parameter_Set_Type s = Peak_Set();
    LSQ_Control_Type c;
    c.n_free = k.n_free;
    c.max_cycles = 100;
    c.tolerance = k.tol;
    // Starts as true so that the check below proves the refusal itself resets it.
    c.converged = true;
    float chi2 = 0;
    std::string message;
    LM_Der(p.Routine(), k.m, c, s, chi2, false, message);
    EXPECT_EQ(message, k.line);
    EXPECT_EQ(chi2, 1.0e35f);
    EXPECT_FALSE(c.converged);
    EXPECT_EQ(s.value[0], 40.0f);
  }
}

TEST(LmDer, ZeroColumnDivergingModelAndCallLimit) {
  // A parameter that the model ignores: d = 0 becomes 1 and its sigma is sqrt(1 / 1.00001).
  Model_Jacobian_Routine ignore = [](int m, int, std::span<const float> x, std::span<float> f, std::span<float> j,
                                     int& iflag) {
    for (int i = 0; i < m; ++i) {
      // The best x[0] is the mean of 0 to 4, which is 2, with Chi2 = 10 / 3.
      if (iflag == 1) f[i] = x[0] - static_cast<float>(i);
      if (iflag == 2) {
        j[i] = 1;
        j[i + m] = 0;
      }
    }
  };
  LSQ_Parameter_Set_Type s;
  s.n_par = 2;
  s.code[0] = s.code[1] = 1;
  s.value[1] = 3.0f;
  LSQ_Control_Type c;
  c.n_free = 2;
  c.max_cycles = 100;
  c.tolerance = 0.0f;  // zero passes the check
  float chi2;
  std::string message;
  LM_Der(ignore, 5, c, s, chi2, false, message);
  EXPECT_NEAR(s.value[0], 2.0f, 1e-5f);
  EXPECT_NEAR(s.sigma[1], std::sqrt(1 / 1.00001f), 1e-6f);
  // The first column gives a curvature of 5, so sigma is about 0.447. Chi2 is above 1 here, yet
  // the sigma is not enlarged by it.
  EXPECT_NEAR(s.sigma[0], std::sqrt(1 / (5 * 1.00001f)), 1e-6f);
  // A model of huge residuals: Chi2 is still the sum of squares over the degrees of freedom.
  Model_Jacobian_Routine huge = [](int m, int, std::span<const float> x, std::span<float> f, std::span<float> j,
                                   int& iflag) {
    for (int i = 0; i < m; ++i) {
      // The square, 1e32, still fits a float, and the sum over three points divided by 3 - 1 gives
      // 1.5e32.
      if (iflag == 1) f[i] = 1.0e16f + 0 * x[0];
      if (iflag == 2) j[i] = 0;
    }
  };
  LSQ_Parameter_Set_Type h;
  h.n_par = 1;
  h.code[0] = 1;
  // The control block is reused from the fit above, so its zero tolerance stays in force.
  c.n_free = 1;
  c.max_cycles = 3;
  LM_Der(huge, 3, c, h, chi2, false, message);
  EXPECT_FLOAT_EQ(chi2, 3.0e32f / 2);
  // The call limit: "NOT reached" with the limit as a 6-wide integer.
  const Peak p;
  LSQ_Parameter_Set_Type ps = Peak_Set();
  c.n_free = 4;
  c.max_cycles = 2;
  c.tolerance = 1e-7f;
  LM_Der(p.Routine(), 41, c, ps, chi2, false, message);
  EXPECT_FALSE(c.converged);
  EXPECT_EQ(message, "Convergence NOT reached: Number of calls to model function with iflag=1 has reached      2");
}

}  // namespace
}  // namespace quellix::leastsquares
