// The Levenberg-Marquardt fit of a parameter set.
#include "leastsquares/lm_fits.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "leastsquares/lm_iterations.h"
#include "math/lu_decomposition.h"
#include "math/small_types.h"
#include "system/format_engine.h"

namespace quellix::leastsquares {

namespace {

// Sum of squares / max(1, m - n) in double precision, brought back to the largest single real.
float Chi2_Of(std::span<const float> fvec, int m, int n) {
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
  const int np = std::clamp(s.n_par, 0, Max_Free_Parameters);
  int n = 0;
  for (int i = 0; i < np; ++i) n = s.compact_codes ? std::max<int>(n, s.code[i]) : n + (s.code[i] != 0);
  return n;
}

}  // namespace

void LM_Der(const Model_Jacobian_Routine& model, int m, LSQ_Control_Type& control, LSQ_Parameter_Set_Type& state,
            float& chi2, bool /*flag*/, std::string& message, std::span<float> residuals) {
  const int n = control.n_free;
  control.converged = false;
  chi2 = 1.0e35f;
  message.clear();
  Clear_Error(LSQ_Error_Flag, LSQ_Error_Message);
  if (n <= 0 || n > m || control.tolerance < 0.0f || n > Max_Free_Parameters || Free_Count(state) != n) {
    message = Formatted("(a,a,i5,a,i5,a,f10.7)", {"Improper input parameters in LM-optimization (n,m,tol):",
                                                 " nb of free (refined) parameters: ", n,
                                                 ", number of observations: ", m, ", tolerance: ", control.tolerance});
    return;
  }
  const auto N = static_cast<std::size_t>(n), M = static_cast<std::size_t>(m);
  std::vector<float> x(N), x_start, start(state.value.begin(), state.value.begin() + std::clamp(state.n_par, 0, Max_Free_Parameters));
  if (Map_Free_Parameters(state, x) != n) {
    message = Formatted("(a,a,i5,a,i5,a,f10.7)", {"Improper input parameters in LM-optimization (n,m,tol):",
                                                 " nb of free (refined) parameters: ", n,
                                                 ", number of observations: ", m, ", tolerance: ", control.tolerance});
    return;
  }
  x_start = x;
  std::vector<float> fvec(M), fjac(M * N), sx(N, 0.0f);
  std::vector<int> ipvt(N);
  int iflag = 1;
  model(m, n, x, fvec, fjac, iflag);
  const float chi0 = Chi2_Of(fvec, m, n);

  int info = 0, nfev = 0, njev = 0;
  const float tol = control.tolerance;
  LM_Der_Iterate(model, m, n, x, fvec, fjac, tol, tol, 0.0f, control.max_cycles, 1, 100.0f, control.print_interval,
                 info, nfev, njev, ipvt);
  chi2 = Chi2_Of(fvec, m, n);

  if (njev > 0) {
    // J^T J = P R^T R P^T from the factorised last Jacobian.
    Curvature_Matrix.Ensure();
    Correlation_Matrix.Ensure();
    auto R = [&](int i, int j) { return i <= j ? fjac[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * M] : 0.0f; };
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) {
        float s = 0.0f;
        for (int k = 0; k <= std::min(a, b); ++k) s += R(k, a) * R(k, b);
        Curvature_Matrix(ipvt[a] + 1, ipvt[b] + 1) = s;
      }
    std::vector<float> d(N);
    for (int i = 0; i < n; ++i) {
      d[i] = Curvature_Matrix(i + 1, i + 1);
      if (d[i] <= 0.0f) d[i] = 1.0f;
    }
    Matrix<float> normal(n, n), inverse;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) normal(i, j) = Curvature_Matrix(i + 1, j + 1) / std::sqrt(d[i] * d[j]);
    for (int i = 0; i < n; ++i) normal(i, i) = 1.00001f;
    bool singular = false;
    math::Invert_Matrix_LU(normal, inverse, singular);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) Correlation_Matrix(i + 1, j + 1) = inverse(i, j);
    if (!singular) {
      for (int j = 0; j < n; ++j) sx[j] = std::sqrt(std::fabs(inverse(j, j) / d[j]));
    } else {
      Set_LSQ_Error(" Singular Matrix at the end of LM_Der for calculating std deviations ...");
      for (int j = 0; j < n; ++j)
        if (inverse(j, j) <= 0.0f) {
          info = 0;
          message = Formatted("(a,i3)", {"Final Singular Matrix!, problem with parameter #", j + 1});
          break;
        }
    }
  }
  Store_Free_Parameters(state, start, x_start, x, sx);

  const std::string head = Formatted("(a,g12.5)", {"Initial Chi2:", chi0});
  const std::string tol_e = Formatted("(e12.5)", {tol});
  switch (info) {
    case 1:
      message = head + "     Convergence reached: The relative error in the sum of squares is at most " + tol_e;
      break;
    case 2:
      message = head + "     Convergence reached: The relative error between x and the solution is at most " + tol_e;
      break;
    case 3:
      message = head +
                "     Convergence reached: The relative error in the sum of squares and the difference between x and "
                "the solution are both at most " +
                tol_e;
      break;
    case 4:
    case 8:
      message = head +
                "     Convergence reached: Residuals vector is orthogonal to the columns of the Jacobian to machine "
                "precision";
      break;
    case 5:
      message = Formatted("(a,i6)", {"Convergence NOT reached: Number of calls to model function with iflag=1 has reached ",
                                     control.max_cycles});
      break;
    case 6:
      message = "Convergence NOT reached: Provided tolerance " + tol_e +
                " is too small! No further reduction in the sum of squares is possible";
      break;
    case 7:
      message = "Convergence NOT reached: Provided tolerance " + tol_e +
                " is too small! No further improvement in the approximate solution x is possible";
      break;
    default: break;
  }
  control.converged = info == 1 || info == 2 || info == 3 || info == 4 || info == 8;
  if (!residuals.empty()) std::copy_n(fvec.begin(), std::min(residuals.size(), fvec.size()), residuals.begin());
}

}  // namespace quellix::leastsquares
