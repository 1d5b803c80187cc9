// What the constant-wavelength and time-of-flight single-peak models share: the piecewise
// linear background between the chosen points, the callback's private copy of the state, and
// the residual callback of the Levenberg-Marquardt fit with its progress report.
#pragma once

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "cw_peak_model.h"
#include "messages/message_boxes.h"
#include "system/format_engine.h"

namespace vistrell::peak_fit {

// The background at x: the first interval [x_k, x_k+1] holding x, else the whole range with the
// first two values; `first` is the 0-based parameter of the first background value. `interval`
// (0-based) and `fraction` give the derivatives: 1 - fraction and fraction for values k, k + 1.
struct Background_Point {
  float value = 0.0f, fraction = 0.0f;
  int interval = 0;
};

inline Background_Point Interpolate_Background(const std::vector<float>& bkg_x, const LSQ_State_Vector_Type& vs,
                                               int first, float x) {
  Background_Point b;
  const int nb = static_cast<int>(bkg_x.size());
  bool found = false;
  for (int q = 0; q + 1 < nb; ++q)
    if (bkg_x[q] <= x && x <= bkg_x[q + 1]) {
      b.interval = q;
      found = true;
      break;
    }
  if (nb >= 2) {
    const int k = b.interval;
    const float x1 = bkg_x[k];
    const float x2 = found ? bkg_x[k + 1] : bkg_x.back();
    const float v1 = vs.value[first + k], v2 = vs.value[first + k + 1];
    b.fraction = x2 != x1 ? (x - x1) / (x2 - x1) : 0.0f;
    b.value = v1 + (v2 - v1) * b.fraction;
  } else if (nb == 1) {
    b.value = vs.value[first];
  }
  return b;
}

// Adds the background's derivatives to the state's (nb background values from `first`).
inline void Add_Background_Derivatives(const Background_Point& b, int nb, int first, LSQ_State_Vector_Type& vs) {
  if (nb >= 2) {
    vs.derivative[first + b.interval] += 1.0f - b.fraction;
    vs.derivative[first + b.interval + 1] += b.fraction;
  } else if (nb == 1) {
    vs.derivative[first] += 1.0f;
  }
}

// The callback of LM_Der for a model record (x, y_obs, sigma, y_calc, work, lowest_chi2,
// improvements, jacobians, progress_lines) and its point routine point(i, x, y, state,
// derivatives): iflag 1 weighted residuals (yobs - ycalc)/sigma, reporting each Chi2 that is
// not worse than the lowest so far (also on standard output with `echo`); iflag 2 the Jacobian
// -d/sigma over the free parameters. The private copy keeps its storage from call to call.
template <class Model, class Point>
void Fit_Residuals(Model& f, Point point, bool echo, const LSQ_State_Vector_Type& vs, int m, int n,
                   std::span<const float> x, std::span<float> fvec, std::span<float> fjac, int& iflag) {
  LSQ_State_Vector_Type& w = f.work;
  w.n_par = vs.n_par;
  w.compact_codes = vs.compact_codes;
  const std::size_t n_par = std::max(0, vs.n_par);
  std::copy(vs.value.begin(), vs.value.begin() + static_cast<std::ptrdiff_t>(n_par), w.value.begin());
  std::copy(vs.code.begin(), vs.code.begin() + static_cast<std::ptrdiff_t>(n_par), w.code.begin());
  for (std::size_t p = 0, q = 0; p < n_par && q < x.size(); ++p)
    if (w.code[p] != 0) w.value[p] = x[q++];
  if (f.y_calc.size() < static_cast<std::size_t>(m)) f.y_calc.resize(m);
  if (iflag == 1) {
    double chi2 = 0.0;
    for (int i = 1; i <= m; ++i) {
      const std::size_t k = i - 1;
      point(i, f.x[k], f.y_calc[k], w, false);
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
      if (echo) std::puts(line.c_str());
      quellix::messages::Append_Info_Window(line);
      f.progress_lines.push_back(line);
      f.lowest_chi2 = reduced;
    }
  } else if (iflag == 2) {
    for (int i = 1; i <= m; ++i) {
      const std::size_t k = i - 1;
      point(i, f.x[k], f.y_calc[k], w, true);
      for (std::size_t p = 0, q = 0; p < n_par && static_cast<int>(q) < n; ++p)
        if (w.code[p] != 0) fjac[k + q++ * static_cast<std::size_t>(m)] = -w.derivative[p] / f.sigma[k];
    }
    ++f.jacobians;
  }
}

// Starts a fit's progress report afresh: lowest Chi2 1e30, counters 0, no lines.
template <class Model>
void Reset_Progress(Model& f) {
  f.lowest_chi2 = 1.0e30f;
  f.improvements = f.jacobians = 0;
  f.progress_lines.clear();
}

}  // namespace vistrell::peak_fit
