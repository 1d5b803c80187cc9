// The Background Information dialog (118) and the excluded-regions dialog (119) of a pattern
// without their windows: the control values each shows, the rules after a change, and the store
// of an OK, which checks every field first and stores nothing when one fails.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarnvale::editor {

// Radios 1067, 1070 .. 1077 of the background group, in the group's order (item 1..9).
inline constexpr std::array<int, 9> Background_Radios{1067, 1070, 1071, 1072, 1073, 1074, 1075, 1076, 1077};
inline constexpr const char* Bkpos_Format = "(f10.3)";
inline constexpr const char* Window_Format = "(f10.2)";
inline constexpr const char* Bound_Format = "(f12.2)";
inline constexpr int Max_Dialog_Regions = 25;

struct Background_Controls {
  int Item = 0;        // selected radio, 1..9 (0 none)
  std::string Bkpos;   // 1180
  std::string Window;  // 1112
  bool Window_Enabled = false;
  bool File_Enabled = false;  // 1178 and Browse
  std::string File;           // 1178, shown only
};

// The radio item that shows a background kind (signed Nba), 0 for none.
int Background_Item(int nba);
Background_Controls Fill_Background_Type(int pattern);
// A radio entered: the window spinner for Fourier filtering, the file for a background file.
void Background_Rules(Background_Controls& controls);
// OK: Bkpos, Nba by the item (interpolations keep their point count), the window for Fourier
// filtering. False, nothing stored, when a real field does not hold a number.
bool Store_Background_Type(int pattern, const Background_Controls& controls);
// The name Browse gives a chosen background file: ".bac" appended when the file part has no ".".
std::string Background_File_Name(const std::string& chosen);

struct Excluded_Controls {
  std::string Title;
  int Count = 0;                               // 1181
  bool Grid_Enabled = false;                   // 1182
  std::vector<std::string> Low, High, Labels;  // rows 1..Count
};

// "Region" + blank + the row number.
std::string Region_Label(int row);
Excluded_Controls Fill_Excluded_Regions(int pattern);
// A change of the count: the grid follows it, keeping the rows it has.
void Excluded_Rules(Excluded_Controls& controls);
// OK: the count, then the bounds of the rows used. False with "Cells are undefined. Please check
// it!" and nothing stored when a cell of the used rows is not a number.
bool Store_Excluded_Regions(int pattern, const Excluded_Controls& controls, std::string& message);

}  // namespace tarnvale::editor
