// Loading and release of the Wyckoff-position table.
#include "sgtables/wyckoff_table.h"

#include "sgtables/table_rows.h"

namespace quellix::sgtables {

void Load_Wyckoff_Table() {
  auto& table = Wyckoff_Table;
  if (table.empty()) table.resize(Wyckoff_Count);
  for (int i = 0; i < Wyckoff_Count; ++i) {
    const Wyckoff_Row& row = Wyckoff_Rows[i];
    Wyckoff_Table_Entry& entry = table[i];
    entry.HM_Symbol.assign(row.hm_symbol).resize(12, ' ');
    entry.Num_Orbits = row.num_orbits;
    // Slots past the count hold empty views in the rows and become 15 blanks here.
    for (int k = 0; k < Wyckoff_Max_Orbits; ++k) entry.Orbit_Text[k].assign(row.orbits[k]).resize(15, ' ');
  }
}

void Remove_Wyckoff_Table() {
  if (Wyckoff_Table.empty()) return;
  std::vector<Wyckoff_Table_Entry>().swap(Wyckoff_Table);
}

}  // namespace quellix::sgtables
