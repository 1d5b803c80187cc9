// The headless run of the constant-wavelength single-peak fit.
#include "cw_peak_fit.h"

#include <algorithm>
#include <cmath>

#include "leastsquares/lm_fits.h"
#include "system/format_engine.h"

namespace vistrell {

namespace ls = quellix::leastsquares;

namespace {

// Points strictly inside the range: sigma from the variance (or the deviation), 10 when tiny.
template <class Model>
int Fill_Points(Model& f, const quellix::patterns::Diffraction_Pattern& pattern, const CW_Fit_Request& request) {
  // The model object is shared and keeps its vectors between runs, so the old points must go
  // before new ones are appended.
  f.x.clear();
  f.y_obs.clear();
  f.sigma.clear();
  // The smallest of the three counts bounds every index below, even when the declared count
  // exceeds the arrays. Sigma may be shorter still and is checked point by point.
  const int n = std::min({pattern.n_points, static_cast<int>(pattern.x.size()), static_cast<int>(pattern.y.size())});
  for (int i = 0; i < n; ++i) {
    const float x = pattern.x[i];
    // The same strict test selects the points again when the curve is built in Fit_And_Report. The
    // two must stay identical, or fitted values would land on the wrong abscissae.
    if (!(request.x_ini < x && x < request.x_fin)) continue;
    const float v = static_cast<std::size_t>(i) < pattern.sigma.size() ? pattern.sigma[i] : 0.0f;
    const float s = pattern.sigma_is_variance ? std::sqrt(std::fabs(v)) : v;
    f.x.push_back(x);
    f.y_obs.push_back(pattern.y[i]);
    // A variance of 4 gives a deviation of 2, while a zero, negative or absent deviation becomes
    // 10, so the later division by sigma stays finite.
    f.sigma.push_back(s >= 1.0e-5f ? s : 10.0f);
  }
  f.y_calc.assign(f.x.size(), 0.0f);
  // This is the usable length of the whole pattern, not the number of points kept; the latter is
  // f.x.size().
  return n;
}

// The fit with the continue question, the outcome text, the non-finite check, the curve and
// the layout; `point` evaluates the model at point i without derivatives.
template <class Model, class Residuals, class Point>
CW_Fit_Outcome Fit_And_Report(Model& f, const quellix::patterns::Diffraction_Pattern& pattern,
                              const CW_Fit_Request& request, LSQ_State_Vector_Type& vs, int n, Residuals residuals,
                              Point point) {
  CW_Fit_Outcome out;
  ls::LSQ_Control_Type control;
  control.converged = false;
  control.corr_limit = 70;
  control.tolerance = 1.0e-5f;
  control.max_cycles = request.n_cycles;
  int n_free = 0;
  // A nonzero code marks a refined parameter, so codes must be final before this count is taken.
  for (int p = 0; p < vs.n_par; ++p)
    if (vs.code[p] != 0) ++n_free;
  control.n_free = n_free;
  const int m = static_cast<int>(f.x.size());
  if (n_free == 0) {
    out.message = No_Refined_Parameter_Message;
    return out;
  }
  // As many points as free parameters is still accepted; only fewer is refused.
  if (m == 0 || m < n_free) {
    out.message = Too_Few_Points_Message;
    return out;
  }
  auto model = [&](int mm, int nn, std::span<const float> x, std::span<float> fvec, std::span<float> fjac, int& iflag) {
    residuals(vs, mm, nn, x, fvec, fjac, iflag);
  };
  float chi2 = 0.0f;
  std::string message;
  ls::LM_Der(model, m, control, vs, chi2, true, message);
  if (!control.converged) {
    float previous = 1.0e8f;
    // The start value of 1e8 lets the first pass in. Each further run starts from the values left
    // in vs, and the loop ends on convergence, on a refusal, without a callback, or when Chi2
    // moves by no more than 1e-5. A NaN Chi2 fails the comparison and ends it too.
    while (std::fabs(previous - chi2) > control.tolerance) {
      previous = chi2;
      if (!request.ask_continue || !request.ask_continue(Continue_Question)) break;
      ls::LM_Der(model, m, control, vs, chi2, true, message);
      if (control.converged) break;
    }
  }
  out.converged = control.converged;
  out.chi2 = chi2;
  out.control = control;
  while (!message.empty() && message.back() == ' ') message.pop_back();
  out.message = message + "\n" + quellix::system::Write_Format("(A,F15.5)", std::string(" => Final   Chi2:"), chi2);
  bool finite = std::isfinite(chi2);
  // On a non-finite value the caller still gets chi2 and control, but fitted stays false and calc
  // stays empty.
  for (int p = 0; p < vs.n_par && finite; ++p) finite = std::isfinite(vs.value[p]);
  if (!finite) {
    out.message = NaN_Message;
    return out;
  }
  // Points are numbered from 1 and must be taken in ascending order: for the constant-wavelength
  // model, point 1 rebuilds the peak tables from the final parameters.
  for (int i = 1; i <= m; ++i) point(i, f.x[i - 1], f.y_calc[i - 1]);
  out.calc.resize(n);
  // k counts only points inside the range, so it advances in step with the order in which
  // Fill_Points stored them.
  for (int i = 0, k = 0; i < n; ++i) {
    const float x = pattern.x[i];
    out.calc[i] = request.x_ini < x && x < request.x_fin ? f.y_calc[k++] : pattern.y[i];
  }
  float ymax = -3.0e38f, ymin = 3.0e38f;
  for (int i = 0; i < m; ++i) {
    ymax = std::max({ymax, f.y_obs[i], f.y_calc[i]});
    ymin = std::min({ymin, f.y_obs[i], f.y_calc[i]});
  }
  // A flat result still gets a y range.
  const float r = ymax > ymin ? ymax - ymin : 1.0f;
  // With data and curve spanning 0 to 100, r is 100 and d is 14: the difference base lies at -14
  // and the y limits are -30 and 105.
  const float d = 0.14f * r;
  out.difference_base = ymin - d;
  out.y_low = ymin - 0.3f * r;
  out.y_high = ymax + 0.05f * r;
  out.mark_low = d - 10.0f * d / 28.0f;
  out.mark_high = d - 17.0f * d / 28.0f;
  out.fitted = true;
  return out;
}

}  // namespace

CW_Fit_Outcome Run_CW_Fit(const quellix::patterns::Diffraction_Pattern& pattern, const CW_Fit_Request& request,
                          LSQ_State_Vector_Type& vs) {
  CW_Fit_Model& f = CW_Fit();
  // Background abscissae: the range's ends at both extremes.
  f.bkg_x = request.bkg_x;
  // The model takes its number of background points from this vector, so the parameter layout in
  // vs must count the two ends even if the request gave fewer.
  if (f.bkg_x.size() < 2) f.bkg_x.resize(2);
  f.bkg_x.front() = request.x_ini;
  f.bkg_x.back() = request.x_fin;
  f.lambda_ratio = request.lambda1 != 0.0f ? request.lambda2 / request.lambda1 : 1.0f;
  f.doublet = std::fabs(request.lambda2 - request.lambda1) >= 1.0e-6f;
  // With one wavelength the ratio is fixed at 0, which leaves the whole intensity to the first
  // component. This must precede the count of free parameters.
  if (!f.doublet) {
    vs.code[0] = 0;
    vs.value[0] = 0.0f;
  }
  // The asymmetry flags come from the starting values and hold for the whole fit. This sum is
  // taken before a tiny D_L is set to 0 below.
  f.asymmetry = vs.value[1] + vs.value[2] >= 1.0e-5f;
  f.single_parameter = vs.value[2] <= 1.0e-5f;
  if (f.single_parameter) vs.value[2] = 0.0f;
  const int n = Fill_Points(f, pattern, request);
  // Sized after Fill_Points, because only then is the number of fit points known.
  f.background.assign(f.x.size(), 0.0f);
  Reset_CW_Fit_Progress();
  return Fit_And_Report(f, pattern, request, vs, n, CW_Fit_Residuals,
                        [&](int i, float x, float& y) { Calc_CW_Profile_Point(i, x, y, vs); });
}

CW_Fit_Outcome Run_TOF_Fit(const quellix::patterns::Diffraction_Pattern& pattern, const CW_Fit_Request& request,
                           LSQ_State_Vector_Type& vs) {
  TOF_Fit_Model& f = TOF_Fit();
  // Only the background and the points are set here; other settings of the time-of-flight model
  // stay as the caller left them.
  f.bkg_x = request.bkg_x;
  if (f.bkg_x.size() < 2) f.bkg_x.resize(2);
  f.bkg_x.front() = request.x_ini;
  f.bkg_x.back() = request.x_fin;
  const int n = Fill_Points(f, pattern, request);
  Reset_TOF_Fit_Progress();
  return Fit_And_Report(f, pattern, request, vs, n, TOF_Fit_Residuals,
                        [&](int i, float x, float& y) { Calc_TOF_Profile_Point(i, x, y, vs); });
}

}  // namespace vistrell
