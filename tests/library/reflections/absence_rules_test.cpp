// The prepared absence rules of a group decide every reflection as the test over the group's
// operators does, in every tabulated setting and in groups built from operators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reflections/hkl_symmetry.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

namespace quellix::reflections {
namespace {

using spacegroups::Set_SpaceGroup;
using spacegroups::Spg_Type;

// Counts the reflections of the box -5..5 on which the two tests disagree, and the absent ones.
void Compare_Over_Box(const Spg_Type& spg, int& disagreements, int& absent) {
  Absence_Rules rules;
  Prepare_Absence_Rules(spg, rules);
  disagreements = absent = 0;
  for (int h = -5; h <= 5; ++h)
    for (int k = -5; k <= 5; ++k)
      for (int l = -5; l <= 5; ++l) {
        const bool a = Is_Hkl_Absent({h, k, l}, spg);
        if (a != Is_Hkl_Absent({h, k, l}, rules)) ++disagreements;
        if (a) ++absent;
      }
}

TEST(AbsenceRules, EveryTabulatedSetting) {
  sgtables::Load_Space_Group_Info_Table();
  int with_absences = 0;
  for (const auto& e : sgtables::Space_Group_Info_Table) {
    const std::string hall(strings::Trim_Right(e.Hall_Symbol));
    SCOPED_TRACE(hall);
    Spg_Type spg;
    Set_SpaceGroup(hall, spg, nullptr, -1, "HAL");
    ASSERT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
    int disagreements = 0, absent = 0;
    Compare_Over_Box(spg, disagreements, absent);
    EXPECT_EQ(disagreements, 0);
    if (absent > 0) ++with_absences;
  }
  // Most settings have absences: the comparison is not over groups that have none.
  EXPECT_GT(with_absences, 400);
}

TEST(AbsenceRules, RulesOfAGroup) {
  // P 21 21 21: three screw axes, each with one translation; the identity carries none.
  Spg_Type spg;
  Set_SpaceGroup("P 21 21 21", spg);
  Absence_Rules rules;
  Prepare_Absence_Rules(spg, rules);
  EXPECT_EQ(rules.Rotations.size(), 3u);
  ASSERT_EQ(rules.First.size(), 4u);
  EXPECT_EQ(rules.Translations.size(), 3u);
  EXPECT_TRUE(Is_Hkl_Absent({1, 0, 0}, rules));
  EXPECT_FALSE(Is_Hkl_Absent({2, 0, 0}, rules));
  EXPECT_FALSE(Is_Hkl_Absent({1, 1, 0}, rules));
  // F m -3 m: the centring translations come with every rotation, each kept once.
  Set_SpaceGroup("F m -3 m", spg);
  Prepare_Absence_Rules(spg, rules);
  EXPECT_EQ(rules.Rotations.size(), 48u);
  EXPECT_EQ(rules.Translations.size(), 48u * 3u);
  EXPECT_TRUE(Is_Hkl_Absent({1, 0, 0}, rules));
  EXPECT_FALSE(Is_Hkl_Absent({1, 1, 1}, rules));
  // A group without translations has no rules, and a rule set is refilled, not added to.
  Set_SpaceGroup("P m -3 m", spg);
  Prepare_Absence_Rules(spg, rules);
  EXPECT_TRUE(rules.Rotations.empty());
  EXPECT_TRUE(rules.Translations.empty());
  EXPECT_FALSE(Is_Hkl_Absent({1, 0, 0}, rules));
}

TEST(AbsenceRules, GroupFromOperatorsAndEmptyRecord) {
  // A group given by operators (centred, with a glide), and a record with no operators at all.
  const std::vector<std::string> gens = {"x,y,z", "x+1/2,y+1/2,z", "x,-y,z+1/2"};
  Spg_Type spg;
  Set_SpaceGroup(" ", spg, &gens, 3, "GEN");
  ASSERT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
  int disagreements = -1, absent = 0;
  Compare_Over_Box(spg, disagreements, absent);
  EXPECT_EQ(disagreements, 0);
  EXPECT_GT(absent, 0);
  Spg_Type empty;
  Compare_Over_Box(empty, disagreements, absent);
  EXPECT_EQ(disagreements, 0);
  EXPECT_EQ(absent, 0);
}

TEST(AbsenceRules, RotationsWithEntriesBeyondOne) {
  // Operators of a record written in a basis where rotations have entries of 2 (a threefold
  // axis of a centred cell in a primitive basis, written as it is), among ordinary ones: each
  // distinct rotation keeps its own translations, whatever its entries.
  Spg_Type spg;
  const Mat3i identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Mat3i wide{{{1, 2, 0}, {0, -1, 0}, {0, 0, 1}}};
  const Mat3i wider{{{1, 0, 0}, {2, -1, 0}, {0, 0, 1}}};
  const Mat3i mirror{{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}};
  spg.Operators = {{identity, {0, 0, 0}},  {wide, {0, 0, 0.5f}},    {mirror, {0.5f, 0, 0}},
                   {wider, {0, 0, 0.5f}},  {wide, {0.5f, 0, 0.5f}}, {identity, {0, 0.5f, 0.5f}},
                   {wider, {0.25f, 0, 0}}, {mirror, {0.5f, 0, 0}}};
  spg.Multiplicity = static_cast<int>(spg.Operators.size());
  Absence_Rules rules;
  Prepare_Absence_Rules(spg, rules);
  ASSERT_EQ(rules.Rotations.size(), 4u);  // identity first, then wide, mirror, wider
  EXPECT_EQ(rules.Rotations[0], identity);
  EXPECT_EQ(rules.Rotations[1], wide);
  EXPECT_EQ(rules.Rotations[2], mirror);
  EXPECT_EQ(rules.Rotations[3], wider);
  EXPECT_EQ(rules.First, (std::vector<int>{0, 1, 3, 4, 6}));  // the mirror's translation once
  int disagreements = -1, absent = 0;
  Compare_Over_Box(spg, disagreements, absent);
  EXPECT_EQ(disagreements, 0);
  EXPECT_GT(absent, 0);
}

}  // namespace
}  // namespace quellix::reflections
