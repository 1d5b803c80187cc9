// The Wyckoff-position table: for 273 space-group settings one representative coordinate
// triplet of each special Wyckoff position, letter a first.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace quellix::sgtables {

// One setting's special positions. Slot k (0-based here) bears Wyckoff letter 'a' + k; the
// general position is not held. Texts are blank-padded: the key to 12 characters, each slot to
// 15; the slots from Num_Orbits on are blank.
struct Wyckoff_Table_Entry {
  std::string HM_Symbol;                   // upper case, as in the information table; the lookup key
  int Num_Orbits = 0;                      // 0 to 26
  std::array<std::string, 26> Orbit_Text;  // position text form: "x,1/4,z", "x,-x+1/2,1/4"
};

// The table; empty while unallocated. Row n of the tabulation is element n-1.
inline std::vector<Wyckoff_Table_Entry> Wyckoff_Table;

// Allocates the 273 rows when the table is unallocated, then writes every row anew.
void Load_Wyckoff_Table();
// Frees the table when it is allocated (the next load allocates and fills it again);
// otherwise does nothing. It belongs to the space-group tables module.
void Remove_Wyckoff_Table();

}  // namespace quellix::sgtables
