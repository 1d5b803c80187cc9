// The space-group information table: the 612 tabulated settings of the 230 space groups.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace quellix::sgtables {

// One tabulated setting. Texts are blank-padded to their declared lengths (12, 16 and 5).
struct Space_Group_Info_Entry {
  int Group_Number = 0;                // 1 to 230
  std::string HM_Symbol;               // upper case, ":1" for origin choice 1, ":R" for rhombohedral axes
  std::string Hall_Symbol;             // Hall's explicit-origin notation, mixed case
  int Laue_Index = 0;                  // 1 to 14, position in the Laue-class list
  int Point_Group_Index = 0;           // 1 to 39, position in the point-group list
  std::array<int, 6> Asym_Unit_Box{};  // lower x, y, z then upper x, y, z, in 24ths of the edges
  std::string Setting_Choice;          // blank for the standard setting
};

// The table; empty while unallocated. Row n of the tabulation is element n-1, and readers
// take the first row that matches, so positions are part of the interface.
inline std::vector<Space_Group_Info_Entry> Space_Group_Info_Table;

// Allocates the 612 entries when the table is unallocated, then writes every entry anew.
void Load_Space_Group_Info_Table();
// Releases the table when it is allocated; otherwise does nothing.
void Remove_Space_Group_Info_Table();

}  // namespace quellix::sgtables
