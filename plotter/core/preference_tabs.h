// The values behind the Preferences dialog's tabs: the fixed choice lists, the codes stored for
// a list position, the clamps of the contour settings, palette A of the custom contour levels,
// and the working copies that "Apply" copies back and "Exit" drops.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "plotter_state.h"
#include "system/one_based.h"

namespace vistrell {

// Choice lists (every entry is offered).
const std::vector<std::string>& Profile_Line_Styles();  // "-None-" .. "DotDotDash"
const std::vector<std::string>& All_Line_Styles();      // "------" then the six
const std::vector<std::string>& Prf_Line_Styles();      // "Solid" .. "DotDotDash"
const std::vector<std::string>& Pitches();              // "1" .. "5"
const std::vector<std::string>& All_Pitches();          // "---" then "1" .. "5"
const std::vector<std::string>& Markers();              // "-none-" .. "custom6"
const std::vector<std::string>& All_Markers();          // "--------" then the eight
const std::vector<std::string>& Fonts();
const std::vector<std::string>& Title_Positions();
const std::vector<std::string>& Label_Y_Positions();
const std::vector<std::string>& Character_Styles();
const std::vector<std::string>& Legends();
const std::vector<std::string>& Contour_Types();
const std::vector<std::string>& Custom_Levels();
const std::vector<std::string>& Surface_Types();

// Stored code of a list position and back: profile rows position - 2, profile-file curves
// position - 1, custom levels 4 x position.
inline int Profile_Style_Code(int position) { return position - 2; }
inline int Profile_Style_Position(int code) { return code + 2; }
inline int Prf_Style_Code(int position) { return position - 1; }
inline int Prf_Style_Position(int code) { return code + 1; }
inline int Levels_Code(int position) { return 4 * position; }
inline int Levels_Position(int levels) { return levels / 4; }

// Granularity clamped to 3..50; levels clamped to 4..20 and down to a multiple of 4.
int Clamp_Granularity(int granularity);
int Clamp_Levels(int levels);
// Whether the "C" button of a level (1..20) is live for a number of levels.
bool Level_Enabled(int level, int levels);
// Palette A of n levels (4, 8, 12, 16, 20): the colours of levels 1..n.
std::vector<int> Palette_A(int levels);

// The settings the dialog edits through copies.
struct Preference_Working_Copies {
  quellix::Slots<Profile_Style, Profile_Style_Count> styles{};
  int ycalc_colour = 0, ydif_colour = 0, ycalc_style = 0, ydif_style = 0, ycalc_pitch = 0, ydif_pitch = 0;
  int reflections_colour = 0, reflections_pitch = 0;
  bool live_reflections = false;
  int excluded_colour = 0;
  int graph2d_background = 0, graph2d_foreground = 0, title_colour = 0, x_title_colour = 0, y_title_colour = 0,
      x_axis_colour = 0, y_axis_colour = 0;
  int graph3d_background = 0;
  int surface_background = 0, surface_lattice = 0, surface_min = 0, surface_max = 0, surface_type = 0;
  int quick_view_background = 0, quick_view_foreground = 0;
  int contour_background = 0, contour_foreground = 0, contour_min = 0, contour_max = 0;
  int contour_type = 0, contour_levels = 4;
  std::array<int, 21> level_colours{};
};

Preference_Working_Copies Working_Copies_From_State();
void Apply_Working_Copies(const Preference_Working_Copies& w);
// Palette A into the working level colours for their current number of levels.
void Set_Palette_A(Preference_Working_Copies& w);

// A chosen program or folder longer than its setting is refused (blank when it fits).
std::string Chosen_Path_Refusal(const std::string& path, std::size_t length);

}  // namespace vistrell
