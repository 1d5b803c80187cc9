// The fit listings: the correlation report and its threshold, the final list of parameters,
// the remarks, the agreement factors of a fitted curve over sum w yobs^2, and the file of the
// curve, which reads back.
#include "leastsquares/lsq_listings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "leastsquares/lm_fits.h"
#include "system/units.h"

namespace quellix::leastsquares {
namespace {

// Runs a listing into a temporary file on a unit and returns its lines.
template <class F>
std::vector<std::string> Listing(F&& write) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("lsq_listing_test_" + std::to_string(::getpid()) + ".txt")).string();
  const int unit = 72;
  EXPECT_EQ(
      system::Open_Unit(unit, path, {.status = system::File_Status::Replace, .action = system::File_Action::Write}), 0);
  write(unit);
  system::Close_Unit(unit);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(path);
  return lines;
}

bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l == text) return true;
  return false;
}

int Count_Prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int k = 0;
  for (const auto& l : lines) k += l.rfind(prefix, 0) == 0;
  return k;
}

void Set_Correlations(const std::vector<std::vector<float>>& c) {
  Ensure_Module_Matrix(Correlation_Matrix);
  Ensure_Module_Matrix(Curvature_Matrix);
  for (std::size_t i = 0; i < c.size(); ++i)
    for (std::size_t j = 0; j < c.size(); ++j) Correlation_Matrix(i + 1, j + 1) = c[i][j];
}

TEST(WriteLsqResults, ListsCorrelationsAboveTheLimitAndTheParameters) {
  // 80 % listed; exactly 50 % and -95 % are not.
  Set_Correlations({{1, 0.8f, 0.5f}, {0.8f, 1, -0.95f}, {0.5f, -0.95f, 1}});
  LSQ_Control_Type c;
  c.n_free = 3;
  const std::vector<float> v = {1.2345f, -20.5f, 300.0f}, s = {0.01f, 0.5f, 12.25f};
  const std::vector<std::string> names = {"Alpha   ", "Beta    ", "Gamma   "};
  const auto lines = Listing([&](int u) { Write_LSQ_Results(1.0f, u, c, v, s, names); });
  ASSERT_GE(lines.size(), 18u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => Correlation Matrix: ");
  EXPECT_EQ(lines[3], "    Correlation:  80 > 50% for parameters:   Alpha    & Beta    ");
  EXPECT_EQ(Count_Prefix(lines, "    Correlation:"), 1);
  EXPECT_TRUE(Has(lines, " => There are   1 values of Correlation > 50%"));
  EXPECT_TRUE(Has(lines, "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation"));
  EXPECT_TRUE(Has(lines, "    Alpha        1             1.23450             0.01000"));
  EXPECT_TRUE(Has(lines, "    Gamma        3           300.00000            12.25000"));
  EXPECT_TRUE(Has(lines, " => Final value of Chi2:    1.0000    "));
  EXPECT_FALSE(Has(lines, " => The LSQ-standard deviations have been mutiplied by SQRT(Chi2)"));
  // The module matrix is left as it was: a second listing says the same, and a Chi2 above 1
  // brings the remark.
  EXPECT_EQ(Correlation_Matrix(1, 2), 0.8f);
  const auto again = Listing([&](int u) { Write_LSQ_Results(1.0001f, u, c, v, s, names); });
  EXPECT_EQ(again[3], lines[3]);
  EXPECT_EQ(again.back(), " => The LSQ-standard deviations have been mutiplied by SQRT(Chi2)");
  // One parameter: no pair.
  c.n_free = 1;
  const auto one = Listing([&](int u) { Write_LSQ_Results(1.0f, u, c, v, s, names); });
  EXPECT_TRUE(Has(one, " => There is no correlations greater than 50% "));
}

LSQ_Parameter_Set_Type Two_Of_Three() {
  LSQ_Parameter_Set_Type s;
  s.n_par = 3;
  s.code[0] = 1, s.code[2] = 2;
  s.value[0] = 2.5f, s.value[1] = 9, s.value[2] = -0.125f;
  s.sigma[0] = 0.25f, s.sigma[2] = 0.0625f;
  s.par_name[0] = "Scale", s.par_name[1] = "Fixed", s.par_name[2] = "Shift";
  Free_Parameter_Names[0] = "Scale";
  Free_Parameter_Names[1] = "Shift";
  return s;
}

TEST(WriteModelFitResults, CorrelationsFromTheInverseOfTheNormalisedCurvature) {
  // Inverse [[4, -3], [-3, 4]] of a curvature with diagonal (1, 9): the correlation is -75 %
  // whatever the scaling; with the sign turned it is listed as 75.
  Set_Correlations({{4, 3}, {3, 4}});
  Curvature_Matrix(1, 1) = 1;
  Curvature_Matrix(2, 2) = 9;
  LSQ_Control_Type c;
  c.n_free = 2;
  const auto s = Two_Of_Three();
  const auto lines = Listing([&](int u) { Write_Model_Fit_Results(2.5f, u, c, s); });
  EXPECT_EQ(lines[3], "    Correlation:  75 > 50% for parameters:   Scale" + std::string(35, ' ') + " & Shift" +
                          std::string(35, ' '));
  EXPECT_TRUE(Has(lines,
                  "    #   Parameter name                       No.(Model)         Final-Value   Standard "
                  "Deviation"));
  EXPECT_TRUE(Has(lines, "    1    Scale" + std::string(35, ' ') + "     1             2.50000             0.25000"));
  EXPECT_TRUE(Has(lines, "    2    Shift" + std::string(35, ' ') + "     3            -0.12500             0.06250"));
  EXPECT_EQ(lines.back(), " => Final value of Chi2:    2.5000    ");
  // A zero curvature diagonal (a parameter the model never saw) and an identity left by a
  // singular fit list no correlation and no undefined number.
  Set_Correlations({{1, 0}, {0, 1}});
  Curvature_Matrix(2, 2) = 0;
  const auto flat = Listing([&](int u) { Write_Model_Fit_Results(2.5f, u, c, s); });
  EXPECT_TRUE(Has(flat, " => There is no correlations greater than 50% "));
  for (const auto& l : flat) EXPECT_EQ(l.find("nan"), std::string::npos) << l;
}

TEST(WriteLmFitResults, AgreementFactorsAndTheFileOfTheCurve) {
  Set_Correlations({{1, 0}, {0, 1}});
  Curvature_Matrix(1, 1) = Curvature_Matrix(2, 2) = 1;
  LSQ_Control_Type c;
  c.n_free = 2;
  const auto s = Two_Of_Three();
  const std::vector<float> x = {1, 2, 3, 4}, yo = {10, 20, 40, 30}, yc = {11, 19, 37, 30}, w = {0.5f, 0.2f, 0.0f, 2};
  const std::string path =
      (std::filesystem::temp_directory_path() / ("lm_fit_curve_test_" + std::to_string(::getpid()) + ".xy")).string();
  const auto lines = Listing([&](int u) { Write_LM_Fit_Results(1.5f, 0.0f, 4, x, yo, yc, w, u, c, s, path); });
  // Rfact = 100 x 5 / 100; Rwfact = 100 sqrt(0.7 / 1930); Rex = 100 sqrt(2 / 1930).
  char expect[80];
  std::snprintf(expect, sizeof expect, "  Rfact= %8.3f   Rwfact= %8.3f   Rex= %8.3f", 5.0, 100 * std::sqrt(0.7 / 1930),
                100 * std::sqrt(2.0 / 1930));
  EXPECT_EQ(lines[1], expect);
  EXPECT_EQ(lines[3], "  Final value of Marquardt F-Lambda =            0.000");
  std::ifstream in(path);
  std::string head;
  std::getline(in, head);
  EXPECT_EQ(head, "!        X             Y-obs          Y-calc           Sigma");
  std::vector<std::array<double, 4>> rows;
  for (std::string l; std::getline(in, l);) {
    EXPECT_EQ(l.size(), 64u);
    std::istringstream r(l);
    std::array<double, 4> v{};
    r >> v[0] >> v[1] >> v[2] >> v[3];
    rows.push_back(v);
  }
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NEAR(rows[0][3], std::sqrt(2.0), 1e-4);
  EXPECT_EQ(rows[2][3], 0.0);  // no weight: no sigma, rather than an infinity
  EXPECT_EQ(rows[3][1], 30.0);
  std::filesystem::remove(path);
  // Without a file name nothing is written, and Rex of as many points as parameters is 0.
  const auto none = Listing([&](int u) { Write_LM_Fit_Results(1.5f, 0.0f, 2, x, yo, yc, w, u, c, s); });
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(none[1].substr(none[1].size() - 8), "   0.000");
}

}  // namespace
}  // namespace quellix::leastsquares
