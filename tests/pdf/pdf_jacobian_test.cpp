// The Jacobian of the G(r) model against central differences of the model itself, column by
// column, for two phases (one with anisotropic atoms) with broadening, deltas, a particle size,
// RCUT, damping and the Qmax band limit.
#include <gtest/gtest.h>

#include "pdf_derivatives.h"
#include "pdf_fit.h"
#include "pdf_parameters.h"
#include "sharpening.h"
#include "pelgrin_model.h"
#include "refinement_codes/parameter_list.h"

namespace {

using namespace pelgrin_test;
using namespace pelgrin;

// Checks the analytic derivative matrix of the calculated curve against an independent source,
// once against numerical differences and once against a second kernel without size and sharpening.
// Both tests load the text below, build the r grid themselves because no data file is read, and
// then read the refinement codes, which fill the global parameter list. That list fixes the number
// and order of the matrix columns, so the codes must be read before the matrix is sized. Kernels
// and model write the same Ycalc, so a curve needed later has to be copied first.
const std::string Model =
    "PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 1.0 0.02 8.0\nSCALE_FACTOR 0.9\nDAMP 0.03\nBROAD 0.02\nQMAX 25.0\n"
    "GVARY scalef qdamp qbroad\n"
    "PHASE_1 0.7\nTITLE rutile\nCELL 4.5937 4.5937 2.9587 90 90 90\nSPGR P 42/m n m\n"
    "ATOM Ti1 Ti 0 0 0 0.4 1.0\nATOM O1 O 0.3048 0.3048 0 0.6 2.0\n"
    "DELTAS 0.3 0.1\nSPHSIZE 5 30\nRCUT 3.0\nSRATIO 0.8\n"
    "SHARPF 0.8\nMODEL_SHARPF exponent all_dist\n"
    "GVARY xfract delta1 delta2\nGVARY cell\nGVARY size\nGVARY sharpf\nVARY xyz O1\nVARY biso Ti1\nVARY occ O1\n"
    "PHASE_2 0.3\nTITLE orthorhombic\nCELL 4.1 5.2 6.3 90 90 90\nSPGR P m m m\n"
    "ATOM A1 Ni 0.1 0.2 0.3 0.5 1.0\n"
    "U_ij 0.010 0.012 0.008 0.001 0.002 -0.001\n"
    "ATOM A2 Pb 0.5 0.5 0.5 0.5 0.125\n"
    "SHARPF 0.9\nMODEL_SHARPF factor intra_dist\n"
    "GVARY cell sharpf\nVARY xyz A1\nVARY bani A1\nVARY biso A2\n";

// The model's calculated rows at the parameter vector x.
std::vector<double> Rows_At(const std::vector<float>& x) {
  auto& list = quellix::refinement_codes::Refinable_Parameter_List;
  // Param_Value counts from 1 and x from 0.
  for (std::size_t k = 0; k < x.size(); ++k) list.Param_Value[k + 1] = x[k];
  // The new values act only after this call has carried them from the vector into the model, so it
  // must come before the curve is computed.
  Apply_Cell_Constraints("v");
  Compute_PDF_Patterns();
  const auto& p = PDF_Patterns[1];
  return std::vector<double>(p.Ycalc.begin(), p.Ycalc.begin() + p.Npts);
}

TEST(PelgrinJacobian, EveryColumnAgreesWithCentralDifferences) {
  ASSERT_TRUE(Load_Model("jacobian", Model));
  Set_Radiation_Type();
  PDF_Pattern_Type& p = PDF_Patterns[1];
  Allocate_PDF_Pattern(p);
  for (int i = 0; i < p.Npts; ++i) {
    p.X[i] = p.Rmin + static_cast<float>(i) * p.Step;
    // Unit deviations keep any weighting by sigma from changing the numbers compared.
    p.Sigma[i] = 1.0f;
  }
  bool refine = false;
  Read_Codes_And_Conditions(refine);
  ASSERT_TRUE(refine);
  const fs::path listing = Fresh_Folder("jacobian_sharp") / "jac";
  Write_Distance_Restraints_List(Sharp_Dist_Set, listing.string(), true);
  const std::string sharp = Read(listing.string() + "_dist_sharp.out");
  EXPECT_NE(
      sharp.find(
          "Mode  :All_Dist  \nModel :EXPONENT  \nAll interatomic distances are affected by the sharpening factor"),
      std::string::npos)
      << sharp;
  EXPECT_NE(sharp.find("Mode  :Intra_Dist\nModel :FACTOR    "), std::string::npos) << sharp;
  auto& list = quellix::refinement_codes::Refinable_Parameter_List;
  const int n = list.Param_Count;
  // Guards against code lines that were silently not read, which would leave few columns to test.
  ASSERT_GE(n, 20);
  const int m = p.Npts;
  // The starting point is kept as a copy because the list itself is overwritten at each probe.
  std::vector<float> x(list.Param_Value.begin() + 1, list.Param_Value.begin() + 1 + n);
  Rows_At(x);
  std::vector<float> fjac(static_cast<std::size_t>(m) * n);
  Compute_PDF_And_Derivatives(m, n, fjac);
  // The kernel's own curve is the model's.
  const std::vector<double> base = Rows_At(x);
  // Rows_At has just overwritten Ycalc, so the kernel runs again to put its own curve there for
  // the comparison.
  Compute_PDF_And_Derivatives(m, n, fjac);
  for (int i = 0; i < m; ++i) EXPECT_NEAR(p.Ycalc[i], base[i], 1e-4);
  double y_max = 0;
  for (double y : base) y_max = std::max(y_max, std::fabs(y));
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(list.Param_Name[k + 1]);
    const float v = x[k];
    // The step is 0.2 percent of the value but at least 0.001, so parameters at or near zero still
    // move: a cell edge of 4.5937 gets 0.0092, a delta of 0.3 gets 0.001.
    const double h = std::max(std::fabs(v) * 2e-3, 1e-3);
    // Central differences at h and 2h, extrapolated (Richardson) to remove their h^2 error.
    auto central = [&](double step) {
      std::vector<float> t = x;
      t[k] = static_cast<float>(v + step);
      const std::vector<double> plus = Rows_At(t);
      t[k] = static_cast<float>(v - step);
      const std::vector<double> minus = Rows_At(t);
      // The divisor is the distance between the two rounded single-precision values really used,
      // not 2 * step, which would add a rounding error to the slope.
      const double width = static_cast<double>(static_cast<float>(v + step)) - static_cast<float>(v - step);
      std::vector<double> out(plus.size());
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = (plus[i] - minus[i]) / width;
      return out;
    };
    const std::vector<double> d1 = central(h), d2 = central(2 * h);
    double largest = 0, worst = 0;
    for (int i = 0; i < m; ++i) {
      // If d1 is wrong by e, d2 is wrong by about 4e because its step is doubled, and (4e - 4e) /
      // 3 cancels.
      const double fd = (4 * d1[i] - d2[i]) / 3;
      largest = std::max(largest, std::fabs(fd));
      worst = std::max(worst, std::fabs(fd - fjac[static_cast<std::size_t>(k) * m + i]));
    }
    // The model's values are single-precision reals: their rounding, divided by the step, is
    // the floor below which differences cannot tell.
    const double floor = 4.0 * 6e-8 * y_max / h;
    // A column lost in rounding noise would agree with anything, so the slope must stand clearly
    // above the floor first.
    EXPECT_GT(largest, 10 * floor);
    EXPECT_LT(worst, 1e-3 * largest + floor) << "largest " << largest << " worst " << worst << " floor " << floor;
  }
  // The last probe left a shifted parameter in the global model; this restores the starting
  // values.
  Rows_At(x);
}

TEST(PelgrinJacobian, BasicVariantLeavesOutSizeAndSharpening) {
  ASSERT_TRUE(Load_Model("jacobian_basic", Model));
  Set_Radiation_Type();
  PDF_Pattern_Type& p = PDF_Patterns[1];
  Allocate_PDF_Pattern(p);
  for (int i = 0; i < p.Npts; ++i) {
    p.X[i] = p.Rmin + static_cast<float>(i) * p.Step;
    p.Sigma[i] = 1.0f;
  }
  bool refine = false;
  Read_Codes_And_Conditions(refine);
  auto& list = quellix::refinement_codes::Refinable_Parameter_List;
  const int n = list.Param_Count, m = p.Npts;
  std::vector<float> full(m * n), basic(full.size());
  // Without size and sharpening in the model, the two kernels agree.
  PDF_Phases[1].Size = 0.0f;
  Sharpf_Given.fill(false);
  Compute_PDF_And_Derivatives(m, n, full);
  // A copy is needed because the basic kernel writes its curve into the same Ycalc.
  const std::vector<float> y_full = p.Ycalc;
  Compute_PDF_And_Derivatives_Basic(m, n, basic);
  double peak = 0;
  for (int i = 0; i < m; ++i) peak = std::max(peak, std::fabs(static_cast<double>(y_full[i])));
  for (int i = 0; i < m; ++i) EXPECT_NEAR(p.Ycalc[i], y_full[i], 1e-4 * peak);
  for (int k = 0; k < n; ++k) {
    double largest = 0, worst = 0;
    for (int i = 0; i < m; ++i) {
      const std::size_t at = k * m + i;
      largest = std::max(largest, std::fabs(static_cast<double>(full[at])));
      worst = std::max(worst, std::fabs(static_cast<double>(full[at]) - basic[at]));
    }
    // The absolute 1e-6 is what is left as tolerance for a column of zeros, where the relative
    // part vanishes.
    EXPECT_LE(worst, 1e-3 * largest + 1e-6) << list.Param_Name[k + 1];
  }
  // With a size, the basic variant ignores it: no envelope, a zero size column.
  PDF_Phases[1].Size = 30.0f;
  Compute_PDF_And_Derivatives_Basic(m, n, basic);
  for (int i = 0; i < m; ++i) EXPECT_NEAR(p.Ycalc[i], y_full[i], 1e-4 * peak);
  // Phase_Entry gives a position counted from 1, hence the - 1. Entry 10 of a phase follows its
  // fraction, two deltas and six cell records.
  const int size_code = NonAtomic_Params.Par[Phase_Entry(1, 10, 1) - 1].Code;
  // Codes count columns from 1 and 0 means not refined, which would put the index below before the
  // start of the matrix.
  ASSERT_GT(size_code, 0);
  for (int i = 0; i < m; ++i) EXPECT_EQ(basic[(size_code - 1) * m + i], 0.0f);
}

}  // namespace
