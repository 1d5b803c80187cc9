// Least-squares records: defaults, the mapping of a parameter set onto free parameters and back,
// and the utilities (weighted Chi2, box constraints, forward-difference Jacobian).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "leastsquares/lsq_types.h"
#include "leastsquares/lsq_utilities.h"

namespace quellix::leastsquares {
namespace {

LSQ_Parameter_Set_Type Set_Of(std::vector<float> values, std::vector<int> codes, bool compact = false) {
  LSQ_Parameter_Set_Type s;
  s.n_par = static_cast<int>(values.size());
  s.compact_codes = compact;
  for (std::size_t i = 0; i < values.size(); ++i) {
    s.value[i] = values[i];
    s.code[i] = static_cast<std::int16_t>(codes[i]);
    s.par_name[i] = "P" + std::to_string(i + 1);
  }
  return s;
}

TEST(LsqRecords, NewControlRecordDefaults) {
  const LSQ_Control_Type c;
  EXPECT_EQ(c.corr_limit, 50);
  EXPECT_FALSE(c.box_constraints);
  EXPECT_FALSE(c.converged);
  EXPECT_EQ(c.n_free + c.max_cycles + c.user_option + c.print_interval + c.n_function_calls + c.n_jacobian_calls, 0);
  EXPECT_EQ(c.tolerance, 0.0f);
  EXPECT_EQ(c.max_drift_percent, 0.0f);
}

// A module matrix is made at its first use, square of the capacity and zero, column-major; a
// later use keeps what the last fit left in it.
TEST(LsqRecords, ModuleMatrixIsMadeOnFirstUseAndKept) {
  Table2<float> m;
  Ensure_Module_Matrix(m);
  ASSERT_EQ(m.n1, Max_Free_Parameters);
  ASSERT_EQ(m.n2, Max_Free_Parameters);
  EXPECT_EQ(std::count(m.values.begin(), m.values.end(), 0.0f),
            static_cast<std::ptrdiff_t>(Max_Free_Parameters) * Max_Free_Parameters);
  m(Max_Free_Parameters, 2) = 4.0f;
  m(1, Max_Free_Parameters) = -1.0f;
  Ensure_Module_Matrix(m);
  EXPECT_EQ(m.values[2 * static_cast<std::size_t>(Max_Free_Parameters) - 1], 4.0f);
  EXPECT_EQ(m.values[static_cast<std::size_t>(Max_Free_Parameters - 1) * Max_Free_Parameters], -1.0f);
  EXPECT_EQ(std::count(m.values.begin(), m.values.end(), 0.0f),
            static_cast<std::ptrdiff_t>(Max_Free_Parameters) * Max_Free_Parameters - 2);
}

TEST(LsqRecords, PlainCodesNumberFreeParametersInOrder) {
  LSQ_Parameter_Set_Type s = Set_Of({1, 2, 3, 4}, {0, 5, 0, 2});
  std::vector<float> x(10);
  ASSERT_EQ(Map_Free_Parameters(s, x), 2);
  EXPECT_EQ(x[0], 2.0f);
  EXPECT_EQ(x[1], 4.0f);
  EXPECT_EQ(Free_Parameter_Names[0], "P2");
  EXPECT_EQ(Free_Parameter_Names[1], "P4");
  const std::vector<float> start(s.value.begin(), s.value.begin() + 4), x0 = {2, 4};
  s.sigma[0] = 9;
  Store_Free_Parameters(s, start, x0, std::vector<float>{2.5f, 3.5f}, std::vector<float>{0.1f, 0.2f});
  EXPECT_EQ(s.value[1], 2.5f);
  EXPECT_EQ(s.value[3], 3.5f);
  EXPECT_EQ(s.sigma[1], 0.1f);
  EXPECT_EQ(s.sigma[3], 0.2f);
  EXPECT_EQ(s.sigma[0], 0.0f);
  // No code: nothing free. More free parameters than room: refused.
  EXPECT_EQ(Map_Free_Parameters(Set_Of({1, 2}, {0, 0}), x), 0);
  std::vector<float> one(1);
  EXPECT_EQ(Map_Free_Parameters(s, one), 0);
}

TEST(LsqRecords, CompactCodesShareAFreeParameterByMultipliers) {
  LSQ_Parameter_Set_Type s = Set_Of({1.0f, 5.0f, 7.0f, 2.0f}, {1, 3, 2, 3}, true);
  s.multiplier[1] = 1.0f;
  s.multiplier[3] = -0.5f;
  s.multiplier[0] = s.multiplier[2] = 1.0f;
  std::vector<float> x(3);
  ASSERT_EQ(Map_Free_Parameters(s, x), 3);
  EXPECT_EQ(x[2], 5.0f);  // the first parameter carrying code 3
  EXPECT_EQ(Free_Parameter_Names[2], "P2");
  const std::vector<float> start(s.value.begin(), s.value.begin() + 4), x0 = x;
  std::vector<float> fitted = x0;
  fitted[2] += 0.2f;
  Store_Free_Parameters(s, start, x0, fitted, std::vector<float>{0.01f, 0.02f, 0.04f});
  EXPECT_FLOAT_EQ(s.value[1], 5.2f);
  EXPECT_FLOAT_EQ(s.value[3], 1.9f);
  EXPECT_FLOAT_EQ(s.sigma[1], 0.04f);
  EXPECT_FLOAT_EQ(s.sigma[3], -0.02f);  // the multiplier's sign carries over
  // A free number no code carries is refused.
  EXPECT_EQ(Map_Free_Parameters(Set_Of({1, 2}, {1, 3}, true), x), 0);
}

TEST(LsqUtilities, WeightedChi2) {
  const std::vector<float> a{1, 2, 3, 4}, w{1, 0.5f, 2, 0}, b{0, 2, 5, -10};
  EXPECT_FLOAT_EQ(Weighted_Chi2(2, 4, a, w, b), (1 * 1 + 0 + 2 * 4 + 0) / 2.0f);
  EXPECT_EQ(Weighted_Chi2(3, 0, a, w, b), 0.0f);
}

TEST(LsqUtilities, BoxConstraintsHoldDriftingParametersOfEitherSign) {
  struct Case {
    float start, x;
    bool fixed;
  };
  const Case cases[] = {
      {2.0f, 2.2f, true},                          // 0.10000002 > 0.099999994 in single precision
      {2.0f, 2.19f, false}, {-2.0f, -2.5f, true},  // negative start values are held too
      {-2.0f, -1.5f, true}, {-2.0f, -2.1f, false}, {5e-8f, 3.0f, false},  // start within 1e-7 of zero: never held
  };
  LSQ_Control_Type c;
  c.max_drift_percent = 10.0f;
  for (const Case& k : cases) {
    LSQ_Parameter_Set_Type s = Set_Of({9.0f, k.start}, {0, 1});
    std::vector<float> x{k.x}, sx{0.3f};
    Parameter_Shifts[1] = 7.0f;
    bool fixed = !k.fixed;
    Apply_Box_Constraints(x, sx, fixed, c, s);
    EXPECT_EQ(fixed, k.fixed) << k.start << " " << k.x;
    EXPECT_EQ(x[0], k.fixed ? k.start : k.x);
    EXPECT_EQ(sx[0], k.fixed ? 0.0f : 0.3f);
    if (k.fixed) {
      EXPECT_EQ(Free_Parameter_Names[0], "P2-*");
      EXPECT_EQ(Current_Parameter_Values[1], k.start);
      EXPECT_EQ(Parameter_Shifts[1], 0.0f);
    }
  }
  // Long names keep what fits of the marker.
  for (int len : {38, 39, 40}) {
    LSQ_Parameter_Set_Type s = Set_Of({1.0f}, {1});
    s.par_name[0] = std::string(len, 'n') + "  ";
    std::vector<float> x{3.0f}, sx{1.0f};
    bool fixed;
    Apply_Box_Constraints(x, sx, fixed, c, s);
    EXPECT_EQ(Free_Parameter_Names[0], (std::string(len, 'n') + "-*").substr(0, 40));
  }
}

TEST(LsqUtilities, ForwardDifferencesMatchTheAnalyticJacobian) {
  // f_i = a exp(-b t_i) + c t_i^2 at three parameters, one of them 0.
  const int m = 6, n = 3;
  std::vector<float> t{0, 0.5f, 1, 1.5f, 2, 3};
  Model_Residual_Routine fcn = [&](int mm, int, std::span<const float> x, std::span<float> f, int&) {
    for (int i = 0; i < mm; ++i) f[i] = x[0] * std::exp(-x[1] * t[i]) + x[2] * t[i] * t[i];
  };
  std::vector<float> x{2.0f, 0.7f, 0.0f}, f(m), jac(m * n, -1.0f);
  int iflag = 1;
  fcn(m, n, x, f, iflag);
  Forward_Difference_Jacobian(fcn, m, n, x, f, jac, iflag, 0.0f);
  EXPECT_EQ(x, (std::vector<float>{2.0f, 0.7f, 0.0f}));
  for (int i = 0; i < m; ++i) {
    const double e = std::exp(-0.7 * t[i]);
    EXPECT_NEAR(jac[i], e, 2e-3);
    EXPECT_NEAR(jac[i + m], -2.0 * t[i] * e, 4e-3);
    EXPECT_NEAR(jac[i + 2 * m], t[i] * t[i], 2e-3);
  }
  // A routine that stops: columns from there on are untouched, x keeps the stepped value.
  int calls = 0;
  Model_Residual_Routine stopper = [&](int, int, std::span<const float>, std::span<float>, int& flag) {
    if (++calls == 2) flag = -1;
  };
  std::vector<float> jac2(m * n, -1.0f);
  iflag = 2;
  Forward_Difference_Jacobian(stopper, m, n, x, f, jac2, iflag, 1e-6f);
  EXPECT_EQ(iflag, -1);
  EXPECT_EQ(jac2[m], -1.0f);
  EXPECT_EQ(jac2[2 * m], -1.0f);
  EXPECT_FLOAT_EQ(x[1], 0.7f + 0.7f * 1e-3f);  // sqrt(1e-6) times |x|
  EXPECT_EQ(x[0], 2.0f);
}

}  // namespace
}  // namespace quellix::leastsquares
