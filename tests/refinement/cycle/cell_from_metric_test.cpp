// Direct cells and their standard deviations from the refined reciprocal coefficients, against
// numpy's propagation and the special cases of the propagation rules.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/cell_from_metric.h"

namespace tarnvale {
namespace {

std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  double d;
  while (in >> d) v.push_back(d);
  return v;
}

TEST(CellFromMetric, AgreesWithNumpyPropagation) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_cycle/cell_sigmas.txt");
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.rfind("case ", 0) != 0) continue;
    const std::string name = line.substr(5);
    std::getline(in, line);
    const auto coef = numbers(line);
    Metric_Matrix6 cov{};
    for (int i = 1; i <= 6; ++i) {
      std::getline(in, line);
      const auto row = numbers(line);
      for (int j = 1; j <= 6; ++j) cov[i][j] = static_cast<float>(row[j - 1]);
    }
    std::getline(in, line);
    const auto cell = numbers(line);
    std::getline(in, line);
    const auto sigma = numbers(line);
    Cell_Values6 c{};
    for (int i = 1; i <= 6; ++i) c[i] = static_cast<float>(coef[i - 1]);
    ASSERT_TRUE(Calc_Cell_Sigmas_From_Covariance(cov, c, 1.0f, Metric_Cell)) << name;
    for (int i = 1; i <= 6; ++i) {
      const double ref = cell[i - 1];
      const double sref = sigma[i - 1];
      EXPECT_NEAR(Metric_Cell.Cell[i], ref, 2e-6 * ref) << name << " cell " << i;
      EXPECT_NEAR(Metric_Cell.Sigma[i], sref, 1e-3 * sref + 1e-9) << name << " sigma " << i;
    }
    ++cases;
  }
  EXPECT_EQ(cases, 4);
}

TEST(CellFromMetric, CubicCellAndSingleRefinedCoefficient) {
  Cell_Values6 c{0, 1.0f / 16, 1.0f / 16, 1.0f / 16, 0, 0, 0};
  Metric_Matrix6 cov{};
  cov[1][1] = 4e-8f;
  cov[2][2] = 9e-8f;
  cov[1][2] = 1e-8f;
  ASSERT_TRUE(Calc_Cell_Sigmas_From_Covariance(cov, c, 1.0f, Metric_Cell));
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(Metric_Cell.Cell[i], 4.0f, 1e-6f);
  for (int i = 4; i <= 6; ++i) {
    EXPECT_FLOAT_EQ(Metric_Cell.Cell[i], 90.0f);
    EXPECT_EQ(Metric_Cell.Sigma[i], 0.0f);
  }
  // Equal edges report one deviation (that of b).
  EXPECT_EQ(Metric_Cell.Sigma[1], Metric_Cell.Sigma[2]);

  // A alone refined in an orthogonal cell: sigma(a) = sqrt(V) |d(a^2)/dA| / (2a), a^2 = 1/A.
  Cell_Values6 o{0, 1.0f / 25, 1.0f / 36, 1.0f / 49, 0, 0, 0};
  Metric_Matrix6 only_a{};
  only_a[1][1] = 1e-9f;
  ASSERT_TRUE(Calc_Cell_Sigmas_From_Covariance(only_a, o, 1.0f, Metric_Cell));
  const double expected = std::sqrt(1e-9) * 625.0 / (2.0 * 5.0);
  EXPECT_NEAR(Metric_Cell.Sigma[1], expected, 1e-5 * expected);
  EXPECT_NEAR(Metric_Cell.Sigma[2], 0.0f, 1e-12f);
  EXPECT_NEAR(Metric_Cell.Sigma[3], 0.0f, 1e-12f);
  // The factor multiplies every variance.
  ASSERT_TRUE(Calc_Cell_Sigmas_From_Covariance(only_a, o, 4.0f, Metric_Cell));
  EXPECT_NEAR(Metric_Cell.Sigma[1], 2.0 * expected, 2e-5 * expected);
}

TEST(CellFromMetric, NegativeNumeratorGivesAnObtuseAngle) {
  // EF - 2AD < 0 with E = F = 0 and D > 0: alpha above 90.
  Cell_Values6 c{0, 0.04f, 0.05f, 0.06f, 0.01f, 0, 0};
  Metric_Matrix6 cov{};
  ASSERT_TRUE(Calc_Cell_Sigmas_From_Covariance(cov, c, 1.0f, Metric_Cell));
  EXPECT_GT(Metric_Cell.Cell[4], 90.0f);
  EXPECT_FLOAT_EQ(Metric_Cell.Cell[5], 90.0f);
}

TEST(CellFromMetric, DegenerateMetricIsReportedAndLeavesTheLastCell) {
  Cell_Values6 good{0, 1.0f / 16, 1.0f / 16, 1.0f / 16, 0, 0, 0};
  Metric_Matrix6 cov{};
  ASSERT_TRUE(Calc_Cell_Sigmas_From_Covariance(cov, good, 1.0f, Metric_Cell));
  EXPECT_FALSE(Metric_Cell.Degenerate);
  // A zero coefficient of l^2: no finite c, the four determinants vanish.
  Cell_Values6 flat{0, 1.0f / 16, 1.0f / 16, 0.0f, 0, 0, 0};
  EXPECT_FALSE(Calc_Cell_Sigmas_From_Covariance(cov, flat, 1.0f, Metric_Cell));
  EXPECT_TRUE(Metric_Cell.Degenerate);
  EXPECT_NEAR(Metric_Cell.Cell[1], 4.0f, 1e-6f);
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(std::isfinite(Metric_Cell.Cell[i]));
}

}  // namespace
}  // namespace tarnvale

#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"

namespace tarnvale {
namespace {

TEST(CellFromMetric, PhaseCoefficientsAndTheirCovariances) {
  // Tetragonal phase 2 in pattern 3: A = B one parameter (1), C another (2) with multiplier -1.
  const int p = 2, n = 3;
  for (int i = 6; i <= 11; ++i) {
    PAR(p, i, n) = 0.0f;
    PAR_Aux(p, i, n) = 0.0f;
    PAR_Code(p, i, n) = 0.0f;
  }
  PAR(p, 6, n) = PAR(p, 7, n) = 1.0f / 16;
  PAR(p, 8, n) = 1.0f / 36;
  PAR_Aux(p, 6, n) = PAR_Aux(p, 7, n) = 1.0f;
  PAR_Code(p, 6, n) = PAR_Code(p, 7, n) = 1.0f;
  PAR_Aux(p, 8, n) = 2.0f;
  PAR_Code(p, 8, n) = -1.0f;
  Refined_Params.RJAC.Resize(2, 2);
  Refined_Params.RJAC.values = {4e-10f, 1e-10f, 1e-10f, 9e-10f};
  Metric_Matrix6 m{};
  Cell_Values6 cell{};
  Get_Cell_From_Metric(n, m, cell, p, PCR_Phases, Refined_Params);
  EXPECT_NEAR(cell[1], 4.0f, 1e-5f);
  EXPECT_NEAR(cell[3], 6.0f, 1e-5f);
  EXPECT_FLOAT_EQ(cell[6], 90.0f);
  EXPECT_FLOAT_EQ(m[1][2], 4e-10f);
  EXPECT_FLOAT_EQ(m[1][3], -1e-10f);
  EXPECT_FLOAT_EQ(m[3][1], -1e-10f);
  EXPECT_EQ(m[1][4], 0.0f);
  // sigma(c) = sqrt(V_C) |d(c^2)/dC| / (2c) with c^2 = 1/C.
  EXPECT_NEAR(m[3][3], std::sqrt(9e-10) * 36.0 * 36.0 / 12.0, 1e-7);
  EXPECT_EQ(m[1][1], m[2][2]);
  // A degenerate metric leaves the cell and the matrix as they were.
  PAR(p, 8, n) = 0.0f;
  Cell_Values6 kept = cell;
  Get_Cell_From_Metric(n, m, cell, p, PCR_Phases, Refined_Params);
  EXPECT_EQ(cell, kept);
}

}  // namespace
}  // namespace tarnvale
