// The shifts of the profile and global parameters of a phase in a pattern: every slot through
// its limits, the guards that hold a value within its physical range (halving its multiplier),
// the further parameters within their amplitude limits, the propagation vectors once per cycle,
// the cell from the refined metric and the guards of the multi-axial preferred orientation.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "codes/halved_multipliers.h"
#include "cycle/cell_from_metric.h"
#include "cycle/cycle_shifts.h"
#include "cycle/shift_limits.h"
#include "math/trigonometry.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/parameter_slots.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

int Parameter_Number(float aux) { return static_cast<int>(std::lround(aux)); }

// The cycle in which each phase's propagation vectors were last shifted: a phase shared by
// several patterns moves its vectors once per cycle, in the call of its first pattern.
struct Kvec_Shift_Record {
  quellix::Slots<int, PCR_Max_Phases> Cycle{};
  int Stamp = 0;
};
Kvec_Shift_Record Kvec_Shifts;

// A guard's halving of the multiplier of slot k, noted for the end of the run.
void Halve_Multiplier(PCR_Phase_Type& ph, int k, int pattern) {
  float& m = ph.PAR_Code(k, pattern);
  const float before = m;
  m *= 0.5f;
  Note_Halved_Multiplier(Parameter_Number(ph.PAR_Aux(k, pattern)), before, m);
}

// A warning of a guard: on the screen now, in the listing where the record places it.
void Warn(std::vector<std::string>& lines, const char* text) {
  Write_Screen_Message(text);
  lines.emplace_back(text);
}

// Slot guards after a direct addition (step 1a): value, sigma and the halved multiplier.
void Slot_Guards(PCR_Phase_Type& ph, int k, int pattern, const PCR_Pattern_Type& pat, float& value, Profile_Shifts& w) {
  const int npr = ph.Npr[pattern];
  auto fire = [&](float v, float sigma, const char* text) {
    value = v;
    w.PAR_SIG[k] = sigma;
    Halve_Multiplier(ph, k, pattern);
    Warn(w.Slot_Warnings, text);
  };
  if (value >= 0.0f) return;
  if ((npr == Npr_TCH || npr == Npr_Triple_PV) && k == par::X) {
    fire(0.0001f, 1.0f, " WARNING, parameter X < 0, fixed to 0.0001: Multiplier divided by 2");
  } else if ((npr == Npr_TCH || npr == Npr_Triple_PV) && k == par::LorStr) {
    fire(0.00001f, 1.0f, " WARNING, parameter L_Aniso_Strain < 0, fixed to 0.00001: Multiplier divided by 2");
  } else if ((npr == Npr_TCH || npr == Npr_Triple_PV) && k == par::Y) {
    fire(0.0001f, 1.0f, " WARNING, parameter Y < 0, fixed to 0.0001: Multiplier divided by 2");
  } else if (pat.Uni == Uni_TOF && pat.Iabscor == 4 && k == par::TOF_Abs1) {
    fire(0.0001f, 1.0f, " WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
  }
  // Sig-1 and Gam-1 may be negative, as real calibrations and samples have them: the cycle holds
  // the shifts of Sig-2, Sig-1 and Sig-0, and of Gam-2, Gam-1 and Gam-0, where they would take the
  // variance or the Lorentzian width of a reflection below zero (cycle/width_guard.h).
}

void Global_Guards(int phase, PCR_Phase_Type& ph, int pattern, const PCR_Pattern_Type& pat, Profile_Shifts& w) {
  auto halve = [&](int k) { Halve_Multiplier(ph, k, pattern); };
  if (std::abs(ph.Irf[pattern]) == Irf_Integrated) {
    for (int c = 1; c <= par::Scale_Count; ++c) {
      const int s = par::Scale_Slots[c];
      if (ph.PAR(s, pattern) >= 0.0f) continue;
      ph.PAR(s, pattern) = 1.0e-10f;
      halve(s);
      // The warning numbers a factor by its slot, except the sixth, which it numbers 6.
      Write_Message_Value(" WARNING, Negative Scale factor number:", c == 6 ? c : s, 0.0f, 1);
      Write_Screen_Message(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
      w.Pair_Warnings.emplace_back(" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
    }
    return;
  }
  if (ph.PAR(par::Scale, pattern) < 0.0f) {
    ph.PAR(par::Scale, pattern) = 1.0e-10f;
    halve(par::Scale);
    Write_Message_Value(" WARNING, Negative Scale factor for phase:", phase, 0.0f, 1);
    Write_Screen_Message(" Program is fixing SCALE to 1.E-10 and dividing by 2 the multiplier of shifts");
    w.Pair_Warnings.emplace_back(" WARNING, Scale factor <0, fixed to 1.E-10: Multiplier divided by 2");
  }
  if (pat.Uni == Uni_TOF) {
    if (ph.PAR(par::Shape1, pattern) < 0.0f) {
      ph.PAR(par::Shape1, pattern) = 0.0001f;
      halve(par::Shape1);
      Write_Message_Value(" WARNING, Negative Extinction for phase:", phase, 0.0f, 1);
      Write_Screen_Message(" Program is fixing Extinction to 0.0001 and dividing by 2 the multiplier of shifts");
      w.Pair_Warnings.emplace_back(" WARNING, Extinction <0, fixed to 0.0001: Multiplier divided by 2");
    }
    if (pat.Iabscor == 4 && ph.PAR(par::TOF_Abs1, pattern) < 0.0f) {
      ph.PAR(par::TOF_Abs1, pattern) = 0.0001f;
      halve(par::TOF_Abs1);
      Write_Screen_Message(" WARNING, Absorption parameter < 0, fixed to 0.0001: Multiplier divided by 2");
      w.Pair_Warnings.emplace_back(" WARNING, Absorption <0, fixed to 0.0001: Multiplier divided by 2");
    }
  }
  if (ph.PAR(par::Pref2, pattern) < 0.0f) {
    ph.PAR(par::Pref2, pattern) = 0.0f;
    halve(par::Pref2);
    Warn(w.Pair_Warnings, " WARNING, Pref. Or. parameter < 0, fixed to 0.0: Multiplier divided by 2");
  }
  if (ph.PAR(par::Pref2, pattern) > 1.0f) {
    ph.PAR(par::Pref2, pattern) = 1.0f;
    halve(par::Pref2);
    Warn(w.Pair_Warnings, " WARNING, Fraction Pref. Or. parameter > 1, fixed to 1.0: Multiplier divided by 2");
  }
  if (pat.Nor == Nor_March_Dollase && ph.PAR(par::Pref1, pattern) < 0.0f) {
    ph.PAR(par::Pref1, pattern) = 1.0f;
    halve(par::Pref1);
    Warn(w.Pair_Warnings, " WARNING, M-D Pref. Or. parameter < 0, fixed to 1.0: Multiplier divided by 2");
  }
}

// The cell from the refined metric, its volume and the rebuilt cell record.
void Rebuild_Cell(int phase, int pattern, PCR_Phase_List& phases, Refined_Params_Type& params, Setup_State_Type& setup,
                  Profile_Shifts& w) {
  PCR_Phase_Type& ph = phases[phase];
  Metric_Matrix6 cov{};
  Cell_Values6 cell{};
  for (int n = 1; n <= 6; ++n) cell[n] = ph.Cell_Pattern(n, pattern);
  Get_Cell_From_Metric(pattern, cov, cell, phase, phases, params);
  for (int n = 1; n <= 6; ++n) {
    w.NEW_CELL[n] = cell[n];
    for (int m = 1; m <= 6; ++m) w.CELL_COV[n][m] = cov[n][m];
  }
  for (int n = 4; n <= 6; ++n) {
    float& a = w.NEW_CELL[n];
    if (std::fabs(a - 90.0f) < 2.0e-5f) a = 90.0f;
    if (std::fabs(a - 120.0f) < 2.0e-5f) a = 120.0f;
  }
  for (int n = 1; n <= par::Cell_Count; ++n) {
    w.PAR_SHIFT[par::Cell(n)] = w.NEW_CELL[n] - ph.Cell_Pattern(n, pattern);
    ph.Cell_Pattern(n, pattern) = w.NEW_CELL[n];
  }
  const int laue = ph.Magnetic.Laue;
  const bool hexagonal = laue >= 8 && laue <= 12;
  auto store = [&](int slot, int n) {
    const int i = Parameter_Number(ph.PAR_Aux(slot, pattern));
    if (i <= 0) return;
    params.VALX[i] = w.NEW_CELL[n];
    params.SVALX[i] = w.CELL_COV[n][n];
  };
  if (hexagonal) {
    store(par::Cell_A, 1);
    store(par::Cell_C, 3);
  } else {
    for (int n = 1; n <= par::Cell_Count; ++n) store(par::Cell(n), n);
  }
  const float a = w.NEW_CELL[1], b = w.NEW_CELL[2], c = w.NEW_CELL[3];
  const float ca = quellix::math::Cos_Deg(w.NEW_CELL[4]), cb = quellix::math::Cos_Deg(w.NEW_CELL[5]),
              cg = quellix::math::Cos_Deg(w.NEW_CELL[6]);
  const float root = std::sqrt(std::max(0.0f, 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
  const float v = a * b * c * root;
  auto& vol = setup.PH_VOL[phase][pattern];
  auto rel = [&](int n, float x) {
    const float s = w.CELL_COV[n][n];
    return x != 0.0f ? s * s / (x * x) : 0.0f;
  };
  // The volume of the phase in the pattern follows the refined cell: the next cycle and the final
  // output (weight fractions, summary, sequential results) read it.
  vol[1] = v;
  vol[2] = (rel(1, a) + rel(2, b) + rel(3, c)) * v * v;
  vol[3] = w.PAR_SIG[par::Scale] * w.PAR_SIG[par::Scale];
  quellix::metrics::Set_Cell_From_Parameters({a, b, c}, {w.NEW_CELL[4], w.NEW_CELL[5], w.NEW_CELL[6]}, ph.Phase_Cell,
                                             "A");
  for (int n = 0; n < 3; ++n) {
    ph.Phase_Cell.Lengths_Sigma[n] = w.CELL_COV[n + 1][n + 1];
    ph.Phase_Cell.Angles_Sigma[n] = hexagonal ? 0.0f : w.CELL_COV[n + 4][n + 4];
  }
}

// The guards of the multi-axial preferred orientation: diverging r or fractions back to their
// values before the cycle with halved multipliers, the last fraction what the others leave.
void Multi_Axial_Guards(PCR_Phase_Type& ph, int pattern, const PCR_Pattern_Type& pat, Profile_Shifts& w) {
  if (pat.Nor != Nor_Multi_Axial && pat.Nor != Nor_Multi_Axial_Wright) return;
  const int n = std::clamp(ph.naxes[pattern], 0, Max_Preferred_Axes);
  if (n == 0) return;
  for (int a = 1; a <= n; ++a) {
    const int r = par::PO_MDol(a), f = par::PO_Frac(a);
    auto& t = w.PO_Table[a];
    t = {ph.PAR(r, pattern), w.PAR_SIG[r], ph.PAR(f, pattern), w.PAR_SIG[f]};
    if (t[0] < 0.0f || t[0] > 3.0f) {
      Warn(w.Axis_Warnings,
           " WARNING, March-Dollase parameter diverging, fixed to previous value: Multiplier divided by 2");
      ph.PAR(r, pattern) -= w.PAR_SHIFT[r];
      ph.PAR_Code(r, pattern) *= 0.5f;
    }
    if (t[2] < 0.0f || t[2] > 1.0f) {
      Warn(w.Axis_Warnings,
           " WARNING, Multi-axial MD fraction parameter diverging, fixed to previous value: Multiplier divided by 2");
      ph.PAR(f, pattern) -= w.PAR_SHIFT[f];
      ph.PAR_Code(f, pattern) *= 0.5f;
    }
  }
  float sum = 0.0f;
  for (int a = 1; a < n; ++a) sum += w.PO_Table[a][2];
  w.PO_Table[n][2] = 1.0f - sum;
  ph.PAR(par::PO_Frac(n), pattern) = 1.0f - sum;
  if (1.0f - sum < 0.0f) {
    Warn(w.Axis_Warnings, " WARNING, Inconsistent Multi-axial MD fraction parameters, fixing all to 1.0/naxes");
    for (int a = 1; a <= n; ++a) ph.PAR(par::PO_Frac(a), pattern) = 1.0f / static_cast<float>(n);
  }
}

}  // namespace

void Apply_Profile_Shifts(int pattern, int phase, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                          PCR_Phase_List& phases, Refined_Params_Type& params, Setup_State_Type& setup,
                          Profile_Shifts& w, Cycle_Work_Type& work) {
  PCR_Phase_Type& ph = phases[phase];
  const PCR_Pattern_Type& pat = patterns[pattern];
  w.Slot_Warnings.clear();
  w.Pair_Warnings.clear();
  w.Axis_Warnings.clear();
  const auto& rp = params;
  // Step 1: every slot.
  for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) {
    const int i = Parameter_Number(ph.PAR_Aux(k, pattern));
    if (!Valid_Parameter(i, params)) {
      w.PAR_SIG[k] = 0.0f;
      w.PAR_SHIFT[k] = 0.0f;
      continue;
    }
    const float m = ph.PAR_Code(k, pattern);
    w.PAR_SIG[k] = Refined_Sigma(i, m, params);
    w.PAR_SHIFT[k] = pcr.R_pr * m * rp.VX[i];
    float& value = ph.PAR(k, pattern);
    if (pcr.Nre != 0 && i <= pcr.Num_Refined) {
      Apply_Shift_With_Limits(value, w.PAR_SHIFT[k], m, i, params, work);
    } else {
      value += w.PAR_SHIFT[k];
      Slot_Guards(ph, k, pattern, pat, value, w);
    }
    Record_Refined_Value(i, value, w.PAR_SIG[k], w.PAR_SHIFT[k], m, params, work);
  }
  // Step 2: further parameters of pattern 1, held within their amplitude limits.
  if (pattern == 1) {
    for (int e = 1; e <= ph.Furth && par::Further(e) <= PCR_Max_Profile_Parameters; ++e) {
      float& v = ph.PAR(par::Further(e), 1);  // the further parameters follow the phase shifts
      const bool nuclear = e <= ph.N_Amplitudes;
      if (nuclear && ph.Max_Amplitude_Given) v = std::clamp(v, -ph.Max_Amplitude, ph.Max_Amplitude);
      if (!nuclear && ph.Max_Mag_Amplitude_Given) v = std::clamp(v, -ph.Max_Mag_Amplitude, ph.Max_Mag_Amplitude);
    }
  }
  // Step 4: the guards of the pair.
  Global_Guards(phase, ph, pattern, pat, w);
  // Step 5: propagation vectors, shifted once per cycle whatever the number of patterns.
  const int nvk = std::min(ph.Nvk, Max_Vector_Slots);
  if (nvk > 0) {
    const bool first_call = Kvec_Shifts.Cycle[phase] != Kvec_Shifts.Stamp;
    for (int j = 1; j <= nvk; ++j) {
      for (int c = 0; c < 3; ++c) {
        const int i = Parameter_Number(ph.Magnetic.Kvec_Par[j][c]);
        float& shift = w.Kvec_Shift[j][c];
        float& sigma = w.Kvec_Sigma[j][c];
        if (!Valid_Parameter(i, params)) {
          shift = sigma = 0.0f;
          continue;
        }
        const float m = ph.Magnetic.Kvec_Code[j][c];
        sigma = std::sqrt(std::fabs(rp.RJAC(i, i)));
        shift = pcr.R_pr * m * rp.VX[i];
        if (!first_call) continue;
        float& value = ph.Magnetic.Kvec[j][c];
        if (pcr.Nre != 0 && i <= pcr.Num_Refined) {
          Apply_Shift_With_Limits(value, shift, m, i, params, work);
        } else {
          value += shift;
        }
        Record_Refined_Value(i, value, sigma, shift, m, params, work);
      }
    }
    Kvec_Shifts.Cycle[phase] = Kvec_Shifts.Stamp;
  }
  // Step 6: the cell.
  Rebuild_Cell(phase, pattern, phases, params, setup, w);
  // The values the listing shows, then the guards of the multi-axial preferred orientation.
  for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k) w.Value[k] = ph.PAR(k, pattern);
  Multi_Axial_Guards(ph, pattern, pat, w);
}

void Next_Profile_Cycle() { ++Kvec_Shifts.Stamp; }

}  // namespace tarnvale
