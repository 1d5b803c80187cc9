// Reflection-condition report: the conditions found for a table of groups, the report's lines
// and the texts.
#include "reflections/reflection_conditions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "group_fixtures.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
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
      {"I 41/a:1", {4, 9, 13, 15, 16, 17, 25, 26, 27, 28, 30, 40, 44, 49, 50, 51, 61, 62}},

  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ(Reflection_Conditions_Holding(Make_Group(c.group)), c.holding);
  }
}

// Over every tabulated setting and the same groups built from their operators: each condition
// reported forbids only reflections that are absent, and together they forbid every absent
// reflection of the box -6..6 (absences by gemmi).
TEST(ReflectionConditions, ReportedConditionsHoldAndForbidEveryAbsence) {
  constexpr int box = 6;
  std::vector<std::set<Vec3i>> forbidden(Num_Reflection_Conditions + 1);
  for (int n = 1; n <= Num_Reflection_Conditions; ++n)
    for (int h = -box; h <= box; ++h)
      for (int k = -box; k <= box; ++k)
        for (int l = -box; l <= box; ++l)
          if (Violates_Reflection_Condition(n, {h, k, l})) forbidden[n].insert({h, k, l});
  sgtables::Load_Space_Group_Info_Table();
  const auto table = sgtables::Space_Group_Info_Table;
  int groups = 0;
  for (const auto& row : table) {
    const std::string hall(strings::Trim_Right(row.Hall_Symbol));
    const gemmi::GroupOps ops = gemmi::symops_from_hall(hall.c_str());
    std::vector<std::string> texts;
    for (const gemmi::Op& op : ops) texts.push_back(op.triplet());
    for (const bool from_operators : {false, true}) {
      SCOPED_TRACE(std::string(strings::Trim_Right(row.HM_Symbol)) + " " + hall +
                   (from_operators ? " (operators)" : ""));
      spacegroups::Spg_Type spg;
      spacegroups::Reset_Error_Symmetry();
      if (from_operators) spacegroups::Set_SpaceGroup(" ", spg, &texts, static_cast<int>(texts.size()), "GEN");
      else spacegroups::Set_SpaceGroup(hall, spg, nullptr, -1, "HAL");
      ASSERT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
      const std::vector<int> reported = Reflection_Conditions_Holding(spg);
      for (int n : reported)
        for (const Vec3i& h : forbidden[n])
          ASSERT_TRUE(ops.is_systematically_absent({h[0], h[1], h[2]}))
              << "#" << n << " forbids " << h[0] << " " << h[1] << " " << h[2];
      for (int h = -box; h <= box; ++h)
        for (int k = -box; k <= box; ++k)
          for (int l = -box; l <= box; ++l) {
            if (!ops.is_systematically_absent({h, k, l})) continue;
            const bool named = std::any_of(reported.begin(), reported.end(), [&](int n) {
              return forbidden[n].count(Vec3i{h, k, l}) > 0;
            });
            ASSERT_TRUE(named) << h << " " << k << " " << l << " is absent under no condition reported";
          }
      ++groups;
    }
  }
  EXPECT_EQ(groups, 2 * static_cast<int>(table.size()));
}

// Tetragonal groups on C and F cells: the screw axes and glides along the face diagonals and the
// d glides perpendicular to a and b are reported.
TEST(ReflectionConditions, TetragonalGroupsOnCentredCells) {
  struct Case {
    const char* group;
    std::vector<int> holding;
  };
  const std::vector<Case> cases = {
      // C centring with what it implies, and hh0: h=2n, the 21 along [110].
      {"C 4 2 21", {1, 7, 11, 17, 40, 44, 61, 62}},
      // hhl: h=2n, the glide perpendicular to [1-10].
      {"C -4 B 2", {1, 7, 11, 17, 59, 60, 40, 44, 61, 62}},
      // 0kl: k+l=4n and h0l: h+l=4n, the d glides; 00l: l=4n.
      {"F -4 D 2", {1, 2, 3, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 40, 44, 49, 50, 51, 61, 62}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    spacegroups::Spg_Type spg;
    spacegroups::Reset_Error_Symmetry();
    spacegroups::Set_SpaceGroup(c.group, spg);
    ASSERT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
    EXPECT_EQ(Reflection_Conditions_Holding(spg), c.holding);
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
