// Elementary peak shapes: normalisation, reference values, the limits of the TCH widths, the
// symmetric split pseudo-Voigt, and every derivative against central differences.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "profiles/peak_shapes.h"

namespace qp = quellix::profiles;

namespace {

using Value_Fn = float (*)(float, std::span<const float>);
using Der_Fn = void (*)(float, std::span<const float>, float&, std::span<float>);

struct Shape_Case {
  std::string name;
  Value_Fn value;
  Der_Fn der;
  std::vector<float> par;
  double lo, hi;              // integration range holding the whole area
  std::vector<float> points;  // abscissae for the derivative checks
};

std::vector<Shape_Case> shape_cases() {
  return {
      {"gaussian", qp::Gaussian_Profile, qp::Gaussian_Profile_Der, {1.0f}, -10, 10, {-0.7f, 0.0f, 0.3f, 1.2f}},
      {"gaussian_wide", qp::Gaussian_Profile, qp::Gaussian_Profile_Der, {2.5f}, -25, 25, {-2.0f, 0.9f}},
      {"lorentzian", qp::Lorentzian_Profile, qp::Lorentzian_Profile_Der, {1.0f}, -2e5, 2e5, {-0.7f, 0.0f, 2.1f}},
      {"pseudo_voigt",
       qp::Pseudo_Voigt_Profile,
       qp::Pseudo_Voigt_Profile_Der,
       {1.0f, 0.4f},
       -2e5,
       2e5,
       {-1.1f, 0.0f, 0.45f}},
      {"tch",
       qp::TCH_Pseudo_Voigt_Profile,
       qp::TCH_Pseudo_Voigt_Profile_Der,
       {0.8f, 0.5f},
       -2e5,
       2e5,
       {-0.9f, 0.0f, 0.35f, 1.6f}},
      {"split_pv",
       qp::Split_Pseudo_Voigt_Profile,
       qp::Split_Pseudo_Voigt_Profile_Der,
       {0.7f, 1.4f, 0.3f, 0.65f},
       -2e5,
       2e5,
       {-1.0f, -0.2f, 0.3f, 1.5f}},
      {"hat", qp::Hat_Profile, qp::Hat_Profile_Der, {2.0f}, -3, 3, {-0.5f, 0.4f, 1.5f}},
      {"exponential", qp::Exponential_Profile, qp::Exponential_Profile_Der, {1.7f}, 0, 40, {0.3f, 1.1f, 3.0f}},
      {"back_to_back",
       qp::Back_To_Back_Exp_Profile,
       qp::Back_To_Back_Exp_Profile_Der,
       {0.9f, 0.35f},
       -60,
       150,
       {-2.0f, -0.3f, 0.4f, 3.5f}},
      {"ikeda_carpenter",
       qp::Ikeda_Carpenter_Profile,
       qp::Ikeda_Carpenter_Profile_Der,
       {1.3f, 0.4f, 0.35f},
       0,
       200,
       {0.2f, 1.0f, 2.7f, 6.0f}},
      // alpha close to beta: the series branch of the moderator term.
      {"ikeda_carpenter_near",
       qp::Ikeda_Carpenter_Profile,
       qp::Ikeda_Carpenter_Profile_Der,
       {0.8f, 0.75f, 0.5f},
       0,
       200,
       {0.3f, 2.0f, 5.0f}},
      {"ikeda_carpenter_reverse",
       qp::Ikeda_Carpenter_Profile,
       qp::Ikeda_Carpenter_Profile_Der,
       {0.5f, 1.6f, 0.6f},
       0,
       200,
       {0.5f, 2.0f, 4.0f}},
  };
}

// Integral of f over [a, b]: the range is cut at 0 and +-1, +-10, ... so that the long tails
// and the narrow centre each get their own composite Simpson sums.
double integrate(const std::function<double(double)>& f, double a, double b) {
  std::vector<double> cuts = {a};
  for (double c : {-1e5, -1e4, -1e3, -1e2, -1e1, -1.0, 0.0, 1.0, 1e1, 1e2, 1e3, 1e4, 1e5})
    if (c > a && c < b) cuts.push_back(c);
  cuts.push_back(b);
  double total = 0.0;
  for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
    const double lo = cuts[k], hi = cuts[k + 1];
    const int n = 20000;
    const double h = (hi - lo) / n;
    double sum = f(lo) + f(hi);
    for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(lo + i * h);
    total += sum * h / 3.0;
  }
  return total;
}

}  // namespace

TEST(PeakShapes, EveryShapeIntegratesToOne) {
  for (const Shape_Case& c : shape_cases()) {
    const double area = integrate([&](double x) { return c.value(static_cast<float>(x), c.par); }, c.lo, c.hi);
    // The hat's edges fall on grid points, which Simpson weights unevenly.
    EXPECT_NEAR(area, 1.0, c.name == "hat" ? 2e-3 : 2e-4) << c.name;
  }
}

TEST(PeakShapes, IkedaCarpenterIsFiniteAndContinuousAsAlphaMeetsBeta) {
  const std::vector<float> equal = {0.6f, 0.6f, 0.5f};
  const double area =
      integrate([&](double x) { return qp::Ikeda_Carpenter_Profile(static_cast<float>(x), equal); }, 0, 300);
  EXPECT_NEAR(area, 1.0, 2e-4);
  for (float x : {0.1f, 1.0f, 4.0f, 12.0f}) {
    const float at = qp::Ikeda_Carpenter_Profile(x, equal);
    EXPECT_TRUE(std::isfinite(at));
    // Just below and just above the switch between the series and the closed form (|D x| = 0.5):
    // a relative move of alpha by 2e-5 changes the value by about 1e-4 of itself.
    const float d = 0.5f / x;
    const std::vector<float> below = {(0.6f + d) * (1.0f - 1e-5f), 0.6f, 0.5f};
    const std::vector<float> above = {(0.6f + d) * (1.0f + 1e-5f), 0.6f, 0.5f};
    const float vb = qp::Ikeda_Carpenter_Profile(x, below), va = qp::Ikeda_Carpenter_Profile(x, above);
    EXPECT_NEAR(vb, va, 3e-4f * std::abs(va) + 1e-7f) << "x=" << x;
    const std::vector<float> near = {0.6f + 1e-4f, 0.6f, 0.5f};
    EXPECT_NEAR(qp::Ikeda_Carpenter_Profile(x, near), at, 1e-3f * at + 1e-7f);
  }
}

TEST(PeakShapes, ReferenceValuesAndBranches) {
  const std::vector<float> one = {1.0f};
  EXPECT_FLOAT_EQ(qp::Gaussian_Profile(0.0f, one), 0.93943727f);
  EXPECT_FLOAT_EQ(qp::Lorentzian_Profile(0.0f, one), 0.63661975f);
  // Half maximum at x = H/2.
  EXPECT_NEAR(qp::Gaussian_Profile(0.5f, one), 0.5f * 0.93943727f, 1e-6f);
  EXPECT_NEAR(qp::Lorentzian_Profile(0.5f, one), 0.5f * 0.63661975f, 1e-6f);

  const std::vector<float> hat = {2.0f};
  EXPECT_FLOAT_EQ(qp::Hat_Profile(1.0f, hat), 0.5f);
  EXPECT_FLOAT_EQ(qp::Hat_Profile(-1.0f, hat), 0.5f);
  EXPECT_EQ(qp::Hat_Profile(1.0001f, hat), 0.0f);
  float value = -1.0f;
  std::vector<float> d(4, 9.0f);
  qp::Hat_Profile_Der(0.3f, hat, value, d);
  EXPECT_FLOAT_EQ(value, 0.5f);
  EXPECT_EQ(d[0], 0.0f);
  EXPECT_FLOAT_EQ(d[1], -0.25f);
  qp::Hat_Profile_Der(1.5f, hat, value, d);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(d[1], 0.0f);

  // The back-to-back exponential takes the x >= 0 branch at 0; its peak value is
  // alpha beta / (alpha + beta).
  const std::vector<float> b2b = {0.9f, 0.35f};
  EXPECT_FLOAT_EQ(qp::Back_To_Back_Exp_Profile(0.0f, b2b), 0.9f * 0.35f / 1.25f);
  EXPECT_FLOAT_EQ(qp::Back_To_Back_Exp_Profile(2.0f, b2b), 0.9f * 0.35f / 1.25f * std::exp(-0.7f));

  // Shapes that vanish for x < 0 give zero value and derivatives there.
  for (Der_Fn der : {qp::Exponential_Profile_Der, qp::Ikeda_Carpenter_Profile_Der}) {
    std::vector<float> dd(4, 9.0f);
    const std::vector<float> par = {1.0f, 0.5f, 0.3f};
    der(-0.5f, par, value, dd);
    EXPECT_EQ(value, 0.0f);
    const std::size_t n = der == qp::Exponential_Profile_Der ? 2 : 4;
    for (std::size_t i = 0; i < n; ++i) EXPECT_EQ(dd[i], 0.0f);
  }
  // Without a derivative array only the value is returned.
  const std::vector<float> pv = {1.0f, 0.3f};
  qp::Pseudo_Voigt_Profile_Der(0.2f, pv, value);
  EXPECT_FLOAT_EQ(value, qp::Pseudo_Voigt_Profile(0.2f, pv));
}

TEST(PeakShapes, TchWidthLimits) {
  float h = 0.0f, eta = 0.0f;
  qp::TCH_Width_And_Eta(0.3f, 0.0f, h, eta);
  EXPECT_FLOAT_EQ(h, 0.3f);
  EXPECT_FLOAT_EQ(eta, 1.0e-6f);
  qp::TCH_Width_And_Eta(0.0f, 0.3f, h, eta);
  EXPECT_FLOAT_EQ(h, 0.3f);
  EXPECT_NEAR(eta, 1.0f, 1e-6f);
  // With HL = 0 the TCH shape is the Gaussian (up to the floor of eta).
  const std::vector<float> tch = {0.3f, 0.0f}, g = {0.3f};
  EXPECT_NEAR(qp::TCH_Pseudo_Voigt_Profile(0.1f, tch), qp::Gaussian_Profile(0.1f, g), 1e-5f);
}

// The split shape mixes peak heights under one normalisation, the pseudo-Voigt mixes unit
// areas: the two agree for the pure shapes, eta = 0 and eta = 1.
TEST(PeakShapes, SymmetricSplitPseudoVoigtGivesThePureShapes) {
  for (float eta : {0.0f, 1.0f}) {
    const std::vector<float> split = {0.8f, 0.8f, eta, eta}, pv = {0.8f, eta};
    for (float x : {-1.3f, -0.4f, 0.0f, 0.25f, 2.0f})
      EXPECT_NEAR(qp::Split_Pseudo_Voigt_Profile(x, split), qp::Pseudo_Voigt_Profile(x, pv), 2e-6f)
          << "eta=" << eta << " x=" << x;
  }
  // Mirror image: swapping the sides reflects the shape about x = 0.
  const std::vector<float> split = {0.6f, 1.3f, 0.2f, 0.7f}, mirror = {1.3f, 0.6f, 0.7f, 0.2f};
  for (float x : {0.1f, 0.5f, 1.7f})
    EXPECT_FLOAT_EQ(qp::Split_Pseudo_Voigt_Profile(x, split), qp::Split_Pseudo_Voigt_Profile(-x, mirror));
}

TEST(PeakShapes, DerivativesMatchCentralDifferences) {
  for (const Shape_Case& c : shape_cases()) {
    const std::size_t n = c.par.size() + 1;
    for (float x : c.points) {
      float value = 0.0f;
      std::vector<float> d(n, 0.0f);
      c.der(x, c.par, value, d);
      EXPECT_FLOAT_EQ(value, c.value(x, c.par)) << c.name;
      for (std::size_t k = 0; k < n; ++k) {
        // The hat's edges are steps: its x derivative is zero inside.
        if (c.name == "hat" && k == 0) {
          EXPECT_EQ(d[0], 0.0f);
          continue;
        }
        auto at = [&](double shift) {
          std::vector<float> par = c.par;
          float xx = x;
          if (k == 0) xx = static_cast<float>(x + shift);
          else par[k - 1] = static_cast<float>(par[k - 1] + shift);
          return static_cast<double>(c.value(xx, par));
        };
        const double step = 1e-3;
        const double numeric = (at(step) - at(-step)) / (2 * step);
        EXPECT_NEAR(d[k], numeric, 2e-3 * std::abs(numeric) + 2e-4) << c.name << " x=" << x << " derivative " << k;
      }
    }
  }
}
