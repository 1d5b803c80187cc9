// Time-of-flight shapes: erfc, the scaled exponential integral, the split exponential product
// and the back-to-back profiles (normalisation and derivatives against finite differences).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "profiles/tof_profiles.h"

namespace qp = quellix::profiles;

namespace {

double simpson(const std::function<double(double)>& f, double a, double b, int n) {
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(a + i * h);
  return sum * h / 3.0;
}

double central_difference(const std::function<double(float)>& f, float p, float step) {
  const float up = p + step, down = p - step;
  return (f(up) - f(down)) / (static_cast<double>(up) - static_cast<double>(down));
}

// Restores the module flag after a test that changes it.
struct Lorentzian_Flag {
  bool saved = qp::TOF_Lorentzian_Component;
  explicit Lorentzian_Flag(bool on) { qp::TOF_Lorentzian_Component = on; }
  ~Lorentzian_Flag() { qp::TOF_Lorentzian_Component = saved; }
};

struct PV_Args {
  float dt, alpha, beta, gamma, eta;
};

float pv_value(const PV_Args& a) {
  float v = 0.0f;
  qp::Calc_BackToBack_PV_Profile(a.dt, a.alpha, a.beta, a.gamma, a.eta, v);
  return v;
}

// A row of the numerical convolutions of scripts/reference/back_to_back_convolution_reference.py:
// the peak of rise alpha and decay beta convolved with a Gaussian of variance `width` (kind G)
// or a Lorentzian of full width `width` (kind L), at dt, with its derivatives.
struct Convolution_Row {
  char kind = 'G';
  float alpha = 0, beta = 0, width = 0, dt = 0;
  double value = 0, d_dt = 0, d_alpha = 0, d_beta = 0, d_width = 0;
  double peak = 0;  // the largest value of the rows of its peak
};

std::vector<Convolution_Row> convolution_rows() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/profiles/back_to_back_convolution.txt");
  std::vector<Convolution_Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    Convolution_Row r;
    f >> r.kind >> r.alpha >> r.beta >> r.width >> r.dt >> r.value >> r.d_dt >> r.d_alpha >> r.d_beta >> r.d_width;
    if (f) rows.push_back(r);
  }
  for (Convolution_Row& r : rows)
    for (const Convolution_Row& o : rows)
      if (o.kind == r.kind && o.alpha == r.alpha && o.beta == r.beta && o.width == r.width)
        r.peak = std::max(r.peak, o.value);
  return rows;
}

// The library's value and derivative record of a row: the Gaussian profile, or the Lorentzian
// part alone (the pseudo-Voigt with eta 1).
float library_value(const Convolution_Row& r, qp::TOF_Profile_Derivatives_Type* d) {
  float v = 0.0f;
  if (r.kind == 'G') {
    qp::Calc_BackToBack_Gauss_Profile(r.dt, r.alpha, r.beta, r.width, v, d);
  } else {
    Lorentzian_Flag on(true);
    qp::Calc_BackToBack_PV_Profile(r.dt, r.alpha, r.beta, r.width, 1.0f, v, d);
  }
  return v;
}

}  // namespace

TEST(Erfc, MatchesTheLibraryErfcWithinTheFitAccuracy) {
  for (double x = -4.0; x <= 9.0; x += 0.0625) {
    SCOPED_TRACE(x);
    const double exact = std::erfc(x);
    EXPECT_NEAR(qp::Compute_Erfc_dp(x), exact, 1.2e-7 * exact);
    // In single precision the exponent -x^2 carries a rounding error of about x^2 * 6e-8.
    EXPECT_NEAR(qp::Compute_Erfc(static_cast<float>(x)), exact, (3.0e-7 + 1.2e-7 * x * x) * exact);
    if (x > 0.0) {
      EXPECT_EQ(qp::Compute_Erfc_dp(-x), 2.0 - qp::Compute_Erfc_dp(x));
      EXPECT_EQ(qp::Compute_Erfc(static_cast<float>(-x)), 2.0f - qp::Compute_Erfc(static_cast<float>(x)));
    }
    const double slope = -2.0 / std::sqrt(3.14159265358979323846) * std::exp(-x * x);
    EXPECT_NEAR(qp::Compute_Erfc_Derivative_dp(x), slope, 1.0e-12 * std::fabs(slope) + 1e-300);
    EXPECT_NEAR(qp::Compute_Erfc_Derivative(static_cast<float>(x)), slope, 1.0e-6 * std::fabs(slope) + 1e-40);
  }
  EXPECT_NEAR(qp::Compute_Erfc_dp(0.0), 1.00000003, 1.0e-15);  // the fit's value at 0
}

TEST(ScaledExponentialIntegral, AgreesWithIndependentValues) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/profiles/scaled_exponential_integral.txt");
  ASSERT_TRUE(in) << "reference table missing";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    double zr, zi, sr, si;
    fields >> zr >> zi >> sr >> si;
    SCOPED_TRACE(line);
    const std::complex<double> s = qp::Calc_Scaled_Exponential_Integral({zr, zi});
    // The series loses about e^Re(z) to cancellation (1e-8 at z = 10), far below single precision.
    const double size = std::abs(std::complex<double>(sr, si));
    EXPECT_NEAR(s.real(), sr, 2.0e-8 * size);
    EXPECT_NEAR(s.imag(), si, 2.0e-8 * size + 1.0e-15);
    ++rows;
  }
  EXPECT_GT(rows, 20);
  EXPECT_NEAR(qp::Calc_Scaled_Exponential_Integral({1.0, 0.0}).real(), 0.5963473623, 1.0e-10);
  EXPECT_EQ(qp::Calc_Scaled_Exponential_Integral({0.0, 0.0}), std::complex<double>(1.0e300, 0.0));
}

TEST(ScaledExponentialIntegral, SeriesAndFractionJoinAtTheirBorders) {
  // Just inside and outside |z| = 10 (series, then fraction for Re z > 0) and |z| = 20 on the
  // negative side the two forms give one function, to well within single precision (the
  // 120-level fraction converges slowest on the negative real axis).
  struct Case {
    std::complex<double> inside, outside;
  };
  const std::vector<Case> cases = {{{10.0, 0.0}, {10.0 + 1e-9, 0.0}},
                                   {{6.0, 8.0}, {6.0 + 1e-9, 8.0}},
                                   {{-20.0 + 1e-9, 0.0}, {-20.0, 0.0}},
                                   {{-12.0 + 1e-9, 16.0}, {-12.0, 16.0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inside.real());
    const auto a = qp::Calc_Scaled_Exponential_Integral(c.inside);
    const auto b = qp::Calc_Scaled_Exponential_Integral(c.outside);
    EXPECT_NEAR(std::abs(a - b), 0.0, 5.0e-7 * std::abs(a));
  }
}

TEST(SplitExponential, LargeExponentsStayFinite) {
  // exp(1000) overflows a double, exp(1000) erfc(20) does not.
  const double p = qp::Exp_Times_Erfc(1000.0, 20.0);
  ASSERT_TRUE(std::isfinite(p));
  EXPECT_NEAR(std::log(p), 1000.0 + std::log(std::erfc(20.0)), 2.0e-7);
  const double d = qp::Exp_Times_Erfc_Derivative(1000.0, 20.0);
  EXPECT_NEAR(std::log(-d), 1000.0 - 400.0 + std::log(2.0 / std::sqrt(3.14159265358979323846)), 1.0e-9);
  // u = 5000 goes in 15 factors.
  const double q = qp::Exp_Times_Erfc(5000.0, 70.0);
  ASSERT_TRUE(std::isfinite(q));
  EXPECT_NEAR(std::log(q), 5000.0 + static_cast<double>(std::log(std::erfc(70.0L))), 1.0e-12);
  EXPECT_NEAR(qp::Exp_Times_Erfc(-3.0, 0.5), std::exp(-3.0) * std::erfc(0.5), 1.2e-7 * std::exp(-3.0));
}

// From y = 25.3 on erfc(y) nears the end of the range of a double, not exp(u) erfc(y): the
// product and its derivative follow the long-double product (whose range reaches erfc(100)) to
// rounding, and join the split product at the border.
TEST(SplitExponential, ProductStaysExactWhereErfcUnderflows) {
  struct Case {
    double u, y;
  };
  const std::vector<Case> cases = {{676.0, 26.0},  {700.0, 26.5},    {650.0, 27.0}, {903.0, 30.0}, {2000.0, 45.0},
                                   {4950.0, 70.0}, {10003.0, 100.0}, {-5.0, 26.2},  {640.0, 25.4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    const long double exact = std::exp(static_cast<long double>(c.u)) * std::erfc(static_cast<long double>(c.y));
    const long double slope = -2.0L / std::sqrt(3.14159265358979323846264L) *
                              std::exp(static_cast<long double>(c.u) - static_cast<long double>(c.y) * c.y);
    const double p = qp::Exp_Times_Erfc(c.u, c.y), d = qp::Exp_Times_Erfc_Derivative(c.u, c.y);
    // The exponent u - y^2 is rounded to its last place, which exp turns into a relative error;
    // the derivative's constant 2/sqrt(pi) is the fit's 1.128379167096.
    const double rounding = 2.3e-16 * (std::fabs(c.u) + c.y * c.y);
    EXPECT_NEAR(p, static_cast<double>(exact), (1.0e-14 + rounding) * static_cast<double>(exact));
    EXPECT_NEAR(d, static_cast<double>(slope), (1.0e-12 + rounding) * std::fabs(static_cast<double>(slope)));
  }
  // Across the border both forms keep the fit's accuracy.
  for (double y = 25.0; y <= 25.8; y += 0.01) {
    SCOPED_TRACE(y);
    const long double exact = std::exp(static_cast<long double>(y) * y) * std::erfc(static_cast<long double>(y));
    EXPECT_NEAR(qp::Exp_Times_Erfc(y * y, y), static_cast<double>(exact), 1.2e-7 * static_cast<double>(exact));
  }
}

TEST(BackToBackGauss, IntegratesToOneAndMatchesFiniteDifferences) {
  struct Case {
    float alpha, beta, sigma;
  };
  const std::vector<Case> cases = {{0.5f, 0.05f, 4.0f}, {0.2f, 0.03f, 40.0f}, {1.5f, 0.4f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    auto value = [&](float dt, float alpha, float beta, float sigma) {
      float v = 0.0f;
      qp::Calc_BackToBack_Gauss_Profile(dt, alpha, beta, sigma, v);
      return static_cast<double>(v);
    };
    const double width = 30.0 * std::sqrt(c.sigma) + 40.0 / c.beta + 40.0 / c.alpha;
    const double area =
        simpson([&](double t) { return value(float(t), c.alpha, c.beta, c.sigma); }, -width, width, 20000);
    EXPECT_NEAR(area, 1.0, 1.0e-6);

    for (const float dt : {-8.0f, -1.5f, 0.0f, 2.0f, 25.0f}) {
      SCOPED_TRACE(dt);
      qp::TOF_Profile_Derivatives_Type d;
      d.eta = 7.0f;
      d.kappa = 8.0f;
      float v = 0.0f;
      qp::Calc_BackToBack_Gauss_Profile(dt, c.alpha, c.beta, c.sigma, v, &d);
      EXPECT_EQ(d.eta, 7.0f) << "fields it does not have are left alone";
      EXPECT_EQ(d.kappa, 8.0f);
      const double tol = 1.0e-3 * v + 1.0e-9;
      EXPECT_NEAR(d.dt, central_difference([&](float p) { return value(p, c.alpha, c.beta, c.sigma); }, dt, 1e-2f),
                  tol);
      EXPECT_NEAR(d.alpha,
                  central_difference([&](float p) { return value(dt, p, c.beta, c.sigma); }, c.alpha, 1e-3f * c.alpha),
                  tol / c.alpha);
      EXPECT_NEAR(d.beta,
                  central_difference([&](float p) { return value(dt, c.alpha, p, c.sigma); }, c.beta, 1e-3f * c.beta),
                  tol / c.beta);
      EXPECT_NEAR(d.sigma,
                  central_difference([&](float p) { return value(dt, c.alpha, c.beta, p); }, c.sigma, 1e-3f * c.sigma),
                  tol / c.sigma);
      // gamma = sqrt(8 ln 2 sigma): d/dgamma = d/dsigma * gamma / (4 ln 2).
      const double gamma = std::sqrt(c.sigma / 0.18033688011112042);
      EXPECT_NEAR(d.gamma, d.sigma * gamma * 0.36067376022224085, 1.0e-5 * std::fabs(d.gamma) + 1e-12);
    }
  }
}

TEST(BackToBackGauss, VanishingValueGivesZeroDerivatives) {
  qp::TOF_Profile_Derivatives_Type d{1, 1, 1, 1, 1, 1, 1};
  float v = 1.0f;
  qp::Calc_BackToBack_Gauss_Profile(-2000.0f, 0.5f, 0.05f, 1.0f, v, &d);
  EXPECT_LE(v, 1.0e-30f);
  for (float f : {d.alpha, d.beta, d.dt, d.sigma, d.gamma}) EXPECT_EQ(f, 0.0f);
}

// From a decay (or rise) constant a hundredth of the inverse Gaussian width to a thousand times
// it, and the same for the Lorentzian part: values and derivatives as the numerical convolution
// gives them, and finite, also where exp((beta sigma)^2 / 2) leaves the range of a double.
TEST(BackToBackShapes, FollowTheNumericalConvolutionForEveryDecayConstant) {
  const std::vector<Convolution_Row> rows = convolution_rows();
  ASSERT_GT(rows.size(), 800u) << "reference table missing";
  for (const Convolution_Row& r : rows) {
    SCOPED_TRACE(std::string(1, r.kind) + " alpha " + std::to_string(r.alpha) + " beta " + std::to_string(r.beta) +
                 " width " + std::to_string(r.width) + " dt " + std::to_string(r.dt));
    qp::TOF_Profile_Derivatives_Type d;
    const float v = library_value(r, &d);
    const float width = r.kind == 'G' ? d.sigma : d.gamma;
    for (float x : {v, d.dt, d.alpha, d.beta, width}) ASSERT_TRUE(std::isfinite(x));
    EXPECT_NEAR(v, r.value, 2.0e-6 * r.value + 1.0e-6 * r.peak);
    // Each derivative to 1e-3 of itself, or to 3e-4 of the peak over its parameter (the spread
    // in dt: the standard deviation or the full width). The largest miss, 9e-5, is where the
    // decay side's erfc argument nears 25 from below: there the derivative is the small rest of
    // the terms of the normalisation and of erfc, whose fit leaves it that error.
    const double spread = r.kind == 'G' ? std::sqrt(static_cast<double>(r.width)) : r.width;
    EXPECT_NEAR(d.dt, r.d_dt, 1.0e-3 * std::fabs(r.d_dt) + 3.0e-4 * r.peak / spread);
    EXPECT_NEAR(d.alpha, r.d_alpha, 1.0e-3 * std::fabs(r.d_alpha) + 3.0e-4 * r.peak / r.alpha);
    EXPECT_NEAR(d.beta, r.d_beta, 1.0e-3 * std::fabs(r.d_beta) + 3.0e-4 * r.peak / r.beta);
    EXPECT_NEAR(width, r.d_width, 1.0e-3 * std::fabs(r.d_width) + 3.0e-4 * r.peak / r.width);
  }
}

// Every Gaussian peak of the table keeps unit area: its integrated intensity is the whole
// intensity of its reflection, whatever the decay and rise constants.
TEST(BackToBackGauss, KeepsUnitAreaForEveryDecayConstant) {
  std::vector<Convolution_Row> peaks;
  for (const Convolution_Row& r : convolution_rows()) {
    if (r.kind != 'G') continue;
    const bool seen = std::any_of(peaks.begin(), peaks.end(), [&](const Convolution_Row& p) {
      return p.alpha == r.alpha && p.beta == r.beta && p.width == r.width;
    });
    if (!seen) peaks.push_back(r);
  }
  ASSERT_EQ(peaks.size(), 80u);
  for (const Convolution_Row& p : peaks) {
    SCOPED_TRACE("alpha " + std::to_string(p.alpha) + " beta " + std::to_string(p.beta) + " sigma^2 " +
                 std::to_string(p.width));
    const double s = std::sqrt(static_cast<double>(p.width));
    const double left = 12.0 * s + 40.0 / p.alpha, right = 12.0 * s + 40.0 / p.beta;
    bool finite = true;
    auto f = [&](double t) {
      float v = 0.0f;
      qp::Calc_BackToBack_Gauss_Profile(static_cast<float>(t), p.alpha, p.beta, p.width, v);
      finite = finite && std::isfinite(v);
      return static_cast<double>(v);
    };
    // Steps of a tenth of the standard deviation, over which the peak is smooth.
    const int n = 2 * static_cast<int>(std::ceil(5.0 * (left + right) / s));
    EXPECT_NEAR(simpson(f, -left, right, n), 1.0, 1.0e-5);
    EXPECT_TRUE(finite);
  }
}

TEST(BackToBackPV, IntegratesToOne) {
  Lorentzian_Flag on(true);
  for (const float eta : {0.0f, 0.5f, 1.0f}) {
    SCOPED_TRACE(eta);
    const PV_Args a{0.0f, 0.4f, 0.05f, 6.0f, eta};
    // The Lorentzian tails beyond +-T hold gamma / (pi T) of the area (to first order).
    const double T = 2000.0;
    auto f = [&](double t) {
      PV_Args b = a;
      b.dt = float(t);
      return static_cast<double>(pv_value(b));
    };
    const double area = simpson(f, -T, -60.0, 2000) + simpson(f, -60.0, 300.0, 20000) + simpson(f, 300.0, T, 2000);
    EXPECT_NEAR(area + eta * a.gamma / (3.14159265358979 * T), 1.0, 5.0e-5);
  }
}

TEST(BackToBackPV, DerivativesAgreeWithFiniteDifferences) {
  struct Case {
    const char* name;
    bool lorentzian;
    PV_Args args;
  };
  const std::vector<Case> cases = {{"Gaussian only", false, {0, 0.5f, 0.05f, 5.0f, 0.4f}},
                                   {"pseudo-Voigt", true, {0, 0.5f, 0.05f, 5.0f, 0.4f}},
                                   {"narrow, mostly Lorentzian", true, {0, 1.2f, 0.3f, 1.5f, 0.8f}}};
  for (const Case& c : cases) {
    Lorentzian_Flag flag(c.lorentzian);
    for (const float dt : {-30.0f, -3.0f, -0.5f, 0.0f, 1.0f, 12.0f, 60.0f}) {
      SCOPED_TRACE(std::string(c.name) + ", dt = " + std::to_string(dt));
      PV_Args a = c.args;
      a.dt = dt;
      qp::TOF_Profile_Derivatives_Type d;
      d.kappa = 9.0f;
      float v = 0.0f;
      qp::Calc_BackToBack_PV_Profile(a.dt, a.alpha, a.beta, a.gamma, a.eta, v, &d);
      EXPECT_FLOAT_EQ(v, pv_value(a));
      EXPECT_EQ(d.kappa, 9.0f);
      auto fd = [&](float PV_Args::*field, float step) {
        return central_difference(
            [&](float p) {
              PV_Args b = a;
              b.*field = p;
              return pv_value(b);
            },
            a.*field, step);
      };
      const double tol = 1.0e-3 * v + 1.0e-9;
      EXPECT_NEAR(d.dt, fd(&PV_Args::dt, 1e-2f), tol);
      EXPECT_NEAR(d.alpha, fd(&PV_Args::alpha, 1e-3f * a.alpha), tol / a.alpha);
      EXPECT_NEAR(d.beta, fd(&PV_Args::beta, 1e-3f * a.beta), tol / a.beta);
      EXPECT_NEAR(d.gamma, fd(&PV_Args::gamma, 1e-3f * a.gamma), tol / a.gamma);
      EXPECT_NEAR(d.eta, fd(&PV_Args::eta, 0.01f), tol);
      EXPECT_FLOAT_EQ(d.sigma, d.gamma / (0.36067376f * a.gamma));
    }
  }
}

// The rise derivative on a real high-resolution bank (alph1 4, beta0 0.001, beta1 3.63, Sig-2
// 403.35, Sig-1 10, Gam-1 22.587, Gam-2 2.25869; alpha = alph1 / d): alpha times the Gaussian width
// runs from 17 to 150, so that the rise moves the peak by about 1/alpha and hardly shapes it, and
// dOmega/dalpha is some 1e-3 of Omega/alpha. Against central differences over 5 % of alpha (the
// curvature of the 1/alpha shift keeps them within 0.3 %), within 2 % of the derivative, on both
// flanks and the tail, with the Thompson-Cox-Hastings width and mixing of the bank's Lorentzian
// part and without it (the Gaussian width alone).
TEST(BackToBackPV, RiseDerivativeOfARealBankFollowsCentralDifferences) {
  struct Reflection {
    float d, alpha, beta, gaussian_fwhm, fwhm, eta;
  };
  const std::vector<Reflection> bank = {{0.55f, 7.27273f, 39.6704f, 14.881f, 23.035f, 0.64323f},
                                        {0.80f, 5.0f, 8.8633f, 30.848f, 42.428f, 0.53819f},
                                        {1.20f, 3.33333f, 1.75158f, 68.686f, 85.962f, 0.42779f},
                                        {1.80f, 2.22222f, 0.346793f, 153.82f, 180.34f, 0.33172f},
                                        {2.60f, 1.53846f, 0.0804352f, 320.29f, 360.55f, 0.26121f},
                                        {3.30f, 1.21212f, 0.0316091f, 515.61f, 569.21f, 0.22402f}};
  for (const bool lorentzian : {false, true}) {
    Lorentzian_Flag flag(lorentzian);
    for (const Reflection& r : bank) {
      const float H = lorentzian ? r.fwhm : r.gaussian_fwhm, eta = lorentzian ? r.eta : 0.0f;
      for (const float u : {-3.0f, -1.5f, -0.7f, -0.3f, 0.3f, 0.7f, 1.5f, 3.0f}) {
        SCOPED_TRACE(std::string(lorentzian ? "pseudo-Voigt" : "Gaussian") + ", d = " + std::to_string(r.d) +
                     ", dt/H = " + std::to_string(u));
        const PV_Args a{u * H, r.alpha, r.beta, H, eta};
        qp::TOF_Profile_Derivatives_Type d;
        float v = 0.0f;
        qp::Calc_BackToBack_PV_Profile(a.dt, a.alpha, a.beta, a.gamma, a.eta, v, &d);
        const double numeric = central_difference(
            [&](float p) {
              PV_Args b = a;
              b.alpha = p;
              return pv_value(b);
            },
            a.alpha, 0.05f * a.alpha);
        ASSERT_GT(std::fabs(numeric), 1.0e-6 * v / a.alpha);
        EXPECT_NEAR(d.alpha, numeric, 0.02 * std::fabs(numeric));
      }
    }
  }
}

TEST(BackToBackPV, LorentzianFlagAndMixing) {
  const PV_Args a{-1.0f, 0.5f, 0.05f, 5.0f, 0.7f};
  float gauss = 0.0f;
  qp::Calc_BackToBack_Gauss_Profile(a.dt, a.alpha, a.beta, 0.18033688f * a.gamma * a.gamma, gauss);
  {
    // Without the flag eta is ignored and its derivative is 0.
    Lorentzian_Flag off(false);
    qp::TOF_Profile_Derivatives_Type d;
    d.eta = 5.0f;
    float v = 0.0f;
    qp::Calc_BackToBack_PV_Profile(a.dt, a.alpha, a.beta, a.gamma, a.eta, v, &d);
    EXPECT_EQ(v, pv_value({a.dt, a.alpha, a.beta, a.gamma, 0.0f}));
    EXPECT_FLOAT_EQ(v, gauss);
    EXPECT_EQ(d.eta, 0.0f);
  }
  Lorentzian_Flag on(true);
  qp::TOF_Profile_Derivatives_Type d0, d1;
  float v0 = 0.0f, v1 = 0.0f;
  qp::Calc_BackToBack_PV_Profile(a.dt, a.alpha, a.beta, a.gamma, 0.0f, v0, &d0);
  qp::Calc_BackToBack_PV_Profile(a.dt, a.alpha, a.beta, a.gamma, 1.0f, v1, &d1);
  EXPECT_FLOAT_EQ(v0, gauss);        // eta = 0: the Gaussian value
  EXPECT_FLOAT_EQ(d0.eta, v1 - v0);  // and the eta field is L - G
  EXPECT_FLOAT_EQ(d1.eta, v1 - v0);
  EXPECT_GT(v1, 0.0f);
}

TEST(BackToBackPV, LorentzianPartsSurviveAVanishingGaussian) {
  // Far before the peak the Gaussian part underflows, its derivative parts are 0, and the
  // Lorentzian tail still carries value and derivatives.
  Lorentzian_Flag on(true);
  const PV_Args a{-400.0f, 0.5f, 0.05f, 2.0f, 0.5f};
  qp::TOF_Profile_Derivatives_Type d;
  float v = 0.0f;
  qp::Calc_BackToBack_PV_Profile(a.dt, a.alpha, a.beta, a.gamma, a.eta, v, &d);
  float g = 1.0f;
  qp::Calc_BackToBack_Gauss_Profile(a.dt, a.alpha, a.beta, 0.18033688f * a.gamma * a.gamma, g);
  EXPECT_LE(g, 1.0e-30f);
  EXPECT_GT(v, 0.0f);
  const double tail = central_difference(
      [&](float p) {
        return pv_value({p, a.alpha, a.beta, a.gamma, a.eta});
      },
      a.dt, 0.5f);
  EXPECT_NEAR(d.dt, tail, 1.0e-3 * std::fabs(tail));
  EXPECT_FLOAT_EQ(d.eta, v / a.eta);  // L - G with G = 0
}

TEST(SplitExponential, AbsurdExponentsEndAtOnce) {
  // exp(1e12) erfc(0.5) overflows; the product says so at once instead of multiplying on.
  EXPECT_TRUE(std::isinf(qp::Exp_Times_Erfc(1.0e12, 0.5)));
  EXPECT_TRUE(std::isinf(qp::Exp_Times_Erfc(1.0e300, 0.5)));
  // exp(1e300) erfc(1e10) = exp(1e300 - 1e20) / (1e10 sqrt(pi)) overflows too: no NaN of inf * 0.
  EXPECT_TRUE(std::isinf(qp::Exp_Times_Erfc(1.0e300, 1.0e10)));
  EXPECT_EQ(qp::Exp_Times_Erfc(1.0e3, 1.0e10), 0.0);
}
