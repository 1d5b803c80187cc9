// The profile parameters page of a phase in a pattern (dialog 200) without its window: scale and
// overall B, the cell, the widths and shape parameters of the profile function (tab 143), the
// asymmetry or exponential-decay parameters (266) and the preferred orientation (287). The
// layout follows the pattern's abscissa (Uni), the phase's profile function in the pattern (Npr)
// and the pattern's preferred-orientation model (Nor). Energy patterns (Uni 2) take the
// constant-wavelength layout and cells throughout, as the control-file writer writes them.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "code_cells.h"
#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Profile_Dialog_Id = 200;
inline constexpr int Profile_Shape_Tab_Id = 143, Profile_Asymmetry_Tab_Id = 266, Profile_Orientation_Tab_Id = 287;
inline constexpr int Factors_Grid_Id = 1266, Cell_Grid_Id = 1378, Fwhm_Grid_Id = 1381, Shape_Grid_Id = 1380;
inline constexpr int Second_Wavelength_Box_Id = 1104, Second_Wavelength_Grid_Id = 1222;
inline constexpr int Asymmetry_Grid_Id = 1382, Axial_Divergence_Grid_Id = 1383, Decay_Grid_Id = 1384;
inline constexpr int Orientation_Grid_Id = 1068, Axes_Spinner_Id = 1511, Steps_Spinner_Id = 1512, Axes_Grid_Id = 1069;
inline constexpr const char* Factors_Format = "(g12.5)";
inline constexpr const char* Cell_Length_Format = "(f11.6)";
inline constexpr const char* Cell_Angle_Format = "(f11.3)";
inline constexpr const char* Profile_Table_Format = "(f12.6)";
inline constexpr const char* Profile_Help_Topic = "dialog_refphapatprofile.htm";
inline constexpr const char* Profile_Tof_Help_Topic = "dialog_refphapatprofiletof.htm";
inline constexpr int Max_Profile_Axes = 5;

struct Profile_Page {
  int Phase = 0, Pattern = 0;
  std::string Title;
  int Uni = 0, Npr = 0, Nor = 0;  // as opened: they fix the layout
  int Front = Profile_Shape_Tab_Id;
  Code_Grid Factors{Factors_Grid_Id, 4, 1};
  Code_Grid Cell{Cell_Grid_Id, 12, 1};
  // Tab 143.
  Code_Grid Fwhm{Fwhm_Grid_Id, 18, 1};
  quellix::Slot_Vector<std::string> Fwhm_Captions;  // 1..columns, value columns captioned
  Code_Grid Shape{Shape_Grid_Id, 8, 1};
  quellix::Slot_Vector<std::string> Shape_Captions;  // 1..8
  quellix::Slot_Vector<char> Shape_Read_Only;        // 1..8 (1 read only)
  bool Second_Wavelength = false;                    // box 1104
  bool Second_Box_Enabled = true, Second_Grid_Enabled = false;
  Code_Grid Second{Second_Wavelength_Grid_Id, 6, 1};
  // Tab 266.
  std::string Asymmetry_Title = "Asymmetry Parameters";
  Code_Grid Asymmetry{Asymmetry_Grid_Id, 8, 1};
  quellix::Slot_Vector<std::string> Asymmetry_Captions;
  Code_Grid Axial{Axial_Divergence_Grid_Id, 4, 1};
  bool Axial_Enabled = true;
  Code_Grid Decay{Decay_Grid_Id, 8, 1};
  quellix::Slot_Vector<std::string> Decay_Captions;
  bool Decay_Enabled = false;
  // Tab 287.
  Code_Grid Orientation{Orientation_Grid_Id, 4, 1};
  int Axes = 1, Steps = 0;
  bool Axes_Enabled = true, Steps_Enabled = true;
  Code_Grid Axes_Grid{Axes_Grid_Id, 7, Max_Profile_Axes};
  quellix::Slots<quellix::Slots<bool, 7>, Max_Profile_Axes> Axes_Read_Only{};  // [row][column], from 1
};

// Opening for phase ph in pattern p.
Profile_Page Edit_Ref_Profile_Parameters(int ph, int p);
// The help topic of the page's pattern kind.
std::string Profile_Help_Page(const Profile_Page& page);
// Box 1104 changed: grid 1222 follows it.
void Profile_Second_Wavelength_Changed(Profile_Page& page, bool checked);
// Spinner 1511 set to n (0..5): rows 1..n editable but the Fraction box of row n, the others read-only.
void Profile_Axes_Changed(Profile_Page& page, int n);
// "Refine All" ("refin") / "Fix All" ("fixed"): grids 1266 and 1378, then the enabled grids of the
// tab in front. The texts shown stay, so an OK keeps the model's values of untouched cells.
void Profile_Set_All(Profile_Page& page, const std::string& state);
// OK. True when the page closes; false with the message and the page left open. The groups
// stored before a failure stay stored. The cell goes through Store_Pattern_Cell: a changed cell
// is stored with its reciprocal metric in PAR slots 6 to 11 as the control-file reader leaves it.
bool Store_Profile_Page(const Profile_Page& page, std::string& message);

}  // namespace tarnvale::editor
