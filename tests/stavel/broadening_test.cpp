// Spectrum support routines and the instrumental broadening of the powder spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine_fixture.h"
#include "layer_intensity.h"
#include "powder_spectrum.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// A spectrum of n points with one line at index q.
void Line_Spectrum(int n, int q, double height, double step_deg = 0.02) {
  Begin_Model(3, 3, 3, 90);
  Eng.n_points = n;
  Eng.th2_min = 10 * Eng.deg2rad;
  Eng.d_theta = 0.5 * step_deg * Eng.deg2rad;
  Eng.th2_max = Eng.th2_min + 2 * Eng.d_theta * (n - 1);
  std::fill(Eng.spectrum.begin(), Eng.spectrum.end(), 0.0);
  Eng.spectrum[q] = height;
}

double Broadened_Sum(int n) {
  double s = 0;
  for (int i = 1; i <= n; ++i) s += Eng.brd_spectrum[i];
  return s;
}
}  // namespace

TEST(LoopSpacing, TableOfStackingLoops) {
  Screen_Capture screen;
  struct Case {
    const char* name;
    std::vector<std::tuple<int, int, double>> loops;  // from, to, Rz
    int n;
    bool ok;
    double step;
  };
  const std::vector<Case> cases = {
      {"one type, Rz 1", {{1, 1, 1.0}}, 1, true, 1.0},
      {"one type, Rz 0", {{1, 1, 0.0}}, 1, false, 0.0},
      {"heights 1 and 1.5", {{1, 1, 1.0}, {2, 2, 1.5}}, 2, true, 0.0},
      {"heights 1 and 2", {{1, 1, 1.0}, {2, 2, 2.0}}, 2, true, 1.0},
      {"opposite sign", {{1, 1, 1.0}, {2, 2, -1.0}}, 2, true, 0.0},
      {"alternation", {{1, 2, 0.9}, {2, 1, 1.1}}, 2, true, 0.5},
  };
  for (const auto& c : cases) {
    Begin_Model(3, 3, 3, 90);
    Eng.n_layers = c.n;
    for (auto [i, j, rz] : c.loops) {
      Eng.trans_exists[j][i] = true;
      Eng.Rz[j][i] = rz;
    }
    bool ok = true;
    const double step = L_STEP(ok);
    EXPECT_EQ(ok, c.ok) << c.name;
    EXPECT_NEAR(step, c.step, 1e-12) << c.name;
    EXPECT_EQ(Eng.l_step_valid, c.step != 0.0) << c.name;
  }
  EXPECT_TRUE(screen.Has(" L_STEP: Non-physical z-component of stacking vector."));
  EXPECT_TRUE(screen.Has(" Rz( 1, 1) = 0.0"));
}

TEST(BraggPositions, WholeNumbersOnceEachAndBounded) {
  Begin_Model(3, 3, 3, 90);
  Eng.bragg.clear();
  Eng.bragg_capacity = 2;
  Add_Bragg_Position(1, 0, 2.995);
  Add_Bragg_Position(1, 0, 2.99);
  Add_Bragg_Position(1, 0, 3.004);
  ASSERT_EQ(Eng.bragg.size(), 1u);
  EXPECT_EQ(Eng.bragg[0].l, 3);
  EXPECT_NEAR(Eng.bragg[0].two_theta, 2 * 180 / M_PI * std::asin(0.5 * 1.5406 * std::sqrt(10.0) / 3), 1e-4);
  Add_Bragg_Position(0, 1, 1.0);
  Add_Bragg_Position(1, 1, 1.0);  // beyond the capacity: not kept
  EXPECT_EQ(Eng.bragg.size(), 2u);
}

TEST(Broadening, GaussianKeepsTheAreaAndRefusesNoWidth) {
  Screen_Capture screen;
  Line_Spectrum(2001, 1000, 5.0);
  Eng.FWHM = 0.2;
  double c = 0;
  GAUSSN(c);
  EXPECT_NEAR(Broadened_Sum(2001), 5.0, 1e-6);
  EXPECT_NEAR(Eng.brd_spectrum[1000 - 5], Eng.brd_spectrum[1000 + 5], 1e-15);
  // Half maximum at half the width (0.1 degree = 5 steps).
  EXPECT_NEAR(Eng.brd_spectrum[1005] / Eng.brd_spectrum[1000], 0.5, 1e-3);
  Eng.FWHM = 0;
  Eng.broad_type = 1;
  Eng.brd_spectrum[7] = 3.0;
  GAUSSN(c);
  EXPECT_EQ(Eng.broad_type, 0);
  EXPECT_EQ(Eng.brd_spectrum[7], 3.0);
  EXPECT_TRUE(screen.Has(" => Gaussian instrumental broadening not added"));
  // A cut-off at 2theta_max is out of bounds.
  Eng.FWHM = 0.2;
  c = Eng.th2_max;
  GAUSSN(c);
  EXPECT_EQ(c, 0.0);
  EXPECT_TRUE(screen.Has("GAUSSN: Cut-off angle "));
}

TEST(Broadening, LorentzianIsSymmetricAndUntruncated) {
  Line_Spectrum(801, 400, 2.0);
  Eng.FWHM = 0.1;
  double c = 0;
  LORNZN(c);
  EXPECT_NEAR(Eng.brd_spectrum[390], Eng.brd_spectrum[410], 1e-15);
  EXPECT_GT(Eng.brd_spectrum[2], 0.0);
  EXPECT_EQ(Eng.brd_spectrum[1], 0.0);
  EXPECT_NEAR(Eng.brd_spectrum[402.5 > 0 ? 402 : 0] / Eng.brd_spectrum[400], 1.0 / (1 + 4 * 0.04 * 0.04 / 0.01), 1e-12);
  EXPECT_LT(Broadened_Sum(801), 2.0);
  EXPECT_GT(Broadened_Sum(801), 1.9);
}

TEST(Broadening, PseudoVoigtWidthsAndIllegalParameters) {
  Screen_Capture screen;
  struct Case {
    const char* name;
    double u, v, w;
    float gamma, dg, dl;
    const char* message;  // nullptr: broadened
  };
  const std::vector<Case> cases = {
      {"ordinary", 0.01, -0.005, 0.004, 0.5f, 1.0e5f, 1.0e5f, nullptr},
      {"all zero", 0, 0, 0, 0.5f, 1e5f, 1e5f, "  pseudo-Voigt parameters are zero in PV()"},
      {"gamma above 1", 0.01, 0, 0.004, 1.5f, 1e5f, 1e5f, "  Illegal pseudo-Voigt gamma value in PV()"},
      {"negative width squared", 0, 0, -0.5, 0.5f, 1e5f, 1e5f,
       " ERROR: pseudo-Voigt spread function is complex at theta = "},
      {"zero size", 0.01, 0, 0.004, 0.5f, 0.0f, 1e5f, "  Illegal pseudo-Voigt size parameters Dg, Dl in PV()"},
  };
  for (const auto& c : cases) {
    Line_Spectrum(1501, 750, 4.0);
    Eng.pv_u = c.u, Eng.pv_v = c.v, Eng.pv_w = c.w;
    Eng.pv_x = 0.0f, Eng.pv_gamma = c.gamma, Eng.pv_dg = c.dg, Eng.pv_dl = c.dl;
    Eng.broad_type = 3;
    screen.lines.clear();
    double cut = 0;
    PV(cut);
    if (!c.message) {
      EXPECT_EQ(Eng.broad_type, 3) << c.name;
      EXPECT_NEAR(Broadened_Sum(1501), 4.0, 0.04) << c.name;
      EXPECT_GE(Eng.pv_gamma, 0.0f);
      for (int i = 1; i <= 1501; ++i) ASSERT_TRUE(std::isfinite(Eng.brd_spectrum[i])) << c.name;
    } else {
      EXPECT_EQ(Eng.broad_type, 0) << c.name;
      EXPECT_TRUE(screen.Has(c.message)) << c.name << "\n" << screen.All();
      for (int i = 1; i <= 1501; ++i) ASSERT_TRUE(std::isfinite(Eng.brd_spectrum[i])) << c.name;
    }
  }
}

// The broadened spectrum is the sum of every point's pseudo-Voigt over every point: the
// Thompson-Cox-Hastings width H and mixing eta at the point's angle, the second wavelength shifted
// by 2 tan(theta) (lambda2 - lambda) / lambda and weighted by its ratio, evaluated here in double
// precision. Lines spread over the pattern, sharp and broad, mostly Gaussian and mostly
// Lorentzian, near the end of the angles, with a cut-off below which nothing is broadened.
TEST(Broadening, PseudoVoigtIsTheSumOfTheProfilesOfAllPoints) {
  struct Case {
    const char* name;
    int n;
    double step_deg, u, v, w, x, dl, lambda2, cut_deg;
  };
  const std::vector<Case> cases = {
      {"one wavelength", 4001, 0.04, 0.02, -0.01, 0.01, 0.0, 1.0e5, 0.0, 0.0},
      {"the copper doublet", 4001, 0.04, 0.02, -0.01, 0.01, 0.0, 1.0e5, 1.54439, 0.0},
      {"mostly Lorentzian, fine steps", 6001, 0.025, 0.001, 0.0, 0.0005, 0.08, 300.0, 1.54439, 0.0},
      {"sharp lines, a cut-off", 6001, 0.01, 0.0004, 0.0, 0.0002, 0.002, 2000.0, 0.0, 12.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Line_Spectrum(c.n, 1, 0.0, c.step_deg);
    Eng.lambda = 1.5406;
    Eng.lambda2 = c.lambda2;
    Eng.ratio_lambda2 = 0.5;
    std::uint32_t seed = 7;
    for (int i = 1; i <= c.n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // A line every few hundred points, and a low continuum under them.
      Eng.spectrum[i] = (seed >> 24) < 2 ? 100.0 * (1 + (seed >> 16) % 7) : ((seed >> 20) % 3) * 0.01;
    }
    Eng.pv_u = c.u, Eng.pv_v = c.v, Eng.pv_w = c.w;
    Eng.pv_x = static_cast<float>(c.x), Eng.pv_dg = 1.0e5f, Eng.pv_dl = static_cast<float>(c.dl);
    Eng.pv_gamma = 0.5f;
    Eng.broad_type = 3;
    double cut = c.cut_deg * Eng.deg2rad;
    PV(cut);
    ASSERT_EQ(Eng.broad_type, 3);
    const int m0 = static_cast<int>(cut / (2 * Eng.d_theta));
    const double ln2 = std::log(2.0), pi = 3.141592653589793, r2d = 180.0 / pi;
    std::vector<double> expected(c.n + 1, 0.0);
    for (int s = m0 + 1; s <= c.n; ++s) {
      if (Eng.spectrum[s] == 0.0) continue;
      const double theta = 0.5 * Eng.th2_min + s * Eng.d_theta, t = std::tan(theta), kc = std::cos(theta);
      const double hg =
          std::sqrt((c.u * t + c.v) * t + c.w + 4 * ln2 * 1.5406 * 1.5406 * r2d * r2d / (pi * 1.0e10 * kc * kc));
      const double hl = c.x * t + 2 * 1.5406 / pi * r2d / (c.dl * kc);
      const double H =
          std::pow(std::pow(hg, 5) + 2.69269 * std::pow(hg, 4) * hl + 2.42843 * std::pow(hg, 3) * hl * hl +
                       4.47163 * hg * hg * std::pow(hl, 3) + 0.07842 * hg * std::pow(hl, 4) + std::pow(hl, 5),
                   0.2);
      const double q = hl / H, eta = std::max(1.0e-6, 1.36603 * q - 0.47719 * q * q + 0.11116 * q * q * q);
      const double shift = c.lambda2 != 0.0 ? -2 * r2d * t * std::fabs(c.lambda2 - 1.5406) / 1.5406 : 0.0;
      auto profile = [&](double x) {  // area-normalised, x in degrees, times the step
        const double g = 4 * ln2 * x * x / (H * H);
        return c.step_deg * ((g < 60 ? (1 - eta) * std::sqrt(4 * ln2 / pi) / H * std::exp(-g) : 0.0) +
                             eta * 2 / (pi * H) / (1 + 4 * x * x / (H * H)));
      };
      for (int tgt = m0 + 1; tgt <= c.n; ++tgt) {
        const double x = (tgt - s) * c.step_deg;
        double v = profile(x);
        if (c.lambda2 != 0.0) v += 0.5 * profile(x + shift);
        expected[tgt] += Eng.spectrum[s] * v;
      }
    }
    double largest = 0;
    for (int i = 1; i <= c.n; ++i) {
      const double scale = std::max(std::fabs(expected[i]), 1.0e-12);
      largest = std::max(largest, std::fabs(Eng.brd_spectrum[i] - expected[i]) / scale);
    }
    // Single precision within each profile, as the broadening computes it.
    EXPECT_LT(largest, 2.0e-5);
    for (int i = 1; i <= m0; ++i) ASSERT_EQ(Eng.brd_spectrum[i], 0.0) << i;
  }
}

TEST(PowderSpectrum, GridLimitsAndTheFullCalculation) {
  Screen_Capture screen;
  Begin_Model(3, 3, 4, 90, Neutron);
  int t = Add_Atom_Type("A", 6.0);
  Add_Layer({{t, 0.0, 0.0, 0.0, 1.0, 0.5}});
  Set_Transition(1, 1, 1.0, 0.0, 0.0, 1.0);
  ASSERT_TRUE(Prepare_Model());
  Eng.symm_code = 1;
  Set_Integration_Symmetry();
  // A step that needs more than 200001 points is coarsened to exactly that many.
  Eng.th2_min = 10 * Eng.deg2rad;
  Eng.th2_max = 30 * Eng.deg2rad;
  Eng.d_theta = 0.5e-5 * Eng.deg2rad;
  ASSERT_TRUE(GETSPC(GLQ16, "x"));
  EXPECT_EQ(Eng.n_points, Max_Spectrum);
  EXPECT_TRUE(screen.Has(" d_theta is too small and has been adjusted to "));
  // A range that is not a whole number of steps: the last step stays inside the spectrum.
  Eng.th2_min = 5 * Eng.deg2rad;
  Eng.th2_max = 60.013 * Eng.deg2rad;
  Eng.d_theta = 0.01 * Eng.deg2rad;
  ASSERT_TRUE(GETSPC(GLQ16, "x"));
  for (int i = Eng.n_points + 1; i <= Max_Spectrum; ++i) ASSERT_EQ(Eng.spectrum[i], 0.0) << i;
  // The whole calculated pattern, broadened by a pseudo-Voigt, keeps the spectrum's area.
  Eng.broad_type = 3;
  Eng.pv_u = 0.01, Eng.pv_v = -0.005, Eng.pv_w = 0.01;
  Eng.pv_gamma = 0.5f, Eng.pv_dg = Eng.pv_dl = 1e5f;
  bool ok = true;
  GOSPEC("x", "y", ok);
  ASSERT_TRUE(ok);
  double spec = 0, brd = 0;
  for (int i = 1; i <= Eng.n_points; ++i) spec += Eng.spectrum[i], brd += Eng.brd_spectrum[i];
  EXPECT_NEAR(brd / spec, 1.0, 0.02);
  EXPECT_FALSE(Eng.bragg.empty());
  // A zero step has no grid.
  const double step = Eng.d_theta;
  Eng.d_theta = 0.0;
  EXPECT_FALSE(GETSPC(GLQ16, "x"));
  EXPECT_TRUE(screen.Has(" ERROR: Illegal 2theta range or step in GETSPC."));
  Eng.d_theta = step;
  // An undefined radiation is refused.
  Eng.radiation_code = 7;
  EXPECT_FALSE(GETSPC(GLQ16, "x"));
  EXPECT_TRUE(screen.Has(" ERROR: Radiation type is undefined in GETSPC"));
}

TEST(AdaptiveIntegration, FullStackKeepsThePendingEstimates) {
  Screen_Capture screen;
  // Electrons along 00l of an atom whose X-ray coefficients do not sum to Z: the form factor
  // grows as 1/l^2 towards the origin, the halves never agree on the leftmost piece, and the
  // pending list fills.
  Begin_Model(3, 3, 4, 90, Electron);
  const std::vector<double> c = {12.8376, 3.8785, 7.292, 0.2565, 4.4438, 12.1763, 2.38, 66.3421, 1.0341};
  int t = Add_Atom_Type("NI", 10.3, c, 28);
  Add_Layer({{t, 0.0, 0.0, 0.0, 1.0, 0.0}});
  Set_Transition(1, 1, 1.0, 0.0, 0.0, 1.0);
  ASSERT_TRUE(Prepare_Model());
  Set_HK_Phases(0, 0);
  Set_HK_Stacking_Factors(0, 0);
  bool ok = true;
  const double area = AGLQ16(0, 0, 0.0, 0.4, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(screen.Has(" Stack overflow in AGLQ16."));
  // Not 0: the pieces accepted and the estimates pending, at least the integral away from the
  // origin.
  bool fine = true;
  const double tail = AGLQ16(0, 0, 0.1, 0.4, fine);
  EXPECT_GT(tail, 0.0);
  EXPECT_GT(area, tail);
}
