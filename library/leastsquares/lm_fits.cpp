// The Levenberg-Marquardt fit of a parameter set.
#include "leastsquares/lm_fits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "leastsquares/lm_iterations.h"
#include "math/lu_decomposition.h"
#include "math/svd.h"
#include "math/vector_matrix.h"
#include "system/units.h"
#include "math/small_types.h"
#include "system/format_engine.h"

namespace quellix::leastsquares {

namespace {

// Sum of squares / max(1, m - n) in double precision, brought back to the largest single real.
float Chi2_Of(std::span<const float> fvec, int m, int n) {
  // Squares are summed in double because a residual above about 1.8e19 would overflow a float when
  // squared. Residuals 3 and 4 with m = n = 2 give 25, the divisor being held at 1.
  double ss = 0.0;
  for (float v : fvec) ss += static_cast<double>(v) * v;
  const double chi2 = ss / std::max(1, m - n);
  return static_cast<float>(std::min(chi2, static_cast<double>(FLT_MAX)));
}

std::string Formatted(std::string_view format, std::initializer_list<system::Format_Value> values) {
  std::string text;
  system::Write_Format_Text(text, format, std::span<const system::Format_Value>(values.begin(), values.size()));
  return text;
}

// Count of free parameters the codes give (0 when a compact number is carried by no code).
int Free_Count(const LSQ_Parameter_Set_Type& s) {
  // Compact codes number the free parameters, so the highest is the count; otherwise each nonzero
  // code counts as one. Codes 1, 0, 2, 1 give 2 when compact and 3 when not.
  const int np = std::clamp(s.n_par, 0, Max_Free_Parameters);
  int n = 0;
  for (int i = 0; i < np; ++i) n = s.compact_codes ? std::max<int>(n, s.code[i]) : n + (s.code[i] != 0);
  return n;
}

std::string Improper_Input(int n, int m, float tol) {
  return Formatted("(a,a,i5,a,i5,a,f10.7)",
                   {"Improper input parameters in LM-optimization (n,m,tol):", " nb of free (refined) parameters: ", n,
                    ", number of observations: ", m, ", tolerance: ", tol});
}

// The leading n x n block of Curvature_Matrix = P R^T R P^T = J^T J from the pivoted QR factors
// of the last Jacobian (R in the upper triangle of fjac, leading dimension m).
void Store_Curvature(std::span<const float> fjac, int m, int n, std::span<const int> ipvt) {
  Ensure_Module_Matrix(Curvature_Matrix);
  Ensure_Module_Matrix(Correlation_Matrix);
  // The factors are stored by columns: with m = 5, element (1, 1) is fjac[6].
  const std::size_t M = m;
  Matrix<float> block(n, n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) block(i, j) = fjac[i + static_cast<std::size_t>(j) * M];
  const Matrix<float> R = math::Upper_Triangular_Real(block, n);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      float s = 0.0f;
      // R is zero below its diagonal, so terms past min(a, b) add nothing. ipvt[a] is the
      // zero-based parameter that factor column a stands for: with ipvt = {1, 0}, column 0 times
      // itself goes to (2, 2) of the 1-based matrix.
      for (int k = 0; k <= std::min(a, b); ++k) s += R(k, a) * R(k, b);
      Curvature_Matrix(ipvt[a] + 1, ipvt[b] + 1) = s;
    }
}

// The outcome line of an iteration's code; `head` opens the lines of convergence, and the
// drivers differ in a few blanks and words.
struct Outcome_Texts {
  const char* both =
      "     Convergence reached: The relative error in the sum of squares and the difference between x "
      "and the solution are both at most ";
  const char* orthogonal =
      "     Convergence reached: Residuals vector is orthogonal to the columns of the Jacobian to machine precision";
  const char* no_x = " is too small! No further improvement in the approximate solution x is possible";
};

// Codes 1 to 4 and 8 put head before the text; 5 to 7 report a fit that did not converge and leave
// head out. Any other code gives an empty text.
std::string Outcome_Message(int info, const std::string& head, float tol, int maxfev, const Outcome_Texts& t) {
  const std::string tol_e = Formatted("(e12.5)", {tol});
  switch (info) {
    case 1: return head + "     Convergence reached: The relative error in the sum of squares is at most " + tol_e;
    case 2: return head + "     Convergence reached: The relative error between x and the solution is at most " + tol_e;
    case 3: return head + t.both + tol_e;
    case 4:
    case 8: return head + t.orthogonal;
    case 5:
      return Formatted(
          "(a,i6)", {"Convergence NOT reached: Number of calls to model function with iflag=1 has reached ", maxfev});
    case 6:
      return "Convergence NOT reached: Provided tolerance " + tol_e +
             " is too small! No further reduction in the sum of squares is possible";
    case 7: return "Convergence NOT reached: Provided tolerance " + tol_e + t.no_x;
    default: return {};
  }
}

// Must name the same codes as the convergence texts of Outcome_Message, or the message and the
// converged flag would disagree.
bool Converged_Code(int info) { return info == 1 || info == 2 || info == 3 || info == 4 || info == 8; }

}  // namespace

// Fits the free parameters of a set with a model that also supplies the Jacobian. LM_Dif follows
// the same path: check the input, gather the free values in x, iterate, get deviations from the
// last factors, write the set back, then word the outcome. Refused input returns before the model
// is called, with chi2 left at 1.0e35.
void LM_Der(const Model_Jacobian_Routine& model, int m, LSQ_Control_Type& control, LSQ_Parameter_Set_Type& state,
            float& chi2, bool /*flag*/, std::string& message, std::span<float> residuals) {
  const int n = control.n_free;
  control.converged = false;
  chi2 = 1.0e35f;
  message.clear();
  Clear_Error(LSQ_Error_Flag, LSQ_Error_Message);
  if (n <= 0 || n > m || control.tolerance < 0.0f || n > Max_Free_Parameters || Free_Count(state) != n) {
    message = Improper_Input(n, m, control.tolerance);
    return;
  }
  const std::size_t N = n, M = m;
  std::vector<float> x(N), x_start,
      start(state.value.begin(), state.value.begin() + std::clamp(state.n_par, 0, Max_Free_Parameters));
  if (Map_Free_Parameters(state, x) != n) {
    message = Improper_Input(n, m, control.tolerance);
    return;
  }
  // The iteration overwrites x, and Store_Free_Parameters needs the old free values beside the new
  // ones.
  x_start = x;
  std::vector<float> fvec(M), fjac(M * N), sx(N, 0.0f);
  std::vector<int> ipvt(N);
  int iflag = 1;
  // Gives the Chi2 of the starting values for the outcome text, before the iteration overwrites
  // fvec.
  model(m, n, x, fvec, fjac, iflag);
  const float chi0 = Chi2_Of(fvec, m, n);

  int info = 0, nfev = 0, njev = 0;
  const float tol = control.tolerance;
  LM_Der_Iterate(model, m, n, x, fvec, fjac, tol, tol, 0.0f, control.max_cycles, 1, 100.0f, control.print_interval,
                 info, nfev, njev, ipvt);
  chi2 = Chi2_Of(fvec, m, n);

  // Without a Jacobian there are no factors to work from, and the deviations stay at 0.
  if (njev > 0) {
    Store_Curvature(fjac, m, n, ipvt);
    std::vector<float> d(N);
    for (int i = 0; i < n; ++i) {
      d[i] = Curvature_Matrix(i + 1, i + 1);
      // A parameter without effect on the residuals gives a zero diagonal; 1 takes its place so
      // that the divisions below stay finite.
      if (d[i] <= 0.0f) d[i] = 1.0f;
    }
    Matrix<float> normal(n, n), inverse;
    // Scaling brings parameters of very different size to one range before the inversion:
    // diagonals 4 and 9 with 3 beside them give 3 / 6 = 0.5.
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) normal(i, j) = Curvature_Matrix(i + 1, j + 1) / std::sqrt(d[i] * d[j]);
    // The slight excess over 1 helps the inversion when parameters are almost fully correlated.
    for (int i = 0; i < n; ++i) normal(i, i) = 1.00001f;
    bool singular = false;
    math::Invert_Matrix_LU(normal, inverse, singular);
    if (!singular) {
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) Correlation_Matrix(i + 1, j + 1) = inverse(i, j);
      // Dividing by d undoes the scaling: inverse 1.44 and d = 4 give 0.6. Chi2 does not enter
      // here, unlike in Levenberg_Marquardt_Fit.
      for (int j = 0; j < n; ++j) sx[j] = std::sqrt(std::fabs(inverse(j, j) / d[j]));
    } else {
      Set_LSQ_Error(" Singular Matrix at the end of LM_Der for calculating std deviations ...");
      Reset_Correlation_Block(n);
      for (int j = 0; j < n; ++j)
        if (inverse(j, j) <= 0.0f) {
          // Code 0 keeps this message from being replaced below and leaves converged false.
          info = 0;
          message = Formatted("(a,i3)", {"Final Singular Matrix!, problem with parameter #", j + 1});
          break;
        }
    }
  }
  // Also reached with a singular matrix, so the fitted values are stored even when the deviations
  // are 0.
  Store_Free_Parameters(state, start, x_start, x, sx);

  if (info != 0)
    message = Outcome_Message(info, Formatted("(a,g12.5)", {"Initial Chi2:", chi0}), tol, control.max_cycles, {});
  control.converged = Converged_Code(info);
  if (!residuals.empty()) std::copy_n(fvec.begin(), std::min(residuals.size(), fvec.size()), residuals.begin());
}

// The same kind of fit on a bare vector: x holds the free values and is updated in place, with no
// parameter codes involved. It inverts the unscaled curvature and turns to regularization when
// that fails.
void Levenberg_Marquardt_Fit(const Model_Jacobian_Routine& model, int m, LSQ_Control_Type& control, std::span<float> x,
                             std::span<float> sx, float& chi2, bool /*flag*/, std::string& message,
                             std::span<float> residuals) {
  const int n = control.n_free;
  control.converged = false;
  chi2 = 1.0e35f;
  message.clear();
  Clear_Error(LSQ_Error_Flag, LSQ_Error_Message);
  if (n < 1 || n > m || control.tolerance < 0.0f || n > Max_Free_Parameters || static_cast<int>(x.size()) < n ||
      static_cast<int>(sx.size()) < n) {
    message = Improper_Input(n, m, control.tolerance);
    return;
  }
  const std::size_t N = n, M = m;
  std::vector<float> fvec(M), fjac(M * N);
  std::vector<int> ipvt(N);
  int iflag = 1;
  model(m, n, x.first(N), fvec, fjac, iflag);

  int maxfev = control.max_cycles;
  // A limit below 5n is replaced and written back to control, where the caller sees it: n = 4 with
  // max_cycles = 10 becomes 500.
  if (maxfev < 5 * n) control.max_cycles = maxfev = 100 * (n + 1);
  int info = 0, nfev = 0, njev = 0;
  const float tol = control.tolerance;
  LM_Der_Iterate(model, m, n, x.first(N), fvec, fjac, tol, tol, 0.0f, maxfev, 1, 100.0f, control.print_interval, info,
                 nfev, njev, ipvt);
  chi2 = Chi2_Of(fvec, m, n);
  // Clears entries past n too, so no old deviation survives when no Jacobian was made.
  std::fill(sx.begin(), sx.end(), 0.0f);

  float tau = 0.0f;
  if (njev > 0) {
    Store_Curvature(fjac, m, n, ipvt);
    Matrix<float> c(n, n), inverse;
    // c must be refilled from Curvature_Matrix before each decomposition or inversion, since
    // SVDcmp_sp leaves its left vectors in it.
    auto load = [&]() {
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) c(i, j) = Curvature_Matrix(i + 1, j + 1);
    };
    load();
    bool singular = false;
    math::Invert_Matrix_LU(c, inverse, singular);
    if (singular) {
      // Set as the assumed result and replaced by the OK text if an attempt succeeds.
      Set_LSQ_Error(
          "Regularization (SVD,Tikhonov) of the final Curvature Matrix unsuccessfull (no standard deviations) ...");
      // Tikhonov: every singular value raised by 1e-6 of the largest, up to four times.
      std::vector<float> w(N);
      Matrix<float> v(n, n);
      for (int attempt = 0; attempt < 4 && singular; ++attempt) {
        load();
        math::SVDcmp_sp(c, w, v);
        // A largest singular value of 1000 gives a shift of 0.001. A further attempt starts from
        // the matrix already raised, so the shifts add up while tau keeps the last one.
        tau = 1.0e-6f * *std::max_element(w.begin(), w.end());
        for (float& wi : w) wi += tau;
        for (int i = 0; i < n; ++i)
          for (int j = 0; j < n; ++j) {
            float s = 0.0f;
            // Rebuilds the matrix from its factors with the raised values, so Curvature_Matrix
            // then holds the regularized matrix and no longer the plain J^T J.
            for (int k = 0; k < n; ++k) s += c(i, k) * w[k] * v(j, k);
            Curvature_Matrix(i + 1, j + 1) = s;
          }
        load();
        math::Invert_Matrix_LU(c, inverse, singular);
        if (!singular)
          Set_LSQ_Error(
              "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger Standard Deviations");
      }
    }
    if (singular) {
      // Marks the deviations as unknown; 0 would read as an exact value.
      for (int i = 0; i < n; ++i) sx[i] = 99999.9f;
      Reset_Correlation_Block(n);
    } else {
      // A Chi2 above 1 widens the deviations, one below 1 does not shrink them: inverse 0.04 gives
      // 0.3 at Chi2 = 2.25 and 0.2 at Chi2 = 0.5.
      const float scale = std::max(chi2, 1.0f);
      for (int i = 0; i < n; ++i) sx[i] = std::sqrt(std::fabs(inverse(i, i)) * scale);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          // Dividing by the root of both diagonals puts 1 on the diagonal. Where the product is
          // not positive there is no such root to divide by, and the element of the identity
          // matrix is stored.
          const float dd = inverse(i, i) * inverse(j, j);
          Correlation_Matrix(i + 1, j + 1) = dd > 0.0f ? inverse(i, j) / std::sqrt(dd) : (i == j ? 1.0f : 0.0f);
        }
    }
  }

  if (info != 0)
    message = Outcome_Message(info, Formatted("(a,g12.5)", {"Tikhonov regularization:", tau}), tol, maxfev,
                              {.no_x = " is too small! No further improvement in the approximate solution "
                                       "x seems to be possible"});
  control.converged = Converged_Code(info);
  if (!residuals.empty()) std::copy_n(fvec.begin(), std::min(residuals.size(), fvec.size()), residuals.begin());
}

namespace {

void Write_Line(int unit, std::string_view text) { system::Write_Record(unit, text); }

// Values in rows of up to 100, each as G10.3.
void Write_Value_Rows(int unit, std::span<const float> values) {
  // The format is reused until the values run out: 250 values give records of 100, 100 and 50.
  std::vector<system::Format_Value> list(values.begin(), values.end());
  std::vector<std::string> records;
  system::Write_Format_Records(records, "(100g10.3)", list);
  for (const auto& r : records) Write_Line(unit, r);
}

}  // namespace

namespace {

// The deviations s of the n free parameters from the curvature of the final Jacobian (fjac, m
// rows, columns permuted by ipvt), listed on unit when given; the correlation matrix is kept.
void Set_Deviations(const std::vector<float>& fjac, int m, int n, const std::vector<int>& ipvt, std::optional<int> unit,
                    std::vector<float>& s) {
  const std::size_t N = n, M = m;
  // Must run first: the diagonal, the scaled matrix and part of the listing are taken from the
  // Curvature_Matrix it fills.
  Store_Curvature(fjac, m, n, ipvt);
  std::vector<float> d(N);
  for (int i = 0; i < n; ++i) {
    d[i] = Curvature_Matrix(i + 1, i + 1);
    if (d[i] <= 0.0f) d[i] = 1.0f;
  }
  Matrix<float> normal(n, n), inverse;
  float top = -FLT_MAX, bottom = FLT_MAX;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // Same scaling as in LM_Der, with a larger excess on the diagonal. The diagonal takes part
      // in top and bottom, so top is at least 1.0001.
      normal(i, j) = i == j ? 1.0001f : Curvature_Matrix(i + 1, j + 1) / std::sqrt(d[i] * d[j]);
      top = std::max(top, normal(i, j));
      bottom = std::min(bottom, normal(i, j));
    }
  std::vector<float> row(N);
  // Listed before the inversion, so the input of a singular case is on record. The rows are the
  // first n of fjac, which by now holds the factors and not plain derivatives.
  if (unit) {
    Write_Line(*unit, Formatted("(a,i5,a)", {"  Output pseudo-Jacobian for ", n, " free parameters"}));
    Write_Line(*unit, "");
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) row[j] = fjac[i + static_cast<std::size_t>(j) * M];
      Write_Value_Rows(*unit, row);
    }
    Write_Line(*unit, "");
    Write_Line(*unit,
               Formatted("(a,i5,a)", {"  Diagonal of the calculated Curvature matrix for ", n, " free parameters"}));
    Write_Line(*unit, "");
    for (int i = 0; i < n; ++i) row[i] = Curvature_Matrix(i + 1, i + 1);
    Write_Value_Rows(*unit, row);
    Write_Line(*unit, Formatted("(a,g14.4)", {"  Maxvalue of Correl before inversion: ", top}));
    Write_Line(*unit, Formatted("(a,g14.4)", {"  Minvalue of Correl before inversion: ", bottom}));
  }
  bool singular = false;
  math::Invert_Matrix_LU(normal, inverse, singular);
  if (unit) {
    Write_Line(*unit, "");
    Write_Line(*unit,
               Formatted("(a,i5,a)", {"  Diagonal of the Inverse Correlation matrix for ", n, " free parameters"}));
    Write_Line(*unit, "");
    for (int i = 0; i < n; ++i) row[i] = inverse(i, i);
    Write_Value_Rows(*unit, row);
    Write_Line(*unit, "");
    Write_Line(*unit, Formatted("(a,i5,a)", {"  Variances for ", n, " free parameters"}));
    Write_Line(*unit, "");
    // The same quotient whose square root becomes s below.
    for (int i = 0; i < n; ++i) row[i] = inverse(i, i) / d[i];
    Write_Value_Rows(*unit, row);
  }
  if (!singular) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) Correlation_Matrix(i + 1, j + 1) = inverse(i, j);
    for (int i = 0; i < n; ++i) s[i] = std::sqrt(std::fabs(inverse(i, i) / d[i]));
  } else {
    // LU factors give no deviations: every sigma is marked as unknown.
    for (int i = 0; i < n; ++i) s[i] = 99999.9f;
    Reset_Correlation_Block(n);
    Set_LSQ_Error(
        " => Singular Matrix at the end of LM_Der for calculating std deviations ... provided sigmas are dubious!");
  }
}

}  // namespace

// Counterpart of LM_Der for a model that returns residuals alone, the Jacobian being built from
// differences between calls.
void LM_Dif(const Model_Residual_Routine& model, int m, LSQ_Control_Type& control, LSQ_Parameter_Set_Type& vs,
            float& chi2, std::string& message, std::span<float> residuals, std::optional<int> unit) {
  const int n = control.n_free;
  control.converged = false;
  chi2 = 1.0e35f;
  message.clear();
  Clear_Error(LSQ_Error_Flag, LSQ_Error_Message);
  if (n < 1 || n > m || control.tolerance < 0.0f || n > Max_Free_Parameters || Free_Count(vs) != n) {
    message = Improper_Input(n, m, control.tolerance);
    return;
  }
  const std::size_t N = n, M = m;
  std::vector<float> x(N), start(vs.value.begin(), vs.value.begin() + std::clamp(vs.n_par, 0, Max_Free_Parameters));
  if (Map_Free_Parameters(vs, x) != n) {
    message = Improper_Input(n, m, control.tolerance);
    return;
  }
  const std::vector<float> x_start = x;
  std::vector<float> fvec(M), fjac(M * N), s(N, 0.0f);
  std::vector<int> ipvt(N);
  int iflag = 1;
  model(m, n, x, fvec, iflag);
  const float chi2_start = Chi2_Of(fvec, m, n);

  int maxfev = control.max_cycles;
  // As in Levenberg_Marquardt_Fit but with twice the factor: n = 4 with max_cycles = 10 becomes
  // 1000.
  if (maxfev < 5 * n) control.max_cycles = maxfev = 200 * (n + 1);
  // Difference calls that returned normally: n of them make a Jacobian whose factors follow.
  int difference_calls = 0;
  const Model_Residual_Routine counted = [&](int mm, int nn, std::span<const float> p, std::span<float> f, int& flag) {
    // The flag is read before the call because the model may change it; a call that comes back
    // with a negative flag is not counted.
    const bool difference = flag == 2;
    model(mm, nn, p, f, flag);
    if (difference && flag >= 0) ++difference_calls;
  };
  int info = 0, nfev = 0;
  const float tol = control.tolerance;
  LM_Dif_Iterate(counted, m, n, x, fvec, tol, tol, 0.0f, maxfev, 0.0f, 1, 100.0f, control.print_interval, info, nfev,
                 fjac, ipvt);
  chi2 = Chi2_Of(fvec, m, n);

  // With n = 3, two difference calls mean that no Jacobian was completed, so s stays at 0 and
  // nothing is listed.
  if (difference_calls >= n) Set_Deviations(fjac, m, n, ipvt, unit, s);
  Store_Free_Parameters(vs, start, x_start, x, s);

  if (info != 0)
    message = Outcome_Message(
        info, Formatted("(a,g12.5)", {"Initial Chi2:", chi2_start}), tol, maxfev,
        {.both = "    Convergence reached: The relative error in the sum of squares and the difference between x and "
                 "the solution are both at most ",
         .orthogonal = "    Convergence reached: Residuals vector is orthogonal to the columns of the Jacobian to "
                       "machine precision"});
  control.converged = Converged_Code(info);
  if (!residuals.empty()) std::copy_n(fvec.begin(), std::min(residuals.size(), fvec.size()), residuals.begin());
}

}  // namespace quellix::leastsquares
