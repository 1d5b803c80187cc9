// Reflection windows of the points of a pattern.
#include "cycle/reflection_order.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "cycle/cycle_background.h"
#include "cycle/sweep_threads.h"
#include "math/vector_matrix.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "profile/peak_position.h"
#include "base/reflection_code.h"
#include "setup/reflection_sort.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

// Index of x among the points: nearest point for equal steps, else the bisection.
int Point_Index(const PCR_Pattern_Type& pat, const float* tx, int npts, float x) {
  if (pat.Constant_Step == 1 && pat.Step > 0.0f) {
    const double v = (static_cast<double>(x) - pat.Thmin) / pat.Step + 1.5;
    if (v < -1.0e9) return -1000000000;
    if (v > 1.0e9) return 1000000000;
    return static_cast<int>(v);
  }
  return quellix::math::Locate_In_Sorted_Array(std::span<const float>(tx, npts), npts, x) + 1;
}

void Listing(const std::string& line) { quellix::system::Write_Record(Listing_Unit, line); }

// The window of reflection k of pattern n: its peak position (where the profile sums place it)
// and its widths on either side.
struct Reflection_Window {
  float position = 0.0f, left = 0.0f, right = 0.0f;
};

Reflection_Window Window_Of(const PCR_Pattern_List& patterns, const PCR_Phase_List& phases,
                            const Refl_Arrays_Type& refl, int n, int k) {
  const PCR_Pattern_Type& pat = patterns[n];
  const Refl_Arrays_Type& ra = refl;
  const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(k, n));
  const int p = std::clamp(c.phase, 1, PCR_Max_Phases);
  const PCR_Phase_Type& ph = phases[p];
  const float H = ra.REFS(k, 1, n);
  float wl = H * pat.Wdt, wr = wl;
  const int nprof = ph.Npr[n];
  if (nprof == Npr_Split_PV) wr = ra.HALFL(k, n) * pat.Wdt;
  if (pat.Uni == Uni_TOF && nprof != Npr_TCH) {
    wl = (1.3862944f / ra.REFS(k, 5, n) + H) * pat.Wdt;
    wr = (H + 1.3862944f / ra.REFS(k, 6, n)) * pat.Wdt;
  }
  return {Reflection_Peak_Position(n, k), wl, wr};
}

// Positions and window widths of the reflections of each pattern at their last ordering.
quellix::Slots<quellix::Slot_Vector<Reflection_Window>, PCR_Max_Patterns> Ordered_Windows;

// Points lo..hi of a pattern.
struct Point_Span {
  int lo, hi;
};

// For each of points from..to, mark(i, k) once, with k the first span (in increasing order of k
// when upward, else decreasing; spans[0] unused) that holds point i. A point once marked is
// passed over through links to the next point not yet marked (next: the links, by point from
// from on), so that the work goes with the points and spans rather than with the points of
// every span.
template <typename Mark>
void Mark_First_Windows(const std::vector<Point_Span>& spans, int from, int to, bool upward, std::vector<int>& next,
                        Mark mark) {
  next.resize(static_cast<std::size_t>(std::max(to - from + 1, 0)) + 1);
  for (std::size_t i = 0; i < next.size(); ++i) next[i] = static_cast<int>(i);
  auto unmarked = [&](int i) {  // the first point from i on not yet marked (to + 1: none)
    int j = i - from;
    while (next[j] != j) {
      next[j] = next[next[j]];
      j = next[j];
    }
    return j + from;
  };
  const int nr = static_cast<int>(spans.size()) - 1;
  for (int j = 1; j <= nr; ++j) {
    const int k = upward ? j : nr + 1 - j;
    const int lo = std::max(spans[k].lo, from), hi = std::min(spans[k].hi, to);
    if (lo > hi) continue;
    for (int i = unmarked(lo); i <= hi; i = unmarked(i)) {
      mark(i, k);
      next[i - from] = i - from + 1;
    }
  }
}

}  // namespace

void Order_Reflections(const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns, const PCR_Phase_List& phases,
                       const Background_Modes_Type& background, Refl_Arrays_Type& refl, Pattern_Arrays_Type& points,
                       const Run_Dimensions_Type& dims, int n, int npts) {
  Write_Message_Value(" Ordering reflections contributing to each point for pattern:", n, 0.0f, 1);
  const PCR_Pattern_Type& pat = patterns[n];
  Refl_Arrays_Type& ra = refl;
  Pattern_Arrays_Type& pa = points;
  int first_refl = 1, nr = 0;
  Reflection_Block(n, Sort_All_Phases, first_refl, nr);
  int pattern_phases = 0;
  for (int p = 1; p <= pcr.Nph; ++p)
    if (pcr.Phase_Pattern_Count[n][p] > 0) ++pattern_phases;
  if (pattern_phases > 1) Sort_Reflections_Entry(n, dims.MaxREFLX, Sort_All_Phases);

  // The merged list, when its listing is asked for (Ls3).
  if (pat.Ls3 != 0) {
    for (int k = 1; k <= nr; ++k) {
      const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(k, n));
      const int p = std::clamp(c.phase, 1, PCR_Max_Phases);
      const bool vectors = phases[p].Nvk != 0;
      if ((k - 1) % 100 == 0)
        Listing(vectors ? " No.  Code    H   K   L  IVK   Phase      Hw           2THETA/TOF "
                        : " No.  Code    H   K   L  Phase      Hw           2THETA/TOF   ");
      if (vectors)
        quellix::system::Write_Format_To_Unit(Listing_Unit, "(i4,i5,1x,3i4,i5,i8,2f14.4)", k, c.iw, c.h, c.k, c.l,
                                              ra.IHKL(k, n), p, ra.REFS(k, 1, n), ra.REFS(k, 2, n));
      else
        quellix::system::Write_Format_To_Unit(Listing_Unit, "(i4,i5,1x,3i4,i7,2f14.4)", k, c.iw, c.h, c.k, c.l, p,
                                              ra.REFS(k, 1, n), ra.REFS(k, 2, n));
    }
  }

  for (int i = 1; i <= npts; ++i) pa.KR(i, n) = {0, 0};
  const float* tx = pa.TXV.Column(n);

  quellix::Slot_Vector<Reflection_Window>& kept = Ordered_Windows[std::clamp(n, 0, PCR_Max_Patterns)];
  kept.Resize(nr);
  // The points of every reflection's window, on the sweep's threads in blocks of reflections (a
  // window depends on its reflection alone); a
  // point's first and last reflections are the lowest and highest numbers whose windows hold it.
  static std::vector<Point_Span> spans;  // the run's thread only
  spans.assign(static_cast<std::size_t>(nr) + 1, Point_Span{1, 0});
  constexpr int Window_Block = 64;
  Run_Sweep_Ranges(1, nr, Window_Block, [&](int from, int to) {
    for (int k = from; k <= to; ++k) {
      const Reflection_Window w = Window_Of(patterns, phases, ra, n, k);
      kept[k] = w;
      const float lo = w.position - w.left, hi = w.position + w.right;
      if (!std::isfinite(lo) || !std::isfinite(hi)) continue;
      int ilo = Point_Index(pat, tx, npts, lo), ihi = Point_Index(pat, tx, npts, hi);
      // A pattern of no point has no slot 0 to mark.
      ilo = std::max(std::min(ilo, npts), 1);
      ihi = std::min(ihi, npts);
      spans[k] = {ilo, ihi};
    }
  });
  // The marks of a block of points depend on the spans alone: the blocks go to the threads.
  constexpr int Mark_Block = 256;
  Run_Sweep_Ranges(1, npts, Mark_Block, [&](int from, int to) {
    thread_local std::vector<int> next;
    Mark_First_Windows(spans, from, to, false, next, [&](int i, int k) { pa.KR(i, n).Last = k; });
    Mark_First_Windows(spans, from, to, true, next, [&](int i, int k) { pa.KR(i, n).First = k; });
  });

  // Excluded regions.
  for (int r = 1; r <= std::min(pat.Nex, PCR_Max_Excluded_Regions); ++r) {
    const float lo = pat.Excl_Low[r], hi = pat.Excl_High[r];
    if (!(hi > pat.Thmin)) continue;
    int a = Point_Index(pat, tx, npts, lo), b = Point_Index(pat, tx, npts, hi);
    if (a < 2) a = 1;
    b = std::min(b, npts);
    for (int i = a; i <= b; ++i) pa.KR(i, n) = {0, 1};
    if (b >= npts) break;
  }

  // Overlap on the true windows (the forced first reflection below is not an overlap).
  const int maxo = dims.MaxOVERL;
  for (int i = 1; i <= npts; ++i) {
    const Point_Reflections& e = pa.KR(i, n);
    if (e.First == 0) continue;
    const int m = e.Last - e.First + 1;
    if (m > maxo) {
      Write_Screen_Message(" Excessive peak overlap! (see *.OUT)");
      quellix::system::Write_Format_To_Unit(Listing_Unit, "(a,i3)", " => Excessive peak overlap for pattern ", n);
      quellix::system::Write_Format_To_Unit(Listing_Unit, "(a,i6,a,i6,a)", "    at the ", i, "th step there are ", m,
                                            " reflections");
      Listing(" => Solutions: ");
      quellix::system::Write_Format_To_Unit(Listing_Unit, "(a,f8.3)", "    Decrease the value of *WDT* which is now ",
                                            pat.Wdt);
      Listing("    Perhaps the FWHM parameters give too broad peaks");
      Listing("    Change the starting values of FWHM parameters!");
      Listing("    The maximun allowed number of reflections contributing");
      quellix::system::Write_Format_To_Unit(Listing_Unit, "(a,i6)", "    to a single point is: ", maxo);
      // The bound is a run size of the dimensions file: say which and where it is read.
      Listing(Overlap_Bound_Line);
      Write_Screen_Message(Overlap_Bound_Line);
      if (pat.Uni == Uni_TOF) {
        // The reflections crowd towards short times of flight (small d): a bank overlaps too much
        // at its start whatever WDT is, and an excluded region there is the cure.
        int last = i;
        for (int j = i + 1; j <= npts; ++j)
          if (pa.KR(j, n).First != 0 && pa.KR(j, n).Last - pa.KR(j, n).First + 1 > maxo) last = j;
        const std::string cure = quellix::system::Write_Format(
            "(a,f12.2,a)",
            "    Or exclude the short times of flight, where the reflections crowd: an excluded region up to ",
            pa.TXV(last, n), " microseconds");
        Listing(cure);
        Write_Screen_Message(cure);
      }
      Show_Stop_Warning(" Excessive peak overlap", 1);
      return;
    }
  }
  // The first point whose first reflection is above 1 starts from reflection 1.
  for (int i = 1; i <= npts; ++i) {
    if (pa.KR(i, n).First > 1) {
      pa.KR(i, n).First = 1;
      break;
    }
  }

  // The points with their background and first and last reflections (Ls2 = 1).
  if (pat.Ls2 == 1 && npts >= 1) {
    static const char* const labels[5] = {"  2theta  ", " T.O.F. us", "Energy Kev", "  Q-value ", "  S-value "};
    const std::string label = labels[std::clamp(pat.Uni, 0, 4)];
    if (pat.Constant_Step == 1)
      quellix::system::Write_Format_To_Unit(Listing_Unit, "(a,f10.4,a,f10.4,a,f8.4,a,a)", " Pattern from ",
                                            pa.TXV(1, n), " to", pa.TXV(npts, n), " in steps of ", pat.Step, " ",
                                            label);
    else
      quellix::system::Write_Format_To_Unit(Listing_Unit, "(a,f10.4,a,f10.4,a,a)", "Pattern from ", pa.TXV(1, n),
                                            " to ", pa.TXV(npts, n), " in", label);
    Listing("   " + label + "       Ytotal         Backg" + "         Ynet      Variance  K11  K21");
    for (int i = 1; i <= npts; ++i) {
      const float b = Get_Background_Value(patterns, background, pa, i, n);
      quellix::system::Write_Format_To_Unit(Listing_Unit, "(i6,f10.4,4f14.3,2i5)", i, pa.TXV(i, n), pa.Y(i, n), b,
                                            pa.Y(i, n) - b, pa.VAR(i, n), pa.KR(i, n).First, pa.KR(i, n).Last);
    }
  }

  bool any = false;
  int first_point_refl = 0;
  for (int i = 1; i <= npts && !any; ++i) {
    const Point_Reflections& e = pa.KR(i, n);
    if (e.First != 0 && !Point_Skipped(e)) {
      any = true;
      first_point_refl = e.First;
    }
  }
  if (!any) {
    quellix::system::Write_Format_To_Unit(
        Listing_Unit, "(a,i0,a)", " => NO REFLECTIONS FOUND -> Check your input data: no reflection of pattern ", n,
        " lies within its points");
    Show_Stop_Warning(" NO REFLECTIONS FOUND -> Check your input data", 1);
    return;
  }
  const PCR_Phase_Type& ph1 = phases[1];
  if (pat.Uni == Uni_Angle && static_cast<int>(ph1.PAR_Aux(par::Asym1, n)) > 0 && first_point_refl >= 1 &&
      pat.AsyLim <= ra.REFS(first_point_refl, 2, n)) {
    Listing(" => Asymmetry parameters usage invalid !!");
    Write_Screen_Message(" Asymmetry parameters usage invalid !! ... Check RLIM or diminish WDT!");
    Show_Stop_Warning(" Asymmetry parameters usage invalid !!", 1);
    return;
  }
  for (int p = 1; p <= pcr.Nph; ++p) {
    const PCR_Phase_Type& ph = phases[p];
    if (std::fabs(ph.PAR(par::Pref1, n)) <= 1.0e-7f && std::fabs(ph.PAR(par::Pref2, n)) <= 1.0e-7f &&
        static_cast<int>(ph.PAR_Aux(par::Pref1, n)) > 0) {
      Listing(" => Preferred orientation usage invalid !!");
      Write_Screen_Message(" Preferred orientation usage invalid !!");
      Show_Stop_Warning(" Preferred orientation usage invalid !!", 1);
      return;
    }
  }
}

namespace {

// The first reflection k of pattern n whose window now fails keeps(now, then) against the window
// of the last Order_Reflections of the pattern, the count of its reflections (at least 1) when
// the list has changed length, 0 when every reflection passes or the pattern was never ordered.
template <class Keeps>
int First_Window_Not_Kept(const PCR_Pattern_List& patterns, const PCR_Phase_List& phases, const Refl_Arrays_Type& refl,
                          int n, Keeps keeps) {
  if (n < 1 || n > PCR_Max_Patterns) return 0;
  const quellix::Slot_Vector<Reflection_Window>& kept = Ordered_Windows[n];
  int first_refl = 1, nr = 0;
  Reflection_Block(n, Sort_All_Phases, first_refl, nr);
  if (kept.empty()) return 0;
  if (nr != kept.Last()) return std::max(nr, 1);
  for (int k = 1; k <= nr; ++k)
    if (!keeps(Window_Of(patterns, phases, refl, n, k), kept[k])) return k;
  return 0;
}

}  // namespace

int Peak_Left_Window(const PCR_Pattern_List& patterns, const PCR_Phase_List& phases, const Refl_Arrays_Type& refl,
                     int n) {
  return First_Window_Not_Kept(patterns, phases, refl, n,
                               [](const Reflection_Window& now, const Reflection_Window& then) {
                                 const float shift = std::fabs(now.position - then.position);
                                 return shift <= 0.25f * (then.left + then.right);
                               });
}

int Window_Outgrown(const PCR_Pattern_List& patterns, const PCR_Phase_List& phases, const Refl_Arrays_Type& refl, int n,
                    float fraction) {
  return First_Window_Not_Kept(
      patterns, phases, refl, n, [fraction](const Reflection_Window& now, const Reflection_Window& then) {
        const float beyond = std::max((then.position - then.left) - (now.position - now.left),
                                      (now.position + now.right) - (then.position + then.right));
        return beyond <= fraction * (then.left + then.right);
      });
}

}  // namespace tarnvale
