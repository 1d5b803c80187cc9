// Laue-class and point-group names and numbers, and their agreement with the settings table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sgtables/space_group_info.h"
#include "spacegroups/class_names.h"
#include "spacegroups/spg_types.h"

using namespace quellix::spacegroups;

// Each name goes through both lookups, and 0 means no match in that list: mm2 is point group 7 but
// no Laue class.
TEST(ClassNames, LookupsByName) {
  struct Case {
    std::string name;
    int laue, point;
  };
  // Leading blanks are skipped and text after a full name is ignored, so 4/mmmxyz still gives 5
  // and 18, but case counts: M-3M gives 0.
  const std::vector<Case> cases = {
      {"m3m", 14, 39}, {"m-3m", 14, 39}, {"m3", 13, 36}, {"m-3", 13, 36},     {"-3m R", 7, 0},
      {"-3 R", 6, 0},  {"  2/m", 2, 5},  {"M-3M", 0, 0}, {"4/mmmxyz", 5, 18}, {"mm2", 0, 7},
      {"m2m", 0, 8},   {"2mm", 0, 9},    {"", 0, 0},     {"-3m1", 9, 0},      {"-31m", 10, 26},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Get_Laue_Class_Number(c.name), c.laue);
    EXPECT_EQ(Get_Point_Group_Number(c.name), c.point);
  }
}

TEST(ClassNames, NamesByNumberAndErrors) {
  std::string name = "keep";
  Set_Symmetry_Error("earlier");
  Get_Laue_Class_Name(16, name);
  // Names are shared between numbers: 16 yields m3m here, while looking up m3m gives 14.
  EXPECT_EQ(name, "m3m");
  EXPECT_FALSE(Symmetry_Error_Flag) << "a good call clears an earlier error";
  // The numbers just outside 1 to 16; a refused number must leave the caller's string untouched.
  for (int bad : {0, 17}) {
    name = "keep";
    Get_Laue_Class_Name(bad, name);
    EXPECT_EQ(Symmetry_Error_Text, " Laue Number Incorrect");
    EXPECT_EQ(name, "keep");
  }
  Get_Point_Group_Name(42, name);
  EXPECT_EQ(Symmetry_Error_Text, " Point Group Number Incorrect");
  Get_Point_Group_Name(41, name);
  EXPECT_EQ(name, "m3m");
  Get_Point_Group_Name(7, name);
  EXPECT_EQ(name, "mm2");
}

TEST(ClassNames, EveryTabulatedSettingNamesItsClasses) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  for (const auto& row : quellix::sgtables::Space_Group_Info_Table) {
    SCOPED_TRACE(row.HM_Symbol);
    // Fresh strings for each row, so a refused number cannot pass on the previous row's name.
    std::string laue, point;
    Get_Laue_Class_Name(row.Laue_Index, laue);
    Get_Point_Group_Name(row.Point_Group_Index, point);
    ASSERT_FALSE(Symmetry_Error_Flag);
    // The round trip holds only if rows store the number the lookup returns for a shared name,
    // such as 14 rather than 16 for m3m.
    EXPECT_EQ(Get_Laue_Class_Number(laue), row.Laue_Index);
    EXPECT_EQ(Get_Point_Group_Number(point), row.Point_Group_Index);
    // Centrosymmetric point groups are their own Laue class.
    if (point == "-1" || point == "2/m" || point == "mmm" || point == "4/m" || point == "6/mmm" || point == "m-3m") {
      EXPECT_EQ(laue, point);
    }
  }
}
