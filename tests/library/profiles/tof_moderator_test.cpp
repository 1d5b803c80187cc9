// Moderator time-of-flight profile: normalisation, derivatives against finite differences, the
// moderator ratio's limits, the asymptotic Gaussian terms and the removable poles at beta = alpha.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "profiles/tof_moderator.h"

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

struct Lorentzian_Flag {
  bool saved = qp::TOF_Lorentzian_Component;
  explicit Lorentzian_Flag(bool on) { qp::TOF_Lorentzian_Component = on; }
  ~Lorentzian_Flag() { qp::TOF_Lorentzian_Component = saved; }
};

struct Args {
  float dt, d, alpha, beta, gamma, eta, kappa, two_sin_theta;
};

float value_of(const Args& a, qp::TOF_Profile_Derivatives_Type* der = nullptr) {
  float v = 0.0f;
  qp::Calc_TOF_Moderator_PV_Profile(a.dt, a.d, a.alpha, a.beta, a.gamma, a.eta, a.kappa, a.two_sin_theta, v, der);
  return v;
}

// A typical reflection: d = 1.5 angstrom on a backscattering bank (lambda about 2.9 angstrom,
// R about 0.8 at kappa = 40 meV).
const Args typical{0.0f, 1.5f, 0.6f, 0.08f, 4.0f, 0.3f, 40.0f, 1.95f};

}  // namespace

TEST(ModeratorProfile, IntegratesToOne) {
  struct Case {
    const char* name;
    bool lorentzian;
    Args args;
  };
  const std::vector<Case> cases = {
      {"Gaussian, R about 0.8", false, typical},
      {"pseudo-Voigt", true, typical},
      {"slow component off (small kappa)", false, {0, 1.5f, 0.6f, 0.08f, 4.0f, 0.3f, 0.01f, 1.95f}},
      {"beta equal to alpha", false, {0, 1.5f, 0.3f, 0.3f, 3.0f, 0.0f, 40.0f, 1.95f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lorentzian_Flag flag(c.lorentzian);
    auto f = [&](double t) {
      Args b = c.args;
      b.dt = float(t);
      return static_cast<double>(value_of(b));
    };
    const double T = 3000.0;
    const double area = simpson(f, -T, -60.0, 3000) + simpson(f, -60.0, 400.0, 20000) + simpson(f, 400.0, T, 3000);
    const double tail = c.lorentzian ? c.args.eta * c.args.gamma / (3.14159265358979 * T) : 0.0;
    EXPECT_NEAR(area + tail, 1.0, 5.0e-5);
  }
}

TEST(ModeratorProfile, DerivativesAgreeWithFiniteDifferences) {
  struct Case {
    const char* name;
    bool lorentzian;
    Args args;
  };
  const std::vector<Case> cases = {
      {"Gaussian", false, typical},
      {"pseudo-Voigt", true, typical},
      {"fast decay, long wavelength", true, {0, 3.0f, 1.5f, 0.12f, 2.0f, 0.6f, 25.0f, 1.2f}},
  };
  for (const Case& c : cases) {
    Lorentzian_Flag flag(c.lorentzian);
    for (const float dt : {-12.0f, -2.0f, 0.0f, 1.5f, 6.0f, 30.0f}) {
      SCOPED_TRACE(std::string(c.name) + ", dt = " + std::to_string(dt));
      Args a = c.args;
      a.dt = dt;
      qp::TOF_Profile_Derivatives_Type der;
      const float v = value_of(a, &der);
      EXPECT_EQ(v, value_of(a));
      auto fd = [&](float Args::*field, float step) {
        return central_difference(
            [&](float p) {
              Args b = a;
              b.*field = p;
              return static_cast<double>(value_of(b));
            },
            a.*field, step);
      };
      const double tol = 2.0e-3 * v + 1.0e-9;
      EXPECT_NEAR(der.dt, fd(&Args::dt, 1e-2f), tol);
      EXPECT_NEAR(der.alpha, fd(&Args::alpha, 1e-3f * a.alpha), tol / a.alpha);
      EXPECT_NEAR(der.beta, fd(&Args::beta, 1e-3f * a.beta), tol / a.beta);
      EXPECT_NEAR(der.gamma, fd(&Args::gamma, 1e-3f * a.gamma), tol / a.gamma);
      EXPECT_NEAR(der.kappa, fd(&Args::kappa, 1e-3f * a.kappa), tol / a.kappa);
      EXPECT_NEAR(der.eta, fd(&Args::eta, 0.01f), tol);
      EXPECT_FLOAT_EQ(der.sigma, der.gamma / (0.36067376f * a.gamma));
      if (!c.lorentzian) {
        EXPECT_EQ(der.eta, 0.0f);
      }
    }
  }
}

TEST(ModeratorProfile, WithoutLorentzianEtaHasNoEffect) {
  Lorentzian_Flag off(false);
  Args a = typical;
  a.dt = 1.0f;
  const float v = value_of(a);
  a.eta = 0.9f;
  EXPECT_EQ(value_of(a), v);
}

TEST(ModeratorProfile, ModeratorRatioLimits) {
  Lorentzian_Flag off(false);
  // kappa lambda^2 small: R -> 0, the slow rate drops out (c4 = 0, c1 = c2 = 1, c3 = -2), and
  // the kappa derivative goes to 0 with R instead of 0 * infinity.
  Args small = typical;
  small.kappa = 1.0e-3f;
  small.dt = 2.0f;
  qp::TOF_Profile_Derivatives_Type der;
  const float v = value_of(small, &der);
  EXPECT_TRUE(std::isfinite(der.kappa));
  EXPECT_EQ(der.kappa, 0.0f);
  EXPECT_EQ(der.beta, 0.0f);
  Args other_beta = small;
  other_beta.beta = 0.2f;
  EXPECT_EQ(value_of(other_beta), v);
  // kappa lambda^2 large: R -> 1, all stored; the profile stays finite and positive.
  Args large = typical;
  large.kappa = 1.0e6f;
  large.dt = 40.0f;
  EXPECT_GT(value_of(large), value_of({40.0f, 1.5f, 0.6f, 0.08f, 4.0f, 0.3f, 1.0e-3f, 1.95f}));
}

TEST(ModeratorProfile, AsymptoticGaussianTermsFarBeforeThePeak) {
  // A wide Gaussian (gamma = 30, sigma about 162, w about 18) with a fast rate of 3 puts the
  // fast terms' y_i = (alpha_i sigma - dt) / w above 27 for every dt before the peak, where
  // erfc underflows; the series keeps the tail finite and positive.
  Lorentzian_Flag off(false);
  const Args far{-150.0f, 1.5f, 3.0f, 0.08f, 30.0f, 0.0f, 40.0f, 1.95f};
  const float v = value_of(far);
  EXPECT_TRUE(std::isfinite(v));
  EXPECT_GT(v, 0.0f);
  // Across the switch at y_i = 27 (dt about -24, 0 and 24 for the three fast rates) the
  // logarithm of the value stays smooth: its curvature is about 1/sigma.
  std::vector<double> logs;
  for (float t = -30.0f; t <= 30.0f; t += 0.25f) {
    Args a = far;
    a.dt = t;
    logs.push_back(std::log(static_cast<double>(value_of(a))));
  }
  for (std::size_t i = 1; i + 1 < logs.size(); ++i)
    EXPECT_NEAR(logs[i], 0.5 * (logs[i - 1] + logs[i + 1]), 1.0e-3) << i;
}

TEST(ModeratorProfile, VanishingGaussianLeavesTheLorentzianDerivatives) {
  Lorentzian_Flag on(true);
  Args a{-3000.0f, 1.5f, 0.6f, 0.08f, 2.0f, 0.5f, 40.0f, 1.95f};
  qp::TOF_Profile_Derivatives_Type der;
  const float v = value_of(a, &der);
  EXPECT_GT(v, 0.0f);
  const double slope = central_difference(
      [&](float p) {
        Args b = a;
        b.dt = p;
        return static_cast<double>(value_of(b));
      },
      a.dt, 1.0f);
  EXPECT_NEAR(der.dt, slope, 2.0e-3 * std::fabs(slope));
  const double alpha_slope = central_difference(
      [&](float p) {
        Args b = a;
        b.alpha = p;
        return static_cast<double>(value_of(b));
      },
      a.alpha, 1.0e-3f);
  EXPECT_NEAR(der.alpha, alpha_slope, 2.0e-3 * std::fabs(alpha_slope));
}

TEST(ModeratorProfile, RemovablePolesGiveTheirLimits) {
  // beta = alpha, alpha (1 - k) and alpha (1 + k) make coefficients infinite; the profile and its
  // derivatives are entire in beta, so they equal the extrapolation from either side.
  for (const bool lorentzian : {false, true}) {
    Lorentzian_Flag flag(lorentzian);
    for (const float factor : {1.0f, 0.95f, 1.05f}) {
      for (const float dt : {-4.0f, 0.0f, 3.0f, 20.0f}) {
        SCOPED_TRACE(std::to_string(factor) + ", dt = " + std::to_string(dt) + (lorentzian ? ", pV" : ""));
        Args a{dt, 1.5f, 0.5f, 0.0f, 4.0f, 0.4f, 40.0f, 1.95f};
        a.beta = factor * a.alpha;
        qp::TOF_Profile_Derivatives_Type der;
        const float v = value_of(a, &der);
        for (float f : {v, der.alpha, der.beta, der.dt, der.sigma, der.gamma, der.eta, der.kappa})
          ASSERT_TRUE(std::isfinite(f));
        // Fourth-order extrapolation from beta +- 4e-3 and +- 8e-3 alpha, well outside the poles.
        auto at = [&](float offset, qp::TOF_Profile_Derivatives_Type* d = nullptr) {
          Args b = a;
          b.beta = a.beta + offset * a.alpha;
          return static_cast<double>(value_of(b, d));
        };
        qp::TOF_Profile_Derivatives_Type p1, m1, p2, m2;
        const double limit = (4.0 * (at(4e-3f, &p1) + at(-4e-3f, &m1)) - (at(8e-3f, &p2) + at(-8e-3f, &m2))) / 6.0;
        EXPECT_NEAR(v, limit, 1.0e-5 * v + 1.0e-9);
        // Derivatives to 0.2 %: the closed formulas lose accuracy like 1/(beta - pole)^2 as the
        // coefficients cancel, which the bridge's nodes at 1e-3 alpha feel a little.
        auto expect_limit = [&](float field, float a1, float b1, float a2, float b2) {
          const double limit = (4.0 * (double(a1) + b1) - (double(a2) + b2)) / 6.0;
          EXPECT_NEAR(field, limit, 2.0e-3 * (std::fabs(limit) + v / a.alpha) + 1.0e-9);
        };
        expect_limit(der.dt, p1.dt, m1.dt, p2.dt, m2.dt);
        expect_limit(der.alpha, p1.alpha, m1.alpha, p2.alpha, m2.alpha);
        expect_limit(der.beta, p1.beta, m1.beta, p2.beta, m2.beta);
        expect_limit(der.gamma, p1.gamma, m1.gamma, p2.gamma, m2.gamma);
        expect_limit(der.kappa, p1.kappa, m1.kappa, p2.kappa, m2.kappa);
        // And the beta derivative at the pole is the slope across it.
        EXPECT_NEAR(der.beta, (at(4e-3f) - at(-4e-3f)) / (8e-3 * a.alpha), 2.0e-3 * v / a.alpha + 1e-8);
      }
    }
  }
  // Half a window either side of the pole the closed form and the bridge agree.
  Lorentzian_Flag off(false);
  const float inside = value_of({2.0f, 1.5f, 0.5f, 0.5f * (1.0f + 0.49e-3f), 4.0f, 0.4f, 40.0f, 1.95f});
  const float outside = value_of({2.0f, 1.5f, 0.5f, 0.5f * (1.0f + 0.51e-3f), 4.0f, 0.4f, 40.0f, 1.95f});
  EXPECT_NEAR(inside, outside, 1.0e-5 * inside);
}
