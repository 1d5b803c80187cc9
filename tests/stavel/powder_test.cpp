// Powder spectra of layer stacks against the ordinary patterns of the same 3-D crystals.
#include <gtest/gtest.h>

#include <map>

#include "engine_fixture.h"
#include "layer_intensity.h"
#include "powder_spectrum.h"
#include "rod_integration.h"

using namespace stavel;
using namespace stavel_test;

namespace {
struct Reflection {
  double two_theta, weight;  // degrees; |F|^2 Lp
};

double Lp(double two_theta_deg, bool xray) {
  const double t = 0.5 * two_theta_deg * M_PI / 180.0;
  const double c2 = std::cos(2 * t);
  return (xray ? 1.0 + c2 * c2 : 1.0) / (std::sin(t) * std::sin(t) * std::cos(t));
}

// Clusters of reflections closer than gap degrees; each compared over its window of +- pad.
// Returns the largest relative deviation of the cluster ratios spectrum/reference from
// their common scale, and that scale.
void Compare_Clusters(std::vector<Reflection> refl, double gap, double pad, double& worst, double& scale,
                      int& clusters) {
  std::sort(refl.begin(), refl.end(), [](auto& a, auto& b) { return a.two_theta < b.two_theta; });
  struct Cluster {
    double lo, hi, weight;
  };
  std::vector<Cluster> list;
  for (const auto& r : refl) {
    if (!list.empty() && r.two_theta - list.back().hi < gap) {
      list.back().hi = r.two_theta;
      list.back().weight += r.weight;
    } else {
      list.push_back({r.two_theta, r.two_theta, r.weight});
    }
  }
  const double th2_min = Eng.th2_min * Eng.rad2deg, th2_max = Eng.th2_max * Eng.rad2deg;
  const double step = 2 * Eng.d_theta * Eng.rad2deg;
  std::vector<std::pair<double, double>> ratios;  // (engine sum, reference)
  for (const auto& c : list) {
    if (c.lo - pad < th2_min || c.hi + pad > th2_max) continue;
    double sum = 0;
    for (int i = 1; i <= Eng.n_points; ++i) {
      const double x = th2_min + (i - 1) * step;
      if (x >= c.lo - pad && x < c.hi + pad) sum += Eng.spectrum[i];
    }
    ratios.push_back({sum, c.weight});
  }
  double a = 0, b = 0;
  for (auto [s, w] : ratios) a += s, b += w;
  scale = a / b;
  worst = 0;
  for (auto [s, w] : ratios) worst = std::max(worst, std::abs(s / (w * scale) - 1));

  clusters = static_cast<int>(ratios.size());
}

// The layer-pair factor damps every transition by 0.999, which gives each peak Lorentzian
// tails of a few hundredths of a degree; closer to 1 the stack approaches the ideal crystal
// whose peak areas the reference lists.
void Sharpen_Peaks() {
  for (int i = 1; i <= Eng.n_layers; ++i)
    for (int j = 1; j <= Eng.n_layers; ++j) Eng.pair_factor[j][i] = 0.99999;
}

void Powder_Range(double from_deg, double to_deg, double step_deg) {
  Eng.th2_min = from_deg * Eng.deg2rad;
  Eng.th2_max = to_deg * Eng.deg2rad;
  Eng.d_theta = 0.5 * step_deg * Eng.deg2rad;
}
}  // namespace

TEST(RodIntegral, OnePeriodOfALayerStackedOnItselfIsItsSquaredFormFactor) {
  Begin_Model(3, 3, 4, 90, Neutron);
  int t = Add_Atom_Type("A", 6.0);
  Add_Layer({{t, 0.2, 0.1, 0.0, 1.0, 0.0}});
  Set_Transition(1, 1, 1.0, 0, 0, 1.0);
  ASSERT_TRUE(Prepare_Model());
  Set_HK_Phases(1, 0);
  Set_HK_Stacking_Factors(1, 0);
  bool ok = true;
  const double area = AGLQ16(1, 0, 0.3, 1.3, ok);
  ASSERT_TRUE(ok);
  EXPECT_NEAR(area, 36.0, 36.0 * 1e-3);
  // A shorter piece away from the peak holds almost nothing.
  EXPECT_LT(AGLQ16(1, 0, 0.3, 0.6, ok), 0.01);
  // The integrators' own edge cases.
  Screen_Capture screen;
  EXPECT_EQ(GLQ16(1, 0, 0.5, 0.5, ok), 0.0);
  EXPECT_TRUE(ok);
  EXPECT_EQ(GLQ16(1, 0, 0.6, 0.5, ok), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(screen.Has(" GLQ16: Illegal integration interval!"));
}

TEST(PowderSpectrum, SingleLayerCrystalMatchesGemmiPeakAreas) {
  const auto rows = Read_Reference("single_layer_gemmi.txt");
  std::map<std::string, std::vector<double>> coef;
  for (const auto& r : rows)
    if (r[0] == "coef") {
      std::vector<double> v;
      for (std::size_t i = 2; i < r.size(); ++i) v.push_back(std::stod(r[i]));
      coef[r[1]] = v;
    }
  ASSERT_EQ(coef.size(), 2u);
  for (bool xray : {false, true}) {
    Begin_Model(3.1, 4.3, 5.7, 90, xray ? X_Ray : Neutron);
    auto c_ni = coef["Ni"], c_o = coef["O"];
    int ni = Add_Atom_Type("Ni", c_ni[0], {c_ni.begin() + 1, c_ni.end()}, 28);
    int o = Add_Atom_Type("O", c_o[0], {c_o.begin() + 1, c_o.end()}, 8);
    Add_Layer({{ni, 0.0, 0.0, 0.0, 1.0, 0.6}, {o, 0.3, 0.5, 0.45, 1.0, 0.9}});
    Set_Transition(1, 1, 1.0, 0, 0, 1.0);
    ASSERT_TRUE(Prepare_Model());
    Eng.symm_code = 1;
    Set_Integration_Symmetry();
    Sharpen_Peaks();
    Powder_Range(10.0, 75.0, 0.01);
    ASSERT_TRUE(GETSPC(GLQ16, "test"));
    EXPECT_TRUE(Eng.l_step_valid);
    std::vector<Reflection> refl;
    for (const auto& r : rows) {
      if (r[0] == "coef") continue;
      const double tt = std::stod(r[3]);
      refl.push_back({tt, std::stod(r[xray ? 5 : 4]) * Lp(tt, xray)});
    }
    double worst, scale;
    int clusters;
    Compare_Clusters(refl, 1.5, 0.7, worst, scale, clusters);
    EXPECT_GE(clusters, 6);
    EXPECT_LT(worst, 0.005) << (xray ? "X-rays" : "neutrons");
    // The rods cover l >= 0 only: half of the sphere's reflections, with the degree step.
    EXPECT_NEAR(scale, 0.5, 0.005);
  }
}

TEST(PowderSpectrum, FaultedClosePackedEndsAreFccAndHcp) {
  const auto rows = Read_Reference("close_packed_gemmi.txt");
  for (double fault : {0.0, 1.0}) {
    const double a = 2.5, c = a * std::sqrt(2.0 / 3.0);
    Begin_Model(a, a, c, 120, Neutron);
    int ni = Add_Atom_Type("Ni", 10.3);
    Add_Layer({{ni, 0, 0, 0, 1, 0}});
    Add_Layer_Type(1);
    // Type 1 follows a shift of +s, type 2 a shift of -s; -s never follows -s.
    Set_Transition(1, 1, 1.0 - fault, 1.0 / 3, 2.0 / 3, 1.0);
    Set_Transition(1, 2, fault, 2.0 / 3, 1.0 / 3, 1.0);
    Set_Transition(2, 1, 1.0, 1.0 / 3, 2.0 / 3, 1.0);
    ASSERT_TRUE(Prepare_Model());
    bool ok = true;
    Eng.symm_code = -1;
    Evaluate_Diffraction_Symmetry(ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Eng.symm_code, fault == 0.0 ? 6 : 10);
    EXPECT_EQ(Eng.symm_label, fault == 0.0 ? "-3M         " : "6/MMM       ");
    Sharpen_Peaks();
    Powder_Range(20.0, 115.0, 0.01);
    ASSERT_TRUE(GETSPC(GLQ16, "test"));
    std::vector<Reflection> refl;
    for (const auto& r : rows)
      if (r[0] == (fault == 0.0 ? "fcc" : "hcp")) {
        const double tt = std::stod(r[4]);
        refl.push_back({tt, std::stod(r[5]) * Lp(tt, false)});
      }
    double worst, scale;
    int clusters;
    Compare_Clusters(refl, 1.5, 0.7, worst, scale, clusters);
    EXPECT_GE(clusters, fault == 0.0 ? 4 : 7);
    EXPECT_LT(worst, 0.005) << fault;
  }
}
