// The Schoenflies and setting-transformation table: for each of the 230 groups its Schoenflies
// symbol and the transformations relating four reference conventions to its standard setting.
#pragma once

#include <string>
#include <vector>

namespace quellix::sgtables {

// One group's entry; every field blank-padded to its width (6, 17, 18, 32, 18). The texts are
// operator triplets ("x,y,z" for the standard setting); blanks inside a field mean nothing.
struct Point_Operator_Entry {
  std::string Schoenflies_Symbol;  // letter, serial number, "_" and subscript ("C2_2h", "O7")
  std::string ML_Transform;
  std::string KO_Transform;
  std::string BC_Transform;
  std::string ZA_Transform;
};

// The table; empty while unallocated. Group n is element n-1; readers check n themselves.
inline std::vector<Point_Operator_Entry> Point_Operator_Table;

// Allocates the 230 entries when the table is unallocated, then writes every entry anew.
void Load_Point_Operator_Table();
// Releases the table when it is allocated; otherwise does nothing.
void Remove_Point_Operator_Table();

}  // namespace quellix::sgtables
