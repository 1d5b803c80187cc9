// Listings of refinable parameters and relations, column for column.
#include <gtest/gtest.h>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "fixture.h"
#include "refinement_codes/listings.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

// Runs write on a unit opened for a new file and returns the lines written. The unit is closed
// before the reading, so that the output is complete in the file and the number 83 is free again.
template <class F>
std::vector<std::string> Listing(F&& write) {
  namespace qs = quellix::system;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_refcodes_listing");
  qs::Open_Unit(83, path, {qs::File_Status::Replace, qs::File_Action::Write});
  write(83);
  qs::Close_Unit(83);
  return quellix::testing_support::Read_Unit_Lines(path, 83);
}

TEST(WriteRefinementInfoAtoms, ParametersAndRelationsColumnForColumn) {
  const auto g = Group("P 42/m n m");
  // Fe1 on x,x,z: x and y share one parameter; its occupancy follows its own Biso.
  auto atoms = Make_Atoms({{"Fe1", {0.3f, 0.3f, 0.2f}}, {"O1", {0.11f, 0.23f, 0.37f}}});
  // The numbers after B_Fe1 are lower bound, upper bound, step and condition, in the order of the
  // listing's columns. Three parameters serve five quantities here, because y shares the parameter
  // of x and the occupancy that of Biso.
  Read({"VARY xyz Fe1", "VARY B_Fe1 0 2 0.1 1", "EQUAL B_Fe1 Occ_Fe1 0.5"}, atoms, g);
  ASSERT_FALSE(Refcodes_Error) << Message();
  // The first table has a row for each refined quantity, not for each parameter, so N.Param
  // repeats. Occ_Fe1 shows the value, bounds and step of B_Fe1 and differs in its multiplier. The
  // heading of the second table counts one relation, from the EQUAL line, but two rows follow,
  // since the symmetry tie of y to x is listed too.
  const std::vector<std::string> expected = {
      " ",
      " => Refinable Parameters:     3",
      " ",
      "    Name      N.Param   Code-Name       Value        L.Bound       U.Bound         Step    Condition   "
      "Multiplier    N.Atom",
      " ==========================================================================================================="
      "================",
      "    X_Fe1        1        X_Fe1         0.3000        0.0000        0.0000        0.0000         0         "
      "1.000        1",
      "    Y_Fe1        1        X_Fe1         0.3000        0.0000        0.0000        0.0000         0         "
      "1.000        1",
      "    Z_Fe1        2        Z_Fe1         0.2000        0.0000        0.0000        0.0000         0         "
      "1.000        1",
      "    Occ_Fe1      3        B_Fe1         0.5000        0.0000        2.0000        0.1000         1         "
      "0.500        1",
      "    B_Fe1        3        B_Fe1         0.5000        0.0000        2.0000        0.1000         1         "
      "1.000        1",
      " ",
      " => Constraints relations:     1",
      " ",
      "       N.Constr     Name      Father    Factor",
      "    =============================================",
      // The occupancy is listed although the Biso that owns the parameter comes first.
      "           1        Y_Fe1     X_Fe1     1.0000",
      "           2        Occ_Fe1   B_Fe1     0.5000",
  };
  EXPECT_EQ(Listing([&](int unit) { Write_Refinement_Info_Atoms(atoms, g, unit); }), expected);

  const auto numbers = Listing([](int unit) { Write_Number_Refinable(unit); });
  // Three heading lines come before one row per parameter, so index 5 is the row of parameter 3.
  ASSERT_EQ(numbers.size(), 6u);
  EXPECT_EQ(numbers[1], " => Number of Refinable Parameters:     3");
  EXPECT_EQ(numbers[5],
            "     3     B_Fe1                      0.50000       0.00000       2.00000       0.10000   1     1");
}

TEST(WriteRefinementInfoAtoms, EmptyListWritesNothing) {
  auto atoms = Make_Atoms({{"Fe1", {0.1f, 0.2f, 0.3f}}});
  // This is capacity only: no instruction line is read, so the parameter and relation counts stay
  // at 0 and neither routine writes even a heading.
  Allocate_Refinable_Parameters(11);
  Reset_Refinement_Codes(&atoms);
  const auto g = Group("P 1");
  EXPECT_TRUE(Listing([&](int unit) { Write_Refinement_Info_Atoms(atoms, g, unit); }).empty());
  EXPECT_TRUE(Listing([](int unit) { Write_Number_Refinable(unit); }).empty());
  // Relations counted but no parameter left: the relation header alone.
  Refinable_Parameter_List.Equal_Count = 2;
  const auto lines = Listing([&](int unit) { Write_Refinement_Info_Atoms(atoms, g, unit); });
  // The five lines are the heading of the relation table; no atom has a code, so no row follows.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], " => Constraints relations:     2");
}

}  // namespace
