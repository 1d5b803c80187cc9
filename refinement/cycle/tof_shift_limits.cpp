// The shifts of the rise and decay constants of back-to-back time-of-flight peaks held to half
// of each coefficient in a cycle, the other shifts following the held ones through the
// covariance.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/parameter_slots.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_units.h"
#include "cycle/cycle_equations.h"
#include "cycle/tof_profile.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/reflection_sort.h"
#include "system/format_engine.h"

namespace tarnvale {

namespace {

// A refined constant of the exponentials and the largest shift a cycle gives it.
struct Held_Shift {
  int q = 0;
  float largest = 0.0f;
};

// The largest shift of each refined alph0, alph1, beta0, beta1 of profile 9 in the time-of-flight
// patterns: half of alpha (or beta) at the reflection where the constant's term is smallest
// against it, alpha = alph0 + alph1 / d and beta = beta0 + beta1 / d^4 as the cycle computed them.
std::vector<Held_Shift> Largest_Shifts(const Run_Model& model, const Refl_Arrays_Type& ra) {
  const PCR_Control_Type& pcr = model.pcr;
  std::vector<Held_Shift> held;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    if (!Pattern_In_Cycles(pcr, n) || model.patterns[n].Uni != Uni_TOF) continue;
    int first = 1, nr = 0;
    Reflection_Block(n, Sort_All_Phases, first, nr);
    for (int p = 1; p <= std::min(pcr.Nph, PCR_Max_Phases); ++p) {
      const PCR_Phase_Type& ph = model.phases[p];
      if (ph.Contrib[n] == 0 || ph.Npr[n] != Npr_TOF_Exp_PV) continue;
      // Per constant: the smallest of alpha / (d alpha/d constant) over the phase's reflections.
      float a0 = 1.0e30f, a1 = 1.0e30f, b0 = 1.0e30f, b1 = 1.0e30f;
      for (int k = 1; k <= nr; ++k) {
        if (Decode_Reflection_Code(ra.IREFS(k, n)).phase != p) continue;
        const float d = ra.REFS(k, 4, n), alpha = ra.REFS(k, 5, n), beta = ra.REFS(k, 6, n);
        if (!(d > 0.0f) || !(alpha > 0.0f) || !(beta > 0.0f)) continue;
        a0 = std::min(a0, alpha);
        a1 = std::min(a1, alpha * d);
        b0 = std::min(b0, beta);
        b1 = std::min(b1, beta * d * d * d * d);
      }
      const std::pair<int, float> slots[] = {{par::Alpha0, a0}, {par::Alpha1, a1}, {par::Beta0, b0}, {par::Beta1, b1}};
      for (const auto& [slot, scale] : slots) {
        const int q = static_cast<int>(ph.PAR_Aux(slot, n));
        const float m = std::fabs(ph.PAR_Code(slot, n));
        if (q < 1 || !(m > 0.0f) || scale >= 1.0e30f) continue;
        const float largest = 0.5f * scale / m;
        auto at = std::find_if(held.begin(), held.end(), [q](const Held_Shift& h) { return h.q == q; });
        if (at == held.end()) {
          held.push_back({q, largest});
        } else {
          at->largest = std::min(at->largest, largest);
        }
      }
    }
  }
  return held;
}

// Solves the s x s system M x = r (row-major, in place) by elimination with partial pivoting;
// false when it is singular.
bool Solve_Small_System(std::vector<double>& M, std::vector<double>& r, int s) {
  for (int c = 0; c < s; ++c) {
    int pivot = c;
    for (int i = c + 1; i < s; ++i)
      if (std::fabs(M[i * s + c]) > std::fabs(M[pivot * s + c])) pivot = i;
    if (!(std::fabs(M[pivot * s + c]) > 0.0)) return false;
    if (pivot != c) {
      for (int j = 0; j < s; ++j) std::swap(M[c * s + j], M[pivot * s + j]);
      std::swap(r[c], r[pivot]);
    }
    for (int i = c + 1; i < s; ++i) {
      const double f = M[i * s + c] / M[c * s + c];
      for (int j = c; j < s; ++j) M[i * s + j] -= f * M[c * s + j];
      r[i] -= f * r[c];
    }
  }
  for (int c = s - 1; c >= 0; --c) {
    for (int j = c + 1; j < s; ++j) r[c] -= M[c * s + j] * r[j];
    r[c] /= M[c * s + c];
  }
  return true;
}

}  // namespace

void Hold_TOF_Exponential_Shifts(const Run_Model& model, Run_Arrays& arrays, int npar) {
  Refined_Params_Type& rp = arrays.params;
  std::vector<Held_Shift> held = Largest_Shifts(model, arrays.refl);
  std::erase_if(held, [&](const Held_Shift& h) { return h.q > npar || !(std::fabs(rp.VX[h.q]) > h.largest); });
  if (held.empty()) return;
  // The least-squares shifts of the others given the held ones: x_R + C_RS C_SS^-1 (x_S' - x_S),
  // C the covariance (any factor of it cancels).
  const int s = static_cast<int>(held.size());
  std::vector<double> css(static_cast<std::size_t>(s) * s), change(s);
  std::vector<float> target(s);
  for (int i = 0; i < s; ++i) {
    for (int j = 0; j < s; ++j) css[i * s + j] = rp.RJAC(held[i].q, held[j].q);
    const float shift = rp.VX[held[i].q];
    target[i] = std::copysign(held[i].largest, shift);
    change[i] = static_cast<double>(target[i]) - shift;
    Listing_Line(quellix::system::Write_Format("(a,a,a,g12.5,a,g12.5,a)", " => The shift of ",
                                               Trimmed_Name(rp, held[i].q), " (", shift, ") is held to ", target[i],
                                               ", half of its back-to-back exponential: the other shifts follow it"));
  }
  if (!Solve_Small_System(css, change, s)) return;
  std::vector<double> moved(static_cast<std::size_t>(npar) + 1, 0.0);
  for (int p = 1; p <= npar; ++p)
    for (int i = 0; i < s; ++i) moved[p] += static_cast<double>(rp.RJAC(p, held[i].q)) * change[i];
  for (int p = 1; p <= npar; ++p) rp.VX[p] = static_cast<float>(rp.VX[p] + moved[p]);
  // The held shifts themselves, exactly (the covariance gives them to rounding).
  for (int i = 0; i < s; ++i) rp.VX[held[i].q] = target[i];
}

}  // namespace tarnvale
