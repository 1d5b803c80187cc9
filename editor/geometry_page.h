// The diffraction geometry and resolution page of a pattern (dialog 302, pages 121 and 301)
// without its window: the control values it shows, the rules after a change, and the store of
// its OK, which checks every field first and stores nothing when one fails.
#pragma once

#include <array>
#include <string>

#include "model/pcr_codes.h"

namespace tarnvale::editor {

// Ilo by item 1..5 of the geometry list, Res by item 1..8 of the resolution radios (1108, 1295,
// 20001, 1296, 20002, 1297, 1298, 1299), Iabscor by item 1..4 of the absorption list.
inline constexpr std::array<int, 6> Geometry_Ilo{-9, 0, 1, -1, 2, 3};
inline constexpr std::array<int, 9> Resolution_Res{-9, 0, 1, 2, 3, 4, -1, 5, 6};
inline constexpr std::array<int, 9> Resolution_Radios{0, 1108, 1295, 20001, 1296, 20002, 1297, 1298, 1299};
inline constexpr const char* Label_Mosaic = "Fraction of mosaic-crystal(transmission):";
inline constexpr const char* Label_Synchrotron = "Polarisation factor (Synchroton):";

struct Geometry_Controls {
  std::string Title;
  int Geometry = 0;               // list 1114, item 1..5 (0 none)
  int Resolution = 1;             // radio item 1..8 (0 none)
  std::string Irf_Name;           // 1185
  bool Name_Enabled = false;      // 1185 and Browse
  bool Tof_Kind5_Enabled = true;  // 1298
  bool Tof_Kind6_Enabled = true;  // 1299
  int Correction = 0;             // Cor radio item 1..3
  int Orientation = 0;            // Nor radio item 1..4
  std::string Sent0;              // 1183
  bool Sent0_Enabled = false;
  std::string Label_1184;
  std::string Rpolarz, Cthm, MuR, AsyLim;  // 1095, 1096, 1036, 1037
  bool Rpolarz_Enabled = false;
  bool Corrections_Enabled = false;  // 1096, 1036, 1037
  int Absorption = 0;                // list 1109, item 1..5 (0 none)
  bool Absorption_Enabled = false;
};

Geometry_Controls Fill_Pattern_Geometry(int pattern);
// A change of the resolution radios (field 1108 ..) or of the geometry list (1114); a geometry
// change stores Ilo at once when the data are a powder pattern.
void Geometry_Rules(int pattern, Geometry_Controls& controls, int field);
// The name Browse gives a chosen file: ".irf" appended when the file part has no ".".
std::string Geometry_Resolution_Name(const std::string& chosen);
// OK. Refused, with the message and the model unchanged, for a resolution kind without a file
// name ("Filename for IRF is neccessary") or a value that is not a number or out of its range.
// For a model made in the editor the resolution file is read and the instrumental profile values
// of every phase for the pattern are zeroed; a failed read is reported in the message, the rest
// is stored all the same.
bool Store_Pattern_Geometry(int pattern, const Geometry_Controls& controls, std::string& message);

}  // namespace tarnvale::editor
