// State of the plotter's 2-D detector viewer: the loaded single-crystal numors, the plane on
// show with its axes, the reciprocal grid and its volume, the current numor and frame, the mode
// switches, the window handles and the three drawing zones kept for expose and resize.
//
// The state lives for the whole run of the plotter; entering the 2-D mode resets only the
// drawing flags and the auxiliary windows, leaving it frees nothing. Arrays are addressed from
// 1 through their accessors; a plane is stored column index fastest.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "instrument/numor_records.h"
#include "system/one_based.h"

namespace vistrell::detector2d {

// A real plane of n1 columns x n2 rows, (column, row) from 1, column fastest; empty when not
// allocated.
using Real_Plane = quellix::Table2<float>;

// A real volume on the (h, k, l) grid, n1 x n2 x n3, indices from 1, h fastest.
using Real_Volume = quellix::Table3<float>;

// Drawing set-up of one plot: ten (lower, upper) pairs, pair[1] .. pair[10] (pair[0] unused).
// 1, 2 graphics area x and y; 3, 4 graphics units x and y; 5 spare; 6, 7 plot area x and y;
// 8, 9 plot units x and y; 10 z range.
struct View_Zone {
  std::array<std::array<float, 2>, 11> pair{};
};

// The optional values of Get_View_Zone and Set_View_Zone, in the kit's order per group; a null
// pointer is skipped.
struct View_Zone_Values {
  float *area_x1 = nullptr, *area_y1 = nullptr, *area_x2 = nullptr, *area_y2 = nullptr;
  float *units_x_min = nullptr, *units_y_min = nullptr, *units_x_max = nullptr, *units_y_max = nullptr;
  float *spare_low = nullptr, *spare_high = nullptr;
  float *plot_x1 = nullptr, *plot_y1 = nullptr, *plot_x2 = nullptr, *plot_y2 = nullptr;
  float *data_x_min = nullptr, *data_y_min = nullptr, *data_x_max = nullptr, *data_y_max = nullptr;
  float *z_min = nullptr, *z_max = nullptr;
};

inline constexpr int Zone_Detector_Image = 1;
inline constexpr int Zone_Frame_Scan = 2;
inline constexpr int Zone_Cross_Section = 3;
inline constexpr int Section_Point_Count = 50;
// The coordinates of an image or volume axis, points 1..n (slot 0 unused).
using Grid_Axis = quellix::Slot_Vector<float>;
inline constexpr int Year_List_Size = 100;

struct Detector2D_State {
  int Numor_First = 0, Numor_Last = 0;
  int N_Numors = 0;
  int Current_Numor = 0;
  int N_Dir_Files = 0;
  float Zoom_X_Min = 0.0f, Zoom_X_Max = 0.0f, Zoom_Y_Min = 0.0f, Zoom_Y_Max = 0.0f;
  int Current_Frame = 0;
  int N_Div_H = 0, N_Div_K = 0, N_Div_L = 0;
  int Last_Frame = 0;
  int Current_Numor_Index = 0;
  quellix::Slots<std::array<float, 2>, Section_Point_Count> Section_Points{};  // 1..50: (x, y)
  quellix::Slots<float, 59> Section_Intensity{};
  int Win2D = 0;
  int Panel_Pane = 0, Plot_Pane = 0;
  int Cross_Window = 0, Surface_Window = 0;
  int View_Mode = 0;        // 0 detector image, 1 frame scan
  int Aux_Plot = 0;         // 0 none, 1 cross section, 2 3-D surface
  int Intensity_Scale = 0;  // 0 linear, 1 logarithm, 2 square root
  int Select_Mode = 0;      // 0 rubber rectangle, 1 rubber line
  int Pixels_Per_Frame = 0;
  int Det_Columns = 0, Det_Rows = 0;

  bool Reciprocal_Mode = false;
  bool Image_Drawn = false;
  bool User_UB_Given = false;
  bool Projection_On = false;
  bool Grid_Ready = false;
  bool View_H = false, View_K = false, View_L = true;
  bool Use_Instrm_Settings = false;
  bool Numors_Read = false;
  bool Instrm_Geometry_Set = false;

  std::array<std::array<float, 3>, 3> User_UB{};
  quellix::Slot_Vector<std::string> Year_List = quellix::Slot_Vector<std::string>(Year_List_Size);  // 1..; 4 characters
  int N_Years = 0;                                   // entries of Year_List in use
  quellix::Slot_Vector<std::string> Dir_File_Names;  // 1..N_Dir_Files
  quellix::Slot_Vector<int> Dir_File_Numbers;
  std::string Instrm_Name;  // 12 characters, blank-padded

  Real_Plane Image;
  Grid_Axis Image_X, Image_Y;
  Grid_Axis Grid_H, Grid_K, Grid_L;
  Real_Volume Volume;
  quellix::Slot_Vector<float> Scan_Intensity;
  std::vector<quellix::instrument::SXTAL_Numor_Type> SXTAL_Numors;    // record k at [k - 1]
  std::vector<quellix::instrument::Powder_Numor_Type> Powder_Numors;  // the KC7 list

  quellix::Slots<View_Zone, 3> Zone_Table{};
};

Detector2D_State& Detector_State();
// Back to the start of the program: integers 0, flags false but View_L, arrays released.
void Reset_Detector_State();

void Get_View_Zone(int zone, const View_Zone_Values& values);
void Set_View_Zone(int zone, const View_Zone_Values& values);
// Every pair of the zone becomes (0, 1).
void Reset_View_Zone(int zone);

// The plotter's limits of the plot last drawn, both bounds included.
bool Point_In_Drawn_Limits(float x, float y);

// The record on show, nullptr when Current_Numor_Index is not a loaded record.
const quellix::instrument::SXTAL_Numor_Type* Shown_Numor();

// The x and y grid axes of the reciprocal view: L gives (H, K), K (H, L), otherwise (K, L).
const Grid_Axis& View_X_Grid();
const Grid_Axis& View_Y_Grid();
// Grid points along the view axis (the number of cuts).
int View_Cut_Count();

// Year_List: "----", then the years from 1973 to `current_year`, blanks after; it grows past
// 100 entries when the years need more. Returns the count of entries in use.
int Fill_Year_List(int current_year);

}  // namespace vistrell::detector2d
