// The list of refinable parameters: allocation, deletion, a full list and the error state.
#include <gtest/gtest.h>

#include "refinement_codes/parameter_list.h"

using namespace quellix::refinement_codes;

namespace {

// Makes room for five entries and adds three whose fields are multiples of the index: entry 2
// holds value 20, name P2, bounds -2, 2 and 0.2, condition 2 and owner 102. A field that stays
// behind when entries move then shows the wrong multiple.
void Fill_Three() {
  Allocate_Refinable_Parameters(5);
  for (int i = 1; i <= 3; ++i) {
    ASSERT_EQ(Add_Refinable_Parameter(10.0f * i, "P" + std::to_string(i), -1.0f * i, 1.0f * i, 0.1f * i, i, 100 + i),
              i);
    // Deviation and shift are not arguments of Add_Refinable_Parameter, so they are filled in
    // directly for the deletion test to follow.
    Refinable_Parameter_List.Param_Sigma[i] = 0.5f * i;
    Refinable_Parameter_List.Param_Shift[i] = 0.25f * i;
  }
}

TEST(RefinableParameterList, AllocationGivesClearedEntriesAndEmptiesTheList) {
  Fill_Three();
  Refinable_Parameter_List.Equal_Count = 4;
  // A zero or negative size must give an empty list with Param_Max 0, not a negative maximum.
  for (int n : {0, -3}) {
    Allocate_Refinable_Parameters(n);
    EXPECT_EQ(Refinable_Parameter_List.Param_Max, 0);
    EXPECT_TRUE(Refinable_Parameter_List.Param_Value.empty());
  }
  Fill_Three();
  Refinable_Parameter_List.Equal_Count = 4;
  // A new, smaller list must not keep the old counts: entries made next start at 1.
  Allocate_Refinable_Parameters(2);
  const auto& l = Refinable_Parameter_List;
  EXPECT_EQ(l.Param_Max, 2);
  EXPECT_EQ(l.Param_Count, 0);
  EXPECT_EQ(l.Equal_Count, 0);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(l.Param_Value[i], 0);
    EXPECT_EQ(l.Param_Name[i], std::string(20, ' '));
    EXPECT_EQ(l.Param_Owner[i], 0);
  }
  // The return value is the index of the new entry, and indices start at 1.
  EXPECT_EQ(Add_Refinable_Parameter(1, "A", 0, 0, 0, 0, 1), 1);
}

TEST(RefinableParameterList, DeletionMovesEveryArrayTogether) {
  Fill_Three();
  Delete_Refinable_Parameter(1);
  const auto& l = Refinable_Parameter_List;
  ASSERT_EQ(l.Param_Count, 2);
  for (int i = 1; i <= 2; ++i) {
    const int was = i + 1;
    EXPECT_EQ(l.Param_Value[i], 10.0f * was);
    // Names are padded with blanks, so the blank after the digit shows that the name ends there.
    EXPECT_EQ(l.Param_Name[i].substr(0, 3), "P" + std::to_string(was) + " ");
    EXPECT_FLOAT_EQ(l.Param_Bounds[i][0], -1.0f * was);
    EXPECT_FLOAT_EQ(l.Param_Bounds[i][2], 0.1f * was);
    EXPECT_EQ(l.Param_Condition[i], was);
    EXPECT_EQ(l.Param_Owner[i], 100 + was);
    // Deviations and shifts belong to the parameter and move with it.
    EXPECT_FLOAT_EQ(l.Param_Sigma[i], 0.5f * was);
    EXPECT_FLOAT_EQ(l.Param_Shift[i], 0.25f * was);
  }
  // The slot freed at the end is cleared too, although it now lies beyond Param_Count.
  EXPECT_EQ(l.Param_Value[3], 0);
  EXPECT_EQ(l.Param_Sigma[3], 0);
  EXPECT_EQ(l.Param_Name[3], std::string(20, ' '));

  Delete_Refinable_Parameter(2);  // the last one: only cleared
  EXPECT_EQ(l.Param_Count, 1);
  EXPECT_EQ(l.Param_Value[1], 20.0f);
  EXPECT_EQ(l.Param_Owner[2], 0);
  // With one entry left, 0, 2 and -1 all fall outside 1..1 and must change nothing.
  for (int n : {0, 2, -1}) Delete_Refinable_Parameter(n);
  EXPECT_EQ(l.Param_Count, 1);
}

TEST(RefinableParameterList, FullListIsRefusedAndNamesAreCut) {
  Allocate_Refinable_Parameters(1);
  Reset_Refcodes_Error();
  // The name has 25 characters and is cut to 20 without raising the error state.
  EXPECT_EQ(Add_Refinable_Parameter(1, "Occ_ABCDEFGHIJKLMNOPQRSTU", 0, 0, 0, 0, 1), 1);
  EXPECT_EQ(Refinable_Parameter_List.Param_Name[1], "Occ_ABCDEFGHIJKLMNOP");
  EXPECT_FALSE(Refcodes_Error);
  // Index 0 is never a valid entry, so it can report the refusal.
  EXPECT_EQ(Add_Refinable_Parameter(2, "X_O1", 0, 0, 0, 0, 2), 0);
  EXPECT_TRUE(Refcodes_Error);
  EXPECT_EQ(Refcodes_Error_Message.size(), 150u);
  EXPECT_EQ(Refcodes_Error_Message.find("X_O1") != std::string::npos, true);
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 1);
  Reset_Refcodes_Error();
  EXPECT_FALSE(Refcodes_Error);
  EXPECT_EQ(Refcodes_Error_Message, std::string(150, ' '));
}

}  // namespace
