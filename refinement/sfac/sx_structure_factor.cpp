// The single-crystal structure factor of the integrated-intensity phases and the walk over a
// phase's block of reflections, shared by the cycle, the simulation and the set-up's rescaling.
#include "sfac/sx_structure_factor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/integrated_intensities.h"
#include "data/sx_extinction.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "sfac/basis_function_sf.h"
#include "sfac/flipping_ratio.h"
#include "sfac/magnetic_operator_sf.h"
#include "sfac/modulated_sf.h"
#include "sfac/nuclear_sf.h"
#include "sfac/sf_model.h"
#include "sfac/shubnikov_sf.h"
#include "sfac/structure_factor_dispatch.h"
#include "sfac/symmetry_mode_sf.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_statistics.h"
#include "base/run_units.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

using quellix::Vec3f;

// Parameter numbers are stored as floats beside the values they belong to. The callers in the
// structure-factor routine take a number above 0 as refined and use it as the index into the
// derivative array, so 7.0 addresses derivative 7 and 0 means no derivative.
int Number_Of(float aux) { return static_cast<int>(aux); }

float Scale_Of(int phase, int pattern, int c) { return Domain_Scale(phase, pattern, c); }

// A zero or negative sum, or one that is not a number, gives 0, which the rescaling reads as no
// information about the scale.
float Ratio_Or_Zero(float num, float den) { return den > 0.0f ? num / den : 0.0f; }

// The domain contributions of the first cycle, written to the magnetic-domain file: H, Fm, then
// each domain's and each chiral twin's |F|^2. The record's buffer is reused from call to call.
std::vector<float> Domain_Record;

void Write_Domain_Record(int pattern, const Vec3f& h, float fm, int n, const quellix::Slots<float, Max_Domains>& fi,
                         const quellix::Slots<float, Max_Domains>* fc) {
  // The record is wanted once per reflection, so cycles after the first write nothing, and neither
  // do patterns of another kind or runs in which the unit is not open.
  if (PCR_Patterns[pattern].Hkl != Hkl_Magnetic_Domains || Run_Statistics.Current_Cycle > 1 ||
      !quellix::system::Is_Unit_Connected(Domain_Contributions_Unit))
    return;
  Domain_Record.clear();
  Domain_Record.insert(Domain_Record.end(), {h[0], h[1], h[2], fm});
  for (int i = 1; i <= n; ++i) Domain_Record.push_back(fi[i]);
  if (fc)
    for (int i = 1; i <= n; ++i) Domain_Record.push_back((*fc)[i]);
  quellix::system::Write_Format_To_Unit(Domain_Contributions_Unit, "(3f7.2,48f10.4)", Domain_Record);
}

// Set numbers count from 1; 0 or a number beyond the table gives null, which the callers take as a
// phase without domains.
const MagDom_Set_Type* Domain_Set_Of(int phase) {
  const int set = PCR_Phases[phase].Magnetic.MagDom_Set;
  return set >= 1 && set <= Max_Domain_Sets ? &Magnetic_Domains.Sets[set] : nullptr;
}

// Magnetic routine R of a phase: the helix (Hel 2), the basis functions (Isy -2), or the
// operators; a domain translation reaches the operator routine only.
void Magnetic_Routine(int pattern, int r, int phase, int nsym, int nat, int offset, int cen, const Vec3f& h, float s2,
                      const Magnetic_Call_Options& o, float& v) {
  const SF_Phase_Type& sp = SF_Data.Phases[phase];
  v = 0.0f;
  if (sp.Hel == 2) {
    // The options are copied because the caller uses its own object again for the chiral twin and
    // must keep the origin in it.
    Magnetic_Call_Options q = o;
    q.Origin.reset();
    Calc_Magnetic_SF_Helix(pattern, r, phase, nsym, nat, offset, cen, h, s2, v, q);
  } else if (sp.Isy == Isy_Basis_Functions) {
    Magnetic_Call_Options q = o;
    q.Origin.reset();
    Calc_Magnetic_SF_Basis_Functions(pattern, r, phase, nsym, nat, offset, cen, h, s2, v, q);
  } else {
    Calc_Magnetic_Structure_Factor(pattern, r, phase, nsym, nat, offset, cen, h, s2, v, o);
  }
}

// The options of domain i of a set.
Magnetic_Call_Options Domain_Options(const MagDom_Set_Type& ds, int i) {
  Magnetic_Call_Options o;
  o.TM = ds.Dom_Rot[i];
  // Origin stays unset unless the set lists translations, so the routines can tell a missing
  // translation from a zero one.
  if (ds.Dom_Trans_Given) o.Origin = ds.Dom_Trans[i];
  o.Selector = ds.Dom_Twin ? 'T' : 'N';
  return o;
}

}  // namespace

// The extinction routine's warning of this pass, once, then cleared for the next pass.
void Report_Extinction_Warning() {
  if (!Extinction_Warning.Raised) return;
  Write_Screen_Message(Extinction_Warning.Line);
  Write_Screen_Message(std::string(120, ' '));
  Extinction_Warning.Raised = false;
}

// Total reflections read for the pattern, and the companions of the phases before `phase`.
int SX_Pattern_Total(int pattern) {
  // Phases whose data were not read contribute nothing, so the total matches the slots taken by
  // observed reflections. The walk needs it to place companion slots.
  int t = 0;
  for (int k = 1; k <= PCR.Nph; ++k) {
    const Integrated_Data_Type& d = Integrated_Data[k][pattern];
    if (d.Read) t += d.Nref;
  }
  return t;
}
int SX_Companions_Before(int phase, int pattern) {
  int m = 0;
  for (int k = 1; k < phase; ++k) {
    const Integrated_Data_Type& d = Integrated_Data[k][pattern];
    if (d.Read) m += d.Companions;
  }
  return m;
}

// The six cell parameters form 1/d^2 and the quarter turns it into s^2 = 1/(4 d^2). With A = B = C
// = 0.01 and no cross terms, h = (2,0,0) gives 0.25 * 0.04 = 0.01. The cross terms are multiplied
// by kl, hl and hk once, so D, E and F must already contain the factor 2.
float SX_S2(int phase, int pattern, const Vec3f& h) {
  const float A = PAR(phase, par::Cell_A, pattern), B = PAR(phase, par::Cell_B, pattern),
              C = PAR(phase, par::Cell_C, pattern);
  const float D = PAR(phase, par::Cell_D, pattern), E = PAR(phase, par::Cell_E, pattern),
              F = PAR(phase, par::Cell_F, pattern);
  return 0.25f *
         (A * h[0] * h[0] + B * h[1] * h[1] + C * h[2] * h[2] + D * h[1] * h[2] + E * h[0] * h[2] + F * h[0] * h[1]);
}

SX_Phase_Walk Start_SX_Walk(int phase, int pattern) {
  SX_Phase_Walk w;
  w.phase = phase;
  w.pattern = pattern;
  const Integrated_Data_Type& d = Integrated_Data[phase][pattern];
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  w.first = d.First_Slot;
  // With no reflections last falls one below first, so a loop over the block does not run.
  w.last = d.First_Slot + d.Nref - 1;
  // The call is built only for the phase's counts; its vector and s^2 are placeholders and are not
  // read from it.
  const Structure_Factor_Call call = Make_Structure_Factor_Call(pattern, std::max(w.first, 1), phase, {}, 0.0f);
  w.nsym = call.Nsym;
  w.nat = call.Nat;
  w.offset = call.Offset;
  w.cen = call.Cen;
  w.lambda0 = d.Lambda;
  w.x_half = PAR(phase, par::x_Lamb1_2, pattern);
  w.n_half = Number_Of(PAR_Aux(phase, par::x_Lamb1_2, pattern));
  // A refined half-wavelength ratio switches the companions on even while its value is 0, since
  // its derivative depends on their calculated values.
  w.half = w.n_half != 0 || w.x_half > 1.0e-4f;
  w.vectors = ph.Nvk != 0;
  w.flipping_ratio_phase = std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic && d.Itypdata == 2;
  w.T = SX_Pattern_Total(pattern);
  w.companion_base = SX_Companions_Before(phase, pattern);
  return w;
}

// The integer indices stay those of the main reflection, while h moves to the satellite: (1,0,2)
// with k = (0,0,0.5) gives hint (1,0,2) and h (1,0,2.5).
void SX_Reflection_Vector(const SX_Phase_Walk& w, int r, std::array<int, 3>& hint, Vec3f& h) {
  const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(r, w.pattern));
  hint = {c.h, c.k, c.l};
  h = {static_cast<float>(c.h), static_cast<float>(c.k), static_cast<float>(c.l)};
  const int t = Refl_Arrays.IHKL(r, w.pattern);
  if (w.vectors && t > 0) {
    const Vec3f& k = PCR_Phases[w.phase].Magnetic.Kvec[t];
    for (int i = 0; i < 3; ++i) h[i] += k[i];
  }
}

void Clear_SX_Derivatives(int npar) {
  float* d = Refined_Params.DERIV.data();
  // Parameter numbers start at 1, so slot 0 is left alone, and a negative count clears nothing.
  // The routines add to this array with +=, so whatever is not cleared carries over into the next
  // reflection.
  std::fill(d + 1, d + 1 + std::max(npar, 0), 0.0f);
}

// The companion slot takes the main reflection's vector, extinction values (the argument
// factor scales with lambda^3: one eighth at half the wavelength) and time-of-flight factor.
void Prepare_SX_Companion_Slot(int pattern, int r, int r2) {
  Refl_Arrays_Type& ra = Refl_Arrays;
  ra.IHKL(r2, pattern) = ra.IHKL(r, pattern);
  ra.REFS(r2, 1, pattern) = 0.125f * ra.REFS(r, 1, pattern);
  // Column 5, which can hold the reflection's own wavelength, is copied unchanged; the halved
  // wavelength is therefore passed to the extinction routine as an argument.
  for (int c = 2; c <= 6; ++c) ra.REFS(r2, c, pattern) = ra.REFS(r, c, pattern);
}

bool Integrated_Data_Read(int pattern) {
  // Pattern 0 asks about all patterns of the run; another number restricts the search to that one.
  for (int k = 1; k <= PCR.Nph && k <= 16; ++k)
    for (int p = pattern == 0 ? 1 : pattern; p <= (pattern == 0 ? PCR.NPATT : pattern); ++p)
      if (Integrated_Data[k][p].Read) return true;
  return false;
}

bool SX_Phase_Takes_Part(int phase, int pattern) {
  if (PCR.Cry == Cry_All_Integrated) return true;
  // Both signs of the code take part in the walk, whereas the rescaling below accepts the positive
  // one only.
  return std::abs(PCR_Phases[phase].Irf[pattern]) == Irf_Integrated;
}

// Chooses the evaluation by phase type: cases that need domains, chirality or a split by
// propagation vector are handled here, and the others leave the switch for the plain dispatch at
// the end. Derivatives of domain populations and of the chiral fraction are added to the shared
// array, so the caller clears it beforehand. The magnetic part goes to BK and the total to result.
void Calc_SX_Structure_Factor_Full(int pattern, int r, int phase, int nsym, int nat, int offset, int cen,
                                   const std::array<int, 3>& /*hint*/, const Vec3f& h, float s2, float& result,
                                   bool nuclear_by_code) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const SF_Phase_Type& sp = SF_Data.Phases[phase];
  const int jbt = ph.Jbt;
  // Magnetic parts are kept in the last MaxREFLX places of BK. With MaxPOINT 10000 and MaxREFLX
  // 2000, reflection 1 lands at 8001 and reflection 2000 at 10000; an index outside the array is
  // skipped without a message.
  const int bk_index = Run_Dimensions.MaxPOINT - Run_Dimensions.MaxREFLX + r;
  float* deriv = Refined_Params.DERIV.data();
  const bool bk_ok = bk_index >= 1 && bk_index <= Run_Dimensions.MaxPOINT && !Pattern_Arrays.BK.values.empty();
  const auto store_bk = [&](float fm) {
    if (bk_ok) Pattern_Arrays.BK(bk_index, pattern) = fm;
  };
  const MagDom_Set_Type* ds = Domain_Set_Of(phase);
  const int nd = ds ? std::min(ds->N_Dom, Max_Domains) : 0;
  const int t = Refl_Arrays.IHKL(r, pattern);

  // The magnetic evaluation over domains and chiralities, with the derivatives of the domain
  // populations and of the chiral fraction.
  const auto evaluate_M = [&]() {
    const auto R = [&](const Magnetic_Call_Options& o, float& v) {
      Magnetic_Routine(pattern, r, phase, nsym, nat, offset, cen, h, s2, o, v);
    };
    float fm = 0.0f;
    if (!ds) {
      float fa = 0.0f;
      R(Magnetic_Call_Options{}, fa);
      fm = fa;
      if (ph.Magnetic.Chiral_Flag) {
        Magnetic_Call_Options oc;
        oc.Chirality = true;
        float fb = 0.0f;
        R(oc, fb);
        const float cf = PAR(phase, par::Chir_frac, pattern);
        // The fraction mixes the two hands linearly, so its derivative is simply fb - fa. With fa
        // = 8, fb = 4 and cf = 0.25 the mixture is 7 and the derivative -4.
        fm = (1.0f - cf) * fa + cf * fb;
        const int num = Number_Of(PAR_Aux(phase, par::Chir_frac, pattern));
        if (num > 0) deriv[num] += fb - fa;
      }
      return fm;
    }
    quellix::Slots<float, Max_Domains> fi{}, fc{};
    for (int i = 1; i <= nd; ++i) {
      Magnetic_Call_Options o = Domain_Options(*ds, i);
      R(o, fi[i]);
      fm += ds->Dom_Pop[i][1] * fi[i];
      if (ds->Dom_Chiral) {
        // The same options serve the twin, so the domain's rotation and translation carry over and
        // only the hand changes.
        o.Chirality = true;
        R(o, fc[i]);
        fm += ds->Dom_Pop[i][2] * fc[i];
      }
    }
    Write_Domain_Record(pattern, h, fm, nd, fi, ds->Dom_Chiral ? &fc : nullptr);
    // The populations share a fixed sum, so the last one absorbs each change and the derivative is
    // a difference from its value. Without chirality the last domain is the dependent one and is
    // skipped. With chirality it is the twin of the last domain: with two domains, fi[1], fc[1]
    // and fi[2] are each compared with fc[2], and the entry for fc[2] itself adds 0.
    for (int i = 1; i <= nd; ++i) {
      const int n1 = Number_Of(ds->Dom_Pop_Par[i][1]);
      const int n2 = Number_Of(ds->Dom_Pop_Par[i][2]);
      if (!ds->Dom_Chiral) {
        if (i < nd && n1 > 0) deriv[n1] += fi[i] - fi[nd];
      } else {
        if (n1 > 0) deriv[n1] += fi[i] - fc[nd];
        if (n2 > 0) deriv[n2] += fc[i] - fc[nd];
      }
    }
    return fm;
  };
  // The domain sum of a routine giving (Fn, F_i) per domain, optionally with the population
  // derivatives of a set without chirality; Fn is the same for every domain.
  const auto domain_sum = [&](const auto& routine, bool derivatives, float& fn) {
    quellix::Slots<float, Max_Domains> fi{};
    float fm = 0.0f;
    for (int i = 1; i <= nd; ++i) {
      const Mat3i tm = ds->Dom_Rot[i];
      const Vec3f tr = ds->Dom_Trans[i];
      const char code = ds->Dom_Twin ? 'T' : 'N';
      // Each pass overwrites fn rather than weighting it, so the nuclear part enters the total
      // once. A missing translation is passed as null, not as a zero vector.
      routine(&tm, ds->Dom_Trans_Given ? &tr : nullptr, &code, fn, fi[i]);
      fm += ds->Dom_Pop[i][1] * fi[i];
    }
    Write_Domain_Record(pattern, h, fm, nd, fi, nullptr);
    if (derivatives)
      for (int i = 1; i < nd; ++i) {
        const int n1 = Number_Of(ds->Dom_Pop_Par[i][1]);
        if (n1 > 0) deriv[n1] += fi[i] - fi[nd];
      }
    return fm;
  };

  switch (jbt) {
    case Jbt_Magnetic:
    case -Jbt_Magnetic: {
      const float fm = evaluate_M();
      result = fm;
      store_bk(fm);
      return;
    }
    case -Jbt_Modes: {
      // Without a domain set the plain dispatch below does the whole job, including the magnetic
      // part for BK.
      if (!ds) break;
      float fn = 0.0f;
      const float fm = domain_sum(
          [&](const Mat3i* tm, const Vec3f* tr, const char* code, float& n, float& f) {
            Calc_Symmetry_Mode_SF(pattern, r, phase, nat, offset, cen, h, s2, n, f, tm, tr, code);
          },
          true, fn);
      result = fn + fm;
      store_bk(fm);
      return;
    }
    case Jbt_Nuclear_Magnetic:
    case -Jbt_Nuclear_Magnetic: {
      // Flipping ratios of a nuclear-and-magnetic phase: the ratio itself (BK written there).
      if (Integrated_Data[phase][pattern].Itypdata == 2) {
        Calc_Multipolar_Magnetic_SF(pattern, r, phase, nsym, nat, offset, cen, h, s2, result);
        return;
      }
      if (sp.Isy == Isy_Shubnikov) {
        if (!ds) break;
        float fn = 0.0f;
        const float fm = domain_sum(
            [&](const Mat3i* tm, const Vec3f* tr, const char* code, float& n, float& f) {
              Calc_Shubnikov_Group_SF(pattern, r, phase, nat, offset, cen, h, s2, n, f, tm, tr, code);
            },
            false, fn);
        result = fn + fm;
        store_bk(fm);
        return;
      }
      if (t != 0) {
        const float fm = evaluate_M();
        result = fm;
        store_bk(fm);
        return;
      }
      // The reflection without propagation vector: its nuclear part (none for a reflection that
      // neither counts nor has a companion) and the magnetic part at k = 0.
      float fn = 0.0f;
      if (!nuclear_by_code || Refl_Arrays.ICOD(r, pattern) >= 1 || Companion_Code(r, pattern) >= 1)
        Calc_Nuclear_Structure_Factor(pattern, r, phase, nsym, nat, offset, cen, h, s2, fn);
      float fm = 0.0f;
      if (sp.MagMat >= 1 && sp.Nvk == 0) {
        const auto R = [&](const Magnetic_Call_Options& o, float& v) {
          v = 0.0f;
          if (sp.Isy == Isy_Basis_Functions)
            Calc_Magnetic_SF_Basis_Functions(pattern, r, phase, nsym, nat, offset, cen, h, s2, v, o);
          else Calc_Magnetic_Structure_Factor(pattern, r, phase, nsym, nat, offset, cen, h, s2, v, o);
        };
        if (!ds) {
          R(Magnetic_Call_Options{}, fm);
        } else {
          quellix::Slots<float, Max_Domains> fi{};
          for (int i = 1; i <= nd; ++i) {
            Magnetic_Call_Options o = Domain_Options(*ds, i);
            // A domain translation reaches the operator routine only, the same rule that
            // Magnetic_Routine keeps.
            if (sp.Isy == Isy_Basis_Functions) o.Origin.reset();
            R(o, fi[i]);
            fm += ds->Dom_Pop[i][1] * fi[i];
          }
          Write_Domain_Record(pattern, h, fm, nd, fi, nullptr);
        }
        store_bk(fm);
      }
      result = fn + fm;
      return;
    }
    case Jbt_Modulated:
    case -Jbt_Modulated: {
      // The nuclear part for the main reflections and the vectors that modulate the structure,
      // the magnetic part (chirality mixed, no domains) for the vectors that carry moments.
      const bool nuclear = t == 0 || (t > 0 && sp.Displacive_K_Flag[t] != 0);
      float fn = 0.0f;
      if (nuclear) Calc_Modulated_Structure_Factor(pattern, r, phase, nsym, nat, offset, cen, h, s2, fn);
      float fm = 0.0f;
      if (t > 0 && sp.Magnetic_K_Flag[t] != 0 && sp.MagMat >= 1) {
        Calc_Magnetic_Structure_Factor(pattern, r, phase, nsym, nat, offset, cen, h, s2, fm);
        if (ph.Magnetic.Chiral_Flag) {
          Magnetic_Call_Options oc;
          oc.Chirality = true;
          float fb = 0.0f;
          Calc_Magnetic_Structure_Factor(pattern, r, phase, nsym, nat, offset, cen, h, s2, fb, oc);
          const float cf = PAR(phase, par::Chir_frac, pattern);
          const int num = Number_Of(PAR_Aux(phase, par::Chir_frac, pattern));
          // The derivative needs the unmixed fm, so it must be taken before the next line
          // overwrites that value with the mixture.
          if (num > 0) deriv[num] += fb - fm;
          fm = (1.0f - cf) * fm + cf * fb;
        }
        store_bk(fm);
      }
      result = fn + fm;
      return;
    }
    default: break;
  }
  float value = 0.0f, magnetic = 0.0f;
  // The dispatch clears its outputs even when it has no routine for the type, so it gets local
  // variables, and result keeps the caller's value in that case.
  if (!Calc_Phase_Structure_Factor(pattern, r, phase, nsym, nat, offset, cen, h, s2, value, magnetic)) return;
  result = value;
  const int a = std::abs(jbt);
  // The mode type counts only with its negative sign, because the positive one calculates no
  // magnetic part.
  if (a == 5 || a == 10 || a == 15 || jbt == -Jbt_Modes) store_bk(magnetic);
}

// Calculates the reflections of each integrated phase and returns observed over calculated sums.
// Phases that do not take part keep the ratio the caller passed in, while those without data get
// 0. FF, CORR and the companion slots are overwritten on the way.
void Simulate_Flipping_Ratios(int pattern, quellix::Slots<float, 16>& ratios) {
  Refl_Arrays_Type& ra = Refl_Arrays;
  const int maxr = Run_Dimensions.MaxREFLX;
  const int npar = 0;
  for (int j = 1; j <= PCR.Nph && j <= 16; ++j) {
    if (!SX_Phase_Takes_Part(j, pattern)) continue;
    ratios[j] = 0.0f;
    const Integrated_Data_Type& d = Integrated_Data[j][pattern];
    if (!d.Read || d.Nref < 1) continue;
    const PCR_Phase_Type& ph = PCR_Phases[j];
    const SX_Phase_Walk w = Start_SX_Walk(j, pattern);
    const int jtyp = ph.Jtyp[pattern];
    const float rmub = ph.Rmub[pattern];
    float SI = 0.0f, SO = 0.0f, ic = 0.0f;
    int m = 0;
    // The walk runs backwards because a group's observation sits on its first member. If slots 1
    // to 3 hold FOBS 10, -1, -1 in a file of groups, slots 3 and 2 only add to ic, and slot 1 adds
    // its own part and compares the total with 10.
    for (int r = w.last; r >= w.first; --r) {
      std::array<int, 3> hint{};
      Vec3f h{};
      SX_Reflection_Vector(w, r, hint, h);
      const float s2 = SX_S2(j, pattern, h);
      const int c = std::abs(ra.ICOD(r, pattern));
      float& ff = ra.FF(r, pattern);
      float& corr = ra.CORR(r, pattern);
      // With Jtyp -1 each reflection brings its own wavelength; otherwise the one of the data set
      // holds for the whole block.
      const float lambda = jtyp == -1 ? ra.REFS(r, 5, pattern) : w.lambda0;
      float g = 0.0f;
      Clear_SX_Derivatives(npar);
      if (!w.half && c == 0) {
        ff = 0.0f;
        corr = 1.0f;
      } else {
        if (c != 0) {
          ff = 0.0f;
          Calc_SX_Structure_Factor_Full(pattern, r, j, w.nsym, w.nat, w.offset, w.cen, hint, h, s2, ff);
          if (w.flipping_ratio_phase) {
            g = 1.0f;
            // In a run made up of integrated data the calculated ratio replaces the observation,
            // and the comparison below already reads this new value.
            if (PCR.Cry == Cry_All_Integrated) ra.FOBS(r, pattern) = ff;
          } else {
            g = Scale_Of(j, pattern, c);
            Calc_Extinction_SX(pattern, r, j, {h[0], h[1], h[2]}, s2, lambda);
          }
        } else {
          ff = 0.0f;
          corr = 1.0f;
          // An excluded main reflection has no usable scale number, so the companion's is taken,
          // and at least 1 keeps the number valid.
          g = Scale_Of(j, pattern, std::max(std::abs(Companion_Code(r, pattern)), 1));
        }
        if (w.half && Companion_Code(r, pattern) != 0) {
          ++m;
          // Companions fill slots downwards from below the space set aside for all observed
          // reflections: with maxr 1000, T 100 and a base of 5, the first goes to 894 and the next
          // to 893. The numbering follows the backward walk, so changing the direction would
          // change which slot belongs to which reflection.
          const int r2 = maxr - w.T - w.companion_base - m;
          Prepare_SX_Companion_Slot(pattern, r, r2);
          const Vec3f h2{2.0f * h[0], 2.0f * h[1], 2.0f * h[2]};
          float& ff2 = ra.FF(r2, pattern);
          ff2 = 0.0f;
          // At half the wavelength the same setting reflects from the doubled indices, so s^2,
          // quadratic in h, grows fourfold, for example from 0.01 to 0.04.
          Calc_SX_Structure_Factor_Full(pattern, r, j, w.nsym, w.nat, w.offset, w.cen,
                                        {2 * hint[0], 2 * hint[1], 2 * hint[2]}, h2, 4.0f * s2, ff2);
          Calc_Extinction_SX(pattern, r2, j, {h2[0], h2[1], h2[2]}, 4.0f * s2, 0.5f * lambda);
        }
      }
      // For a flipping ratio the correction is replaced by 1, since that branch neither sets corr
      // nor calls the extinction routine, and the array may hold an older value.
      ic += g * ff * (w.flipping_ratio_phase && c != 0 ? 1.0f : corr);
      const float fo = ra.FOBS(r, pattern), sigma = ra.SIGM(r, pattern);
      if (fo < rmub * sigma) {
        // A member of an observation group only in a file of groups (iPow not 0).
        if (fo >= 0.0f || Integrated_Data[j][pattern].iPow == 0) ic = 0.0f;
        continue;
      }
      // An observation left out of the fit (code 0: beyond the range, or excluded) has nothing
      // calculated, and takes no part in the ratio of the sums either.
      if (c == 0) {
        ic = 0.0f;
        continue;
      }
      SI += ic;
      SO += fo;
      ic = 0.0f;
    }
    ratios[j] = Ratio_Or_Zero(SO, SI);
  }
  Report_Extinction_Warning();
}

void Rescale_Integrated_Phases(int pattern) {
  quellix::Slots<float, 16> ratios{};
  Simulate_Flipping_Ratios(pattern, ratios);
  for (int j = 1; j <= PCR.Nph && j <= 16; ++j) {
    PCR_Phase_Type& ph = PCR_Phases[j];
    // Only the positive code is rescaled, although the negative one was simulated too.
    if (ph.Irf[pattern] != Irf_Integrated) continue;
    // A ratio of summed flipping ratios says nothing about the magnetic scale.
    if (std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic && Integrated_Data[j][pattern].Itypdata == 2) continue;
    const float u = ratios[j];
    // A ratio of 0 or below (nothing calculated) says nothing about the scale.
    if (!(u > 0.0f) || std::fabs(u - 1.0f) * 100.0f <= 50.0f) continue;
    const bool first_coded = PAR_Code(j, par::Scale, pattern) != 0.0f;
    if ((first_coded || PCR.Num_Refined == 0) && std::abs(ph.Jbt) != Jbt_Magnetic) {
      for (int c = 1; c <= par::Scale_Count; ++c) {
        const int slot = par::Scale_Slots[c];
        // Coded scales are multiplied, and uncoded ones stay as given. When the run refines
        // nothing, the first scale is changed even without a code. With a ratio of 2, a scale of
        // 0.5 becomes 1.0.
        if (PAR_Code(j, slot, pattern) != 0.0f || (c == 1 && PCR.Num_Refined == 0)) PAR(j, slot, pattern) *= u;
      }
      Write_Message_Value(
          " => Scale factors of integrated-intensity phase rescaled by the observed/calculated ratio:", j, u, 3);
    }
  }
}

}  // namespace tarnvale
