// The profile data page of a pattern (dialog 300, pages 304, 303 and 109) without its window:
// the data file and format, radiation and wavelengths with the anode table, scattering variable
// and range, and peak shape; the rules after a change and the store of its OK, which checks
// every field first and stores nothing when one fails.
#pragma once

#include <array>
#include <string>

namespace tarnvale::editor {

// Ins by item 1..16 of the format radios (1100, 1101, 1102, 1142 .. 1152, 1170, 1171), Job by item
// 1..6 of the radiation radios (1153 .. 1158), Npr by item 1..14 of the peak-shape list.
inline constexpr std::array<int, 17> Format_Ins{-99, 1, 6, 2, 3, 7, 8, 0, 5, 12, 9, 4, -4, 11, 10, 13, 14};
inline constexpr std::array<int, 17> Format_Radios{0,    1100, 1101, 1102, 1142, 1143, 1144, 1145, 1146,
                                                   1147, 1148, 1149, 1150, 1151, 1152, 1170, 1171};
inline constexpr std::array<int, 7> Radiation_Job{-99, 0, 1, -1, 2, 3, -3};
inline constexpr std::array<int, 15> Peak_Shape_Npr{-99, 1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};

struct Profile_Controls {
  std::string Title;
  std::string Data_Name;                // 1099
  int Format = 7;                       // format radio item (7: free format, the resource's choice)
  int Radiation = 1;                    // radiation radio item
  std::string Lambda1, Lambda2, Ratio;  // 1159, 1160, 1161
  bool Wavelengths_Enabled = false;     // 1159, 1160, 1161 and the anode list 1207
  int Anode = 1;                        // list 1207: 1 "User Defined", 2.. the anodes
  int Variable = 1;                     // radios 1162, 1163, 1164 (Uni 0, 1, 2)
  std::string Label_Min = "Theta_min:", Label_Max = "Theta_max:";
  double Range_High = 360;  // range of 1165 .. 1169
  std::string Thmin, Thmax, Step, PSD, Wdt;
  bool PSD_Enabled = true, Wdt_Enabled = true;
  int Peak_Shape = 0;        // list 1107 item (0 none)
  bool Shp_Enabled = false;  // radios 1286 and 1288
  int Shp = 0;               // 1: Codefil.SHP, 2: Global.SHP
};

// ".dat", ".csv" or ".xrdml" when the control file's code has such a data file beside it, else "".
std::string Default_Data_Extension();
Profile_Controls Fill_Profile_Data(int pattern);
// A change of the scattering variable (1162 .. 1164), the anode list (1207) or the peak shape (1107).
void Profile_Rules(int pattern, Profile_Controls& controls, int field);
// The name Browse gives a chosen file: the default extension appended when it has no ".".
std::string Profile_Data_Name(const std::string& chosen);
// OK: false, with "Input values are incorrect" and nothing stored, when a value is not a number
// or out of its range.
bool Store_Profile_Data(int pattern, const Profile_Controls& controls, std::string& message);

}  // namespace tarnvale::editor
