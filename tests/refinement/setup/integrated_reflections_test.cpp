// Reflections of integrated-intensity runs: primaries and multiplicities against an
// independent enumeration, satellites and lone vectors, the UB factor, the top copy and the
// blocks of several phases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "setup_fixture.h"

#include "data/integrated_intensities.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "reflections/hkl_symmetry.h"
#include "setup/integrated_reflections.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"

namespace tarnvale::testing {
namespace {

constexpr int Max_Refl = 4000;
using Hkl = std::tuple<int, int, int>;

class Integrated_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    Make_Small_Run(1, Max_Refl, 50, 20);
    PCR.Cry = 4;
    PCR_Settings.SX_Lambda = 1.0f;
  }
  static PCR_Phase_Type& Ph(int k = 1) { return PCR_Phases[k]; }
  static void Range(float s_min, float s_max) {
    PCR_Patterns[1].Thmin = 2.0f * std::asin(s_min) * 180.0f / 3.14159265f;
    PCR_Patterns[1].Thmax = 2.0f * std::asin(s_max) * 180.0f / 3.14159265f;
  }
  static int Count(int k = 1) { return PCR.Phase_Pattern_Count[1][k]; }
  static Hkl Indices(int n) {
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1));
    return {c.h, c.k, c.l};
  }
  // The largest member of the orbit of h under the phase's point group with Friedel's law.
  static Hkl Orbit_Max(const Hkl& h, int k = 1) {
    int count = 0;
    std::vector<quellix::Vec3i> list;
    quellix::reflections::Get_Equiv_Hkl_List({std::get<0>(h), std::get<1>(h), std::get<2>(h)}, Ph(k).Magnetic.SpG, true,
                                             count, list);
    Hkl best = h;
    for (int i = 0; i < count; ++i) {
      const auto& g = list[i];
      best = std::max(best, Hkl{g[0], g[1], g[2]});
      best = std::max(best, Hkl{-g[0], -g[1], -g[2]});
    }
    return best;
  }
};

TEST_F(Integrated_Test, PrimariesAndMultiplicitiesAgreeWithReference) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_setup/integrated_reflection_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line, word, symbol;
  std::getline(in, line);
  int groups = 0;
  while (in >> word >> symbol) {
    ASSERT_EQ(word, "group");
    std::replace(symbol.begin(), symbol.end(), '_', ' ');
    float c[6], s_min = 0, s_max = 0;
    int rows = 0;
    for (float& v : c) in >> v;
    in >> s_min >> s_max >> rows;
    std::map<Hkl, int> want;
    for (int r = 0; r < rows; ++r) {
      int h, k, l, m;
      in >> h >> k >> l >> m;
      want[{h, k, l}] = m;
    }
    SCOPED_TRACE(symbol);
    PCR.Phase_Pattern_Count = {};
    Set_Phase_Symmetry(1, symbol.c_str(), c[0], c[1], c[2], c[3], c[4], c[5]);
    Ph().Nvk = 0;
    Range(s_min, s_max);
    Run_Files files;
    Generate_Integrated_Intensity_Reflections(1, Max_Refl, 1, nullptr);
    std::map<Hkl, int> got;
    float last = -1.0f;
    for (int n = 1; n <= Count(); ++n) {
      got[Orbit_Max(Indices(n))] = Refl_Arrays.MLT(n, 1);
      EXPECT_GE(Refl_Arrays.REFS(n, 2, 1), last);  // ordered by 2theta
      last = Refl_Arrays.REFS(n, 2, 1);
      EXPECT_EQ(Refl_Arrays.GAM(n, 1), 1.0f);
    }
    EXPECT_EQ(Count(), rows);
    EXPECT_EQ(got, want);
    EXPECT_TRUE(Has_Line(files.Text(7), " => The final number of reflections is: " +
                                            std::string(6 - std::to_string(rows).size(), ' ') + std::to_string(rows)));
    ++groups;
  }
  EXPECT_EQ(groups, 9);
}

TEST_F(Integrated_Test, SatellitesLoneVectorsAndTopCopy) {
  Set_Phase_Symmetry(1, "P m m m", 4.0f, 5.0f, 6.0f, 90, 90, 90);
  Ph().Nvk = 1;
  Ph().Nvk_Negative = 'N';
  Ph().Magnetic.Kvec[1] = {0.0f, 0.0f, 0.5f};
  Range(0.01f, 0.23f);
  Run_Files files;
  Generate_Integrated_Intensity_Reflections(1, Max_Refl, 1, nullptr);
  std::map<std::tuple<int, int, int, int>, int> entries;  // h k l vector -> multiplicity
  for (int n = 1; n <= Count(); ++n) {
    const auto [h, k, l] = Indices(n);
    entries[{h, k, l, Refl_Arrays.IHKL(n, 1)}] = Refl_Arrays.MLT(n, 1);
    // The top copy holds entry n at MaxREFLX + 1 - n.
    const int t = Max_Refl + 1 - n;
    EXPECT_EQ(Refl_Arrays.IREFS(t, 1), Refl_Arrays.IREFS(n, 1));
    EXPECT_EQ(Refl_Arrays.REFS(t, 2, 1), Refl_Arrays.REFS(n, 2, 1));
    EXPECT_EQ(Refl_Arrays.ICOD(t, 1), 1);
    EXPECT_FLOAT_EQ(Refl_Arrays.SIGM(t, 1), 0.1f);
    EXPECT_NEAR(Refl_Arrays.REFS(n, 2, 1), 2 * std::asin(Refl_Arrays.REFS(n, 4, 1)) * 180 / 3.14159265, 1e-3);
  }
  // Every generated entry counts as observed, with the agreement sums at 1.
  const SX_Stats& st = SX_Statistics[1][1];
  EXPECT_EQ(st.Nobserv, Count());
  EXPECT_FLOAT_EQ(st.SumF, 1.0f);
  EXPECT_FLOAT_EQ(st.SumF2, 1.0f);
  EXPECT_FLOAT_EQ(st.SumF2w, 1.0f);
  // The lone vector: indices 0 0 0, multiplicity 2 without the +-k flag.
  EXPECT_EQ(entries.at({0, 0, 0, 1}), 2);
  // (1 1 1): the primary and (1 1 1) + k; no (-1 -1 -1) + k, no index is zero.
  EXPECT_EQ(entries.count({1, 1, 1, 0}), 1u);
  EXPECT_EQ(entries.count({1, 1, 1, 1}), 1u);
  EXPECT_EQ(entries.count({-1, -1, -1, 1}), 0u);
  // (1 0 1) has a zero index: (-1 0 -1) + k too, unless equivalent to one recorded.
  EXPECT_EQ(entries.count({1, 0, 1, 1}), 1u);
  EXPECT_EQ(entries.at({1, 0, 1, 1}), 4);
  // No two entries are equivalent scattering vectors under the group.
  std::vector<quellix::Vec3f> vectors;
  for (int n = 1; n <= Count(); ++n) {
    const auto [h, k, l] = Indices(n);
    const int v = Refl_Arrays.IHKL(n, 1);
    const quellix::Vec3f kv = v ? Ph().Magnetic.Kvec[1] : quellix::Vec3f{0, 0, 0};
    vectors.push_back({h + kv[0], k + kv[1], l + kv[2]});
  }
  for (std::size_t i = 0; i < vectors.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_FALSE(quellix::reflections::Is_Hkl_Equivalent_Real(vectors[i], vectors[j], Ph().Magnetic.SpG))
          << i << " " << j;

  // Irf -1: satellites and lone vectors, no primaries; the +-k flag gives the lone vector 1.
  PCR.Phase_Pattern_Count = {};
  Ph().Irf[1] = -1;
  Ph().Nvk_Negative = 'Y';
  Generate_Integrated_Intensity_Reflections(1, Max_Refl, 1, nullptr);
  ASSERT_GT(Count(), 1);
  bool lone = false;
  for (int n = 1; n <= Count(); ++n) {
    EXPECT_NE(Refl_Arrays.IHKL(n, 1), 0);
    if (Indices(n) == Hkl{0, 0, 0}) {
      lone = true;
      EXPECT_EQ(Refl_Arrays.MLT(n, 1), 1);
    }
  }
  EXPECT_TRUE(lone);
}

TEST_F(Integrated_Test, UbFactor) {
  Set_Phase_Symmetry(1, "P m m m", 4.0f, 5.0f, 6.0f, 90, 90, 90);
  Ph().Nvk = 0;
  Range(0.05f, 0.3f);
  const quellix::Mat3f identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const quellix::Mat3f ub{{{0.11f, -0.08f, 0.02f}, {0.05f, 0.17f, -0.03f}, {-0.04f, 0.01f, 0.15f}}};
  for (const quellix::Mat3f* m : {&identity, &ub}) {
    PCR.Phase_Pattern_Count = {};
    Generate_Integrated_Intensity_Reflections(1, Max_Refl, 1, m);
    for (int n = 1; n <= Count(); ++n) {
      const auto [h, k, l] = Indices(n);
      double v[3];
      for (int i = 0; i < 3; ++i) v[i] = (*m)[i][0] * h + (*m)[i][1] * k + (*m)[i][2] * l;
      const double want = 1 - v[2] * v[2] / (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
      EXPECT_NEAR(Refl_Arrays.GAM(n, 1), want, 1e-6);
      if (m == &identity && Indices(n) == Hkl{0, 0, 1}) {
        EXPECT_EQ(Refl_Arrays.GAM(n, 1), 0.0f);
      }
      if (m == &identity && Indices(n) == Hkl{1, 0, 0}) {
        EXPECT_EQ(Refl_Arrays.GAM(n, 1), 1.0f);
      }
    }
  }
}

// The second phase of a pattern is entered after the first, its copy below the first's; the
// codes name the phase, phase 16 included.
TEST_F(Integrated_Test, PhasesShareThePatternList) {
  PCR.Nph = 16;
  Set_Phase_Symmetry(1, "P m m m", 4.0f, 5.0f, 6.0f, 90, 90, 90);
  Set_Phase_Symmetry(16, "F m -3 m", 5.64f, 5.64f, 5.64f, 90, 90, 90);
  Range(0.05f, 0.3f);
  Generate_Integrated_Intensity_Reflections(1, Max_Refl, 1, nullptr);
  const int first = Count(1);
  const std::int32_t last_code = Refl_Arrays.IREFS(first, 1);
  Generate_Integrated_Intensity_Reflections(1, Max_Refl, 16, nullptr);
  const int second = Count(16);
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  EXPECT_EQ(Refl_Arrays.IREFS(first, 1), last_code);  // the first phase's block is kept
  for (int n = 1; n <= first + second; ++n) {
    const int want = n <= first ? 1 : 16;
    EXPECT_EQ(Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1)).phase, want) << n;
    EXPECT_EQ(Refl_Arrays.IREFS(Max_Refl + 1 - n, 1), Refl_Arrays.IREFS(n, 1)) << n;
  }
}

// A long axis gives indices beyond what the reflection code holds (-127..127): those reflections
// are passed over, as the powder lists pass them over, and every entry codes its own indices.
TEST_F(Integrated_Test, IndicesTheCodeCannotHoldArePassedOver) {
  Set_Phase_Symmetry(1, "P m m m", 300.0f, 1.5f, 1.5f, 90, 90, 90);
  Ph().Nvk = 0;
  Range(0.01f, 0.25f);  // (h 0 0) from h = 6 to 150; k or l of 1 lies beyond 0.25
  Generate_Integrated_Intensity_Reflections(1, Max_Refl, 1, nullptr);
  std::set<Hkl> got;
  for (int n = 1; n <= Count(); ++n) {
    EXPECT_EQ(Decode_Reflection_Code(Refl_Arrays.IREFS(n, 1)).phase, 1) << n;
    got.insert(Orbit_Max(Indices(n)));
  }
  std::set<Hkl> want;
  for (int h = 6; h <= 127; ++h) want.insert({h, 0, 0});
  EXPECT_EQ(Count(), 122);
  EXPECT_EQ(got, want);
}

TEST_F(Integrated_Test, HalfCapacityBoundsTheList) {
  Make_Small_Run(1, 200, 50, 20);
  PCR.Cry = 4;
  Set_Phase_Symmetry(1, "P 1", 9.0f, 9.5f, 10.0f, 90, 90, 90);
  Ph().Nvk = 1;
  Ph().Magnetic.Kvec[1] = {0.5f, 0, 0};
  Range(0.05f, 0.5f);
  Generate_Integrated_Intensity_Reflections(1, 200, 1, nullptr);
  EXPECT_EQ(Count(), 200 / 2 - 2);
}

}  // namespace
}  // namespace tarnvale::testing
