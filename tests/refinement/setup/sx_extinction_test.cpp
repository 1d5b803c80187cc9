// Single-crystal extinction corrections: the four models against an independent evaluation,
// their derivatives against finite differences, and the paths that take no correction.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_phase_model.h"
#include "data/sx_extinction.h"
#include "base/run_arrays.h"
#include "base/shell_state.h"

namespace tarnvale::testing {
namespace {

class Extinction_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Make_Small_Run(1, 20, 50, 20);
    Integrated_Data_Kind = {};
    Extinction_Warning.Raised = false;
    Extinction_Warning.Line.clear();
  }
  static PCR_Phase_Type& Ph() { return PCR_Phases[1]; }
  // Ext1..Ext6 of phase 1 in pattern 1, refined as parameters 1..6.
  static void Set_Ext(const std::array<float, 6>& ext, bool refined = true) {
    for (int j = 0; j < 6; ++j) {
      PAR(1, 13 + j, 1) = ext[j];
      PAR_Aux(1, 13 + j, 1) = refined ? static_cast<float>(j + 1) : 0.0f;
    }
  }
  static void Entry(float f2, float r = 0, float A = 0, float B = 0) {
    Refl_Arrays.FF(1, 1) = f2;
    Refl_Arrays.REFS(1, 1, 1) = r;
    Refl_Arrays.REFS(1, 2, 1) = A;
    Refl_Arrays.REFS(1, 3, 1) = B;
    Refl_Arrays.IHKL(1, 1) = 0;
  }
  static float Run(int model, int jtyp, std::array<float, 3> h, float s, float lambda) {
    Ph().Ext_Model = model;
    Ph().Jtyp[1] = jtyp;
    for (int j = 1; j <= 6; ++j) Refined_Params.DERIV[j] = -99.0f;
    Calc_Extinction_SX(1, 1, 1, h, s, lambda);
    return Refl_Arrays.CORR(1, 1);
  }
};

// Each model's correction agrees with the double-precision evaluation, and each derivative
// entry, times CORR, with F^2 times the finite difference of E.
TEST_F(Extinction_Test, ModelsAgreeWithReference) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_setup/extinction_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  std::getline(in, line);
  int rows = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    int model = 0, jtyp = 0;
    float lambda = 0, f2 = 0, r = 0, A = 0, B = 0, s = 0;
    double e = 0;
    std::array<float, 3> h{};
    std::array<float, 6> ext{};
    std::array<double, 6> de{};
    std::string bar;
    row >> model >> jtyp >> lambda >> h[0] >> h[1] >> h[2] >> f2 >> r >> A >> B;
    for (float& v : ext) row >> v;
    row >> bar >> s >> e;
    for (double& v : de) row >> v;
    ASSERT_EQ(bar, "|");
    SCOPED_TRACE(line);
    Set_Ext(ext);
    Entry(f2, r, A, B);
    const float corr = Run(model, jtyp, h, s, lambda);
    EXPECT_NEAR(corr, e, 2e-5 * e + 1e-6);
    const int used = model == 1 ? 1 : model == 4 ? 6 : 2;
    for (int j = 0; j < 6; ++j) {
      if (j < used) {
        const double want = f2 * de[j];
        EXPECT_NEAR(Refined_Params.DERIV[j + 1] * corr, want, 1e-3 * std::abs(want) + 1e-5) << "Ext" << j + 1;
      } else {
        EXPECT_EQ(Refined_Params.DERIV[j + 1], -99.0f) << "Ext" << j + 1 << " is not the model's";
      }
    }
    ++rows;
  }
  EXPECT_EQ(rows, 8);
  EXPECT_FALSE(Extinction_Warning.Raised);
}

// Parameters that are not refined get no derivative entry.
TEST_F(Extinction_Test, UnrefinedParametersGetNoDerivative) {
  Set_Ext({0.4f, 0.9f, 0, 0, 0, 0}, false);
  Entry(600, 0.8f, 0.2f, 0.15f);
  EXPECT_LT(Run(2, 1, {2, 1, 1}, 0.0448f, 0.84f), 1.0f);
  EXPECT_EQ(Refined_Params.DERIV[1], -99.0f);
  EXPECT_EQ(Refined_Params.DERIV[2], -99.0f);
}

struct Factor_Case {
  const char* name;
  int model, jtyp, kind;
  std::array<float, 3> h;
  bool merged_satellite;  // +-k phase with MAG_MERGE, the entry a satellite
  float refs6;
  float expected;
};

// The intensity factor and the paths that take no extinction.
TEST_F(Extinction_Test, FactorWithoutExtinction) {
  const std::vector<Factor_Case> cases = {
      {"null reflection", 1, 0, 0, {0, 0, 0}, false, 0, 1.0f},
      {"null satellite merged", 4, 1, 0, {0.000002f, 0, 0.000003f}, true, 0, 2.0f},
      {"powder integrated", 1, 0, 2, {1, 1, 0}, true, 0, 0.37f},
      {"powder integrated tof", 1, -1, -2, {1, 1, 0}, false, 2, 0.37f},
      {"model 0", 0, 0, 0, {1, 1, 0}, false, 0, 1.0f},
      {"model 5", 5, 0, 0, {1, 1, 0}, false, 0, 1.0f},
      {"model -1", -1, 0, 0, {1, 1, 0}, true, 0, 2.0f},
      {"tof factor 0", 0, -1, 0, {1, 1, 0}, false, 0, 1.0f},
      {"tof factor 2", 0, -1, 0, {1, 1, 0}, false, 2, 2.0f},
      {"merged satellite tof", 0, -1, 0, {1, 1, 0}, true, 2, 4.0f},
  };
  for (const Factor_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set_Ext({0.5f, 0.5f, 0.5f, 0, 0, 0});
    Entry(1000, 0.37f);
    Ph().Nvk = 2;
    Ph().Nvk_Negative = c.merged_satellite ? 'Y' : 'N';
    Ph().Magnetic.Mag_Merge = c.merged_satellite;
    Refl_Arrays.IHKL(1, 1) = c.merged_satellite ? 1 : 0;
    Refl_Arrays.REFS(1, 6, 1) = c.refs6;
    Integrated_Data_Kind[1][1] = c.kind;
    EXPECT_FLOAT_EQ(Run(c.model, c.jtyp, c.h, 0.05f, 1.0f), c.expected);
    EXPECT_EQ(Refined_Params.DERIV[1], -99.0f);
  }
  // Without MAG_MERGE a satellite of a +-k phase is counted once.
  Ph().Magnetic.Mag_Merge = false;
  Ph().Nvk_Negative = 'Y';
  Refl_Arrays.IHKL(1, 1) = 1;
  Refl_Arrays.REFS(1, 6, 1) = 0;
  Integrated_Data_Kind[1][1] = 0;
  EXPECT_FLOAT_EQ(Run(0, 0, {1, 1, 0}, 0.05f, 1.0f), 1.0f);
}

// The merged-satellite factor multiplies the correction, and the derivative stays that of the
// intensity: DERIV * CORR = F^2 * a * dE/dExt1.
TEST_F(Extinction_Test, DerivativeCarriesTheIntensityFactor) {
  Set_Ext({0.5f, 0, 0, 0, 0, 0});
  Entry(4000);
  const float e = Run(1, 1, {2, 0, 4}, 0.08323037f, 1.2f);
  Ph().Nvk = 2;
  Ph().Nvk_Negative = 'Y';
  Ph().Magnetic.Mag_Merge = true;
  Refl_Arrays.IHKL(1, 1) = 1;
  const float d1 = Refined_Params.DERIV[1];
  const float corr = Run(1, 1, {2, 0, 4}, 0.08323037f, 1.2f);
  EXPECT_FLOAT_EQ(corr, 2.0f * e);
  EXPECT_FLOAT_EQ(Refined_Params.DERIV[1] * corr, 2.0f * d1 * e);
}

TEST_F(Extinction_Test, ShelxModels) {
  // A negative isotropic parameter is reset in the model to 1e-5 and used so.
  Set_Ext({-0.3f, 0, 0, 0, 0, 0});
  Entry(5000);
  const float lambda = 1.0f, s = 0.09f;  // sin(theta) = 0.3
  const float sin_2t = std::sin(2 * std::asin(0.3f));
  const float corr = Run(1, 0, {1, 2, 3}, s, lambda);
  EXPECT_FLOAT_EQ(PAR(1, 13, 1), 1.0e-5f);
  EXPECT_NEAR(corr, 1 / std::sqrt(1 + 1e-5 * 0.001 * 5000 / sin_2t), 1e-6);
  // Anisotropic: neutrons (c = 1e-3) are corrected more than X-rays (1e-6).
  Set_Ext({0.2f, 0.1f, 0.3f, 0, 0, 0});
  const float xray = Run(4, 0, {1, 2, 3}, s, lambda);
  const float neutron = Run(4, 1, {1, 2, 3}, s, lambda);
  EXPECT_LT(neutron, xray);
  EXPECT_LT(xray, 1.0f);
  // Only Ext1 and the reflection 0 1 0: q = 0, no correction.
  Set_Ext({0.7f, 0, 0, 0, 0, 0});
  EXPECT_FLOAT_EQ(Run(4, 1, {0, 1, 0}, s, lambda), 1.0f);
}

struct Warning_Case {
  const char* name;
  int model, jtyp;
  float s, lambda, ext2;
};

// Geometry the model cannot take: CORR = a, no derivative, the warning line and flag.
TEST_F(Extinction_Test, WarningPath) {
  const std::vector<Warning_Case> cases = {
      {"isotropic, sin(theta) 1.02", 1, 0, 1.02f * 1.02f, 1.0f, 0.5f},
      {"anisotropic, sin(theta) 1.02", 4, 1, 1.02f * 1.02f, 1.0f, 0.5f},
      {"Gaussian, sin(theta) 1.02", 2, 1, 1.02f * 1.02f, 1.0f, 0.5f},
      {"isotropic, 2theta 180", 1, 1, 0.25f, 2.0f, 0.5f},
      {"Lorentzian, 2theta 180", 3, 1, 0.25f, 2.0f, 0.5f},
      {"Gaussian, Ext2 0", 2, 1, 0.05f, 1.0f, 0.0f},
      {"Lorentzian tof, Ext2 0", 3, -1, 0.05f, 1.0f, 0.0f},
  };
  for (const Warning_Case& c : cases) {
    SCOPED_TRACE(c.name);
    Extinction_Warning.Raised = false;
    Extinction_Warning.Line.clear();
    Set_Ext({0.4f, c.ext2, 0.1f, 0, 0, 0});
    Entry(700, 0.8f, 0.2f, 0.1f);
    EXPECT_FLOAT_EQ(Run(c.model, c.jtyp, {1.5f, -2, 3}, c.s, c.lambda), 1.0f);
    EXPECT_TRUE(Extinction_Warning.Raised);
    EXPECT_EQ(Extinction_Warning.Line,
              " ----> WARNING!: Extinction correction fixed to 1.0 for reflection:     1.50   -2.00    3.00  Check "
              "cell parameters !!!");
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(Refined_Params.DERIV[j], -99.0f);
  }
  // The flag is never cleared by a later good reflection.
  Set_Ext({0.4f, 0.5f, 0, 0, 0, 0});
  EXPECT_LT(Run(1, 0, {1, 0, 0}, 0.05f, 1.0f), 1.0f);
  EXPECT_TRUE(Extinction_Warning.Raised);
}

TEST_F(Extinction_Test, BeckerCoppensWithExt1ZeroHasFiniteDerivative) {
  Set_Ext({0.0f, 0.9f, 0, 0, 0, 0});
  Entry(600, 0.8f, 0.2f, 0.15f);
  EXPECT_FLOAT_EQ(Run(2, 1, {2, 1, 1}, 0.0448f, 0.84f), 1.0f);
  EXPECT_TRUE(std::isfinite(Refined_Params.DERIV[1]));
  EXPECT_LT(Refined_Params.DERIV[1], 0.0f);
  EXPECT_FLOAT_EQ(Refined_Params.DERIV[2], 0.0f);
  EXPECT_FALSE(Extinction_Warning.Raised);
}

TEST(Extinction_Names, ModelNames) {
  EXPECT_STREQ(Extinction_Model_Name(0), "No correction            ");
  EXPECT_STREQ(Extinction_Model_Name(3), "Becker-Coppens Lorentzian");
  EXPECT_STREQ(Extinction_Model_Name(4), "Shelx-like Anisotropic   ");
  EXPECT_STREQ(Extinction_Model_Name(7), "No correction            ");
}

}  // namespace
}  // namespace tarnvale::testing
