// Boxes, the program state's start values and the map view's start values.
#include "lunmaris_state.h"

namespace lunmaris {

// Passes messages on to the shell and puts the shared records back to their start values. A
// message goes into Last_Message before the box hook is tried, so it can still be read when no box
// is installed.
void Show_Error(const std::string& text) {
  Last_Message = text;
  if (Hooks.Error_Box) Hooks.Error_Box(text);
}

void Show_Info(const std::string& text) {
  Last_Message = text;
  if (Hooks.Info_Box) Hooks.Info_Box(text);
}

void Init_Program_State() {
  // The platform settings and the listing window are copied out first because the next assignment
  // overwrites the whole of State.
  const std::string os = State.OS_Kind;
  const char sep = State.Path_Sep;
  const int listing = State.Listing_Window;
  State = Lunmaris_State{};
  State.OS_Kind = os;
  State.Path_Sep = sep;
  State.Listing_Window = listing;
  // Input is reset field by field, so the cell, the space group and the atom list keep their
  // values.
  Input.Atoms_File.clear();
  Input.Refl_File.clear();
  Input.Inp_Title = "****---- Lunmaris Program ----****";
  Input.Inp_Grid = {0, 0, 0};
  Input.F000 = 0;
  Input.Inp_Scale = 1;
  Input.List_Kind = 0;
  Input.Column_Pos = {};
  Input.Peak_Count = 0;
  Input.Dist_Min = Input.Dist_Max = Input.Angle_Dist_Max = 0;
  Map.Xlim = Map.Ylim = Map.Zlim = {0, 0};
  Map.Map_Step = {0, 0, 0};
}

void Init_Map_View() {
  auto& v = View;
  v.View_Mode = 1;
  v.Section_Direction = 1;
  v.Section_Index = {1, 1, 1};
  v.Sum_Layers = v.Show_Legend = v.Pointer_Active = v.Show_Peaks = v.Plot_Peaks_Too = false;
  v.Plane_Section = v.Keep_Isosurface_Limits = false;
  v.Sum_Count = 1;
  v.Sum_Kind = Sum_Filter::All;
  v.Levels_In_Sigma = v.User_Levels = v.User_Colours_Defined = false;
  v.Level_Count = 20;
  v.Sigma_Level = 1.5f;
  v.View_Azimuth = -90;
  v.View_Elevation = 22.5f;
  // Only the flag is cleared; the bond arrays keep their contents, so code must test the flag
  // before using them.
  Bonds.Bond_List_Loaded = false;
  Map.Oblique = {0, 0, 0};
}

}  // namespace lunmaris
