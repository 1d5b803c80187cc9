// Model evaluation for the least-squares fit.
#include "model_evaluation.h"

#include <algorithm>
#include <cmath>

#include "calculation_section.h"
#include "engine_routines.h"
#include "engine_state.h"
#include "experimental_section.h"
#include "layer_probabilities.h"
#include "layer_stack_model.h"
#include "math/splines.h"
#include "model_checks.h"
#include "observed_data.h"
#include "parameter_lists.h"
#include "pattern_residuals.h"
#include "powder_spectrum.h"
#include "streak_scans.h"
#include "system/format_engine.h"

namespace stavel {

Fit_State Fit;

void Reset_Fit_State() { Fit = Fit_State(); }

namespace {
using quellix::system::Write_Format;

// The engine steps the refined quantities need, then the spectrum.
bool Run_Engine_Chain() {
  const bool first = Eng.n_calls == 0;
  bool ok = true;
  if (first || Eng.ref_alpha) ok = GET_G();
  if (ok && Eng.random_seq && (first || Eng.ref_alpha || Eng.ref_num)) ok = GETLAY();
  if (!ok) return false;
  if (first || Eng.ref_cell) Set_Reciprocal_Metrics();
  if (first) Set_Layer_Pair_Factors();
  if (first || Eng.ref_alpha || Eng.ref_cell || Eng.ref_trans || Eng.ref_num || Eng.ref_biso || Eng.ref_width) {
    OPTIMZ(Fit.input_file, ok);
    if (!ok) return false;
  }
  if (Experimental.exp_streak) {
    // The streak tables do not change during the fit: copied once, not at every evaluation.
    static Streak_Set s;
    if (first || s.n_streaks != Run.n_streaks) {
      s.n_streaks = Run.n_streaks;
      s.h = Run.h_streak, s.k = Run.k_streak, s.npts = Run.streak_npts;
      s.l0 = Run.l0_streak, s.l1 = Run.l1_streak, s.dl = Run.dl_streak;
      s.adapt_quad = Run.adapt_quad;
      s.unbroaden = Run.unbroaden;
    }
    Calc_Streak_Intensity(s, ok);
  } else {
    GOSPEC(Fit.input_file, "", ok);
    if (ok && Fit.broad_type > 0 && Eng.broad_type == 0) {
      // Widths without a real profile at this point: the phase contributes nothing, so the fit
      // steps back from the point instead of comparing an unbroadened spectrum.
      std::fill(Eng.brd_spectrum.begin(), Eng.brd_spectrum.begin() + Eng.n_points + 1, 0.0);
    } else if (ok && Eng.broad_type == 0) {
      // Without a profile the spectrum itself is the pattern.
      std::copy(Eng.spectrum.begin(), Eng.spectrum.begin() + Eng.n_points + 1, Eng.brd_spectrum.begin());
    }
  }
  return ok;
}

void Warn_Missing_Layers() {
  for (int l = 1; l <= Eng.n_layers; ++l)
    if (Eng.layer_prob[l] < 1.0e-6)
      Screen_Format("(a,i2,a)", " => WARNING: Layer ", l, " does not occur in any significant quantity.");
}

void Listing_Line(const std::string& line) {
  if (Fit.listing && *Fit.listing) *Fit.listing << line << '\n';
}

void Write_Improvement() {
  const std::string rule = " " + std::string(96, '-');
  Listing_Line(rule);
  Listing_Line("              Parameter Name           New_Value     Old_Value    Multiplier         Shift ParNum");
  Listing_Line(rule);
  for (int c = 1; c <= Model.n_occ; ++c) {
    std::string name = "):  " + Model.occ_name[c];
    name.resize(24, ' ');
    const int p = Model.occ_code[c];
    const std::string line = Write_Format("(a,i3,a,4f14.5,i5)", " State(", c, name, Fit.new_val[c], Model.occ_val[c],
                                          Model.occ_mult_eng[c], Fit.shift[p], p);
    Listing_Line(line);
    if (Fit.nprint < 0) Screen_Line(line);
  }
  const std::string line = Write_Format("(a,i4,2(a,f12.5))", " => Iteration ", Fit.n_improved,
                                        "   R-Factor = ", Fit.r_factor, "   Chi2 = ", Fit.chi2_cur);
  Screen_Line(line);
  Listing_Line(line);
}

// Steps 4 to 8 of an evaluation on new_val: values in, chain, resampling, residuals.
bool Evaluate(std::span<float> fvec, bool warn) {
  // Illegal profile widths at one trial point drop the broadening of that point only.
  if (Fit.broad_type >= 0) Eng.broad_type = Fit.broad_type;
  Apply_Parameter_Values(Fit.new_val);
  const bool ok = Run_Engine_Chain();
  if (ok && Average.aberrations) Resample_With_Aberrations();
  if (warn) Warn_Missing_Layers();
  if (ok) {
    Calc_Pattern_And_Residuals(Observed.exp_pattern, fvec, Fit.chi2_cur, Fit.r_factor);
  } else {
    Screen_Line(" => Error calculating spectrum, please check the input parameters");
    Fit.engine_failed = true;
  }
  return ok;
}
}  // namespace

void Resample_With_Aberrations() {
  const int n = Eng.n_points;
  if (n < 1) return;
  Fit.t.resize(n), Fit.y.resize(n), Fit.y2.resize(n);
  for (int j = 1; j <= n; ++j) {
    Fit.t[j - 1] = Run.th2_min_deg + static_cast<float>(j - 1) * Run.d_theta_deg;
    Fit.y[j - 1] = static_cast<float>(Eng.brd_spectrum[j]);
  }
  quellix::math::Setup_Spline(Fit.t, Fit.y, n, 1.0e35f, 1.0e35f, Fit.y2);
  const Diffraction_Pattern& p = Observed.exp_pattern;
  const int m = std::min(p.n_points, Max_Spectrum);
  const double d2r = Eng.deg2rad;
  const double t0 = Run.th2_min_deg, h = Run.d_theta_deg;
  for (int i = 1; i <= m; ++i) {
    const double tt = p.x[i - 1];
    const double shifted =
        tt - Model.zero_shift - Model.sycos * std::cos(0.5 * tt * d2r) - Model.sysin * std::sin(tt * d2r);
    if (n < 2 || !(h > 0.0)) {
      Eng.brd_spectrum[i] = Fit.y[0];
      continue;
    }
    // The spline's cubic on the even grid, evaluated in double precision: a shift far below the
    // single-precision spacing of the angles (a difference step of the fit) still moves the value.
    const double u = (shifted - t0) / h;
    const int j = static_cast<int>(std::clamp(std::floor(u), 0.0, static_cast<double>(n - 2)));
    const double b = u - j, a = 1.0 - b;
    Eng.brd_spectrum[i] =
        a * Fit.y[j] + b * Fit.y[j + 1] + ((a * a * a - a) * Fit.y2[j] + (b * b * b - b) * Fit.y2[j + 1]) * h * h / 6.0;
  }
}

bool Check_Observed_Grid() {
  if (Experimental.exp_streak || Average.aberrations) return true;
  const Diffraction_Pattern& p = Observed.exp_pattern;
  bool same = p.n_points == Eng.n_points && Run.d_theta_deg > 0.0f;
  const float tol = 0.01f * Run.d_theta_deg;
  for (int i = 1; same && i <= p.n_points; ++i)
    same = std::fabs(p.x[i - 1] - (Run.th2_min_deg + static_cast<float>(i - 1) * Run.d_theta_deg)) <= tol;
  if (!same) {
    Screen_Format("(a,i7,a,3f10.4)", " => ERROR: the observed pattern (", p.n_points,
                  " points) is not on the calculated 2theta grid (start, step, end):", Run.th2_min_deg, Run.d_theta_deg,
                  Run.th2_max_deg);
    Screen_Line("    give the observed pattern's own range and step, or none, in the POWDER line");
  }
  return same;
}

void Evaluate_Model_Pattern(const quellix::Slot_Vector<float>& values, bool& ok) {
  for (int c = 1; c <= Model.n_occ && c <= values.Last(); ++c) Fit.new_val[c] = values[c];
  std::vector<float> fvec(std::max(Observed.exp_pattern.n_points, 1), 0.0f);
  ok = Evaluate(fvec, false);
}

void LM_Model_Function(int, int n, std::span<const float> x, std::span<float> fvec, int& iflag) {
  const int np = std::min(n, Fit.x_prev.Last());
  for (int k = 1; k <= np; ++k) Fit.shift[k] = x[k - 1] - Fit.x_prev[k];
  auto new_values = [] {
    for (int c = 1; c <= Model.n_occ; ++c) {
      const int p = Model.occ_code[c];
      Fit.new_val[c] =
          Model.occ_val[c] + Model.occ_mult_eng[c] * (p >= 1 && p <= Fit.shift.Last() ? Fit.shift[p] : 0.0f);
    }
  };
  if (iflag == 1) {
    std::fill(fvec.begin(), fvec.end(), 0.0f);
    new_values();
    for (int k = 1; k <= np; ++k) Fit.x_prev[k] = Model.par_val[k] = x[k - 1];
    const bool ok = Evaluate(fvec, true);
    ++Eng.n_calls;
    if (ok && Fit.chi2_cur < Fit.best_chi2) {
      ++Fit.n_improved;
      Fit.best_chi2 = Fit.chi2_cur;
      Write_Improvement();
    }
    for (int c = 1; c <= Model.n_occ; ++c) Model.occ_val[c] = Fit.new_val[c];
    if (!ok) iflag = -1;
  } else if (iflag == 2) {
    new_values();
    if (!Evaluate(fvec, false)) iflag = -1;
  } else if (iflag == 0) {
    Screen_Format("(a,i4,a,f14.4)", " => Iteration ", Fit.n_improved, "   Chi2 = ", Fit.chi2_cur);
    for (int c = 1; c <= Model.n_occ; ++c) {
      std::string name = "  ->  " + Model.occ_name[c];
      name.resize(26, ' ');
      Screen_Format("(a,f14.5)", name, Fit.new_val[c]);
    }
  }
}

}  // namespace stavel
