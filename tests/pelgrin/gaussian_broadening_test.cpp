// Gaussian broadening on the work pattern: unit-area peaks, lists of distances, and G(r) rebuilt
// from the pair histogram of the direct calculation.
#include <gtest/gtest.h>

#include "gaussian_broadening.h"
#include "pelgrin_model.h"

namespace {

using namespace pelgrin_test;
using namespace pelgrin;

void Grid(int n, float r0, float dr) {
  Work_Pattern = PDF_Pattern_Type{};
  Work_Pattern.Npts = n;
  Work_Pattern.X.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) Work_Pattern.X[static_cast<std::size_t>(i)] = r0 + dr * static_cast<float>(i);
  Work_Pattern.Ycalc.assign(static_cast<std::size_t>(n), 0.0f);
}

TEST(PelgrinBroadening, UnitAreaPeaksAndTheGridEnds) {
  std::vector<float> g;
  Gaussian_Profile_Alloc({}, 0.1f, g);
  EXPECT_TRUE(g.empty());
  Gaussian_Profile_Alloc({0.0f, 0.05f}, 0.1f, g);
  EXPECT_NEAR(g[1], g[0] / 2, 1e-5);
  Grid(1000, 0.0f, 0.01f);
  quellix::Matrix<float> D(2, 1), H(2, 1, 0.1f);
  quellix::Matrix<int> M(2, 1, 1);
  D(0, 0) = 5.0f;
  D(1, 0) = 30.0f;  // beyond the grid: only the last point, negligibly
  Calc_All_Gaussians(D, H, {2.0f}, M, {2});
  double area = 0;
  for (float v : Work_Pattern.Ycalc) area += v * 0.01;
  EXPECT_NEAR(area, 2.0, 1e-4);
  EXPECT_LT(Work_Pattern.Ycalc.back(), 1e-20f);
  // Zero widths add nothing.
  quellix::Matrix<float> H0(2, 1, 0.0f);
  const std::vector<float> before = Work_Pattern.Ycalc;
  Calc_All_Gaussians(D, H0, {2.0f}, M, {2});
  EXPECT_EQ(Work_Pattern.Ycalc, before);
}

TEST(PelgrinBroadening, HistogramRebuildsTheDirectCalculation) {
  // Nickel with its pair file: the histogram of the direct sum, the isotropic pair tensor
  // sigma^2 GD, and the same grid give the same G(r).
  const auto& direct = Calculate("ni_hist", "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 0.5 0.01 12.0\nDAMP 0.03\n"
                                            "PHASE_1 1.0\nCELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\n"
                                            "ATOM Ni1 Ni 0 0 0 0.4 1.0\nPAIRFILE\n");
  Work_Pattern = direct;
  Work_Phase = PDF_Phases[1];
  Work_Cell_Atoms = Supercell_Atoms[1];
  Work_Asym_Atoms = Phase_Atoms[1];
  Work_Pair_Weights = Pair_Weights[1][1].Pair_Weight;
  const double sig2 = 2 * 0.4 / (8 * M_PI * M_PI);
  const auto& G = Phase_Cell[1].GD;
  Work_Pair_Tensors.assign(2, {});
  Work_Pair_Tensors[1] = {static_cast<float>(sig2 * G[0][0]), static_cast<float>(sig2 * G[1][1]), static_cast<float>(sig2 * G[2][2]),
                          static_cast<float>(sig2 * G[0][1]), static_cast<float>(sig2 * G[0][2]), static_cast<float>(sig2 * G[1][2])};
  Work_Cart_Matrix = Phase_Cell[1].Cr_Orth_cel;
  Update_PDF_From_Pairs();
  double peak = 0;
  for (float v : direct.Ycalc) peak = std::max(peak, std::fabs(static_cast<double>(v)));
  for (int i = 0; i < direct.Npts; ++i)
    EXPECT_NEAR(Work_Pattern.Ycalc[static_cast<std::size_t>(i)], direct.Ycalc[static_cast<std::size_t>(i)], 1e-3 * peak) << i;
  // Without pair types only the density term remains; r = 0 gives 0.
  Work_Phase.N_Pairs = 0;
  Work_Pattern.X[0] = 0.0f;
  Work_Pattern.Qdamp = 0.0f;
  Update_PDF_From_Pairs();
  EXPECT_EQ(Work_Pattern.Ycalc[0], 0.0f);
  const double r = Work_Pattern.X[10];
  EXPECT_NEAR(Work_Pattern.Ycalc[10], -4 * M_PI * Work_Phase.Num_Dens * r, 1e-5);
}

}  // namespace
