// Loading and release of the Schoenflies and setting-transformation table.
#include "sgtables/point_operator_table.h"

#include "sgtables/table_rows.h"

namespace quellix::sgtables {

void Load_Point_Operator_Table() {
  auto& table = Point_Operator_Table;
  // A table that already has entries keeps its size, so the loop below relies on a non-empty table
  // holding at least 230 of them.
  if (table.empty()) table.resize(Point_Operator_Count);
  for (int i = 0; i < Point_Operator_Count; ++i) {
    const Point_Operator_Row& row = Point_Operator_Rows[i];
    Point_Operator_Entry& entry = table[i];
    // Padding follows a fresh assign, so a reload gives the same text; "O7" becomes "O7" plus four
    // blanks.
    entry.Schoenflies_Symbol.assign(row.schoenflies).resize(6, ' ');
    entry.ML_Transform.assign(row.ml).resize(17, ' ');
    entry.KO_Transform.assign(row.ko).resize(18, ' ');
    entry.BC_Transform.assign(row.bc).resize(32, ' ');
    entry.ZA_Transform.assign(row.za).resize(18, ' ');
  }
}

void Remove_Point_Operator_Table() {
  if (Point_Operator_Table.empty()) return;
  // Swapping with an empty temporary gives the storage back, which clear() need not do; references
  // to entries dangle afterwards.
  std::vector<Point_Operator_Entry>().swap(Point_Operator_Table);
}

}  // namespace quellix::sgtables
