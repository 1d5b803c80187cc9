// Pan, view angles, shift and scaling of selected profiles, excluded region of the one profile.
#include "gestures.h"

#include <algorithm>

#include "plotter_state.h"
#include "profile_records.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace vistrell {

namespace {

// Entry i - 1 belongs to profile i. A list shorter than the number of profiles is allowed:
// profiles past its end count as not selected.
bool Selected(const std::vector<int>& selected, int i) {
  return i >= 1 && i <= static_cast<int>(selected.size()) && selected[i - 1] == 1;
}

std::string Selected_Names(const std::vector<int>& selected) {
  const Plotter_State& s = State();
  std::string names;
  for (int i = 1; i <= s.nperfiles; ++i)
    if (Selected(selected, i)) names += std::string(quellix::strings::Trim_Blanks(s.Prf_Profiles[i].file_name)) + '\r';
  return names;
}

}  // namespace

bool Pan_Plot_Range(float x, float y) {
  Plotter_State& s = State();
  Drag_Plot_Record& d = s.Drag_Plot_State;
  bool moved = false;
  if (x > s.X_Plot_Min && x < s.X_Plot_Max && y > s.Y_Plot_Min && y < s.Y_Plot_Max && d.active) {
    // The range moves against the pointer, so the curve moves with it: from last_x = 10 to x = 14,
    // gx is -2 and a range of 0..100 becomes -2..98. Adding the same amount to both ends keeps the
    // width.
    const float gx = (d.last_x - x) / 2.0f, gy = (d.last_y - y) / 2.0f;
    s.X_Plot_Min += gx, s.X_Plot_Max += gx;
    s.Y_Plot_Min += gy, s.Y_Plot_Max += gy;
    moved = true;
  }
  // The position is stored even when nothing moved, so that the first active move is measured from
  // the latest pointer position and does not jump.
  d.last_x = x, d.last_y = y;
  return moved;
}

void Step_View_Angles(float gx, float gy, float last_gx, float last_gy) {
  Plotter_State& s = State();
  // Only the direction of the move counts, not its length. Each limit is tested before the step,
  // so angles that start at whole degrees stop exactly on it.
  if (gx > last_gx) {
    if (s.View_Rotation < 180.0f) s.View_Rotation += 1.0f;
  } else if (s.View_Rotation > -180.0f) {
    s.View_Rotation -= 1.0f;
  }
  if (gy > last_gy) {
    if (s.View_Elevation < 45.0f) s.View_Elevation += 1.0f;
  } else if (s.View_Elevation > 0.0f) {
    s.View_Elevation -= 1.0f;
  }
}

void Offset_Selected_Profiles(float dx, float dy, const std::vector<int>& selected) {
  Plotter_State& s = State();
  for (int i = 1; i <= s.nperfiles; ++i) {
    if (!Selected(selected, i)) continue;
    Diffraction_Pattern& p = s.PAT[i];
    for (float& v : p.x) v += dx;
    for (float& v : p.y) v += dy;
    // A shift keeps the order of the values, so the stored limits move along and need no new
    // search. Sigma is left alone, since adding a constant does not change a deviation.
    p.x_min += dx, p.x_max += dx, p.y_min += dy, p.y_max += dy;
    Profile_PRF_Type& prf = s.Prf_Profiles[i];
    // Clamping the count keeps the loop inside the region arrays whatever n_excl holds.
    for (int k = 0; k < std::clamp(prf.n_excl, 0, Max_Excluded_Regions); ++k) {
      prf.excl_min[k] += dx;
      prf.excl_max[k] += dx;
    }
  }
}

std::string Offset_Confirmation(float dx, float dy, const std::vector<int>& selected) {
  return std::string("The following profiles will be shift to") + '\r' + "the relative position: " +
         std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F8.3)", dx))) + " , " +
         std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F8.1)", dy))) + '\r' +
         Selected_Names(selected);
}

bool Scale_Factor(float start, float end, float& factor) {
  // factor is not touched on failure. A drag from 20 to 30 gives 1.5.
  if (start == 0.0f) return false;
  factor = end / start;
  return true;
}

// The loaded arrays are changed in place, so successive scalings multiply: a factor 2 followed by
// 3 leaves the data at 6 times their first values.
void Scale_Selected_Profiles(bool x_axis, float factor, const std::vector<int>& selected) {
  Plotter_State& s = State();
  for (int i = 1; i <= s.nperfiles; ++i) {
    if (!Selected(selected, i)) continue;
    Diffraction_Pattern& p = s.PAT[i];
    if (x_axis) {
      for (float& v : p.x) v *= factor;
      p.x_min *= factor, p.x_max *= factor;
      Profile_PRF_Type& prf = s.Prf_Profiles[i];
      for (int k = 0; k < std::clamp(prf.n_excl, 0, Max_Excluded_Regions); ++k) {
        prf.excl_min[k] *= factor;
        prf.excl_max[k] *= factor;
      }
    } else {
      for (float& v : p.y) v *= factor;
      // The deviations are given the same factor as the intensities, so that they stay in
      // proportion to them.
      Scale_Sigma(p, factor);
      p.y_min *= factor, p.y_max *= factor;
    }
  }
}

std::string Scale_Confirmation(bool x_axis, float factor, const std::vector<int>& selected) {
  const std::string axis = x_axis ? "X" : "Y";
  const std::string equation =
      axis + "' = " + std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F12.4)", factor))) +
      axis + std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(F12.4)", 0.0f)));
  return "The following profiles will be scaling at " + axis + " according" + '\r' +
         "to following equation: " + equation + '\r' + Selected_Names(selected);
}

bool Add_Region_To_Only_Profile(float low, float high, std::string& message) {
  Plotter_State& s = State();
  Profile_PRF_Type& prf = s.Prf_Profiles[1];
  if (prf.n_excl >= Max_Excluded_Regions) {
    message = "Profile No " + std::string(quellix::strings::Trim_Blanks(prf.file_name)) +
              "has too much number of Excluded Regions";
    return false;
  }
  // n_excl is both the count and the next free slot, as the regions are stored from 0. It is
  // raised only after both bounds are in place; message stays unchanged on success.
  prf.excl_min[prf.n_excl] = low;
  prf.excl_max[prf.n_excl] = high;
  ++prf.n_excl;
  return true;
}

}  // namespace vistrell
