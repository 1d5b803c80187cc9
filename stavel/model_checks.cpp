// Model checks, threshold intensity and the subtractive random generator.
#include "model_checks.h"

#include <cmath>

#include "diffraction_symmetry.h"
#include "engine_routines.h"
#include "layer_intensity.h"
#include "layer_probabilities.h"

namespace stavel {

namespace {
struct Subtractive_Generator {
  double table[56] = {};
  int next = 0, nextp = 0;
  bool ready = false;
} ran;

constexpr double MBIG = 4000000.0;
constexpr double MSEED = 1618033.0;
}  // namespace

double Draw_Uniform_Raw(int& seed) {
  if (seed < 0 || !ran.ready) {
    double mj = std::fmod(MSEED - std::abs(static_cast<double>(seed)), MBIG);
    ran.table[55] = mj;
    double mk = 1.0;
    for (int i = 1; i <= 54; ++i) {
      const int ii = (21 * i) % 55;
      ran.table[ii] = mk;
      mk = mj - mk;
      if (mk < 0.0) mk += MBIG;
      mj = ran.table[ii];
    }
    for (int k = 1; k <= 4; ++k)
      for (int i = 1; i <= 55; ++i) {
        ran.table[i] -= ran.table[1 + (i + 30) % 55];
        if (ran.table[i] < 0.0) ran.table[i] += MBIG;
      }
    ran.next = 0;
    ran.nextp = 31;
    ran.ready = true;
    seed = 1;
  }
  if (++ran.next == 56) ran.next = 1;
  if (++ran.nextp == 56) ran.nextp = 1;
  double mj = ran.table[ran.next] - ran.table[ran.nextp];
  if (mj < 0.0) mj += MBIG;
  ran.table[ran.next] = mj;
  return mj;
}

double Draw_Uniform_Deviate(int& seed) { return Draw_Uniform_Raw(seed) * 2.5e-7; }

bool Test_Uniform_Factor(const Transition_Table<double>& C, double& mean) {
  const int n = Eng.n_layers;
  int count = 0;
  double sum = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (Eng.trans_exists[j][i]) {
        ++count;
        sum += std::abs(C[j][i]);
      }
  mean = count > 0 ? sum / count : 0.0;
  double dev = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (Eng.trans_exists[j][i]) dev += std::abs(C[j][i] - mean);
  return std::abs(dev) <= std::abs(0.001 * mean);
}

double Set_Trial_Limits() {
  const double s = 2.0 * std::sin(0.5 * Eng.trial_angle_max);
  for (int guard = 0; guard < 64; ++guard) {
    const double h = s / (Eng.lambda * std::sqrt(Eng.a0));
    const double k = s / (Eng.lambda * std::sqrt(Eng.b0));
    Eng.h_trial_max = static_cast<int>(std::min(h, 1.0e6));
    Eng.k_trial_max = static_cast<int>(std::min(k, 1.0e6));
    if (Eng.h_trial_max >= 2 && Eng.k_trial_max >= 2) break;
    Eng.lambda *= 0.5;
  }
  Eng.h_trial_max = std::min(10, Eng.h_trial_max);
  Eng.k_trial_max = std::min(10, Eng.k_trial_max);
  const double l = std::trunc(std::min(s / (std::sqrt(Eng.c0) * Eng.lambda), 1.0e6));
  Eng.l_trial_max = std::min(l, 10.0);
  return l;
}

void THRESH(bool& ok) {
  const double saved_lambda = Eng.lambda;
  Eng.trial_angle_max = Eng.pi * 0.25;
  Set_Trial_Limits();
  double sum = 0.0;
  int count = 0, seed = -1, drawn = 0;
  const int trials = Eng.n_sym_trials;
  while (count < trials && drawn < 100000) {
    ++drawn;
    const double u1 = Draw_Uniform_Raw(seed), u2 = Draw_Uniform_Raw(seed), u3 = Draw_Uniform_Raw(seed);
    const int h = static_cast<int>(((Eng.h_trial_max + 1) * 2.5e-7) * u1);
    const int k = static_cast<int>(((Eng.k_trial_max + 1) * 2.5e-7) * u2);
    const double l = (Eng.l_trial_max * 2.5e-7) * u3;
    const double s = 0.5 * Eng.lambda * std::sqrt(Q2_At(h, k, l));
    if (!(s <= 1.0)) continue;
    if (2.0 * std::asin(s) > Eng.trial_angle_max) continue;
    bool fine = true;
    const double x = PNTINT(h, k, l, fine);
    if (!fine) {
      Screen_Line(" ERROR in intensity calculation in THRESH");
      Screen_Format("(1x,a,i3,a,i3,a,f7.2)", "   at h,k,l = ", h, ",", k, ",", l);
      ok = false;
      Eng.lambda = saved_lambda;
      return;
    }
    sum += x;
    ++count;
  }
  Eng.threshold_intensity = trials > 0 ? sum * 1.0e-5 / trials : 0.0;
  Eng.lambda = saved_lambda;
}

void OPTIMZ(std::string_view, bool& ok) {
  const int n = Eng.n_layers;
  // 1. possible transitions
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) Eng.trans_exists[j][i] = Eng.alpha_ij[j][i] >= 1.0e-7;
  // 2. layer count of a finite crystal
  if (Eng.recursive && !Eng.infinite_stack) {
    if (!(Eng.l_cnt >= 1.0f)) {
      Screen_Line(" => ERROR: A finite crystal must hold at least one layer.");
      ok = false;
      return;
    }
    ok = BINPOW(Eng.l_cnt + 1.0f);
    if (!ok) {
      Screen_Line(" => ERROR returned by BINPOW to OPTIMZ");
      Screen_Format("(a,i6)", "    The argument passed was l_cnt+1 = ",
                    static_cast<int>(Nint(std::min<double>(Eng.l_cnt, 1.0e5))) + 1);
      return;
    }
  }
  // 3. uniform displacement factors
  for (int i = 1; i <= n; ++i) {
    const int l = Eng.fundamental_of[i];
    const int m = Eng.layer_atom_count[l];
    if (m < 1) {
      Eng.uniform_B[l] = false;
      continue;
    }
    double mean = 0.0;
    for (int a = 1; a <= m; ++a) mean += Eng.atom_biso[l][a];
    mean /= m;
    double s = 0.0;
    for (int a = 1; a <= m; ++a) s += std::abs(Eng.atom_biso[l][a] - mean);
    if (mean != 0.0) s /= m * mean;
    Eng.uniform_B[l] = std::abs(s) <= 0.001;
  }
  // 4. physical uncertainty tensors
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      if (!Eng.trans_exists[j][i]) continue;
      const char* term = nullptr;
      const char* relative = nullptr;
      if (Eng.a0 * Eng.b0 * Eng.FW11[j][i] * Eng.FW22[j][i] -
              Eng.a0b0_root * Eng.a0b0_root * Eng.FW12[j][i] * Eng.FW12[j][i] <
          0.0) {
        term = "C12";
        relative = "C11 and C22";
      } else if (Eng.FW22[j][i] * Eng.b0 * Eng.c0 * Eng.FW33[j][i] -
                     Eng.b0c0_root * Eng.b0c0_root * Eng.FW23[j][i] * Eng.FW23[j][i] <
                 0.0) {
        term = "C23";
        relative = "C22 and C33";
      } else if (Eng.FW11[j][i] * Eng.a0 * Eng.c0 * Eng.FW33[j][i] -
                     Eng.c0a0_root * Eng.c0a0_root * Eng.FW13[j][i] * Eng.FW13[j][i] <
                 0.0) {
        term = "C13";
        relative = "C11 and C33";
      }
      if (term) {
        Screen_Line(std::string(" ERROR: Non-physical interlayer uncertainty factor ") + term);
        Screen_Format("(2(a,i2))", "        for stacking from layer ", i, " to ", j);
        Screen_Line(std::string("        It is too large relative to ") + relative);
        ok = false;
        return;
      }
    }
  // 5. zero tensors
  Eng.all_FW_zero = true;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const bool zero = Eng.FW11[j][i] == 0.0 && Eng.FW22[j][i] == 0.0 && Eng.FW33[j][i] == 0.0 &&
                        Eng.FW12[j][i] == 0.0 && Eng.FW13[j][i] == 0.0 && Eng.FW23[j][i] == 0.0;
      Eng.fw_zero[j][i] = zero;
      Eng.all_FW_zero = Eng.all_FW_zero && zero;
    }
  // 6. common tensor
  Eng.same_FW = Test_Uniform_Factor(Eng.FW11, Eng.FW11_all);
  if (Eng.same_FW) Eng.same_FW = Test_Uniform_Factor(Eng.FW22, Eng.FW22_all);
  if (Eng.same_FW) Eng.same_FW = Test_Uniform_Factor(Eng.FW33, Eng.FW33_all);
  if (Eng.same_FW) Eng.same_FW = Test_Uniform_Factor(Eng.FW12, Eng.FW12_all);
  if (Eng.same_FW) Eng.same_FW = Test_Uniform_Factor(Eng.FW23, Eng.FW23_all);
  if (Eng.same_FW) Eng.same_FW = Test_Uniform_Factor(Eng.FW13, Eng.FW13_all);
  // 7. real form factors
  Eng.real_factors_only = true;
  for (int k = 1; k <= Eng.n_fundamental; ++k)
    if (Eng.layer_sym_code[k] != Centrosym) Eng.real_factors_only = false;
  // 8. explicit sequence
  Eng.explicit_one_type = false;
  if (!Eng.recursive) {
    if (!(Eng.l_cnt >= 0.5f && Eng.l_cnt < Max_Sequence + 0.5f)) {
      Screen_Format("(a,i5,a)", " => ERROR: An explicit sequence holds from 1 to ", Max_Sequence, " layers.");
      ok = false;
      return;
    }
    const int N = static_cast<int>(Nint(Eng.l_cnt));
    if (N > 1) {
      const auto& S = Eng.stack_sequence;
      for (int k = 1; k <= N; ++k) {
        if (S[k] < 1 || S[k] > n) {
          Screen_Format("(a,i5,a)", " ERROR: Layer ", k, " of the sequence is not a layer type of the model.");
          ok = false;
          return;
        }
      }
      bool one_type = true;
      for (int k = 2; k <= N; ++k) one_type = one_type && S[k] == S[1];
      Eng.explicit_one_type = one_type;
      Screen_Line(" => Checking for conflicts in layer stackings . . .");
      for (int k = 2; k <= N; ++k) {
        const int i = S[k - 1], j = S[k];
        if (!Eng.trans_exists[j][i]) {
          // Reported to the caller, which ends the run.
          Screen_Format("(2(a,i2))", " ERROR: Layer ", j, " cannot stack after layer ", i);
          ok = false;
          return;
        }
      }
    } else if (Eng.stack_sequence[1] < 1 || Eng.stack_sequence[1] > n) {
      Screen_Format("(a,i5,a)", " ERROR: Layer ", 1, " of the sequence is not a layer type of the model.");
      ok = false;
      return;
    }
  }
  if (!ok) return;
  // 10. lateral-width table
  if (Eng.finite_lateral) {
    Eng.width_table_step = 0.10571428571428572;
    Eng.width_table[100] = 1.0;
    for (int i = 1; i <= 100; ++i) {
      const double x = i * Eng.width_table_step;
      const double v = x <= 7.0 ? 1.0 / (1.0 + x * x) : (148.0 - 14.0 * x) * 0.0004;
      Eng.width_table[100 + i] = v;
      Eng.width_table[100 - i] = v;
    }
    const double sa = std::sin(Eng.pi - Eng.cell_gamma) * Eng.diameter_a;
    Eng.width_factor = std::sqrt(1.0 / (sa * sa) + 1.0 / (Eng.diameter_b * Eng.diameter_b));
  }
  // Second stage: threshold intensity and sampling limits, then the integration wedge.
  Eng.sym_deviation = 0.0;
  Eng.n_sym_trials = 25;
  THRESH(ok);
  if (!ok) return;
  if (Eng.symm_code == 11) Screen_Line(" => Axial integration only selected.");
  Set_Integration_Symmetry();
}

}  // namespace stavel
