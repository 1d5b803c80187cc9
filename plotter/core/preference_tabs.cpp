/*
 * Supplies the fixed lists of choice texts for the plotter's preferences and carries the
 * preference values between the plotter state and a detached set of working copies.
 * Working_Copies_From_State fills a set from State(), edits and Set_Palette_A then change only
 * that set, and Apply_Working_Copies puts it back into State(). Nothing here touches the
 * preference file, so saving is a separate step. The contour level count ties several functions
 * together: Clamp_Levels brings it to a multiple of 4, which is what Palette_A needs to find a
 * table.
 */
#include "preference_tabs.h"

#include <algorithm>

namespace vistrell {

namespace {

// Builds a new list with head at index 0, so each entry of rest moves up by one and an index into
// one list can't be used in the other.
std::vector<std::string> With_Head(const std::string& head, const std::vector<std::string>& rest) {
  std::vector<std::string> out{head};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The other list functions work the same way.
const std::vector<std::string>& Profile_Line_Styles() {
  static const std::vector<std::string> v{"-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
  return v;
}
// The extra first entry shifts the styles: "Solid" is index 1 in Profile_Line_Styles but 2 here.
const std::vector<std::string>& All_Line_Styles() {
  static const std::vector<std::string> v = With_Head("------", Profile_Line_Styles());
  return v;
}
// Has no "-None-" entry, so "Solid" is index 0 here and an index doesn't carry over from
// Profile_Line_Styles.
const std::vector<std::string>& Prf_Line_Styles() {
  static const std::vector<std::string> v{"Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
  return v;
}
const std::vector<std::string>& Pitches() {
  static const std::vector<std::string> v{"1", "2", "3", "4", "5"};
  return v;
}
const std::vector<std::string>& All_Pitches() {
  static const std::vector<std::string> v = With_Head("---", Pitches());
  return v;
}
const std::vector<std::string>& Markers() {
  static const std::vector<std::string> v{"-none-",  "circle",  "custom1", "custom2",
                                          "custom3", "custom4", "custom5", "custom6"};
  return v;
}
const std::vector<std::string>& All_Markers() {
  static const std::vector<std::string> v = With_Head("--------", Markers());
  return v;
}
const std::vector<std::string>& Fonts() {
  static const std::vector<std::string> v{"Courier", "Helvetica/Arial", "Times Roman", "Symbol"};
  return v;
}
const std::vector<std::string>& Title_Positions() {
  static const std::vector<std::string> v{"-none-", "Left", "Centre", "Right"};
  return v;
}
// The first entry starts with a blank, so it doesn't compare equal to the "-none-" of
// Title_Positions.
const std::vector<std::string>& Label_Y_Positions() {
  static const std::vector<std::string> v{" -none-",   "Top/Vert",  "Top/Rot-",  "Top/Rot+",  "Cent/Vert",
                                          "Cent/Rot-", "Cent/Rot+", "Bott/Vert", "Bott/Rot-", "Bott/Rot+"};
  return v;
}
const std::vector<std::string>& Character_Styles() {
  static const std::vector<std::string> v{"Normal", "Bold",  "Italic", "Underline", "Opaque",
                                          "B+I",    "B+I+U", "I+U",    "B+U"};
  return v;
}
const std::vector<std::string>& Legends() {
  static const std::vector<std::string> v{"No leyend", "In left", "In right", "Out right"};
  return v;
}
const std::vector<std::string>& Contour_Types() {
  static const std::vector<std::string> v{"Line base - fine", "Line base - gross", "Fill base - granulated",
                                          "Fill base - smooth", "Fill custom - granulated"};
  return v;
}
// These are the counts Clamp_Levels can return and Palette_A has tables for; a new entry needs a
// change in both. The count at index i is 4 * (i + 1).
const std::vector<std::string>& Custom_Levels() {
  static const std::vector<std::string> v{"4", "8", "12", "16", "20"};
  return v;
}
const std::vector<std::string>& Surface_Types() {
  static const std::vector<std::string> v{"Graduated contouring, smooth shading", "Uniform colour", "Graduated colour",
                                          "Variable"};
  return v;
}

int Clamp_Granularity(int granularity) { return std::clamp(granularity, 3, 50); }
// Limits the count to 4..20, then integer division drops it to the multiple of 4 below: 3 gives 4,
// 10 gives 8, 19 gives 16 and 25 gives 20.
int Clamp_Levels(int levels) { return std::clamp(levels, 4, 20) / 4 * 4; }

// Levels count from 1. The first four are enabled whatever the count; with levels = 8, level 8 is
// enabled and level 9 is not.
bool Level_Enabled(int level, int levels) { return level >= 1 && level <= 20 && (level <= 4 || level <= levels); }

// Returns one colour per level, lowest level first, or an empty list when levels is not 4, 8, 12,
// 16 or 20.
std::vector<int> Palette_A(int levels) {
  using C = std::array<int, 3>;
  static const std::vector<C> p4{{255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
  static const std::vector<C> p8{{255, 255, 192}, {255, 255, 0}, {192, 255, 0}, {0, 255, 0},
                                 {0, 128, 128},   {0, 0, 255},   {128, 0, 128}, {255, 0, 0}};
  static const std::vector<C> p12{{255, 255, 255}, {255, 255, 162}, {255, 255, 0}, {212, 255, 0},
                                  {150, 255, 0},   {0, 255, 0},     {0, 192, 64},  {0, 128, 128},
                                  {0, 0, 255},     {64, 0, 192},    {128, 0, 128}, {255, 0, 0}};
  // Takes the first eight colours of p12 and adds eight more. p12 must be defined above this, and
  // p16 above p20, because each is built from the earlier table.
  static const std::vector<C> p16 = [] {
    std::vector<C> v(p12.begin(), p12.begin() + 8);
    for (const C& c : {C{200, 193, 255}, C{0, 169, 255}, C{0, 0, 255}, C{100, 0, 115}, C{170, 0, 153}, C{255, 0, 137},
                       C{100, 0, 115}, C{255, 0, 0}})
      v.push_back(c);
    return v;
  }();
  static const std::vector<C> p20 = [] {
    std::vector<C> v = p16;
    for (const C& c : {C{170, 0, 153}, C{255, 0, 137}, C{100, 0, 115}, C{255, 0, 0}}) v.push_back(c);
    return v;
  }();
  const std::vector<C>* table = nullptr;
  switch (levels) {
    case 4: table = &p4; break;
    case 8: table = &p8; break;
    case 12: table = &p12; break;
    case 16: table = &p16; break;
    case 20: table = &p20; break;
    default: return {};
  }
  std::vector<int> out;
  for (const C& c : *table) out.push_back(RGB(c[0], c[1], c[2]));
  return out;
}

// The result is a snapshot: later changes to the state don't reach it.
Preference_Working_Copies Working_Copies_From_State() {
  const Plotter_State& s = State();
  Preference_Working_Copies w;
  w.styles = s.Default_Profile_Styles;
  w.ycalc_colour = s.Ycalc_Colour, w.ydif_colour = s.Ydif_Colour;
  w.ycalc_style = s.Ycalc_Line_Style, w.ydif_style = s.Ydif_Line_Style;
  w.ycalc_pitch = s.Ycalc_Pitch, w.ydif_pitch = s.Ydif_Pitch;
  w.reflections_colour = s.Reflections_Colour, w.reflections_pitch = s.Reflections_Pitch;
  w.live_reflections = s.Live_Reflections;
  w.excluded_colour = s.Excluded_Region_Colour;
  w.graph2d_background = s.Graph2D_Background, w.graph2d_foreground = s.Graph2D_Foreground;
  w.title_colour = s.Graph_Title_Colour, w.x_title_colour = s.Graph_X_Title_Colour;
  w.y_title_colour = s.Graph_Y_Title_Colour;
  w.x_axis_colour = s.Graph_X_Axis_Colour, w.y_axis_colour = s.Graph_Y_Axis_Colour;
  w.graph3d_background = s.Graph3D_Background;
  w.surface_background = s.Surface_Background, w.surface_lattice = s.Surface_Lattice_Colour;
  w.surface_min = s.Surface_MinZ_Colour, w.surface_max = s.Surface_MaxZ_Colour, w.surface_type = s.Surface_Type;
  w.quick_view_background = s.Quick_View_Background, w.quick_view_foreground = s.Quick_View_Plot_Colour;
  w.contour_background = s.Contour_Background, w.contour_foreground = s.Contour_Foreground;
  w.contour_min = s.Contour_MinZ_Colour, w.contour_max = s.Contour_MaxZ_Colour;
  w.contour_type = s.Contour_Type;
  // The one value adjusted on the way in. A state holding 10 gives 8 here, and applying the copies
  // then stores 8 even if nobody edited the count.
  w.contour_levels = Clamp_Levels(s.Contour_Levels);
  w.level_colours = s.Contour_Level_Colours;
  return w;
}

// Overwrites every state value that has a working copy, including any changed since the snapshot
// was taken. Preferences without a copy, such as the fonts and the contour granularity, keep their
// values.
void Apply_Working_Copies(const Preference_Working_Copies& w) {
  Plotter_State& s = State();
  s.Default_Profile_Styles = w.styles;
  s.Ycalc_Colour = w.ycalc_colour, s.Ydif_Colour = w.ydif_colour;
  s.Ycalc_Line_Style = w.ycalc_style, s.Ydif_Line_Style = w.ydif_style;
  s.Ycalc_Pitch = w.ycalc_pitch, s.Ydif_Pitch = w.ydif_pitch;
  s.Reflections_Colour = w.reflections_colour, s.Reflections_Pitch = w.reflections_pitch;
  s.Live_Reflections = w.live_reflections;
  s.Excluded_Region_Colour = w.excluded_colour;
  s.Graph2D_Background = w.graph2d_background, s.Graph2D_Foreground = w.graph2d_foreground;
  s.Graph_Title_Colour = w.title_colour, s.Graph_X_Title_Colour = w.x_title_colour;
  s.Graph_Y_Title_Colour = w.y_title_colour;
  s.Graph_X_Axis_Colour = w.x_axis_colour, s.Graph_Y_Axis_Colour = w.y_axis_colour;
  s.Graph3D_Background = w.graph3d_background;
  s.Surface_Background = w.surface_background, s.Surface_Lattice_Colour = w.surface_lattice;
  s.Surface_MinZ_Colour = w.surface_min, s.Surface_MaxZ_Colour = w.surface_max, s.Surface_Type = w.surface_type;
  s.Quick_View_Background = w.quick_view_background, s.Quick_View_Plot_Colour = w.quick_view_foreground;
  s.Contour_Background = w.contour_background, s.Contour_Foreground = w.contour_foreground;
  s.Contour_MinZ_Colour = w.contour_min, s.Contour_MaxZ_Colour = w.contour_max;
  s.Contour_Type = w.contour_type;
  // Stored as it stands, without Clamp_Levels, so whoever edits the copy must keep it a valid
  // count.
  s.Contour_Levels = w.contour_levels;
  s.Contour_Level_Colours = w.level_colours;
}

void Set_Palette_A(Preference_Working_Copies& w) {
  const std::vector<int> colours = Palette_A(w.contour_levels);
  // Level colours are used from index 1, hence k + 1. With 8 levels, entries 1 to 8 are replaced
  // and the higher ones keep their colours; a count without a table changes nothing.
  for (std::size_t k = 0; k < colours.size(); ++k) w.level_colours[k + 1] = colours[k];
}

// An empty result means the path is accepted. The length is counted in bytes and the limit itself
// still fits: with length 200, a path of 200 passes and one of 201 is refused.
std::string Chosen_Path_Refusal(const std::string& path, std::size_t length) {
  if (path.size() <= length) return "";
  return "The name chosen is longer than " + std::to_string(length) + " characters";
}

}  // namespace vistrell
