// The weakest combination of the refined peak widths of a phase in the normal matrix: a matrix
// N = D C D built from column correlations C of known eigenvalues and column scales D (as far
// apart as a normal matrix's are), with the widths' parameter numbers where the decoding of
// the codes puts them; the smallest eigenvalue of C found, the widths that make its vector named,
// and the first cycle that meets one kept.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/parameter_slots.h"
#include "cycle/cycle_equations.h"

namespace tarnvale {
namespace {

struct Width_Case {
  const char* name;
  // The widths refined (slot and parameter number) and the correlations of all the columns.
  std::vector<std::pair<int, int>> widths;
  std::vector<std::vector<double>> correlations;
  float eigenvalue;  // the smallest eigenvalue of the widths' block, or 1 for none kept
  std::vector<int> named;
};

TEST(Width_Dependence, TheSmallestEigenvalueOfTheWidthsCorrelationsAndItsParameters) {
  // Parameter 1 is the cell, which no width combination names. For two columns of correlation r
  // the eigenvalues are 1 + r and 1 - r, the vector of 1 - r (1, -1); the block of U, V, W with
  // U-V at r and W apart has the eigenvalues 1 + r, 1 - r and 1.
  const double r = 0.999, weak = 0.95;
  const std::vector<Width_Case> cases = {
      {"U and V almost alike",
       {{par::U, 2}, {par::V, 3}},
       {{1, 0.3, 0.2}, {0.3, 1, r}, {0.2, r, 1}},
       static_cast<float>(1 - r),
       {2, 3}},
      {"U, V and W with W apart",
       {{par::U, 2}, {par::V, 3}, {par::W, 4}},
       {{1, 0, 0, 0.5}, {0, 1, r, 0}, {0, r, 1, 0}, {0.5, 0, 0, 1}},
       static_cast<float>(1 - r),
       {2, 3}},
      {"X and Y under one code: a single parameter", {{par::X, 2}, {par::Y, 2}}, {{1, 0.9}, {0.9, 1}}, 1.0f, {}},
      {"U and V well apart", {{par::U, 2}, {par::V, 3}}, {{1, 0, 0}, {0, 1, weak}, {0, weak, 1}}, 1.0f, {}},
      {"W and the Gaussian size term the same column",
       {{par::W, 3}, {par::G_Size, 2}},
       {{1, 0.1, 0.1}, {0.1, 1, 1}, {0.1, 1, 1}},
       0.0f,
       {2, 3}},
  };
  const std::vector<double> scale = {3.0e6, 2.0e3, 5.0e9, 7.0e1};
  for (const Width_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.correlations.size());
    quellix::Table2<float> a(n, n);
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= n; ++j)
        a(i, j) = static_cast<float>(scale[i - 1] * scale[j - 1] * c.correlations[i - 1][j - 1]);
    PCR_Control_Type pcr;
    pcr.Nph = 1;
    pcr.NPATT = 1;
    auto phases = std::make_unique<PCR_Phase_List>();
    PCR_Phase_Type& ph = (*phases)[1];
    ph.Contrib[1] = 1;
    ph.PAR_Aux(par::Cell_A, 1) = 1.0f;
    for (const auto& [slot, number] : c.widths) ph.PAR_Aux(slot, 1) = static_cast<float>(number);
    Width_Dependence widths;
    Track_Width_Dependence(pcr, *phases, a, 3, widths);
    if (c.named.empty()) {
      EXPECT_EQ(widths.cycle, 0);
      continue;
    }
    EXPECT_EQ(widths.cycle, 3);
    EXPECT_EQ(widths.phase, 1);
    EXPECT_EQ(widths.pattern, 1);
    EXPECT_NEAR(widths.eigenvalue, c.eigenvalue, 2.0e-5f);
    EXPECT_EQ(widths.parameters, c.named);
    // A later cycle keeps the first one's combination.
    const Width_Dependence first = widths;
    Track_Width_Dependence(pcr, *phases, a, 4, widths);
    EXPECT_EQ(widths.cycle, first.cycle);
  }
}

}  // namespace
}  // namespace tarnvale
