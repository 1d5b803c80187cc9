// The plotter's one module-level state: loaded profiles, plot mode and ranges, configuration,
// picking tools and their lists.
//
// Texts are kept without trailing blanks; the declared length of each is given beside it and
// enforced (by Fit_Field) where outside input is stored. Arrays of the loaded profiles and the
// per-profile flags keep 1-based numbering: 2001 entries, slot 0 unused.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "metrics/cell.h"
#include "patterns/diffraction_pattern.h"
#include "fill_colours_table.h"
#include "profile_prf.h"
#include "system/one_based.h"

namespace vistrell {

// The reflections found near the pointer, slots 1..28.
inline constexpr int Max_Found_Reflections = 28;
using Found_Indices = quellix::Slots<int, Max_Found_Reflections>;

using quellix::patterns::Diffraction_Pattern;

inline constexpr int Max_Profiles = 2000;
inline constexpr int Max_Tick_Rows = 16;
inline constexpr int Max_List_Points = 300;
inline constexpr int Profile_Style_Count = 12;

// Colour packed as red + 256 green + 65536 blue.
constexpr int RGB(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

// The text cut to a field's declared length and stripped of trailing blanks.
std::string Fit_Field(std::string_view text, std::size_t length);

// The window kit's message record as the handlers read it.
struct Event_Record {
  int Window_Id = 0;      // 0 main window, a child window's handle or a modeless dialog's number
  int Command_Value = 0;  // command identifier, or the control number of a push button
  int Value1 = 0;         // further values (the field entered, mouse button, ...)
  int Value2 = 0;
  float Plot_X = 0.0f;  // mouse position in plot units
  float Plot_Y = 0.0f;
  int Pixel_X = 0, Pixel_Y = 0;  // mouse position in pixels of the drawing area (y downwards)
};

// One of the 12 per-profile drawing styles.
struct Profile_Style {
  int line_colour = 0;
  int line_style = 0;  // -1 none, 0 solid, 1 dotted, 2 dashed, 3 dot-dash, 4 dot-dot-dash
  int line_pitch = 1;  // 1..5
  int marker_colour = 0;
  int marker_type = 2;  // 1..8
  int marker_size = 5;  // thousandths
  bool match_colour = true;
};

struct Peak_Entry {
  float x = 0.0f;
  float y = 0.0f;
  float background = 0.0f;
};

struct Point_Entry {
  float x = 0.0f;
  float y = 0.0f;
};

// A peak of the fitting tool.
struct Fit_Peak {
  std::string name;  // 10
  float position = 0.0f;
  float height = 0.0f;
  bool defined = false;
  float half_x = 0.0f;
  float half_y = 0.0f;
  std::array<float, 7> values{};
  bool half_defined = false;
  float fwhm = 0.0f;  // full width at half maximum
  // The fit's own values (peak-fit control file, fits): shifts of the peak's width, mixing and
  // back-to-back exponentials, whether it takes part, and the refine flags of its parameters.
  float shift_width = 0.0f, shift_eta = 0.0f, shift_alpha = 0.0f, shift_beta = 0.0f;
  int in_fit = 0;
  std::array<int, 6> refine_flags{};
  std::array<int, 4> codes{1, 1, 1, 1};
  std::array<int, 3> integers{};
};

// A peak newly picked or detected for the fit: at x with height y, taking part in the fit with
// its position and intensity refined and no shift of its width or mixing.
void Start_Fit_Peak(Fit_Peak& peak, float x, float y);

struct HKL_Gen_Reflection {
  float x = 0.0f;
  float height = 0.0f;
  std::string label;  // 30
};

struct Quick_View_Entry {
  std::string file_name;    // 200
  std::string temperature;  // 40
};

// Mouse-behaviour records.
struct Drag_Plot_Record {
  bool active = false;
  float last_x = 0.0f, last_y = 0.0f;
};
struct Contour_Zoom_Record {
  bool pointer_in_plot = false;
  int band_state = 0;
  float start_gx = 0.0f, start_gy = 0.0f, end_gx = 0.0f, end_gy = 0.0f;
};
struct Excl_Band_Record {
  int band_state = 0;
  float edge_gx = 0.0f, scratch_y = 0.0f;
};
struct Scale_Record {
  bool reference_set = false, pointer_in_plot = false, held = false;
  float start_gx = 0.0f, start_gy = 0.0f, end_gx = 0.0f, end_gy = 0.0f, last_line = 0.0f;
  bool start_positive = false;
  std::string text;
};
struct Offset_Record {
  bool pointer_in_plot = false, active = false;
  float start_gx = 0.0f, start_gy = 0.0f, end_gx = 0.0f, end_gy = 0.0f;
  std::string dx_text, dy_text, message;
};
struct View_Drag_Record {
  bool dragging = false;
  float last_gx = 0.0f, last_gy = 0.0f;
  std::string angle_text;  // 12
};

struct Plotter_State {
  // Identity, configuration, directories and outside tools.
  bool Command_Line_Prf_Pending = true;
  std::string Command_Line_File;       // 256
  std::string Start_Directory;         // 512
  std::string Preferences_Path;        // 512
  std::string Preferences_Message;     // 512
  std::string Argument_Text;           // 30
  std::string Command_Line_Extension;  // 6
  int OS_Type = 0;
  std::string Program_Name, Program_Version, Program_Date;  // 30 each
  std::string Program_Description, Program_Platforms;       // 100 each
  std::string Web_Site_Address, Download_Address;           // 100 each
  std::string Settings_File_Name, Recent_List_File_Name;    // 20 each
  std::string OS_Code;                                      // 4
  std::string Initial_Directory, Working_Directory;         // 512 each
  quellix::Slots<std::string, 5> Recent_Files{};            // 200 each, 1..5
  bool Use_Internal_Editor = false;
  std::string Dir_Separator;                                                              // 1
  std::string Line_End;                                                                   // 2
  std::string Editor_Command, File_Manager_Command, Browser_Command, Pdf_Reader_Command;  // 200
  std::string Cif_Viewer_Command, Ps_Viewer_Command, Compression_Command, Terminal_Command;
  std::string Console_Prefix;                                                          // 30
  std::string Last_Directory, Last_Code_File, Last_Code_File_2;                        // 512 each
  std::string Suite_Directory, Settings_Directory;                                     // 512 each
  std::string Refinement_Exe, Editor_Exe, Viewer3D_Exe, Bond_Valence_Exe, Irreps_Exe;  // 30 each
  std::string Fourier_Exe, Indexing_Exe, KSearch_Exe, Treor_Exe, Data_Retrieval_Exe, Ito_Exe;
  std::string Pdf_Program_Exe;
  int Window_Width = 0, Window_Height = 0;
  int Default_Colour_1 = 0, Default_Colour_2 = 0;
  bool Always_Save_Context = false;
  bool Preference_Exit_Flag = true;  // stored in the preference file, used by nothing

  // Messages and windows.
  int Editor_Window_Handle = 41;
  int Quick_View_Window_Handle = 40;
  int Event_Window = 0;
  bool Detector_Mode_Opened = false;
  bool Quick_View_Open = false;
  int Event_Type = 0;  // 2 command, 3 push button, 4-6 mouse, 7 expose, 8 resize, 9 close
  Event_Record Event_Message;
  bool Clipboard_Open = false;
  bool Hkl_Gen_Open = false;

  // Loaded profiles (1..nperfiles).
  quellix::Slot_Vector<float> YMult_Total = quellix::Slot_Vector<float>(Max_Profiles, 1.0f);
  quellix::Slot_Vector<Profile_PRF_Type> Prf_Profiles = quellix::Slot_Vector<Profile_PRF_Type>(Max_Profiles);
  quellix::Slot_Vector<Diffraction_Pattern> PAT = quellix::Slot_Vector<Diffraction_Pattern>(Max_Profiles);
  std::string Xspace = "----";  // 20
  std::vector<int> Selected_Profiles;
  quellix::Slot_Vector<float> XShift_Total = quellix::Slot_Vector<float>(Max_Profiles, 0.0f);
  std::string New_Scat_Var;  // 20
  int nperfiles = 0;
  int ProfilePRFactive = 0;
  bool Prf_Loaded = false;
  std::string X_Title, Y_Title;  // 40 each
  bool Mixed_Scat_Var = false;
  bool Use_Detector_Efficiencies = false;
  int Data_Format_Code = 1;  // 1..15: the format of the last pattern load
  bool Uniform_Profiles =
      false;  // the loaded profiles were read together as one series  // raw detector files: divide the counts by the efficiencies

  // Plot mode, range and drawing.
  static constexpr std::array<int, 10> Font_Style_Codes{0, 0, 1, 2, 4, 8, 3, 7, 6, 5};
  static constexpr std::array<const char*, 11> Y_Title_Options{"",   "--", "TV", "TR", "T9", "CV",
                                                               "CR", "C9", "BV", "BR", "B9"};
  static constexpr const char* Placement_Letters = " NLCR";
  static constexpr std::array<int, 5> Font_Family_Codes{0, 101, 102, 103, 104};
  std::vector<float> Region_Y, Region_X;
  float Win_Ymax = 800.0f, Win_Xmax = 1200.0f;
  float Plot_Frame_Top = 0.85f, Plot_Frame_Right = 0.85f, Plot_Frame_Bottom = 0.15f, Plot_Frame_Left = 0.15f;
  int Graph3D_Axes_Colour = 1;
  float View_Elevation = 0.0f;
  std::string Plot_Mode = "none";             // 20
  std::vector<float> Grid_Z, Grid_Y, Grid_X;  // Grid_Z flat nx by ny
  std::string Plot_Title;                     // 180
  bool Numor_Directory_Set = false;
  std::string Clipboard_New;  // 2000
  Found_Indices Prev_Prf_Index{};
  bool Prev_Prf_Any = false;
  Found_Indices Prev_HKL_Index{};
  bool Prev_HKL_Any = false;
  float Win_Ymin = 0.0f, Win_Xmin = 0.0f;
  float View_Rotation = 0.0f;
  bool Log_Scale = false;
  int Quick_View_Count = 0;
  quellix::Slot_Vector<Quick_View_Entry> Quick_View_Files = quellix::Slot_Vector<Quick_View_Entry>(Max_Profiles);
  int Quick_View_Index = 0;
  Diffraction_Pattern Quick_View_Pattern;
  Profile_PRF_Type Quick_View_Prf;
  int Calc_Kind = 0;  // 1 fitting, 2 peaks, 3 background; 0 none
  int MoveMode = 0;   // 0 read-out, 1 drag, 2 excluded regions, 3 offset, 4 scale Y, 5 scale X
  float X_Data_Min = 0.0f, X_Data_Max = 0.0f, Y_Data_Min = 0.0f, Y_Data_Max = 0.0f;
  float X_Plot_Min = 0.0f, X_Plot_Max = 0.0f, Y_Plot_Min = 0.0f, Y_Plot_Max = 0.0f;
  float Y_Plot_Min_Prf = 0.0f;
  // Y_Plot_Min and Y_Plot_Max hold ln of the counts (the units of the "multi_log" plot, whose
  // zoom and picks write them so) instead of the counts.
  bool Y_Plot_Log_Units = false;
  float X_Units_Min = 0.0f, X_Units_Max = 0.0f, Y_Units_Min = 0.0f, Y_Units_Max = 0.0f;
  int Series_Last = 0, Series_First = 0, Series_Last_Drawn = 0, Series_First_Drawn = 0;
  int Plot_Bitmap = 0;
  quellix::Slots<float, Max_Tick_Rows> Tick_Row_Low{}, Tick_Row_High{};
  int N_Tick_Rows = 0;
  bool View_Target_At_Centre = false;
  int Quick_View_Bitmap = 0;
  quellix::Slot_Vector<char> Profile_Shown = quellix::Slot_Vector<char>(Max_Profiles, 0);
  quellix::Slot_Vector<char> Profile_Has_Ycalc = quellix::Slot_Vector<char>(Max_Profiles, 0);
  quellix::Slot_Vector<char> Profile_Has_Background = quellix::Slot_Vector<char>(Max_Profiles, 0);
  bool Show_Ycalc = false, Show_Difference = false, Show_Background = false;
  std::string Grid_Y_Title;  // 30
  float Tick_Offset = 0.0f, Tick_Band_Height = 0.0f, Tick_Unit = 0.0f;
  quellix::Slots<Profile_Style, Profile_Style_Count> Default_Profile_Styles{};
  std::string Graph2D_Title, Graph2D_Multi_Title;  // 50 each
  int Graph2D_Background = 0, Graph2D_Foreground = 0;
  int Graph_Title_Placement = 0, Graph_X_Title_Placement = 0, Graph_Y_Title_Option = 0;
  int Graph_Title_Colour = 0, Graph_X_Title_Colour = 0, Graph_Y_Title_Colour = 0;
  int Graph_Title_Font = 0, Graph_X_Title_Font = 0, Graph_Y_Title_Font = 0;
  int Graph_Title_Style = 0, Graph_X_Title_Style = 0, Graph_Y_Title_Style = 0;
  int Graph_Title_Size = 0, Graph_X_Title_Size = 0, Graph_Y_Title_Size = 0;
  int Graph_X_Axis_Colour = 0, Graph_Y_Axis_Colour = 0;
  int Graph_X_Axis_Colour_Extra = 0, Graph_Y_Axis_Colour_Extra = 0;  // the 0 after each axis colour
  int Graph_X_Axis_Font = 0, Graph_Y_Axis_Font = 0, Graph_X_Axis_Style = 0, Graph_Y_Axis_Style = 0;
  int Graph_X_Axis_Size = 0, Graph_Y_Axis_Size = 0;
  int Legend_Position = 0;  // 1 none, 2 in left, 3 in right, 4 out right
  int Legend_Font_Family = 0, Legend_Font_Style = 0, Legend_Font_Size = 0;
  int Ycalc_Colour = 0, Ydif_Colour = 0, Ycalc_Line_Style = 0, Ydif_Line_Style = 0;
  int Ycalc_Pitch = 0, Ydif_Pitch = 0, Reflections_Pitch = 0;
  int Ycalc_Marker_Type = 0, Ydif_Marker_Type = 0, Ycalc_Marker_Size = 0, Ydif_Marker_Size = 0;
  bool Show_Excluded_Regions = false;
  int Excluded_Region_Colour = 0;
  bool Excluded_Region_Match_Foreground = false;  // excluded regions drawn in the frame colour
  bool Use_Excluded_Regions = false;
  bool Hide_Negative_Values = false;
  std::string Contour_Title;  // 120
  int Contour_Background = 0, Contour_Foreground = 0, Contour_MinZ_Colour = 0, Contour_MaxZ_Colour = 0;
  int Contour_Type = 0, Contour_Levels = 0, Contour_Granularity = 0;
  // Level colours 1..20, initially the default custom fill colours.
  std::array<int, 21> Contour_Level_Colours = [] {
    std::array<int, 21> colours{};
    for (std::size_t k = 0; k < Default_Fill_Colours.size(); ++k)
      colours[k + 1] = RGB(Default_Fill_Colours[k][0], Default_Fill_Colours[k][1], Default_Fill_Colours[k][2]);
    return colours;
  }();
  std::string Graph3D_Title;  // 50
  int Graph3D_Background = 0;
  std::string Surface_Title;  // 50
  int Surface_Background = 0, Surface_Lattice_Colour = 0, Surface_MinZ_Colour = 0, Surface_MaxZ_Colour = 0;
  int Surface_Type = 0;
  bool Quick_View_Show_Excluded_Regions = false;
  int Quick_View_Background = 0, Quick_View_Plot_Colour = 0, Quick_View_Region_Colour = 0;
  std::string Numor_Directory;  // 512

  // Picking tools, lists and mouse behaviours.
  std::array<int, 21> Reflection_Code_Colours{};
  bool Prf_Refl_Changed = false, HKL_Refl_Changed = false;
  std::vector<HKL_Gen_Reflection> HKLGen_Refl;
  // Detection settings (dialogs 148 and 149), kept for the program run.
  float Peak_Threshold = 0.02f, Shoulder_Threshold = 2.0f, Bkg_Threshold = 0.05f;
  int Peak_Type = 1;  // 1 single peaks, 2 Cu, 3 Mo, 4 Co K-alpha doublets
  int Smooth_Iterations = 3;
  std::vector<float> Bkg_Y, Bkg_X, Peak_Bkg, Peak_Int, Peak_Pos;
  bool Fit_Clear_Pending = false;
  Found_Indices Found_Refl_Index{};
  quellix::Slots<std::string, Max_Found_Reflections> Found_Refl_Label{};  // 80 each
  bool Pointer_In_Plot = false;
  int Rubber_Band_State = 0;
  float Rubber_Start_GX = 0.0f, Rubber_Start_GY = 0.0f, Rubber_Last_GX = 0.0f, Rubber_Last_GY = 0.0f;
  int Found_Refl_N = 0;
  bool Found_Refl_New = false, Found_Refl_Gone = false;
  Drag_Plot_Record Drag_Plot_State;
  Contour_Zoom_Record Contour_Zoom_State;
  Excl_Band_Record Excl_Band_State;
  Scale_Record Scale_X_State, Scale_Y_State;
  Offset_Record Offset_State;
  View_Drag_Record View_Drag_State;
  bool Spectral_Lines_On = false, Peaks_Detected = false, Fit_Peaks_Added = false, Fit_Result_Shown = false;
  bool Insert_Peak_Mode = false, Delete_Peak_Mode = false;
  bool Insert_Background_Mode = false, Delete_Background_Mode = false;
  bool Detection_Error = false;
  bool Show_Reflections = false;
  int N_Background_Points = 0;
  quellix::Slots<Point_Entry, Max_List_Points> Bkg_Point_List{};
  int N_Peaks = 0;
  quellix::Slots<Peak_Entry, Max_List_Points> Peak_List{};
  quellix::Slot_Vector<Fit_Peak> Fit_Peaks = quellix::Slot_Vector<Fit_Peak>(Max_List_Points);
  int Fit_N_Peaks = 0;
  int Fit_Cycles = 0;
  Point_Entry Fit_Range_Low, Fit_Range_High;
  bool Fit_Range_Low_Set = false, Fit_Range_High_Set = false;
  float Fit_Lambda1 = 0.0f, Fit_Lambda2 = 0.0f, Fit_Ka2_Ka1_Ratio = 0.0f;
  int HKLGen_N = 0;
  int Reflections_Colour = 0;
  bool Live_Reflections = false;
  std::array<int, 5> Spectral_Line_Shown{};

  // Profile dialogs: the shift steps last applied (dialog 143).
  float Last_Shift_X = 0.0f, Last_Shift_Y = 0.0f;
  // The hkl generator: trial cell, group and its crystal system, the cell built at the last
  // generation, and the cell sliders' reference values and divisors (a, b, c, alpha, beta, gamma).
  std::array<float, 6> HKL_Gen_Cell{5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
  std::string HKL_Gen_Symbol = "P b m n";  // 30
  std::string HKL_Gen_Crystal_System;      // 30
  quellix::metrics::Cell_Type HKL_Gen_Unit_Cell;
  std::array<float, 6> HKL_Gen_Slider_Reference{};
  std::array<float, 6> HKL_Gen_Slider_Divisor{200.0f, 200.0f, 200.0f, 200.0f, 200.0f, 200.0f};

  // Text buffers used by one command at a time.
  std::string Detection_Message;                                                     // 120
  std::string Hardcopy_File;                                                         // 250
  std::string File_Select_Name;                                                      // 256
  std::string Fit_Message;                                                           // 80
  std::string Readout_X_Text, Readout_Y_Text, Readout_N_Text, Pointed_Pattern_Text;  // 20
  std::string Clipboard_Text;                                                        // 10000
  std::string Message_Text;                                                          // 500
  std::string File_Name_Buffer, Path_Buffer, Command_Buffer;                         // 1024 each
  std::string Number_Text;                                                           // 12
};

// The one state of the program.
Plotter_State& State();
// Back to the state at program start (for a reset and for tests).
void Reset_Plotter_State();

// Sets every plot attribute of the state to its default.
void Set_Default_Plot_Attributes();

// Clears the single-peak fitting model: 30 cycles, no range points, no peaks (codes back to 1).
void Clear_Fitting_Model();

}  // namespace vistrell
