// Reflection searches, nearest pattern, zoom band and calculation-mode picks.
#include "mouse_picks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "feature_detection.h"
#include "math/trigonometry.h"
#include "patterns/pattern_utilities.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"

namespace vistrell {

namespace {

// The hooks start as empty std::function objects, and calling an empty one throws
// std::bad_function_call. The test lets the picks run before the window has installed its boxes;
// the text is then dropped.
void Error(const std::string& text) {
  if (Pick_Messages().error_box) Pick_Messages().error_box(text);
}
void Info(const std::string& text) {
  if (Pick_Messages().info_box) Pick_Messages().info_box(text);
}
void Status(const std::string& text) {
  if (Pick_Messages().status) Pick_Messages().status(text);
}

// Ends the whole program with exit code 1 after flushing the text. Search_PRF_Refl relies on it
// not coming back, because it indexes the profile table right after its two checks.
[[noreturn]] void Fault(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
  std::exit(1);
}

// The comparison with the previous result of one source, which then takes the new one.
void Compare_With_Previous(int n, const Found_Indices& idx, Found_Indices& previous, bool& any, bool& changed,
                           bool& new_flag, bool& gone) {
  new_flag = gone = false;
  // any tells whether the previous search of this source found something. Without such a result
  // every hit is new, so idx is not compared at all.
  if (!any) {
    new_flag = n > 0;
  } else if (n == 0) {
    gone = true;
  } else {
    changed = false;
    // The callers fill idx with 0 before searching, so a result grown from {3} to {3, 5} differs
    // at k = 2, where previous still holds 0.
    for (int k = 1; k <= n; ++k)
      if (idx[k] != previous[k]) changed = true;
    new_flag = changed;
  }
  previous = idx;
  // An empty result clears any. Moving off reflection 3 therefore raises gone once, further empty
  // searches raise nothing, and coming back to reflection 3 raises new_flag again.
  any = n > 0;
}

// Both searches write these same fields, so they describe whichever ran last; only the Prev_
// fields are kept per source.
void Publish(int n, const Found_Indices& idx, bool new_flag, bool gone) {
  Plotter_State& s = State();
  s.Found_Refl_N = n;
  s.Found_Refl_Index = idx;
  s.Found_Refl_New = new_flag;
  s.Found_Refl_Gone = gone;
}

}  // namespace

int Locate_Point(const float* x, int n, float v) {
  if (n < 1) return 0;
  // The two end tests also set up the bisection: past them x[0] < v < x[n - 1], so there are at
  // least two points and the bracket below holds from the start.
  if (v <= x[0]) return 1;
  if (v >= x[n - 1]) return n;
  int lo = 1, hi = n;  // x(lo) <= v < x(hi)
  // Each pass halves the bracket until lo and hi are neighbours. For x = {1, 2, 4, 8} and v = 4,
  // lo goes 1, 2, 3 while hi stays 4, and the result is 3: the <= test puts a value equal to a
  // point on that point.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (x[mid - 1] <= v) lo = mid;
    else hi = mid;
  }
  return lo;
}

Pick_Message_Services& Pick_Messages() {
  static Pick_Message_Services services;
  return services;
}

// By Bragg's law sin(theta) is proportional to the wavelength at fixed d, so the sine of the half
// angle is scaled by the ratio. For 60 degrees taken from 1.0 to 1.5, 0.5 becomes 0.75 and the
// result is about 97.2 degrees. lambda_from must not be 0.
float Convert_2Theta_Wavelength(float two_theta, float lambda_from, float lambda_to) {
  return 2.0f * quellix::math::Arcsin_Deg(lambda_to / lambda_from * quellix::math::Sin_Deg(0.5f * two_theta));
}

void Search_PRF_Refl(float x, float y, bool& new_flag, bool& gone, int& n, Found_Indices& idx) {
  Plotter_State& s = State();
  // The zeros after the last hit matter beyond this call: Last_Prf_Result finds its count by
  // looking for the first 0.
  idx.fill(0);
  n = 0;
  if (s.ProfilePRFactive < 1) Fault("Fault: /vstrl_win_root/ ProfilePRFactive=0");
  if (s.ProfilePRFactive > s.nperfiles) Fault("Fault: /vstrl_win_root/ ProfilePRFactive>nperfiles");
  const Profile_PRF_Type& prf = s.Prf_Profiles[s.ProfilePRFactive];
  // The tolerance follows the zoom: a plot range of 0 to 100 accepts reflections within 2 units on
  // either side, a range of 10 to 20 within 0.2.
  const float t = 0.02f * (s.X_Plot_Max - s.X_Plot_Min);
  const int rows = std::clamp(s.N_Tick_Rows, 0, Max_Tick_Rows);
  // Without tick rows there is no band to point at.
  const bool inside = rows > 0 && s.X_Plot_Min <= x && x <= s.X_Plot_Max && s.Tick_Row_Low[rows] + s.Tick_Offset <= y &&
                      y <= s.Tick_Row_High[1] + s.Tick_Offset;
  if (inside && prf.refl_pos) {
    const int count = std::min<int>(prf.n_refl, static_cast<int>(prf.refl_pos->size()));
    for (int i = 1; i <= count && n < Max_Found_Reflections; ++i) {
      const float p = (*prf.refl_pos)[i - 1];
      if (x - t < p && p < x + t) idx[++n] = i;
    }
  }
  // Runs for a pointer outside the band too, with n = 0; this is how leaving the band is noticed
  // and gone gets set.
  Compare_With_Previous(n, idx, s.Prev_Prf_Index, s.Prev_Prf_Any, s.Prf_Refl_Changed, new_flag, gone);
  if (new_flag && prf.refl_label) {
    for (int k = 1; k <= n; ++k) {
      const int r = idx[k];
      s.Found_Refl_Label[k] = r <= static_cast<int>(prf.refl_label->size()) ? (*prf.refl_label)[r - 1] : std::string();
    }
  }
  Publish(n, idx, new_flag, gone);
}

void Search_HKLGen_Refl(float x, float y, bool& new_flag, bool& gone, int& n, Found_Indices& idx) {
  Plotter_State& s = State();
  idx.fill(0);
  n = 0;
  const float t = 0.01f * (s.X_Plot_Max - s.X_Plot_Min);
  const bool inside = s.X_Plot_Min <= x && x <= s.X_Plot_Max && s.Y_Plot_Min <= y && y <= s.Y_Plot_Max;
  if (inside) {
    const int count = std::min<int>(s.HKLGen_N, static_cast<int>(s.HKLGen_Refl.size()));
    for (int i = 1; i <= count && n < Max_Found_Reflections; ++i) {
      const HKL_Gen_Reflection& r = s.HKLGen_Refl[i - 1];
      // A reflection counts only while the pointer is lower than its height, so pointing above a
      // short line does not pick it. The scan stops at the limit in list order, without preferring
      // the nearest.
      if (x - t < r.x && r.x < x + t && r.height > y) idx[++n] = i;
    }
  }
  Compare_With_Previous(n, idx, s.Prev_HKL_Index, s.Prev_HKL_Any, s.HKL_Refl_Changed, new_flag, gone);
  if (new_flag)
    for (int k = 1; k <= n; ++k) s.Found_Refl_Label[k] = s.HKLGen_Refl[idx[k] - 1].label;
  Publish(n, idx, new_flag, gone);
}

int Last_Prf_Result(Found_Indices& idx) {
  const Plotter_State& s = State();
  idx = s.Prev_Prf_Index;
  int n = 0;
  while (n < Max_Found_Reflections && idx[n + 1] != 0) ++n;
  return s.Prev_Prf_Any ? n : 0;
}

void Search_Pointed_Pattern(float x, float y, int& pattern) {
  const Plotter_State& s = State();
  float best = 1e30f;
  for (int i = 1; i <= s.nperfiles; ++i) {
    const Diffraction_Pattern& p = s.PAT[i];
    const int n = std::min({p.n_points, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
    // A pattern that does not cover x is left out; otherwise Locate_Point would answer with its
    // first or last point and the pattern could win from outside its range.
    if (n < 1 || x < p.x_min || x > p.x_max) continue;
    const int ix = Locate_Point(p.x.data(), n, x);
    if (ix < 1) continue;
    // The distance is taken at the point at or before x, without interpolation: with points at
    // 10.0 and 10.1, x = 10.09 uses the y value at 10.0.
    const float d = std::fabs(p.y[ix - 1] - y);
    if (d < best) {
      best = d;
      pattern = i;
    }
  }
}

std::string Found_Reflections_Lines(int n, const Found_Indices& idx) {
  const Plotter_State& s = State();
  std::string lines;
  if (n < 1 || s.ProfilePRFactive < 1 || s.ProfilePRFactive > Max_Profiles) return lines;
  const Profile_PRF_Type& prf = s.Prf_Profiles[s.ProfilePRFactive];
  const int count = prf.refl_pos ? std::min<int>(prf.n_refl, static_cast<int>(prf.refl_pos->size())) : 0;
  for (int k = 1; k <= std::min(n, Max_Found_Reflections); ++k) {
    const int r = idx[k];
    // The indices come from the caller and may not fit the active profile, so those outside its
    // list give no line. k still counts them, and the printed numbers then have a gap.
    if (r < 1 || r > count) continue;
    const std::string label =
        prf.refl_label && r <= static_cast<int>(prf.refl_label->size()) ? (*prf.refl_label)[r - 1] : "";
    std::string line = std::string(quellix::strings::Trim_Right(quellix::system::Write_Format("(I4)", k))) + ") " +
                       quellix::system::Write_Format("(F10.4)", (*prf.refl_pos)[r - 1]) +
                       std::string(quellix::strings::Trim_Right(label)) + s.Line_End;
    // Inserting at the front is what puts the last reflection first.
    lines.insert(0, line);
  }
  return lines + "---------" + s.Line_End;
}

bool Zoom_From_Band(float x0, float y0, float x1, float y1) {
  Plotter_State& s = State();
  // Written as a negation so that a NaN coordinate, for which the comparison is false, also counts
  // as a click and leaves the range alone.
  if (!(std::fabs(x0 - x1) > 0.002f)) return false;
  s.X_Plot_Min = std::min(x0, x1);
  s.X_Plot_Max = std::max(x0, x1);
  // A band of no height would leave an empty y range: the y range is kept then.
  if (y0 != y1) {
    s.Y_Plot_Min = std::min(y0, y1);
    s.Y_Plot_Max = std::max(y0, y1);
  }
  return true;
}

void Reset_Calculation_Range() {
  Plotter_State& s = State();
  s.X_Plot_Min = s.X_Data_Min;
  s.X_Plot_Max = s.X_Data_Max;
  // Data from 0 to 200 gives d = 10 and a plot range of -10 to 210.
  const float d = 0.05f * (s.Y_Data_Max - s.Y_Data_Min);
  s.Y_Plot_Min = s.Y_Data_Min - d;
  s.Y_Plot_Max = s.Y_Data_Max + d;
  s.Y_Plot_Log_Units = false;
}

void Pick_Peak(float x, float y, bool insert, bool remove) {
  Plotter_State& s = State();
  const int n = std::clamp(s.N_Peaks, 0, Max_List_Points);
  // The two mode flags exclude each other: with both set or both clear the click does nothing,
  // here and in Pick_Background_Point.
  if (insert && !remove) {
    if (n >= Max_List_Points) {
      Error("The limit number of peaks has been attained!");
      return;
    }
    float background = 0.0f;  // an empty list has no neighbour to take it from
    if (n > 0) {
      std::array<float, Max_List_Points> xs{};
      for (int k = 1; k <= n; ++k) xs[k - 1] = s.Peak_List[k].x;
      // The search needs the list ascending in x. With peaks at 10, 20 and 30, x = 22 gives i = 2
      // and the mean background of peaks 2 and 3; x = 30 or more takes that of peak 3.
      const int i = Locate_Point(xs.data(), n, x);
      if (i <= 0) background = s.Peak_List[1].background;
      else if (i >= n) background = s.Peak_List[n].background;
      else background = 0.5f * (s.Peak_List[i].background + s.Peak_List[i + 1].background);
    }
    s.N_Peaks = n + 1;
    s.Peak_List[n + 1] = Peak_Entry{x, y, background};
    // The sort takes no arguments and works on the shared list, so the count and the new entry are
    // stored first. It restores the order the next insertion searches by.
    Sort_Peak_List();
  } else if (remove && !insert) {
    const float t = 0.01f * (s.X_Plot_Max - s.X_Plot_Min);
    for (int j = 1; j <= n; ++j) {
      const float px = s.Peak_List[j].x;
      // Takes the first peak in list order inside the window, which need not be the nearest. Only
      // x is compared, so the click may be at any height.
      if (x - t < px && px < x + t) {
        for (int k = j; k < n; ++k) s.Peak_List[k] = s.Peak_List[k + 1];
        s.N_Peaks = n - 1;
        return;
      }
    }
    Error("No peaks found in this position for removing");
  }
}

void Pick_Background_Point(float x, float y, bool insert, bool remove) {
  Plotter_State& s = State();
  const int n = std::clamp(s.N_Background_Points, 0, Max_List_Points);
  if (insert && !remove) {
    if (n >= Max_List_Points) {
      Error("The limit number of background points has been attained!");
      return;
    }
    s.N_Background_Points = n + 1;
    s.Bkg_Point_List[n + 1] = Point_Entry{x, y};
    Sort_Background_List();
  } else if (remove && !insert) {
    const float tx = 0.01f * (s.X_Plot_Max - s.X_Plot_Min), ty = 0.01f * (s.Y_Plot_Max - s.Y_Plot_Min);
    for (int j = 1; j <= n; ++j) {
      const Point_Entry& p = s.Bkg_Point_List[j];
      // Unlike a peak, a background point must be close in y as well. p refers into the list and
      // changes once the shift below starts, so it must not be read after that.
      if (x - tx < p.x && p.x < x + tx && y - ty < p.y && p.y < y + ty) {
        for (int k = j; k < n; ++k) s.Bkg_Point_List[k] = s.Bkg_Point_List[k + 1];
        s.N_Background_Points = n - 1;
        return;
      }
    }
    Error("No background point found in this position for removing");
  }
}

void Pick_Fit_Peak(float x, float y, bool tof) {
  Plotter_State& s = State();
  // The first two picks set the ends of the fitting range, and only later ones reach the peaks.
  // The flags live in the shared state, so the sequence carries on from click to click.
  if (!s.Fit_Range_Low_Set) {
    s.Fit_Range_Low = Point_Entry{x, y};
    s.Fit_Range_Low_Set = true;
    Status("Select now the upper limit on background points");
    return;
  }
  if (!s.Fit_Range_High_Set) {
    s.Fit_Range_High = Point_Entry{x, y};
    s.Fit_Range_High_Set = true;
    // Refusing equal or reversed ends keeps hi.x - lo.x positive for the division further down.
    // Only the upper flag is cleared, so the next click chooses the upper end again.
    if (s.Fit_Range_Low.x >= s.Fit_Range_High.x) {
      Error(std::string("ERROR: The maximal X-value CANNOT") + '\r' + "       be lower than the minimal X-value");
      s.Fit_Range_High_Set = false;
    }
    Status("From now, you only need add/delete peaks into the range defined previously");
    return;
  }
  if (s.Fit_N_Peaks >= Max_List_Points) {
    Info("The maximum number of peaks to fit was reached!");
    return;
  }
  const Point_Entry lo = s.Fit_Range_Low, hi = s.Fit_Range_High;
  if (x < lo.x || x > hi.x) return;
  // Height at x of the straight background between the two ends: from (10, 100) to (20, 200), x =
  // 15 gives b = 150.
  const float b = lo.y + (x - lo.x) / (hi.x - lo.x) * (hi.y - lo.y);
  float w = 0.0f;
  if (!tof) {
    w = quellix::patterns::Measure_Peak_FWHM(s.PAT[1], x, y, b);
    // A negative width rejects the click before the peak list is touched.
    if (w < 0.0f) return;
  }
  const float t = 0.001f * (hi.x - lo.x);
  const int n = std::clamp(s.Fit_N_Peaks, 0, Max_List_Points);
  for (int j = 1; j <= n; ++j) {
    // A click within a thousandth of the range from an existing peak removes it instead of adding
    // one: for a range of 10 to 20 that is 0.01 on either side.
    if (std::fabs(s.Fit_Peaks[j].position - x) <= t) {
      for (int k = j; k < n; ++k) s.Fit_Peaks[k] = s.Fit_Peaks[k + 1];
      s.Fit_Peaks[n] = Fit_Peak{};
      s.Fit_N_Peaks = n - 1;
      Status("A peak was deleted");
      return;
    }
  }
  Fit_Peak& peak = s.Fit_Peaks[n + 1];
  peak = Fit_Peak{};
  Start_Fit_Peak(peak, x, y);
  if (!tof) {
    peak.fwhm = w;
    // The half-height point on the low side of the peak. With x = 15, w = 0.4, b = 150 and y = 350
    // it lies at (14.8, 250).
    peak.half_x = x - w / 2.0f;
    peak.half_y = b + (y - b) / 2.0f;
    peak.half_defined = true;
  }
  s.Fit_N_Peaks = n + 1;
  Status("A peak was added");
}

void Calculation_Pick(float x, float y) {
  Plotter_State& s = State();
  switch (s.Calc_Kind) {
    case 1: {
      // The scattering variable of pattern 1 decides whether a width is measured; with neither of
      // the two names the click is ignored.
      const std::string v = quellix::strings::Make_Lower_Case(Fit_Field(s.PAT[1].scat_var, 20));
      if (v == "2theta") Pick_Fit_Peak(x, y, false);
      else if (v == "tof") Pick_Fit_Peak(x, y, true);
      break;
    }
    case 2: Pick_Peak(x, y, s.Insert_Peak_Mode, s.Delete_Peak_Mode); break;
    case 3: Pick_Background_Point(x, y, s.Insert_Background_Mode, s.Delete_Background_Mode); break;
    default: break;
  }
}

}  // namespace vistrell
