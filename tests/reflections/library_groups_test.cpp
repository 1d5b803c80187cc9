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

// Any failed ASSERT leaves the whole test, so the groups after the failing one are not compared;
// SCOPED_TRACE names the symbol it stopped at.
TEST(LibraryGroups, AgreeWithOracleRecords) {
  struct Case {
    const char* symbol;  // for Set_SpaceGroup
    const char* oracle;  // for gemmi
  };
  // The oracle symbols spell out the setting that the short symbols leave open: the unique axis b
  // in "P 1 21/c 1", the second origin with ":2", hexagonal axes with ":H".
  const std::vector<Case> cases = {
      {"P 1", "P 1"},           {"P 21/c", "P 1 21/c 1"}, {"C 2/c", "C 1 2/c 1"},   {"P n m a", "P n m a"},
      {"F d d d", "F d d d:2"}, {"I 41/a", "I 41/a:2"},   {"P 42/n c m", "P 42/n c m:2"},
      {"R -3 c", "R -3 c:H"},   {"P 3 1 2", "P 3 1 2"},   {"P 61", "P 61"},           {"P 63/m m c", "P 63/m m c"},
      {"I a -3 d", "I a -3 d"}, {"F m -3 m", "F m -3 m"}, {"P n -3 n", "P n -3 n:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    spacegroups::Spg_Type own;
    // The error flag is shared state, so it is cleared before each symbol and read straight after
    // the call.
    spacegroups::Reset_Error_Symmetry();
    spacegroups::Set_SpaceGroup(c.symbol, own);
    ASSERT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
    const auto oracle = reftest::Make_Group(c.oracle);
    ASSERT_EQ(own.Group_Number, oracle.Group_Number);
    // Nine values per index give 729 triples, with negative indices and 0 0 0 among them.
    for (int h = -4; h <= 4; ++h)
      for (int k = -4; k <= 4; ++k)
        for (int l = -4; l <= 4; ++l) {
          ASSERT_EQ(Is_Hkl_Absent({h, k, l}, own), Is_Hkl_Absent({h, k, l}, oracle)) << h << " " << k << " " << l;
          ASSERT_EQ(Get_Hkl_Multiplicity({h, k, l}, own, false), Get_Hkl_Multiplicity({h, k, l}, oracle, false));
        }
    // Both lists use this one cell, so a difference between them comes from the group records.
    const auto cell = reftest::Cell_For(oracle);
    for (bool friedel : {true, false}) {
      Reflection_List_Type a, b;
      Generate_Reflection_List(cell, own, friedel, 0.0f, 0.4f, "", 20000, a);
      Generate_Reflection_List(cell, oracle, friedel, 0.0f, 0.4f, "", 20000, b);
      // Equal counts must hold first, since the loop indexes b.Ref up to a.Nref. S is compared
      // exactly and by position, so the order counts too.
      ASSERT_EQ(a.Nref, b.Nref);
      for (int i = 0; i < a.Nref; ++i) ASSERT_EQ(a.Ref[i].S, b.Ref[i].S);
    }
    EXPECT_EQ(Reflection_Conditions_Holding(own), Reflection_Conditions_Holding(oracle));
  }
}

}  // namespace
}  // namespace quellix::reflections
