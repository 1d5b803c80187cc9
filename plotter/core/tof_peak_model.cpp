// The time-of-flight peak model and its residual callback.
#include "tof_peak_model.h"

#include <algorithm>
#include <cmath>

#include "messages/message_boxes.h"
#include "profiles/tof_profiles.h"
#include "system/format_engine.h"

namespace vistrell {

namespace qp = quellix::profiles;

TOF_Fit_Model& TOF_Fit() {
  static TOF_Fit_Model model;
  return model;
}

int TOF_Peak_Count(const LSQ_State_Vector_Type& vs, int nb) { return std::max(0, (vs.n_par - nb - 1) / 6); }

void Calc_TOF_Profile_Point(int i, float x, float& y, LSQ_State_Vector_Type& vs, bool derivatives) {
  TOF_Fit_Model& f = TOF_Fit();
  const int nb = static_cast<int>(f.bkg_x.size());
  const int np = TOF_Peak_Count(vs, nb);
  const auto V = [&](int p) { return vs.value[static_cast<std::size_t>(p)]; };
  if (i == 1) {
    f.peaks.resize(static_cast<std::size_t>(np));
    bool lorentz = std::fabs(V(5)) > 1.0e-5f || vs.code[5] == 1;
    for (int j = 0; j < np; ++j) {
      const int b = 6 + nb + 6 * j;
      const float d = f.d2tof != 0.0f ? V(b) / f.d2tof : 0.0f;
      const float d2 = d * d;
      auto& t = f.peaks[static_cast<std::size_t>(j)];
      t.variance = (V(2) * d2 + V(3)) * d2 + V(4);
      t.intensity = V(b + 1);
      const bool has = t.variance > 1.0e-4f;
      t.f4 = has ? d2 * d2 : 0.0f;
      t.f2 = has ? d2 : 0.0f;
      t.f0 = has ? 1.0f : 0.0f;
      if (std::fabs(V(b + 5)) > 1.0e-5f || vs.code[static_cast<std::size_t>(b + 5)] == 1) lorentz = true;
    }
    qp::TOF_Lorentzian_Component = lorentz;
  }
  const std::size_t n_par = static_cast<std::size_t>(std::max(0, vs.n_par));
  if (derivatives) std::fill(vs.derivative.begin(), vs.derivative.begin() + static_cast<std::ptrdiff_t>(n_par), 0.0f);
  float back = 0.0f, a = 0.0f;
  int k = 0;
  bool found = false;
  for (int q = 0; q + 1 < nb; ++q)
    if (f.bkg_x[static_cast<std::size_t>(q)] <= x && x <= f.bkg_x[static_cast<std::size_t>(q + 1)]) {
      k = q;
      found = true;
      break;
    }
  if (nb >= 2) {
    const float x1 = f.bkg_x[static_cast<std::size_t>(k)];
    const float x2 = found ? f.bkg_x[static_cast<std::size_t>(k + 1)] : f.bkg_x.back();
    a = x2 != x1 ? (x - x1) / (x2 - x1) : 0.0f;
    back = V(6 + k) + (V(7 + k) - V(6 + k)) * a;
  } else if (nb == 1) {
    back = V(6);
  }
  float sum = 0.0f;
  for (int j = 0; j < np && j < static_cast<int>(f.peaks.size()); ++j) {
    const int b = 6 + nb + 6 * j;
    const auto& t = f.peaks[static_cast<std::size_t>(j)];
    const float delta = x - V(b);
    const float alpha = V(0) + V(b + 3), beta = V(1) + V(b + 4);
    // Rates that are not positive give an infinite window and no finite profile: no contribution.
    if (!(alpha > 0.0f && beta > 0.0f)) continue;
    const float hg = 2.35482f * std::sqrt(std::fabs(t.variance + V(b + 2)));
    const float eta = V(5) + V(b + 5);
    const float reach = 15.0f * (1.3862944f / (delta <= 0.0f ? alpha : beta) + hg);
    if (!(std::fabs(delta) <= reach)) continue;
    float p = 0.0f;
    qp::TOF_Profile_Derivatives_Type d;
    qp::Calc_BackToBack_PV_Profile(delta, alpha, beta, hg, eta, p, derivatives ? &d : nullptr);
    if (!std::isfinite(p)) continue;
    sum += t.intensity * p;
    if (!derivatives) continue;
    const float ii = t.intensity;
    auto add = [&](int q, float v) { vs.derivative[static_cast<std::size_t>(q)] += v; };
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
    add(b, -ii * d.dt);
    add(b + 1, p);
  }
  y = back + sum;
  if (!derivatives) return;
  if (nb >= 2) {
    vs.derivative[static_cast<std::size_t>(6 + k)] += 1.0f - a;
    vs.derivative[static_cast<std::size_t>(7 + k)] += a;
  } else if (nb == 1) {
    vs.derivative[6] += 1.0f;
  }
}

void Reset_TOF_Fit_Progress() {
  TOF_Fit_Model& f = TOF_Fit();
  f.lowest_chi2 = 1.0e30f;
  f.improvements = f.jacobians = 0;
  f.progress_lines.clear();
}

void TOF_Fit_Residuals(const LSQ_State_Vector_Type& vs, int m, int n, std::span<const float> x, std::span<float> fvec,
                       std::span<float> fjac, int& iflag) {
  TOF_Fit_Model& f = TOF_Fit();
  LSQ_State_Vector_Type& w = f.work;
  w.n_par = vs.n_par;
  w.compact_codes = vs.compact_codes;
  const std::size_t n_par = static_cast<std::size_t>(std::max(0, vs.n_par));
  std::copy(vs.value.begin(), vs.value.begin() + static_cast<std::ptrdiff_t>(n_par), w.value.begin());
  std::copy(vs.code.begin(), vs.code.begin() + static_cast<std::ptrdiff_t>(n_par), w.code.begin());
  for (std::size_t p = 0, q = 0; p < n_par && q < x.size(); ++p)
    if (w.code[p] != 0) w.value[p] = x[q++];
  if (f.y_calc.size() < static_cast<std::size_t>(m)) f.y_calc.resize(static_cast<std::size_t>(m));
  if (iflag == 1) {
    double chi2 = 0.0;
    for (int i = 1; i <= m; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      Calc_TOF_Profile_Point(i, f.x[k], f.y_calc[k], w, false);
      fvec[k] = (f.y_obs[k] - f.y_calc[k]) / f.sigma[k];
      chi2 += static_cast<double>(fvec[k]) * fvec[k];
    }
    const float reduced = static_cast<float>(chi2 / std::max(1, m - n));
    if (!(reduced > f.lowest_chi2)) {
      ++f.improvements;
      std::string line = quellix::system::Write_Format("(A,I6,A,F16.6)", std::string(" => Iteration number: "),
                                                       f.improvements, std::string("  Chi2="), reduced);
      if (line.size() > 132) line.resize(132);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      quellix::messages::Append_Info_Window(line);
      f.progress_lines.push_back(line);
      f.lowest_chi2 = reduced;
    }
  } else if (iflag == 2) {
    for (int i = 1; i <= m; ++i) {
      const std::size_t k = static_cast<std::size_t>(i - 1);
      Calc_TOF_Profile_Point(i, f.x[k], f.y_calc[k], w, true);
      for (std::size_t p = 0, q = 0; p < n_par && static_cast<int>(q) < n; ++p)
        if (w.code[p] != 0) fjac[k + q++ * static_cast<std::size_t>(m)] = -w.derivative[p] / f.sigma[k];
    }
    ++f.jacobians;
  }
}

}  // namespace vistrell
