// The time-of-flight peak model and its residual callback.
#include "tof_peak_model.h"

#include <algorithm>
#include <cmath>

#include "peak_fit_residuals.h"
#include "profiles/tof_profiles.h"

namespace vistrell {

namespace qp = quellix::profiles;

// Computes the peak model and its derivatives point by point from one shared model object, and
// hands that calculation to the common residual routine. The evaluation of point 1 stores the
// per-peak tables and the Lorentzian switch that the later points reuse. Point 1 must therefore be
// evaluated first whenever the parameters have changed.
TOF_Fit_Model& TOF_Fit() {
  static TOF_Fit_Model model;
  return model;
}

// The division drops the remainder: with 3 background points and 2 peaks n_par is 21, and (21 - 3
// - 1) / 6 gives 2.
int TOF_Peak_Count(const LSQ_State_Vector_Type& vs, int nb) { return std::max(0, (vs.n_par - nb - 1) / 6); }

void Calc_TOF_Profile_Point(int i, float x, float& y, LSQ_State_Vector_Type& vs, bool derivatives) {
  TOF_Fit_Model& f = TOF_Fit();
  const int nb = static_cast<int>(f.bkg_x.size());
  const int np = TOF_Peak_Count(vs, nb);
  const auto V = [&](int p) { return vs.value[p]; };
  if (i == 1) {
    f.peaks.resize(np);
    // One switch serves all peaks. A code of 1 turns it on even while eta is zero, so that the eta
    // derivatives are still gathered.
    bool lorentz = std::fabs(V(5)) > 1.0e-5f || vs.code[5] == 1;
    for (int j = 0; j < np; ++j) {
      // Index of this peak's position in the 0-based arrays: with nb = 3 the second peak starts at
      // 15 and ends at 20.
      const int b = 6 + nb + 6 * j;
      const float d = f.d2tof != 0.0f ? V(b) / f.d2tof : 0.0f;
      const float d2 = d * d;
      auto& t = f.peaks[j];
      // A polynomial in d squared: coefficients 2, 3 and 1 at d = 2 give (2 * 4 + 3) * 4 + 1 = 45.
      t.variance = (V(2) * d2 + V(3)) * d2 + V(4);
      t.intensity = V(b + 1);
      const bool has = t.variance > 1.0e-4f;
      t.f4 = has ? d2 * d2 : 0.0f;
      t.f2 = has ? d2 : 0.0f;
      t.f0 = has ? 1.0f : 0.0f;
      if (std::fabs(V(b + 5)) > 1.0e-5f || vs.code[b + 5] == 1) lorentz = true;
    }
    qp::TOF_Lorentzian_Component = lorentz;
  }
  const std::size_t n_par = std::max(0, vs.n_par);
  // The peaks add to the derivatives below, so values left from the previous point must be cleared
  // first.
  if (derivatives) std::fill(vs.derivative.begin(), vs.derivative.begin() + static_cast<std::ptrdiff_t>(n_par), 0.0f);
  const peak_fit::Background_Point background = peak_fit::Interpolate_Background(f.bkg_x, vs, 6, x);
  const float back = background.value;
  float sum = 0.0f;
  for (int j = 0; j < np && j < static_cast<int>(f.peaks.size()); ++j) {
    const int b = 6 + nb + 6 * j;
    const auto& t = f.peaks[j];
    const float delta = x - V(b);
    const float alpha = V(0) + V(b + 3), beta = V(1) + V(b + 4);
    // Rates that are not positive give an infinite window and no finite profile: no contribution.
    if (!(alpha > 0.0f && beta > 0.0f)) continue;
    const float hg = 2.35482f * std::sqrt(std::fabs(t.variance + V(b + 2)));
    const float eta = V(5) + V(b + 5);
    // Points before the peak use alpha and later ones beta: alpha = 0.5 and hg = 4 reach about
    // 102. The negated test below also skips a reach that is not a number.
    const float reach = 15.0f * (1.3862944f / (delta <= 0.0f ? alpha : beta) + hg);
    if (!(std::fabs(delta) <= reach)) continue;
    float p = 0.0f;
    qp::TOF_Profile_Derivatives_Type d;
    qp::Calc_BackToBack_PV_Profile(delta, alpha, beta, hg, eta, p, derivatives ? &d : nullptr);
    if (!std::isfinite(p)) continue;
    sum += t.intensity * p;
    if (!derivatives) continue;
    const float ii = t.intensity;
    auto add = [&](int q, float v) { vs.derivative[q] += v; };
    // The rate is the sum of a common and a peak's own parameter, so both receive the same
    // derivative.
    add(0, ii * d.alpha);
    add(b + 3, ii * d.alpha);
    add(1, ii * d.beta);
    add(b + 4, ii * d.beta);
    if (qp::TOF_Lorentzian_Component) {
      add(5, ii * d.eta);
      add(b + 5, ii * d.eta);
    }
    // A zero Gaussian width has no finite derivative by the variance.
    const float d_var = std::isfinite(d.sigma) ? d.sigma : 0.0f;
    add(b + 2, ii * d_var);
    if (t.f0 != 0.0f) {
      add(2, ii * d_var * t.f4);
      add(3, ii * d_var * t.f2);
      add(4, ii * d_var * t.f0);
    }
    // delta is x minus the position, hence the minus sign.
    add(b, -ii * d.dt);
    add(b + 1, p);
  }
  y = back + sum;
  if (!derivatives) return;
  peak_fit::Add_Background_Derivatives(background, nb, 6, vs);
}

void Reset_TOF_Fit_Progress() { peak_fit::Reset_Progress(TOF_Fit()); }

void TOF_Fit_Residuals(const LSQ_State_Vector_Type& vs, int m, int n, std::span<const float> x, std::span<float> fvec,
                       std::span<float> fjac, int& iflag) {
  const auto point = [](int i, float xi, float& y, LSQ_State_Vector_Type& w, bool derivatives) {
    Calc_TOF_Profile_Point(i, xi, y, w, derivatives);
  };
  peak_fit::Fit_Residuals(TOF_Fit(), point, false, vs, m, n, x, fvec, fjac, iflag);
}

}  // namespace vistrell
