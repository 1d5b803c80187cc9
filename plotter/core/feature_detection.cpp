// Detection of background points, peaks and satellites; peak and background-point lists.
#include "feature_detection.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "math/splines.h"
#include "math/trigonometry.h"
#include "math/vector_matrix.h"
#include "output_files.h"
#include "patterns/pattern_utilities.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace vistrell {

namespace sys = quellix::system;
namespace qm = quellix::math;

namespace {

constexpr const char* Too_Low = " The number of determined background points is too low, peak search impossible!";

// 1-based reads of 0-based vectors.
inline float At(const std::vector<float>& v, int i) { return v[i - 1]; }

// Swapping with an empty temporary gives the memory back, which clear() would not do. Any count
// still held for these lists is meaningless afterwards.
void Release_Work_Lists() {
  Plotter_State& st = State();
  for (auto* v : {&st.Bkg_X, &st.Bkg_Y, &st.Peak_Pos, &st.Peak_Int, &st.Peak_Bkg}) std::vector<float>().swap(*v);
}

void Fail(const std::string& text) {
  Plotter_State& st = State();
  st.Detection_Error = true;
  st.Detection_Message = Fit_Field(text, 120);
}

// Writes the three header lines and the rows of "background.xy" or "peak.aps"; false (with the
// error set) on failure.
bool Write_Detection_File(const char* name, const Diffraction_Pattern& pattern, const char* column_line,
                          const char* row_format, int count, const std::vector<float>& a, const std::vector<float>& b,
                          const std::vector<float>* c, const std::string& open_error, const std::string& write_error) {
  // Add_Peaks_For_Fit compares the message with this exact word before it shows an error box, so a
  // change of the word has to be made in both places.
  if (!May_Replace_File(name, Detection_Header, {})) {
    Fail("Cancelled");
    return false;
  }
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  if (unit < 0 || sys::Open_Unit(unit, name, options) != 0) {
    Fail(open_error);
    return false;
  }
  int status = sys::Write_Record(
      unit, std::string(Detection_Header) + std::string(quellix::strings::Trim_Right(pattern.file_name)));
  if (status == 0)
    status = sys::Write_Record(
        unit, "! Format:    " + std::string(quellix::strings::Trim_Right(Fit_Field(pattern.format_tag, 20))));
  if (status != 0) {
    sys::Close_Unit(unit);
    Fail(write_error);
    return false;
  }
  status = sys::Write_Record(unit, column_line);
  for (int i = 0; i < count && status == 0; ++i) {
    const std::size_t k = i;
    status = c ? sys::Write_Format_To_Unit(unit, row_format, a[k], b[k], (*c)[k])
               : sys::Write_Format_To_Unit(unit, row_format, a[k], b[k]);
  }
  if (status == 0) status = sys::Flush_Unit(unit);
  // The close stands first in the condition so that the unit is closed even when an earlier write
  // or the flush has failed.
  if (sys::Close_Unit(unit) != 0 || status != 0) {
    Fail(write_error);
    return false;
  }
  return true;
}

}  // namespace

// Cuts the window into equal widths of x, takes the lowest point of each segment and keeps it only
// where the derivative hardly changes around it, so that a minimum on a peak's flank is rejected.
// The points come out in ascending x, as the spline in Background_At_Peaks needs them.
void Determine_Background_Points(const std::vector<float>& x, const std::vector<float>& y, int m,
                                 const std::vector<float>& d1, int n, int& count) {
  Plotter_State& st = State();
  const int k = count;
  st.Bkg_X.assign(std::max(k, 0), 0.0f);
  st.Bkg_Y.assign(std::max(k, 0), 0.0f);
  // Flatness threshold from the largest change of d1 over two grid steps.
  float d_max = -1.0e30f;
  // The change is taken over two grid steps because the spread tested below also covers three
  // neighbouring values of d1.
  for (int i = 1; i <= n - 2; ++i) d_max = std::max(d_max, std::fabs(At(d1, i) - At(d1, i + 2)));
  const float threshold = st.Bkg_Threshold * d_max;
  int kept = 0;
  // The search runs from point 2 to m - 1, so c - 1 and c + 1 exist for the mean below. The index
  // is not reset between segments: each goes on where the last one stopped.
  int i = 2;
  const float x1 = At(x, 1), span = At(x, m) - At(x, 1);
  for (int j = 1; j <= k; ++j) {
    // Upper end of segment j: with x from 10 to 50 and four segments the bounds are 20, 30, 40 and
    // 50.
    const float bound = x1 + static_cast<float>(j) * span / static_cast<float>(k);
    int c = 0;
    while (i <= m - 1 && At(x, i) < bound) {
      if (c == 0 || At(y, i) < At(y, c)) c = i;
      ++i;
    }
    // A segment without a point of its own gives no background point.
    if (c == 0) continue;
    // Window point c lies at grid point 2c - 1, as the grid has half the step. For c = 3 these are
    // grid points 4, 5 and 6. This holds for evenly spaced x; otherwise it is an approximation.
    const float a = At(d1, 2 * c - 2), b = At(d1, 2 * c - 1), e = At(d1, 2 * c);
    const float spread = std::max({a, b, e}) - std::min({a, b, e});
    if (threshold > spread) {
      st.Bkg_X[kept] = At(x, c);
      // The mean of three points damps the bias of having picked the lowest one; the position
      // stays that of the minimum.
      st.Bkg_Y[kept] = (At(y, c - 1) + At(y, c) + At(y, c + 1)) / 3.0f;
      ++kept;
    }
  }
  count = kept;
  // Sets a text but not the error flag. Detect_Profile_Features tests the count and replaces this
  // text through Fail.
  if (kept < 2) st.Detection_Message = " ! Not enough data points to determine correctly background points ! ";
}

// Collects candidates in two ways: maxima, where d1 falls through zero, and shoulders, where d1
// has a local extremum without changing sign. Shoulders are appended after the maxima, so the list
// is sorted by position at the end.
void Find_Peak_Candidates(const std::vector<float>& xf, const std::vector<float>& yf, const std::vector<float>& d1,
                          const std::vector<float>& d2, int n, int& count, int n_background) {
  Plotter_State& st = State();
  // The caller must size both lists beforehand; candidates beyond that size are dropped without a
  // message.
  const int capacity = static_cast<int>(std::min(st.Peak_Pos.size(), st.Peak_Int.size()));
  count = 0;
  auto add = [&](float pos, float inten) {
    if (count >= capacity) return;
    st.Peak_Pos[count] = pos;
    st.Peak_Int[count] = inten;
    ++count;
  };
  auto D1 = [&](int i) { return At(d1, i); };
  auto D2 = [&](int i) { return At(d2, i); };
  // Derivative maximum before and minimum after the zero crossing between i and i+1.
  auto swing = [&](int i) {
    // Climbs left to the steepest rise and, below, right to the steepest fall. The difference of
    // the two slopes measures how sharp the maximum is, whatever its height above the background.
    int a = i;
    while (a - 1 >= 2 && D1(a - 1) > D1(a)) --a;
    int b = i + 1;
    while (b + 1 <= n && D1(b + 1) < D1(b)) ++b;
    return D1(a) - D1(b);
  };
  // The largest swing must be known before any candidate can be judged, so the crossings are
  // walked twice.
  float largest = -1.0e30f;
  for (int i = 2; i <= n - 2; ++i)
    if (D1(i) > 0.0f && D1(i + 1) < 0.0f) largest = std::max(largest, swing(i));
  for (int i = 2; i <= n - 2; ++i) {
    if (!(D1(i) > 0.0f && D1(i + 1) < 0.0f)) continue;
    if (!(swing(i) > st.Peak_Threshold * largest)) continue;
    // Linear interpolation of the zero of d1. With d1 = 3 at 10.0 and -1 at 10.1 the slope is -40,
    // the position 10.075 and t 0.75, so the intensity is taken three quarters of the way to the
    // next grid value.
    const float slope = (D1(i + 1) - D1(i)) / (At(xf, i + 1) - At(xf, i));
    const float pos = At(xf, i) - D1(i) / slope;
    const float t = (pos - At(xf, i)) / (At(xf, i + 1) - At(xf, i));
    add(pos, At(yf, i) + t * (At(yf, i + 1) - At(yf, i)));
  }
  if (n >= 7) {
    // Noise level: the largest seven-point range of d1 at the background points.
    float noise = -1.0e30f;
    for (int p = 0; p < n_background && p < static_cast<int>(st.Bkg_X.size()); ++p) {
      // Centre of the seven-point range. It stays within 4 to n - 3 so that k - 3 and k + 3 are on
      // the grid; n - 3 serves when the background point lies further right.
      int k = n - 3;
      for (int q = 4; q <= n - 3; ++q)
        if (At(xf, q) > st.Bkg_X[p]) {
          k = q;
          break;
        }
      float lo = D1(k - 3), hi = lo;
      for (int q = k - 2; q <= k + 3; ++q) {
        lo = std::min(lo, D1(q));
        hi = std::max(hi, D1(q));
      }
      noise = std::max(noise, hi - lo);
    }
    // A shoulder has to change d1 by more than this share of the noise, otherwise ripples of the
    // derivative would be taken for peaks.
    const float step = st.Shoulder_Threshold * noise;
    // Falling side: a local maximum of a negative derivative.
    for (int j = 4; j <= n - 3; ++j) {
      // Three strictly monotonic steps are required on both sides, which keeps single noisy values
      // from counting as an extremum.
      if (!(D1(j) < 0.0f && D1(j - 3) < D1(j - 2) && D1(j - 2) < D1(j - 1) && D1(j - 1) < D1(j) && D1(j) > D1(j + 1) &&
            D1(j + 1) > D1(j + 2) && D1(j + 2) > D1(j + 3)))
        continue;
      // First minimum of d1 from j on; the drop from j down to it is the strength of the shoulder.
      int k = n - 2;
      for (int q = j; q <= n - 3; ++q)
        if (D1(q + 1) > D1(q)) {
          k = q;
          break;
        }
      if (!(std::fabs(D1(k) - D1(j)) > step)) continue;
      // The shoulder is placed at the first minimum of d2 to the right, where the curve bends down
      // most strongly. This is a grid point, without interpolation.
      int l = n - 2;
      for (int q = j; q <= n - 3; ++q)
        if (D2(q + 1) > D2(q)) {
          l = q;
          break;
        }
      add(At(xf, l), At(yf, l));
    }
    // Rising side: a local minimum of a positive derivative.
    for (int k = 4; k <= n - 3; ++k) {
      // Mirror image of the falling side: the walks for h and mm go left from k instead of right.
      if (!(D1(k) > 0.0f && D1(k - 3) > D1(k - 2) && D1(k - 2) > D1(k - 1) && D1(k - 1) > D1(k) && D1(k) < D1(k + 1) &&
            D1(k + 1) < D1(k + 2) && D1(k + 2) < D1(k + 3)))
        continue;
      int h = k;
      while (h >= 4 && D1(h) <= D1(h - 1)) --h;
      if (h < 4) h = 3;
      if (!(std::fabs(D1(h) - D1(k)) > step)) continue;
      // Moves left while d2 does not grow, to the strongest downward bend before the shoulder's
      // flattest point.
      int mm = k;
      while (mm >= 4 && D2(mm - 1) <= D2(mm)) --mm;
      if (mm < 4) mm = 3;
      add(At(xf, mm), At(yf, mm));
    }
  }
  // Exchange sort by position; equal positions keep their order.
  Sort_Points_By_X(st.Peak_Pos.data(), st.Peak_Int.data(), count);
}

void Background_At_Peaks(int count, int n_background) {
  Plotter_State& st = State();
  // The value -1 marks a peak without a background; Filter_Peaks_By_Intensity drops every negative
  // one.
  st.Peak_Bkg.assign(std::max(count, 0), -1.0f);
  std::vector<float> y2(std::max(n_background, 1), 0.0f);
  // Only the first n_background entries are valid. The vectors were sized for all segments and may
  // have unused zeros behind them.
  qm::Setup_Spline_Secant_Ends(st.Bkg_X, st.Bkg_Y, n_background, y2);
  for (int i = 0; i < count; ++i) {
    const float pos = st.Peak_Pos[i];
    if (pos > st.Bkg_X[0]) {
      float value = 0.0f;
      qm::Interpolate_Spline(st.Bkg_X, st.Bkg_Y, y2, n_background, pos, value);
      st.Peak_Bkg[i] = value;
    }
  }
}

void Filter_Peaks_By_Intensity(const std::vector<float>& xf, const std::vector<float>& yf, int n, int& count) {
  Plotter_State& st = State();
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const float pos = st.Peak_Pos[i];
    const float b = st.Peak_Bkg[i];
    int k;
    if (n - 2 < 4) {
      k = 4;
    } else {
      // First grid point to the right of the peak, at most n - 1, so that k - 3 to k + 1 below
      // stays inside the grid.
      k = n - 1;
      for (int q = 4; q <= n - 2; ++q)
        if (At(xf, q) > pos) {
          k = q;
          break;
        }
    }
    bool keep = b >= 0.0f;
    // With a background of 100 and a threshold of 0.1, all five grid points around the peak must
    // lie above 110. The same threshold also serves as the share of the largest swing in
    // Find_Peak_Candidates.
    const float level = b * (1.0f + st.Peak_Threshold);
    for (int q = k - 3; keep && q <= k + 1; ++q) keep = At(yf, q) > level;
    if (!keep) continue;
    // Compacts in place; kept never passes i, so no entry is overwritten before it has been read.
    st.Peak_Pos[kept] = pos;
    st.Peak_Int[kept] = st.Peak_Int[i];
    st.Peak_Bkg[kept] = b;
    ++kept;
  }
  count = kept;
}

void Remove_Ka2_Doublets(int& count) {
  Plotter_State& st = State();
  float ratio = 0.0f;
  // Ratio of the two wavelengths of the doublet, which by Bragg's law is also the ratio of the
  // sines of the two angles. It agrees with Set_Fit_Wavelengths_From_Peak_Type: 1.54439 / 1.540599
  // is about 1.0025.
  switch (st.Peak_Type) {
    case 2: ratio = 1.0025f; break;
    case 3: ratio = 1.006f; break;
    case 4: ratio = 1.0022f; break;
    default: ratio = 0.0f;
  }
  if (st.Peak_Type == 1) return;
  std::vector<char> drop(std::max(count, 0), 0);
  // Only direct neighbours are compared, so the list has to be in ascending order of position.
  // Marking first and removing later keeps the neighbours intact while the pairs are tested.
  for (int p = 0; p + 1 < count; ++p) {
    const std::size_t a = p, b = a + 1;
    // Positions are 2theta, hence the halves. Peaks at 60.00 and 60.17 give 0.50128 / 0.5, about
    // 1.0026, which fits type 2; the second is dropped if its net height is also between 0.3 and
    // 0.7 of the first.
    const float sines = qm::Sin_Deg(st.Peak_Pos[b] / 2.0f) / qm::Sin_Deg(st.Peak_Pos[a] / 2.0f);
    const float heights = (st.Peak_Int[b] - st.Peak_Bkg[b]) / (st.Peak_Int[a] - st.Peak_Bkg[a]);
    if (std::fabs(sines - ratio) < 0.005f && std::fabs(heights - 0.5f) < 0.2f) drop[b] = 1;
  }
  int kept = 0;
  for (int p = 0; p < count; ++p) {
    if (drop[p]) continue;
    const std::size_t from = p, to = kept;
    st.Peak_Pos[to] = st.Peak_Pos[from];
    st.Peak_Int[to] = st.Peak_Int[from];
    st.Peak_Bkg[to] = st.Peak_Bkg[from];
    ++kept;
  }
  count = kept;
}

// Cuts out the window, resamples it on a regular grid by a spline and takes smoothed derivatives.
// Background points come first in every mode, since the peak steps need them for the noise level
// and the background under each peak. Candidates are then filtered, freed of doublet partners,
// written to file and only after that copied to the result.
void Detect_Profile_Features(const Diffraction_Pattern& pattern, float x_min, float x_max, std::string_view mode,
                             Detection_Result& result) {
  Plotter_State& st = State();
  st.Detection_Error = false;
  // Background mode returns with its work lists still filled, so they are released here before the
  // next run.
  Release_Work_Lists();
  const int total =
      std::min({pattern.n_points, static_cast<int>(pattern.x.size()), static_cast<int>(pattern.y.size())});
  int i1 = 1;
  for (int i = 1; i <= total; ++i)
    if (At(pattern.x, i) >= x_min) {
      i1 = i;
      break;
    }
  int m = 0;
  while (i1 + m <= total && At(pattern.x, i1 + m) <= x_max) ++m;
  // Under four window points there are fewer than two segments: refused before any resampling.
  if (m < 4) {
    Fail(Too_Low);
    return;
  }
  const bool satellites = mode == "satellites";
  std::vector<float> x(pattern.x.begin() + (i1 - 1), pattern.x.begin() + (i1 - 1 + m));
  std::vector<float> y(m);
  for (int i = 0; i < m; ++i) {
    const std::size_t k = i1 - 1 + i;
    if (satellites) {
      const float calc = k < pattern.calc.size() ? pattern.calc[k] : 0.0f;
      const float back = k < pattern.background.size() ? pattern.background[k] : 0.0f;
      // The background is added back so that the difference pattern stands on it like a measured
      // one: observed 130, calculated 100 and background 20 give 50. Negative values are cut to 0,
      // and missing calculated or background values count as 0.
      y[i] = std::max(0.0f, pattern.y[k] - calc + back);
    } else {
      y[i] = pattern.y[k];
    }
  }
  // Regular grid of half the mean step through the window's spline.
  const int grid = 2 * m - 1;
  const float h = (x.back() - x.front()) / static_cast<float>(m - 1) * 0.5f;
  std::vector<float> y2(m), xf(grid), yf(grid);
  qm::Setup_Spline_Secant_Ends(x, y, m, y2);
  for (int i = 1; i <= grid - 1; ++i) {
    xf[i - 1] = x.front() + static_cast<float>(i - 1) * h;
    qm::Interpolate_Spline(x, y, y2, m, xf[i - 1], yf[i - 1]);
  }
  // The last point is copied from the data, so rounding in the repeated step cannot carry it past
  // the end of the window.
  xf.back() = x.back();
  yf.back() = y.back();
  std::vector<float> d2(grid), d1(grid);
  qm::Setup_Spline_Secant_Ends(xf, yf, grid, d2);
  // The following steps work on 2m - 2 grid points and leave the last one out.
  const int n = grid - 1;
  qm::Derivative_By_Spline(xf, yf, grid, d2, d1);
  qm::Smooth_Profile(d1, n, st.Smooth_Iterations);

  // The number of segments grows with the square root of the window: 1000 points give 31.
  int n_bkg = static_cast<int>(std::floor(std::sqrt(static_cast<double>(m))));
  Determine_Background_Points(x, y, m, d1, n, n_bkg);
  if (n_bkg < 2) {
    Fail(Too_Low);
    Release_Work_Lists();
    return;
  }
  if (mode == "background") {
    if (!Write_Detection_File(Background_File_Name, pattern, "! position      background_value", "(2F15.5)", n_bkg,
                              st.Bkg_X, st.Bkg_Y, nullptr, " Problem opening the 'background.xy' file",
                              " Problem writing in the 'background.xy' file: please check file properties ! "))
      return;
    result.Count = n_bkg;
    result.X.assign(st.Bkg_X.begin(), st.Bkg_X.begin() + n_bkg);
    result.Y.assign(st.Bkg_Y.begin(), st.Bkg_Y.begin() + n_bkg);
    return;
  }
  // d2 is smoothed only now because d1 was derived from the unsmoothed values.
  qm::Smooth_Profile(d2, n, st.Smooth_Iterations);
  st.Peak_Pos.assign(m, 0.0f);
  st.Peak_Int.assign(m, 0.0f);
  int count = 0;
  Find_Peak_Candidates(xf, yf, d1, d2, n, count, n_bkg);
  if (count == 0) {
    Fail(" ! No peak detected ! ");
    Release_Work_Lists();
    return;
  }
  Background_At_Peaks(count, n_bkg);
  Filter_Peaks_By_Intensity(xf, yf, n, count);
  Remove_Ka2_Doublets(count);
  // No peak left after the filters is not an error: the result keeps its count of 0 and no file is
  // written.
  if (count == 0) {
    Release_Work_Lists();
    return;
  }
  if (Write_Detection_File(Peak_File_Name, pattern, "! peak_position   peak_intensity   background", "(3F15.5)", count,
                           st.Peak_Pos, st.Peak_Int, &st.Peak_Bkg,
                           " Problem opening the 'peak.aps' file: please check the file properties. ",
                           " Problem writing in the 'peak.aps' file: please check the file properties. ")) {
    result.Count = count;
    result.X.assign(st.Peak_Pos.begin(), st.Peak_Pos.begin() + count);
    result.Y.assign(st.Peak_Int.begin(), st.Peak_Int.begin() + count);
    result.Z.assign(st.Peak_Bkg.begin(), st.Peak_Bkg.begin() + count);
  }
  Release_Work_Lists();
}

void Set_Fit_Wavelengths_From_Peak_Type() {
  Plotter_State& st = State();
  switch (st.Peak_Type) {
    case 1:
      st.Fit_Lambda1 = st.Fit_Lambda2 = st.nperfiles >= 1 ? st.PAT[1].wave[0] : 0.0f;
      st.Fit_Ka2_Ka1_Ratio = 1.0f;
      break;
    case 2:
      st.Fit_Lambda1 = 1.540599f;
      st.Fit_Lambda2 = 1.54439f;
      st.Fit_Ka2_Ka1_Ratio = 0.5f;
      break;
    case 3:
      st.Fit_Lambda1 = 0.70926f;
      st.Fit_Lambda2 = 0.71354f;
      st.Fit_Ka2_Ka1_Ratio = 0.5f;
      break;
    case 4:
      st.Fit_Lambda1 = 1.78892f;
      st.Fit_Lambda2 = 1.79285f;
      st.Fit_Ka2_Ka1_Ratio = 0.5f;
      break;
    default: st.Fit_Lambda1 = st.Fit_Lambda2 = 1.540599f; st.Fit_Ka2_Ka1_Ratio = 1.0f;
  }
}

namespace {
// A return of -1 leaves the previous lists as they were. On success only the count and that many
// entries are replaced, so older entries may remain beyond the count.
int Run_Detection(std::string_view mode, std::string& message) {
  Plotter_State& st = State();
  message.clear();
  if (st.nperfiles < 1) {
    message = Too_Low;
    return -1;
  }
  Detection_Result result;
  Detect_Profile_Features(st.PAT[1], st.X_Plot_Min, st.X_Plot_Max, mode, result);
  if (st.Detection_Error) {
    message = st.Detection_Message;
    return -1;
  }
  if (mode == "background") {
    // Too many points are refused as a whole, not cut to the maximum. The file has already been
    // written by then.
    if (result.Count > Max_List_Points) {
      message = "Max num. points for background";
      return -1;
    }
    st.N_Background_Points = result.Count;
    for (int i = 0; i < result.Count; ++i) st.Bkg_Point_List[i + 1] = {result.X[i], result.Y[i]};
    return 0;
  }
  if (result.Count > Max_List_Points) {
    message = "Maximum number of peaks reached!";
    return -1;
  }
  st.N_Peaks = result.Count;
  for (int i = 0; i < result.Count; ++i) {
    const std::size_t k = i;
    st.Peak_List[k + 1] = {result.X[k], result.Y[k], result.Z[k]};
  }
  return 0;
}
}  // namespace

int Run_Peak_Detection(std::string& message) {
  // The wavelengths are set before the detection and stay changed even when it fails.
  Set_Fit_Wavelengths_From_Peak_Type();
  return Run_Detection("", message);
}
int Run_Satellite_Detection(std::string& message) { return Run_Detection("satellites", message); }
int Run_Background_Detection(std::string& message) { return Run_Detection("background", message); }

void Sort_Points_By_X(float* x, float* y, int n, float* z, int stride) {
  if (n < 2) return;
  const std::ptrdiff_t s = stride;
  for (int i = 0; i < n - 1; ++i)
    for (int j = i + 1; j < n; ++j)
      if (x[i * s] > x[j * s]) {
        std::swap(x[i * s], x[j * s]);
        std::swap(y[i * s], y[j * s]);
        if (z) std::swap(z[i * s], z[j * s]);
      }
}

void Sort_Peak_List() {
  Plotter_State& st = State();
  // The list is sorted through pointers to its floats: a stride of 3 leads from one entry to the
  // next, so Peak_Entry must consist of exactly x, y and background.
  Peak_Entry* first = &st.Peak_List[1];
  Sort_Points_By_X(&first->x, &first->y, st.N_Peaks, &first->background, 3);
}

void Sort_Background_List() {
  Plotter_State& st = State();
  // Same scheme with two floats per entry.
  Point_Entry* first = &st.Bkg_Point_List[1];
  Sort_Points_By_X(&first->x, &first->y, st.N_Background_Points, nullptr, 2);
}

void Add_Peaks_For_Fit(const Detection_Dialog& dialog, const std::function<void(const std::string&)>& show_error,
                       const std::function<void(const std::string&)>& show_info) {
  Plotter_State& st = State();
  if (st.nperfiles < 1) return;
  const Diffraction_Pattern& p = st.PAT[1];
  const int np = std::min({p.n_points, static_cast<int>(p.x.size()), static_cast<int>(p.y.size())});
  // 1. Fitting range; a single background point spans no range and counts as none.
  if (st.N_Background_Points <= 1) {
    auto y_at = [&](float xv) {
      if (np < 1) return 0.0f;
      // The clamp keeps the index valid for limits outside the data.
      const int i = std::clamp(qm::Locate_In_Sorted_Array(p.x, np, xv), 0, np - 1);
      return p.y[i];
    };
    st.Fit_Range_Low = {st.X_Plot_Min, y_at(st.X_Plot_Min)};
    st.Fit_Range_High = {st.X_Plot_Max, y_at(st.X_Plot_Max)};
    // The two ends of the plot range also become the background points, so the list and the
    // fitting range agree.
    st.N_Background_Points = 2;
    st.Bkg_Point_List[1] = st.Fit_Range_Low;
    st.Bkg_Point_List[2] = st.Fit_Range_High;
  } else {
    // The first and last entries are taken as they stand; the list is not sorted here.
    st.Fit_Range_Low = st.Bkg_Point_List[1];
    st.Fit_Range_High = st.Bkg_Point_List[std::min(st.N_Background_Points, Max_List_Points)];
  }
  st.Fit_Range_Low_Set = st.Fit_Range_High_Set = true;
  // 2. Peaks, detected when the list is empty.
  bool run_widths = true;
  if (st.N_Peaks == 0) {
    // When the dialog is cancelled or the detection fails, the fitting range set above stays in
    // force, but the fit peaks are not touched.
    if (dialog && !dialog()) return;
    std::string message;
    if (Run_Peak_Detection(message) != 0) {
      message = Fit_Field(message, 80);
      if (message != "Cancelled" && show_error) show_error(message);
      return;
    }
    // A detection can succeed with no peaks; the fit then gets a count of 0.
    if (st.N_Peaks == 0) run_widths = false;
  }
  if (run_widths) {
    // 3.
    if (st.N_Peaks > Max_List_Points) {
      if (show_info) show_info("The maximum number of peaks to fit was reached!");
      st.N_Peaks = Max_List_Points;
    }
    // 4. Search width of the measurement.
    const float step = p.step > 0.0f ? p.step : (np >= 2 ? p.x[1] - p.x[0] : 0.0f);
    // With a step of 0.02 the search width is 0.2. Without a stored step the distance of the first
    // two points is used.
    const float w = 10.0f * step;
    std::string scat = std::string(quellix::strings::Trim_Right(Fit_Field(p.scat_var, 20)));
    for (char& ch : scat) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (int i = 1; i <= st.N_Peaks; ++i) {
      const Peak_Entry& peak = st.Peak_List[i];
      Fit_Peak& fp = st.Fit_Peaks[i];
      Start_Fit_Peak(fp, peak.x, peak.y);
      if (scat == "2theta" || scat == "tof") {
        fp.fwhm = quellix::patterns::Measure_Peak_FWHM(p, peak.x, peak.y, peak.background, w);
        fp.half_defined = true;
        fp.half_x = 0.0f;
        // Half height above the background: a peak of 500 over 100 gives 300.
        fp.half_y = scat == "2theta" ? (peak.y - peak.background) / 2.0f + peak.background : 0.0f;
      }
    }
  }
  // 6. Count and mean width for the widths that failed.
  st.Fit_N_Peaks = st.N_Peaks;
  float sum = 0.0f;
  int positive = 0;
  for (int i = 1; i <= st.Fit_N_Peaks; ++i)
    if (st.Fit_Peaks[i].fwhm > 0.0f) {
      sum += st.Fit_Peaks[i].fwhm;
      ++positive;
    }
  // With no measured width the divisor is 1 and the mean 0, which avoids a division by zero.
  // Widths of 0.10, 0.14 and -1 give 0.12 for the third peak.
  const float mean = sum / static_cast<float>(positive < 2 ? 1 : positive);
  std::string scat = std::string(quellix::strings::Trim_Right(Fit_Field(p.scat_var, 20)));
  for (char& ch : scat) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (int i = 1; i <= st.Fit_N_Peaks; ++i) {
    Fit_Peak& fp = st.Fit_Peaks[i];
    if (!(fp.fwhm > 0.0f)) fp.fwhm = mean;
    // The left half-height point from the width finally used (a failed -1 would put it right
    // of the peak).
    if (run_widths && scat == "2theta") fp.half_x = fp.position - fp.fwhm / 2.0f;
  }
}

}  // namespace vistrell
