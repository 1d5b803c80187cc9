// The Marquardt fits over arrays and over a record of observations, their step and listings.
#include "leastsquares/marquardt_fits.h"

#include <algorithm>
#include <cmath>

#include "leastsquares/lsq_listings.h"
#include "math/lu_decomposition.h"
#include "math/small_types.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::leastsquares {

namespace {

using system::Write_Format;

// Progress lines go to this unit when the caller passes no message lines.
constexpr int Screen_Unit = 6;

void Line(int unit, std::string_view text) { system::Write_Record(unit, text); }

// The fit's own working vectors: free values and their sigmas.
std::vector<float> Free_Values(Max_Free_Parameters, 0.0f), Free_Sigmas(Max_Free_Parameters, 0.0f);
// The working copy of the parameter set handed to the model by the step over records.
LSQ_Parameter_Set_Type Working_Set;

// Model parameter number (0-based) of each free parameter, in order of increasing number.
std::vector<int> Free_Index(const LSQ_Parameter_Set_Type& state) {
  // Any non-zero code counts as a free parameter of its own, whatever its number, and
  // compact_codes is not consulted. Codes 5, 0, 5 give the indices 0 and 2.
  std::vector<int> index;
  const int np = std::clamp(state.n_par, 0, Max_Free_Parameters);
  for (int i = 0; i < np; ++i)
    if (state.code[i] != 0) index.push_back(i);
  return index;
}

// Relative change of Chi2 in percent; no change at all (two exact fits included) is 0.
float Percent_Change(float chi2, float old) {
  // The change is taken relative to the new Chi2: from 2.0 to 1.9 it is 100 * 0.1 / 1.9, about 5.3
  // percent.
  const float d = std::fabs(chi2 - old);
  if (d == 0.0f) return 0.0f;
  // Infinity keeps a Chi2 of zero from passing a convergence test by way of a division by zero.
  return chi2 > 0.0f ? 100.0f * d / chi2 : HUGE_VALF;
}

// k counts from 1, as the matrices do. Only the error state is set here; the step reports the
// failure through ifail.
void Singular_At(int k) {
  Set_LSQ_Error(Write_Format("(a,i5,a,a)", " => Singular matrix!!, problem with parameter no.:", k, " -> ",
                             std::string(strings::Trim_Right(Free_Parameter_Names[k - 1]))));
}

// Callers must ensure n_obs > n, which Improper and Step_Refused check before any fit or step gets
// this far.
float Reduced_Chi2(int n_obs, int n, std::span<const float> Y, std::span<const float> W, std::span<const float> Yc) {
  float s = 0.0f;
  for (int i = 0; i < n_obs; ++i) {
    const float d = Y[i] - Yc[i];
    s += W[i] * d * d;
  }
  return s / static_cast<float>(n_obs - n);
}

// The step shared by both forms. derivative(i, der) computes Yc(i) and der at the current point;
// trial(b) computes every Yc at the trial point b; rejected() is called after each rejected
// trial. b receives the last trial point (a when no step was made). Returns true when the trial
// was accepted; sa is written unless ifail is 2.
template <class Derivative, class Trial, class Rejected>
bool Step_Core(int n, int n_obs, std::span<const float> Y, std::span<float> W, std::span<float> Yc,
               const LSQ_Control_Type& control, std::span<const float> a, std::span<float> sa, std::span<float> b,
               float& lambda, float& chi2, int& ifail, int& ntrials, bool count_each_trial,
               const Derivative& derivative, const Trial& trial, const Rejected& rejected) {
  ifail = 0;
  ntrials = 0;
  // Each trial evaluates the model at every observation, so long data sets get half the trials.
  const int max_trials = n_obs <= 2000 ? 40 : 20;
  const std::size_t N = n;
  std::vector<float> beta(N, 0.0f), der(N, 0.0f);
  Ensure_Module_Matrix(Curvature_Matrix);
  Ensure_Module_Matrix(Correlation_Matrix);
  auto& alpha = Curvature_Matrix;
  // The sums below accumulate, and the block still holds the matrix of the previous step.
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= n; ++j) alpha(j, k) = 0.0f;
  for (int i = 0; i < n_obs; ++i) {
    // This call sets Yc[i] as well as der, so it must come before the weight and the difference
    // that use Yc[i].
    derivative(i, std::span<float>(der));
    // A calculated value of zero or less leaves the former weight in place. The weights are not
    // touched again during the trials, so chisq1 and each trial Chi2 are compared under the same
    // weights.
    if (control.user_option == 1 && Yc[i] > 0.0f) W[i] = 1.0f / Yc[i];
    const float d = (Y[i] - Yc[i]) * W[i];
    for (int j = 0; j < n; ++j) {
      beta[j] += d * der[j];
      const float wd = W[i] * der[j];
      // Only the lower triangle is summed; it is mirrored once all observations are in.
      for (int k = 0; k <= j; ++k) alpha(j + 1, k + 1) += wd * der[k];
    }
  }
  // A vanishing diagonal means that the curve does not respond to this parameter. It has to be
  // caught here because the normalisation below divides by the root of the diagonals.
  for (int k = 1; k <= n; ++k)
    if (alpha(k, k) < 1.0e-30f) {
      Singular_At(k);
      ifail = 2;
      return false;
    }
  for (int j = 1; j <= n; ++j)
    for (int k = j + 1; k <= n; ++k) alpha(j, k) = alpha(k, j);
  // This is Chi2 at the starting point a, the mark each trial has to reach. It must be taken
  // before a trial overwrites Yc.
  const float chisq1 = Reduced_Chi2(n_obs, n, Y, W, Yc);

  Matrix<float> damped(n, n), inverse;
  // b starts as a, so an exit without a trial returns the starting point.
  std::copy_n(a.begin(), N, b.begin());
  bool accepted = false;
  for (int t = 1;; ++t) {
    // With count_each_trial a trial that ends on a singular matrix is counted too; otherwise
    // ntrials is set only once a Chi2 is known.
    if (count_each_trial) ntrials = t;
    // Dividing by the diagonals puts parameters of very different scale on one footing. Diagonals
    // 4 and 9 with an off-diagonal 3 give 3 / 6 = 0.5, and lambda = 0.001 makes the diagonal
    // 1.001. alpha itself stays undamped, so the matrix can be rebuilt for the next lambda.
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        damped(j, k) =
            j == k ? 1.0f + lambda : alpha(j + 1, k + 1) / std::sqrt(alpha(j + 1, j + 1) * alpha(k + 1, k + 1));
    bool singular = false;
    math::Invert_Matrix_LU(damped, inverse, singular);
    if (singular) {
      // The factor with the smallest diagonal names the parameter (the first below 1e-20).
      int k = 0;
      for (int j = 0; j < n; ++j)
        if (std::fabs(inverse(j, j)) < 1.0e-20f) {
          k = j;
          break;
        } else if (std::fabs(inverse(j, j)) < std::fabs(inverse(k, k))) {
          k = j;
        }
      // Singular_At counts parameters from 1, while k counts from 0.
      Singular_At(k + 1);
      Reset_Correlation_Block(n);
      ifail = 2;
      return false;
    }
    // The copy comes before the test on lambda, so that the exit without a trial also leaves its
    // inverse for the sigmas and the listings.
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k) Correlation_Matrix(j + 1, k + 1) = inverse(j, k);
    // A lambda this small asks for the state at a and its sigmas, not for a move: b stays equal to
    // a and accepted stays false.
    if (lambda < 1.0e-20f) {
      chi2 = chisq1;
      ntrials = t;
      break;
    }
    for (int j = 0; j < n; ++j) {
      float s = 0.0f;
      // The second root takes the normalisation out again, so s is the shift in the parameter's
      // own units. For one parameter with alpha = 4, beta = 2 and lambda = 0.001 it is 2 / (1.001
      // * 4), about 0.4995.
      for (int k = 0; k < n; ++k) s += inverse(j, k) * beta[k] / std::sqrt(alpha(j + 1, j + 1) * alpha(k + 1, k + 1));
      b[j] = a[j] + s;
    }
    // The trial refills Yc, which the Chi2 on the next line reads.
    trial(std::span<const float>(b.data(), N));
    chi2 = Reduced_Chi2(n_obs, n, Y, W, Yc);
    ntrials = t;
    // The limits are tested before the Chi2, so a trial that reaches one ends with ifail 1
    // whatever its Chi2. From lambda = 0.001 the bound of 1e20 is passed after about 24 tenfold
    // rises: before the 40th trial of a short data set, but after the 20th of a long one.
    if (t == max_trials || lambda > 1.0e20f) {
      ifail = 1;
      break;
    }
    // An equal Chi2 is accepted, so a point that already fits exactly ends the loop at once.
    if (chi2 <= chisq1) {
      accepted = true;
      break;
    }
    rejected();
    // A larger lambda shortens the next shift and turns it towards steepest descent in the
    // normalised parameters.
    lambda *= 10.0f;
  }
  // The inverse belongs to the normalised matrix, so dividing by alpha restores the parameter's
  // scale: 1.0 over 4 gives a sigma of 0.5. fabs keeps a slightly negative diagonal from giving
  // NaN. The lambda of the last trial is still contained in the inverse.
  for (int j = 0; j < n; ++j) sa[j] = std::sqrt(std::fabs(Correlation_Matrix(j + 1, j + 1) / alpha(j + 1, j + 1)));
  // The next step starts less damped: 0.001 accepted at once becomes 0.0001, while one rejection
  // takes it to 0.01 and back to 0.001. The division also follows an exit with ifail 1.
  lambda /= 10.0f;
  return accepted;
}

// A progress line: into the next message line when the caller passed them (within their
// number), else trimmed on the screen.
void Report(std::vector<std::string>* lines, int& L, std::string_view text, bool to_screen = true) {
  // L advances even when the text is dropped, because the lines are full or the screen is not
  // wanted, so it counts reports and not stored lines.
  ++L;
  if (lines) {
    if (L <= static_cast<int>(lines->size())) (*lines)[L - 1] = std::string(strings::Trim_Right(text));
  } else if (to_screen) {
    Line(Screen_Unit, std::string(strings::Trim_Right(text)));
  }
}

// A closing line into message line L + 1 (L unchanged) or on the screen.
void Report_Next(std::vector<std::string>* lines, int L, std::string_view text) {
  // L comes by value, so the next Report would overwrite this line; it is meant for the last
  // message of a fit.
  if (lines) {
    if (L + 1 <= static_cast<int>(lines->size())) (*lines)[L] = std::string(strings::Trim_Right(text));
  } else {
    Line(Screen_Unit, std::string(strings::Trim_Right(text)));
  }
}

void Report_Converged(std::vector<std::string>* lines, int L, int unit, std::string_view text) {
  Report_Next(lines, L, text);
  Line(unit, "");
  Line(unit, text);
  Line(unit, "");
}

void Write_Header(int unit, const LSQ_Control_Type& control, int n_obs, std::span<const float> X) {
  Line(unit, "");
  Line(unit, " -------------------------------------------------");
  Line(unit, Write_Format("(a,i3,a)", " => Marquardt Least Squares Fitting for ", control.max_cycles, " cycles"));
  Line(unit, " -------------------------------------------------");
  Line(unit, "");
  Line(unit, Write_Format("(a,i6)", " => Number of observations   : ", n_obs));
  Line(unit, Write_Format("(a,i6)", " => Number of free parameters: ", control.n_free));
  // The range shows the first and last X as they stand, not the smallest and largest. n_obs must
  // be at least 1, which Improper has checked before the header is written.
  Line(unit, Write_Format("(a,f12.4,a,f12.4,a)", " => Range of variable X      : (", X[0], ",", X[n_obs - 1], ")"));
}

void Write_Advice_And_Diagonal(int unit, int n) {
  Line(unit, "    If Chi2 is reasonably low, you may have reached the minimum");
  Line(unit, "    within the precision of the machine.                       ");
  Line(unit, "    Otherwise, look at the output file to search for the reason ");
  Line(unit, "    of anomalous behaviour and try to start from new parameters");
  Line(unit, "");
  Line(unit, "");
  Line(unit, " =>  Diagonal elements of LSQ-matrix before inversion");
  Line(unit, "");
  // The diagonal is the one left by the last step, without lambda, since the damping goes into a
  // separate matrix.
  for (int m = 1; m <= n; ++m) {
    std::string label = "    " + std::string(strings::Trim_Right(Free_Parameter_Names[m - 1])) + "  (";
    // Labels are set to the right of 30 columns, and longer ones lose their end.
    label = label.size() > 30 ? label.substr(0, 30) : std::string(30 - label.size(), ' ') + label;
    Line(unit, Write_Format("(a,i3,a,i3,a,f16.6)", label, m, ",", m, ")", Curvature_Matrix(m, m)));
  }
}

// Box constraints over the free values held in `current` (free order): a parameter that moved
// by more than max_drift_percent of |start| is restored (Current_Parameter_Values = start, shift
// 0) and "-*" appended to its free name, with the message on the unit.
void Hold_Drifting(int unit, const LSQ_Control_Type& control, const LSQ_Parameter_Set_Type& state,
                   std::span<const float> current) {
  if (!control.box_constraints) return;
  // The percentage becomes a fraction here: 20 percent gives 0.2, so a value going from 10 to 12.5
  // is put back to 10.
  const float limit = control.max_drift_percent * 0.01f;
  const auto index = Free_Index(state);
  bool fixed = false;
  for (std::size_t j = 0; j < index.size() && j < current.size(); ++j) {
    const int i = index[j];
    // The callers copy the current values into state only after this call, so v is the value at
    // the start of the cycle. The band therefore limits the move of one cycle, not the whole drift
    // of the fit.
    const float v = state.value[i];
    if (!(std::fabs(v) > 1.0e-7f && std::fabs(current[j] - v) / std::fabs(v) > limit)) continue;
    fixed = true;
    Current_Parameter_Values[i] = v;
    Parameter_Shifts[i] = 0.0f;
    // The mark is added at each hold, so a parameter held in two cycles shows "-*-*", as far as
    // the name length allows.
    Free_Parameter_Names[j] =
        (std::string(strings::Trim_Right(Free_Parameter_Names[j])) + "-*").substr(0, Parameter_Name_Length);
  }
  if (!fixed) return;
  Line(unit, "");
  Line(unit, " => Some parameters have been restored to their initial value ");
  // The clamp keeps the rounded percentage within the range of an int.
  Line(unit, Write_Format("(a,i2,a)", "    because of local divergence (change > ",
                          static_cast<int>(std::lround(std::clamp(control.max_drift_percent, -1.0e6f, 1.0e6f))), "%)"));
  Line(unit, "    Look at the above list for parameters having a '*'");
  Line(unit, "");
}

std::string Cycle_Line(int c, float chi2, float lambda, int ntrials) {
  return Write_Format("(a,i5,a,f14.6,a,f14.6,a,i3)", " => Cycle No.:", c, "  Chi2 =", chi2,
                      "  Marquardt-Lambda: ", lambda, "  Ntrials: ", ntrials);
}

// True means refused, with the error state set and the message on the unit. The check must precede
// all work that sizes arrays by n_free or reads X[n_obs - 1].
bool Improper(const LSQ_Control_Type& control, int n_obs, int unit) {
  if (control.n_free >= 1 && control.n_free <= Max_Free_Parameters && n_obs > control.n_free) return false;
  Set_LSQ_Error(Write_Format("(a,i6,a,i6)", " => Marquardt fit refused: observations", n_obs,
                             " not above the free parameters", control.n_free));
  Line(unit, LSQ_Error_Message);
  return true;
}

// A step needs 1..Max_Free_Parameters free values, room for them, and more observations than
// free parameters (the reduced Chi2 divides by the difference).
bool Step_Refused(int n, int n_obs, int room, int& ifail, int& ntrials) {
  if (n >= 1 && n <= Max_Free_Parameters && n <= room && n_obs > n) return false;
  Set_LSQ_Error(Write_Format("(a,i6,a,i6)", " => Marquardt step refused: observations", n_obs,
                             " not above the free parameters", n));
  ifail = 2;
  ntrials = 0;
  return true;
}

}  // namespace

void Marquardt_Step(const Marquardt_Model_Routine& model, std::span<const float> X, std::span<const float> Y,
                    std::span<float> W, int n_obs, const LSQ_Control_Type& control, std::span<float> a,
                    std::span<float> sa, float& lambda, std::span<float> Yc, float& chi2, int& ifail, int& ntrials) {
  const int n = control.n_free;
  // The shortest array sets the number of observations, so no loop below runs past an end.
  n_obs = std::min({n_obs, static_cast<int>(X.size()), static_cast<int>(Y.size()), static_cast<int>(W.size()),
                    static_cast<int>(Yc.size())});
  if (Step_Refused(n, n_obs, static_cast<int>(std::min(a.size(), sa.size())), ifail, ntrials)) return;
  const std::size_t N = n;
  std::vector<float> b(N);
  const std::span<const float> at(a.data(), N);
  // The model receives observation numbers from 1, while the arrays count from 0.
  auto derivative = [&](int i, std::span<float> der) { model(i + 1, X[i], Yc[i], at, der); };
  auto trial = [&](std::span<const float> p) {
    // The empty span in place of the derivatives marks a call for the calculated value only.
    for (int i = 0; i < n_obs; ++i) model(i + 1, X[i], Yc[i], p, {});
  };
  const bool accepted =
      Step_Core(n, n_obs, Y, W, Yc, control, at, sa, b, lambda, chi2, ifail, ntrials, false, derivative, trial, [] {});
  // a changes only on an accepted step. Yc is not put back after a rejected one and then belongs
  // to the last trial point.
  if (accepted) std::copy(b.begin(), b.end(), a.begin());
}

// This must run before the current values are copied into state, or the old and new columns would
// show the same number.
void Write_Marquardt_Cycle(int cycle, int unit, float chi2, const LSQ_Parameter_Set_Type& state) {
  Line(unit, "");
  Line(unit, "");
  Line(unit, Write_Format("(a,i5,a,f14.6)", " => Cycle No.:", cycle, "  Chi2 =", chi2));
  Line(unit, "");
  Line(unit, "");
  Line(unit,
       "              Name-Par       No.      Old-Value          Change        New-Value         Sigma        "
       "Change/Sigma");
  Line(unit, "");
  const auto index = Free_Index(state);
  for (std::size_t j = 0; j < index.size(); ++j) {
    const int i = index[j];
    // A parameter without a sigma lists a ratio of 0 instead of dividing by zero.
    const float ratio = state.sigma[i] > 1.0e-36f ? Parameter_Shifts[i] / state.sigma[i] : 0.0f;
    std::string name(strings::Trim_Right(Free_Parameter_Names[j]));
    name = name.size() > 25 ? name.substr(0, 25) : std::string(25 - name.size(), ' ') + name;
    // The number listed is that of the model parameter, so gaps show where fixed parameters lie.
    Line(unit, Write_Format("(a,a,i6,a,5f16.6)", " ", name, i + 1, " ", state.value[i], Parameter_Shifts[i],
                            Current_Parameter_Values[i], state.sigma[i], ratio));
  }
}

void Write_Marquardt_Results(float chi2, float lambda, int n_obs, std::span<const float> X, std::span<const float> Y,
                             std::span<const float> Yc, std::span<const float> W, int unit,
                             const LSQ_Control_Type& control, const LSQ_Parameter_Set_Type& state) {
  Write_LM_Fit_Results(chi2, lambda, n_obs, X, Y, Yc, W, unit, control, state);
}

void Run_Marquardt_Fit(const Marquardt_Model_Routine& model, std::span<const float> X, std::span<const float> Y,
                       std::span<float> W, std::span<float> Yc, int n_obs, LSQ_Control_Type& control,
                       LSQ_Parameter_Set_Type& state, int unit, float& chi2, std::vector<std::string>* message_lines) {
  float lambda = 0.001f;
  control.converged = false;
  Clear_Error(LSQ_Error_Flag, LSQ_Error_Message);
  const std::vector<int> index = Free_Index(state);
  // n_free is an output here: the codes decide it, whatever the caller had set.
  control.n_free = static_cast<int>(index.size());
  const int n = control.n_free;
  n_obs = std::min({n_obs, static_cast<int>(X.size()), static_cast<int>(Y.size()), static_cast<int>(W.size()),
                    static_cast<int>(Yc.size())});
  if (Improper(control, n_obs, unit)) return;
  for (int j = 0; j < n; ++j) Free_Parameter_Names[j] = state.par_name[index[j]].substr(0, Parameter_Name_Length);
  Write_Header(unit, control, n_obs, X);
  if (message_lines)
    for (auto& l : *message_lines) l.clear();
  int L = 0;
  auto& a = Free_Values;
  auto& sa = Free_Sigmas;
  std::vector<float> current(n);
  int ifail = 0, ntrials = 0, c = 0;
  // The huge start value keeps the first cycle from passing the convergence test.
  float chi2_old = 1.0e30f;
  for (c = 1; c <= control.max_cycles; ++c) {
    // The values are read afresh from state, because Hold_Drifting may have put some back after
    // the last step.
    for (int j = 0; j < n; ++j) a[j] = state.value[index[j]];
    Marquardt_Step(model, X, Y, W, n_obs, control, a, sa, lambda, Yc, chi2, ifail, ntrials);
    // Leaving here skips the update of state, which keeps the values of the last completed cycle.
    if (ifail != 0) break;
    // 1.0e-4 percent is a relative change of 1e-6: at Chi2 = 2 the change must stay below 2e-6.
    // The accepted values are then only in a, and reach state after the closing step.
    if (Percent_Change(chi2, chi2_old) < 1.0e-4f) {
      Report_Converged(message_lines, L, unit, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
      control.converged = true;
      break;
    }
    chi2_old = chi2;
    control.converged = false;
    const int np = std::clamp(state.n_par, 0, Max_Free_Parameters);
    for (int i = 0, j = 0; i < np; ++i) {
      if (state.code[i] != 0) {
        Current_Parameter_Values[i] = a[j];
        state.sigma[i] = sa[j];
        // The shift needs the old value, so state.value is not replaced until the cycle has been
        // listed.
        Parameter_Shifts[i] = a[j] - state.value[i];
        current[j] = a[j];
        ++j;
      } else {
        Current_Parameter_Values[i] = state.value[i];
        state.sigma[i] = 0.0f;
        Parameter_Shifts[i] = 0.0f;
      }
    }
    // The hold comes after the current values and shifts are set, since it overwrites them, and
    // before the listing, so that the restored values are shown.
    Hold_Drifting(unit, control, state, current);
    Report(message_lines, L, Cycle_Line(c, chi2, lambda, ntrials));
    if (control.max_cycles <= 50) Write_Marquardt_Cycle(c, unit, chi2, state);
    for (int i = 0; i < np; ++i) state.value[i] = Current_Parameter_Values[i];
  }
  if (ifail != 0) {
    // With ifail 1 the text is kept off the screen, as no singular parameter has to be named;
    // message lines still receive it.
    Report(message_lines, L,
           Write_Format("(a,i3,a,a)", " => IFAIL /= 0 : ", ifail, " ",
                        std::string(strings::Trim_Right(LSQ_Error_Message))),
           ifail != 1);
    // Running out of trials counts as convergence when Chi2 lies within 0.001 percent, a relative
    // 1e-5, of the last cycle's: no shift improves the fit any more.
    if (ifail == 1 && Percent_Change(chi2, chi2_old) <= 0.001f) {
      Report_Converged(message_lines, L, unit, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)");
      control.converged = true;
    } else {
      Report_Next(message_lines, L,
                  " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
      Line(unit, "");
      Line(unit, " => Marquardt convergence not reached (F-lambda increased too much).");
      Write_Advice_And_Diagonal(unit, n);
      // The model values and Chi2 of the values kept, not of the last rejected trial.
      for (int j = 0; j < n; ++j) a[j] = state.value[index[j]];
      const std::span<const float> at(a.data(), n);
      for (int i = 0; i < n_obs; ++i) model(i + 1, X[i], Yc[i], at, {});
      // The sum reads the Yc just refilled, so it has to follow the model calls.
      chi2 = Reduced_Chi2(n_obs, n, Y, W, Yc);
    }
  }
  if (control.converged) {
    // Both values lie below the 1e-20 bound in Step_Core, so the closing step tries no shift but
    // recomputes Yc, Chi2 and undamped sigmas at a. In single precision 1 + 5e-21 is 1, so the
    // matrix is the same in both cases.
    lambda = lambda <= 10.0f ? 0.0f : 5.0e-21f;
    int ignored = 0;
    // A singular matrix here does not withdraw the convergence; sa and chi2 then stay as the step
    // before left them.
    Marquardt_Step(model, X, Y, W, n_obs, control, a, sa, lambda, Yc, chi2, ignored, ntrials);
    const int np = std::clamp(state.n_par, 0, Max_Free_Parameters);
    // Taking the names afresh removes the "-*" marks of earlier holds from the final listing.
    for (int j = 0; j < n; ++j) Free_Parameter_Names[j] = state.par_name[index[j]].substr(0, Parameter_Name_Length);
    for (int i = 0, j = 0; i < np; ++i) {
      if (state.code[i] != 0) {
        Current_Parameter_Values[i] = a[j];
        state.sigma[i] = sa[j];
        // As state.value is replaced on the next line, the shift has to be formed first.
        Parameter_Shifts[i] = a[j] - state.value[i];
        state.value[i] = a[j];
        ++j;
      } else {
        state.sigma[i] = 0.0f;
        Current_Parameter_Values[i] = state.value[i];
        Parameter_Shifts[i] = 0.0f;
      }
    }
  }
  // The results are also listed when the cycles ran out or the fit stopped, with control.converged
  // false.
  Write_Marquardt_Results(chi2, lambda, n_obs, X, Y, Yc, W, unit, control, state);
}

void Marquardt_Step_Der(const Marquardt_Model_Der_Routine& model, LSQ_Observations_Type& obs,
                        const LSQ_Control_Type& control, LSQ_Parameter_Set_Type& state, float& lambda, float& chi2,
                        int& ifail, int& ntrials) {
  const int n = control.n_free;
  const std::size_t N = n;
  const std::vector<int> index = Free_Index(state);
  const int n_obs = std::min({obs.n_obs, static_cast<int>(obs.x.size()), static_cast<int>(obs.y.size()),
                              static_cast<int>(obs.weight.size()), static_cast<int>(obs.y_calc.size())});
  if (Step_Refused(n, n_obs, Max_Free_Parameters, ifail, ntrials)) return;
  // The trials work on a copy, so a rejected point never reaches the caller's parameter set.
  Working_Set = state;
  std::vector<float> a(N), sa(N), b(N);
  for (int j = 0; j < n && j < static_cast<int>(index.size()); ++j) a[j] = state.value[index[j]];
  auto derivative = [&](int i, std::span<float> der) {
    model(i + 1, obs.x[i], obs.y_calc[i], Working_Set, true);
    // The model stores derivatives by model parameter number; index picks those of the free
    // parameters in order.
    for (int j = 0; j < n; ++j) der[j] = Working_Set.derivative[index[j]];
  };
  auto trial = [&](std::span<const float> p) {
    for (int j = 0; j < n; ++j) Working_Set.value[index[j]] = p[j];
    for (int i = 0; i < n_obs; ++i) model(i + 1, obs.x[i], obs.y_calc[i], Working_Set, false);
  };
  // Copying state back clears the rejected trial values before the next trial writes its own.
  auto rejected = [&] { Working_Set = state; };
  // The callbacks above read index[j] for every j below n, so the two counts must agree before
  // Step_Core runs them.
  if (static_cast<int>(index.size()) != n) {
    Set_LSQ_Error(" => Marquardt fit refused: codes unlike the number of free parameters");
    ifail = 2;
    ntrials = 0;
    return;
  }
  // Step_Core raises lambda between trials, so it works on copies; on ifail 2 the caller's lambda
  // and Chi2 remain as they were.
  float new_lambda = lambda, new_chi2 = chi2;
  const bool accepted = Step_Core(n, n_obs, obs.y, obs.weight, obs.y_calc, control, a, sa, b, new_lambda, new_chi2,
                                  ifail, ntrials, true, derivative, trial, rejected);
  if (ifail == 2) return;
  lambda = new_lambda;
  chi2 = new_chi2;
  const int np = std::clamp(state.n_par, 0, Max_Free_Parameters);
  for (int i = 0, j = 0; i < np; ++i) {
    if (state.code[i] != 0) {
      // b is the last trial point even when it was rejected, so a caller may take over the current
      // values only when ifail is 0.
      Current_Parameter_Values[i] = b[j];
      Parameter_Shifts[i] = b[j] - state.value[i];
      // The exit at tiny lambda counts as not accepted, so the sigmas of the last accepted step
      // survive it.
      if (accepted) state.sigma[i] = sa[j];
      ++j;
    } else {
      Current_Parameter_Values[i] = Working_Set.value[i];
      Parameter_Shifts[i] = 0.0f;
      state.sigma[i] = 0.0f;
    }
  }
}

void Run_Marquardt_Fit_Der(const Marquardt_Model_Der_Routine& model, LSQ_Observations_Type& obs,
                           LSQ_Control_Type& control, LSQ_Parameter_Set_Type& state, int unit, float& chi2,
                           std::vector<std::string>* message_lines) {
  float lambda = 0.001f;
  control.converged = false;
  Clear_Error(LSQ_Error_Flag, LSQ_Error_Message);
  const std::vector<int> index = Free_Index(state);
  control.n_free = static_cast<int>(index.size());
  const int n = control.n_free;
  const int n_obs = std::min({obs.n_obs, static_cast<int>(obs.x.size()), static_cast<int>(obs.y.size()),
                              static_cast<int>(obs.weight.size()), static_cast<int>(obs.y_calc.size())});
  if (Improper(control, n_obs, unit)) return;
  for (int j = 0; j < n; ++j) Free_Parameter_Names[j] = state.par_name[index[j]].substr(0, Parameter_Name_Length);
  Write_Header(unit, control, n_obs, obs.x);
  if (message_lines)
    for (auto& l : *message_lines) l.clear();
  int L = 0, ifail = 0, ntrials = 0, c = 0;
  float chi2_old = 1.0e30f;
  std::vector<float> current(n);
  const int np = std::clamp(state.n_par, 0, Max_Free_Parameters);
  bool stopped = false;
  for (c = 1; c <= control.max_cycles; ++c) {
    // The step leaves state.value alone and puts the new point into Current_Parameter_Values; the
    // loop decides when to take it over.
    Marquardt_Step_Der(model, obs, control, state, lambda, chi2, ifail, ntrials);
    if (ifail != 0) {
      stopped = true;
      break;
    }
    if (Percent_Change(chi2, chi2_old) < 1.0e-4f) {
      Report_Converged(message_lines, L, unit, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.000001 * Chi2(old)");
      control.converged = true;
      // The step that met the test is kept, with its sigmas.
      for (int i = 0; i < np; ++i) state.value[i] = Current_Parameter_Values[i];
      break;
    }
    chi2_old = chi2;
    control.converged = false;
    // The hold expects values in free order, so they are gathered from the array kept by model
    // parameter.
    for (int j = 0; j < n; ++j) current[j] = Current_Parameter_Values[index[j]];
    Hold_Drifting(unit, control, state, current);
    Report(message_lines, L, Cycle_Line(c, chi2, lambda, ntrials));
    if (control.max_cycles <= 50) Write_Marquardt_Cycle(c, unit, chi2, state);
    // This closes the cycle: the hold and the listing above still needed the old values.
    for (int i = 0; i < np; ++i) state.value[i] = Current_Parameter_Values[i];
  }
  if (stopped) {
    Report(message_lines, L,
           Write_Format("(a,i3,a,a)", " => IFAIL /= 0 : ", ifail, " ",
                        std::string(strings::Trim_Right(LSQ_Error_Message))),
           ifail != 1);
    // state.value still holds the start of the failed cycle, so accepting convergence here keeps
    // that point and not the last trial.
    if (ifail == 1 && Percent_Change(chi2, chi2_old) <= 0.001f) {
      Report_Converged(message_lines, L, unit, " => Convergence reached! : Chi2(old)-Chi2(new) < 0.00001 * Chi2(old)");
      control.converged = true;
    } else {
      // The failed step left y_calc at another point, so it is computed again from the values kept
      // before Chi2 is formed and reported.
      for (int i = 0; i < n_obs; ++i) model(i + 1, obs.x[i], obs.y_calc[i], state, false);
      chi2 = Reduced_Chi2(n_obs, n, obs.y, obs.weight, obs.y_calc);
      const std::string text =
          Write_Format("(a,i5,a,f14.6,a,f14.6,a,i3)", " => Marquardt convergence not reached! Cycle No.:", c,
                       "  Last Chi2 =", chi2, "  Marquardt-Lambda: ", lambda, "  Ntrials: ", ntrials);
      Report_Next(message_lines, L, text);
      Line(unit, "");
      Line(unit, std::string(strings::Trim_Right(text)));
      Write_Advice_And_Diagonal(unit, n);
    }
  }
  if (control.converged) {
    // As either value ends the step before a trial, this call refills y_calc, Chi2 and the
    // undamped matrices at the final values. The shifts become 0, and state keeps its sigmas.
    lambda = lambda <= 10.0f ? 0.0f : 5.0e-21f;
    int ignored = 0;
    Marquardt_Step_Der(model, obs, control, state, lambda, chi2, ignored, ntrials);
  }
  Write_Marquardt_Results(chi2, lambda, n_obs, obs.x, obs.y, obs.y_calc, obs.weight, unit, control, state);
}

}  // namespace quellix::leastsquares
