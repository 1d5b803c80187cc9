// Calculated pattern, backgrounds and residuals.
#include "pattern_residuals.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "closing_outputs.h"
#include "engine_state.h"
#include "experimental_section.h"
#include "layer_stack_model.h"
#include "system/one_based.h"

namespace stavel {

namespace {
// Turns the engine's broadened spectrum into calculated intensities on the observed points and
// compares them with the measurement. Calc_Pattern_And_Residuals scales the spectrum, adds the
// backgrounds in turn, works out the phase shares and then forms the weighted residuals, so the
// residuals see every contribution. The spectrum and the background table count points from 1, the
// pattern arrays and fvec from 0. Excluded regions include both of their limits and affect only
// the residuals, not the calculated curve or the shares.
bool Excluded(float x) {
  for (int k = 1; k <= Experimental.n_excl && k <= Experimental.excl_low.Last(); ++k)
    if (Experimental.excl_low[k] <= x && x <= Experimental.excl_high[k]) return true;
  return false;
}

// Chebyshev polynomials T0..T(n-1) at t summed with the coefficients (1-based), by recurrence.
float Chebyshev_Sum(float t, int n) {
  double sum = 0.0, t_prev = 1.0, t_cur = t;
  for (int k = 1; k <= n; ++k) {
    double tk;
    if (k == 1) tk = 1.0;
    else if (k == 2) tk = t;
    else {
      // The recurrence starts from T0 = 1 and T1 = t. At t = 0.5 it gives T2 = 2 * 0.5 * 0.5 - 1 =
      // -0.5.
      tk = 2.0 * t * t_cur - t_prev;
      t_prev = t_cur;
      t_cur = tk;
    }
    sum += Model.cheb_coeff[k] * tk;
  }
  return static_cast<float>(sum);
}

float Chebyshev_Abscissa(float x, float x_first, float x_last) {
  const float span = x_last - x_first;
  if (span == 0.0f) return 0.0f;
  const float t = 2.0f * (x - 0.5f * (x_first + x_last)) / span;
  return std::clamp(t, -1.0f, 1.0f);
}
}  // namespace

void Calc_Chebyshev_Background(std::span<float> background) {
  std::fill(background.begin(), background.end(), 0.0f);
  const Diffraction_Pattern& p = Observed.exp_pattern;
  const int n = std::min<int>(p.n_points, static_cast<int>(background.size()));
  if (n < 1) return;
  const int nc = std::clamp(Model.n_cheb, 0, Max_Chebyshev);
  for (int i = 0; i < n; ++i) background[i] = Chebyshev_Sum(Chebyshev_Abscissa(p.x[i], p.x[0], p.x[n - 1]), nc);
}

void Calc_Pattern_And_Residuals(Diffraction_Pattern& pattern, std::span<float> fvec, float& chi2, float& r_factor) {
  const int n = std::min<int>({pattern.n_points, static_cast<int>(pattern.x.size()), Max_Spectrum});
  pattern.scale_factor = Model.ScaleF;
  const double scale = Model.ScaleF;
  const quellix::Slot_Vector<double>& spec = Eng.brd_spectrum;
  const bool streak = Experimental.exp_streak;
  double main = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double v = spec[i];
    // Adding 20 puts the floor at zero: an intensity of 1e-3 gives 17 before scaling.
    if (streak) {
      // The logarithm of an intensity at or below 1e-20 counts as that of 1e-20.
      pattern.calc[i - 1] = static_cast<float>(scale * (std::log10(std::max(v, 1.0e-20)) + 20.0));
    } else {
      const float bgr = i - 1 < static_cast<int>(pattern.background.size()) ? pattern.background[i - 1] : 0.0f;
      pattern.calc[i - 1] = static_cast<float>(scale * v + bgr);
    }
    main += v;
  }
  main *= scale;
  if (Model.bgr_cheb && n >= 1) {
    const int nc = std::clamp(Model.n_cheb, 0, Max_Chebyshev);
    for (int i = 0; i < n; ++i)
      pattern.calc[i] += Chebyshev_Sum(Chebyshev_Abscissa(pattern.x[i], pattern.x[0], pattern.x[n - 1]), nc);
  }
  const int n_patt = std::min({Model.n_bgr_patt, Max_Background_Patterns, Observed.bgr_int.n2});
  float parts = 0.0f;
  quellix::Slots<float, Max_Background_Patterns> part{};
  for (int b = 1; b <= n_patt; ++b) {
    float sum = 0.0f;
    const int np = std::min(n, Observed.bgr_int.n1);
    for (int i = 1; i <= np; ++i) sum += Observed.bgr_int(i, b);
    part[b] = sum * Model.bgr_scale[b];
    parts += part[b];
    for (int i = 1; i <= np; ++i) pattern.calc[i - 1] += Model.bgr_scale[b] * Observed.bgr_int(i, b);
  }
  const float total = static_cast<float>(main) + parts;
  // With 300 from the main phase and 100 from one background pattern the shares are 75 and 25
  // percent. A zero total leaves the earlier shares in place.
  if (total != 0.0f) {
    Shares.main_phase_pct = 100.0f * static_cast<float>(main) / total;
    for (int b = 1; b <= n_patt; ++b) Shares.phase_pct[b] = 100.0f * part[b] / total;
  }
  float chi = 0.0f, a = 0.0f, s = 0.0f;
  int used = 0;
  for (int i = 0; i < n && i < static_cast<int>(fvec.size()); ++i) {
    // Skipped points leave their fvec entry as the caller set it.
    if (Excluded(pattern.x[i])) continue;
    float variance = i < static_cast<int>(pattern.sigma.size()) ? pattern.sigma[i] : 0.0f;
    if (!pattern.sigma_is_variance) variance *= variance;
    // The negated test also catches a NaN. For y = 400 without a sigma the variance is 400 and the
    // weight 0.05, so a calculated 380 gives a residual of 1.
    if (!(variance > 0.0f)) variance = std::max(std::fabs(pattern.y[i]), 1.0f);
    const float w = 1.0f / std::sqrt(variance);
    const float d = pattern.y[i] - pattern.calc[i];
    fvec[i] = d * w;
    chi += (d * w) * (d * w);
    a += std::fabs(d);
    s += pattern.y[i];
    ++used;
  }
  r_factor = s != 0.0f ? 100.0f * a / s : 0.0f;
  chi2 = chi / static_cast<float>(std::max(1, used - Codes.n_par));
}

}  // namespace stavel
