// Case conversion, blank removal, text sets, occurrences, path parts and free units.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "strings/string_utilities.h"
#include "system/units.h"

using namespace quellix::strings;

// Checks the string helpers on literal inputs and compares whole results, so padding and cut
// lengths count as part of the expected behaviour. Two tests touch state that outlives a call: one
// fills and then empties the table of logical units, the other sets and resets String_Error_Flag
// and String_Error_Message. Both end with that state cleared for whatever runs after them in the
// same process.
TEST(StringUtilities, CaseConversionTouchesOnlyAsciiLetters) {
  EXPECT_EQ(Make_Upper_Case("abc-x1"), "ABC-X1");
  EXPECT_EQ(Make_Lower_Case("ABC-X1 "), "abc-x1 ");
  EXPECT_EQ(Make_Upper_Case("\xe9t\xe9"), "\xe9T\xe9") << "bytes above 127 pass unchanged";
  EXPECT_EQ(Make_Upper_Case(""), "");
  std::string s = "Fe2+ ION";
  Change_To_Lower_Case(s);
  EXPECT_EQ(s, "fe2+ ion");
  Change_To_Upper_Case(s);
  EXPECT_EQ(s, "FE2+ ION");
}

TEST(StringUtilities, EqualIgnoringCaseFoldsOnlyAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  // The pairs "[" with "{" and "@" with "`" differ only in bit 0x20, as "A" and "a" do, so a fold
  // that masks that bit without checking for a letter would wrongly call them equal. A trailing
  // blank counts as a difference.
  const Case cases[] = {
      {"P 21/c", "p 21/C", true},
      {"Fm-3m", "FM-3M", true},
      {"", "", true},
      {"P 1", "P 1 ", false},
      {"P 1", "P 2", false},
      {"\xe9", "\xc9", false},
      {"\xe9\x61", "\xe9\x41", true},  // a byte above 127, then a or A
      {"[", "{", false},
      {"@", "`", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Equal_Ignoring_Case(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
    EXPECT_EQ(Equal_Ignoring_Case(c.b, c.a), c.equal) << "symmetric";
  }
}

TEST(StringUtilities, RemoveBlanksKeepsTrimmedLengthAndTabs) {
  // The 7-character input gives 5 characters: the two letters closed up, then three blanks.
  // Callers get a padded text, not the bare "ab".
  EXPECT_EQ(Remove_Blanks("  a b  "), "ab   ");
  EXPECT_EQ(Remove_Blanks("a\tb"), "a\tb");
  EXPECT_EQ(Remove_Blanks("   "), "");
}

TEST(StringUtilities, EqualStringSets) {
  struct Case {
    std::vector<std::string> a;
    int na;
    std::vector<std::string> b;
    int nb;
    bool expected;
  };
  // The relation is not symmetric: {"x", "x"} matches {"x", "y"} because each element on the left
  // is found on the right, while the swapped pair fails on "y".
  const std::vector<Case> cases = {
      {{}, 0, {}, 0, true},
      {{"x", "y"}, 2, {"x", "y", "z"}, 3, false},
      {{"x", "x"}, 2, {"x", "y"}, 2, true},
      {{"x", "y"}, 2, {"x", "x"}, 2, false},
      {{"ab ", "cd "}, 2, {"cd  ", "ab  "}, 2, false},  // declared lengths 3 and 4
      {{"ab ", "cd "}, 2, {"cd ", "ab "}, 2, true},
      {{"x"}, 3, {"x"}, 3, false},  // counts beyond the lists
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.a) + " / " + testing::PrintToString(c.b));
    EXPECT_EQ(Equal_String_Sets(c.a, c.na, c.b, c.nb), c.expected);
  }
}

TEST(StringUtilities, OccurrencesAndTextAroundTheLastOne) {
  EXPECT_EQ(Count_Occurrences("ababab", "ab"), 3);
  // Matches do not overlap: "aa" is counted at 0 and 2, not at 1.
  EXPECT_EQ(Count_Occurrences("aaaa", "aa"), 2);
  EXPECT_EQ(Count_Occurrences("aaa", "aa"), 1);
  EXPECT_EQ(Count_Occurrences("abc", "z"), 0);
  EXPECT_EQ(Count_Occurrences("abc", "   "), 0) << "a blank part ends at once";
  // With a match the result is padded to the length of the text, here 3 characters plus 2 blanks.
  // Without one, the next case gives the text without its trailing blanks.
  EXPECT_EQ(Get_Text_Before_Last("a.b.c", "."), "a.b  ");
  EXPECT_EQ(Get_Text_Before_Last("a.b.c   ", "x"), "a.b.c");
  EXPECT_EQ(Get_Text_After_Last("dir\\sub\\f.dat", "\\"), "f.dat");
  EXPECT_EQ(Get_Text_After_Last("a-->b", "->"), ">b") << "what follows the first character of the part";
  EXPECT_EQ(Get_Text_After_Last("abc", "x"), "abc");
}

TEST(StringUtilities, PathParts) {
  EXPECT_EQ(Get_Directory_Part("C:\\work\\a.pcr"), "C:\\work");
  // Without a separator the whole text comes back; an empty result means the separator was the
  // first character.
  EXPECT_EQ(Get_Directory_Part("a.pcr"), "a.pcr");
  EXPECT_EQ(Get_Directory_Part("\\a"), "");
  EXPECT_EQ(Get_Directory_Part("/home/u/a.pcr"), "/home/u");
  EXPECT_EQ(Get_File_Extension("data.tar.gz"), ".gz");
  EXPECT_EQ(Get_File_Extension("data.tar.gz", false), "gz");
  EXPECT_EQ(Get_File_Extension("README"), "");
  EXPECT_EQ(Get_File_Extension("a.pcr  "), ".pcr  ") << "the tail after the extension comes with it";
}

TEST(StringUtilities, FreeLogicalUnitSkipsConnectedOnesAndStopsAt499) {
  namespace qs = quellix::system;
  const std::string dev_null = "/dev/null";
  int unit = 0;
  Get_Free_Logical_Unit(unit);
  EXPECT_EQ(unit, 1);
  ASSERT_EQ(qs::Open_Unit(1, dev_null, {qs::File_Status::Old, qs::File_Action::Read}), 0);
  Get_Free_Logical_Unit(unit);
  EXPECT_EQ(unit, 2);
  for (int u = 2; u <= 499; ++u) {
    // Unit 1 is already open, and units found connected are left as they are, so after the loop 1
    // to 499 are all taken.
    if (qs::Is_Unit_Connected(u)) continue;
    ASSERT_EQ(qs::Open_Unit(u, dev_null, {qs::File_Status::Old, qs::File_Action::Read}), 0);
  }
  Get_Free_Logical_Unit(unit);
  EXPECT_EQ(unit, -1) << "unit 500 is never offered";
  qs::Close_All_Units();
  Get_Free_Logical_Unit(unit);
  EXPECT_EQ(unit, 1);
}

TEST(StringUtilities, ErrorStateResets) {
  Set_String_Error(std::string(200, 'e'));
  EXPECT_TRUE(String_Error_Flag);
  EXPECT_EQ(String_Error_Message.size(), 150u);
  Reset_String_Error();
  EXPECT_FALSE(String_Error_Flag);
  EXPECT_TRUE(String_Error_Message.empty());
}
