// Contour levels in density or sigma units, and the isosurface level.
#include "levels.h"

#include <algorithm>
#include <cmath>

#include "isosurface_view.h"

namespace lunmaris {

// Both ranges are kept in density units; the sigma one is divided by sigma only for showing.
void Default_Level_Ranges() {
  float lo = 3.4028235e38f, hi = -3.4028235e38f;
  for (float v : Map.Rho_Ext.values) lo = std::min(lo, v), hi = std::max(hi, v);
  View.Density_Range = View.Sigma_Range = {lo, hi};
}

// Until the user confirms a range, the defaults are worked out afresh here. False means sigma
// units were asked for without a positive sigma, and `shown` then holds densities.
bool Level_Range_Shown(bool in_sigma, std::array<float, 2>& shown) {
  if (!View.User_Levels) Default_Level_Ranges();
  const float sigma = Map.Rho_Sigma;
  if (in_sigma && sigma > 0) {
    shown = {View.Sigma_Range[0] / sigma, View.Sigma_Range[1] / sigma};
    return true;
  }
  shown = View.Density_Range;
  return !in_sigma;
}

// Typed sigma limits are stored as densities: 1 to 3 with sigma 0.2 becomes 0.2 to 0.6. A refusal
// changes nothing.
bool Confirm_Level_Range(int count, bool in_sigma, const std::array<float, 2>& typed) {
  const float sigma = Map.Rho_Sigma;
  if (in_sigma && !(sigma > 0)) return false;
  View.Level_Count = std::clamp(count, 1, 20);
  if (in_sigma) {
    View.Sigma_Range = {typed[0] * sigma, typed[1] * sigma};
  } else {
    // The sigma pair stays as it was, in density units.
    View.Density_Range = typed;
  }
  View.Levels_In_Sigma = in_sigma;
  View.User_Levels = true;
  return true;
}

std::array<float, 2> Drawing_Level_Range() {
  const auto& v = View;
  // A summed section comes before the user's range.
  if (v.Sum_Layers && !v.Section_Grid.values.empty()) {
    const auto [lo, hi] = std::minmax_element(v.Section_Grid.values.begin(), v.Section_Grid.values.end());
    return {*lo, *hi};
  }
  if (v.User_Levels) return v.Levels_In_Sigma ? v.Sigma_Range : v.Density_Range;
  float lo = 3.4028235e38f, hi = -3.4028235e38f;
  for (float x : Map.Rho.values) lo = std::min(lo, x), hi = std::max(hi, x);
  return {lo, hi};
}

// The levels lie strictly inside the range: four levels over 0 to 10 are 2, 4, 6 and 8.
void Drawing_Levels(std::vector<float>& levels) {
  const auto [lo, hi] = Drawing_Level_Range();
  const int n = std::clamp(View.Level_Count, 1, 20);
  levels.resize(n);
  for (int i = 1; i <= n; ++i) levels[i - 1] = lo + i * (hi - lo) / (n + 1);
}

bool Set_Isosurface_Level(float sigma_level) {
  if (std::fabs(sigma_level - View.Sigma_Level) < 0.0001f) return false;
  View.Sigma_Level = sigma_level;
  // Compute_Isosurface resets the axes, so they are saved and put back. The bonds are recentred
  // first because the final turn needs unturned points.
  const auto axes = View.Isosurface_Axes;
  if (Bonds.Bond_List_Loaded) Recentre_Bond_List();
  Compute_Isosurface();
  View.Isosurface_Axes = axes;
  Apply_View_Orientation();
  return true;
}

}  // namespace lunmaris
