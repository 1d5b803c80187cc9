// The Schoenflies and setting-transformation table: loading, field placement, the texts as
// invertible transformations, and the Schoenflies symbols against spglib.
#include "sgtables/point_operator_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "strings/fixed_text.h"
#include "symmetry_helpers.h"

namespace {

using quellix::sgtables::Load_Point_Operator_Table;
using quellix::sgtables::Point_Operator_Entry;
using quellix::sgtables::Point_Operator_Table;
using quellix::sgtables::Remove_Point_Operator_Table;
using quellix::strings::Trim_Right;

// Removes every blank, inside the text as well as at its ends, so that a padded field can be
// compared or parsed by its content: " -z,y,x   " becomes "-z,y,x".
std::string strip(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// The table is one global vector shared by all tests here. This test empties it and fills it
// again, and each of the others calls the load itself, so none depends on the order they run in.
TEST(PointOperatorTable, LoadAllocatesOnceAndRewrites) {
  Remove_Point_Operator_Table();
  Remove_Point_Operator_Table();  // nothing to release
  EXPECT_TRUE(Point_Operator_Table.empty());
  Load_Point_Operator_Table();
  ASSERT_EQ(Point_Operator_Table.size(), 230u);
  // The address held before the second load: finding it unchanged afterwards shows that the
  // entries are rewritten in place.
  const Point_Operator_Entry* storage = Point_Operator_Table.data();
  const std::string saved = Point_Operator_Table[69].BC_Transform;
  // Spoils one entry, since a load that merely returned on finding a full table would pass the
  // address check and leave this text behind.
  Point_Operator_Table[69].BC_Transform = "garbage";
  Load_Point_Operator_Table();
  EXPECT_EQ(Point_Operator_Table.data(), storage);
  EXPECT_EQ(Point_Operator_Table[69].BC_Transform, saved);
  Remove_Point_Operator_Table();
  EXPECT_TRUE(Point_Operator_Table.empty());
  Load_Point_Operator_Table();
  EXPECT_EQ(Point_Operator_Table[69].BC_Transform, saved);
}

TEST(PointOperatorTable, DocumentedEntries) {
  Load_Point_Operator_Table();
  const auto& t = Point_Operator_Table;
  EXPECT_EQ(t[0].Schoenflies_Symbol, "C1_1  ");
  for (const std::string* f : {&t[0].ML_Transform, &t[0].KO_Transform, &t[0].BC_Transform, &t[0].ZA_Transform})
    EXPECT_EQ(strip(*f), "x,y,z");
  EXPECT_EQ(Trim_Right(t[229].Schoenflies_Symbol), "O10_h");
  EXPECT_EQ(strip(t[229].BC_Transform), "y+z,x+z,x+y");
  EXPECT_EQ(strip(t[229].ML_Transform), "x,y,z");
  // Entry 70 fills all five fields: 6 + 17 + 18 + 32 + 18 = 91 characters with no trailing blank.
  const auto& e70 = t[69];
  // Joining the fields shows that no character is lost between them, but not where one ends and
  // the next begins; the field sizes are checked in the next test.
  EXPECT_EQ(e70.Schoenflies_Symbol + e70.ML_Transform + e70.KO_Transform + e70.BC_Transform + e70.ZA_Transform,
            "D24_2hx-7/8,y-7/8,z-7/8 x-7/8,y-7/8,z-7/8 x+y+z-15/8,-x-y+z+5/8,x-y-z+5/8 x-7/8,y-7/8,z-7/8");
  EXPECT_EQ(Trim_Right(t[173].Schoenflies_Symbol), "C1_3h");
  EXPECT_EQ(Trim_Right(t[174].Schoenflies_Symbol), "C1_6h");
  EXPECT_EQ(t[37].KO_Transform, " -z,y,x           ");  // blank before a minus sign in rows 38-41, 57
  EXPECT_EQ(t[56].KO_Transform, " -z,-y-1/4,-x     ");
  EXPECT_EQ(t[2].KO_Transform, "-z,x,-y           ");
  EXPECT_EQ(t[2].BC_Transform.substr(0, 7), "-x,z,y ");
  // The seven rhombohedral groups, by number, hence the index n - 1. Both maps have determinant 3.
  for (int n : {146, 148, 155, 160, 161, 166, 167}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(strip(t[n - 1].KO_Transform), "-2x+y,-x-y,z");
    EXPECT_EQ(strip(t[n - 1].ZA_Transform), "y,-x+y,3z");
  }
}

// Every text is an affine map of three components, non-singular, with the determinants the
// table is known to have; the Schoenflies symbols follow the series of the crystal classes.
TEST(PointOperatorTable, TextsAreInvertibleTransformations) {
  Load_Point_Operator_Table();
  // Group numbers whose KO_Transform alone reverses handedness; their other three fields must
  // still have a positive determinant.
  const std::set<int> mirrored_ko = {26, 30, 62, 63, 64};
  for (int n = 1; n <= 230; ++n) {
    const auto& e = Point_Operator_Table[n - 1];
    EXPECT_EQ(e.Schoenflies_Symbol.size(), 6u);
    EXPECT_EQ(e.ML_Transform.size(), 17u);
    EXPECT_EQ(e.KO_Transform.size(), 18u);
    EXPECT_EQ(e.BC_Transform.size(), 32u);
    EXPECT_EQ(e.ZA_Transform.size(), 18u);
    // Asked of the first field only: the others may open with a blank, as the KO_Transform of
    // entry 38 does.
    EXPECT_NE(e.ML_Transform[0], ' ');
    const std::string* fields[4] = {&e.ML_Transform, &e.KO_Transform, &e.BC_Transform, &e.ZA_Transform};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(std::to_string(n) + " field " + std::to_string(k) + " '" + *fields[k] + "'");
      const std::string text = strip(*fields[k]);
      EXPECT_EQ(text.find_first_not_of("xyz0123456789+-/,"), std::string::npos);
      sgtest::Op op;
      ASSERT_TRUE(sgtest::parse_triplet(text, op));
      for (int i = 0; i < 3; ++i) EXPECT_TRUE(op.rot[i] != (std::array<int, 3>{0, 0, 0})) << "constant component";
      // The determinant is the ratio of the cell volumes, so 0 would mean no inverse. For example
      // "y+z,x+z,x+y" of entry 230 gives 2, and the BC_Transform of entry 70 gives 4.
      const int d = sgtest::det(op.rot);
      if (k == 1 && mirrored_ko.count(n))
        EXPECT_EQ(d, -1);
      else
        EXPECT_TRUE(d >= 1 && d <= 4) << "determinant " << d;
    }
  }
}

#if SGTABLES_HAVE_SPGLIB
// spglib writes the Schoenflies symbol as "C2h^5"; the table as "C5_2h".
TEST(PointOperatorTable, SchoenfliesSymbolsAgreeWithSpglib) {
  Load_Point_Operator_Table();
  // One slot more than the groups, so that the group number is the index; slot 0 stays unused.
  std::vector<std::string> expected(231);
  // spglib numbers 530 settings, several to a group. Each writes its group's slot, and going
  // downwards the lowest setting number is the one that stands.
  for (int h = 530; h >= 1; --h) {
    SpglibSpacegroupType type = spg_get_spacegroup_type(h);
    std::string s = type.schoenflies;
    const std::size_t caret = s.find('^');
    ASSERT_NE(caret, std::string::npos);
    // "C2h^5" splits into "C", "2h" and "5" and is joined as "C5_2h". "O^3" has nothing between
    // letter and caret, so it becomes "O3" with no underscore.
    const std::string letter = s.substr(0, 1), sub = s.substr(1, caret - 1), serial = s.substr(caret + 1);
    expected[type.number] = letter + serial + (sub.empty() ? "" : "_" + sub);
  }
  for (int n = 1; n <= 230; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(std::string(Trim_Right(Point_Operator_Table[n - 1].Schoenflies_Symbol)), expected[n]);
  }
}
#endif

}  // namespace
