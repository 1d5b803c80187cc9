// The Levenberg-Marquardt drivers over plain arrays (analytic Jacobian, Tikhonov-regularised
// deviations) and over a parameter set (forward differences, optional listing): the minima of
// scipy.optimize.least_squares, the sigmas of a linear model, singular and regularised
// curvatures, the outcome lines, improper input and the raised call limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "leastsquares/lm_fits.h"
#include "reference_problems.h"
#include "system/units.h"

namespace quellix::leastsquares {
namespace {

using testing::Reference_Problem;

Model_Jacobian_Routine Jacobian_Routine(const Reference_Problem& p) {
  return [&p](int m, int n, std::span<const float> x, std::span<float> f, std::span<float> j, int& iflag) {
    std::vector<double> xd(x.begin(), x.begin() + n), fd(m), jd(static_cast<std::size_t>(m) * n);
    if (iflag == 1) {
      testing::Reference_Residuals(p, xd.data(), fd.data());
      for (int i = 0; i < m; ++i) f[i] = static_cast<float>(fd[i]);
    } else if (iflag == 2) {
      testing::Reference_Jacobian(p, xd.data(), jd.data());
      for (std::size_t i = 0; i < jd.size(); ++i) j[i] = static_cast<float>(jd[i]);
    }
  };
}

Model_Residual_Routine Residual_Routine(const Reference_Problem& p) {
  return [&p](int m, int n, std::span<const float> x, std::span<float> f, int&) {
    std::vector<double> xd(x.begin(), x.begin() + n), fd(m);
    testing::Reference_Residuals(p, xd.data(), fd.data());
    for (int i = 0; i < m; ++i) f[i] = static_cast<float>(fd[i]);
  };
}

double Sum_Of_Squares(const Reference_Problem& p, const std::vector<float>& x) {
  std::vector<double> xd(x.begin(), x.end()), f(p.m);
  testing::Reference_Residuals(p, xd.data(), f.data());
  double s = 0;
  for (double v : f) s += v * v;
  return s;
}

TEST(LevenbergMarquardtFit, ReachesTheMinimaOfTheReference) {
  const auto problems = testing::Reference_Problems();
  ASSERT_EQ(problems.size(), 5u);
  for (const auto& p : problems) {
    LSQ_Control_Type c;
    c.n_free = p.n;
    c.max_cycles = 2000;
    c.tolerance = 1e-7f;
    std::vector<float> x(p.start.begin(), p.start.end()), sx(p.n);
    float chi2 = 0;
    std::string message;
    Levenberg_Marquardt_Fit(Jacobian_Routine(p), p.m, c, x, sx, chi2, false, message);
    // Single precision: the sum of squares to a few units of its last places.
    EXPECT_NEAR(Sum_Of_Squares(p, x), p.ssq, 2e-4 * p.ssq) << p.name << ": " << message;
    EXPECT_NEAR(chi2, p.ssq / std::max(1, p.m - p.n), 2e-4 * chi2) << p.name;
    for (int j = 0; j < p.n; ++j)
      EXPECT_NEAR(x[j], p.minimum[j], 2e-2 * std::fabs(p.minimum[j]) + 1e-4) << p.name << " parameter " << j;
    if (c.converged) {
      EXPECT_EQ(message.rfind("Tikhonov regularization:", 0), 0u) << message;
    }
  }
}

LSQ_Parameter_Set_Type Set_With_A_Fixed_Slot(const std::vector<double>& start) {
  // The free values at slots 1, 3, 4, ... with a fixed parameter at slot 2.
  LSQ_Parameter_Set_Type s;
  s.n_par = static_cast<int>(start.size()) + 1;
  int k = 0;
  for (int i = 0; i < s.n_par; ++i) {
    if (i == 1) {
      s.value[i] = -7;
      s.par_name[i] = "Fixed";
      continue;
    }
    s.value[i] = static_cast<float>(start[k]);
    s.code[i] = static_cast<std::int16_t>(k + 1);
    s.par_name[i] = "P" + std::to_string(k + 1);
    ++k;
  }
  return s;
}

TEST(LmDif, ReachesTheMinimaOfTheReferenceThroughAParameterSet) {
  for (const auto& p : testing::Reference_Problems()) {
    LSQ_Control_Type c;
    c.n_free = p.n;
    c.max_cycles = 4000;
    c.tolerance = 1e-7f;
    LSQ_Parameter_Set_Type s = Set_With_A_Fixed_Slot(p.start);
    float chi2 = 0;
    std::string message;
    LM_Dif(Residual_Routine(p), p.m, c, s, chi2, message);
    std::vector<float> x;
    for (int i = 0; i < s.n_par; ++i)
      if (s.code[i] != 0) x.push_back(s.value[i]);
    EXPECT_NEAR(Sum_Of_Squares(p, x), p.ssq, 1e-3 * p.ssq) << p.name << ": " << message;
    EXPECT_EQ(s.value[1], -7.0f);
    EXPECT_EQ(s.sigma[1], 0.0f);
    EXPECT_EQ(Free_Parameter_Names[1], "P2");
    if (c.converged) {
      EXPECT_EQ(message.rfind("Initial Chi2:", 0), 0u) << message;
    }
  }
}

// y = a + b t + c t^2 at 12 points with weights: residuals sqrt(w) (model - y).
struct Quadratic {
  std::vector<double> t, y, w;
  double noise;
  explicit Quadratic(double scale) : noise(scale) {
    for (int i = 0; i < 12; ++i) {
      t.push_back(0.5 * i - 2);
      y.push_back(1.5 - 0.7 * t.back() + 0.25 * t.back() * t.back() + scale * std::sin(3.1 * i));
      w.push_back(1.0 / (0.5 + 0.1 * i));
    }
  }
  Model_Jacobian_Routine Routine() const {
    return [this](int m, int, std::span<const float> x, std::span<float> f, std::span<float> j, int& iflag) {
      for (int i = 0; i < m; ++i) {
        const float s = static_cast<float>(std::sqrt(w[i])), tt = static_cast<float>(t[i]);
        if (iflag == 1) f[i] = s * (x[0] + x[1] * tt + x[2] * tt * tt - static_cast<float>(y[i]));
        if (iflag == 2) {
          j[i] = s;
          j[i + m] = s * tt;
          j[i + 2 * m] = s * tt * tt;
        }
      }
    };
  }
  // Diagonal of (J^T W J)^-1 in double precision.
  std::vector<double> Inverse_Diagonal() const {
    double a[3][3] = {};
    for (std::size_t i = 0; i < t.size(); ++i)
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] += w[i] * std::pow(t[i], r) * std::pow(t[i], c);
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    return {(a[1][1] * a[2][2] - a[1][2] * a[2][1]) / det, (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det,
            (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det};
  }
};

TEST(LevenbergMarquardtFit, LinearModelSigmasAreThoseOfTheInverseNormalMatrix) {
  // Chi2 below 1 leaves the sigmas unscaled; above 1 they grow by sqrt(Chi2).
  for (double scale : {0.05, 3.0}) {
    const Quadratic q(scale);
    LSQ_Control_Type c;
    c.n_free = 3;
    c.max_cycles = 400;
    c.tolerance = 1e-6f;
    std::vector<float> x = {0, 0, 0}, sx(5, 7.0f);
    float chi2 = 0;
    std::string message;
    std::vector<float> res(12);
    Levenberg_Marquardt_Fit(q.Routine(), 12, c, x, sx, chi2, false, message, res);
    double ss = 0;
    for (float r : res) ss += double(r) * r;
    EXPECT_NEAR(chi2, ss / 9, 1e-5 * chi2 + 1e-9);
    const auto d = q.Inverse_Diagonal();
    const double f = std::sqrt(std::max(1.0, static_cast<double>(chi2)));
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(sx[j], std::sqrt(d[j]) * f, 1e-3 * std::sqrt(d[j]) * f) << scale;
    EXPECT_EQ(sx[3], 0.0f);  // every element of sx is cleared
    EXPECT_EQ(Correlation_Matrix(2, 2), 1.0f);
    EXPECT_FALSE(LSQ_Error_Flag);
    EXPECT_EQ(message.substr(0, 36), "Tikhonov regularization:  0.0000    ") << message;
  }
}

// f = diag(k) x - 1 on n points: J^T J = k^2 I.
Model_Jacobian_Routine Diagonal_Model(float k) {
  return [k](int m, int, std::span<const float> x, std::span<float> f, std::span<float> j, int& iflag) {
    for (int i = 0; i < m; ++i) {
      if (iflag == 1) f[i] = k * x[i] - 1;
      if (iflag == 2)
        for (int c = 0; c < m; ++c) j[i + c * m] = i == c ? k : 0.0f;
    }
  };
}

TEST(LevenbergMarquardtFit, SingularCurvaturesAreRegularisedOrMarked) {
  // 1e-4 I of order 10 has determinant 1e-40: every attempt fails, sigmas 99999.9.
  LSQ_Control_Type c;
  c.n_free = 10;
  c.tolerance = 1e-5f;
  std::vector<float> x(10, 0.0f), sx(10);
  float chi2 = 0;
  std::string message;
  Levenberg_Marquardt_Fit(Diagonal_Model(0.01f), 10, c, x, sx, chi2, false, message);
  EXPECT_TRUE(LSQ_Error_Flag);
  EXPECT_EQ(LSQ_Error_Message,
            "Regularization (SVD,Tikhonov) of the final Curvature Matrix unsuccessfull (no standard deviations) ...");
  for (float s : sx) EXPECT_FLOAT_EQ(s, 99999.9f);
  // No LU factors are left for the listings to read as correlations.
  EXPECT_EQ(Correlation_Matrix(1, 2), 0.0f);
  EXPECT_EQ(Correlation_Matrix(3, 3), 1.0f);
  EXPECT_EQ(c.max_cycles, 1100);  // 0 below 5 n: 100 (n + 1)

  // A model blind to its second parameter: the zero singular value is raised to 3e-6 and the
  // first regularisation succeeds.
  auto twin = [](int m, int, std::span<const float> x, std::span<float> f, std::span<float> j, int& iflag) {
    for (int i = 0; i < m; ++i) {
      if (iflag == 1) f[i] = x[0] - (1.0f + 0.1f * i);
      if (iflag == 2) j[i] = 1.0f, j[i + m] = 0.0f;
    }
  };
  c = {};
  c.n_free = 2;
  c.tolerance = 1e-5f;
  c.max_cycles = 15;  // not below 5 n: kept
  x = {0, 0};
  sx.assign(2, 0.0f);
  Levenberg_Marquardt_Fit(twin, 3, c, x, sx, chi2, false, message);
  EXPECT_EQ(c.max_cycles, 15);
  EXPECT_TRUE(LSQ_Error_Flag);
  EXPECT_EQ(LSQ_Error_Message,
            "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger Standard Deviations");
  EXPECT_EQ(message.rfind("Tikhonov regularization:", 0), 0u);
  float tau = 0;
  ASSERT_EQ(std::sscanf(message.c_str() + 24, "%f", &tau), 1) << message;
  EXPECT_NEAR(tau, 3e-6f, 1e-10f);  // 1e-6 of the largest singular value, 3
  EXPECT_NEAR(sx[0], std::sqrt(1 / 3.0), 1e-4);
  EXPECT_NEAR(sx[1], std::sqrt(1 / 3e-6), 0.5);
}

TEST(LmDif, SingularCurvatureMarksTheSigmasAndTheDampedOneDoesNot) {
  // The same 1e-4 I is inverted after normalisation with 1.0001 on the diagonal: sigmas near 100.
  auto diag = [](int m, int, std::span<const float> x, std::span<float> f, int&) {
    for (int i = 0; i < m; ++i) f[i] = 0.01f * x[i] - 1;
  };
  LSQ_Parameter_Set_Type s;
  s.n_par = 10;
  for (int i = 0; i < 10; ++i) s.code[i] = 1, s.value[i] = 0;
  LSQ_Control_Type c;
  c.n_free = 10;
  c.tolerance = 1e-5f;
  float chi2 = 0;
  std::string message;
  LM_Dif(diag, 10, c, s, chi2, message);
  EXPECT_EQ(c.max_cycles, 2200);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(s.sigma[i], 1.0 / std::sqrt(1.0001e-4), 0.05) << i;
  EXPECT_FALSE(LSQ_Error_Flag);

  // Two parameters that enter only as their sum: the damped matrix [1.0001 1; 1 1.0001] is
  // invertible, huge sigmas; a model blind to its second parameter has a zero curvature
  // diagonal, counted as 1.
  auto blind = [](int m, int, std::span<const float> x, std::span<float> f, int&) {
    for (int i = 0; i < m; ++i) f[i] = x[0] - 0.5f * i;
  };
  s = {};
  s.n_par = 2;
  s.code[0] = s.code[1] = 1;
  s.value[0] = s.value[1] = 1;
  c = {};
  c.n_free = 2;
  c.tolerance = 1e-5f;
  LM_Dif(blind, 4, c, s, chi2, message);
  EXPECT_NEAR(s.value[0], 0.75f, 1e-4f);
  EXPECT_NEAR(s.sigma[1], std::sqrt(1 / 1.0001), 1e-4);
  EXPECT_NEAR(s.sigma[0], std::sqrt(1 / (1.0001 * 4)), 1e-4);
}

TEST(LmDrivers, ImproperInputAndTheModelsStop) {
  LSQ_Control_Type c;
  c.n_free = 0;
  c.tolerance = 1e-4f;
  std::vector<float> x = {5}, sx = {3};
  float chi2 = 0;
  std::string message = "old";
  Levenberg_Marquardt_Fit(Diagonal_Model(1), 10, c, x, sx, chi2, false, message);
  EXPECT_EQ(message,
            "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     0, number "
            "of observations:    10, tolerance:  0.0001000");
  EXPECT_EQ(chi2, 1.0e35f);
  EXPECT_EQ(x[0], 5.0f);
  EXPECT_EQ(sx[0], 3.0f);
  // n above m, a negative tolerance, and a parameter set unlike n_free are refused alike.
  c.n_free = 2;
  x = {1, 1};
  sx = {0, 0};
  Levenberg_Marquardt_Fit(Diagonal_Model(1), 1, c, x, sx, chi2, false, message);
  EXPECT_EQ(message.rfind("Improper input", 0), 0u);
  LSQ_Parameter_Set_Type s;
  s.n_par = 3;
  s.code[0] = s.code[1] = s.code[2] = 1;  // three free parameters for n_free 2
  auto res = [](int m, int, std::span<const float>, std::span<float> f, int&) {
    for (int i = 0; i < m; ++i) f[i] = 1;
  };
  LM_Dif(res, 10, c, s, chi2, message);
  EXPECT_EQ(message.rfind("Improper input", 0), 0u);
  c.n_free = 3001;
  LM_Dif(res, 4000, c, s, chi2, message);
  EXPECT_EQ(message.rfind("Improper input", 0), 0u);

  // A model that stops after its first Jacobian: no outcome line, factors still used.
  int calls = 0;
  auto stopping = [&calls](int m, int, std::span<const float> x, std::span<float> f, std::span<float> j, int& iflag) {
    if (iflag == 1 && ++calls > 2) {
      iflag = -3;
      return;
    }
    for (int i = 0; i < m; ++i) {
      if (iflag == 1) f[i] = 2 * x[0] - i;
      if (iflag == 2) j[i] = 2;
    }
  };
  c = {};
  c.n_free = 1;
  c.tolerance = 1e-6f;
  c.converged = true;
  x = {0};
  sx = {0};
  LSQ_Error_Flag = true;
  Levenberg_Marquardt_Fit(stopping, 4, c, x, sx, chi2, false, message);
  EXPECT_FALSE(c.converged);
  EXPECT_TRUE(message.empty());
  EXPECT_FALSE(LSQ_Error_Flag);                                        // cleared as the fit started
  EXPECT_NEAR(sx[0], 0.25f * std::sqrt(std::max(chi2, 1.0f)), 1e-5f);  // sqrt(1 / (4 x 2^2))
}

TEST(LmDif, ListsTheFactorsCurvatureAndInverseOnAUnit) {
  const auto problems = testing::Reference_Problems();
  const auto& p = problems[0];  // Bard
  const std::string path =
      (std::filesystem::temp_directory_path() / ("lm_dif_listing_test_" + std::to_string(::getpid()) + ".txt"))
          .string();
  const int unit = 71;
  ASSERT_EQ(
      system::Open_Unit(unit, path, {.status = system::File_Status::Replace, .action = system::File_Action::Write}), 0);
  LSQ_Control_Type c;
  c.n_free = 3;
  c.tolerance = 1e-6f;
  LSQ_Parameter_Set_Type s = Set_With_A_Fixed_Slot(p.start);
  float chi2 = 0;
  std::string message;
  LM_Dif(Residual_Routine(p), p.m, c, s, chi2, message, {}, unit);
  system::Close_Unit(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0], "  Output pseudo-Jacobian for     3 free parameters");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].size(), 30u);  // three G10.3 values of R's first row
  EXPECT_EQ(lines[6], "  Diagonal of the calculated Curvature matrix for     3 free parameters");
  EXPECT_EQ(lines[9].rfind("  Maxvalue of Correl before inversion: ", 0), 0u);
  EXPECT_EQ(lines[10].rfind("  Minvalue of Correl before inversion: ", 0), 0u);
  EXPECT_EQ(lines[12], "  Diagonal of the Inverse Correlation matrix for     3 free parameters");
  EXPECT_EQ(lines[16], "  Variances for     3 free parameters");
  // The variances listed are the squared sigmas of the fit.
  float v[3];
  ASSERT_EQ(std::sscanf(lines[18].c_str(), "%10f%10f%10f", &v[0], &v[1], &v[2]), 3) << lines[18];
  EXPECT_NEAR(std::sqrt(v[0]), s.sigma[0], 2e-3 * s.sigma[0]);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace quellix::leastsquares
