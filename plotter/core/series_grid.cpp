// The series grid and the viewing angles.
#include "series_grid.h"

#include <algorithm>
#include <cmath>

#include "plotter_state.h"

namespace vistrell {

// Turns a run of loaded patterns into one rectangular grid in the shared plotter state, and limits
// the settings with which such grids are drawn. Each check of the series comes before the first
// write to the state, so a refused series leaves the previous grid usable. The status stays at -1
// until the last value is stored. The remaining functions work on plain values, except the clamp
// of the contour settings, which reads and rewrites the same state.
void Set_Graph_Axes_Labels(float xlo, float xhi, int first, int last, int& status, std::string& message,
                           std::optional<std::string_view> scale) {
  Plotter_State& s = State();
  status = -1;
  const std::string& xs = s.Xspace;
  if (xs != "2theta" && xs != "TOF" && xs != "mono" && xs != "Distance" && xs != "Lambda") {
    message = "Graphic type not permitted in present xspace";
    return;
  }
  const int n = std::clamp(s.nperfiles, 0, Max_Profiles);
  for (int j = 1; j < n; ++j)
    if (s.PAT[j].x.size() != s.PAT[j + 1].x.size()) {
      message = "X Size mismatch data";
      return;
    }
  for (int j = 1; j < n; ++j) {
    const auto& a = s.PAT[j].x;
    const auto& b = s.PAT[j + 1].x;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (!(a[i] == b[i])) {
        message = "X-values of different patterns are not equal ";
        return;
      }
  }
  // c becomes the first point above xlo and b the last one below xhi, both counted from 1. If no
  // point qualifies, c stays at np or b at 1, so nx is at most 1 and the test for 10 points
  // refuses the window.
  const Diffraction_Pattern& p1 = s.PAT[1];
  const int np = std::min({p1.n_points, static_cast<int>(p1.x.size())});
  int c = 0, b = 0;
  if (np > 0) {
    c = np;
    for (int i = 1; i <= np; ++i)
      if (p1.x[i - 1] > xlo) {
        c = i;
        break;
      }
    b = 1;
    for (int i = np; i >= 1; --i)
      if (p1.x[i - 1] < xhi) {
        b = i;
        break;
      }
  }
  const int nx = b - c + 1, ny = last - first + 1;
  if (ny < 4) {
    message = "Data points along Y < 4";
    return;
  }
  if (nx < 10) {
    message = "Data points along X < 10";
    return;
  }
  if (first < 1 || last > n) {
    message = "Series outside the loaded profiles";
    return;
  }
  // Only the x arrays were compared so far; a y array ending before point b would be read past its
  // end when Grid_Z is filled.
  for (int k = first; k <= last; ++k)
    if (static_cast<int>(s.PAT[k].y.size()) < b) {
      message = "X Size mismatch data";
      return;
    }
  s.Grid_X.assign(p1.x.begin() + (c - 1), p1.x.begin() + b);
  auto t = [&](int k) { return s.PAT[k].t_sample; };
  bool ordered = true;
  // The first two temperatures set the direction and every later step must follow it strictly:
  // 300, 310, 310 is not ordered, so pattern numbers are used.
  if (n >= 3) {
    const bool rising = t(2) > t(1);
    for (int k = 2; k <= n - 1 && ordered; ++k) ordered = rising ? t(k + 1) > t(k) : t(k + 1) < t(k);
  }
  s.Grid_Y.resize(ny);
  for (int k = 1; k <= ny; ++k) s.Grid_Y[k - 1] = ordered ? t(first + k - 1) : static_cast<float>(first + k - 1);
  s.Grid_Y_Title = ordered ? "Temperature" : "Pattern";
  s.Grid_Z.resize(static_cast<std::size_t>(nx) * ny);
  const bool log = scale && *scale == "log";
  for (int k = 1; k <= ny; ++k) {
    const auto& y = s.PAT[first + k - 1].y;
    for (int i = 1; i <= nx; ++i) {
      float v = y[c + i - 2];
      if (log) v = std::log(std::max(v, 1.0f));
      // x runs fastest: with nx = 10, the first point of the second pattern lands at index 10.
      s.Grid_Z[i - 1 + static_cast<std::size_t>(nx) * (k - 1)] = v;
    }
  }
  status = 0;
}

float Drawn_Rotation(float rotation) {
  if (rotation < -360.0f || rotation > 360.0f) return 0.0f;
  return rotation < 0.0f ? rotation + 360.0f : rotation;
}

float Drawn_Elevation(float elevation) { return std::clamp(elevation, 0.0f, 45.0f); }

}  // namespace vistrell

namespace vistrell {

void Clamp_Contour_Settings() {
  Plotter_State& s = State();
  s.Contour_Granularity = std::clamp(s.Contour_Granularity, 3, 50);
  // Integer division does the rounding, so 11 becomes 8; clamping to 4 first keeps the result from
  // falling to 0.
  s.Contour_Levels = std::clamp(s.Contour_Levels, 4, 20) / 4 * 4;
}

std::vector<float> Custom_Contour_Levels(float zmin, float zmax, int levels) {
  std::vector<float> v;
  // k starts at 1, so zmin itself is no level: 0 to 100 with 4 levels gives 25, 50, 75 and 100.
  for (int k = 1; k <= levels; ++k)
    v.push_back(zmin + (zmax - zmin) * static_cast<float>(k) / static_cast<float>(levels));
  return v;
}

std::vector<std::string> Contour_Key_Labels(int levels) {
  std::vector<std::string> labels;
  for (int k = 1; k <= levels; ++k) {
    std::string number = std::to_string(k);  // (I3) left-adjusted and trimmed
    labels.push_back(k == 1 ? "1 Min" : k == levels ? number + " Max" : number);
  }
  return labels;
}

}  // namespace vistrell
