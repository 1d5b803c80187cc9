// Weighted Chi2, box constraints and the forward-difference Jacobian.
#include "leastsquares/lsq_utilities.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quellix::leastsquares {

float Weighted_Chi2(int n_dof, int n, std::span<const float> a, std::span<const float> w, std::span<const float> b) {
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    const float d = a[i] - b[i];
    sum += w[i] * d * d;
  }
  // n_dof is used as given and must not be zero.
  return sum / static_cast<float>(n_dof);
}

void Apply_Box_Constraints(std::span<float> x, std::span<float> sx, bool& fixed, const LSQ_Control_Type& control,
                           const LSQ_Parameter_Set_Type& state) {
  fixed = false;
  const float limit = 0.01f * control.max_drift_percent;
  const int np = std::clamp(state.n_par, 0, Max_Free_Parameters);
  const int n = static_cast<int>(std::min(x.size(), sx.size()));
  // j counts the coded parameters only and moves on whether or not one is held, which keeps x[j]
  // paired with parameter i.
  int j = 0;
  for (int i = 0; i < np; ++i) {
    if (state.code[i] == 0) continue;
    if (j >= n) break;
    // With a limit of 10 percent, a start value of -2 and x = -2.3 drift by 0.15, so x returns to
    // -2. A start value within 1e-7 of zero is not held, as the quotient would lose its meaning.
    const float v = state.value[i];
    // The drift is taken relative to |v|, so that negative parameters are held as well.
    if (std::fabs(v) > 1.0e-7f && std::fabs(x[j] - v) / std::fabs(v) > limit) {
      fixed = true;
      x[j] = v;
      sx[j] = 0.0f;
      std::string name = state.par_name[i];
      while (!name.empty() && name.back() == ' ') name.pop_back();
      Free_Parameter_Names[j] = (name + "-*").substr(0, Parameter_Name_Length);
      Current_Parameter_Values[i] = v;
      Parameter_Shifts[i] = 0.0f;
    }
    ++j;
  }
}

void Forward_Difference_Jacobian(const Model_Residual_Routine& fcn, int m, int n, std::span<float> x,
                                 std::span<const float> fvec, std::span<float> fjac, int& iflag, float epsfcn) {
  // One work vector for the program's thread: no allocation per call once it has grown.
  static thread_local std::vector<float> wa;
  if (wa.size() < static_cast<std::size_t>(m)) wa.resize(m);
  // The floor is the single-precision epsilon, whose root is about 3.45e-4. For x = 2 the step is
  // then about 6.9e-4.
  const float eps = std::sqrt(std::max(epsfcn, 1.1920929e-07f));
  const std::span<float> w(wa.data(), m);
  for (int j = 0; j < n; ++j) {
    const float temp = x[j];
    float h = eps * std::fabs(temp);
    // A zero step would make the quotient below divide by zero.
    if (h == 0.0f) h = eps;
    x[j] = temp + h;
    fcn(m, n, std::span<const float>(x.data(), n), w, iflag);
    if (iflag < 0) return;
    x[j] = temp;
    // fvec must hold the residuals at the unstepped x, since each column is a difference from it.
    for (int i = 0; i < m; ++i) fjac[i + static_cast<std::size_t>(j) * m] = (w[i] - fvec[i]) / h;
  }
}

}  // namespace quellix::leastsquares
