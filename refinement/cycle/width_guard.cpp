// The peak widths of constant-wavelength and time-of-flight reflections kept physical by the
// shifts of a cycle: the shifts of U, V and W (Sig-2, Sig-1 and Sig-0; Gam-2, Gam-1 and Gam-0)
// projected, in the metric of their covariance, onto the widths they would take below zero.
#include "cycle/width_guard.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/parameter_slots.h"
#include "base/reflection_code.h"
#include "base/screen_messages.h"
#include "cycle/cycle_equations.h"
#include "cycle/phase_r_factors.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/reflection_sort.h"
#include "system/format_engine.h"

namespace tarnvale {

namespace {

// The distinct refined parameters of the terms, each with its coefficient in the change of one
// width: d(width) = sum over them of coefficient x shift.
struct Width_Columns {
  std::array<int, 6> number{};
  std::array<double, 6> coefficient{};
  int count = 0;
};

Width_Columns Distinct_Parameters(const Width_Terms& terms) {
  Width_Columns c;
  for (int t = 0; t < 6; ++t) {
    const int p = terms.number[t];
    if (p < 1 || std::find(c.number.begin(), c.number.begin() + c.count, p) != c.number.begin() + c.count) continue;
    c.number[c.count++] = p;
  }
  return c;
}

// The coefficients of the width's change by the shifts of the distinct parameters.
void Set_Coefficients(const Peak_Width& w, const Width_Terms& terms, Width_Columns& c) {
  const double t = w.x;
  const double g[3] = {t * t, t, 1.0};
  for (int a = 0; a < c.count; ++a) {
    c.coefficient[a] = 0.0;
    for (int j = 0; j < 3; ++j) {
      const int s = 3 * w.set + j;
      if (terms.number[s] == c.number[a]) c.coefficient[a] += static_cast<double>(terms.factor[s]) * g[j];
    }
  }
}

// The change of the width by the shifts.
double Width_Change(const Width_Columns& c, const float* shifts) {
  double d = 0.0;
  for (int a = 0; a < c.count; ++a) d += c.coefficient[a] * shifts[c.number[a]];
  return d;
}

// A few roundings of the change of a width by the shifts.
double Change_Rounding(const Width_Columns& c, const float* shifts) {
  double d = 0.0;
  for (int a = 0; a < c.count; ++a) d += std::fabs(c.coefficient[a] * shifts[c.number[a]]);
  return 1.0e-5 * d;
}

// The value below which the shifts may not take a width, and the value a held width is brought to:
// a width of 0 (no term gives one yet) just above 0, by a few roundings of its change, so that the
// roundings of the held shifts do not take it below.
double Threshold(const Peak_Width& w) { return std::min(w.width, w.floor); }
double Target(const Peak_Width& w, double rounding) {
  if (w.width == 0.0f) return rounding;
  return std::max(static_cast<double>(Kept_Width_Share) * w.width, Threshold(w));
}

// The width whose hold takes the largest part of the shifts (the smallest fraction of its change
// that reaches its target), -1 when every width stays at or above its threshold; fraction gets
// the largest fraction of the changes that keeps every width at or above its threshold.
int Lowest_Width(std::span<const Peak_Width> widths, const Width_Terms& terms, Width_Columns& c, const float* shifts,
                 double& fraction) {
  int lowest = -1;
  double lowest_share = 2.0;
  fraction = 1.0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const Peak_Width& w = widths[i];
    Set_Coefficients(w, terms, c);
    const double change = Width_Change(c, shifts);
    if (!(w.width + change < Threshold(w))) continue;
    fraction = std::min(fraction, std::max(0.0, (Threshold(w) - w.width) / change));
    const double share = (Target(w, Change_Rounding(c, shifts)) - w.width) / change;
    if (share < lowest_share) {
      lowest_share = share;
      lowest = static_cast<int>(i);
    }
  }
  return lowest;
}

}  // namespace

Width_Hold Hold_Widths(std::span<const Peak_Width> widths, const Width_Terms& terms,
                       const quellix::Table2<float>& covariance, float* shifts) {
  Width_Hold hold;
  Width_Columns c = Distinct_Parameters(terms);
  if (c.count == 0) return hold;
  double fraction = 1.0;
  for (int pass = 0;; ++pass) {
    const int i = Lowest_Width(widths, terms, c, shifts, fraction);
    if (i < 0) return hold;
    if (hold.first_held < 0) hold.first_held = i;
    if (pass == Max_Width_Projections) break;
    // The least change of the shifts in the metric of the covariance C that moves the width by
    // the missing amount m: delta = C a m / (a' C a), a the width's coefficients.
    Set_Coefficients(widths[i], terms, c);
    std::array<double, 6> ca{};
    double aca = 0.0;
    for (int a = 0; a < c.count; ++a) {
      for (int b = 0; b < c.count; ++b) ca[a] += covariance(c.number[a], c.number[b]) * c.coefficient[b];
      aca += c.coefficient[a] * ca[a];
    }
    if (!(aca > 0.0) || !std::isfinite(aca)) break;
    const double missing = Target(widths[i], Change_Rounding(c, shifts)) - (widths[i].width + Width_Change(c, shifts));
    for (int a = 0; a < c.count; ++a) shifts[c.number[a]] += static_cast<float>(ca[a] * missing / aca);
    ++hold.projections;
  }
  // Widths the projections leave below their thresholds: the terms' shifts scaled so that none is.
  Lowest_Width(widths, terms, c, shifts, fraction);
  for (int a = 0; a < c.count; ++a) shifts[c.number[a]] *= static_cast<float>(fraction);
  hold.scaled = true;
  return hold;
}

namespace {

// The width terms of a phase in a pattern, as the shifts move them: those of constant wavelength
// from the slot of U (and of U2 for the second set), those of time of flight from `first` (Sig-2 in
// the slot of U, or Gam-2), one set only: the second-wavelength slots of time of flight hold others.
Width_Terms Pair_Terms(const PCR_Control_Type& pcr, const PCR_Phase_Type& ph, int n, int npar, bool tof, int first) {
  Width_Terms terms;
  for (int s = 0; s < (tof ? 1 : 2); ++s) {
    const int slot = s == 0 ? first : par::U_Lam2;
    for (int j = 0; j < 3; ++j) {
      const int p = static_cast<int>(std::lround(ph.PAR_Aux(slot + j, n)));
      if (p < 1 || p > npar) continue;
      terms.number[3 * s + j] = p;
      terms.factor[3 * s + j] = pcr.R_pr * ph.PAR_Code(slot + j, n);
    }
  }
  return terms;
}

bool Any_Term(const Width_Terms& terms) {
  return std::any_of(terms.number.begin(), terms.number.end(), [](int p) { return p > 0; });
}

// The reflections of time-of-flight phase p in pattern n inside the measured range whose widths of
// one kind the cycle computed, with their d-spacings: the Gaussian variances it found positive
// (HALFG; one set to 1.0e-10 came out negative), a quadratic in d^2 of Sig-2, Sig-1, Sig-0, or the
// Lorentzian FWHMs it found not negative (HALFL, 0 while no term gives one), a quadratic in d of
// Gam-2, Gam-1, Gam-0.
void TOF_Pair_Widths(const Run_Model& model, const Run_Arrays& arrays, int n, int p, bool lorentzian,
                     std::vector<Peak_Width>& widths, std::vector<float>& positions) {
  widths.clear();
  positions.clear();
  const PCR_Phase_Type& ph = model.phases[p];
  const Refl_Arrays_Type& refl = arrays.refl;
  const int first_term = lorentzian ? par::Gam_2 : par::Sig_2;
  int first = 1, count = 0;
  Reflection_Block(n, Sort_All_Phases, first, count);
  for (int k = 1; k <= count; ++k) {
    const Reflection_Code_Parts code = Decode_Reflection_Code(refl.IREFS(k, n));
    const float width = lorentzian ? refl.HALFL(k, n) : refl.HALFG(k, n);
    const float tof = refl.REFS(k, 2, n), d = refl.REFS(k, 4, n);
    const bool computed = lorentzian ? width >= 0.0f && width != 1.0e-10f : width > 1.0e-10f;
    if (code.phase != p || !computed || !std::isfinite(width) || !(d > 0.0f)) continue;
    if (!Reflection_In_Measured_Range(n, tof, model.patterns, arrays.points)) continue;
    const float x = lorentzian ? d : d * d;
    const float scale = std::fabs(ph.PAR(first_term, n)) * x * x + std::fabs(ph.PAR(first_term + 1, n)) * x +
                        std::fabs(ph.PAR(first_term + 2, n));
    widths.push_back({.x = x, .width = width, .floor = 1.0e-5f * scale, .set = 0});
    positions.push_back(d);
  }
}

// The reflections of constant-wavelength phase p in pattern n inside the measured range whose
// Gaussian widths the cycle computed positive (a width set to 1.0e-10 came out negative), with
// their positions.
void Angle_Pair_Widths(const Run_Model& model, const Run_Arrays& arrays, int n, int p, std::vector<Peak_Width>& widths,
                       std::vector<float>& positions) {
  widths.clear();
  positions.clear();
  const PCR_Pattern_Type& pat = model.patterns[n];
  const PCR_Phase_Type& ph = model.phases[p];
  const Refl_Arrays_Type& refl = arrays.refl;
  int first = 1, count = 0;
  Reflection_Block(n, Sort_All_Phases, first, count);
  for (int k = 1; k <= count; ++k) {
    const Reflection_Code_Parts code = Decode_Reflection_Code(refl.IREFS(k, n));
    const float hg = refl.HALFG(k, n), two_theta = refl.REFS(k, 2, n);
    if (code.phase != p || !(hg > 1.0e-10f) || !std::isfinite(hg) || !(two_theta > 0.0f && two_theta < 180.0f))
      continue;
    if (!Reflection_In_Measured_Range(n, two_theta, model.patterns, arrays.points)) continue;
    const int set = code.iw == 2 && pat.Ratio_Negative != 0 ? 1 : 0;
    const int u = set == 0 ? par::U : par::U_Lam2;
    const float t = std::tan(two_theta * 0.5f * 0.017453292f);
    // The roundings of U tan^2 + V tan + W: a width that close to zero is no longer known.
    const float scale = std::fabs(ph.PAR(u, n)) * t * t + std::fabs(ph.PAR(u + 1, n)) * t + std::fabs(ph.PAR(u + 2, n));
    widths.push_back({.x = t, .width = hg * hg, .floor = 1.0e-5f * scale, .set = set});
    positions.push_back(two_theta);
  }
}

// The kinds of width a pattern's phases have held, with the warning line of each.
enum class Width_Kind { Caglioti, TOF_Gaussian, TOF_Lorentzian };

std::string Held_Line(Width_Kind kind, int p, int n, float position) {
  namespace qs = quellix::system;
  switch (kind) {
    case Width_Kind::TOF_Gaussian:
      return qs::Write_Format("(a,i3,a,i3,a,f8.4)",
                              " WARNING, shifts of Sig-2, Sig-1, Sig-0 held: the Gaussian sigma^2 of phase", p,
                              " in pattern", n, " would go below zero at d:", position);
    case Width_Kind::TOF_Lorentzian:
      return qs::Write_Format("(a,i3,a,i3,a,f8.4)",
                              " WARNING, shifts of Gam-2, Gam-1, Gam-0 held: the Lorentzian FWHM of phase", p,
                              " in pattern", n, " would go below zero at d:", position);
    case Width_Kind::Caglioti: break;
  }
  return qs::Write_Format("(a,i3,a,i3,a,f8.3)", " WARNING, shifts of U, V, W held: the Gaussian FWHM^2 of phase", p,
                          " in pattern", n, " would go below zero at 2theta:", position);
}

// The lists of a cycle's widths, kept from cycle to cycle: the guard runs in every cycle.
struct Width_Lists {
  std::vector<Peak_Width> widths;
  std::vector<float> positions;
};
Width_Lists Lists;

}  // namespace

void Hold_Cycle_Widths(const Run_Model& model, Run_Arrays& arrays, int npar) {
  const PCR_Control_Type& pcr = model.pcr;
  Refined_Params_Type& rp = arrays.params;
  std::vector<Peak_Width>& widths = Lists.widths;
  std::vector<float>& positions = Lists.positions;
  for (int n = 1; n <= pcr.NPATT; ++n) {
    const int uni = model.patterns[n].Uni;
    if (!Pattern_In_Cycles(pcr, n) || Pattern_Integrated(pcr, model.patterns, n) ||
        (uni != Uni_Angle && uni != Uni_TOF))
      continue;
    const bool tof = uni == Uni_TOF;
    for (int p = 1; p <= std::min(pcr.Nph, PCR_Max_Phases); ++p) {
      const PCR_Phase_Type& ph = model.phases[p];
      if (ph.Contrib[n] == 0) continue;
      for (const Width_Kind kind : {Width_Kind::Caglioti, Width_Kind::TOF_Gaussian, Width_Kind::TOF_Lorentzian}) {
        if (tof != (kind != Width_Kind::Caglioti)) continue;
        const bool lorentzian = kind == Width_Kind::TOF_Lorentzian;
        const Width_Terms terms = Pair_Terms(pcr, ph, n, npar, tof, lorentzian ? par::Gam_2 : par::U);
        if (!Any_Term(terms)) continue;
        if (tof) TOF_Pair_Widths(model, arrays, n, p, lorentzian, widths, positions);
        else Angle_Pair_Widths(model, arrays, n, p, widths, positions);
        const Width_Hold hold = Hold_Widths(widths, terms, rp.RJAC, rp.VX.data());
        if (hold.first_held < 0) continue;
        const std::string line = Held_Line(kind, p, n, positions[hold.first_held]);
        Write_Screen_Message(line);
        Listing_Line(line);
      }
    }
  }
}

}  // namespace tarnvale
