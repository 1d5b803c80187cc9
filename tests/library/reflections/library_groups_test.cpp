// The reflection routines on records built by the library's own Set_SpaceGroup agree with those
// on records built from gemmi's operators: absences, counts of generated reflections, their
// multiplicities and the reflection conditions.
#include <gtest/gtest.h>

#include "group_fixtures.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/reflection_conditions.h"
#include "reflections/reflection_generators.h"
#include "spacegroups/set_spacegroup.h"

namespace quellix::reflections {
namespace {

TEST(LibraryGroups, AgreeWithOracleRecords) {
  struct Case {
    const char* symbol;  // for Set_SpaceGroup
    const char* oracle;  // for gemmi
  };
  const std::vector<Case> cases = {
      {"P 1", "P 1"},           {"P 21/c", "P 1 21/c 1"},   {"C 2/c", "C 1 2/c 1"},         {"P n m a", "P n m a"},
      {"F d d d", "F d d d:2"}, {"I 41/a", "I 41/a:2"},     {"P 42/n c m", "P 42/n c m:2"}, {"R -3 c", "R -3 c:H"},
      {"P 3 1 2", "P 3 1 2"},   {"P 61", "P 61"},           {"P 63/m m c", "P 63/m m c"},   {"I a -3 d", "I a -3 d"},
      {"F m -3 m", "F m -3 m"}, {"P n -3 n", "P n -3 n:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    spacegroups::Spg_Type own;
    spacegroups::Reset_Error_Symmetry();
    spacegroups::Set_SpaceGroup(c.symbol, own);
    ASSERT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
    const auto oracle = reftest::Make_Group(c.oracle);
    ASSERT_EQ(own.Group_Number, oracle.Group_Number);
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          ASSERT_EQ(Is_Hkl_Absent({h, k, l}, own), Is_Hkl_Absent({h, k, l}, oracle)) << h << " " << k << " " << l;
          ASSERT_EQ(Get_Hkl_Multiplicity({h, k, l}, own, false), Get_Hkl_Multiplicity({h, k, l}, oracle, false));
        }
    const auto cell = reftest::Cell_For(oracle);
    for (bool friedel : {true, false}) {
      Reflection_List_Type a, b;
      Generate_Reflection_List(cell, own, friedel, 0.0f, 0.4f, "", 20000, a);
      Generate_Reflection_List(cell, oracle, friedel, 0.0f, 0.4f, "", 20000, b);
      ASSERT_EQ(a.Nref, b.Nref);
      for (int i = 0; i < a.Nref; ++i) ASSERT_EQ(a.Ref[i].S, b.Ref[i].S);
    }
    EXPECT_EQ(Reflection_Conditions_Holding(own), Reflection_Conditions_Holding(oracle));
  }
}

// Every one of the 230 groups built by number in the library's standard setting: the reflections
// generated to sin(theta)/lambda = 0.4 are one per class of equivalents that gemmi does not find
// absent (counted in gemmi's reciprocal asymmetric unit of the same group), each with the size of
// its class as multiplicity, and the absences of a box of indices agree.
TEST(LibraryGroups, EveryGroupAgreesWithGemmi) {
  for (int number = 1; number <= 230; ++number) {
    SCOPED_TRACE(number);
    spacegroups::Spg_Type own;
    spacegroups::Reset_Error_Symmetry();
    spacegroups::Set_SpaceGroup(std::to_string(number), own);
    ASSERT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
    ASSERT_EQ(own.Group_Number, number);
    // gemmi's entry of the same number and axes; absences and classes do not depend on the
    // origin choice.
    const gemmi::SpaceGroup* sg = nullptr;
    for (const gemmi::SpaceGroup& entry : gemmi::spacegroup_tables::main)
      if (entry.number == number && (entry.ext != 'R') && (sg == nullptr)) sg = &entry;
    ASSERT_NE(sg, nullptr);
    const gemmi::GroupOps ops = sg->operations();
    const gemmi::ReciprocalAsu asu(sg);
    const auto cell = reftest::Cell_For(own);
    const float smax = 0.4f;
    Reflection_List_Type list;
    int status = 0;
    Generate_Reflection_List(cell, own, true, 0.0f, smax, "", 20000, list, false, &status);
    ASSERT_EQ(status, -1);
    int expected = 0;
    for (int h = -9; h <= 9; ++h)
      for (int k = -9; k <= 9; ++k)
        for (int l = -9; l <= 9; ++l) {
          if (h == 0 && k == 0 && l == 0) continue;
          const bool absent = ops.is_systematically_absent({h, k, l});
          ASSERT_EQ(Is_Hkl_Absent({h, k, l}, own), absent) << h << " " << k << " " << l;
          if (Get_SinTheta_Lambda({h, k, l}, cell) > smax) continue;
          if (asu.is_in({h, k, l}) && !absent) ++expected;
        }
    EXPECT_EQ(list.Nref, expected);
    for (int i = 0; i < list.Nref; ++i)
      ASSERT_EQ(list.Ref[i].Mult, static_cast<int>(reftest::Laue_Orbit(ops, list.Ref[i].H).size()))
          << list.Ref[i].H[0] << " " << list.Ref[i].H[1] << " " << list.Ref[i].H[2];
  }
}

}  // namespace
}  // namespace quellix::reflections
