// Pseudo-Voigt peaks with and without axial-divergence asymmetry: quadrature tables,
// normalisation, derivatives against finite differences, branches and the set-up cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "profiles/pseudo_voigt.h"

namespace qp = quellix::profiles;

namespace {

// Simpson's rule over [a, b] with an even number n of intervals.
double simpson(const std::function<double(double)>& f, double a, double b, int n) {
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4.0 : 2.0) * f(a + i * h);
  return sum * h / 3.0;
}

// Central difference of f at the float argument p, with the step actually representable.
double central_difference(const std::function<double(float)>& f, float p, float step) {
  const float up = p + step, down = p - step;
  return (f(up) - f(down)) / (static_cast<double>(up) - static_cast<double>(down));
}

// Slope of the least-squares line through 41 samples of f over [p - span, p + span]. The
// quadrature value carries a fine ripple as the nodes sweep past the cut-off of the weight
// function near 2theta0 (about 1.0e-5 in cos^2): its trend, which the analytic derivatives
// follow, shows over a span of many ripples.
double trend_slope(const std::function<double(float)>& f, float p, float span) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const int n = 41;
  for (int i = 0; i < n; ++i) {
    const float v = p + span * (2.0f * i / (n - 1) - 1.0f);
    const double dx = static_cast<double>(v) - p, y = f(v);
    sx += dx, sy += y, sxx += dx * dx, sxy += dx * y;
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

struct Asymmetric_Result {
  float value, d_two_theta0, d_fwhm, d_eta, d_asym1, d_asym2;
};

struct Asymmetric_Args {
  float eta, fwhm, asym1, asym2, x, two_theta0;
  bool use_asymmetry = true;
  bool sum_difference = false;
};

Asymmetric_Result evaluate(const Asymmetric_Args& a) {
  Asymmetric_Result r{};
  qp::Calc_Asymmetric_PV_With_Derivatives(a.eta, a.fwhm, a.asym1, a.asym2, a.x, a.two_theta0, r.d_two_theta0, r.d_fwhm,
                                          r.d_eta, r.d_asym1, r.d_asym2, r.value, a.use_asymmetry, a.sum_difference);
  return r;
}

struct Plain {
  float value, d_x0, d_fwhm, d_eta;
};

Plain plain(float x, float x0, float eta, float fwhm) {
  Plain p{};
  qp::Calc_Pseudo_Voigt_Peak(x, x0, eta, fwhm, p.d_x0, p.d_fwhm, p.d_eta, p.value);
  return p;
}

class PseudoVoigt : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!qp::Quadrature_Tables_Ready) qp::Init_Quadrature_Tables();
  }
};

}  // namespace

TEST(QuadratureTables, AgreeWithIndependentGaussLegendreRules) {
  qp::Init_Quadrature_Tables();
  ASSERT_TRUE(qp::Quadrature_Tables_Ready);
  EXPECT_EQ(qp::Quadrature_Nodes[0], 0.0f);
  EXPECT_EQ(qp::Quadrature_Weights[0], 0.0f);

  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/profiles/gauss_legendre.txt");
  ASSERT_TRUE(in) << "reference table missing";
  std::vector<int> seen(qp::Quadrature_Point_Counts.size(), 0);
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int n = 0;
    double node = 0, weight = 0;
    fields >> n >> node >> weight;
    std::size_t rule = 0;
    while (rule < qp::Quadrature_Point_Counts.size() && qp::Quadrature_Point_Counts[rule] != n) ++rule;
    ASSERT_LT(rule, qp::Quadrature_Point_Counts.size()) << line;
    const int position = qp::Quadrature_First_Index[rule] + 1 + seen[rule]++;
    SCOPED_TRACE(line);
    // Single precision: within one unit in the last place of the correctly rounded value.
    const float node_f = static_cast<float>(node), weight_f = static_cast<float>(weight);
    EXPECT_LE(std::fabs(qp::Quadrature_Nodes[position] - node_f), std::nextafter(node_f, 2.0f) - node_f);
    EXPECT_LE(std::fabs(qp::Quadrature_Weights[position] - weight_f), std::nextafter(weight_f, 2.0f) - weight_f);
    ++rows;
  }
  EXPECT_EQ(rows, 1883);
  for (std::size_t rule = 0; rule < seen.size(); ++rule) {
    EXPECT_EQ(seen[rule], qp::Quadrature_Point_Counts[rule] / 2);
    double half_sum = 0.0;
    for (int j = 1; j <= seen[rule]; ++j) half_sum += qp::Quadrature_Weights[qp::Quadrature_First_Index[rule] + j];
    EXPECT_NEAR(half_sum, 1.0, 2.0e-6) << "rule of " << qp::Quadrature_Point_Counts[rule] << " points";
  }
  // Values quoted for the 6- and 1000-point rules.
  EXPECT_FLOAT_EQ(qp::Quadrature_Nodes[1], 0.23861919f);
  EXPECT_FLOAT_EQ(qp::Quadrature_Nodes[3], 0.93246949f);
  EXPECT_FLOAT_EQ(qp::Quadrature_Weights[2], 0.36076161f);
  EXPECT_FLOAT_EQ(qp::Quadrature_Nodes[1384], 0.00157001f);
  EXPECT_NEAR(qp::Quadrature_Weights[1384], 0.00314002f, 5.0e-9f);
}

TEST(PeakComponents, IntegrateToOneAndMatchFiniteDifferences) {
  struct Case {
    const char* name;
    float eta, fwhm, x0;
  };
  const std::vector<Case> cases = {
      {"Gaussian", 0.0f, 0.12f, 30.0f}, {"Lorentzian", 1.0f, 0.3f, 45.0f}, {"mixed", 0.4f, 0.08f, 12.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Lorentzian tails beyond +-L hold Gamma / (pi L) of the area (to first order).
    const double half_range = 400.0 * c.fwhm;
    const double tail = c.eta * c.fwhm / (3.14159265358979 * half_range);
    const double area = simpson([&](double x) { return plain(float(x), c.x0, c.eta, c.fwhm).value; }, c.x0 - half_range,
                                c.x0 + half_range, 400000);
    EXPECT_NEAR(area + tail, 1.0, 2.0e-5);

    for (const float offset : {-0.7f, -0.2f, 0.0f, 0.05f, 0.31f}) {
      SCOPED_TRACE(offset);
      const float x = c.x0 + offset * c.fwhm * 2.0f;
      const Plain p = plain(x, c.x0, c.eta, c.fwhm);
      const double scale = p.value / c.fwhm + 1.0e-3;
      EXPECT_NEAR(p.d_x0,
                  central_difference([&](float v) { return plain(x, v, c.eta, c.fwhm).value; }, c.x0, 1.0e-3f * c.fwhm),
                  2.0e-3 * scale);
      EXPECT_NEAR(p.d_fwhm,
                  central_difference([&](float v) { return plain(x, c.x0, c.eta, v).value; }, c.fwhm, 1.0e-3f * c.fwhm),
                  2.0e-3 * scale);
      EXPECT_NEAR(p.d_eta, central_difference([&](float v) { return plain(x, c.x0, v, c.fwhm).value; }, 0.5f, 0.01f),
                  1.0e-3 * scale * c.fwhm);
    }
  }
}

TEST(PeakComponents, GaussianStopsBeyondSixWidthsLorentzianGoesOn) {
  float dx0, dg, value;
  qp::Calc_Gaussian_Peak(16.0f, 10.0f, 1.0f, dx0, dg, value);  // exactly 6 FWHM: still evaluated
  EXPECT_GT(value, 0.0f);
  qp::Calc_Gaussian_Peak(16.01f, 10.0f, 1.0f, dx0, dg, value);
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(dx0, 0.0f);
  EXPECT_EQ(dg, 0.0f);
  float l = 0.0f;
  qp::Calc_Lorentzian_Peak(16.01f, 10.0f, 1.0f, dx0, dg, l);
  const Plain p = plain(16.01f, 10.0f, 0.3f, 1.0f);
  EXPECT_GT(l, 0.0f);
  EXPECT_FLOAT_EQ(p.value, 0.3f * l);
  EXPECT_FLOAT_EQ(p.d_eta, l);
}

TEST_F(PseudoVoigt, PlainBranchIgnoresAsymmetry) {
  struct Case {
    const char* name;
    float two_theta0;
    bool use_asymmetry;
  };
  const std::vector<Case> cases = {
      {"flag off", 40.0f, false}, {"just below 90", 89.7f, true}, {"just above 90", 90.3f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float x = c.two_theta0 + 0.03f;
    const Asymmetric_Result r = evaluate({0.35f, 0.1f, 0.02f, 0.03f, x, c.two_theta0, c.use_asymmetry});
    const Plain p = plain(x, c.two_theta0, 0.35f, 0.1f);
    EXPECT_EQ(r.value, p.value);
    EXPECT_EQ(r.d_two_theta0, p.d_x0);
    EXPECT_EQ(r.d_fwhm, p.d_fwhm);
    EXPECT_EQ(r.d_eta, p.d_eta);
    EXPECT_EQ(r.d_asym1, 0.0f);
    EXPECT_EQ(r.d_asym2, 0.0f);
  }
  // Half a degree from 90 the asymmetric branch is taken.
  const Asymmetric_Result r = evaluate({0.35f, 0.1f, 0.05f, 0.05f, 90.45f, 90.5f});
  EXPECT_NE(r.value, plain(90.45f, 90.5f, 0.35f, 0.1f).value);
}

// Profiles at low angle, at moderate and high angle, at equal widths and across 90 degrees.
struct Profile_Case {
  const char* name;
  Asymmetric_Args args;  // x is ignored where a grid is used
};

const std::vector<Profile_Case>& profile_cases() {
  static const std::vector<Profile_Case> cases = {
      {"low angle, S < D", {0.3f, 0.08f, 0.02f, 0.03f, 0.0f, 8.0f}},
      {"low angle, S > D", {0.6f, 0.1f, 0.04f, 0.015f, 0.0f, 15.0f}},
      {"equal widths", {0.2f, 0.06f, 0.025f, 0.025f, 0.0f, 20.0f}},
      {"half sums (asym2 = 0)", {0.5f, 0.07f, 0.05f, 0.0f, 0.0f, 12.0f}},
      {"sum-difference convention", {0.4f, 0.09f, 0.06f, 0.01f, 0.0f, 10.0f, true, true}},
      {"above 90 degrees", {0.3f, 0.15f, 0.03f, 0.02f, 0.0f, 140.0f}},
      {"moderate angle, S > D", {0.5f, 0.1f, 0.03f, 0.02f, 0.0f, 28.0f}},
      {"45 degrees, wide range", {0.5f, 0.12f, 0.05f, 0.04f, 0.0f, 45.0f}},
  };
  return cases;
}

TEST_F(PseudoVoigt, AsymmetricProfileIntegratesToOne) {
  for (const Profile_Case& c : profile_cases()) {
    SCOPED_TRACE(c.name);
    Asymmetric_Args a = c.args;
    const double half_range = 100.0 * a.fwhm;
    const double tail = a.eta * a.fwhm / (3.14159265358979 * half_range);
    const double area = simpson(
        [&](double x) {
          a.x = float(x);
          return evaluate(a).value;
        },
        a.two_theta0 - half_range, a.two_theta0 + half_range, 8000);
    EXPECT_NEAR(area + tail, 1.0, 2.0e-4);
  }
}

TEST_F(PseudoVoigt, AsymmetryShiftsWeightTowardLowAngles) {
  // Below 90 degrees the apparent positions lie below 2theta0: the low side gains.
  const Asymmetric_Args below{0.0f, 0.05f, 0.03f, 0.04f, 19.96f, 20.0f};
  Asymmetric_Args above = below;
  above.x = 20.04f;
  EXPECT_GT(evaluate(below).value, evaluate(above).value);
  EXPECT_GT(evaluate(below).value, plain(19.96f, 20.0f, 0.0f, 0.05f).value);
}

TEST_F(PseudoVoigt, DerivativesAgreeWithFiniteDifferences) {
  for (const Profile_Case& c : profile_cases()) {
    for (const float offset : {-1.5f, -0.6f, -0.1f, 0.0f, 0.4f}) {
      Asymmetric_Args a = c.args;
      a.x = a.two_theta0 + offset * a.fwhm;
      SCOPED_TRACE(std::string(c.name) + ", x - 2theta0 = " + std::to_string(a.x - a.two_theta0));
      const Asymmetric_Result r = evaluate(a);
      const double scale =
          evaluate({a.eta, a.fwhm, a.asym1, a.asym2, a.two_theta0, a.two_theta0, a.use_asymmetry, a.sum_difference})
              .value;
      auto fd = [&](float Asymmetric_Args::*field, float step) {
        return trend_slope(
            [&](float v) {
              Asymmetric_Args b = a;
              b.*field = v;
              return evaluate(b).value;
            },
            a.*field, step);
      };
      // The quadrature rule follows the range, which S and D set: a difference of the asymmetry
      // parameters is taken on the side of the value that keeps the rule (the rule's step is no
      // part of the derivative).
      auto asym_fd = [&](float Asymmetric_Args::*field, float step) {
        auto rule_at = [&](float v) {
          Asymmetric_Args b = a;
          b.*field = v;
          evaluate(b);
          return qp::Axial_Asymmetry_Cache.points;
        };
        const int here = rule_at(a.*field);
        const bool low = rule_at(a.*field - step) == here, high = rule_at(a.*field + step) == here;
        if (low == high) return fd(field, step);
        const float half = 0.5f * step;
        Asymmetric_Args b = a;
        b.*field = a.*field + (high ? half : -half);
        return trend_slope(
            [&](float v) {
              Asymmetric_Args e = a;
              e.*field = v;
              return evaluate(e).value;
            },
            b.*field, 0.999f * half);
      };
      EXPECT_NEAR(r.d_eta, fd(&Asymmetric_Args::eta, 0.05f), 2.0e-3 * scale);
      EXPECT_NEAR(r.d_fwhm, fd(&Asymmetric_Args::fwhm, 0.02f * a.fwhm), 1.0e-2 * scale / a.fwhm);
      // S and D move the far end of the divergence range and with it every abscissa of the
      // quadrature: their derivatives hold that move.
      EXPECT_NEAR(r.d_asym1, asym_fd(&Asymmetric_Args::asym1, 0.01f * a.asym1), 1.0e-2 * scale / a.asym1);
      if (a.asym2 != 0.0f) {
        EXPECT_NEAR(r.d_asym2, asym_fd(&Asymmetric_Args::asym2, 0.01f * a.asym2), 1.0e-2 * scale / a.asym2);
      }
      // The peak-position derivative moves the averaged shape rigidly; the change of the
      // weight function with 2theta0 is left out, which costs little near the peak.
      EXPECT_NEAR(r.d_two_theta0, fd(&Asymmetric_Args::two_theta0, 0.02f * a.fwhm), 3.0e-2 * scale / a.fwhm);
    }
  }
}

TEST_F(PseudoVoigt, HalfSumsWhenSecondParameterIsZero) {
  // With the flag false and asym2 = 0, S = D = asym1 / 2: the same profile as the
  // sum-difference form with asym2 = 0, and the asym2 derivative is (dP/dD - dP/dS) / 2.
  const Asymmetric_Result a = evaluate({0.3f, 0.07f, 0.04f, 0.0f, 11.97f, 12.0f, true, false});
  const Asymmetric_Result b = evaluate({0.3f, 0.07f, 0.04f, 0.0f, 11.97f, 12.0f, true, true});
  EXPECT_EQ(a.value, b.value);
  EXPECT_EQ(a.d_asym2, b.d_asym2);
  EXPECT_EQ(qp::Axial_Asymmetry_Cache.S, 0.02f);
  EXPECT_EQ(qp::Axial_Asymmetry_Cache.D, 0.02f);
  EXPECT_EQ(qp::Axial_Asymmetry_Cache.einfl, 12.0f);
  // S = D: the upper asymmetry derivative follows from moving D against S.
  const double up = evaluate({0.3f, 0.07f, 0.04f, 2.0e-4f, 11.97f, 12.0f, true, true}).value;
  const double down = evaluate({0.3f, 0.07f, 0.04f, -2.0e-4f, 11.97f, 12.0f, true, true}).value;
  EXPECT_NEAR(a.d_asym2, (up - down) / 4.0e-4, 0.05 * std::fabs(a.d_asym2) + 0.05);
}

TEST_F(PseudoVoigt, RangeDecidesTheRule) {
  struct Case {
    const char* name;
    float two_theta0, asym1, asym2;
    float emin;
    int points;
  };
  // Large S + D at low angle: u > 1, the range reaches 0 and the largest rule serves; above
  // 90 degrees the range lies above 2theta0 and the smallest does.
  const std::vector<Case> cases = {{"wide range from 0", 2.0f, 0.3f, 0.4f, 0.0f, 1000},
                                   {"above 90", 120.0f, 0.02f, 0.03f, -1.0f, 6},
                                   {"narrow range", 30.0f, 0.005f, 0.0077f, -1.0f, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    evaluate({0.5f, 0.1f, c.asym1, c.asym2, c.two_theta0, c.two_theta0});
    const auto& cache = qp::Axial_Asymmetry_Cache;
    EXPECT_EQ(cache.points, c.points);
    if (c.emin >= 0.0f) {
      EXPECT_EQ(cache.emin, c.emin);
    }
    if (c.two_theta0 > 90.0f) {
      EXPECT_GT(cache.emin, c.two_theta0);
    }
    const double range = c.two_theta0 - cache.emin;
    if (c.points == 10) {
      EXPECT_TRUE(range > 0.006 && range <= 0.011) << range;
    }
    // The table the rule fills, as a caller keeping its own storage sizes it.
    EXPECT_EQ(qp::Axial_Asymmetry_Table_Floats(c.two_theta0, c.asym1, c.asym2, cache.sum_difference),
              5 * cache.abscissae);
  }
}

// A set-up whose table lies in the caller's storage of the size its key's rule takes gives the
// bits of the cache's own; a copy of a cache keeps its table in its own storage; a set-up given
// less storage than its rule takes stops the program instead of writing beyond it.
TEST_F(PseudoVoigt, SetUpInTheCallersStorageGivesTheCacheBits) {
  const struct {
    float two_theta0, asym1, asym2;
    bool sum_difference;
  } keys[] = {{2.0f, 0.3f, 0.4f, false},
              {8.0f, 0.023f, 0.018f, false},
              {30.0f, 0.005f, 0.0077f, false},
              {118.0f, 0.03f, 0.01f, true}};
  const std::array<float, 5> xs = {-0.4f, -0.05f, 0.0f, 0.03f, 0.5f};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.two_theta0);
    const int floats = qp::Axial_Asymmetry_Table_Floats(k.two_theta0, k.asym1, k.asym2, k.sum_difference);
    ASSERT_GT(floats, 0);
    ASSERT_LE(floats, qp::Axial_Table_Floats_Max);
    std::vector<float> storage(static_cast<std::size_t>(floats), -1.0f);
    qp::Axial_Asymmetry_Setup own;
    own.table = storage.data();
    own.table_floats = floats;
    qp::Axial_Asymmetry_Cache_Type cache;
    qp::Set_Up_Axial_Asymmetry(own, k.two_theta0, k.asym1, k.asym2, k.sum_difference);
    qp::Set_Up_Axial_Asymmetry(cache, k.two_theta0, k.asym1, k.asym2, k.sum_difference);
    const qp::Axial_Asymmetry_Cache_Type copy = cache;
    // The copy's table is its own: a new key in the cache leaves it as it was.
    qp::Set_Up_Axial_Asymmetry(cache, 60.0f, 0.01f, 0.02f, false);
    EXPECT_NE(copy.delta(), cache.delta());
    for (float dx : xs) {
      const float x = k.two_theta0 + dx;
      const float theirs =
          qp::Calc_Asymmetric_PV_Value(0.4f, 0.1f, k.asym1, k.asym2, x, k.two_theta0, true, k.sum_difference, own);
      qp::Axial_Asymmetry_Cache_Type kept = copy;
      const float ours =
          qp::Calc_Asymmetric_PV_Value(0.4f, 0.1f, k.asym1, k.asym2, x, k.two_theta0, true, k.sum_difference, kept);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(theirs), std::bit_cast<std::uint32_t>(ours)) << x;
    }
    EXPECT_EQ(own.table, storage.data()) << "the set-up keeps the caller's storage";
  }
  std::vector<float> small(10);
  qp::Axial_Asymmetry_Setup short_of_room;
  short_of_room.table = small.data();
  short_of_room.table_floats = 10;
  EXPECT_DEATH(qp::Set_Up_Axial_Asymmetry(short_of_room, 2.0f, 0.3f, 0.4f, false), "outside");
}

TEST_F(PseudoVoigt, CacheKeyHoldsPositionParametersAndConvention) {
  evaluate({0.3f, 0.07f, 0.02f, 0.03f, 25.0f, 25.0f});
  const float emin = qp::Axial_Asymmetry_Cache.emin;
  // Parameters within 1.0e-6 share the set-up.
  evaluate({0.3f, 0.07f, 0.02f + 5.0e-7f, 0.03f - 5.0e-7f, 25.0f, 25.0f});
  EXPECT_EQ(qp::Axial_Asymmetry_Cache.asym1, 0.02f);
  EXPECT_EQ(qp::Axial_Asymmetry_Cache.emin, emin);
  // The same numbers under the other convention mean other widths: a new set-up.
  const Asymmetric_Result other = evaluate({0.3f, 0.07f, 0.02f, 0.03f, 24.99f, 25.0f, true, true});
  EXPECT_TRUE(qp::Axial_Asymmetry_Cache.sum_difference);
  EXPECT_FLOAT_EQ(qp::Axial_Asymmetry_Cache.S, -0.005f);
  EXPECT_FLOAT_EQ(qp::Axial_Asymmetry_Cache.D, 0.025f);
  // And back: the plain convention is set up afresh, not read from the other one.
  qp::Axial_Asymmetry_Cache = {};
  const Asymmetric_Result fresh = evaluate({0.3f, 0.07f, 0.02f, 0.03f, 24.99f, 25.0f, true, true});
  EXPECT_EQ(other.value, fresh.value);
  // The array form decides the convention at 1.0e-5 where the one-point form does at 1.0e-6.
  evaluate({0.3f, 0.07f, 0.02f, 5.0e-6f, 24.99f, 25.0f});
  EXPECT_FALSE(qp::Axial_Asymmetry_Cache.sum_difference);
  std::vector<float> xs = {24.99f}, ys(1);
  qp::Calc_Asymmetric_PV_Profile(xs, ys, 25.0f, 0.3f, 0.07f, 0.02f, 5.0e-6f);
  EXPECT_TRUE(qp::Axial_Asymmetry_Cache.sum_difference);
  EXPECT_FLOAT_EQ(qp::Axial_Asymmetry_Cache.S, 0.5f * (0.02f - 5.0e-6f));
}

TEST_F(PseudoVoigt, EmptyCacheMatchesNoKey) {
  // A first call whose key is all zeros must still set up (2theta0 = 0 is the forward beam;
  // use a tiny angle with zero widths, where the result is the plain peak).
  qp::Axial_Asymmetry_Cache = {};
  const Asymmetric_Result r = evaluate({0.3f, 0.1f, 0.0f, 0.0f, 0.05f, 0.0f});
  EXPECT_TRUE(qp::Axial_Asymmetry_Cache.filled);
  EXPECT_NEAR(r.value, plain(0.05f, 0.0f, 0.3f, 0.1f).value, 1.0e-5f);
}

TEST(PseudoVoigtTables, FilledOnFirstNeed) {
  qp::Quadrature_Nodes.fill(0.0f);
  qp::Quadrature_Weights.fill(0.0f);
  qp::Quadrature_Tables_Ready = false;
  qp::Axial_Asymmetry_Cache = {};
  const Asymmetric_Result first = evaluate({0.3f, 0.08f, 0.02f, 0.03f, 7.98f, 8.0f});
  EXPECT_TRUE(qp::Quadrature_Tables_Ready);
  EXPECT_GT(first.value, 0.0f);
  qp::Init_Quadrature_Tables();  // rewriting gives the same tables and the same value
  const Asymmetric_Result again = evaluate({0.3f, 0.08f, 0.02f, 0.03f, 7.98f, 8.0f});
  EXPECT_EQ(first.value, again.value);

  qp::Quadrature_Tables_Ready = false;
  std::vector<float> xs = {7.98f}, ys(1, -1.0f);
  qp::Calc_Asymmetric_PV_Profile(xs, ys, 8.0f, 0.3f, 0.08f, 0.02f, 0.03f);
  EXPECT_TRUE(qp::Quadrature_Tables_Ready);
  EXPECT_EQ(ys[0], first.value);
}

TEST_F(PseudoVoigt, ZeroDetectorWidthStaysFinite) {
  struct Case {
    const char* name;
    float asym1, asym2;
  };
  // Half sums with asym1 = -asym2 give D = 0 with S > 0; both zero give S = D = 0.
  const std::vector<Case> cases = {{"D = 0, S > 0", 0.02f, -0.02f}, {"S = D = 0", 0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Asymmetric_Args a{0.4f, 0.08f, c.asym1, c.asym2, 9.97f, 10.0f};
    const Asymmetric_Result r = evaluate(a);
    EXPECT_EQ(qp::Axial_Asymmetry_Cache.D, 0.0f);
    for (float v : {r.value, r.d_two_theta0, r.d_fwhm, r.d_eta, r.d_asym1, r.d_asym2}) EXPECT_TRUE(std::isfinite(v));
    if (c.asym1 == 0.0f) {
      // No divergence: the plain peak, and the asymmetry enters only to second order.
      EXPECT_NEAR(r.value, plain(a.x, a.two_theta0, a.eta, a.fwhm).value, 2.0e-4f * r.value);
      EXPECT_EQ(r.d_asym1, 0.0f);
      EXPECT_EQ(r.d_asym2, 0.0f);
      continue;
    }
    // D = 0 is the limit of small D (within 1.0e-6, where the whole range is the inner
    // part): the derivatives join those just beside it.
    Asymmetric_Args b = a;
    b.asym1 = 0.02f + 1.0e-6f;  // D = 5.0e-7
    const Asymmetric_Result near = evaluate(b);
    EXPECT_NEAR(r.d_asym1, near.d_asym1, 0.05 * std::fabs(near.d_asym1) + 0.05);
    EXPECT_NEAR(r.d_asym2, near.d_asym2, 0.05 * std::fabs(near.d_asym2) + 0.05);
  }
}

TEST_F(PseudoVoigt, ArrayFormMatchesOnePointForm) {
  const std::vector<float> xs = {11.8f, 11.95f, 11.99f, 12.0f, 12.02f, 12.2f};
  struct Case {
    const char* name;
    float asym1, asym2, two_theta0;
  };
  const std::vector<Case> cases = {{"asymmetric", 0.03f, 0.02f, 12.0f},
                                   {"negligible asymmetry", 4.0e-6f, 4.0e-6f, 12.0f},
                                   {"near 90", 0.03f, 0.02f, 89.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> ys(xs.size() + 1, -7.0f);
    qp::Calc_Asymmetric_PV_Profile(xs, ys, c.two_theta0, 0.45f, 0.06f, c.asym1, c.asym2);
    EXPECT_EQ(ys.back(), -7.0f) << "only as many values as abscissae";
    for (std::size_t i = 0; i < xs.size(); ++i) {
      const bool asymmetric = std::fabs(c.asym1) + std::fabs(c.asym2) >= 1.0e-5f;
      const Asymmetric_Result r = evaluate({0.45f, 0.06f, c.asym1, c.asym2, xs[i], c.two_theta0, asymmetric});
      EXPECT_FLOAT_EQ(ys[i], r.value) << xs[i];
    }
  }
  std::vector<float> none, untouched = {5.0f};
  qp::Calc_Asymmetric_PV_Profile(none, untouched, 12.0f, 0.45f, 0.06f, 0.03f, 0.02f);
  EXPECT_EQ(untouched[0], 5.0f);
}

TEST(AxialIntegrals, AreAntiderivativesOfTheWeightParts) {
  // d/dpsi of the log integral is 1 / (2 cos psi); of the weight integral it is
  // |cos 2theta0| / (|cos psi| sqrt(cos^2 psi - cos^2 2theta0)), reaching pi/2 at 2theta0.
  const float tt0 = 20.0f * 0.0174532925f;
  EXPECT_FLOAT_EQ(qp::Calc_Axial_Weight_Integral(tt0, tt0), 1.5707963f);
  for (const float deg : {17.0f, 18.5f, 19.6f}) {
    SCOPED_TRACE(deg);
    const float psi = deg * 0.0174532925f;
    const double c = std::cos(psi), c2 = std::cos(tt0);
    EXPECT_NEAR(central_difference([](float p) { return qp::Calc_Axial_Log_Integral(p); }, psi, 1.0e-3f), 0.5 / c,
                1.0e-3);
    const double weight = std::fabs(c2) / (std::fabs(c) * std::sqrt(c * c - c2 * c2));
    EXPECT_NEAR(central_difference([&](float p) { return qp::Calc_Axial_Weight_Integral(p, tt0); }, psi, 1.0e-3f),
                weight, 5.0e-3 * weight);
  }
}

namespace {

// Peaks summed together, each with its own set-up, give what one peak at a time gives with the
// thread's single set-up; the value-only form gives the same value; each own set-up keeps its
// key however the peaks alternate.
TEST_F(PseudoVoigt, OwnSetUpPerPeakGivesTheSingleSetUpResults) {
  struct Peak_Case {
    float two_theta0, eta, fwhm, asym1, asym2;
    bool sum_difference;
  };
  const std::vector<Peak_Case> peaks = {{8.0f, 0.3f, 0.08f, 0.023f, 0.018f, false},
                                        {8.3f, 0.5f, 0.09f, 0.023f, 0.018f, false},
                                        {31.0f, 0.2f, 0.07f, 0.04f, 0.0f, false},
                                        {118.0f, 0.6f, 0.2f, 0.03f, 0.01f, true},
                                        {50.0f, 0.4f, 0.1f, 0.0f, 0.0f, false}};
  std::vector<qp::Axial_Asymmetry_Cache_Type> own(peaks.size());
  for (int round = 0; round < 2; ++round) {
    for (float offset : {-1.5f, -0.3f, -0.05f, 0.0f, 0.04f, 0.2f, 0.9f}) {
      for (std::size_t j = 0; j < peaks.size(); ++j) {
        const Peak_Case& p = peaks[j];
        SCOPED_TRACE(p.two_theta0);
        const float x = p.two_theta0 + offset;
        qp::Axial_Asymmetry_Cache = {};
        const Asymmetric_Result single =
            evaluate({p.eta, p.fwhm, p.asym1, p.asym2, x, p.two_theta0, true, p.sum_difference});
        Asymmetric_Result r{};
        qp::Calc_Asymmetric_PV_With_Derivatives(p.eta, p.fwhm, p.asym1, p.asym2, x, p.two_theta0, r.d_two_theta0,
                                                r.d_fwhm, r.d_eta, r.d_asym1, r.d_asym2, r.value, true,
                                                p.sum_difference, own[j]);
        EXPECT_EQ(r.value, single.value);
        EXPECT_EQ(r.d_two_theta0, single.d_two_theta0);
        EXPECT_EQ(r.d_fwhm, single.d_fwhm);
        EXPECT_EQ(r.d_eta, single.d_eta);
        EXPECT_EQ(r.d_asym1, single.d_asym1);
        EXPECT_EQ(r.d_asym2, single.d_asym2);
        EXPECT_EQ(qp::Calc_Asymmetric_PV_Value(p.eta, p.fwhm, p.asym1, p.asym2, x, p.two_theta0, true, p.sum_difference,
                                               own[j]),
                  single.value);
        if (p.asym1 != 0.0f) {
          EXPECT_EQ(own[j].two_theta0, p.two_theta0) << "the set-up of another peak";
        }
      }
    }
  }
  EXPECT_GT(own[0].points, own[3].points) << "low angles take the larger rules";
}

}  // namespace

namespace {

// One node's Newton iteration on P_n taken alone, as a rule would be computed node by node.
void single_node_rule(int n, std::vector<float>& nodes, std::vector<float>& weights) {
  const int half = n / 2;
  nodes.assign(half, 0.0f);
  weights.assign(half, 0.0f);
  for (int i = 0; i < half; ++i) {
    double x = std::cos(3.14159265358979323846 * (i + 0.75) / (n + 0.5));
    double derivative = 1.0;
    for (int iteration = 0; iteration < 100; ++iteration) {
      double p0 = 1.0, p1 = x;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2.0 * k - 1.0) * x * p1 - (k - 1.0) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      derivative = n * (x * p1 - p0) / (x * x - 1.0);
      const double step = p1 / derivative;
      x -= step;
      if (std::fabs(step) < 1.0e-16) break;
    }
    nodes[half - 1 - i] = static_cast<float>(x);
    weights[half - 1 - i] = static_cast<float>(2.0 / ((1.0 - x * x) * derivative * derivative));
  }
}

std::uint32_t bits(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The quadrature of the asymmetric shape summed abscissa by abscissa in their order, each with
// the plain pseudo-Voigt and its derivatives, from the set-up the call left in the cache.
Asymmetric_Result node_by_node(const qp::Axial_Asymmetry_Cache_Type& c, const Asymmetric_Args& a, bool half_sums) {
  float weight = 0, value = 0, d_x0 = 0, d_fwhm = 0, d_eta = 0, s = 0, d = 0, norm_s = 0, norm_d = 0;
  for (int n = 0; n < c.abscissae; ++n) {
    const std::size_t j = n;
    const Plain r = plain(a.x, c.delta()[j], a.eta, a.fwhm);
    weight += c.w_G()[j];
    value += c.w_G()[j] * r.value;
    d_x0 += c.w_G()[j] * r.d_x0;
    d_fwhm += c.w_G()[j] * r.d_fwhm;
    d_eta += c.w_G()[j] * r.d_eta;
    norm_s += c.w_dG_dS()[j];
    norm_d += c.w_dG_dD()[j];
    const float moved = c.w_G_move()[j] * r.d_x0;
    s += c.w_dG_dS()[j] * r.value + moved;
    d += c.w_dG_dD()[j] * r.value + moved;
  }
  Asymmetric_Result out{};
  out.value = value / weight;
  out.d_two_theta0 = d_x0 / weight;
  out.d_fwhm = d_fwhm / weight;
  out.d_eta = d_eta / weight;
  const float dP_dS = (s - out.value * norm_s) / weight, dP_dD = (d - out.value * norm_d) / weight;
  out.d_asym1 = half_sums ? 0.5f * (dP_dS + dP_dD) : dP_dS;
  out.d_asym2 = half_sums ? 0.5f * (dP_dD - dP_dS) : dP_dD;
  return out;
}

}  // namespace

TEST(QuadratureTables, EveryNodeIsItsOwnNewtonIteration) {
  qp::Init_Quadrature_Tables();
  for (std::size_t rule = 0; rule < qp::Quadrature_Point_Counts.size(); ++rule) {
    SCOPED_TRACE(qp::Quadrature_Point_Counts[rule]);
    std::vector<float> nodes, weights;
    single_node_rule(qp::Quadrature_Point_Counts[rule], nodes, weights);
    for (std::size_t j = 0; j < nodes.size(); ++j) {
      const std::size_t position = static_cast<std::size_t>(qp::Quadrature_First_Index[rule]) + 1 + j;
      ASSERT_EQ(bits(qp::Quadrature_Nodes[position]), bits(nodes[j])) << "node " << j;
      ASSERT_EQ(bits(qp::Quadrature_Weights[position]), bits(weights[j])) << "weight " << j;
    }
  }
}

TEST_F(PseudoVoigt, QuadratureGivesTheSumsOfTheAbscissaeInTheirOrder) {
  // Low angles (large rules, many abscissae beyond the Gaussian's cut-off), a middle angle,
  // both conventions, a narrow and a wide peak, points on both sides and far in the tail.
  struct Case {
    float eta, fwhm, asym1, asym2, two_theta0;
    bool sum_difference;
  };
  const std::vector<Case> cases = {{0.3f, 0.08f, 0.02f, 0.03f, 8.0f, false},
                                   {0.6f, 0.02f, 0.03f, 0.01f, 15.0f, false},
                                   {0.1f, 0.3f, 0.05f, 0.01f, 40.0f, true},
                                   {0.0f, 0.05f, 0.02f, 0.02f, 25.0f, false},
                                   {1.0f, 0.05f, 0.04f, 0.0f, 60.0f, false}};
  const float offsets[] = {-2.0f, -0.5f, -0.13f, -0.02f, 0.0f, 0.015f, 0.1f, 0.7f};
  for (const Case& c : cases) {
    for (float off : offsets) {
      SCOPED_TRACE(testing::Message() << "2theta0 " << c.two_theta0 << " fwhm " << c.fwhm << " offset " << off);
      qp::Axial_Asymmetry_Cache_Type cache;
      const Asymmetric_Args a{c.eta,        c.fwhm, c.asym1,         c.asym2, c.two_theta0 + off,
                              c.two_theta0, true,   c.sum_difference};
      Asymmetric_Result r{};
      qp::Calc_Asymmetric_PV_With_Derivatives(a.eta, a.fwhm, a.asym1, a.asym2, a.x, a.two_theta0, r.d_two_theta0,
                                              r.d_fwhm, r.d_eta, r.d_asym1, r.d_asym2, r.value, true, c.sum_difference,
                                              cache);
      ASSERT_GT(cache.abscissae, 0);
      const Asymmetric_Result want = node_by_node(cache, a, c.sum_difference || c.asym2 < 1.0e-6f);
      EXPECT_EQ(bits(r.value), bits(want.value));
      EXPECT_EQ(bits(r.d_two_theta0), bits(want.d_two_theta0));
      EXPECT_EQ(bits(r.d_fwhm), bits(want.d_fwhm));
      EXPECT_EQ(bits(r.d_eta), bits(want.d_eta));
      EXPECT_EQ(bits(r.d_asym1), bits(want.d_asym1));
      EXPECT_EQ(bits(r.d_asym2), bits(want.d_asym2));
      const float v = qp::Calc_Asymmetric_PV_Value(a.eta, a.fwhm, a.asym1, a.asym2, a.x, a.two_theta0, true,
                                                   c.sum_difference, cache);
      EXPECT_EQ(bits(v), bits(want.value));
    }
  }
}

TEST_F(PseudoVoigt, SeveralPointsAtOnceGiveTheOnePointBits) {
  // Low angles (large rules), both conventions, a vanishing second width, narrow and wide peaks,
  // no asymmetry and the symmetric band about 90 degrees; counts of points below, at and past
  // the lane width of the several-point quadrature, and a single point.
  struct Case {
    const char* name;
    float eta, fwhm, asym1, asym2, two_theta0;
    bool use_asymmetry, sum_difference;
    int points;
  };
  const std::vector<Case> cases = {{"low angle", 0.3f, 0.08f, 0.02f, 0.03f, 8.0f, true, false, 13},
                                   {"narrow", 0.6f, 0.02f, 0.03f, 0.01f, 15.0f, true, false, 8},
                                   {"sum-difference", 0.1f, 0.3f, 0.05f, 0.01f, 40.0f, true, true, 17},
                                   {"Gaussian", 0.0f, 0.05f, 0.02f, 0.02f, 25.0f, true, false, 9},
                                   {"Lorentzian, no D_L", 1.0f, 0.05f, 0.04f, 0.0f, 60.0f, true, false, 3},
                                   {"high angle", 0.5f, 0.2f, 0.03f, 0.01f, 118.0f, true, false, 7},
                                   {"single point", 0.45f, 0.06f, 0.03f, 0.02f, 12.0f, true, false, 1},
                                   {"no asymmetry", 0.45f, 0.06f, 0.03f, 0.02f, 12.0f, false, false, 10},
                                   {"near 90", 0.45f, 0.06f, 0.03f, 0.02f, 89.8f, true, false, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qp::Axial_Asymmetry_Cache_Type cache;
    qp::Set_Up_Axial_Asymmetry(cache, c.two_theta0, c.asym1, c.asym2, c.sum_difference || c.asym2 < 1.0e-6f);
    // Points inside the peak, on both sides, where the first and the last abscissa reach the
    // Gaussian's cut-off exactly, just within and past it, and far out in the Lorentzian tail.
    const float cut = 6.0f * c.fwhm;
    const std::vector<float> spots = {c.two_theta0,
                                      c.two_theta0 - 0.3f * c.fwhm,
                                      c.two_theta0 + 0.7f * c.fwhm,
                                      cache.delta()[0] + cut,
                                      cache.delta()[cache.abscissae - 1] - cut,
                                      std::nextafter(c.two_theta0 + cut, 0.0f),
                                      c.two_theta0 + 1.02f * cut,
                                      c.two_theta0 - 1.5f * cut,
                                      c.two_theta0 + 20.0f * c.fwhm};
    std::vector<float> xs(c.points);
    for (int i = 0; i < c.points; ++i) xs[i] = spots[i % spots.size()] + 0.37f * c.fwhm * (i / spots.size());
    std::vector<qp::Asymmetric_PV_Result> many(xs.size() + 1);
    many.back().value = -7.0f;
    std::vector<float> values(xs.size() + 1, -7.0f);
    qp::Calc_Asymmetric_PV_Points(c.eta, c.fwhm, c.asym1, c.asym2, xs, c.two_theta0, c.use_asymmetry, c.sum_difference,
                                  cache, many);
    qp::Calc_Asymmetric_PV_Values(c.eta, c.fwhm, c.asym1, c.asym2, xs, c.two_theta0, c.use_asymmetry, c.sum_difference,
                                  cache, values);
    EXPECT_EQ(many.back().value, -7.0f) << "only as many results as points";
    EXPECT_EQ(values.back(), -7.0f) << "only as many values as points";
    // The same results by column, the columns one longer than the points.
    std::vector<std::vector<float>> columns(6, std::vector<float>(xs.size() + 1, -7.0f));
    qp::Calc_Asymmetric_PV_Points(c.eta, c.fwhm, c.asym1, c.asym2, xs, c.two_theta0, c.use_asymmetry, c.sum_difference,
                                  cache, {columns[0], columns[1], columns[2], columns[3], columns[4], columns[5]});
    for (int i = 0; i <= c.points; ++i) {
      const qp::Asymmetric_PV_Result& r = many[i];
      const std::array<float, 6> by_row = {r.value, r.d_two_theta0, r.d_fwhm, r.d_eta, r.d_asym1, r.d_asym2};
      for (std::size_t q = 0; q < columns.size(); ++q)
        EXPECT_EQ(bits(columns[q][i]), i < c.points ? bits(by_row[q]) : bits(-7.0f))
            << "column " << q << " point " << i;
    }
    for (int i = 0; i < c.points; ++i) {
      SCOPED_TRACE(testing::Message() << "point " << i << " at " << xs[i]);
      Asymmetric_Result one{};
      qp::Calc_Asymmetric_PV_With_Derivatives(c.eta, c.fwhm, c.asym1, c.asym2, xs[i], c.two_theta0, one.d_two_theta0,
                                              one.d_fwhm, one.d_eta, one.d_asym1, one.d_asym2, one.value,
                                              c.use_asymmetry, c.sum_difference, cache);
      const qp::Asymmetric_PV_Result& r = many[i];
      EXPECT_EQ(bits(r.value), bits(one.value));
      EXPECT_EQ(bits(r.d_two_theta0), bits(one.d_two_theta0));
      EXPECT_EQ(bits(r.d_fwhm), bits(one.d_fwhm));
      EXPECT_EQ(bits(r.d_eta), bits(one.d_eta));
      EXPECT_EQ(bits(r.d_asym1), bits(one.d_asym1));
      EXPECT_EQ(bits(r.d_asym2), bits(one.d_asym2));
      const float v = qp::Calc_Asymmetric_PV_Value(c.eta, c.fwhm, c.asym1, c.asym2, xs[i], c.two_theta0,
                                                   c.use_asymmetry, c.sum_difference, cache);
      EXPECT_EQ(bits(values[i]), bits(v));
    }
    // Whole lanes of the Lorentzian tails, past the cut-off of every abscissa: from the cut-off of
    // the highest (lowest) abscissa outwards in single steps of the float, where a Gaussian term of
    // the order of 1e-44 still counts, then far out.
    if (cache.abscissae == 0) continue;
    const float* delta = cache.delta();
    const float high = *std::max_element(delta, delta + cache.abscissae);
    const float low = *std::min_element(delta, delta + cache.abscissae);
    for (const float side : {1.0f, -1.0f}) {
      SCOPED_TRACE(side > 0.0f ? "high tail" : "low tail");
      std::vector<float> tail;
      float at = side > 0.0f ? high + cut : low - cut;
      for (int i = 0; i < 5; ++i, at = std::nextafter(at, side * 1.0e6f)) tail.push_back(at);
      for (const float far : {0.5f, 3.0f, 50.0f}) tail.push_back(tail.front() + side * far * c.fwhm);
      std::vector<qp::Asymmetric_PV_Result> lanes(tail.size());
      std::vector<float> lane_values(tail.size());
      qp::Calc_Asymmetric_PV_Points(c.eta, c.fwhm, c.asym1, c.asym2, tail, c.two_theta0, c.use_asymmetry,
                                    c.sum_difference, cache, lanes);
      qp::Calc_Asymmetric_PV_Values(c.eta, c.fwhm, c.asym1, c.asym2, tail, c.two_theta0, c.use_asymmetry,
                                    c.sum_difference, cache, lane_values);
      for (std::size_t i = 0; i < tail.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "tail point " << i << " at " << tail[i]);
        Asymmetric_Result one{};
        qp::Calc_Asymmetric_PV_With_Derivatives(c.eta, c.fwhm, c.asym1, c.asym2, tail[i], c.two_theta0,
                                                one.d_two_theta0, one.d_fwhm, one.d_eta, one.d_asym1, one.d_asym2,
                                                one.value, c.use_asymmetry, c.sum_difference, cache);
        EXPECT_EQ(bits(lanes[i].value), bits(one.value));
        EXPECT_EQ(bits(lanes[i].d_two_theta0), bits(one.d_two_theta0));
        EXPECT_EQ(bits(lanes[i].d_fwhm), bits(one.d_fwhm));
        EXPECT_EQ(bits(lanes[i].d_eta), bits(one.d_eta));
        EXPECT_EQ(bits(lanes[i].d_asym1), bits(one.d_asym1));
        EXPECT_EQ(bits(lanes[i].d_asym2), bits(one.d_asym2));
        EXPECT_EQ(bits(lane_values[i]),
                  bits(qp::Calc_Asymmetric_PV_Value(c.eta, c.fwhm, c.asym1, c.asym2, tail[i], c.two_theta0,
                                                    c.use_asymmetry, c.sum_difference, cache)));
      }
    }
  }
}

// The axial divergence's two heights over the sample distance, S_L and D_L (source and
// detector), enter the profile alike: swapped, they give the same profile and swap their
// derivatives. Where they are equal their derivatives are the same at every point, so a
// refinement of both (two parameters) has a singular normal matrix there, and near it their
// derivatives over a peak correlate strongly (0.036 and 0.034: above 0.99; 0.04 and 0.03: about
// 0.8): the data fix their sum, hardly their difference.
TEST_F(PseudoVoigt, SourceAndDetectorHeightsEnterAlike) {
  struct Pair {
    float s, d;
  };
  const float two_theta0 = 12.0f, fwhm = 0.06f, eta = 0.4f;
  auto correlation = [&](float s, float d) {
    double aa = 0, bb = 0, ab = 0;
    for (int i = -40; i <= 20; ++i) {
      const Asymmetric_Result r = evaluate({eta, fwhm, s, d, two_theta0 + 0.01f * i, two_theta0});
      aa += double(r.d_asym1) * r.d_asym1, bb += double(r.d_asym2) * r.d_asym2, ab += double(r.d_asym1) * r.d_asym2;
    }
    return ab / std::sqrt(aa * bb);
  };
  for (const Pair& p : {Pair{0.04f, 0.03f}, Pair{0.02f, 0.05f}, Pair{0.035f, 0.035f}}) {
    SCOPED_TRACE(std::to_string(p.s) + " " + std::to_string(p.d));
    for (int i = -40; i <= 20; i += 5) {
      const float x = two_theta0 + 0.01f * i;
      const Asymmetric_Result a = evaluate({eta, fwhm, p.s, p.d, x, two_theta0});
      const Asymmetric_Result b = evaluate({eta, fwhm, p.d, p.s, x, two_theta0});
      const double scale = std::max(1.0, std::fabs(double(a.value)));
      EXPECT_NEAR(a.value, b.value, 1e-5 * scale) << x;
      EXPECT_NEAR(a.d_asym1, b.d_asym2, 1e-4 * scale / p.s) << x;
      EXPECT_NEAR(a.d_asym2, b.d_asym1, 1e-4 * scale / p.s) << x;
      if (p.s == p.d) {
        EXPECT_NEAR(a.d_asym1, a.d_asym2, 1e-4 * scale / p.s) << x;
      }
    }
  }
  EXPECT_GT(correlation(0.035f, 0.035f), 0.9999);
  EXPECT_GT(correlation(0.036f, 0.034f), 0.99);
  EXPECT_GT(correlation(0.04f, 0.03f), 0.7);
}
