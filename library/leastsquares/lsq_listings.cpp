// The listings of a fit's results and the file of a fitted curve.
#include "leastsquares/lsq_listings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::leastsquares {

namespace {

using system::Write_Format;

// Prints the outcome of a fit as text records on a logical unit, and on request writes the fitted
// curve to a file. One report takes values, sigmas and names from the caller; the other takes them
// from a parameter set, and a third puts agreement factors in front of that one. They read the
// module matrices, and the parameter-set reports the module's free names too, so they have to run
// after the fit they describe and before another one refills that state. The correlation block
// expects percentages: Write_LSQ_Results takes Correlation_Matrix as coefficients,
// Write_Model_Fit_Results as the inverse of the curvature.
void Line(int unit, std::string_view text) { system::Write_Record(unit, text); }

// The correlation report over the n x n percentages C (row-major), names by free parameter.
void Write_Correlations(int unit, const LSQ_Control_Type& control, int n, const std::vector<double>& C,
                        const std::vector<std::string>& names) {
  Line(unit, "");
  Line(unit, " => Correlation Matrix: ");
  Line(unit, "");
  int count = 0;
  // Walks the upper triangle only, so a pair is listed once and the diagonal is left out.
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j) {
      const double c = C[static_cast<std::size_t>(i) * n + j];
      // Written as a negation so that a NaN is skipped too. The unrounded value is compared, so
      // with a limit of 50 a correlation of 50.4 is listed and shown as 50.
      if (!(c > control.corr_limit)) continue;
      // Rounding in the matrix can carry a value slightly above 100, hence the cap.
      const int shown = static_cast<int>(std::lround(std::min(c, 100.0)));
      Line(unit, Write_Format("(a,i4,a,i2,a,a,a,a)", "    Correlation:", shown, " > ", control.corr_limit,
                              "% for parameters:   ", names[i], " & ", names[j]));
      ++count;
    }
  Line(unit, "");
  if (count > 0)
    Line(unit,
         Write_Format("(a,i3,a,i2,a)", " => There are ", count, " values of Correlation > ", control.corr_limit, "%"));
  else Line(unit, Write_Format("(a,i2,a)", " => There is no correlations greater than ", control.corr_limit, "% "));
}

void Write_Final_Head(int unit, std::string_view header) {
  Line(unit, "");
  Line(unit, "");
  Line(unit, "      FINAL LIST OF REFINED PARAMETERS AND STANDARD DEVIATIONS");
  Line(unit, "      --------------------------------------------------------");
  Line(unit, "");
  Line(unit, "");
  Line(unit, header);
  Line(unit, "");
}

void Write_Chi2(int unit, float chi2) {
  Line(unit, "");
  Line(unit, Write_Format("(a,g13.5)", " => Final value of Chi2: ", chi2));
}

// Percentages from the inverse of the normalised curvature, on a copy of the module matrix:
// first divided by sqrt(K(i, i) K(j, j)) (a diagonal <= 0 counts as 1, as in the fits), then
// each row normalised by its diagonal. A pair without a positive diagonal has no correlation.
std::vector<double> Percentages_From_Inverse(int n) {
  std::vector<double> C(static_cast<std::size_t>(n) * n);
  // Takes a 0-based index, while the module matrices count from 1.
  auto K = [](int i) {
    const float k = Curvature_Matrix(i + 1, i + 1);
    return k > 0.0f ? static_cast<double>(k) : 1.0;
  };
  // Only the upper triangle of the module matrix is read; the lower half of C is its mirror image.
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j)
      C[static_cast<std::size_t>(i) * n + j] = C[static_cast<std::size_t>(j) * n + i] =
          Correlation_Matrix(i + 1, j + 1) / std::sqrt(K(i) * K(j));
  for (int i = 0; i < n; ++i) {
    // t is taken before the inner loop sets this diagonal to 100, and the diagonals further down
    // stay raw until their own row, so every divisor is still a variance. With unit curvature
    // diagonals, variances 4 and 9 and a covariance of 3 give 100 * 3 / (2 * 3) = 50.
    const double t = std::sqrt(std::max(0.0, C[static_cast<std::size_t>(i) * n + i]));
    for (int j = i; j < n; ++j) {
      double& c = C[static_cast<std::size_t>(i) * n + j];
      const double d = t * std::sqrt(std::max(0.0, C[static_cast<std::size_t>(j) * n + j]));
      c = j == i ? 100.0 : (d > 0.0 ? 100.0 * c / d : 0.0);
      C[static_cast<std::size_t>(j) * n + i] = c;
    }
  }
  return C;
}

std::vector<std::string> Free_Names(int n) {
  std::vector<std::string> names;
  // Reads by position, so n must not exceed the size of the module's list; the caller clamps it to
  // Max_Free_Parameters.
  for (int j = 0; j < n; ++j) names.push_back(strings::Fit_Text(Free_Parameter_Names[j], Parameter_Name_Length));
  return names;
}

void Write_Parameter_Rows(int unit, const LSQ_Parameter_Set_Type& state) {
  int k = 0;
  const int np = std::clamp(state.n_par, 0, Max_Free_Parameters);
  for (int i = 0; i < np; ++i) {
    // Code 0 marks a parameter that was not refined. k advances only for printed rows while i + 1
    // gives the place in the model: codes 1, 0, 2 print as rows 1 and 2 with model numbers 1 and
    // 3.
    if (state.code[i] == 0) continue;
    Line(unit,
         Write_Format("(i5,a,a,i6,2f20.5)", ++k, "    ", strings::Fit_Text(state.par_name[i], Parameter_Name_Length),
                      i + 1, state.value[i], state.sigma[i]));
  }
}

constexpr std::string_view Model_Header =
    "    #   Parameter name                       No.(Model)         Final-Value   Standard Deviation";

}  // namespace

void Write_LSQ_Results(float chi2, int unit, const LSQ_Control_Type& control, std::span<const float> values,
                       std::span<const float> sigmas, std::span<const std::string> names) {
  // The shortest of the three arrays limits the listing, so a short one drops rows rather than
  // being read past its end; a negative n_free lists none.
  const int n = std::clamp(control.n_free, 0,
                           std::min({Max_Free_Parameters, static_cast<int>(values.size()),
                                     static_cast<int>(sigmas.size()), static_cast<int>(names.size())}));
  Ensure_Module_Matrix(Curvature_Matrix);
  Ensure_Module_Matrix(Correlation_Matrix);
  std::vector<double> C(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) C[static_cast<std::size_t>(i) * n + j] = 100.0 * Correlation_Matrix(i + 1, j + 1);
  const std::vector<std::string> list(names.begin(), names.begin() + n);
  Write_Correlations(unit, control, n, C, list);
  Write_Final_Head(unit, "    Parameter name     No.(LSQ)         Final-Value   Standard Deviation");
  for (int k = 0; k < n; ++k)
    Line(unit, Write_Format("(a,a,i6,2f20.5)", "    ", names[k], k + 1, values[k], sigmas[k]));
  Write_Chi2(unit, chi2);
  Line(unit, " => Well-behaved LSQ-problems give Tikhonov regularization equal to zero (convergence status above)");
  Line(unit,
       " => In ill-behaved LSQ-problems Tikhonov regularization is selected equal to 10^-6*Maximum(Singular "
       "Value) in SVDecomposition");
  // Levenberg_Marquardt_Fit scales its variances by max(chi2, 1), so the note appears only when
  // that factor changes something: a chi2 of 4 doubles the sigmas.
  if (chi2 > 1.0f) Line(unit, " => The LSQ-standard deviations have been mutiplied by SQRT(Chi2)");
}

void Write_Model_Fit_Results(float chi2, int unit, const LSQ_Control_Type& control,
                             const LSQ_Parameter_Set_Type& state) {
  // n governs the correlation block alone; the parameter rows follow the codes in state.
  const int n = std::clamp(control.n_free, 0, Max_Free_Parameters);
  Ensure_Module_Matrix(Curvature_Matrix);
  Ensure_Module_Matrix(Correlation_Matrix);
  Write_Correlations(unit, control, n, Percentages_From_Inverse(n), Free_Names(n));
  Write_Final_Head(unit, Model_Header);
  Write_Parameter_Rows(unit, state);
  Write_Chi2(unit, chi2);
}

void Write_LM_Fit_Results(float chi2, float f_lambda, int npts, std::span<const float> x, std::span<const float> yobs,
                          std::span<const float> ycalc, std::span<const float> w, int unit,
                          const LSQ_Control_Type& control, const LSQ_Parameter_Set_Type& state,
                          std::string_view fit_file) {
  // Cut to the shortest array, so the sums and the curve file cover the same points.
  const int np = std::clamp(npts, 0, static_cast<int>(std::min({x.size(), yobs.size(), ycalc.size(), w.size()})));
  // Agreement factors in double precision; the weighted ones over sum w yobs^2.
  double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
  for (int i = 0; i < np; ++i) {
    // Widening one operand makes the subtraction run in double. With unit weights, observed 10 and
    // 20 against calculated 9 and 22 give s1 = 3, s2 = 5, s3 = 30 and s4 = 500.
    const double d = static_cast<double>(yobs[i]) - ycalc[i];
    s1 += std::fabs(d);
    s2 += w[i] * d * d;
    s3 += yobs[i];
    s4 += w[i] * static_cast<double>(yobs[i]) * yobs[i];
  }
  const int n = std::clamp(control.n_free, 0, Max_Free_Parameters);
  // Those sums give Rfact = 10 and Rwfact = 10. Zero sums, as with no points, print 0 in place of
  // a division by zero.
  const double rfact = s3 != 0.0 ? 100.0 * s1 / s3 : 0.0;
  const double rwfact = s4 > 0.0 ? 100.0 * std::sqrt(s2 / s4) : 0.0;
  // This is the Rwfact that a weighted sum of squares equal to np - n would give, so Rwfact / Rex
  // is the root of s2 / (np - n). With one free parameter in the example it is about 4.47. Without
  // more points than parameters it is 0.
  const double rex = s4 > 0.0 && np > n ? 100.0 * std::sqrt((np - n) / s4) : 0.0;
  Line(unit, "");
  Line(unit, Write_Format("(a,f8.3,a,f8.3,a,f8.3)", "  Rfact= ", static_cast<float>(rfact),
                          "   Rwfact= ", static_cast<float>(rwfact), "   Rex= ", static_cast<float>(rex)));
  Line(unit, "");
  Line(unit, Write_Format("(a,f16.3)", "  Final value of Marquardt F-Lambda = ", f_lambda));
  Write_Model_Fit_Results(chi2, unit, control, state);
  // The listing is complete by now; an empty file name just leaves out the curve.
  if (fit_file.empty()) return;
  int file = 0;
  strings::Get_Free_Logical_Unit(file);
  // If no unit is free or the file does not open, the function returns without a message and only
  // the curve is lost. An existing file of that name is replaced.
  if (file < 1 ||
      system::Open_Unit(file, fit_file,
                        {.status = system::File_Status::Replace, .action = system::File_Action::Write}) != 0)
    return;
  Line(file, "!        X             Y-obs          Y-calc           Sigma");
  // The last column turns the weight back into a standard deviation, 1 / sqrt(w): a weight of 4
  // prints 0.5. A weight of zero or below prints 0, which avoids the division and the root of a
  // negative number.
  for (int i = 0; i < np; ++i)
    Line(file, Write_Format("(4f16.4)", x[i], yobs[i], ycalc[i], w[i] > 0.0f ? std::sqrt(1.0f / w[i]) : 0.0f));
  system::Close_Unit(file);
}

}  // namespace quellix::leastsquares
