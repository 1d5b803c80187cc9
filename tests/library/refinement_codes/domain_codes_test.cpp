// FIX, VARY and EQUAL on magnetic-domain populations.
#include <gtest/gtest.h>

#include "fixture.h"
#include "refinement_codes/domain_codes.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

// Gives two labelled domains with no code set and an empty parameter list with room for eight.
// Label[i][j] names Population[i][j], so chid1 stands for the second population of the first
// domain. Each call resets the global list, so codes in a record made earlier no longer belong to
// it.
magnetic::Magnetic_Domain_Type Domains(bool chirality) {
  magnetic::Magnetic_Domain_Type d;
  d.Num_Domains = 2;
  d.Chirality = chirality;
  d.Population[0] = {0.6f, 0.1f};
  d.Population[1] = {0.4f, 0.2f};
  d.Label[0] = {"dom1", "chid1"};
  d.Label[1] = {"dom2", "chid2"};
  Allocate_Refinable_Parameters(8);
  Reset_Refinement_Codes(nullptr, nullptr, &d);
  Release_Bound_Models();  // the record is returned by value: its binding would not follow it
  return d;
}

TEST(MagneticDomainCodes, VaryAndFixByLabel) {
  auto d = Domains(false);
  const auto& l = Refinable_Parameter_List;
  // Labels match whatever their case. The limits 0.2 and 0.8 on the line are not taken over: a
  // population gets the bounds 0 to 1 and the step 0.01.
  Set_Code_Magnetic_Domains(4, "var", "magd DOM1 dom2 0.2 0.8", d);
  ASSERT_FALSE(Refcodes_Error) << Message();
  ASSERT_EQ(l.Param_Count, 2);
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(Name(n), "dom" + std::to_string(n));
    EXPECT_FLOAT_EQ(l.Param_Value[n], d.Population[n - 1][0]);
    EXPECT_FLOAT_EQ(l.Param_Bounds[n][0], 0);
    EXPECT_FLOAT_EQ(l.Param_Bounds[n][1], 1);
    EXPECT_FLOAT_EQ(l.Param_Bounds[n][2], 0.01f);
    EXPECT_EQ(l.Param_Condition[n], 1);
    // The owner entry holds an atom's number for atomic parameters and stays 0 for a population.
    EXPECT_EQ(l.Param_Owner[n], 0);
    EXPECT_EQ(d.Pop_Code[n - 1][0], n);
    EXPECT_EQ(d.Pop_Multiplier[n - 1][0], 1);
  }
  Set_Code_Magnetic_Domains(4, "var", "magd dom1 dom2 chid1", d);  // chirality off: chid1 never matches
  EXPECT_EQ(l.Param_Count, 2);
  Set_Code_Magnetic_Domains(4, "fix", "magd dom1", d);
  EXPECT_EQ(l.Param_Count, 1);
  EXPECT_EQ(d.Pop_Code[0][0], 0);
  // Removing parameter 1 moves dom2 from 2 to 1, in the list and in its code alike.
  EXPECT_EQ(d.Pop_Code[1][0], 1);
  EXPECT_EQ(Name(1), "dom2");

  auto c = Domains(true);
  Set_Code_Magnetic_Domains(4, "var", "magd chid1", c);
  EXPECT_EQ(c.Pop_Code[0], (std::array<int, 2>{0, 1}));
  EXPECT_EQ(Name(1), "chid1");
}

TEST(MagneticDomainCodes, OneEntryErrors) {
  auto d = Domains(false);
  Set_Code_Domain(4, "var", 0, 1, 0, 1, 0, 0, d);
  EXPECT_EQ(Message(), "Number of domains no defined");
  Set_Code_Domain(2, "var", 1, 1, 0, 1, 0, 0, d);
  EXPECT_EQ(Message(), "Option not defined");
  // Key 1 passes without an error, and the message of the previous call no longer counts.
  Set_Code_Domain(1, "var", 1, 1, 0, 1, 0, 0, d);
  EXPECT_FALSE(Refcodes_Error);
  Set_Code_Domain(4, "var", 25, 1, 0, 1, 0, 0, d);  // outside the record: nothing written
  // The count covers all four calls: none of them created a parameter, not even the accepted one.
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 0);
}

TEST(MagneticDomainCodes, EqualRelations) {
  const auto& l = Refinable_Parameter_List;
  {
    auto d = Domains(false);
    Set_Code_Magnetic_Domains(4, "var", "magd dom1 dom2", d);
    // dom2 gives up its own parameter 2 and takes code 1 with the factor 0.5, which leaves one
    // parameter and one relation.
    Read_EQUAL_Magnetic_Domains("dom1 dom2 0.5", d);
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(l.Param_Count, 1);
    EXPECT_EQ(l.Equal_Count, 1);
    EXPECT_EQ(d.Pop_Code[1][0], 1);
    EXPECT_EQ(d.Pop_Multiplier[1][0], 0.5f);
    // Tying again only changes the factor and keeps the father refined.
    Read_EQUAL_Magnetic_Domains("dom1 dom2 0.25", d);
    EXPECT_EQ(l.Param_Count, 1);
    EXPECT_EQ(d.Pop_Code[0][0], 1);
    EXPECT_EQ(d.Pop_Multiplier[1][0], 0.25f);
  }
  {
    auto d = Domains(false);
    Set_Code_Magnetic_Domains(4, "var", "magd dom1 dom2", d);
    // The father dom2 starts as parameter 2. Deleting dom1's parameter 1 renumbers it to 1, and
    // that new number is the one dom1 must receive.
    Read_EQUAL_Magnetic_Domains("dom2 dom1", d);
    EXPECT_EQ(d.Pop_Code[0][0], 1);
    EXPECT_EQ(d.Pop_Code[1][0], 1);
    EXPECT_EQ(Name(1), "dom2");
  }
  auto d = Domains(false);
  struct Case {
    const char* text;
    const char* message;
  };
  // The first label is checked before the second: pop1 pop2 reports pop1, though pop2 is just as
  // unknown. dom9 has a known beginning but matches no label in the record, which gives a message
  // of its own.
  const Case cases[] = {{"dom1", "EQUAL keyword needs two labels: dom1"},
                        {"pop1 pop2", "The name pop1 does not fit any known code-name of Quellix"},
                        {"dom1 pop2", "No Quellix code-name was found for pop2"},
                        {"dom1 dom9", "No magnetic domain is labelled dom9"}};
  for (const Case& c : cases) {
    Read_EQUAL_Magnetic_Domains(c.text, d);
    EXPECT_TRUE(Refcodes_Error);
    EXPECT_EQ(Message(), c.message);
  }
}

}  // namespace
