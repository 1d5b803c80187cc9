/*
 * Keeps the one state object of the 2-D viewer and the lookups that turn its flags and indices
 * into a zone's pairs, a record or a grid axis. Get_View_Zone and Set_View_Zone walk the same slot
 * table, so a value is read from the place it was written to. View_X_Grid, View_Y_Grid and
 * View_Cut_Count share one precedence, L before K before H, and have to change together or the
 * axes and the cut count stop describing the same plane.
 */
#include "detector_state.h"

#include <algorithm>

#include "plotter_state.h"
#include "system/format_engine.h"

namespace vistrell::detector2d {

Detector2D_State& Detector_State() {
  static Detector2D_State state;
  return state;
}

// Assigns into the existing object, so references to the state stay valid, while pointers into its
// arrays, such as one from Shown_Numor, do not.
void Reset_Detector_State() { Detector_State() = Detector2D_State{}; }

namespace {

// Pairs in the order of the optional values: (pair, end) per value.
struct Slot {
  int pair;
  int end;
  float* View_Zone_Values::*member;
};

constexpr Slot Slots[] = {
    {1, 0, &View_Zone_Values::area_x1},     {2, 0, &View_Zone_Values::area_y1},
    {1, 1, &View_Zone_Values::area_x2},     {2, 1, &View_Zone_Values::area_y2},
    {3, 0, &View_Zone_Values::units_x_min}, {4, 0, &View_Zone_Values::units_y_min},
    {3, 1, &View_Zone_Values::units_x_max}, {4, 1, &View_Zone_Values::units_y_max},
    {5, 0, &View_Zone_Values::spare_low},   {5, 1, &View_Zone_Values::spare_high},
    {6, 0, &View_Zone_Values::plot_x1},     {7, 0, &View_Zone_Values::plot_y1},
    {6, 1, &View_Zone_Values::plot_x2},     {7, 1, &View_Zone_Values::plot_y2},
    {8, 0, &View_Zone_Values::data_x_min},  {9, 0, &View_Zone_Values::data_y_min},
    {8, 1, &View_Zone_Values::data_x_max},  {9, 1, &View_Zone_Values::data_y_max},
    {10, 0, &View_Zone_Values::z_min},      {10, 1, &View_Zone_Values::z_max},
};

}  // namespace

void Get_View_Zone(int zone, const View_Zone_Values& values) {
  const View_Zone& z = Detector_State().Zone_Table[zone];
  // Example: plot_x2 has the slot {6, 1}, so it is read from pair[6][1].
  for (const Slot& s : Slots)
    if (float* p = values.*(s.member)) *p = z.pair[s.pair][s.end];
}

void Set_View_Zone(int zone, const View_Zone_Values& values) {
  View_Zone& z = Detector_State().Zone_Table[zone];
  for (const Slot& s : Slots)
    if (const float* p = values.*(s.member)) z.pair[s.pair][s.end] = *p;
}

void Reset_View_Zone(int zone) {
  View_Zone& z = Detector_State().Zone_Table[zone];
  for (int p = 1; p <= 10; ++p) z.pair[p] = {0.0f, 1.0f};
}

bool Point_In_Drawn_Limits(float x, float y) {
  const Plotter_State& s = State();
  return s.X_Units_Min <= x && x <= s.X_Units_Max && s.Y_Units_Min <= y && y <= s.Y_Units_Max;
}

const quellix::instrument::SXTAL_Numor_Type* Shown_Numor() {
  const Detector2D_State& d = Detector_State();
  const int i = d.Current_Numor_Index;
  // Both bounds are tested because N_Numors and the vector's size are separate values; index i
  // then maps to element i - 1.
  if (i < 1 || i > d.N_Numors || i > static_cast<int>(d.SXTAL_Numors.size())) return nullptr;
  return &d.SXTAL_Numors[i - 1];
}

const Grid_Axis& View_X_Grid() {
  const Detector2D_State& d = Detector_State();
  return (d.View_L || d.View_K) ? d.Grid_H : d.Grid_K;
}

const Grid_Axis& View_Y_Grid() {
  const Detector2D_State& d = Detector_State();
  return d.View_L ? d.Grid_K : d.Grid_L;
}

int View_Cut_Count() {
  const Detector2D_State& d = Detector_State();
  return d.View_L ? d.N_Div_L : (d.View_K ? d.N_Div_K : d.N_Div_H);
}

int Fill_Year_List(int current_year) {
  Detector2D_State& d = Detector_State();
  // Both end years count: 2024 gives 52 years and n = 53, with 2024 in entry 53. A year before
  // 1973 leaves just "----".
  const int years = std::max(current_year - 1973 + 1, 0);
  const int n = 1 + years;
  d.Year_List.Resize(std::max(n, Year_List_Size), std::string(4, ' '));
  d.Year_List[1] = "----";
  for (int y = 0; y < years; ++y) {
    d.Year_List[y + 2] = quellix::system::Write_Format("(i4)", 1973 + y);
  }
  d.N_Years = n;
  return n;
}

}  // namespace vistrell::detector2d
