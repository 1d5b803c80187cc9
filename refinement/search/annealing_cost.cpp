/*
 * Turns the current model of one phase into a single cost for the annealing search. Calc_SA_Cost
 * clears the flags in SA_Cost_Last, has Calc_SA_Intensities fill FF for the slots, then either
 * hands over to SA_Profile_Cost (Ipr -1 or -2) or compares scaled intensities with the observed
 * ones. FF, the scale parameters and the plot arrays are shared run state, so an evaluation leaves
 * its mark on them. The scale fit comes before the comparison on both paths, because the cost must
 * see the new scale.
 */
#include "search/annealing_cost.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "search/annealing_sf.h"
#include "data/integrated_intensities.h"
#include "pcr/profile_points_file.h"
#include "data/sx_extinction.h"
#include "sfac/basis_function_sf.h"
#include "sfac/conical_sf.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/rigid_body_sf.h"
#include "sfac/shubnikov_sf.h"
#include "sfac/symmetry_mode_sf.h"
#include "base/run_dimensions.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

// A number outside 0..Scale_Count falls back to the first scale instead of reading past the table.
// By the header's list, k = 6 gives parameter 12 and k = 7 gives 20, so scale numbers and
// parameter numbers must not be mixed.
int SA_Scale_Parameter(int k) { return k >= 0 && k <= par::Scale_Count ? par::Scale_Slots[k] : par::Scale; }

std::string Check_SA_Phase_Type(int phase) {
  const int jbt = SF_Data.Phases[phase].Jbt;
  // Crystal and rigid-body phases are accepted with a positive Jbt alone, the other types with
  // either sign. The list has to agree with the branches of Calc_SA_Intensities, where a type that
  // matches no branch gets F^2 = 0 without a message.
  if (jbt == Jbt_Crystal || jbt == Jbt_Rigid_Bodies || std::abs(jbt) == Jbt_Modes || std::abs(jbt) == Jbt_Magnetic ||
      std::abs(jbt) == Jbt_Conical || std::abs(jbt) == Jbt_Nuclear_Magnetic)
    return "";
  return "Phase " + std::to_string(phase) +
         ": the search has no structure factor for this phase type (Jbt = " + std::to_string(jbt) + ")";
}

namespace {

// |M_perp|^2 of one slot by the magnetic chain: helices, basis functions or magnetic matrices;
// over the domains of the phase's record weighted by their populations (and their chiral twins
// by the chiral populations), or, without a record, mixed with the chiral form by the phase's
// chiral fraction when its chirality switch is set.
float Magnetic_Chain(int pattern, int start, int i, int phase, int offset, const Vec3f& h, float s2) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  const PCR_Phase_Type& pp = PCR_Phases[phase];
  // The choice of routine sits in one place, so that the plain, chiral and domain passes differ in
  // their options alone. A helix is tested before the basis functions and takes precedence when
  // both apply.
  const auto one = [&](const Magnetic_Call_Options& o) {
    float v = 0.0f;
    if (ph.Hel == 2) Calc_Magnetic_SF_Helix(pattern, i, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, v, o);
    else if (ph.Isy == Isy_Basis_Functions)
      Calc_Magnetic_SF_Basis_Functions_SA(pattern, start, i, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, v, o);
    else Calc_Magnetic_Structure_Factor_SA(pattern, start, i, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, v, o);
    return v;
  };
  const int set = pp.Magnetic.MagDom_Set;
  if (set < 1 || set > Max_Domain_Sets) {
    Magnetic_Call_Options o;
    o.Selector = 'N';
    const float fa = one(o);
    if (!pp.Magnetic.Chiral_Flag) return fa;
    o.Chirality = true;
    // Without a domain record the two chiral forms share the intensity: with cf = 0.25, fa = 8 and
    // a chiral value of 4 the result is 0.75 * 8 + 0.25 * 4 = 7.
    const float cf = pp.PAR(par::Chir_frac, pattern);
    return (1.0f - cf) * fa + cf * one(o);
  }
  const MagDom_Set_Type& d = Magnetic_Domains.Sets[set];
  float fm = 0.0f;
  for (int k = 1; k <= std::min(d.N_Dom, Max_Domains); ++k) {
    const std::size_t q = k;
    // The options are made afresh for each domain, since Chirality is switched on further down and
    // must not carry over to the next one.
    Magnetic_Call_Options o;
    o.TM = d.Dom_Rot[q];
    // The domain's translation goes to the magnetic-matrix routine alone; for helices and basis
    // functions the origin keeps its default.
    if (d.Dom_Trans_Given && ph.Hel != 2 && ph.Isy != Isy_Basis_Functions) o.Origin = d.Dom_Trans[q];
    o.Selector = d.Dom_Twin ? 'T' : 'N';
    fm += d.Dom_Pop[q][1] * one(o);
    if (d.Dom_Chiral) {
      o.Chirality = true;
      // The chiral twin repeats the same rotation and origin with its own population. The
      // populations are used as they stand, with no division by their sum.
      fm += d.Dom_Pop[q][2] * one(o);
    }
  }
  return fm;
}

// F^2 of a phase whose group carries the magnetism (Shubnikov group, Isy 2 of type 10, or the
// symmetry modes of type -6): nuclear plus magnetic part, the magnetic part summed over the
// domains of the phase's record weighted by their populations (no chiral forms), the nuclear
// part that of the last domain. fm receives the magnetic part.
template <class Service>
float Group_Sum(int phase, Service service, float& fm) {
  const PCR_Phase_Type& pp = PCR_Phases[phase];
  const int set = pp.Magnetic.MagDom_Set;
  float fn = 0.0f;
  fm = 0.0f;
  if (set < 1 || set > Max_Domain_Sets) {
    service(fn, fm, nullptr, nullptr, "N");
    return fn + fm;
  }
  const MagDom_Set_Type& d = Magnetic_Domains.Sets[set];
  const char* letter = d.Dom_Twin ? "T" : "N";
  for (int k = 1; k <= std::min(d.N_Dom, Max_Domains); ++k) {
    const std::size_t q = k;
    float m = 0.0f;
    // Each pass writes fn anew while the magnetic part is gathered in fm by population, so the
    // nuclear part enters the total once and not once per domain.
    service(fn, m, &d.Dom_Rot[q], d.Dom_Trans_Given ? &d.Dom_Trans[q] : nullptr, letter);
    fm += d.Dom_Pop[q][1] * m;
  }
  return fn + fm;
}

// The pattern's magnetic-intensity slot of reflection slot i (none beyond the point arrays).
float* Magnetic_Slot(int i) {
  // The magnetic slots are the last MaxREFLX places of a run of MaxPOINT: with 1000 points and 200
  // reflections, slot 1 is entry 801 and slot 200 is entry 1000. Callers must test the pointer,
  // which is null outside the array.
  const int k = Run_Dimensions.MaxPOINT - Run_Dimensions.MaxREFLX + i;
  auto& bk = Pattern_Arrays.BK;
  if (k < 1 || k >= static_cast<int>(bk.values.size())) return nullptr;
  return &bk.values[k];
}

}  // namespace

void Calc_SA_Intensities(int pattern, int phase, int offset, int start, int end) {
  // These marks say that set-up work of an earlier evaluation may be reused. They are cleared
  // before the first slot, otherwise the structure factors could be built from parameters the
  // search has since moved.
  SF_Setup_Done.Magnetic[phase] = 0;
  SF_Setup_Done.Modes[phase] = 0;
  SF_Setup_Done.Objects[phase] = 0;
  SA_Displaced.Valid[phase] = false;
  SF_Phase_Type& ph = SF_Data.Phases[phase];
  auto& r = Refl_Arrays;
  const Integrated_Data_Type& data = Integrated_Data[phase][pattern];
  const int jtyp = PCR_Phases[phase].Jtyp[pattern];
  for (int i = start; i >= end; --i) {
    // The indices are packed eight bits each with 128 added, which allows -128..127. For (1, 0,
    // -2) the bytes are 129, 128 and 126, so the code is 129 * 65536 + 128 * 256 + 126 = 8487038.
    // The sign of the stored number is dropped before unpacking.
    const int code = std::abs(r.IREFS(i, pattern));
    Vec3f h{float(((code >> 16) & 255) - 128), float(((code >> 8) & 255) - 128), float((code & 255) - 128)};
    // A satellite gets its propagation vector added, so h may be fractional from here on. Numbers
    // outside 1..Nvk leave the integer indices alone.
    const int k = r.IHKL(i, pattern);
    if (k > 0 && k <= ph.Nvk)
      for (int c = 0; c < 3; ++c) h[c] += ph.K[k][c];
    const float stl = r.REFS(i, 4, pattern);
    const float s2 = stl * stl;
    float f2 = 0.0f;
    if (ph.Jbt == Jbt_Rigid_Bodies)
      Calc_RigidBody_Structure_Factor_SA(pattern, i, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
    else if (ph.Jbt == Jbt_Crystal)
      Calc_Nuclear_Structure_Factor_SA(pattern, start, i, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
    else if (ph.Jbt == Jbt_Modes)
      Calc_SA_Cached_Structure_Factor(pattern, start, i, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
    else if (std::abs(ph.Jbt) == Jbt_Magnetic) {
      f2 = Magnetic_Chain(pattern, start, i, phase, offset, h, s2);
      if (float* m = Magnetic_Slot(i)) *m = f2;
    } else if (std::abs(ph.Jbt) == Jbt_Conical) {
      // The integer indices are unpacked again because h may already contain the propagation
      // vector.
      const std::array<int, 3> hint{((code >> 16) & 255) - 128, ((code >> 8) & 255) - 128, (code & 255) - 128};
      Calc_Conical_Magnetic_SF(pattern, i, phase, ph.Nat, offset, hint, h, s2, f2);
      if (float* m = Magnetic_Slot(i)) *m = f2;
    } else if (ph.Jbt == -Jbt_Modes) {
      float fm = 0.0f;
      f2 = Group_Sum(
          phase,
          [&](float& fn, float& m, const Mat3i* dm, const Vec3f* dt, const char* code) {
            Calc_Symmetry_Mode_SF_SA(pattern, i, phase, ph.Nat, offset, ph.Cen, h, s2, fn, m, dm, dt, code);
          },
          fm);
    } else if (std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic && ph.Isy == Isy_Shubnikov) {
      float fm = 0.0f;
      f2 = Group_Sum(
          phase,
          [&](float& fn, float& m, const Mat3i* dm, const Vec3f* dt, const char* code) {
            Calc_Shubnikov_Group_SF_SA(pattern, i, phase, ph.Nat, offset, ph.Cen, h, s2, fn, m, dm, dt, code);
          },
          fm);
      if (float* slot = Magnetic_Slot(i)) *slot = fm;
    } else if (std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic) {
      float fm = 0.0f;
      // A satellite has a magnetic part only. A fundamental reflection gets the nuclear part, plus
      // the magnetic one when the phase has magnetic matrices and no propagation vectors. The
      // Shubnikov case is caught by the branch before this one, so it must stay ahead.
      if (k != 0) {
        fm = Magnetic_Chain(pattern, start, i, phase, offset, h, s2);
        f2 = fm;
      } else {
        Calc_Nuclear_Structure_Factor_SA(pattern, start, i, phase, ph.Nsym, ph.Nat, offset, ph.Cen, h, s2, f2);
        if (ph.MagMat >= 1 && ph.Nvk == 0) {
          fm = Magnetic_Chain(pattern, start, i, phase, offset, h, s2);
          f2 += fm;
        }
      }
      if (float* m = Magnetic_Slot(i)) *m = fm;
    }
    // FF is stored before the extinction call that follows. That call takes the reflection's own
    // wavelength from REFS when Jtyp is -1, and the data set's single Lambda otherwise.
    r.FF(i, pattern) = f2;
    // The extinction of single-crystal intensities follows the structure factor.
    if (data.Read && data.Itypdata != 2 && data.iPow == 0)
      Calc_Extinction_SX(pattern, i, phase, {h[0], h[1], h[2]}, s2, jtyp == -1 ? r.REFS(i, 5, pattern) : data.Lambda);
  }
}

float SA_Profile_Cost(int pattern, int phase, const SA_Cost_Options& opt) {
  PCR_Phase_Type& pp = PCR_Phases[phase];
  const auto& r = Refl_Arrays;
  const int slots = static_cast<int>(r.FF.n1);
  auto point_sum = [&](const Spr_Point_Type& q) {
    double sum = 0.0;
    // The weights are taken in reverse order: the first slot gets the last weight.
    for (int k = 0; k < q.N_Contrib && q.N_Contrib <= q.Contrib.Last(); ++k) {
      const int slot = q.Ref_Lo + k;
      if (slot >= 1 && slot <= slots) sum += q.Contrib[q.N_Contrib - k] * r.FF(slot, pattern);
    }
    return sum;
  };
  const int n = std::min(Spr_Data.Npoints, Spr_Data.Points.Last());
  double sum_yc = 0.0;
  for (int j = 1; j <= n; ++j) {
    Spr_Point_Type& q = Spr_Data.Points[j];
    q.Ycal = static_cast<float>(pp.PAR(par::Scale, pattern) * point_sum(q));
    sum_yc += q.Ycal;
  }
  if (opt.Fit_Scale) {
    if (sum_yc > 0.0 && Spr_Data.Sum_Yobs > 0.0f) {
      const float ratio = static_cast<float>(Spr_Data.Sum_Yobs / sum_yc);
      pp.PAR(par::Scale, pattern) *= ratio;
      // The stored points are rescaled along with the parameter, which saves a second pass over
      // the contributions and keeps both in step. An observed sum of 500 against 250 gives a ratio
      // of 2.
      for (int j = 1; j <= n; ++j) Spr_Data.Points[j].Ycal *= ratio;
    } else {
      SA_Cost_Last.Scale_Skipped = true;
    }
  }
  if (opt.Plot && Pattern_Arrays.Y_Exists && Pattern_Arrays.YC_Exists && Pattern_Arrays.TXV_Exists) {
    const int room = static_cast<int>(std::min({Pattern_Arrays.Y.n1, Pattern_Arrays.YC.n1, Pattern_Arrays.TXV.n1}));
    for (int j = 1; j <= std::min(n, room); ++j) {
      const Spr_Point_Type& q = Spr_Data.Points[j];
      Pattern_Arrays.Y(j, pattern) = q.Yobs;
      Pattern_Arrays.YC(j, pattern) = q.Ycal;
      Pattern_Arrays.TXV(j, pattern) = q.X_Pos;
    }
    PCR_Patterns[pattern].NPTS = std::min(n, room);
  }
  if (!opt.Chi2) {
    // Written as a negated comparison so that a sum that is not a number also returns 0 instead of
    // entering the division.
    if (!(Spr_Data.Sum_Yobs > 0.0f)) return 0.0f;
    double d = 0.0;
    for (int j = 1; j <= n; ++j) d += std::fabs(Spr_Data.Points[j].Yobs - Spr_Data.Points[j].Ycal);
    // For observed 10 and 20 against calculated 12 and 17 the differences add to 5, and 100 * 5 /
    // 30 gives 16.67.
    return static_cast<float>(100.0 * d / Spr_Data.Sum_Yobs);
  }
  const int iwg = PCR_Patterns[pattern].Iwg;
  // Without a weight record the coefficients stay zero, and the coefficient scheme below then
  // reduces to the point's own Sigma2.
  quellix::Slots<float, 6> w{};
  if (Exists(Pattern_Arrays.WGHT) && static_cast<std::size_t>(pattern) < Pattern_Arrays.WGHT.size())
    w = Pattern_Arrays.WGHT[pattern].W;
  double chi = 0.0;
  for (int j = 1; j <= n; ++j) {
    const Spr_Point_Type& q = Spr_Data.Points[j];
    double v = q.Sigma2;
    if (iwg == Iwg_Max_Likelihood) v = Spr_Data.Mean_Sigma2;
    else if (iwg == Iwg_Unit) v = q.Sigma2 + 0.04 * std::pow((q.Yobs + 2.0 * q.Ycal) / 3.0, 2);
    else if (iwg == Iwg_Coefficients) {
      const double i =
          w[6] * std::max(double{q.Yobs}, 0.0) + (1.0 - w[6]) * q.Ycal;  // a count below zero counts as zero
      // With w[1] = 0.1, w[2] = 0.5, w[4] = 0 and i = 100 the variance is Sigma2 + 100 + 50.
      v = w[4] + q.Sigma2 + std::pow(w[1] * i, 2) + w[2] * i;
    }
    // A point without a positive variance adds nothing to the sum, yet it still counts in n for
    // the denominator.
    if (v > 0.0) chi += std::pow(q.Yobs - q.Ycal, 2) / v;
  }
  int denominator = n - opt.Parameters;
  if (denominator <= 0) {
    denominator = 1;
    SA_Cost_Last.Denominator_One = true;
  }
  return static_cast<float>(chi / denominator);
}

float SA_Observed_Sum(int pattern, int phase, int from, int to) {
  const float rmub = PCR_Phases[phase].Rmub[pattern];
  double sum = 0.0;
  for (int i = from; i >= to; --i) {
    const float f = Refl_Arrays.FOBS(i, pattern);
    // With Rmub = 3 and sigma = 2 an intensity of 6 counts and 5.9 does not. Negative values,
    // which mark the unfinished members of an overlap group, drop out here.
    if (f > 0.0f && f >= rmub * Refl_Arrays.SIGM(i, pattern)) sum += f;
  }
  return static_cast<float>(sum);
}

float Calc_SA_Cost(int pattern, int phase, int offset, int start, int end, float sum_obs, const SA_Cost_Options& opt) {
  SA_Cost_Last = {};
  Calc_SA_Intensities(pattern, phase, offset, start, end);
  const int ipr = PCR_Patterns[pattern].Ipr;
  if (ipr == -1 || ipr == -2) return SA_Profile_Cost(pattern, phase, opt);
  PCR_Phase_Type& pp = PCR_Phases[phase];
  auto& r = Refl_Arrays;
  auto calc = [&](int i) {
    // The scale is read at every call, so the same expression gives unscaled-to-date values during
    // the fit and fitted ones afterwards.
    return pp.PAR(SA_Scale_Parameter(std::abs(r.ICOD(i, pattern))), pattern) * r.CORR(i, pattern) * r.FF(i, pattern);
  };
  if (opt.Fit_Scale) {
    double sc = 0.0;
    for (int i = start; i >= end; --i)
      if (r.ICOD(i, pattern) != 0) sc += calc(i);
    if (sc > 0.0 && sum_obs > 0.0f) {
      const float ratio = static_cast<float>(sum_obs / sc);
      // All scales move by one common ratio, which keeps their proportions. The loop starts at 1
      // because numbers 0 and 1 name the same parameter, which would otherwise be multiplied
      // twice.
      for (int k = 1; k <= par::Scale_Count; ++k) pp.PAR(SA_Scale_Parameter(k), pattern) *= ratio;
    } else {
      SA_Cost_Last.Scale_Skipped = true;
    }
  }
  // The groups, on 1-based views of the pattern's columns.
  const std::int64_t off = static_cast<std::int64_t>(pattern - 1) * r.FOBS.n1 - 1;
  // The work arrays outlive the call and only grow, so repeated evaluations need no new
  // allocation. Old entries beyond the range may remain; the loop below refreshes start down to
  // end.
  thread_local quellix::Slot_Vector<float> c;
  if (c.Last() < start) c.Resize_Keeping(start);
  thread_local quellix::Slot_Vector<float> stl;
  if (stl.Last() < start) stl.Resize_Keeping(start);
  for (int i = start; i >= end; --i) {
    c[i] = r.ICOD(i, pattern) != 0 ? calc(i) : 0.0f;
    stl[i] = r.REFS(i, 4, pattern);
  }
  if (opt.Plot && Pattern_Arrays.Y_Exists && Pattern_Arrays.YC_Exists && Pattern_Arrays.TXV_Exists) {
    int g = 0;
    const int room = static_cast<int>(std::min({Pattern_Arrays.Y.n1, Pattern_Arrays.YC.n1, Pattern_Arrays.TXV.n1}));
    double run = 0.0;
    for (int i = start; i >= end; --i) {
      if (r.ICOD(i, pattern) == 0) continue;
      run += c[i];
      // A negative observed value means that the group goes on. Calculated values 4 and 6 with
      // observed -1 and 12 give one plotted point, 12 against 10, at the position of the closing
      // slot.
      if (r.FOBS(i, pattern) < 0.0f) continue;
      if (++g <= room) {
        Pattern_Arrays.Y(g, pattern) = r.FOBS(i, pattern);
        Pattern_Arrays.YC(g, pattern) = static_cast<float>(run);
        Pattern_Arrays.TXV(g, pattern) = stl[i];
      }
      run = 0.0;
    }
    PCR_Patterns[pattern].NPTS = std::min(g, room);
  }
  SA_Intensity_Data d;
  // The offset makes index i of these pointers reflection i of the pattern: with 1000 rows and
  // pattern 2 it is 999, so index 1 reaches flat element 1000, the first of the second column.
  d.FOBS = r.FOBS.data() + off;
  d.SIGM = r.SIGM.data() + off;
  d.ICOD = r.ICOD.data() + off;
  d.Calc = c.data();
  d.Stl = stl.data();
  d.Start = start;
  d.End = end;
  d.Iwg = PCR_Patterns[pattern].Iwg;
  d.Constant_Variance = opt.Constant_Variance;
  if (Exists(Pattern_Arrays.WGHT) && static_cast<std::size_t>(pattern) < Pattern_Arrays.WGHT.size())
    d.W = Pattern_Arrays.WGHT[pattern].W;
  bool one = false;
  const float cost = SA_Intensity_Cost(d, sum_obs, opt.Chi2, opt.Observed, opt.Parameters, &one);
  SA_Cost_Last.Denominator_One = one;
  return cost;
}

}  // namespace tarnvale
