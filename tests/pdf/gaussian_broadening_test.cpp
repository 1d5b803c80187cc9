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
  Work_Pattern.X.resize(n);
  for (int i = 0; i < n; ++i) Work_Pattern.X[i] = r0 + dr * static_cast<float>(i);
  Work_Pattern.Ycalc.assign(n, 0.0f);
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

// The work state of the first phase of the last calculation, with the isotropic pair tensor
// sigma^2 GD of its Biso 0.4, for the curve of its histogram on the grid of `pattern`.
void Work_From_Calculation(const PDF_Pattern_Type& pattern) {
  Work_Pattern = pattern;
  Work_Phase = PDF_Phases[1];
  Work_Cell_Atoms = Supercell_Atoms[1];
  Work_Asym_Atoms = Phase_Atoms[1];
  Work_Pair_Weights = Pair_Weights[1][1].Pair_Weight;
  const double sig2 = 2 * 0.4 / (8 * M_PI * M_PI);
  const auto& G = Phase_Cell[1].GD;
  Work_Pair_Tensors.Resize(1, {});
  Work_Pair_Tensors[1] = {static_cast<float>(sig2 * G[0][0]), static_cast<float>(sig2 * G[1][1]),
                          static_cast<float>(sig2 * G[2][2]), static_cast<float>(sig2 * G[0][1]),
                          static_cast<float>(sig2 * G[0][2]), static_cast<float>(sig2 * G[1][2])};
  Work_Cart_Matrix = Phase_Cell[1].Cr_Orth_cel;
}

TEST(PelgrinBroadening, HistogramRebuildsTheDirectCalculation) {
  // Nickel with its pair file: the histogram of the direct sum, the isotropic pair tensor
  // sigma^2 GD, and the same grid give the same G(r).
  const auto& direct = Calculate("ni_hist",
                                 "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 0.5 0.01 12.0\nDAMP 0.03\n"
                                 "PHASE_1 1.0\nCELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\n"
                                 "ATOM Ni1 Ni 0 0 0 0.4 1.0\nPAIRFILE\n");
  Work_From_Calculation(direct);
  Update_PDF_From_Pairs();
  double peak = 0;
  for (float v : direct.Ycalc) peak = std::max(peak, std::fabs(static_cast<double>(v)));
  for (int i = 0; i < direct.Npts; ++i) EXPECT_NEAR(Work_Pattern.Ycalc[i], direct.Ycalc[i], 1e-3 * peak) << i;
  // Without pair types only the density term remains; r = 0 gives 0.
  Work_Phase.N_Pairs = 0;
  Work_Pattern.X[0] = 0.0f;
  Work_Pattern.Qdamp = 0.0f;
  Update_PDF_From_Pairs();
  EXPECT_EQ(Work_Pattern.Ycalc[0], 0.0f);
  const double r = Work_Pattern.X[10];
  EXPECT_NEAR(Work_Pattern.Ycalc[10], -4 * M_PI * Work_Phase.Num_Dens * r, 1e-5);
}

// With a termination at Qmax the rebuilt curve is terminated as the direct one, over the range
// extended beyond both ends, and equals it at every point up to both ends of the range, where a
// termination over the range's own points alone takes the ripple of its cut into the curve.
TEST(PelgrinBroadening, HistogramRebuildsTheTerminatedCalculationUpToTheEndsOfTheRange) {
  const auto& direct = Calculate("ni_hist_qmax",
                                 "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 1.5 0.01 12.0\nQMAX 25.0\nDAMP 0.03\n"
                                 "PHASE_1 1.0\nCELL 3.524 3.524 3.524 90 90 90\nSPGR F m -3 m\n"
                                 "ATOM Ni1 Ni 0 0 0 0.4 1.0\nPAIRFILE\n");
  ASSERT_TRUE(direct.Qmax_Large);
  Work_From_Calculation(direct);
  Update_PDF_From_Pairs();
  double peak = 0;
  for (float v : direct.Ycalc) peak = std::max(peak, std::fabs(static_cast<double>(v)));
  ASSERT_GT(peak, 1.0);
  for (int i = 0; i < direct.Npts; ++i)
    EXPECT_NEAR(Work_Pattern.Ycalc[i], direct.Ycalc[i], 1e-3 * peak) << "r = " << direct.X[i];
}

}  // namespace

namespace {

using namespace pelgrin_test;
using namespace pelgrin;

TEST(PelgrinBroadening, SupercellListAndPairTensors) {
  Cell_Atom_Arrays a;
  a.Label = {"O1", "Ni1"};
  a.Chem = {"O", "Ni"};
  a.Sfac = {"O", "NI"};
  a.Thermal = {"isotr", "aniso"};
  a.Occ = {1.0f, 0.5f};
  a.Biso = {0.5f, 0.4f};
  a.X = {{0.0f, 0.25f, 0.5f}, {0.1f, 0.2f, 0.3f}};
  a.U = {{0.01f, 0.01f, 0.01f, 0, 0, 0}, {0.01f, 0.02f, 0.03f, 0.001f, 0, 0}};
  a.Operator = {1, 3};
  quellix::Slot_Vector<quellix::Slot_Vector<int>> ops, parents;
  quellix::atoms::Atom_List_Type list;
  Build_Supercell_Atom_List(1, a, {1, 1, 1}, list, ops, parents);
  ASSERT_EQ(list.Natoms, 2);
  EXPECT_EQ(list.Atom[0].Label, "O1_000000");
  EXPECT_EQ(list.Atom[1].X, a.X[1]);
  EXPECT_EQ(ops[1][2], 3);
  Build_Supercell_Atom_List(1, a, {2, 1, 1}, list, ops, parents);
  ASSERT_EQ(list.Natoms, 4);
  EXPECT_FLOAT_EQ(list.Atom[0].X[0], 0.0f);
  EXPECT_FLOAT_EQ(list.Atom[2].X[0], 0.5f);
  EXPECT_EQ(list.Atom[2].Label, "O1_010000");
  EXPECT_EQ(parents[1][4], 2);

  // Isotropic u in a cubic cell: 2u along every direction, a self pair 2 U_i.
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({5.0f, 5.0f, 5.0f}, {90, 90, 90}, cell);
  quellix::atoms::Atom_List_Type two;
  quellix::atoms::Allocate_Atom_List(2, two);
  for (auto& atom : two.Atom) atom.U = {0.01f, 0.01f, 0.01f, 0, 0, 0};
  Pair_Weight_Set set;
  set.Nat = 2;
  set.Pair_Number.Resize(3, 3);
  set.Pair_Number.values = {0, 0, 0, 0, 1, 2, 0, 2, 3};
  set.Pair_Tensor.Resize(3, {});
  Calc_Pair_Displacement_Tensors(two, cell, set);
  for (const std::array<double, 3>& delta :
       std::vector<std::array<double, 3>>{{0.3, 0, 0}, {0.1, 0.2, -0.3}, {0.5, 0.5, 0.5}}) {
    const auto& R = set.Pair_Tensor[2];
    const double q = delta[0] * delta[0] * R[0] + delta[1] * delta[1] * R[1] + delta[2] * delta[2] * R[2] +
                     2 * (delta[0] * delta[1] * R[3] + delta[0] * delta[2] * R[4] + delta[1] * delta[2] * R[5]);
    const double d2 = 25.0 * (delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    EXPECT_NEAR(q / d2, 0.02, 1e-7);
  }
  EXPECT_EQ(set.Pair_Tensor[1], set.Pair_Tensor[3]);
}

}  // namespace
