// Anisotropic strain, size and shift models: values of the documented cases, derivatives against
// central differences for every model, invariance of the harmonic and quartic forms under the
// Laue class, and the guarded degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "profile/microstructure.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "spacegroups/set_spacegroup.h"

namespace tarnvale {
namespace {

using quellix::Mat3f;
using quellix::Vec3f;

constexpr int Pat = 1;
constexpr int Ph = 1;
constexpr float Strain_T = 1.8203743e-4f;

struct Cell6 {
  float a, b, c, al, be, ga;
};

// The phase's cell for the pattern, its Cell_Type (x along a) and the metric record of 1/d^2.
Mat3f set_cell(const Cell6& c, int laue) {
  PCR_Phase_Type& ph = PCR_Phases[Ph];
  const float v[7] = {0, c.a, c.b, c.c, c.al, c.be, c.ga};
  for (int i = 1; i <= 6; ++i) ph.Cell_Pattern(i, Pat) = v[i];
  quellix::metrics::Set_Cell_From_Parameters(Vec3f{c.a, c.b, c.c}, Vec3f{c.al, c.be, c.ga}, ph.Phase_Cell, "A");
  ph.Magnetic.Laue = laue;
  const Mat3f& g = ph.Phase_Cell.GR;
  Mat3f m{};
  m[0][0] = g[0][0];
  m[1][1] = g[1][1];
  m[2][2] = g[2][2];
  m[1][2] = 2.0f * g[1][2];
  m[0][2] = 2.0f * g[0][2];
  m[0][1] = 2.0f * g[0][1];
  return m;
}

float q_of(const Mat3f& m, float h, float k, float l) {
  return m[0][0] * h * h + m[1][1] * k * k + m[2][2] * l * l + m[1][2] * k * l + m[0][2] * h * l + m[0][1] * h * k;
}

void base_model() {
  Run_Dimensions.MaxREFLX = 20000;
  PCR_Patterns[Pat] = PCR_Pattern_Type{};
  PCR_Patterns[Pat].Uni = 0;
  PCR_Patterns[Pat].Lambda1 = 1.5406f;
  PCR_Patterns[Pat].Lambda2 = 1.5444f;
  PCR_Phase_Type& ph = PCR_Phases[Ph];
  ph.Str = 0;
  ph.Strain_Model = 0;
  ph.Size_Model = 0;
  ph.ModS = 0;
  for (int k = 1; k <= 100; ++k) ph.PAR(k, Pat) = 0.0f;
}

using Evaluate = std::function<float(Microstructure_Derivatives*)>;

// Every slot 1..count is compared with a central difference of the value in the slot's
// parameter (PAR slot first_slot + i - 1); slots past count must be 0.
void check_derivatives(const Evaluate& value, int first_slot, int count, const std::string& what) {
  Microstructure_Derivatives d{};
  const double v0 = std::fabs(value(&d));
  for (int i = 1; i <= count; ++i) {
    float& par = PCR_Phases[Ph].PAR(first_slot + i - 1, Pat);
    const float keep = par;
    const float e = std::max(1e-2f * std::fabs(keep), 1e-3f);
    par = keep + e;
    const double up = value(nullptr);
    par = keep - e;
    const double dn = value(nullptr);
    par = keep;
    const double fd = (up - dn) / (2.0 * e);
    const double scale = std::max({std::fabs(fd), std::fabs(static_cast<double>(d[i])), 1e-30});
    // A slot whose function nearly vanishes at this reflection moves the value below single
    // precision: such differences are judged against the value itself.
    EXPECT_NEAR(d[i], fd, 2e-3 * scale + 2e-5 * v0 / std::max(std::fabs(keep), 1e-3f) + 1e-12) << what << " slot " << i;
  }
  for (int i = count + 1; i <= 21; ++i) EXPECT_EQ(d[i], 0.0f) << what << " slot " << i << " beyond the model";
}

void fill_parameters(int first_slot, int count, float base) {
  for (int i = 1; i <= count; ++i)
    PCR_Phases[Ph].PAR(first_slot + i - 1, Pat) = base * (1.0f + 0.37f * i) * (i % 2 ? 1 : -1);
}

const float Hkl[][3] = {{1, 2, 3}, {3, -1, 2}, {2, 2, 1}, {0, 1, 4}};

TEST(Strain, SpecialModelDerivatives) {
  base_model();
  const Mat3f m = set_cell({5.1f, 6.3f, 7.7f, 90.0f, 90.0f, 97.0f}, 2);
  PCR_Phases[Ph].Axial_Vector = {0, 0.2f, -0.5f, 1.0f, 0.0f};
  {
    auto& u = PCR_Phases[Ph].Axial_Vector;
    const Vec3f uu{u[1], u[2], u[3]};
    u[4] = q_of(m, uu[0], uu[1], uu[2]);
  }
  const int counts[12] = {0, 1, 1, 1, 2, 3, 3, 1, 3, 4, 6, 8};
  PCR_Phases[Ph].Str = 0;
  for (int model = 1; model <= 11; ++model) {
    PCR_Phases[Ph].Strain_Model = model;
    fill_parameters(18, counts[model], model == 9 ? 0.01f : 0.05f);
    if (model == 5 || model == 8) PCR_Phases[Ph].PAR(20, Pat) = 0.4f;  // a correlation
    for (const auto& r : Hkl) {
      const float q = q_of(m, r[0], r[1], r[2]);
      auto value = [&](Microstructure_Derivatives* d) {
        float ws = 0.0f;
        STRAIN(Pat, 1, r[0], r[1], r[2], Ph, ws, q, m, d);
        return ws;
      };
      check_derivatives(value, 18, counts[model], "Str 0 model " + std::to_string(model));
    }
  }
}

TEST(Strain, QuarticHarmonicAndCellSpreadDerivatives) {
  base_model();
  struct Case {
    int str, model, laue, count;
    Cell6 cell;
  } cases[] = {
      {1, 1, 1, 15, {5.1f, 6.3f, 7.7f, 81.0f, 95.0f, 103.0f}},
      {1, 2, 2, 9, {5.1f, 6.3f, 7.7f, 90, 104, 90}},
      {1, -2, 2, 9, {5.1f, 6.3f, 7.7f, 90, 90, 104}},
      {1, 3, 3, 6, {5.1f, 6.3f, 7.7f, 90, 90, 90}},
      {1, 5, 5, 4, {4.2f, 4.2f, 7.7f, 90, 90, 90}},
      {1, 7, 7, 4, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {1, 12, 12, 3, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {1, 14, 14, 2, {4.2f, 4.2f, 4.2f, 90, 90, 90}},
      {4, 1, 1, 6, {5.1f, 6.3f, 7.7f, 81.0f, 95.0f, 103.0f}},
      {4, 2, 2, 9, {5.1f, 6.3f, 7.7f, 90, 104, 90}},
      {4, -2, 2, 9, {5.1f, 6.3f, 7.7f, 90, 90, 104}},
      {4, 3, 3, 6, {5.1f, 6.3f, 7.7f, 90, 90, 90}},
      {4, 4, 4, 8, {4.2f, 4.2f, 7.7f, 90, 90, 90}},
      {4, 5, 5, 6, {4.2f, 4.2f, 7.7f, 90, 90, 90}},
      {4, 6, 6, 5, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {4, 9, 9, 7, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {4, 11, 11, 6, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {4, 12, 12, 5, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {4, 13, 13, 5, {4.2f, 4.2f, 4.2f, 90, 90, 90}},
      {4, 14, 14, 4, {4.2f, 4.2f, 4.2f, 90, 90, 90}},
      {2, 0, 12, 3, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {3, 0, 2, 10, {5.1f, 6.3f, 7.7f, 90, 104, 90}},
      {1, 0, 3, 10, {5.1f, 6.3f, 7.7f, 90, 90, 90}},
  };
  for (const Case& c : cases) {
    const Mat3f m = set_cell(c.cell, c.laue);
    PCR_Phases[Ph].Str = c.str;
    PCR_Phases[Ph].Strain_Model = c.model;
    fill_parameters(18, c.count, c.str == 4 ? 0.3f : 0.02f);
    if (c.str != 1 && c.str != 4) {
      // Cell spread: deviations then correlation angles in degrees.
      for (int i = 1; i <= c.count; ++i)
        PCR_Phases[Ph].PAR(17 + i, Pat) = i <= (c.laue >= 6 ? 2 : 4) ? 0.01f * i : 20.0f + 7.0f * i;
    }
    for (const auto& r : Hkl) {
      const float q = q_of(m, r[0], r[1], r[2]);
      auto value = [&](Microstructure_Derivatives* d) {
        float ws = 0.0f;
        STRAIN(Pat, 1, r[0], r[1], r[2], Ph, ws, q, m, d);
        return ws;
      };
      check_derivatives(value, 18, c.count, "Str " + std::to_string(c.str) + " model " + std::to_string(c.model));
    }
  }
}

TEST(Strain, DocumentedValues) {
  base_model();
  Mat3f m = set_cell({4, 4, 4, 90, 90, 90}, 14);
  float ws = 0.0f;
  Microstructure_Derivatives d{};
  // Str 1, m-3m, S_1 = 1: (1,0,0) with a = 4 gives 256 T.
  PCR_Phases[Ph].Str = 1;
  PCR_Phases[Ph].Strain_Model = 14;
  PCR_Phases[Ph].PAR(18, Pat) = 1.0f;
  STRAIN(Pat, 1, 1, 0, 0, Ph, ws, 1.0f / 16, m, &d);
  EXPECT_NEAR(ws, 256.0f * Strain_T, 1e-8f);
  EXPECT_NEAR(d[1], 256.0f * Strain_T, 1e-8f);
  EXPECT_EQ(d[2], 0.0f);
  // Str 4, Laue -1, only S_1: isotropic T S_1^2.
  m = set_cell({5.1f, 6.3f, 7.7f, 81.0f, 95.0f, 103.0f}, 1);
  PCR_Phases[Ph].Str = 4;
  PCR_Phases[Ph].Strain_Model = 1;
  for (int i = 18; i <= 32; ++i) PCR_Phases[Ph].PAR(i, Pat) = 0.0f;
  PCR_Phases[Ph].PAR(18, Pat) = 2.0f;
  for (const auto& r : Hkl) {
    STRAIN(Pat, 1, r[0], r[1], r[2], Ph, ws, q_of(m, r[0], r[1], r[2]), m, nullptr);
    EXPECT_NEAR(ws, 4.0f * Strain_T, 1e-8f);
  }
  // Hexagonal cell spread fully correlated (90 degrees): sigma(d*^2) = |S1 Da + S2 Dc|.
  m = set_cell({3.2f, 3.2f, 5.2f, 90, 90, 120}, 12);
  PCR_Phases[Ph].Str = 2;
  PCR_Phases[Ph].PAR(18, Pat) = 0.01f;
  PCR_Phases[Ph].PAR(19, Pat) = 0.02f;
  PCR_Phases[Ph].PAR(20, Pat) = 90.0f;
  const float h = 1, k = 1, l = 2;
  const float q = q_of(m, h, k, l);
  STRAIN(Pat, 1, h, k, l, Ph, ws, q, m, nullptr);
  const double da = -8.0 * (h * h + h * k + k * k) / (3.0 * 3.2 * 3.2 * 3.2), dc = -2.0 * l * l / (5.2 * 5.2 * 5.2);
  const double s = 0.01 * da + 0.02 * dc;
  EXPECT_NEAR(ws, Strain_T * s * s / (q * q), 1e-4 * ws);
  // Str 1 with an unlisted model on a hexagonal phase behaves as Str 2.
  PCR_Phases[Ph].Str = 1;
  PCR_Phases[Ph].Strain_Model = 0;
  float ws1 = 0.0f;
  STRAIN(Pat, 1, h, k, l, Ph, ws1, q, m, nullptr);
  EXPECT_FLOAT_EQ(ws1, ws);
  // Uni = 1 with X_n times sqrt 2 doubles W_S; Uni = 2 scales it linearly with X_n.
  PCR_Patterns[Pat].Uni = 1;
  PCR_Patterns[Pat].GLB[2] = 1000.0f;
  float a1 = 0.0f, a2 = 0.0f;
  STRAIN(Pat, 1, h, k, l, Ph, a1, q, m, nullptr);
  PCR_Patterns[Pat].GLB[2] = 1000.0f * std::sqrt(2.0f);
  STRAIN(Pat, 1, h, k, l, Ph, a2, q, m, nullptr);
  EXPECT_NEAR(a2, 2.0f * a1, 1e-5f * a2);
  PCR_Patterns[Pat].Uni = 7;
  STRAIN(Pat, 1, h, k, l, Ph, a1, q, m, nullptr);
  EXPECT_EQ(a1, 0.0f);
}

TEST(Strain, AxialModelAndDegenerateInputs) {
  base_model();
  const Mat3f m = set_cell({4, 4, 6, 90, 90, 90}, 5);
  PCR_Phase_Type& ph = PCR_Phases[Ph];
  ph.Str = 0;
  ph.Strain_Model = 7;
  ph.PAR(18, Pat) = 1.5f;
  ph.Axial_Vector = {0, 0, 0, 1, q_of(m, 0, 0, 1)};
  float ws = -1.0f;
  STRAIN(Pat, 1, 1, 0, 0, Ph, ws, q_of(m, 1, 0, 0), m, nullptr);  // perpendicular to the axis
  EXPECT_NEAR(ws, 0.0f, 1e-12f);
  STRAIN(Pat, 1, 0, 0, 2, Ph, ws, q_of(m, 0, 0, 2), m, nullptr);  // along it
  EXPECT_NEAR(ws, Strain_T * 1.5f * 1.5f, 1e-9f);
  // A zero axis, a zero Q and N = 0 give a zero result with zero derivatives.
  Microstructure_Derivatives d{};
  ph.Axial_Vector = {0, 0, 0, 0, 0};
  STRAIN(Pat, 1, 0, 0, 2, Ph, ws, q_of(m, 0, 0, 2), m, &d);
  EXPECT_EQ(ws, 0.0f);
  EXPECT_EQ(d[1], 0.0f);
  ph.Strain_Model = 2;
  STRAIN(Pat, 1, 0, 0, 0, Ph, ws, 0.0f, m, &d);
  EXPECT_EQ(ws, 0.0f);
  ph.Strain_Model = 9;
  ph.PAR(18, Pat) = 0.3f;
  STRAIN(Pat, 1, 0, 0, 0, Ph, ws, 0.0f, m, &d);
  EXPECT_EQ(ws, 0.0f);
  EXPECT_EQ(d[1], 0.0f);
  for (float v : {ws, d[1]}) EXPECT_TRUE(std::isfinite(v));
}

TEST(StrainDeathTest, TooManyReflectionsStopTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  base_model();
  const Mat3f m = set_cell({4, 4, 4, 90, 90, 90}, 14);
  float ws = 0.0f;
  EXPECT_EXIT(STRAIN(Pat, 20001, 1, 0, 0, Ph, ws, 1.0f / 16, m, nullptr), ::testing::ExitedWithCode(1), "");
}

// h R for every rotation R of the Laue group of symbol (the point operations of the space group
// with the inversion added), in the group's own setting.
std::vector<quellix::Mat3i> laue_rotations(const std::string& symbol) {
  quellix::spacegroups::Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup(symbol, g);
  std::vector<quellix::Mat3i> out;
  for (const auto& op : g.Operators) {
    out.push_back(op.Rotation);
    quellix::Mat3i minus = op.Rotation;
    for (auto& row : minus)
      for (auto& v : row) v = -v;
    out.push_back(minus);
  }
  return out;
}

Vec3f row_times(const Vec3f& h, const quellix::Mat3i& r) {
  Vec3f o{};
  for (int j = 0; j < 3; ++j) o[j] = h[0] * r[0][j] + h[1] * r[1][j] + h[2] * r[2][j];
  return o;
}

TEST(Microstructure, HarmonicAndQuarticTermsAreInvariantUnderTheLaueClass) {
  struct Case {
    const char* group;
    int laue;   // Laue-class number for the strain models
    int size;   // the size model of the same lattice (0: none)
    int shift;  // the generalised shift model of the class
    Cell6 cell;
  } cases[] = {
      {"P -1", 1, 22, 101, {5.1f, 6.3f, 7.7f, 81.0f, 95.0f, 103.0f}},
      {"P 1 2/m 1", 2, 15, 102, {5.1f, 6.3f, 7.7f, 90, 104, 90}},
      {"P 1 1 2/m", -2, 0, -102, {5.1f, 6.3f, 7.7f, 90, 90, 104}},
      {"P m m m", 3, 18, 103, {5.1f, 6.3f, 7.7f, 90, 90, 90}},
      {"P 4/m", 4, 21, 104, {4.2f, 4.2f, 7.7f, 90, 90, 90}},
      {"P 4/m m m", 5, 21, 105, {4.2f, 4.2f, 7.7f, 90, 90, 90}},
      {"R -3", 8, 20, 108, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      // The classes -3R and -3mR in hexagonal axes (their forms are written for them).
      {"R -3", 6, 0, 106, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {"R -3 m", 7, 0, 107, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {"P -3 m 1", 9, 16, 109, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {"P -3 1 m", 10, 16, 110, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {"P 6/m", 11, 19, 111, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {"P 6/m m m", 12, 19, 112, {4.2f, 4.2f, 9.7f, 90, 90, 120}},
      {"P m -3", 13, 17, 113, {4.2f, 4.2f, 4.2f, 90, 90, 90}},
      {"P m -3 m", 14, 17, 114, {4.2f, 4.2f, 4.2f, 90, 90, 90}},
  };
  const Vec3f hkls[] = {{1, 2, 3}, {3, 1, 2}, {2, 0, 5}, {4, 1, 1}};
  for (const Case& c : cases) {
    base_model();
    const Mat3f m = set_cell(c.cell, c.laue < 0 ? 2 : c.laue);
    PCR_Phase_Type& ph = PCR_Phases[Ph];
    for (int i = 18; i <= 32; ++i) ph.PAR(i, Pat) = 0.1f + 0.05f * (i - 18);
    for (int i = 51; i <= 59; ++i) ph.PAR(i, Pat) = 0.2f + 0.03f * (i - 51);
    for (int i = 64; i <= 84; ++i) ph.PAR(i, Pat) = 0.01f + 0.002f * (i - 64);
    // The higher class of a shared harmonic size set keeps its extra coefficients at zero:
    // Y44- and Y64- under 4/mmm, Y66- under 6/mmm, K62 under m-3m.
    if (c.laue == 5) ph.PAR(55, Pat) = ph.PAR(58, Pat) = 0.0f;
    if (c.laue == 12) ph.PAR(56, Pat) = 0.0f;
    if (c.laue == 14) ph.PAR(54, Pat) = 0.0f;
    const auto rotations = laue_rotations(c.group);
    ASSERT_FALSE(rotations.empty()) << c.group;
    for (const Vec3f& h0 : hkls) {
      const float q0 = q_of(m, h0[0], h0[1], h0[2]);
      float s4 = 0, s1 = 0, z = 0, d = 0;
      ph.Str = 4;
      ph.Strain_Model = c.laue;
      STRAIN(Pat, 1, h0[0], h0[1], h0[2], Ph, s4, q0, m, nullptr);
      ph.Str = 1;
      STRAIN(Pat, 1, h0[0], h0[1], h0[2], Ph, s1, q0, m, nullptr);
      ph.Str = 0;
      ph.Size_Model = c.size;
      if (c.size) Calc_Anisotropic_Size(Pat, 1, 1, h0[0], h0[1], h0[2], Ph, z, q0, m, nullptr);
      ph.ModS = c.shift;
      Calc_Anisotropic_Shift(Pat, 1, 1, h0[0], h0[1], h0[2], Ph, 0.4f, d, q0, m, nullptr);
      for (const auto& r : rotations) {
        const Vec3f h = row_times(h0, r);
        const float q = q_of(m, h[0], h[1], h[2]);
        ASSERT_NEAR(q, q0, 1e-5f * q0);
        float v = 0;
        ph.Str = 4;
        STRAIN(Pat, 1, h[0], h[1], h[2], Ph, v, q, m, nullptr);
        EXPECT_NEAR(v, s4, 2e-4f * std::fabs(s4) + 1e-12f) << c.group << " harmonic strain";
        ph.Str = 1;
        STRAIN(Pat, 1, h[0], h[1], h[2], Ph, v, q, m, nullptr);
        EXPECT_NEAR(v, s1, 2e-4f * std::fabs(s1) + 1e-12f) << c.group << " quartic strain";
        ph.Str = 0;
        if (c.size) {
          Calc_Anisotropic_Size(Pat, 1, 1, h[0], h[1], h[2], Ph, v, q, m, nullptr);
          EXPECT_NEAR(v, z, 2e-4f * std::fabs(z) + 1e-9f) << c.group << " harmonic size";
        }
        Calc_Anisotropic_Shift(Pat, 1, 1, h[0], h[1], h[2], Ph, 0.4f, v, q, m, nullptr);
        EXPECT_NEAR(v, d, 2e-4f * std::fabs(d) + 1e-9f) << c.group << " generalised shift";
      }
    }
  }
}

TEST(Size, ModelsAndDerivatives) {
  base_model();
  const Mat3f m = set_cell({5.1f, 6.3f, 7.7f, 81.0f, 95.0f, 103.0f}, 1);
  PCR_Phase_Type& ph = PCR_Phases[Ph];
  const float tz = 0.036475625f * 1.5406f;
  // Quadratic form (Size-Model 30 and Str 2): six slots, exact derivatives.
  ph.Size_Model = 30;
  fill_parameters(51, 6, 0.5f);
  for (const auto& r : Hkl) {
    const float q = q_of(m, r[0], r[1], r[2]);
    auto value = [&](Microstructure_Derivatives* d) {
      float wz = 0.0f;
      Calc_Anisotropic_Size(Pat, 1, 1, r[0], r[1], r[2], Ph, wz, q, m, d);
      return wz;
    };
    check_derivatives(value, 51, 6, "quadratic size");
  }
  // Harmonic models 15..22: linear, derivatives exact.
  const int counts[8] = {9, 7, 5, 6, 6, 5, 8, 6};
  for (int model = 15; model <= 22; ++model) {
    ph.Size_Model = model;
    fill_parameters(51, counts[model - 15], 0.3f);
    for (const auto& r : Hkl) {
      const float q = q_of(m, r[0], r[1], r[2]);
      auto value = [&](Microstructure_Derivatives* d) {
        float wz = 0.0f;
        Calc_Anisotropic_Size(Pat, 1, 1, r[0], r[1], r[2], Ph, wz, q, m, d);
        return wz;
      };
      check_derivatives(value, 51, counts[model - 15], "size model " + std::to_string(model));
    }
  }
  // Documented values.
  ph.PAR(51, Pat) = 3.0f;
  float wz = -1.0f;
  ph.Size_Model = 0;
  Calc_Anisotropic_Size(Pat, 1, 1, 1, 2, 3, Ph, wz, q_of(m, 1, 2, 3), m, nullptr);
  EXPECT_EQ(wz, 0.0f);
  ph.Size_Model = -11;
  Calc_Anisotropic_Size(Pat, 1, 1, 1, 2, 3, Ph, wz, q_of(m, 1, 2, 3), m, nullptr);
  EXPECT_FLOAT_EQ(wz, tz * 3.0f);
  Calc_Anisotropic_Size(Pat, 1, 2, 1, 2, 3, Ph, wz, q_of(m, 1, 2, 3), m, nullptr);
  EXPECT_FLOAT_EQ(wz, 0.036475625f * 1.5444f * 3.0f);
  ph.Str = 2;  // the quadratic form whatever the model
  Calc_Anisotropic_Size(Pat, 1, 1, 1, 0, 0, Ph, wz, q_of(m, 1, 0, 0), m, nullptr);
  EXPECT_NEAR(wz, tz / q_of(m, 1, 0, 0) * ph.PAR(51, Pat), 1e-6f);
  ph.Str = 0;
  struct Parity {
    int model;
    float h, k, l;
    bool broadened;
  } parity[] = {{10, 2, 0, 0, true},   {10, 1, 0, 1, true},   {10, 1, 0, 0, false},  {10, 1, 1, 1, false},
                {-14, 1, 1, 1, false}, {-14, 2, 0, 0, false}, {-14, 2, 2, 2, false}, {-14, 1, 1, 0, true},
                {-14, 2, 1, 0, true},  {2, 0, 0, 3, true},    {2, 0, 1, 3, false},   {9, 1, 3, 0, true},
                {9, 1, 2, 0, false},   {13, 2, 1, 0, true},   {13, 1, 1, 0, false}};
  for (const Parity& c : parity) {
    ph.Size_Model = c.model;
    Calc_Anisotropic_Size(Pat, 1, 1, c.h, c.k, c.l, Ph, wz, q_of(m, c.h, c.k, c.l), m, nullptr);
    EXPECT_FLOAT_EQ(wz, c.broadened ? tz * 3.0f : 0.0f) << "model " << c.model << " " << c.h << c.k << c.l;
  }
}

TEST(Size, PlateletAndSelectiveConditions) {
  base_model();
  const Mat3f m = set_cell({4, 4, 4, 90, 90, 90}, 14);
  PCR_Phase_Type& ph = PCR_Phases[Ph];
  const float tz = 0.036475625f * 1.5406f;
  ph.PAR(51, Pat) = 2.0f;
  ph.PAR(52, Pat) = 5.0f;
  ph.Platelet_Vector = {0, 0, 0, 1, q_of(m, 0, 0, 1)};
  float wz = 0.0f;
  ph.Size_Model = 1;
  Calc_Anisotropic_Size(Pat, 1, 1, 0, 0, 1, Ph, wz, q_of(m, 0, 0, 1), m, nullptr);
  EXPECT_NEAR(wz, tz * 2.0f, 1e-6f);
  Calc_Anisotropic_Size(Pat, 1, 1, 1, 0, 0, Ph, wz, q_of(m, 1, 0, 0), m, nullptr);
  EXPECT_NEAR(wz, 0.0f, 1e-7f);
  ph.Size_Model = -1;
  Calc_Anisotropic_Size(Pat, 1, 1, 1, 0, 0, Ph, wz, q_of(m, 1, 0, 0), m, nullptr);
  EXPECT_NEAR(wz, tz * 2.0f, 1e-6f);
  // A zero platelet axis: no broadening, no division.
  ph.Platelet_Vector = {0, 0, 0, 0, 0};
  Calc_Anisotropic_Size(Pat, 1, 1, 1, 0, 0, Ph, wz, q_of(m, 1, 0, 0), m, nullptr);
  EXPECT_EQ(wz, 0.0f);
  // One selective condition: h + k + l even (c = 1 1 1, m = 2, r = 0).
  ph.Size_Model = -2;
  ph.SelSize_Free = 0;
  for (int j = 1; j <= 9; ++j) {
    for (int i = 1; i <= 3; ++i) ph.Hkl_Cond(i, j) = 0;
    for (int i = 1; i <= 5; ++i) ph.SelSize_Coeff(i, j) = 0.0f;
  }
  ph.SelSize_Coeff(1, 1) = ph.SelSize_Coeff(2, 1) = ph.SelSize_Coeff(3, 1) = 1.0f;
  ph.SelSize_Coeff(4, 1) = 2.0f;
  // Second condition: modulus 0, remainder 3 holds only for t = 3 (h alone).
  ph.SelSize_Coeff(1, 2) = 1.0f;
  ph.SelSize_Coeff(5, 2) = 3.0f;
  Microstructure_Derivatives d{};
  Calc_Anisotropic_Size(Pat, 1, 1, 1, 1, 0, Ph, wz, q_of(m, 1, 1, 0), m, &d);
  EXPECT_FLOAT_EQ(wz, tz * 2.0f);
  EXPECT_FLOAT_EQ(d[1], tz);
  Calc_Anisotropic_Size(Pat, 1, 1, 3, 0, 0, Ph, wz, q_of(m, 3, 0, 0), m, &d);
  EXPECT_FLOAT_EQ(wz, tz * 5.0f);
  EXPECT_EQ(d[1], 0.0f);
  EXPECT_FLOAT_EQ(d[2], tz);
  Calc_Anisotropic_Size(Pat, 1, 1, 1, 0, 0, Ph, wz, q_of(m, 1, 0, 0), m, &d);
  EXPECT_EQ(wz, 0.0f);
  // A sign gate 1 2 3 admits only all-positive indices.
  ph.Hkl_Cond(1, 1) = 1;
  ph.Hkl_Cond(2, 1) = 2;
  ph.Hkl_Cond(3, 1) = 3;
  Calc_Anisotropic_Size(Pat, 1, 1, 1, 1, 2, Ph, wz, q_of(m, 1, 1, 2), m, nullptr);
  EXPECT_FLOAT_EQ(wz, tz * 2.0f);
  Calc_Anisotropic_Size(Pat, 1, 1, -1, 1, 2, Ph, wz, q_of(m, 1, 1, 2), m, nullptr);
  EXPECT_EQ(wz, 0.0f);
}

TEST(Shift, ModelsAndDerivatives) {
  base_model();
  const Mat3f m = set_cell({4, 4, 6, 90, 90, 90}, 5);
  PCR_Phase_Type& ph = PCR_Phases[Ph];
  const float tan_theta = 0.4f;
  // Generalised forms: linear in the coefficients, derivatives exact in every slot used.
  struct Case {
    int mods, first, count;
  } cases[] = {{101, 1, 21}, {102, 1, 15}, {-102, 1, 15}, {103, 1, 12},
               {105, 1, 10}, {107, 1, 10}, {112, 1, 9},   {114, 1, 8}};
  fill_parameters(64, 21, 0.02f);
  for (const Case& c : cases) {
    ph.ModS = c.mods;
    for (const auto& r : Hkl) {
      const float q = q_of(m, r[0], r[1], r[2]);
      auto value = [&](Microstructure_Derivatives* d) {
        float s = 0.0f;
        Calc_Anisotropic_Shift(Pat, 1, 1, r[0], r[1], r[2], Ph, tan_theta, s, q, m, d);
        return s;
      };
      Microstructure_Derivatives d{};
      value(&d);
      for (int i = 1; i <= 21; ++i) {
        float& par = ph.PAR(63 + i, Pat);
        const float keep = par;
        par = keep + 1e-3f;
        const double up = value(nullptr);
        par = keep - 1e-3f;
        const double dn = value(nullptr);
        par = keep;
        EXPECT_NEAR(d[i], (up - dn) / 2e-3, 1e-3 * std::fabs(d[i]) + 1e-7) << "ModS " << c.mods << " slot " << i;
      }
    }
  }
  // 102: the h^4 term is slot 7; slots 5 and 6 stay 0.
  ph.ModS = 102;
  Microstructure_Derivatives d{};
  float s = 0.0f;
  Calc_Anisotropic_Shift(Pat, 1, 1, 2, 1, 3, Ph, tan_theta, s, q_of(m, 2, 1, 3), m, &d);
  EXPECT_EQ(d[5], 0.0f);
  EXPECT_EQ(d[6], 0.0f);
  EXPECT_NEAR(d[7], 0.02f * tan_theta / q_of(m, 2, 1, 3) * 16.0f, 1e-6f);
  // 103 with only X_3: D = 0.02 tan(theta) X_3 l^2 / Q.
  for (int i = 64; i <= 84; ++i) ph.PAR(i, Pat) = 0.0f;
  ph.PAR(66, Pat) = 0.5f;
  ph.ModS = 103;
  Calc_Anisotropic_Shift(Pat, 1, 1, 1, 1, 2, Ph, tan_theta, s, q_of(m, 1, 1, 2), m, nullptr);
  EXPECT_NEAR(s, 0.02f * tan_theta * 0.5f * 4.0f / q_of(m, 1, 1, 2), 1e-6f);
  Calc_Anisotropic_Shift(Pat, 1, 1, 1, 1, 0, Ph, tan_theta, s, q_of(m, 1, 1, 0), m, nullptr);
  EXPECT_EQ(s, 0.0f);
  // ModS 1 along c*: (0,0,l) shifts by Shift1, (h,k,0) by 0; -1 the reverse.
  ph.PAR(38, Pat) = 0.07f;
  ph.Shift_Axis = {0, 0, 0, 1, q_of(m, 0, 0, 1)};
  ph.ModS = 1;
  Calc_Anisotropic_Shift(Pat, 1, 1, 0, 0, 2, Ph, tan_theta, s, q_of(m, 0, 0, 2), m, nullptr);
  EXPECT_NEAR(s, 0.07f, 1e-6f);
  Calc_Anisotropic_Shift(Pat, 1, 1, 1, 1, 0, Ph, tan_theta, s, q_of(m, 1, 1, 0), m, nullptr);
  EXPECT_NEAR(s, 0.0f, 1e-7f);
  ph.ModS = -1;
  Calc_Anisotropic_Shift(Pat, 1, 1, 1, 1, 0, Ph, tan_theta, s, q_of(m, 1, 1, 0), m, nullptr);
  EXPECT_NEAR(s, 0.07f, 1e-6f);
  // A zero axis gives no shift.
  ph.Shift_Axis = {0, 0, 0, 0, 0};
  Calc_Anisotropic_Shift(Pat, 1, 1, 1, 1, 0, Ph, tan_theta, s, q_of(m, 1, 1, 0), m, nullptr);
  EXPECT_EQ(s, 0.0f);
}

TEST(Shift, SelectiveConditionsAndReflectionCoefficients) {
  base_model();
  const Mat3f m = set_cell({4, 4, 4, 90, 90, 90}, 14);
  PCR_Phase_Type& ph = PCR_Phases[Ph];
  for (int j = 1; j <= 10; ++j)
    for (int i = 1; i <= 5; ++i) ph.Shift_Cond(i, j) = 0;
  // One condition: 1 1 1, m = 2, r = 1; shift X_1.
  ph.Shift_Cond(1, 1) = ph.Shift_Cond(2, 1) = ph.Shift_Cond(3, 1) = 1;
  ph.Shift_Cond(4, 1) = 2;
  ph.Shift_Cond(5, 1) = 1;
  ph.PAR(64, Pat) = 0.3f;
  ph.ModS = -2;  // two conditions, the second all zero: one counts
  const float g = 0.4f;
  auto shift = [&](float h, float k, float l) {
    float s = 0.0f;
    Calc_Anisotropic_Shift(Pat, 1, 1, h, k, l, Ph, g, s, q_of(m, h, k, l), m, nullptr);
    return s;
  };
  EXPECT_NEAR(shift(1, 0, 0), 0.02f * g / q_of(m, 1, 0, 0) * 0.3f, 1e-6f);  // odd sum
  EXPECT_EQ(shift(1, 1, 0), 0.0f);                                          // even, not zero
  EXPECT_EQ(shift(1, -1, 0), 0.0f);                                         // t = 0 with m != r
  // Modulus 0: holds when t = r.
  ph.Shift_Cond(4, 1) = 0;
  ph.Shift_Cond(5, 1) = 3;
  EXPECT_NE(shift(2, 1, 0), 0.0f);
  EXPECT_EQ(shift(2, 2, 0), 0.0f);
  // ModS 2: Shift1 t c_k with the reflection's coefficient.
  Run_Dimensions.MaxREFLX = 10;
  PCR.NPATT = 1;
  Refl_Arrays.FHASEN.Resize(10, 1, 0.0f);
  Refl_Arrays.FHASEN(3, 1) = 2.0f;
  ph.ModS = 2;
  ph.PAR(38, Pat) = 0.05f;
  float s = 0.0f;
  const float q = q_of(m, 1, 1, 1);
  Calc_Anisotropic_Shift(Pat, 3, 1, 1, 1, 1, Ph, g, s, q, m, nullptr);
  const float s2 = q * 1.5406f * 1.5406f / 4.0f;
  EXPECT_NEAR(s, 0.05f * std::sqrt(s2 / (1.0f - s2)) * 2.0f, 1e-6f);
  Refl_Arrays.FHASEN(3, 1) = 0.0f;
  Calc_Anisotropic_Shift(Pat, 3, 1, 1, 1, 1, Ph, g, s, q, m, nullptr);
  EXPECT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace tarnvale
