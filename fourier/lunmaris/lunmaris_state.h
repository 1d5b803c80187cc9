// The graphic Fourier program's module records: the program state, the Fourier input, the
// density map, the map view and the bond list, one instance each for the whole run.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "densitymaps/density_grid.h"
#include "densitymaps/isosurface_mesh.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "system/one_based.h"

namespace lunmaris {

// File and directory names are held without their trailing blanks.
struct Lunmaris_State {
  std::string OS_Kind = "UNIX";
  char Path_Sep = '/';
  std::string Work_Dir, Code_Name, Inp_File, Output_File, Bin_File, Asc_File, Suite_Dir, Browser;
  int Input_Kind = 0;  // 0 control file, 1 binary map, 2 ASCII section, 3 ASCII map
  bool Error_Flag = false;
  bool Dialog_Cancelled = false;
  bool Input_Modified = false;
  bool Settings_Modified = false;
  bool Fourier_Done = false;
  int Listing_Window = -1;
};

inline constexpr int Max_Input_Atoms = 800;
inline const std::string Default_Title = " !****  Fourier Maps Calculations Program ****!";

struct Fourier_Input {
  std::string Inp_Title;  // 80 characters at most
  // The six constants in Lengths and Angles; the matrices are set whenever the constants make a cell.
  quellix::metrics::Cell_Type Inp_Cell;
  std::string Inp_SpG;  // upper case
  int Synthesis_Kind = 1;
  std::array<int, 3> Inp_Grid{};
  float F000 = 0, Inp_Scale = 1;
  float S_Min = 0, S_Max = 0, Sigma_Cut = 0;
  std::array<int, 9> Column_Pos{};  // h k l Fo Fc sigma(Fo) phase A B
  bool Scan_Peaks = false;
  int Peak_Count = 0;
  int List_Kind = 0;
  float Dist_Min = 0, Dist_Max = 0, Angle_Dist_Max = 0;
  std::string Atoms_File, Refl_File;
  bool Binary_Output = false;
  quellix::atoms::Atom_List_Type Inp_Atoms;
};

struct Density_Map {
  std::string Map_Version;
  quellix::spacegroups::Spg_Type Map_SpG;
  float Rho_Min = 0, Rho_Max = 0;
  std::array<float, 2> Xlim{}, Ylim{}, Zlim{};
  std::array<float, 3> Map_Step{};
  float Rho_Ave = 0, Rho_Sigma = 0;
  quellix::densitymaps::Rho_Grid Rho;      // na x nb x nc
  quellix::densitymaps::Rho_Grid Rho_Ext;  // (na+1) x (nb+1) x (nc+1)
  std::array<int, 3> Oblique{};
};

enum class Sum_Filter { All, Positive, Negative };

struct Map_View_State {
  int View_Mode = 1;
  int Section_Direction = 1;
  std::array<int, 3> Section_Index{1, 1, 1};
  bool Plane_Section = false;
  float Plane_Offset = 0;
  bool Sum_Layers = false;
  int Sum_Count = 1;
  std::array<std::array<float, 2>, 2> Sum_Intervals{};  // [interval][from, to]
  Sum_Filter Sum_Kind = Sum_Filter::All;
  std::array<float, 2> Sum_Range{};
  std::array<float, 4> Plane_Extent{};  // horizontal start, end; vertical start, end (angstrom)
  std::array<float, 2> Plane_Angles{};  // theta, phi in degrees
  std::array<float, 3> Plane_Normal{};
  std::array<std::string, 3> Plane_Points_Text;
  std::array<float, 6> Isosurface_Box{0, 1, 0, 1, 0, 1};  // x, y, z minimum and maximum
  bool Show_Legend = false, Pointer_Active = false, Show_Peaks = false, Plot_Peaks_Too = false;
  bool Keep_Isosurface_Limits = false;
  int Background_Colour = 0, Foreground_Colour = 16777215;
  float View_Azimuth = -90, View_Elevation = 22.5f;
  int Level_Count = 20;
  int Level_Colour_Mode = 1;                            // 1 first built-in set, 2 second, 3 Custom_Level_RGB
  std::array<std::array<int, 3>, 20> Level_Line = [] {  // kit colour, line style, line width
    std::array<std::array<int, 3>, 20> lines{};
    for (int i = 0; i < 20; ++i) lines[i] = {197 + i, 0, 1};
    return lines;
  }();
  std::array<std::array<int, 3>, 20> Custom_Level_RGB{};
  float Sigma_Level = 1.5f;
  bool Levels_In_Sigma = false, User_Levels = false, User_Colours_Defined = false;
  std::array<float, 2> Density_Range{}, Sigma_Range{};  // both in density units
  int Isosurface_Count = 0;
  std::vector<quellix::densitymaps::Mesh_Vertex> Isosurface_Points;  // sized Max_Points when first used
  std::array<std::array<float, 3>, 3> Isosurface_Axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::array<float, 4> Plot_Window{};  // x minimum, x maximum, y minimum, y maximum
  // Written at each section computation.
  std::array<float, 3> Section_Start{}, Section_End{}, Section_Step{};
  quellix::Table2<float> Section_Grid;  // m1 x m2 from 1, first index fastest; capacity kept between redraws
  std::array<float, 2> Plot_Step{};
  std::array<std::array<float, 2>, 4> Cell_Outline{};
};

struct Bond_List {
  bool Bond_List_Loaded = false;
  int Bond_Count = 0;
  std::vector<std::array<int, 12>> Bond_Links;  // atom, n, n neighbours (entries from 1)
  std::vector<std::array<float, 3>> Bond_Frac, Bond_Points;
  std::array<float, 3> Bond_Centre{};
};

// What the shell gives the headless routines: the boxes and the file choosers. Without a
// chooser the routines take the proposed name; without a box the message is only kept.
struct Lunmaris_Hooks {
  std::function<void(const std::string&)> Error_Box;
  std::function<void(const std::string&)> Info_Box;
  // filter, title, proposed name; nullopt when the user cancelled.
  std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)> Save_File;
  std::function<std::optional<std::string>(const std::string&, const std::string&, const std::string&)> Open_File;
};

inline Lunmaris_State State;
inline Fourier_Input Input;
inline Density_Map Map;
inline Map_View_State View;
inline Bond_List Bonds;
inline Lunmaris_Hooks Hooks;
// The text of the last box shown, for the tests and the status bar.
inline std::string Last_Message;

void Show_Error(const std::string& text);
void Show_Info(const std::string& text);

// Start values of the program state and the parts of the input it owns.
void Init_Program_State();
// Start values of the map view; clears the oblique flags and the bond list.
void Init_Map_View();

}  // namespace lunmaris
