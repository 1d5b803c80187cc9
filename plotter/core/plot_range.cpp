// The plot's ranges over the loaded profiles and the reflection-tick rows.
#include "plot_range.h"

#include <algorithm>
#include <cmath>

#include "plotter_state.h"
#include "profile_records.h"

namespace vistrell {

namespace {

constexpr float Huge = quellix::patterns::Huge_Real;

float First_X(const Diffraction_Pattern& p) { return p.x.empty() ? p.x_min : p.x.front(); }

// n_points decides which x is last when it lies within the vector, so values stored beyond the
// count do not widen the range.
float Last_X(const Diffraction_Pattern& p) {
  const int n = p.n_points;
  if (n >= 1 && n <= std::ssize(p.x)) return p.x[n - 1];
  return p.x.empty() ? p.x_max : p.x.back();
}

void Uncut_Range(float& xmin, float& xmax) {
  const Plotter_State& s = State();
  // The range starts inverted so that the first profile replaces both ends; with no profiles it
  // stays inverted.
  xmin = Huge;
  xmax = -Huge;
  for (int i = 1; i <= s.nperfiles; ++i) {
    xmin = std::min(xmin, First_X(s.PAT[i]));
    xmax = std::max(xmax, Last_X(s.PAT[i]));
  }
}

// Each profile's stored range, cut at its ends by its excluded regions in stored order.
void Cut_Range(float& xmin, float& xmax) {
  const Plotter_State& s = State();
  xmin = Huge;
  xmax = -Huge;
  for (int i = 1; i <= s.nperfiles; ++i) {
    const Profile_PRF_Type& prf = s.Prf_Profiles[i];
    const int n = std::clamp(prf.n_excl, 0, Max_Excluded_Regions);
    float start = s.PAT[i].x_min;
    float end = s.PAT[i].x_max;
    for (int k = 0; k < n; ++k) {
      const float low = prf.excl_min[k];
      const float high = prf.excl_max[k];
      // Each cut moves start for the next test, so stored order matters. With start 10, regions
      // 0..12 then 11..15 give 12, then 15; stored the other way round, 11..15 does not yet reach
      // 10 and the result is 12.
      if (low <= 0.0f || start >= low) start = std::max(high, start);
    }
    for (int k = 0; k < n; ++k) {
      const float low = prf.excl_min[k];
      const float high = prf.excl_max[k];
      // The mirror cut: end 100 with region 95..120 becomes 95. A region covering the whole
      // profile leaves end below start, which callers must test for.
      if (high >= end) end = std::min(low, end);
    }
    xmin = std::min(xmin, start);
    xmax = std::max(xmax, end);
  }
}

}  // namespace

void Get_Profiles_XRange() {
  Plotter_State& s = State();
  float xmin, xmax;
  Uncut_Range(xmin, xmax);
  if (s.Use_Excluded_Regions && s.nperfiles > 0) {
    float cmin, cmax;
    Cut_Range(cmin, cmax);
    // Regions that swallow all the data leave no proper cut range, and the uncut one then stays in
    // force.
    if (cmax > cmin) {
      xmin = cmin;
      xmax = cmax;
    }
  }
  // One x value (a one-point profile) makes no range to scale a plot on.
  if (s.nperfiles > 0 && xmax == xmin) {
    xmin -= 0.5f;
    xmax += 0.5f;
  }
  s.X_Data_Min = s.X_Plot_Min = xmin;
  s.X_Data_Max = s.X_Plot_Max = xmax;
}

void Get_Profiles_XRange_Excluded(float& xmin, float& xmax, bool& empty) {
  Cut_Range(xmin, xmax);
  // Written as a negated comparison so that a NaN end also counts as empty.
  empty = !(xmax > xmin);
}

void Compute_Plot_Ranges() {
  Plotter_State& s = State();
  Get_Profiles_XRange();
  float ymin = Huge, ymax = -Huge;
  for (int i = 1; i <= s.nperfiles; ++i) {
    ymin = std::min(ymin, s.PAT[i].y_min);
    ymax = std::max(ymax, s.PAT[i].y_max);
  }
  // All intensities equal: a unit range around them keeps the margins and tick band non-zero.
  if (s.nperfiles > 0 && ymax == ymin) {
    ymin -= 0.5f;
    ymax += 0.5f;
  }
  s.Y_Data_Min = ymin;
  s.Y_Data_Max = ymax;
  const float dy = ymax - ymin;
  // For data 0..100 the view is -5..105, Tick_Offset is -14 and the bottom used with a refinement
  // profile is -20, which leaves room for the tick band under the curves.
  s.Y_Plot_Max = ymax + 0.05f * dy;
  s.Y_Plot_Min = ymin - 0.05f * dy;
  s.Y_Plot_Log_Units = false;
  s.Series_First = 1;
  s.Series_Last = s.nperfiles;
  s.Tick_Band_Height = 0.14f * dy;
  s.Tick_Offset = ymin - 0.14f * dy;
  s.Y_Plot_Min_Prf = ymin - 0.2f * dy;

  // The first PRF or MONO profile wins. Without one, ProfilePRFactive and the tick values are not
  // rewritten, so Prf_Loaded has to be tested before they are used.
  s.Prf_Loaded = false;
  for (int i = 1; i <= s.nperfiles; ++i) {
    const std::string& tag = s.Prf_Profiles[i].kind;
    if (tag == "PRF" || tag == "MONO") {
      s.ProfilePRFactive = i;
      s.Prf_Loaded = true;
      break;
    }
  }
  if (s.Prf_Loaded) {
    s.Y_Plot_Min = s.Y_Plot_Min_Prf;
    // The tick tables hold 16 rows; phases beyond them get no row.
    s.N_Tick_Rows = std::clamp(s.Prf_Profiles[s.ProfilePRFactive].n_phases, 0, Max_Tick_Rows);
    if (s.N_Tick_Rows > 0) {
      // Each row is 7 units high with 1 unit between rows, 10 units above the first and 11 below
      // the last. Two rows make 36 units: row 1 spans 19..26 and row 2 spans 11..18.
      s.Tick_Unit = s.Tick_Band_Height / static_cast<float>(8 * s.N_Tick_Rows + 20);
      for (int j = 1; j <= s.N_Tick_Rows; ++j) {
        s.Tick_Row_High[j] = s.Tick_Band_Height - static_cast<float>(8 * j + 2) * s.Tick_Unit;
        s.Tick_Row_Low[j] = s.Tick_Band_Height - static_cast<float>(8 * j + 9) * s.Tick_Unit;
      }
    }
  }

  s.Mixed_Scat_Var = false;
  for (int i = 2; i <= s.nperfiles; ++i) {
    if (s.PAT[i].scat_var != s.PAT[1].scat_var) {
      s.Mixed_Scat_Var = true;
      break;
    }
  }
}

void Plot_Y_Bounds(float& ymin, float& ymax, bool& log_scale) {
  const Plotter_State& s = State();
  log_scale = s.Plot_Mode == "multi_log";
  if (log_scale) {
    ymin = 0.0f;
    // ln of a top at or below 1 is not above the bottom 0 (and NaN below 0).
    ymax = s.Y_Plot_Max > 1.0f ? std::log(s.Y_Plot_Max) : 1.0f;
  } else {
    ymin = s.Y_Plot_Min;
    ymax = s.Y_Plot_Max;
  }
}

void Plot_Y_Range_Counts(float& ymin, float& ymax) {
  const Plotter_State& s = State();
  ymin = s.Y_Plot_Min;
  ymax = s.Y_Plot_Max;
  if (!s.Y_Plot_Log_Units) return;
  const float bottom = s.Prf_Loaded ? s.Y_Plot_Min_Prf : s.Y_Data_Min - 0.05f * (s.Y_Data_Max - s.Y_Data_Min);
  // A log bottom of 0 stands for the default view, not for one count, so it maps back to the lower
  // margin: -50 for data 0..1000 without a refinement profile.
  ymin = s.Y_Plot_Min > 0.0f ? std::exp(s.Y_Plot_Min) : bottom;
  ymax = std::exp(s.Y_Plot_Max);
  if (!(ymax > ymin)) ymax = s.Y_Data_Max + 0.05f * (s.Y_Data_Max - s.Y_Data_Min);
}

void Plot_Y_Range_For_Mode() {
  Plotter_State& s = State();
  const bool log = s.Plot_Mode == "multi_log";
  // Without this return a second call would take ln or exp of values already converted.
  if (log == s.Y_Plot_Log_Units) return;
  float ymin = 0.0f, ymax = 0.0f;
  if (log) {
    bool log_scale = false;
    Plot_Y_Bounds(ymin, ymax, log_scale);
  } else {
    Plot_Y_Range_Counts(ymin, ymax);
  }
  s.Y_Plot_Min = ymin;
  s.Y_Plot_Max = ymax;
  s.Y_Plot_Log_Units = log;
}

int Tick_Row_Of_Phase(int phase) {
  const int rows = State().N_Tick_Rows;
  return phase >= 1 && phase <= rows && phase <= Max_Tick_Rows ? phase : 0;
}

void Clear_Loaded_Profiles_State() {
  Plotter_State& s = State();
  // Clears the whole table rather than 1..nperfiles, so nothing stays behind in slots above the
  // current count.
  for (int i = 1; i <= Max_Profiles; ++i) {
    vistrell::Clear_Diffraction_Pattern(s.PAT[i]);
    Clear_Prf_Profile(s.Prf_Profiles[i]);
  }
  s.nperfiles = 0;
  s.Prf_Loaded = false;
  s.ProfilePRFactive = 0;
  std::fill(s.Profile_Shown.begin(), s.Profile_Shown.end(), 1);
  std::fill(s.Profile_Has_Ycalc.begin(), s.Profile_Has_Ycalc.end(), 0);
  std::fill(s.Profile_Has_Background.begin(), s.Profile_Has_Background.end(), 0);
  s.Show_Ycalc = s.Show_Difference = s.Show_Reflections = true;
  s.Insert_Peak_Mode = s.Delete_Peak_Mode = false;
  s.Insert_Background_Mode = s.Delete_Background_Mode = false;
  // Only the count is reset here, as with HKLGen_N below; the list entries remain, so readers must
  // go by the counts.
  s.N_Background_Points = 0;
  s.Y_Plot_Log_Units = false;
  s.View_Target_At_Centre = false;
  s.Quick_View_Open = false;
  s.Detector_Mode_Opened = false;
  s.HKLGen_N = 0;
  s.Quick_View_Show_Excluded_Regions = true;
}

}  // namespace vistrell
