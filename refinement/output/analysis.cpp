// The analysis of a refinement.
#include "output/analysis.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <vector>

#include "math/vector_matrix.h"
#include "output/cycle_listing.h"
#include "cycle/r_factors.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "profile/peak_position.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {

// Works out how trustworthy one pattern's refinement is and prints the findings to the summary,
// with short tagged records to the results file when that output is on. Analyse_Refinement
// computes first and writes afterwards: areas become phase fractions, then come the expected
// residuals, the parameter classes, the reflection counts and their range, and the Write_
// functions print from these results. The fractions must come before the reflection counts, which
// weight each reflection by them. Classify_Parameters leaves its per-parameter tallies in the
// shared Work lists, which Write_Correlated_Parameters reads later. Warning weights from that step
// feed the closing verdict.
constexpr double Pi = 3.141592653589793;
constexpr double Degrees = 57.29577951308232;

// A zero, infinite or NaN divisor yields 0 instead of spreading through the listing, so an empty
// phase or a pattern without reflections prints zeros. The numerator is not checked.
double Quotient(double a, double b) { return b != 0.0 && std::isfinite(b) ? a / b : 0.0; }

// Parameter numbers are stored as floats in the model's code fields. Rounding rather than
// truncating keeps 6.9999 as parameter 7.
int Number(float aux) { return static_cast<int>(std::lround(aux)); }

// Work lists of one call, kept between calls to avoid reallocation.
struct Analysis_Work_Lists {
  // Indexed by refined parameter number, 1..NFITPAR: class, number of places, and number of places
  // of a foreign class. They hold the last classified pattern.
  quellix::Slot_Vector<int> Class_Of, Occurrences, Distinct;
};
// One shared instance makes the analysis non-reentrant: a second call running at the same time
// would overwrite the lists before the first had printed them.
Analysis_Work_Lists Work;

template <class T>
using Per_Phase = quellix::Slots<T, 16>;      // phases 1..16
using Per_Level = quellix::Slots<double, 3>;  // levels p = 1, 1/2, 1/4 at 1..3

// The pattern under analysis: its points and the positions of its reflections.
struct Analysed_Pattern {
  // The member order is part of the contract, because Analyse_Refinement fills the first four
  // members by position.
  int n = 0, Nph = 0, NFITPAR = 0;
  const PCR_Pattern_Type& pat;
  int npts = 0;
  int nex = 0;  // excluded regions
  // Element 0 is the x of point 1, which is why Point_Of adds 1 to the position found in it.
  std::span<const float> txv{};

  // Phases that pass this test take no part in the fractions and get no lines in the per-phase
  // tables.
  bool Irf4(int p) const { return PCR_Phases[p].Irf[n] == Irf_Integrated; }
  bool Listed(int p) const { return PCR_Phases[p].Contrib[n] != 0 && !Irf4(p); }

  // Point index of an x value.
  int Point_Of(float v) const {
    // Adding 1.5 before truncation rounds to the nearest point and makes the index start at 1.
    // With Thmin 10 and Step 0.02, v = 10.044 gives 2.2 + 1.5 = 3.7, so point 3, at 10.04. The
    // result is not clamped to 1..npts, so a caller that indexes with it must test it first.
    if (pat.Constant_Step == 1 && pat.Step != 0.0f) return static_cast<int>((v - pat.Thmin) / pat.Step + 1.5f);
    return npts > 0 ? quellix::math::Locate_In_Sorted_Array(txv, npts, v) + 1 : 0;
  }

  // Position of reflection j where the profile places its peak.
  double Position(int j) const { return Reflection_Peak_Position(n, j); }
};

struct Weighted_Factors {
  double rbw = 0.0, rfw = 0.0;  // Bragg and F R-factors weighted by the phase fractions
};

// SumI turned into phase fractions; the R-factors weighted by them.
Weighted_Factors Phase_Fractions(const Analysed_Pattern& a, const Phase_Values16& RB, const Phase_Values16& RF,
                                 Phase_Values16& SumI) {
  // The loop over the total has to finish before the first division, since SumI is overwritten in
  // place below.
  double total = 0.0;
  for (int p = 1; p <= a.Nph; ++p)
    if (!a.Irf4(p)) total += SumI[p];
  Weighted_Factors w;
  for (int p = 1; p <= a.Nph; ++p) {
    if (a.Irf4(p)) continue;
    // Areas 30 and 10 become 0.75 and 0.25; Bragg factors of 4 and 8 then average to 0.75 * 4 +
    // 0.25 * 8 = 5. A zero total makes these fractions zero, and integrated phases keep the value
    // they came with.
    SumI[p] = static_cast<float>(Quotient(SumI[p], total));
    w.rbw += SumI[p] * RB[p];
    w.rfw += SumI[p] * RF[p];
  }
  return w;
}

// The two R-factors are percentages; the region sums are signed and not normalised, so opposite
// misfits within a quarter cancel.
struct Expected_Residuals {
  double exp_rp = 0.0, exp_crp = 0.0;
  quellix::Slots<double, 4> region{};  // Sum(Yobs - Ycal) over the four quarters, at 1..4
};

// Expected R-factors from Poisson draws of the analysis's own generator, and the residuals of
// the four quarters of the points.
Expected_Residuals Expected_R_Factors(const Analysed_Pattern& a) {
  const auto& pa = Pattern_Arrays;
  const auto& pat = a.pat;
  const int n = a.n;
  const auto& st = Pattern_Statistics.All[n];
  // The fixed seed makes a repeated analysis of the same data give the same expected factors with
  // the same library. Being local, the generator neither disturbs nor depends on other random
  // draws of the run.
  std::mt19937 generator(20061);
  double s = 0.0;
  Expected_Residuals e;
  // Integer division: 10 points give quarters of 2, so points 1-2, 3-4, 5-6 and 7-10. The last
  // quarter takes the remainder.
  const int quarter = a.npts / 4;
  for (int i = 1; i <= a.npts; ++i) {
    const Point_Reflections r = pa.KR(i, n);
    // Leaves out points marked as skipped and points whose reflection range is 0 to 0. They
    // consume no random draw either, so changing this test shifts the draws of the points after
    // them.
    if (Point_Skipped(r) || (r.First == 0 && r.Last == 0)) continue;
    bool skip = false;
    for (int x = 1; x <= a.nex; ++x) {
      // The limits are compared as point indices, both ends included, so a limit that falls
      // between two points is first rounded to a point.
      if (a.Point_Of(pat.Excl_Low[x]) <= i && i <= a.Point_Of(pat.Excl_High[x])) skip = true;
    }
    if (skip) continue;
    const float y = pa.Y(i, n);
    // For counting data scaled by 1/b the variance is y/b, so y/VAR recovers the factor that turns
    // intensities back into counts. With y = 50 and VAR = 25, b is 2 and the mean count 100; a
    // draw of 110 adds |50 - 110/2| = 5 to the sum.
    double b = pa.VAR(i, n) > 0.0f ? y / pa.VAR(i, n) : 0.0;
    // A zero variance or a negative intensity ends here as well, and the intensity is then taken
    // as a plain count. This also keeps the division by b below well defined.
    if (b < 1.0e-4) b = 1.0;
    const double mean = std::max(0.0, y * b);
    // The standard distribution requires a positive mean, so a mean of zero gives a draw of zero
    // without using the generator. The distribution is rebuilt for each point because its mean
    // changes.
    const double draw = mean > 0.0 ? static_cast<double>(std::poisson_distribution<long long>(mean)(generator)) : 0.0;
    s += std::fabs(y - draw / b);
    const double resid = y - pa.YC(i, n);
    e.region[i <= quarter ? 1 : i <= 2 * quarter ? 2 : i <= 3 * quarter ? 3 : 4] += resid;
  }
  // Both expected factors share the same sum of deviations and differ in the divisor, the total
  // intensity or the net one.
  e.exp_rp = 100.0 * Quotient(s, st.SumYobs);
  e.exp_crp = 100.0 * Quotient(s, st.SumYnet);
  return e;
}

// A parameter shared by several places is counted once, under the class and the phase where it is
// first met. The totals nprof and nint therefore equal the sums of their per-phase counts.
struct Parameter_Classes {
  int nglob = 0, nprof = 0, nint = 0;
  bool po = false;  // a preferred-orientation parameter is refined
  Per_Phase<int> nint_p{}, nprof_p{};
};

// The class of each refined parameter (1 global, 2 profile, 3 propagation vector, 4 intensity)
// from the first place it is met, in the order of the rule; then the places each parameter
// occupies and those of another class than its own (Work.Class_Of, Work.Occurrences, Work.Distinct).
Parameter_Classes Classify_Parameters(const Analysed_Pattern& a) {
  const auto& pat = a.pat;
  const int n = a.n;
  const int nfit = a.NFITPAR;
  // The code below relies on zero entries: in Class_Of zero means not yet met, and the other two
  // lists are counters.
  Work.Class_Of.Resize(nfit, 0);
  Work.Occurrences.Resize(nfit, 0);
  Work.Distinct.Resize(nfit, 0);
  Parameter_Classes pc;
  // Rejects code 0 and numbers beyond the refined parameters, which would index outside the Work
  // lists.
  auto valid = [&](int k) { return k >= 1 && k <= nfit; };
  for (int g = 1; g <= PCR_Max_Global_Parameters; ++g) {
    const int k = Number(pat.GLB_Aux[g]);
    // A nonzero class means the parameter is already claimed, so two global slots tied to the same
    // number raise nglob once.
    if (valid(k) && Work.Class_Of[k] == 0) {
      Work.Class_Of[k] = 1;
      ++pc.nglob;
    }
  }
  // Within a phase the order is profile slots, vector components, then atoms, and the first claim
  // wins. Reordering these blocks would change the class and the counts of shared parameters.
  for (int p = 1; p <= a.Nph; ++p) {
    const PCR_Phase_Type& ph = PCR_Phases[p];
    for (int sl = 1; sl <= PCR_Max_Profile_Parameters; ++sl) {
      const int k = Number(PAR_Aux(p, sl, n));
      if (!valid(k) || Work.Class_Of[k] != 0) continue;
      // The two preferred-orientation slots sit among the profile parameters but change
      // intensities, so they count in the intensity class. The flag is set when such a slot is the
      // first place its parameter is met.
      if (sl == par::Pref1 || sl == par::Pref2) {
        Work.Class_Of[k] = 4;
        pc.po = true;
        ++pc.nint;
        ++pc.nint_p[p];
      } else {
        Work.Class_Of[k] = 2;
        ++pc.nprof;
        ++pc.nprof_p[p];
      }
    }
    // The bound by Max_Vector_Slots protects the vector table when Nvk is larger.
    for (int v = 1; v <= std::min(ph.Nvk, Max_Vector_Slots); ++v) {
      for (int c = 0; c < 3; ++c) {
        const int k = Number(ph.Magnetic.Kvec_Par[v][c]);
        if (!valid(k) || Work.Class_Of[k] != 0) continue;
        // Vector components are counted with the profile parameters but keep a class of their own,
        // so tying one to a profile slot still shows up as a correlation of distinct kind.
        Work.Class_Of[k] = 3;
        ++pc.nprof;
        ++pc.nprof_p[p];
      }
    }
    // A phase's atoms occupy consecutive slots of the common atom table, after those of the phases
    // before it.
    const int first = Atom_Offset(p) + 1;
    for (int at = first; at < first + ph.Nat && at <= PCR_Max_Atoms; ++at) {
      for (int c = 1; c <= PCR_Max_Atom_Parameters; ++c) {
        const int k = Number(PCR_Atoms[at].Atom_Aux[c]);
        if (!valid(k) || Work.Class_Of[k] != 0) continue;
        Work.Class_Of[k] = 4;
        ++pc.nint;
        ++pc.nint_p[p];
      }
    }
  }
  // Parameter 7 in one global slot and in two atoms gets class 1 from the walk above; here it
  // reaches Occurrences 3 and Distinct 2, as the two atom places have kind 4.
  auto place = [&](int k, int kind) {
    if (!valid(k)) return;
    ++Work.Occurrences[k];
    if (kind != Work.Class_Of[k]) ++Work.Distinct[k];
  };
  // This second walk must visit the same places with the same kinds as the first one. A kind added
  // or changed in one walk alone would report false correlations.
  for (int g = 1; g <= PCR_Max_Global_Parameters; ++g) place(Number(pat.GLB_Aux[g]), 1);
  for (int p = 1; p <= a.Nph; ++p) {
    const PCR_Phase_Type& ph = PCR_Phases[p];
    for (int sl = 1; sl <= PCR_Max_Profile_Parameters; ++sl)
      place(Number(PAR_Aux(p, sl, n)), sl == par::Pref1 || sl == par::Pref2 ? 4 : 2);
    for (int v = 1; v <= std::min(ph.Nvk, Max_Vector_Slots); ++v) {
      for (int c = 0; c < 3; ++c) place(Number(ph.Magnetic.Kvec_Par[v][c]), 3);
    }
    const int first = Atom_Offset(p) + 1;
    for (int at = first; at < first + ph.Nat && at <= PCR_Max_Atoms; ++at) {
      for (int c = 1; c <= PCR_Max_Atom_Parameters; ++c) place(Number(PCR_Atoms[at].Atom_Aux[c]), 4);
    }
  }
  return pc;
}

// The effective numbers are fractional because overlapping reflections share their weight. The
// phase entries stay untouched for a reflection whose decoded phase lies outside 1..Nph.
struct Reflection_Counts {
  int nc = 0, jf = 0, jl = 0;  // reflections counted, the first and the last of them
  double sum_h = 0.0;          // sum of their widths
  Per_Level eff{};             // effective numbers of reflections
  Per_Phase<Per_Level> enref{};
  Per_Phase<int> nref_p{};
  Per_Phase<float> fwhm_min{}, pos{};  // the sharpest reflection of each phase
};

// The "independent" reflections outside the excluded regions, each counted as x/(x + nearest)
// at the three levels, with the sharpest reflection of each phase.
Reflection_Counts Count_Reflections(const Analysed_Pattern& a, const Phase_Values16& x) {
  const auto& pa = Pattern_Arrays;
  const auto& pat = a.pat;
  const int n = a.n, Nph = a.Nph;
  Reflection_Counts rc;
  // The large start value lets the first counted reflection of a phase replace it. Integrated
  // phases start at 0, which no positive width can undercut, so no sharpest reflection is recorded
  // for them.
  for (int p = 1; p <= Nph; ++p)
    if (!a.Irf4(p)) rc.fwhm_min[p] = 1000.0f;
  // Reflections of all phases lie in one table per pattern, so the loop bound is the sum over the
  // phases that have a refined pattern, cut below to the rows of the table.
  int nreft = 0;
  for (int p = 1; p <= Nph; ++p) {
    if (!PCR_Phases[p].Phase_Without_Refined_Pattern) nreft += Phase_Reflections(p, n);
  }
  nreft = static_cast<int>(std::min<std::int64_t>(nreft, Refl_Arrays.IREFS.n1));
  // With Dum equal to 3 an excluded region is widened on both sides by Wdt times the reflection's
  // width: Wdt 5 and a width of 0.1 drop reflections up to 0.5 outside it. Otherwise the limits
  // apply as given.
  const float margin_factor = PCR.Dum == 3 ? 1.0f : 0.0f;
  for (int j = 1; j <= nreft; ++j) {
    const Reflection_Code_Parts code = Decode_Reflection_Code(Refl_Arrays.IREFS(j, n));
    const int p = code.phase;
    const double h = Refl_Arrays.REFS(j, 1, n);
    const double u = a.Position(j);
    // Entries whose iw is not 1 are left out here and again when neighbours are gathered, so they
    // neither count nor dilute others.
    bool skip = code.iw != 1;
    for (int e = 1; e <= a.nex && !skip; ++e) {
      const double m = pat.Wdt * margin_factor * h;
      if (pat.Excl_Low[e] - m <= u && u <= pat.Excl_High[e] + m) skip = true;
    }
    if (skip) continue;
    ++rc.nc;
    rc.sum_h += h;
    // First and last are meant in table order; Range_Of looks up their positions through these
    // indices, which stay 0 when nothing was counted.
    if (rc.jf == 0) rc.jf = j;
    rc.jl = j;
    const bool in_phase = p >= 1 && p <= Nph;
    if (in_phase && h < rc.fwhm_min[p]) {
      rc.fwhm_min[p] = static_cast<float>(h);
      rc.pos[p] = Refl_Arrays.REFS(j, 2, n);
    }
    // Neighbours from the contributing range of the point under the reflection (none when the
    // reflection lies outside the points).
    const int i = a.Point_Of(static_cast<float>(u));
    // This empty range makes the neighbour loop run zero times unless a usable point is found. The
    // sums then stay 0, and the lower limit of 1 applied further down leaves the reflection its
    // full weight.
    int first = 1, last = 0;
    if (i >= 1 && i <= a.npts) {
      const Point_Reflections r = pa.KR(i, n);
      if (!Point_Skipped(r)) {
        // The range of the point is cut to 1..nreft so that the neighbour lookups stay inside the
        // reflections in use.
        first = std::max(1, r.First);
        last = std::min(r.Last, nreft);
      }
    }
    // A gathers the fractions of neighbours from all phases, B those of the reflection's own
    // phase. The reflection itself is among them whenever the point's range includes it.
    Per_Level A{}, B{};
    for (int jj = first; jj <= last; ++jj) {
      const Reflection_Code_Parts c2 = Decode_Reflection_Code(Refl_Arrays.IREFS(jj, n));
      if (c2.iw != 1) continue;
      const int p2 = c2.phase;
      const double u2 = a.Position(jj);
      const double x2 = p2 >= 1 && p2 <= Nph ? x[p2] : 0.0;
      for (int level = 1; level <= 3; ++level) {
        // The window uses the width of reflection j, not that of the neighbour. For a width of 0.4
        // the half-windows are 0.4, 0.2 and 0.1, limits included.
        const double half = h / (level == 1 ? 1.0 : level == 2 ? 2.0 : 4.0);
        if (u - half <= u2 && u2 <= u + half) {
          A[level] += x2;
          if (p2 == p) B[level] += x2;
        }
      }
    }
    const double xp = in_phase ? x[p] : 0.0;
    for (int level = 1; level <= 3; ++level) {
      // In a single-phase pattern x is 1, so a reflection with two neighbours in the window has A
      // = 3 and adds 1/3. The lower limit of 1 stops a sum of small fractions from inflating the
      // result: an isolated reflection of a phase with x = 0.75 adds 0.75, not 1.
      rc.eff[level] += xp / std::max(A[level], 1.0);
      // The same share computed against its own phase alone, so overlap with other phases does not
      // lower the phase's effective number.
      if (in_phase) rc.enref[p][level] += xp / std::max(B[level], 1.0);
    }
    if (in_phase) ++rc.nref_p[p];
  }
  return rc;
}

// Element 0 of each array belongs to the first reflection and element 1 to the last.
struct Reflection_Range {
  double hav = 0.0, hav_step = 0.0;  // average FWHM, and in steps
  // Of the first and the last reflection: position, s, d, sin(theta)/lambda and Q.
  std::array<double, 2> xr{}, sr{}, dr{}, stl{}, qr{};
};

// Widths and range (zeros when no reflection was counted).
Reflection_Range Range_Of(const Analysed_Pattern& a, const Reflection_Counts& rc) {
  const auto& pat = a.pat;
  const int n = a.n;
  Reflection_Range g;
  g.hav = Quotient(rc.sum_h, rc.nc);
  if (pat.Constant_Step == 1) {
    g.hav_step = Quotient(g.hav, pat.Step);
  } else if (a.npts >= 2) {
    // Without a constant step the mean spacing is used. For 1001 points spanning 100 units it is
    // 0.1, so an average width of 0.4 is 4 steps.
    g.hav_step = Quotient((a.npts - 1) * g.hav, Pattern_Arrays.TXV(a.npts, n) - Pattern_Arrays.TXV(1, n));
  }
  // The count in the loop condition matters: jf and jl are 0 when nothing was counted and must not
  // be used to index the table.
  for (int e = 0; e < 2 && rc.nc > 0; ++e) {
    const double v = Refl_Arrays.REFS(e == 0 ? rc.jf : rc.jl, 2, n);
    g.xr[e] = v;
    double sv;
    // In all three cases sv is the reciprocal of d: inverse to the time of flight, proportional to
    // energy, or from Bragg's law with v as 2theta in degrees. At 60 degrees and wavelength 1.54
    // it is 2 * 0.5 / 1.54 = 0.6494, hence d = 1.54, sin(theta)/lambda = 0.3247 and Q = 4.080.
    if (pat.Uni == Uni_TOF) {
      sv = Quotient(pat.GLB[glb::Dtt1], v);
    } else if (pat.Uni == Uni_Energy) {
      sv = Quotient(v, pat.GLB[glb::StE1]);
    } else {
      sv = Quotient(2.0 * std::sin(0.5 * v / Degrees), pat.Lambda1);
    }
    g.sr[e] = sv;
    g.dr[e] = Quotient(1.0, sv);
    g.stl[e] = Quotient(0.5, g.dr[e]);
    g.qr[e] = 4.0 * Pi * g.stl[e];
  }
  return g;
}

// The global indicators of the summary, with their tagged records in the results file.
void Write_Global_Indicators(int n, const Reflection_Range& g, const Expected_Residuals& e, const Weighted_Factors& wf,
                             const Reflection_Counts& rc, const Parameter_Classes& pc, const Per_Level& ratio) {
  const auto& st = Pattern_Statistics.All[n];
  // Guards the tagged records alone; the summary text is written in either case.
  const bool rpa = PCR.Rpa > 0;
  const auto& region = e.region;
  const char* dashes = "       ----------------------------------------------------";
  Write_Format_To_Unit(Summary_Unit, "(/,/,A)", dashes);
  Write_Format_To_Unit(Summary_Unit, "(A,I2,A)", "       -    ANALYSIS OF THE REFINEMENT FOR PATTERN # ", n, "   -");
  Write_Format_To_Unit(Summary_Unit, "(A,/,/)", dashes);
  Write_Format_To_Unit(Summary_Unit, "(A,/)", " => GLOBAL INDICATORS:");
  Write_Format_To_Unit(Summary_Unit, "(A)", "    The first and last reflections appears at:");
  Write_Format_To_Unit(Summary_Unit, "(A,2F14.3)", "    2theta(degrees)/T.O.F(microsecs)/Energy(KeV) => ", g.xr[0],
                       g.xr[1]);
  Write_Format_To_Unit(Summary_Unit, "(A,2F10.4)", "    s (angstroms-1) => ", g.sr[0], g.sr[1]);
  Write_Format_To_Unit(Summary_Unit, "(A,2F10.4)", "    D (angstroms  ) => ", g.dr[0], g.dr[1]);
  Write_Format_To_Unit(Summary_Unit, "(A,2F10.4)", "    sin(theta/lamb) => ", g.stl[0], g.stl[1]);
  Write_Format_To_Unit(Summary_Unit, "(A,2F10.4,/)", "    Q (angstroms-1) => ", g.qr[0], g.qr[1]);
  Write_Format_To_Unit(Summary_Unit, "(2(A,F8.4))", "    The average FWHM is: ", g.hav,
                       "  Fwhm(av)/step = ", g.hav_step);
  Write_Format_To_Unit(Summary_Unit, "(/,A,4F11.2,A,/,A,F11.2,/)", " => Sum(Yiobs-Yical): ", region[1], region[2],
                       region[3], region[4], " <- Four regions", "            Total ->  ",
                       region[1] + region[2] + region[3] + region[4]);
  Write_Format_To_Unit(Summary_Unit, "(A,F8.2,A,F8.2)", "  Expected Rp (background uncorrected): ", e.exp_rp,
                       " Observed-> ", st.Rp);
  Write_Format_To_Unit(Summary_Unit, "(A,F8.2,A,F8.2)", "  Expected cRp(background   corrected): ", e.exp_crp,
                       " Observed-> ", st.cRp);
  // One ratio, taken from the uncorrected pair, is printed for both the corrected and the
  // uncorrected factors.
  const double rp_ratio = Quotient(st.Rp, e.exp_rp);
  Write_Format_To_Unit(Summary_Unit, "(A,F8.2)", "  -> Ratio Rp/Exp=cRp/cExp: ", rp_ratio);
  Write_Format_To_Unit(Summary_Unit, "(A,F8.2)", "  Weighted Average Bragg R-factor: ", wf.rbw);
  Write_Format_To_Unit(Summary_Unit, "(A,F8.2)", "  Weighted Average      RF-factor: ", wf.rfw);
  Write_Format_To_Unit(Summary_Unit, "(A,F8.2,/)", "  Reduced Chi-square : ", st.Chi2);
  Write_Format_To_Unit(Summary_Unit, "(A,I6)", " => Total number of \"independent\" reflections: ", rc.nc);
  Write_Format_To_Unit(
      Summary_Unit, "(A,/,3(A,F6.1,/))", "    Effective number (account for resolution) of reflections: ",
      "                      at level p=1.00  :", rc.eff[1], "                      at level p=0.50  :", rc.eff[2],
      "                      at level p=0.25  :", rc.eff[3]);
  Write_Format_To_Unit(Summary_Unit, "(A,/,A,/,A,/,/,A,/,/,A,/)",
                       "    A reflection contributes as x/(x+nearest), where \"x\"  ",
                       "    is the fraction of the total area of the current phase and ",
                       "   \"nearest\" is the number of adjacent reflections verifying the formula:",
                       "    Postn-p*FWHM <= Postn(adjacent) <= Postn+p*FWHM ",
                       "   \"nearest\" is weighted by the corresponding \"x(s)\" ");
  Write_Format_To_Unit(Summary_Unit, "(3(A,I6,/),A)",
                       " =>             Number of global  refined parameters: ", pc.nglob,
                       "                Number of profile refined parameters: ", pc.nprof,
                       "    Number of intensity-affecting refined parameters: ", pc.nint,
                       "      (Preferred orientation belongs to this class)   ");
  if (rpa) {
    // The tag opens each record and identifies its content, so a change to a tag or to the field
    // order changes what a reader of the results file finds.
    Write_Format_To_Unit(Rpa_Unit, "(A,2F8.3)", "EXRP ", e.exp_rp, rp_ratio);
    Write_Format_To_Unit(Rpa_Unit, "(A,I5,3F8.2)", "REFL ", rc.nc, rc.eff[1], rc.eff[2], rc.eff[3]);
    Write_Format_To_Unit(Rpa_Unit, "(A,3I5)", "REFP ", pc.nglob, pc.nprof, pc.nint);
  }
  // The summary prints the ratios in the order p = 1/4, 1, 1/2, while the SOLV record keeps the
  // index order 1, 1/2, 1/4.
  Write_Format_To_Unit(Summary_Unit, "(/,A,3(/,A,F6.1))",
                       " => (Effective Number of reflections)/(Number of intensity parameters)= refni",
                       "      Ratio ( Optimistic view,p=0.25): ", ratio[3],
                       "      Ratio (Pessimistic view,p=1.00): ", ratio[1],
                       "      Ratio (   Eclectic view,p=0.50): ", ratio[2]);
  if (rpa) Write_Format_To_Unit(Rpa_Unit, "(A,3F8.2)", "SOLV ", ratio[1], ratio[2], ratio[3]);
}

// The sharpest reflection of each listed phase: position, width, Q, its width in Q, the
// expected step between reflections and Dd/d.
void Write_Sharpest_Reflections(const Analysed_Pattern& a, const Reflection_Counts& rc) {
  const auto& pat = a.pat;
  const int n = a.n;
  Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => PHASE DEPENDENT INDICATORS:");
  Write_Format_To_Unit(Summary_Unit, "(A)", " => Positions and FWHM of the sharpest reflection");
  Write_Format_To_Unit(Summary_Unit, "(/,A,/)", "     Phase  2Theta/TOF  FWHM     Q       DQ      Delta   Dd/d(%)");
  for (int p = 1; p <= a.Nph; ++p) {
    if (!a.Listed(p)) continue;
    // Position and width come from the search in Count_Reflections and are in the pattern's own
    // unit, hence the separate conversions below.
    const double P = rc.pos[p], H = rc.fwhm_min[p];
    double q, dq, ddd;
    if (pat.Uni == Uni_TOF) {
      // Q is inverse to the time of flight, so relative widths carry over unchanged: H/P is the
      // relative width of P, of Q and of d alike.
      q = Quotient(2.0 * Pi * pat.GLB[glb::Dtt1], P);
      dq = Quotient(H * q, P);
      ddd = 100.0 * Quotient(H, P);
    } else if (pat.Uni == Uni_Energy) {
      q = Quotient(2.0 * Pi * P, pat.GLB[glb::StE1]);
      dq = Quotient(H * q, P);
      ddd = 100.0 * Quotient(H, P);
    } else {
      q = Quotient(4.0 * Pi * std::sin(0.5 * P / Degrees), pat.Lambda1);
      // The cosine comes from differentiating the sine in Q, so an equal angular width covers less
      // Q at higher angles. Dd/d then follows as the ratio DQ/Q.
      dq = Quotient(0.1096622 * H * std::cos(0.5 * P / Degrees), pat.Lambda1);
      ddd = 100.0 * Quotient(dq, q);
    }
    const float volume = Setup_State.PH_VOL[p][n][1];
    // The spacing falls with the square of Q: twice the Q gives a quarter of the step. A zero
    // volume or a zero Q prints 0.
    const double delta = Quotient(19.739208 * PCR_Phases[p].Magnetic.Nsym, volume * q * q);
    Write_Format_To_Unit(Summary_Unit, "(I8,2X,F9.2,F9.4,F9.4,2F9.5,F7.3)", p, P, H, q, dq, delta, ddd);
  }
  Write_Format_To_Unit(Summary_Unit, "(/,A,/,A,/)", "   Q ,DQ(FWHM in Q-space) and Delta are given in 1/angstroms",
                       " Delta is the expected step between consecutive reflections at Q");
}

// Filled while the phase table is printed and read by Write_Scor, so the table must be written
// first.
struct Phase_Chi2 {
  Per_Phase<Per_Level> cl{};  // chi^2 of the integrated intensities per degree of freedom
  Per_Phase<bool> done{};     // the phase is listed
};

// The contributions, parameters and effective reflections of each listed phase, then the
// degrees of freedom and chi^2 of each.
Phase_Chi2 Write_Phase_Contributions(const Analysed_Pattern& a, const Phase_Values16& x, const Phase_Values16& ChiInt,
                                     const Reflection_Counts& rc, const Parameter_Classes& pc) {
  const auto& enref = rc.enref;
  Write_Format_To_Unit(Summary_Unit, "(A)", " Phase    %Cont  Nintdp  Nprofp   Nref      Enref(Effective)");
  Write_Format_To_Unit(Summary_Unit, "(A)", "                                         R:p=1  R:p=1/2  R:p=1/4");
  Per_Phase<Per_Level> rl{};
  Phase_Chi2 c;
  for (int p = 1; p <= a.Nph; ++p) {
    if (!a.Listed(p)) continue;
    c.done[p] = true;
    // A phase without intensity parameters divides by 1, so its index equals its effective number;
    // 45 effective reflections over 9 parameters give 5.
    const int ni = std::max(pc.nint_p[p], 1);
    for (int level = 1; level <= 3; ++level) rl[p][level] = enref[p][level] / ni;
    Write_Format_To_Unit(Summary_Unit, "(1X,I5,F8.2,3I8,3F8.2)", p, 100.0 * x[p], pc.nint_p[p], pc.nprof_p[p],
                         rc.nref_p[p], enref[p][1], enref[p][2], enref[p][3]);
    Write_Format_To_Unit(Summary_Unit, "(38X,3F8.2)", rl[p][1], rl[p][2], rl[p][3]);
  }
  Write_Format_To_Unit(
      Summary_Unit, "(7(A,/))", "  Where:", "  %Cont: percentage of the total integrated intensity (100x)",
      " Nintdp: Number of intensity-affecting refined parameters", " Nprofp: Number of profile refined parameters",
      "   Nref: Number \"independent\" contributing reflections",
      "  Enref: Effective Number of reflections for each p-value",
      "R:p=1/n: Ratio Enref(Effective)/Nintdp <- \"Solvability Index\" ");
  Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => ANALYSIS OF STANDARD DEVIATIONS");
  for (int p = 1; p <= a.Nph; ++p) {
    if (!a.Listed(p)) continue;
    Per_Level dof{};
    for (int level = 1; level <= 3; ++level) {
      // Kept at 1 or more so that chi^2 stays finite and positive when parameters outnumber
      // effective reflections. With 30.5 reflections and 12 parameters there are 18.5 degrees of
      // freedom, and a ChiInt of 37 gives 2.0.
      dof[level] = std::max(1.0, enref[p][level] - pc.nint_p[p]);
      c.cl[p][level] = ChiInt[p] / dof[level];
    }
    Write_Format_To_Unit(Summary_Unit, "(A,I2,A,3F8.2)", "    Phase: ", p,
                         " Degrees of freedom for p=1, 1/2, 1/4: ", dof[1], dof[2], dof[3]);
    Write_Format_To_Unit(Summary_Unit, "(A,A,3F8.2)", "             ",
                         " Chi2 based on integrated intensities: ", c.cl[p][1], c.cl[p][2], c.cl[p][3]);
  }
  return c;
}

// Scott's, Berar's and Pawley's SCOR and the modified Scott's SCOR of each phase.
void Write_Scor(const Analysed_Pattern& a, const Reflection_Counts& rc, const Parameter_Classes& pc,
                const Reflection_Range& g, const Phase_Chi2& pch) {
  const int n = a.n;
  const auto& st = Pattern_Statistics.All[n];
  const bool rpa = PCR.Rpa > 0;
  // The bracket combines class counts from this analysis with the pattern's statistics, and the
  // result is cut to a whole number before use.
  const double g_scott = std::trunc(st.Residual + (pc.nglob + pc.nprof - st.N));
  Per_Level scott{};
  for (int level = 1; level <= 3; ++level) {
    // When the effective reflections equal the intensity parameters the quotient is 0 and the
    // value becomes 1. The absolute value keeps it non-negative when parameters are in excess.
    scott[level] = std::fabs(Quotient(g_scott, rc.eff[level] - pc.nint) + 1.0);
  }
  Write_Format_To_Unit(Summary_Unit, "(A,A,3F8.2)", "             ",
                       " Calculated with Scott'S FORMULA     : ", scott[1], scott[2], scott[3]);
  Write_Format_To_Unit(Summary_Unit, "(/,A,/,A,/,A,/,A)",
                       " => Standard deviations concern the PRECISION of parameters and",
                       "    represent ACCURACY only if there is no systematic errors",
                       "    A better estimate of the accuracy of structural parameters",
                       "    is obtained multiplying sigmas by the parameter SCOR");
  const float scor = Pattern_SCOR(n);
  Write_Format_To_Unit(Summary_Unit, "(A,F8.4,A)", " -> SCOR = ", scor, " { Berar'S FORMULA}");
  if (rpa) Write_Format_To_Unit(Rpa_Unit, "(A,F10.4)", "SCOR ", scor);
  // The square root of the average width in steps: 4 steps give 2.
  Write_Format_To_Unit(Summary_Unit, "(A,F8.4,A)", " -> SCOR = ", std::sqrt(std::max(g.hav_step, 0.0)),
                       " {Pawley'S FORMULA}");
  Write_Format_To_Unit(Summary_Unit, "(A)", " -> Application of modified Scott'S FORMULA");
  const double chi2 = st.Chi2;
  for (int p = 1; p <= a.Nph; ++p) {
    if (a.Irf4(p)) continue;
    Per_Level v{};
    for (int level = 1; level <= 3; ++level) {
      const double c = pch.done[p] ? pch.cl[p][level] : rc.enref[p][level];
      // The phase's chi^2 is compared with that of the whole pattern: 8 against 2 gives a factor
      // of 2. Negative quotients are raised to 0 before the root, and a zero pattern chi^2 gives
      // 0.
      v[level] = std::sqrt(std::max(0.0, Quotient(c, chi2)));
    }
    Write_Format_To_Unit(Summary_Unit, "(A,3F8.4)", "    SCOR(p=1,1/2,1/4) = ", v[1], v[2], v[3]);
    // Full phase numbers: phases 10 to 16 keep their two digits.
    if (rpa) Write_Format_To_Unit(Rpa_Unit, "(A,I0,2X,3F8.2)", "SCOR", p, v[1], v[2], v[3]);
  }
  Write_Format_To_Unit(
      Summary_Unit, "(A,3F8.4)", "    SCOR(expected Si) = ", std::sqrt(std::max(0.0, Quotient(scott[1], chi2))),
      std::sqrt(std::max(0.0, Quotient(scott[2], chi2))), std::sqrt(std::max(0.0, Quotient(scott[3], chi2))));
  Write_Format_To_Unit(Summary_Unit, "(A,/,A)", "   Warning! Do not take into account Scott'S SCOR",
                       "            These indicators are under test....");
}

// The parameters refined in more than one place, and those met in places of another class;
// returns the warning weight (4 per parameter of distinct kind).
int Write_Correlated_Parameters(int nfit) {
  Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => ANALYSIS OF CORRELATED PARAMETERS ");
  int correlated = 0, w = 0;
  for (int k = 1; k <= nfit; ++k) {
    if (Work.Occurrences[k] > 1) {
      Write_Format_To_Unit(Summary_Unit, "(A,I4,A,I4,A)", "  -> The parameter: ", k, " appears", Work.Occurrences[k],
                           " times");
      ++correlated;
    }
  }
  Write_Format_To_Unit(Summary_Unit, "(A,I4,/)", "  -> The number of correlated parameters is :", correlated);
  for (int k = 1; k <= nfit; ++k) {
    if (Work.Distinct[k] > 0) {
      Write_Format_To_Unit(Summary_Unit, "(A,I4,A)", " => WARNING!!!  Parameter: ", k,
                           " -> correlation of distinct kind");
      // A single such parameter already reaches the limit of 4 at which Write_Verdict prints its
      // general caution, and it silences the favourable verdicts.
      w += 4;
    }
  }
  return w;
}

// The warnings on chi^2, preferred orientation and the eclectic ratio, then the verdict they
// and the weighted Bragg R-factor give.
void Write_Verdict(double chi2, double rbw, bool po, int job, double eclectic_ratio, int w) {
  // g grades fits with a low Bragg factor, h those where it is high despite an acceptable chi^2.
  // At most one becomes nonzero, and with chi^2 above 10 both stay 0, so no grade line follows.
  int g = 0, h = 0;
  if (chi2 < 0.9) {
    Write_Format_To_Unit(Summary_Unit, "(A,/,A,/,A,/,A)",
                         " => WARNING!:", "  Reduced Chi-square  TOO LOW, probably the standard deviations",
                         "  of the data are not correct and/or you are using an excessive", "  number of parameters");
    ++w;
  }
  // The absolute value makes a negative job code count like the positive one.
  if (po && std::abs(job) == Job_Neutron) {
    Write_Format_To_Unit(Summary_Unit, "(A,/,A)",
                         " => WARNING!:", "  Are you really dealing with a preferred orientation problem?");
    ++w;
  }
  if (chi2 > 10.0) {
    // With a Bragg factor under 8 the misfit is put down to the profile, and the message does not
    // add to the warning weight.
    if (rbw < 8.0) {
      Write_Format_To_Unit(Summary_Unit, "(A,/,A,/,A)",
                           " => WARNING!:", "  Reduced Chi-square  TOO HIGH, the model is probably good but",
                           "  the residuals are dominated by systematic errors in profile.");
      if (rbw > 5.0) Write_Format_To_Unit(Summary_Unit, "(A)", "  Try to improve the peak shape model!");
    } else {
      Write_Format_To_Unit(Summary_Unit, "(A,/,A,/,A)",
                           " => WARNING!:", "  Reduced Chi-square and average R-Bragg are TOO HIGH",
                           "  the model should be improved  ");
      ++w;
    }
  } else {
    // Chi^2 of 2.1 with a Bragg factor of 4.2 gives g = 10; the same chi^2 with a factor of 12
    // gives h = 5 instead.
    if (rbw < 5.0) {
      g = chi2 < 3.0 ? 10 : chi2 > 3.0 ? 5 : 1;
    } else if (rbw < 8.0) {
      g = 1;
    } else if (rbw < 15.0) {
      h = chi2 < 3.0 ? 5 : 1;
    } else {
      h = 1;
    }
  }
  // The ratio passed in is the one at p = 1/2; below 4 effective reflections per intensity
  // parameter it adds a warning.
  if (eclectic_ratio < 4.0) {
    Write_Format_To_Unit(Summary_Unit, "(A,/,A)",
                         " => WARNING!:", "  Eclectic-view-ratio is TOO LOW (<4), if there is no constraint");
    Write_Format_To_Unit(Summary_Unit, "(A)", "  your intensity-affecting parameters could be rather inaccurate !");
    ++w;
  }
  if (w >= 4) Write_Format_To_Unit(Summary_Unit, "(A)", " => Please, check carefully what are you doing!");
  if (w < 2 && g == 1) Write_Format_To_Unit(Summary_Unit, "(A)", " => Your refinement could still be improved!");
  if (w < 2 && g == 5) Write_Format_To_Unit(Summary_Unit, "(A)", " => Your refinement seems to be rather good!");
  // The best verdict tolerates no warning at all, while the others allow one. A grade of 10 with
  // one warning therefore prints no verdict line.
  if (w < 1 && g == 10) Write_Format_To_Unit(Summary_Unit, "(A)", " => Your refinement seems to be very good!");
  if (w < 2 && h == 1) {
    Write_Format_To_Unit(Summary_Unit, "(A,/,A)", " => Your Chi-square is NOT HIGH but the model could be improved",
                         "    if the statistic is good enough!");
  }
  if (w < 2 && h == 5) {
    Write_Format_To_Unit(Summary_Unit, "(A,/,A)", " => Chi-square is LOW but the HIGH R-Bragg factor can be due to",
                         "    a bad structural model and/or a rather poor statistic");
  }
}

}  // namespace

// Both ends belong to the interval. The result is false for a NaN argument and for limits given in
// reverse order.
bool Is_In_Interval(float x, float a, float b) { return a <= x && x <= b; }

// SumI is both input and output: it arrives holding the phase areas and leaves holding fractions,
// so calling again needs fresh areas for sensible results from the other inputs. The remaining
// arguments are read without being changed.
void Analyse_Refinement(int n, int Nph, int NFITPAR, const Phase_Values16& ChiInt, const Phase_Values16& RB,
                        const Phase_Values16& RF, Phase_Values16& SumI) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const auto& pa = Pattern_Arrays;
  // The limits keep later loops inside the per-phase tables of 16 slots and turn a negative
  // parameter count into an empty list.
  Analysed_Pattern a{n, std::clamp(Nph, 0, PCR_Max_Phases), std::max(NFITPAR, 0), pat};
  // NPTS is cut to the rows the point arrays have, as later loops index them up to npts.
  a.npts = static_cast<int>(std::min<std::int64_t>(pat.NPTS, pa.Y.n1));
  a.nex = std::min(pat.Nex, PCR_Max_Excluded_Regions);
  // With no points the address of the first one is not formed, and the span is empty.
  a.txv = std::span<const float>(a.npts > 0 ? &pa.TXV(1, n) : nullptr, a.npts);

  // SumI holds fractions from here on; the reflection counts and the phase table below depend on
  // that.
  const Weighted_Factors wf = Phase_Fractions(a, RB, RF, SumI);
  const Expected_Residuals e = Expected_R_Factors(a);
  const Parameter_Classes pc = Classify_Parameters(a);
  const Reflection_Counts rc = Count_Reflections(a, SumI);
  const Reflection_Range g = Range_Of(a, rc);
  Per_Level ratio{};
  // The lower limit of 1 avoids dividing by zero when no intensity parameter is refined; the ratio
  // is then the effective number itself.
  for (int level = 1; level <= 3; ++level) ratio[level] = rc.eff[level] / std::max(pc.nint, 1);

  Write_Global_Indicators(n, g, e, wf, rc, pc, ratio);
  Write_Sharpest_Reflections(a, rc);
  const Phase_Chi2 pch = Write_Phase_Contributions(a, SumI, ChiInt, rc, pc);
  Write_Scor(a, rc, pc, g, pch);
  const int w = Write_Correlated_Parameters(a.NFITPAR);
  Write_Verdict(Pattern_Statistics.All[n].Chi2, wf.rbw, pc.po, pat.Job, ratio[2], w);
}

}  // namespace tarnvale
