// The space-group information table: loading, first-match reading and consistency of its rows
// with independent symmetry libraries.
#include "sgtables/space_group_info.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "symmetry_helpers.h"

namespace {

using quellix::sgtables::Load_Space_Group_Info_Table;
using quellix::sgtables::Remove_Space_Group_Info_Table;
using quellix::sgtables::Space_Group_Info_Entry;
using quellix::sgtables::Space_Group_Info_Table;
using quellix::strings::Fit_Text;
using quellix::strings::Make_Upper_Case;
using quellix::strings::Trim_Right;

// The point-group list of the space-group construction, for the orders and names of the
// indices the table stores.
const char* const Point_Groups[39] = {"1",   "-1",   "2",    "m",     "2/m", "222",  "mm2",  "m2m",   "2mm", "mmm",
                                      "4",   "-4",   "4/m",  "422",   "4mm", "-42m", "-4m2", "4/mmm", "3",   "-3",
                                      "32",  "3m",   "-3m",  "312",   "31m", "-31m", "6",    "-6",    "6/m", "622",
                                      "6mm", "-62m", "-6m2", "6/mmm", "23",  "m-3",  "432",  "-43m",  "m-3m"};
// Runs parallel to Point_Groups, so one stored index minus 1 reads both arrays. Index 18 gives
// "4/mmm" and 16, index 39 gives "m-3m" and 48. An entry inserted in one array needs its partner
// in the other.
const int Point_Group_Orders[39] = {1, 2, 2,  2, 4, 4,  4, 4, 4,  8,  4,  4,  8,  8,  8,  8,  8,  16, 3, 6,
                                    6, 6, 12, 6, 6, 12, 6, 6, 12, 12, 12, 12, 12, 24, 12, 24, 24, 24, 48};
// Indexed by Laue_Index minus 1. Entries 6 and 7 are the trigonal classes on rhombohedral axes,
// entries 8 to 10 the same classes on hexagonal axes, with -3m split by orientation.
const char* const Laue_Classes[14] = {"-1", "2/m",  "mmm",  "4/m", "4/mmm", "-3 R", "-3m R",
                                      "-3", "-3m1", "-31m", "6/m", "6/mmm", "m-3",  "m-3m"};

// Row positions below are the 1-based positions of the tabulation.
const Space_Group_Info_Entry& row(int position) { return Space_Group_Info_Table.at(position - 1); }

// The readers' searches: first row in order, symbols compared as the construction does.
int find_hm(std::string_view symbol) {
  // The comparison is exact over the stored width, so the key needs the same 12 characters: "P 2"
  // matches only with its nine trailing blanks. Just the key is upper-cased, which relies on the
  // table holding upper-case symbols; the field-width test checks that.
  const std::string key = Fit_Text(Make_Upper_Case(symbol), 12);
  for (std::size_t i = 0; i < Space_Group_Info_Table.size(); ++i)
    if (Space_Group_Info_Table[i].HM_Symbol == key) return static_cast<int>(i) + 1;
  // Positions start at 1, so 0 is free to mean that no row matched.
  return 0;
}
int find_hall(std::string_view symbol) {
  const std::string key = Fit_Text(Make_Upper_Case(symbol), 16);
  // Hall symbols are stored in mixed case, as in "P 32 2c (0 0 -1)", so here the row is
  // upper-cased as well as the key. Comparing the key with the stored text directly would miss
  // such rows.
  for (std::size_t i = 0; i < Space_Group_Info_Table.size(); ++i)
    if (Make_Upper_Case(Space_Group_Info_Table[i].Hall_Symbol) == key) return static_cast<int>(i) + 1;
  return 0;
}
// Because group numbers ascend through the table, the first match is also the start of that
// number's run of rows.
int find_number(int number) {
  for (std::size_t i = 0; i < Space_Group_Info_Table.size(); ++i)
    if (Space_Group_Info_Table[i].Group_Number == number) return static_cast<int>(i) + 1;
  return 0;
}

// The table is a global that the lifecycle test releases and alters. Loading before each test
// makes the others independent of the order in which they run.
class SpaceGroupInfo : public ::testing::Test {
 protected:
  void SetUp() override { Load_Space_Group_Info_Table(); }
};

// Uses no fixture, because the test has to control every load and release itself.
TEST(SpaceGroupInfoLifecycle, LoadAllocatesOnceAndRewritesEveryEntry) {
  // An earlier test may have left the table loaded, so the empty state is forced first.
  Remove_Space_Group_Info_Table();
  EXPECT_TRUE(Space_Group_Info_Table.empty());
  Remove_Space_Group_Info_Table();  // nothing to release: no effect
  EXPECT_TRUE(Space_Group_Info_Table.empty());

  Load_Space_Group_Info_Table();
  // A fatal check, since the code below indexes up to 611 without bounds checking.
  ASSERT_EQ(Space_Group_Info_Table.size(), 612u);
  // The pointer identifies the storage block, while the vector below is a separate copy of the
  // values that the edits cannot reach.
  const Space_Group_Info_Entry* storage = Space_Group_Info_Table.data();
  const std::vector<Space_Group_Info_Entry> first = Space_Group_Info_Table;

  // Index 110 is row 111. Spoiling its fields shows that a second load writes the entries again
  // instead of returning early because the table is already filled.
  Space_Group_Info_Table[110].Group_Number = 99;
  Space_Group_Info_Table[110].HM_Symbol = "X";
  Space_Group_Info_Table[110].Asym_Unit_Box[3] = -1;
  Space_Group_Info_Table[110].Setting_Choice = "zz";
  Load_Space_Group_Info_Table();
  EXPECT_EQ(Space_Group_Info_Table.data(), storage);  // the second load kept the storage
  for (int i = 0; i < 612; ++i) {
    SCOPED_TRACE(i + 1);
    const auto& a = first[i];
    const auto& b = Space_Group_Info_Table[i];
    EXPECT_EQ(a.Group_Number, b.Group_Number);
    EXPECT_EQ(a.HM_Symbol, b.HM_Symbol);
    EXPECT_EQ(a.Hall_Symbol, b.Hall_Symbol);
    EXPECT_EQ(a.Laue_Index, b.Laue_Index);
    EXPECT_EQ(a.Point_Group_Index, b.Point_Group_Index);
    EXPECT_EQ(a.Asym_Unit_Box, b.Asym_Unit_Box);
    EXPECT_EQ(a.Setting_Choice, b.Setting_Choice);
  }
  // Comparing two loads shows only that they agree; this literal ties the spoiled row to its real
  // content, three padding blanks included.
  EXPECT_EQ(row(111).HM_Symbol, "P 1 2/C 1   ");

  Remove_Space_Group_Info_Table();
  EXPECT_TRUE(Space_Group_Info_Table.empty());
  Load_Space_Group_Info_Table();
  ASSERT_EQ(Space_Group_Info_Table.size(), 612u);
  EXPECT_EQ(row(612).HM_Symbol, "I A 3 D     ");
}

TEST_F(SpaceGroupInfo, FieldsHaveTheirWidthsAndForms) {
  // Starts at the lowest group number, so the first row passes the ascending check. Equal
  // neighbours are allowed, because one group has several settings.
  int previous = 1;
  std::set<int> numbers;
  for (int r = 1; r <= 612; ++r) {
    SCOPED_TRACE(r);
    const auto& e = row(r);
    EXPECT_EQ(e.HM_Symbol.size(), 12u);
    EXPECT_EQ(e.Hall_Symbol.size(), 16u);
    EXPECT_EQ(e.Setting_Choice.size(), 5u);
    EXPECT_EQ(e.HM_Symbol, Make_Upper_Case(e.HM_Symbol));
    EXPECT_NE(e.HM_Symbol[0], ' ');
    EXPECT_NE(e.Hall_Symbol[0], ' ');
    EXPECT_GE(e.Group_Number, previous);  // ascending group numbers
    previous = e.Group_Number;
    numbers.insert(e.Group_Number);
    EXPECT_GE(e.Laue_Index, 1);
    EXPECT_LE(e.Laue_Index, 14);
    EXPECT_GE(e.Point_Group_Index, 1);
    EXPECT_LE(e.Point_Group_Index, 39);
    // Elements 0 to 2 are the lower bounds and 3 to 5 the upper bounds on the same axes, so each
    // box must have a positive extent along every axis.
    for (int k = 0; k < 3; ++k) EXPECT_LT(e.Asym_Unit_Box[k], e.Asym_Unit_Box[k + 3]);
  }
  // 230 distinct integers with smallest 1 and largest 230 leave no gap, so every space group has
  // at least one row.
  EXPECT_EQ(numbers.size(), 230u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 230);

  // The crystal-family blocks and Laue-class sub-blocks that the identification relies on.
  struct Block {
    int first, last, low, high;
  };
  // The blocks join without gaps in both rows and numbers: rows 1 to 14 hold groups 1 and 2, and
  // row 15 opens group 3. With the ascending order checked above, testing the two ends of a block
  // fixes the range of every row between them.
  const std::vector<Block> blocks = {{1, 14, 1, 2},        {15, 162, 3, 15},     {163, 409, 16, 74},
                                     {410, 426, 75, 88},   {427, 494, 89, 142},  {495, 502, 143, 148},
                                     {503, 526, 149, 167}, {527, 553, 168, 194}, {554, 612, 195, 230}};
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.first);
    EXPECT_EQ(row(b.first).Group_Number, b.low);
    EXPECT_EQ(row(b.last).Group_Number, b.high);
  }

  // The six full-width symbols of each kind fill their fields without a trailing blank.
  int full_hm = 0, full_hall = 0;
  for (const auto& e : Space_Group_Info_Table) {
    // The comparison yields 0 or 1, so the sum counts the symbols whose last character is in use.
    full_hm += e.HM_Symbol.back() != ' ';
    full_hall += e.Hall_Symbol.back() != ' ';
  }
  EXPECT_EQ(full_hm, 6);
  EXPECT_EQ(row(507).Hall_Symbol, "P 32 2c (0 0 -1)");
  EXPECT_EQ(row(540).Hall_Symbol, "P 64 2c (0 0 -1)");
  // Rows 507 and 540 above are therefore the only Hall symbols that use all 16 characters.
  EXPECT_EQ(full_hall, 2);
}

TEST_F(SpaceGroupInfo, FirstMatchSearchesFindTheDocumentedRows) {
  struct Case {
    const char* what;
    int found;
    int expected;
  };
  // The searches run while this list is being built, so the loop below only compares results.
  // Several cases have more than one matching row, and their expected position is the first.
  const std::vector<Case> cases = {
      {"HM P 1 2/C 1", find_hm("P 1 2/C 1"), 111},
      {"HM lower case p 1 2/c 1", find_hm("p 1 2/c 1"), 111},
      {"Hall -P 2yc", find_hall("-P 2yc"), 111},
      {"Hall -P 2 2 3", find_hall("-P 2 2 3"), 559},
      {"Hall C 2 2 -1bc", find_hall("C 2 2 -1bc"), 382},
      {"number 3", find_number(3), 15},
      {"number 5", find_number(5), 23},
      {"number 48", find_number(48), 283},
      {"number 146", find_number(146), 498},
      {"number 201", find_number(201), 561},
      {"HM R 3:R", find_hm("R 3:R"), 499},
      {"Hall P 3*", find_hall("P 3*"), 499},
      {"HM P 42/N B C:1", find_hm("P 42/N B C:1"), 478},
      {"HM P N M 21", find_hm("P N M 21"), 211},
      {"HM P 21 N M", find_hm("P 21 N M"), 213},
      {"HM P M 21 N", find_hm("P M 21 N"), 215},
      {"HM B A M B", find_hm("B A M B"), 375},
      {"HM C 4 2 21", find_hm("C 4 2 21"), 429},
      {"HM C -4 B 2", find_hm("C -4 B 2"), 457},
      {"HM F -4 D 2", find_hm("F -4 D 2"), 463},
      {"HM F 4/M M M", find_hm("F 4/M M M"), 489},
      {"HM P M N B:1", find_hm("P M N B:1"), 349},
      {"HM I C M A:1", find_hm("I C M A:1"), 400},
      {"HM I C M A", find_hm("I C M A"), 401},
      {"HM P 2 (cut to 12, exact)", find_hm("P 2"), 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.found, c.expected);
  }
  // Row 560 repeats the Hall symbol of row 559, so the search for "-P 2 2 3" above must give the
  // spelling with the bar.
  EXPECT_EQ(Trim_Right(row(559).HM_Symbol), "P M -3");
  EXPECT_EQ(Trim_Right(row(560).HM_Symbol), "P M 3");
  EXPECT_EQ(Trim_Right(row(382).HM_Symbol), "C C C A:1");
  // Both rows match "C 2 2 -1bc", which is why row order decides that the Hall search returns 382.
  EXPECT_EQ(row(384).Hall_Symbol, row(382).Hall_Symbol);
  // Group 146 looked up by number alone gives row 498 with setting H; the R setting in row 499 is
  // reached through its own symbols.
  EXPECT_EQ(Trim_Right(row(498).Setting_Choice), "H");
  EXPECT_EQ(Trim_Right(row(499).Setting_Choice), "R");
  EXPECT_EQ(Trim_Right(row(283).HM_Symbol), "P N N N:1");
  EXPECT_EQ(Trim_Right(row(561).HM_Symbol), "P N -3:1");

  // Row 113 repeats row 111 in every field and is never the first match.
  const auto& a = row(111);
  const auto& b = row(113);
  EXPECT_EQ(a.Group_Number, b.Group_Number);
  EXPECT_EQ(a.HM_Symbol, b.HM_Symbol);
  EXPECT_EQ(a.Hall_Symbol, b.Hall_Symbol);
  EXPECT_EQ(a.Laue_Index, b.Laue_Index);
  EXPECT_EQ(a.Point_Group_Index, b.Point_Group_Index);
  EXPECT_EQ(a.Asym_Unit_Box, b.Asym_Unit_Box);
  EXPECT_EQ(a.Setting_Choice, b.Setting_Choice);
  EXPECT_EQ(Trim_Right(a.Setting_Choice), "b1");

  // Exact comparison over 16 characters, case and the double quote included.
  EXPECT_EQ(row(504).Hall_Symbol[5], '"');
  // The symbol has six characters, so ten blanks bring it to the field width of 16.
  EXPECT_EQ(row(504).Hall_Symbol, std::string("P 3 2\"") + std::string(10, ' '));
  EXPECT_NE(row(504).Hall_Symbol, std::string("P 3 2'") + std::string(10, ' '));
  EXPECT_EQ(Trim_Right(row(499).Hall_Symbol), "P 3*");
}

TEST_F(SpaceGroupInfo, BoxesBeyondTheCellSurvive) {
  struct Case {
    int position;
    std::array<int, 6> box;
  };
  // Bounds are signed 24ths of a cell edge and may pass either end of the cell. Row 284 runs from
  // -6 to 6 along y, and row 526 reaches 30 along x. Clamping or wrapping them into 0 to 24 would
  // change the box.
  const std::vector<Case> cases = {{284, {0, -6, 0, 6, 6, 24}},
                                   {526, {6, 6, 6, 30, 30, 18}},
                                   {604, {-3, -3, -6, 9, 0, 0}},
                                   {1, {0, 0, 0, 24, 24, 24}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(row(c.position).Asym_Unit_Box, c.box);
  }
  // The float divisor matters: -6 / 24 in integers would give 0 instead of -0.25.
  EXPECT_FLOAT_EQ(row(284).Asym_Unit_Box[1] / 24.0f, -0.25f);
  EXPECT_FLOAT_EQ(row(526).Asym_Unit_Box[3] / 24.0f, 1.25f);
  EXPECT_FLOAT_EQ(row(604).Asym_Unit_Box[4] / 24.0f, 0.0f);
}

// Seven tabulated boxes were too small or misplaced to hold an asymmetric unit of their group
// (the coverage test below finds cell points without an image in them); the table holds
// boxes that do.
TEST_F(SpaceGroupInfo, CorrectedBoxes) {
  struct Case {
    int position;
    const char* symbol;
    std::array<int, 6> box;
  };
  const std::vector<Case> cases = {{281, "I M 2 A", {0, 0, 0, 6, 12, 24}},   {362, "B M M B:1", {6, 0, 6, 18, 24, 18}},
                                   {400, "I C M A:1", {0, 6, 0, 12, 18, 6}}, {429, "C 4 2 21", {0, 6, 0, 12, 18, 12}},
                                   {458, "P -4 N 2", {0, 0, 0, 12, 24, 6}},  {477, "P 42/M C M", {0, 0, 0, 12, 12, 12}},
                                   {541, "P 63 2 2", {0, 0, 0, 16, 16, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    // Checking the symbol as well shows whether a mismatch comes from shifted rows or from a
    // changed box.
    EXPECT_EQ(Trim_Right(row(c.position).HM_Symbol), c.symbol);
    EXPECT_EQ(row(c.position).Asym_Unit_Box, c.box);
  }
}

TEST_F(SpaceGroupInfo, ShortMonoclinicAndBarlessCubicRowsCopyTheirTwins) {
  // A short monoclinic row ("P 21/C") follows its full symbol ("P 1 21/C 1"); a cubic symbol
  // without the bar follows its twin with "-3". Both share every field but the symbol.
  int short_rows = 0, barless = 0;
  // Starts at 2 because each row is compared with the one before it.
  for (int r = 2; r <= 612; ++r) {
    const auto& e = row(r);
    const auto& p = row(r - 1);
    std::string hm(Trim_Right(e.HM_Symbol)), prev(Trim_Right(p.HM_Symbol));
    bool twin = false;
    // Drops the two unit axes: "P 1 21/C 1" has 10 characters, so substr(4, 4) is "21/C" and the
    // short form is "P 21/C". The length test comes first to keep the later substr calls within
    // the string.
    if (prev.size() > 6 && prev.substr(1, 3) == " 1 " && prev.substr(prev.size() - 2) == " 1" &&
        hm == prev.substr(0, 1) + " " + prev.substr(4, prev.size() - 6))
      twin = true, ++short_rows;
    // The limit of 200 keeps trigonal symbols out, since they can also contain "-3" and be
    // followed by a row without it.
    if (e.Group_Number >= 200 && prev.find("-3") != std::string::npos && hm.find("-3") == std::string::npos)
      twin = true, ++barless;
    if (!twin) continue;
    SCOPED_TRACE(hm);
    EXPECT_EQ(e.Group_Number, p.Group_Number);
    EXPECT_EQ(e.Hall_Symbol, p.Hall_Symbol);
    EXPECT_EQ(e.Laue_Index, p.Laue_Index);
    EXPECT_EQ(e.Point_Group_Index, p.Point_Group_Index);
    EXPECT_EQ(e.Asym_Unit_Box, p.Asym_Unit_Box);
    EXPECT_EQ(e.Setting_Choice, p.Setting_Choice);
  }
  // The counts guard the pattern matching: if it stopped recognising twins, the loop would skip
  // every row and pass without checking anything.
  EXPECT_EQ(short_rows, 38);
  EXPECT_EQ(barless, 17);
}

// Every Hall symbol generates a group of the order its indices and lattice promise, of the
// tabulated number (spglib's identification), whose asymmetric unit fits in the box.
TEST_F(SpaceGroupInfo, HallSymbolsAgreeWithNumbersClassesAndBoxes) {
  // The fixed seed repeats the same points on every run, so a failing row can be reproduced.
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::array<double, 3>> points(60);
  for (auto& p : points) p = {unit(random), unit(random), unit(random)};

  for (int r = 1; r <= 612; ++r) {
    const auto& e = row(r);
    const std::string hm(Trim_Right(e.HM_Symbol));
    SCOPED_TRACE(std::to_string(r) + " " + hm);
    std::vector<sgtest::Op> group;
    // A symbol the parser rejects is reported for its own row, and the remaining rows are still
    // checked.
    try {
      group = sgtest::group_from_hall(std::string(Trim_Right(e.Hall_Symbol)));
    } catch (const std::exception& ex) {
      ADD_FAILURE() << "Hall symbol not parsed: " << ex.what();
      continue;
    }
    // On rhombohedral axes the R cell is primitive, so the letter R counts 1 lattice point instead
    // of 3. For group 146, row 499 ("R 3:R") must give 3 operators and row 498 on hexagonal axes
    // 9.
    const bool rhombohedral_axes = hm.size() > 2 && hm.substr(hm.size() - 2) == ":R";
    const std::map<char, int> lattice_points = {{'P', 1}, {'A', 2}, {'B', 2}, {'C', 2}, {'I', 2}, {'R', 3}, {'F', 4}};
    const int centring = rhombohedral_axes ? 1 : lattice_points.at(hm[0]);
    EXPECT_EQ(static_cast<int>(group.size()), Point_Group_Orders[e.Point_Group_Index - 1] * centring);
    // The product above could hide two errors that cancel, such as 4 x 2 against 8 x 1; counting
    // the pure translations checks the lattice factor by itself.
    EXPECT_EQ(static_cast<int>(sgtest::centrings(group).size()), centring);

    // The polar mm2 settings: the two-fold axis lies along z, y or x as the index says.
    if (e.Point_Group_Index >= 7 && e.Point_Group_Index <= 9) {
      const int axis = 9 - e.Point_Group_Index;  // 7 -> z (2), 8 -> y (1), 9 -> x (0)
      bool found = false;
      for (const auto& op : group) {
        bool is_twofold = true;
        // A two-fold rotation has +1 on the diagonal at its axis and -1 at the other two; along z
        // that is diag(-1, -1, 1). The comparison with spglib below drops the orientation, so it
        // is tested here.
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) is_twofold &= op.rot[i][j] == (i != j ? 0 : (i == axis ? 1 : -1));
        found |= is_twofold;
      }
      EXPECT_TRUE(found) << "two-fold axis along "
                         << "xyz"[axis];
    }

    // The metric passed to spglib must fit the operators. This flag and rhombohedral_axes cannot
    // both be true, and when neither is set the helper uses a cubic cell.
    const bool hexagonal = !rhombohedral_axes && e.Group_Number >= 143 && e.Group_Number <= 194;
    SpglibSpacegroupType type = sgtest::identify(group, hexagonal, rhombohedral_axes);
    EXPECT_EQ(type.number, e.Group_Number);
    // spglib names a point group without its orientation in the cell.
    const std::map<std::string, std::string> unoriented = {{"m2m", "mm2"},  {"2mm", "mm2"}, {"-4m2", "-42m"},
                                                           {"312", "32"},   {"31m", "3m"},  {"-31m", "-3m"},
                                                           {"-62m", "-6m2"}};
    std::string pg = Point_Groups[e.Point_Group_Index - 1];
    if (unoriented.count(pg)) pg = unoriented.at(pg);
    EXPECT_EQ(std::string(type.pointgroup_international), pg);
    // Laue class from the point group: the centrosymmetric supergroup, "R" marking
    // rhombohedral axes and -3m split by its orientation as the point group is.
    const std::map<std::string, std::string> laue_of = {
        {"1", "-1"},       {"-1", "-1"},      {"2", "2/m"},       {"m", "2/m"},       {"2/m", "2/m"},
        {"222", "mmm"},    {"mm2", "mmm"},    {"m2m", "mmm"},     {"2mm", "mmm"},     {"mmm", "mmm"},
        {"4", "4/m"},      {"-4", "4/m"},     {"4/m", "4/m"},     {"422", "4/mmm"},   {"4mm", "4/mmm"},
        {"-42m", "4/mmm"}, {"-4m2", "4/mmm"}, {"4/mmm", "4/mmm"}, {"3", "-3"},        {"-3", "-3"},
        {"32", "-3m1"},    {"3m", "-3m1"},    {"-3m", "-3m1"},    {"312", "-31m"},    {"31m", "-31m"},
        {"-31m", "-31m"},  {"6", "6/m"},      {"-6", "6/m"},      {"6/m", "6/m"},     {"622", "6/mmm"},
        {"6mm", "6/mmm"},  {"-62m", "6/mmm"}, {"-6m2", "6/mmm"},  {"6/mmm", "6/mmm"}, {"23", "m-3"},
        {"m-3", "m-3"},    {"432", "m-3m"},   {"-43m", "m-3m"},   {"m-3m", "m-3m"}};
    // Looked up by the oriented name, not by pg, which has lost its orientation: "312" belongs to
    // "-31m", but its reduced form "32" would give "-3m1".
    std::string laue = laue_of.at(Point_Groups[e.Point_Group_Index - 1]);
    if (rhombohedral_axes) laue = laue == "-3" ? "-3 R" : "-3m R";
    EXPECT_EQ(std::string(Laue_Classes[e.Laue_Index - 1]), laue);

    // Every point of the cell has an image inside the box (closed, in 24ths).
    int outside = 0;
    for (const auto& p : points) {
      bool inside = false;
      for (const auto& op : group) {
        const auto q = sgtest::apply(op, p);
        bool all = true;
        for (int k = 0; k < 3 && all; ++k) {
          const double lo = e.Asym_Unit_Box[k] / 24.0 - 1e-9, hi = e.Asym_Unit_Box[k + 3] / 24.0 + 1e-9;
          // Looks for an integer n with lo <= q + n <= hi, on each axis separately. For row 284
          // along y the bounds are -0.25 and 0.25: q = 0.9 gives ceil(-1.15) = -1 and floor(-0.65)
          // = -1, so n = -1 works; q = 0.5 gives 0 and -1, so no shift does.
          all = std::ceil(lo - q[k]) <= std::floor(hi - q[k]);  // some lattice shift lands inside
        }
        if (all) {
          inside = true;
          break;
        }
      }
      // Misses are summed so that a bad box gives one failure with a count, not one per point.
      outside += !inside;
    }
    EXPECT_EQ(outside, 0) << "points of the cell with no image in the box";
  }
}

// Hall symbols that spglib's settings database also lists name the same group there.
TEST_F(SpaceGroupInfo, HallSymbolsKnownToSpglibHaveTheSameNumber) {
  std::map<std::string, int> spglib_numbers;
  for (int h = 1; h <= 530; ++h) {
    SpglibSpacegroupType t = spg_get_spacegroup_type(h);
    // emplace keeps the first number stored if a Hall symbol comes up again.
    spglib_numbers.emplace(t.hall_symbol, t.number);
  }
  int known = 0;
  for (int r = 1; r <= 612; ++r) {
    const std::string hall(Trim_Right(row(r).Hall_Symbol));
    // The lookup is exact, case included, so the padding blanks have to be trimmed first.
    auto it = spglib_numbers.find(hall);
    if (it == spglib_numbers.end()) continue;
    ++known;
    SCOPED_TRACE(std::to_string(r) + " " + hall);
    EXPECT_EQ(it->second, row(r).Group_Number);
  }
  // Rows without a counterpart are skipped, so this minimum keeps the test from passing when few
  // symbols match. It counts rows, so a Hall symbol shared by several rows counts each time.
  EXPECT_GE(known, 500);
}

}  // namespace
