// Reflection-condition report: the conditions found for a table of groups, the report's lines
// and the texts.
#include "reflections/reflection_conditions.h"

#include <gtest/gtest.h>

#include "group_fixtures.h"
#include "strings/fixed_text.h"
#include "system/units.h"

namespace quellix::reflections {
namespace {

using reftest::Make_Group;

TEST(ReflectionConditions, ConditionsOfGroups) {
  struct Case {
    const char* group;
    std::vector<int> holding;
  };
  const std::vector<Case> cases = {
      {"P 1", {}},
      {"P 1 21/c 1", {12, 44, 48}},
      {"C 1 2/c 1", {1, 7, 11, 12, 13, 17, 40, 44, 48}},
      {"P n m a", {9, 15, 40, 44, 48}},
      {"P 61", {52, 53, 54, 55, 56, 57, 58}},
      // hkl: h+k+l=2n; hk0: h, k=2n; hhl: l=2n; 00l: l=4n, with the conditions they imply.
      {"I 41/a:1", {4, 9, 13, 15, 16, 17, 25, 26, 27, 28, 30, 40, 44, 49, 50, 51}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ(Reflection_Conditions_Holding(Make_Group(c.group)), c.holding);
  }
}

TEST(ReflectionConditions, TextsFilledOnFirstUse) {
  int count = 0;
  std::vector<std::string> lines;
  Search_Extinctions(Make_Group("P 1"), count, lines);
  ASSERT_TRUE(Reflection_Condition_Texts_Set);
  for (const std::string& t : Reflection_Condition_Texts) EXPECT_EQ(t.size(), 80u);
  EXPECT_EQ(strings::Trim_Right(Reflection_Condition_Texts[0]), "(h k l)    h+k=2n : xy0 centred face (C)");
  EXPECT_EQ(strings::Trim_Right(Reflection_Condition_Texts[57]),
            "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)");
}

TEST(ReflectionConditions, ReportOfP1) {
  int count = 0;
  std::vector<std::string> lines;
  Search_Extinctions(Make_Group("P 1"), count, lines);
  ASSERT_EQ(count, 15);
  ASSERT_EQ(lines.size(), 15u);
  const std::vector<std::string> expected = {
      "  ",
      "  >>> Integral reflections conditions for centred lattices:",
      " " + std::string(58, '-'),
      "  ",
      "      =====>>> no general reflection condition",
      "  ",
      "  >>> Zonal reflections conditions for glide planes:",
      " " + std::string(51, '-'),
      "  ",
      "      =====>>> no zonal reflection condition",
      "  ",
      "  >>> Serial reflections conditions for screw axes:",
      " " + std::string(51, '-'),
      "  ",
      "      =====>>> no serial reflection condition",
  };
  EXPECT_EQ(lines, expected);
  for (const std::string& l : lines) EXPECT_EQ(l[0], ' ');
}

TEST(ReflectionConditions, ConditionLines) {
  int count = 0;
  std::vector<std::string> lines;
  Search_Extinctions(Make_Group("C 1 2/c 1"), count, lines);
  ASSERT_EQ(count, 4 + 1 + 4 + 5 + 4 + 3);
  EXPECT_EQ(lines[4], "     # 1: " + Reflection_Condition_Texts[0]);
  EXPECT_EQ(lines[4].size(), 90u);
  EXPECT_EQ(lines[9], "     # 7: " + Reflection_Condition_Texts[6]);
  EXPECT_EQ(lines[20], "     #48: " + Reflection_Condition_Texts[47]);
  // The lines written to a unit are the same.
  const auto path = ::testing::TempDir() + "reflection_conditions_report";
  system::Open_Options options;
  options.status = system::File_Status::Replace;
  ASSERT_EQ(system::Open_Unit(78, path, options), 0);
  Write_Reflection_Conditions(Make_Group("C 1 2/c 1"), 78);
  ASSERT_EQ(system::Rewind_Unit(78), 0);
  std::vector<std::string> read;
  for (std::string r; system::Read_Record(78, r) == 0;) read.push_back(r);
  system::Close_Unit(78, true);
  EXPECT_EQ(read, lines);
}

}  // namespace
}  // namespace quellix::reflections
