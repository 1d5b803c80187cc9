// The trimming rules, case mapping and padding on the edge cases that tell them apart.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"

using namespace quellix::strings;
using namespace std::string_literals;

namespace {

using Rule = std::string_view (*)(std::string_view);

// Pins down which characters each trimming rule removes and from which end, then checks case
// mapping of single characters and the two padding functions. Rules share one signature, so a
// single table can hold function pointers next to inputs and expected results, and one loop runs
// them all. Inputs are kept as std::string because the rules return views into their argument, and
// because the text may hold NUL characters.
struct Rule_Case {
  const char* rule_name;
  Rule rule;
  std::string input;
  std::string expected;
};

// Gives Trim_Right the exact one-argument signature that Rule requires, so it can stand in the
// table with the others.
std::string_view Right_Blanks(std::string_view t) { return Trim_Right(t); }

}  // namespace

TEST(Trimming, EachRuleRemovesOnlyItsCharactersFromItsEnds) {
  // Inputs with a NUL need the s suffix: "a \0"s has three characters, while a plain literal
  // converted to std::string would stop at the NUL. A character outside the rule's set shields
  // what lies behind it, so Trim_Right leaves "a \0"s whole, blank included.
  const std::vector<Rule_Case> cases = {
      // blanks only, right
      {"Trim_Right", Right_Blanks, "", ""},
      {"Trim_Right", Right_Blanks, "   ", ""},
      {"Trim_Right", Right_Blanks, "  a b  ", "  a b"},
      {"Trim_Right", Right_Blanks, "a\t", "a\t"},
      {"Trim_Right", Right_Blanks, "a\r", "a\r"},
      {"Trim_Right", Right_Blanks, "a \0"s, "a \0"s},
      // blanks only, left
      {"Trim_Left", Trim_Left, "", ""},
      {"Trim_Left", Trim_Left, "   ", ""},
      {"Trim_Left", Trim_Left, "  a b  ", "a b  "},
      {"Trim_Left", Trim_Left, "\t a", "\t a"},
      // blanks only, both ends
      {"Trim_Blanks", Trim_Blanks, "", ""},
      {"Trim_Blanks", Trim_Blanks, " ", ""},
      {"Trim_Blanks", Trim_Blanks, "  a b  ", "a b"},
      {"Trim_Blanks", Trim_Blanks, "\ta\r", "\ta\r"},
      {"Trim_Blanks", Trim_Blanks, " \xc3\xa9 ", "\xc3\xa9"},
      {"Trim_Blanks", Trim_Blanks, "\xa0x\xa0", "\xa0x\xa0"},
      // blanks and tabs
      {"Trim_Left_Blanks_Tabs", Trim_Left_Blanks_Tabs, " \t a\t ", "a\t "},
      {"Trim_Left_Blanks_Tabs", Trim_Left_Blanks_Tabs, "\t\t", ""},
      {"Trim_Blanks_Tabs", Trim_Blanks_Tabs, " \t a b\t ", "a b"},
      {"Trim_Blanks_Tabs", Trim_Blanks_Tabs, "\t \t", ""},
      {"Trim_Blanks_Tabs", Trim_Blanks_Tabs, "a\r", "a\r"},
      {"Trim_Blanks_Tabs", Trim_Blanks_Tabs, "\n a", "\n a"},
      // blanks, tabs and CR
      {"Trim_Right_Blanks_Tabs_CR", Trim_Right_Blanks_Tabs_CR, " a \t\r", " a"},
      {"Trim_Right_Blanks_Tabs_CR", Trim_Right_Blanks_Tabs_CR, "\r", ""},
      {"Trim_Right_Blanks_Tabs_CR", Trim_Right_Blanks_Tabs_CR, "a\n", "a\n"},
      {"Trim_Blanks_Tabs_CR", Trim_Blanks_Tabs_CR, "\r\t a \r", "a"},
      {"Trim_Blanks_Tabs_CR", Trim_Blanks_Tabs_CR, " \r ", ""},
      {"Trim_Blanks_Tabs_CR", Trim_Blanks_Tabs_CR, "a\0"s, "a\0"s},
      // blanks, tabs, CR and LF
      {"Trim_Blanks_Tabs_CR_LF", Trim_Blanks_Tabs_CR_LF, "\r\n\t a b \r\n", "a b"},
      {"Trim_Blanks_Tabs_CR_LF", Trim_Blanks_Tabs_CR_LF, "\n\n", ""},
      {"Trim_Blanks_Tabs_CR_LF", Trim_Blanks_Tabs_CR_LF, "\fa\v", "\fa\v"},
      // a line from a file: CR only at the end
      {"Trim_Line", Trim_Line, "  a b \r", "a b"},
      {"Trim_Line", Trim_Line, "\t\r", ""},
      {"Trim_Line", Trim_Line, " \r", ""},
      {"Trim_Line", Trim_Line, "\ra", "\ra"},
      {"Trim_Line", Trim_Line, "", ""},
      // a NUL-padded record: NULs only at the end
      {"Trim_Right_Record", Trim_Right_Record, " a\t \0\0"s, " a"},
      {"Trim_Right_Record", Trim_Right_Record, "a\r\0"s, "a\r"},
      {"Trim_Record", Trim_Record, "\t a b\0 \0"s, "a b"},
      {"Trim_Record", Trim_Record, "\0a"s, "\0a"s},
      {"Trim_Record", Trim_Record, " \t\0"s, ""},
  };
  // Function pointers print no useful name, so rule_name tells which rule failed.
  for (const Rule_Case& c : cases) EXPECT_EQ(c.rule(c.input), c.expected) << c.rule_name << " on \"" << c.input << "\"";
}

TEST(Trimming, GeneralFormsTakeAnySet) {
  EXPECT_EQ(Trim_Right_Of("ab \t\0 \0"s, Blanks_Tabs_NUL), "ab");
  // The NUL goes, but the tab is not in Blanks_NUL and stops the trimming, so the blank before it
  // stays too.
  EXPECT_EQ(Trim_Right_Of("ab \t\0"s, Blanks_NUL), "ab \t");
  EXPECT_EQ(Trim_Right_Of("a\r\n\t ", Blanks_Tabs_CR_LF), "a");
  EXPECT_EQ(Trim_Left_Of("\0\0a"s, Blanks_NUL), "a");
  EXPECT_EQ(Trim_Left_Of("xxx", "x"), "");
  // An empty set removes nothing.
  EXPECT_EQ(Trim_Right_Of("abc", ""), "abc");
}

TEST(Trimming, ResultIsAViewIntoTheArgument) {
  const std::string line = "  H1 ";
  const std::string_view t = Trim_Blanks(line);
  // The pointer lies two characters in, past the two leading blanks, which proves that nothing was
  // copied. The view is valid only as long as line lives and is unchanged.
  EXPECT_EQ(t.data(), line.data() + 2);
  EXPECT_EQ(t.size(), 2u);
  // Evaluated by the compiler, so the rule must stay constexpr or the build stops here.
  static_assert(Trim_Blanks_Tabs("\t x \t") == "x");
}

TEST(Trimming, CaseOfOneCharacterIsAsciiOnly) {
  struct Case {
    char in, upper, lower;
  };
  // The characters "`", "{", "@" and "[" stand directly before and after the two letter ranges and
  // catch a bound that is off by one. The bytes above 127 are negative where char is signed, and
  // must still pass unchanged.
  const std::vector<Case> cases = {
      {'a', 'A', 'a'},    {'z', 'Z', 'z'},          {'A', 'A', 'a'},         {'Z', 'Z', 'z'}, {'0', '0', '0'},
      {'`', '`', '`'},    {'{', '{', '{'},          {'@', '@', '@'},         {'[', '[', '['}, {' ', ' ', ' '},
      {'\0', '\0', '\0'}, {'\xe9', '\xe9', '\xe9'}, {'\xc9', '\xc9', '\xc9'}};
  for (const Case& c : cases) {
    EXPECT_EQ(Upper_Case_Char(c.in), c.upper) << static_cast<int>(c.in);
    EXPECT_EQ(Lower_Case_Char(c.in), c.lower) << static_cast<int>(c.in);
  }
  // In UTF-8 the accented letter takes two bytes, both above 127, so only the plain "t" between
  // them changes.
  EXPECT_EQ(Make_Upper_Case("Fe3+ \xc3\xa9t\xc3\xa9\t"), "FE3+ \xc3\xa9T\xc3\xa9\t");
  EXPECT_EQ(Make_Lower_Case("O2- \xc3\x89T\xc3\x89"), "o2- \xc3\x89t\xc3\x89");
}

TEST(Trimming, PaddingToAtLeastOrExactlyALength) {
  struct Case {
    std::string text;
    std::size_t length;
    std::string at_least, exactly;
  };
  // Pad_Right only adds blanks, so "abcdef" at length 4 stays whole, while Fit_Text cuts it to
  // "abcd". A tab counts as one ordinary character, and length 0 makes Fit_Text return an empty
  // text.
  const std::vector<Case> cases = {{"", 3, "   ", "   "},
                                   {"ab", 4, "ab  ", "ab  "},
                                   {"abcdef", 4, "abcdef", "abcd"},
                                   {"abc", 3, "abc", "abc"},
                                   {"a\t", 0, "a\t", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Pad_Right(c.text, c.length), c.at_least) << c.text;
    EXPECT_EQ(Fit_Text(c.text, c.length), c.exactly) << c.text;
  }
}
