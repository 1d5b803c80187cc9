// The editor's template of instrumental resolution files (.irf): the values of the template
// dialog, the writer that lays them out as the refinement, the plotter and the template itself
// read them, the template's reader, and the resolution kind stored in a file's title line.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarnvale::editor {

inline constexpr int IRF_Max_Points = 60;
inline constexpr int IRF_Line_Length = 150;

// Instrument words of JOBT by list item 1..6, and geometry words of GEOM by list item 1..6.
inline constexpr std::array<const char*, 7> IRF_Instrument_Words{"", "XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};
inline constexpr std::array<const char*, 7> IRF_Geometry_Words{"", "BRAG", "DEBY", "SYNC", "PSD", "TRMB", "TRMF"};
// Profile function number of each item 1..13 of the template's profile list.
inline constexpr std::array<int, 14> IRF_Profile_Numbers{-1, 1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};

struct IRF_Template_Type {
  std::string Title;
  int Kind = 0;  // IRESO, -1 .. 6
  // Constant wavelength (kinds -1, 1, 2, 3); the flags say which blocks are written or were read.
  bool Jobt = false, Prof = false, Wave = false, Geom = false, Thrg = false, Cthm = false, Rkk = false, Asym = false;
  int Instrument = 0;                                     // item of IRF_Instrument_Words, 0 none
  int Npr = 0;                                            // profile function number
  std::array<double, 3> Shape{}, Wavelengths{}, Range{};  // Range also holds TOFRG
  int Geometry = 0;                                       // item of IRF_Geometry_Words, 0 none
  double Geometry_Value = 0.0, Cthm_Value = 0.0, Rkk_Value = 0.0;
  std::array<double, 2> Asym_Values{};
  int Uvw_Lines = 0;  // six-number lines, 0 .. 2
  std::array<std::array<double, 6>, 2> Uvw{};
  // Time of flight (kinds 5, 6).
  bool Twoth = false, Tofrg = false, D2tof = false, Sigma = false, Gamma = false, D2tot = false, Alfbe = false,
       Alfbt = false;
  double Twoth_Value = 0.0;
  std::array<double, 2> Dtt{};
  std::array<double, 3> Sigma_Values{}, Gamma_Values{};
  std::array<double, 4> D2tot_Values{}, Alfbe_Values{}, Alfbt_Values{};
  // Table (kind 4): x, Gaussian and Lorentzian half widths.
  std::vector<std::array<double, 3>> Points;
};

// The text of name.irf for the template's values; empty with a message when the instrument
// does not suit the kind ("JOBT and IRESO are incompatibles!") or there are too many points.
std::string IRF_Template_Text(const IRF_Template_Type& values, std::string& message);
// Writes name.irf (replacing it). False with the message when nothing was written.
bool Write_IRF_Template(const std::string& name, const IRF_Template_Type& values, std::string& message);
// Reads name.irf into the values; the kind comes from the caller. False with the message when
// the file cannot be read ("Error reading IRF File! ") or holds more than the template shows.
bool Read_IRF_Template(const std::string& name, int kind, IRF_Template_Type& values, std::string& message);
// The resolution kind written after the word "ireso" of a title line, or 0.
int IRESO_Of_Title(const std::string& title);
// The resolution kind of a resolution file's first line, or 0 (also for a missing file).
int Get_IRESO_From_File(const std::string& name);

// The name a chosen file gives the template's name field: the file without its extension (cut
// at the last "." of the file's own part, so that a "." in a directory name is kept).
std::string IRF_Name_From_Chosen(const std::string& chosen, char separator = '/');

}  // namespace tarnvale::editor
