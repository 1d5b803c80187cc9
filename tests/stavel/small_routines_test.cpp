// Small engine routines: metric, fractions, integer multiples, form-factor interpolation,
// the atom-type listing and the lateral-width spreading.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "engine_fixture.h"
#include "powder_spectrum.h"
#include "rod_integration.h"

using namespace stavel;
using namespace stavel_test;

TEST(SmallRoutines, MetricFractionsAndMultiples) {
  Begin_Model(2.46, 2.46, 6.7, 120);
  EXPECT_NEAR(Eng.a0, 1 / (2.46 * 2.46 * 0.75), 1e-12);
  EXPECT_NEAR(Eng.d0, Eng.a0, 1e-12);
  Begin_Model(3, 4, 5, 90);
  EXPECT_NEAR(Eng.d0, 0, 1e-15);
  EXPECT_NEAR(Eng.a0, 1.0 / 9, 1e-15);
  const std::pair<double, double> wraps[] = {{2.5, 0.5}, {-0.25, 0.75}, {3.0, 0.0}, {0.999995, 0.0}, {-1.3, 0.7}};
  for (auto [x, y] : wraps) EXPECT_NEAR(Wrap_Unit_Fraction(x), y, 1e-12) << x;
  bool ok = true;
  double a = 0.5;
  EXPECT_TRUE(Is_Integer_Multiple(a, 1.0005, ok));
  EXPECT_FALSE(Is_Integer_Multiple(a, 1.01, ok));
  a = 0;
  EXPECT_TRUE(Is_Integer_Multiple(a, 0.7, ok));
  EXPECT_EQ(a, 0.7);
  EXPECT_FALSE(Is_Integer_Multiple(a, 0.0, ok));
  EXPECT_FALSE(ok);
}

TEST(FormFactorInterpolation, SamplesAreExactAndLinearFactorsInterpolateExactly) {
  // Neutrons without displacement factors and atoms at z = 0: the form factor does not vary
  // with l, so every target equals the samples; with one sample all targets copy it.
  Begin_Model(3, 3, 5, 90, Neutron);
  int t = Add_Atom_Type("A", 4.0);
  Add_Layer({{t, 0.1, 0.3, 0.0, 1, 0}, {t, 0.4, 0.2, 0.0, 0.5, 0}});
  Set_Transition(1, 1, 1.0, 0, 0, 1);
  ASSERT_TRUE(Prepare_Model());
  Set_HK_Phases(1, 1);
  double targets[16];
  for (int i = 0; i < 16; ++i) targets[i] = 0.1 + 0.05 * i;
  const double samples[3] = {targets[0], targets[7], targets[15]};
  const int at[3] = {1, 8, 16};
  Complex F[16][Max_Layers];
  bool ok = true;
  APPR_F(F, 1, 1, samples, targets, 3, at, ok);
  ASSERT_TRUE(ok);
  for (int i = 1; i < 16; ++i) EXPECT_LT(std::abs(F[i][0] - F[0][0]), 1e-12) << i;
  APPR_F(F, 1, 1, samples, targets, 1, at, ok);
  EXPECT_EQ(F[9][0], F[0][0]);
  // Two samples at one l cannot be interpolated.
  Screen_Capture screen;
  const double same[3] = {targets[0], targets[0], targets[15]};
  APPR_F(F, 1, 1, same, targets, 3, at, ok);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(screen.Has(" POLINT returned an error to APPR_F."));
}

TEST(AtomTypeListing, TenEntriesALineFromHydrogenOn) {
  const auto path = std::filesystem::temp_directory_path() / "stavel_atoms_test.sfc";
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("scattering factors\ncomment line\n", f);
    const char* names[] = {"H",  "HE", "LI", "BE", "B",  "C",  "N", "O",  "F",  "NE", "NA", "MG",
                           "AL", "SI", "P",  "S",  "CL", "AR", "K", "CA", "SC", "TI", "V"};
    for (const char* n : names) std::fprintf(f, "%-4s  1.0 2.0\n", n);
    std::fclose(f);
  }
  Begin_Model(3, 3, 3, 90);
  Eng.sfc_path = path.string();
  Screen_Capture screen;
  ATOMS();
  ASSERT_EQ(screen.lines.size(), 4u);
  EXPECT_EQ(screen.lines[0], " Legal atom types are: ");
  EXPECT_EQ(screen.lines[1].substr(0, 9), "  'H   ' ");
  EXPECT_EQ(screen.lines[3], "  'SC  ' 'TI  ' 'V   '");
  std::filesystem::remove(path);
  // A file that cannot be opened is skipped in silence.
  screen.lines.clear();
  Eng.sfc_path = "/nonexistent/data.sfc";
  ATOMS();
  EXPECT_TRUE(screen.lines.empty());
}

TEST(LateralWidth, SpreadStaysInsideTheSpectrum) {
  Begin_Model(3, 3, 4, 90, Neutron);
  Eng.finite_lateral = true;
  Eng.diameter_a = 200, Eng.diameter_b = 300;
  int t = Add_Atom_Type("A", 4.0);
  Add_Layer({{t, 0, 0, 0, 1, 0}});
  Set_Transition(1, 1, 1.0, 0, 0, 1);
  ASSERT_TRUE(Prepare_Model());
  Eng.d_theta = 0.005 * Eng.deg2rad;
  const int n = 50;
  for (int i = 0; i <= Max_Spectrum; ++i) Eng.spectrum[i] = 0.0;
  Eng.hk_width = 0.25 * Eng.lambda * std::sqrt(Eng.a0) / 200.0;
  // Near the low edge: nothing below index 1, less than x in all.
  Spread_Lateral_Width(1, 0, 0.2, 0.21, 1.0, 2, n);
  double sum = 0;
  for (int i = 1; i <= n; ++i) sum += Eng.spectrum[i];
  EXPECT_EQ(Eng.spectrum[0], 0.0);
  EXPECT_LT(sum, 1.0);
  EXPECT_GT(sum, 0.3);
  EXPECT_EQ(Eng.spectrum[n + 1], 0.0);
  // A width below the step keeps the whole intensity in its step.
  for (int i = 0; i <= n + 1; ++i) Eng.spectrum[i] = 0.0;
  Eng.hk_width = 1e-9;
  Spread_Lateral_Width(1, 0, 0.2, 0.21, 1.0, 10, n);
  EXPECT_DOUBLE_EQ(Eng.spectrum[10], 1.0);
  // The 00l rows spread towards higher angles only.
  for (int i = 0; i <= n + 1; ++i) Eng.spectrum[i] = 0.0;
  Eng.threshold_intensity = 1e-6;
  Spread_Lateral_Width(0, 0, 0.5, 0.51, 1.0, 10, n);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(Eng.spectrum[i], 0.0);
  EXPECT_GT(Eng.spectrum[10], Eng.spectrum[11]);
}
