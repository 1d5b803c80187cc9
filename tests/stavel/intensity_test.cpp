// Layer form factors, stacking matrices, wavefunction solvers and point intensities.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "layer_intensity.h"

using namespace stavel;
using namespace stavel_test;

TEST(PointIntensity, TwoLayerModelMatchesRecursionAndSequenceEnumeration) {
  const auto rows = Read_Reference("two_layer_points.txt");
  ASSERT_EQ(rows.size(), 6u);
  for (bool infinite : {true, false}) {
    Build_Two_Layer_Model();
    Eng.infinite_stack = infinite;
    Eng.l_cnt = 4;
    ASSERT_TRUE(Prepare_Model());
    EXPECT_FALSE(Eng.same_FW);
    for (const auto& r : rows) {
      const int h = static_cast<int>(std::stod(r[0])), k = static_cast<int>(std::stod(r[1]));
      const double l = std::stod(r[2]);
      const double expected = std::stod(r[infinite ? 3 : 4]);
      bool ok = true;
      const double x = PNTINT(h, k, l, ok);
      ASSERT_TRUE(ok);
      EXPECT_NEAR(x, expected, 1e-9 * std::abs(expected)) << (infinite ? "infinite " : "four layers ") << h << k << l;
    }
  }
}

TEST(FiniteCrystal, LayerSumsEqualTheWeightedPowerSeriesAndTendToTheInfiniteSum) {
  const auto rows = Read_Reference("finite_sum.txt");
  Begin_Model(3, 3, 3, 90);
  Eng.n_layers = 3;
  Complex T[4][4], f[3];
  for (const auto& r : rows) {
    if (r[0] == "T") T[std::stoi(r[1])][std::stoi(r[2])] = Complex(std::stod(r[3]), std::stod(r[4]));
    if (r[0] == "f") f[std::stoi(r[1]) - 1] = Complex(std::stod(r[3]), std::stod(r[4]));
  }
  int checked = 0;
  for (const auto& r : rows) {
    if (r[0] != "psi" || std::stoi(r[2]) != 1) continue;
    const int N = std::stoi(r[1]);
    Eng.l_cnt = static_cast<float>(N);
    ASSERT_TRUE(BINPOW(Eng.l_cnt + 1.0f));
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) Eng.stack_mat(i, j) = T[i][j];
    Complex psi[3];
    ASSERT_TRUE(GET_S2(f, psi, 0, 0, 0.0));
    for (const auto& s : rows) {
      if (s[0] != "psi" || std::stoi(s[1]) != N) continue;
      const int i = std::stoi(s[2]);
      const Complex expected(std::stod(s[3]), std::stod(s[4]));
      EXPECT_LT(std::abs(psi[i - 1] - expected), 1e-9 * (1 + std::abs(expected))) << N << " " << i;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 18);
  // A contracting matrix: the 1022-layer sum approaches the infinite one (as 1/N).
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) T[i][j] *= 0.3;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Eng.stack_mat(i, j) = T[i][j];
  Complex inf[3] = {-f[0], -f[1], -f[2]};
  ASSERT_TRUE(GET_S(f, inf, 0, 0, 0.0));
  Eng.l_cnt = 1022;
  BINPOW(1023.0f);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Eng.stack_mat(i, j) = T[i][j];
  Complex fin[3];
  ASSERT_TRUE(GET_S2(f, fin, 0, 0, 0.0));
  for (int i = 0; i < 3; ++i) EXPECT_LT(std::abs(fin[i] - inf[i]), 0.02 * std::abs(inf[i]));
}

TEST(StackingMatrix, SharedTensorAndPerTransitionPathsAgree) {
  // Every transition carries one tensor: the common-factor path and the per-transition path
  // must give one intensity.
  const Tensor c{0.03, 0.02, 0.015, 0.012, 0.006, 0.004};
  double shared[3], own[3];
  const int pts[3][2] = {{1, 1}, {2, -1}, {1, 3}};
  const double ls[3] = {0.4, 1.3, 2.7};
  for (bool force_own : {false, true}) {
    Build_Two_Layer_Model();
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) {
        Eng.FW11[j][i] = c.c11, Eng.FW22[j][i] = c.c22, Eng.FW33[j][i] = c.c33;
        Eng.FW12[j][i] = c.c12, Eng.FW13[j][i] = c.c13, Eng.FW23[j][i] = c.c23;
      }
    ASSERT_TRUE(Prepare_Model());
    ASSERT_TRUE(Eng.same_FW);
    if (force_own) Eng.same_FW = false;
    for (int p = 0; p < 3; ++p) {
      bool ok = true;
      (force_own ? own : shared)[p] = PNTINT(pts[p][0], pts[p][1], ls[p], ok);
      ASSERT_TRUE(ok);
    }
  }
  for (int p = 0; p < 3; ++p) EXPECT_NEAR(shared[p], own[p], 1e-10 * std::abs(own[p])) << p;
}

TEST(LayerSums, SingularSystemsAreReported) {
  Screen_Capture screen;
  // One layer type that follows itself with certainty at zero phase: T11 = 1.
  Begin_Model(3, 3, 3, 90);
  Eng.n_layers = 1;
  Eng.stack_mat(1, 1) = 1.0;
  Complex f[1] = {Complex(2, 0)}, psi[1] = {-f[0]};
  EXPECT_FALSE(GET_S(f, psi, 0, 0, 1.0));
  EXPECT_TRUE(screen.Has(" GET_S: Solving for sequence produces a singular matrix."));
  // Three types, one of them repeating itself at zero phase: a zero row.
  Eng.n_layers = 3;
  Eng.stack_mat = {};
  Eng.stack_mat(1, 1) = 1.0;
  Eng.stack_mat(2, 3) = 0.5;
  Complex f3[3] = {1, 2, 3}, p3[3] = {-1, -2, -3};
  screen.lines.clear();
  EXPECT_FALSE(GET_S(f3, p3, 1, 2, 3.0));
  EXPECT_TRUE(screen.Has(" GET_S: Solving for sequence produces a singular matrix."));
  EXPECT_TRUE(screen.Has("     f( 3) = ("));
  // Through the finite sum both solvers report.
  screen.lines.clear();
  Eng.stack_mat = {};
  Eng.stack_mat(1, 1) = 1.0;
  Eng.stack_mat(2, 3) = 0.5;
  Eng.l_cnt = 3;
  BINPOW(4.0f);
  EXPECT_FALSE(GET_S2(f3, p3, 1, 2, 3.0));
  EXPECT_TRUE(screen.Has(" GET_S2:Solving for sequence produces a singular matrix."));
  // A point intensity reports the failing mode.
  Begin_Model(3, 3, 3, 90);
  int t = Add_Atom_Type("A", 5.0);
  Add_Layer({{t, 0, 0, 0, 1, 0}});
  Set_Transition(1, 1, 1.0, 0, 0, 1.0);
  ASSERT_TRUE(Prepare_Model());
  Eng.pair_factor[1][1] = 1.0;  // no damping: the recursion has no sum at integer l
  screen.lines.clear();
  bool ok = true;
  EXPECT_EQ(PNTINT(0, 0, 0.0, ok), 0.0);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(screen.Has(" ERROR returned from INTENS in subroutine PNTINT"));
}

TEST(ExplicitSequence, OneTypeGeometricSumAndMixedSequences) {
  Begin_Model(3, 3, 4, 90, Neutron);
  int t = Add_Atom_Type("A", 5.0);
  Add_Layer({{t, 0.1, 0.2, 0.0, 1, 0}});
  Add_Layer({{t, 0.5, 0.5, 0.3, 1, 0}});
  Set_Transition(1, 1, 0.5, 0, 0, 1.0);
  Set_Transition(1, 2, 0.5, 0.1, 0.2, 1.0);
  Set_Transition(2, 1, 1.0, 0.3, 0.0, 1.0);
  Eng.recursive = false;
  const int N = 7;
  Eng.l_cnt = N;
  for (int p = 1; p <= N; ++p) Eng.stack_sequence[p] = 1;
  ASSERT_TRUE(Prepare_Model());
  EXPECT_TRUE(Eng.explicit_one_type);
  bool ok = true;
  // At a whole number of cycles the coherent sum N |f|^2; near it the geometric sum tends to it.
  const double f2 = 25.0;
  EXPECT_NEAR(PNTINT(0, 0, 2.0, ok), N * f2, 1e-9);
  EXPECT_NEAR(PNTINT(0, 0, 2.0 + 1e-4, ok), N * f2, 1e-3 * N * f2);
  // One layer: |f|^2 whatever the point.
  Eng.l_cnt = 1;
  EXPECT_NEAR(PNTINT(1, 2, 0.37, ok), f2, 1e-12);
  // A mixed sequence against the direct sum of phases.
  const int seq[6] = {1, 2, 1, 1, 2, 1};
  Eng.l_cnt = 6;
  for (int p = 1; p <= 6; ++p) Eng.stack_sequence[p] = seq[p - 1];
  bool checks = true;
  OPTIMZ("x", checks);
  ASSERT_TRUE(checks);
  EXPECT_FALSE(Eng.explicit_one_type);
  const int h = 1, k = -1;
  const double l = 0.83;
  Complex sum{};
  double rx = 0, ry = 0, rz = 0;
  for (int p = 0; p < 6; ++p) {
    const int u = seq[p];
    const double x = u == 1 ? 0.1 : 0.5, y = u == 1 ? 0.2 : 0.5, z = u == 1 ? 0.0 : 0.3;
    sum += 5.0 * std::exp(Complex(0, 2 * M_PI * (h * (x + rx) + k * (y + ry) + l * (z + rz))));
    if (p < 5) {
      const int v = seq[p + 1];
      rx += Eng.Rx[v][u], ry += Eng.Ry[v][u], rz += Eng.Rz[v][u];
    }
  }
  EXPECT_NEAR(PNTINT(h, k, l, ok), std::norm(sum) / 6.0, 1e-9);
  // A crystal of no layer has no intensity to divide: refused, not a division.
  {
    Screen_Capture quiet;
    Eng.l_cnt = 0.3f;
    bool fine = true;
    Complex f1[2] = {Complex(5, 0), Complex(5, 0)};
    EXPECT_EQ(INTEN2(f1, 1, 0, 0.5, fine), 0.0);
    EXPECT_FALSE(fine);
    Eng.l_cnt = 6;
  }
  // A neighbour pair without a transition is refused before any intensity.
  Screen_Capture screen;
  Eng.stack_sequence[2] = 2;
  Eng.stack_sequence[3] = 2;
  bool checked = true;
  OPTIMZ("x", checked);
  EXPECT_FALSE(checked);
  EXPECT_TRUE(screen.Has(" ERROR: Layer  2 cannot stack after layer  2"));
}

TEST(FormFactors, CentrosymmetricEquivalentAndElectronLayers) {
  Begin_Model(3, 3, 5, 90, X_Ray);
  const std::vector<double> c = {12.8376, 3.8785, 7.292, 0.2565, 4.4438, 12.1763, 2.38, 66.3421, 1.0341};
  // Z as the sum of the coefficients, so that the electron factor is continuous at the origin.
  int t = Add_Atom_Type("NI", 10.3, c, c[0] + c[2] + c[4] + c[6] + c[8]);
  Add_Layer({{t, 0.1, 0.2, 0.15, 1, 0.5}, {t, 0.3, 0.0, 0.05, 0.5, 0.5}}, true);
  Add_Layer_Type(1);
  Set_Transition(1, 2, 1.0, 0, 0, 1);
  Set_Transition(2, 1, 1.0, 0, 0, 1);
  ASSERT_TRUE(Prepare_Model());
  EXPECT_TRUE(Eng.real_factors_only);
  Set_HK_Phases(1, 2);
  Complex f[2];
  const double l = 0.7, s2 = Q2_At(1, 2, l), q = s2 / 4;
  Calc_Layer_Form_Factors(f, s2, l);
  double fx = c[8];
  for (int g = 0; g < 4; ++g) fx += c[2 * g] * std::exp(-c[2 * g + 1] * q);
  const double expected = 2 * fx * std::exp(-0.5 * q) *
                          (std::cos(2 * M_PI * (0.1 + 0.4 + 0.15 * l)) + 0.5 * std::cos(2 * M_PI * (0.3 + 0.05 * l)));
  EXPECT_NEAR(f[0].real(), expected, 1e-12);
  EXPECT_EQ(f[0].imag(), 0.0);
  EXPECT_EQ(f[1], f[0]);
  // Electrons at the origin: the limit 0.023934 sum a_i b_i, not a division by zero.
  Eng.radiation_code = Electron;
  Set_HK_Phases(0, 0);
  Calc_Layer_Form_Factors(f, 0.0, 0.0);
  double slope = 0;
  for (int g = 0; g < 4; ++g) slope += c[2 * g] * c[2 * g + 1];
  EXPECT_NEAR(f[0].real(), 2 * 1.5 * 0.023934 * slope, 1e-9);
  Calc_Layer_Form_Factors(f, 1e-8, 0.0);  // and continuous with the points next to it
  EXPECT_NEAR(f[0].real(), 2 * 1.5 * 0.023934 * slope, 1e-3 * f[0].real());
}
