// Listings: asymmetric-unit description per group, the error for an unknown Laue symbol, and the
// reflection table with its limits.
#include "reflections/reflection_listings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "group_fixtures.h"
#include "strings/fixed_text.h"

namespace quellix::reflections {
namespace {

using reftest::Make_Group;

// Runs a writer on a unit connected to a temporary file and returns the records it wrote.
template <class Writer>
std::vector<std::string> Records_Of(Writer&& writer) {
  // The process id keeps test processes running side by side from writing to the same file. Calls
  // within one process share the name and the unit, so they must not be nested.
  const auto path = std::filesystem::temp_directory_path() / ("reflection_listing_" + std::to_string(::getpid()));
  constexpr int unit = 77;
  system::Open_Options options;
  options.status = system::File_Status::Replace;
  // EXPECT rather than ASSERT, because the fatal macros return without a value and cannot stand in
  // a function that returns the records.
  EXPECT_EQ(system::Open_Unit(unit, path.string(), options), 0);
  writer(unit);
  // The unit is closed before the file is read, so records still held in a buffer are not lost
  // from the result.
  system::Close_Unit(unit);
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(path);
  return lines;
}

TEST(ReflectionListings, AsymmetricUnitText) {
  struct Case {
    const char* group;
    const char* setting;  // nullptr: as the group has it
    const char* text;
  };
  // The three P 1 2/m 1 rows have the same operators and differ only in Setting_Choice, so their
  // different texts show that the setting decides the description of a monoclinic group.
  const std::vector<Case> cases = {
      {"F m -3 m", nullptr, "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l"},
      {"P 1 2/m 1", "-c1", "hkl: k >=0, l >=0   h0l: h >=0"},
      {"P 1 2/m 1", "x1", "hkl: k >=0, l >=0   hk0: h >=0"},
      {"P 1 2/m 1", "a1", "hkl: h >=0, l >=0   hk0: k >=0"},
      {"P -1", nullptr, "hkl: l >=0    hk0: h >=0    0k0: k >=0"},
      {"P -3 1 m", nullptr, "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + (c.setting ? c.setting : ""));
    auto spg = Make_Group(c.group);
    if (c.setting) spg.Setting_Choice = c.setting;
    const auto lines = Records_Of([&](int unit) { Write_Asym_Unit_Hkl(spg, unit); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], " => Reciprocal Asymmetric Unit ");
    EXPECT_EQ(lines[1], "    [" + strings::Fit_Text(spg.Laue_Class, 5) + "]  " + strings::Fit_Text(c.text, 110));
    // The record has a fixed length with its trailing blanks: 4 blanks, a 7-character bracket
    // around the 5-character symbol, 2 blanks and 110 characters of text make 123.
    EXPECT_EQ(lines[1].size(), 123u);
  }
  // A literal check that does not go through Fit_Text: the four characters of m-3m are padded to
  // five inside the bracket, and 4 + 7 + 2 + 3 = 16 characters reach the end of "hkl".
  const auto m3m = Records_Of([](int unit) { Write_Asym_Unit_Hkl(Make_Group("F m -3 m"), unit); });
  EXPECT_EQ(m3m[1].substr(0, 16), "    [m-3m ]  hkl");
}

TEST(ReflectionListings, UnnumberedGroups) {
  auto spg = Make_Group("P 4/m m m");
  // With number 0 the text has to come from Laue_Class.
  spg.Group_Number = 0;
  // The error state is shared by the whole program, so a flag left by an earlier test would fail
  // the EXPECT_FALSE below.
  Reset_Reflections_Error();
  auto lines = Records_Of([&](int unit) { Write_Asym_Unit_Hkl(spg, unit); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(strings::Trim_Right(lines[1]), "    [4/mmm]  hkl: h >=0, k >=0, l >=0 and h >=k");
  EXPECT_FALSE(Reflections_Error);
  // For this symbol in an unnumbered group not even the title record is written; the failure shows
  // only in the flag and the message.
  spg.Laue_Class = "-3m1";
  lines = Records_Of([&](int unit) { Write_Asym_Unit_Hkl(spg, unit); });
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(Reflections_Error);
  EXPECT_EQ(Reflections_Error_Message, " SpaceGroup Laue Wrong");
  Reset_Reflections_Error();
}

TEST(ReflectionListings, ReflectionTable) {
  Reflection_List_Type list;
  Init_Reflection_List(list, 5);
  // Init_Reflection_List sets Nref to 5. Lowering it to 3 limits the printed rows and the reported
  // number, while Ref keeps five records.
  list.Nref = 3;
  // The initialiser order is H, Mult, Fo, Fc, SFo, S, Aux, but the table prints S, Fo, SFo, Fc.
  // Delta is Fo - Fc, here 10.5 - 9.25 = 1.25.
  list.Ref[0] = {{1, -2, 3}, 4, 10.5f, 9.25f, 0.5f, 0.125f, {}};
  list.Ref[1] = {{12, 0, -7}, 8, 1.0f, 2.0f, 0.25f, 0.5f, {}};
  list.Ref[2] = {{0, 5, 0}, 2, 0.0f, 0.0f, 0.0f, 0.25f, {}};
  const auto lines = Records_Of([&](int unit) { Write_Reflection_List(list, unit, "nuclear"); });
  // The limits are found for each index on its own: 12, 5 and 3 in the H_max record come from the
  // second, third and first reflection.
  const std::vector<std::string> expected = {
      "",
      "",
      "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)",
      "    ===================================================",
      "",
      "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta",
      "",
      "   1  -2   3    4     0.12500    10.50000     0.50000     9.25000     1.25000",
      "  12   0  -7    8     0.50000     1.00000     0.25000     2.00000    -1.00000",
      "   0   5   0    2     0.25000     0.00000     0.00000     0.00000     0.00000",
      " ",
      " ",
      " => Number of Reflections:      3",
      " => H_max:   12    K_max:    5    L_max:    3",
      " => H_min:    0    K_min:   -2    L_min:   -7",  // the two zeroed records beyond the count
      " ",
  };
  EXPECT_EQ(lines, expected);
  // Another mode: the X-ray title; no mode: without the two empty records.
  const auto xray = Records_Of([&](int unit) { Write_Reflection_List(list, unit, "xray"); });
  EXPECT_EQ(xray[2], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  // The underline follows the title's length: 51 characters for NEUTRONS, 49 for X-RAYS.
  EXPECT_EQ(xray[3], "    " + std::string(49, '='));
  const auto plain = Records_Of([&](int unit) { Write_Reflection_List(list, unit); });
  EXPECT_EQ(plain[0], "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
  EXPECT_EQ(plain.size(), expected.size() - 2);
}

TEST(ReflectionListings, EmptyList) {
  const Reflection_List_Type list;
  const auto lines = Records_Of([&](int unit) { Write_Reflection_List(list, unit); });
  // The 14 records of the table without a mode, less its three reflection rows.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[7], " => Number of Reflections:      0");
  // With no record to take limits from, each four-character field is filled with asterisks instead
  // of a number.
  EXPECT_EQ(lines[8], " => H_max: ****    K_max: ****    L_max: ****");
  EXPECT_EQ(lines[9], " => H_min: ****    K_min: ****    L_min: ****");
}

}  // namespace
}  // namespace quellix::reflections
