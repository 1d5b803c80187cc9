// The profile sum of an energy-dispersive pattern at one point and the sweep over its points.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "cycle/cw_profile.h"
#include "cycle/cycle_background.h"
#include "cycle/ed_profile.h"
#include "cycle/point_sweep.h"
#include "profile/peak_shapes.h"
#include "cycle/point_derivatives.h"
#include "cycle/point_normal_equations.h"
#include "cycle/profile_derivatives.h"
#include "cycle/reflection_order.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "system/column_view.h"
#include "base/parameter_slots.h"

namespace tarnvale {

// Evaluates an energy-dispersive pattern point by point from reflection parameters prepared
// beforehand. The sweep first rejects phases whose profile shape cannot be summed, then hands the
// reflection routine and the point routine to the common driver Sweep_Pattern_Points. The two meet
// in the ring of reflection slots: the first fills a slot, the second reads it for each point near
// the peak. The point routine also works through the shared Point_Deriv, Profile_Point_State and
// Shape_Eta, which it overwrites as it goes, so its calls cannot overlap.
bool ED_Profile_Supported(int nprof) {
  return nprof == Npr_Gaussian || nprof == Npr_Lorentzian || nprof == Npr_Modified_Lorentzian ||
         nprof == Npr_Intermediate_Lorentzian || nprof == Npr_Pseudo_Voigt || nprof == Npr_TCH;
}

void Calc_Profile_Points_ED(const Sweep_Records& sweep, int i, int n, float x, int first, int last) {
  const Refl_Arrays_Type& ra = sweep.arrays.refl;
  const PCR_Pattern_Type& pat = sweep.model.patterns[n];
  const PCR_Phase_List& phases = sweep.model.phases;
  quellix::Slot_Vector<CW_Ring_Slot>& cw_ring = sweep.cw_ring;
  const int npar = Refined_Count(sweep.model.pcr);
  // Derivatives are gathered only when |Job| is below 2 and at least one parameter is refined;
  // otherwise the loop just sums the intensity.
  const bool want = std::abs(pat.Job) < 2 && npar > 0;
  Point_Deriv.Clear();
  Profile_Point_State_Type& st = Profile_Point_State;
  st.X_Point = x;
  // The axial-divergence asymmetry is a property of angle-dispersive peaks: energy-dispersive
  // peaks are the plain shapes.
  st.Asym_On = false;
  st.Asym_Mode = 0;
  st.SL_Eff = 0.0f;
  st.DL_Eff = 0.0f;
  const float wdt2 = pat.Wdt * pat.Wdt;
  float yc = 0.0f;

  if (first > 0 && last >= first) {
    // The columns of pattern n, reflection k at [k] as in the tables (REFS quantities 1 to 3 in
    // columns of their own), taken once for the point.
    const auto fwhm_n = quellix::Column_Of(std::as_const(ra.REFS), 1, n);
    const auto es_n = quellix::Column_Of(std::as_const(ra.REFS), 2, n);
    const auto r3_n = quellix::Column_Of(std::as_const(ra.REFS), 3, n);
    const auto gam_n = quellix::Column_Of(std::as_const(ra.GAM), n);
    const auto ff_n = quellix::Column_Of(std::as_const(ra.FF), n);
    const auto corr_n = quellix::Column_Of(std::as_const(ra.CORR), n);
    for (int k = first; k <= last; ++k) {
      const CW_Ring_Slot& slot = CW_Slot(cw_ring, k);
      // Calc_Reflection_Params_ED sets slot.k as its last step, so a reflection it left early
      // fails this test and its stale table columns are never read.
      if (slot.k != k) continue;  // a phase switched off, or no spacing
      const int p = slot.phase;
      const PCR_Phase_Type& ph = phases[p];
      const int nprof = ph.Npr[n];
      const float es = es_n[k];
      const float H = fwhm_n[k];
      // Written as a negation so that a NaN width is skipped along with zero and negative ones,
      // before H divides below.
      if (!(H > 0.0f)) continue;
      st.Iph = p;
      st.Fwhm = H;
      // Shape_Eta has one entry per phase and pattern, not per reflection, so the mixing must be
      // set again for each reflection before its shape is evaluated.
      if (nprof == Npr_Pseudo_Voigt) Shape_Eta[p][n] = ph.PAR(par::EtaPV, n) + ph.PAR(par::X, n) * es;
      if (nprof == Npr_TCH) Shape_Eta[p][n] = gam_n[k];
      const float T = slot.T;
      const float delta = x - T;
      st.Delta = delta;
      st.T_Refl = T;
      const float u2 = delta * delta / (H * H);
      // Both sides are squared, so the cut is at Wdt widths on either side: with Wdt 8 and H 0.25
      // keV, a peak counts up to 2 keV from its centre.
      if (u2 > wdt2) continue;
      const float omega = Calc_Profile_Function(n, nprof, u2, T);
      const float c = slot.Scale * omega * r3_n[k];
      // FF and CORR enter the sum here but stay out of c, because the slot's derivative entries
      // already carry the intensity.
      yc += ff_n[k] * c * corr_n[k];
      if (!want || slot.entries.empty()) continue;
      if (nprof == Npr_TCH) {
        Add_TCH_Profile_Derivatives(ra, n, k, slot, c, omega, 0.0f, 0.0f, 1.0f);
      } else {
        Set_Single_Width_Derivatives(nprof, omega, u2);
        Quantity_Factors factors;
        PV_Profile_Factors(omega, 0.0f, 0.0f, 0.0f, 1.0f, factors);
        Add_Slot_Derivatives(slot, c, factors);
      }
    }
  }
  // Reached even when no reflection covers the point, which is then finished with yc = 0.
  Finish_Profile_Point(sweep, i, n, x, yc);
}

void Sweep_Pattern_Points_ED(const Sweep_Records& sweep, int n, int& gauss_flag, int& lorentz_flag) {
  const PCR_Pattern_Type& pat = sweep.model.patterns[n];
  const int npts = pat.NPTS;
  if (npts < 1) return;
  // All contributing phases are checked before any point is computed, so an unsupported shape
  // leaves the pattern unswept.
  for (int p = 1; p <= std::min(sweep.model.pcr.Nph, PCR_Max_Phases); ++p) {
    const PCR_Phase_Type& ph = sweep.model.phases[p];
    if (ph.Contrib[n] == 0) continue;
    const int nprof = ph.Npr[n];
    if (!ED_Profile_Supported(nprof)) {
      Show_Stop_Warning(" => Profile function " + std::to_string(nprof) + " of phase " + std::to_string(p) +
                            " cannot be used with energy-dispersive data (use 0, 1, 2, 3, 5 or 7)",
                        1);
      return;
    }
  }
  // Cleared before the sweep, since the reflection routine sets the warning flags during it; later
  // cycles keep them and stay quiet.
  if (sweep.arrays.stats.Current_Cycle <= 1) Reset_ED_Warnings();
  Sweep_Pattern_Points(sweep, n, Calc_Reflection_Params_ED, Calc_Profile_Points_ED, gauss_flag, lorentz_flag);
}

}  // namespace tarnvale
