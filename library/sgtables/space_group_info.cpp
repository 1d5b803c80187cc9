// Loading and release of the space-group information table.
#include "sgtables/space_group_info.h"

#include "sgtables/table_rows.h"

namespace quellix::sgtables {

void Load_Space_Group_Info_Table() {
  auto& table = Space_Group_Info_Table;
  if (table.empty()) table.resize(Space_Group_Info_Count);
  for (int i = 0; i < Space_Group_Info_Count; ++i) {
    const Space_Group_Info_Row& row = Space_Group_Info_Rows[i];
    Space_Group_Info_Entry& entry = table[i];
    entry.Group_Number = row.number;
    // Assigning into strings of the same length reuses their storage on every later load.
    entry.HM_Symbol.assign(row.hm_symbol).resize(12, ' ');
    entry.Hall_Symbol.assign(row.hall_symbol).resize(16, ' ');
    entry.Laue_Index = row.laue_index;
    entry.Point_Group_Index = row.point_group_index;
    entry.Asym_Unit_Box = row.box;
    entry.Setting_Choice.assign(row.setting).resize(5, ' ');
  }
}

void Remove_Space_Group_Info_Table() {
  if (Space_Group_Info_Table.empty()) return;
  std::vector<Space_Group_Info_Entry>().swap(Space_Group_Info_Table);
}

}  // namespace quellix::sgtables
