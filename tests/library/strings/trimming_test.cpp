// The trimming rules on the edge cases that tell them apart.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/trimming.h"

using namespace quellix::strings;
using namespace std::string_literals;

namespace {

using Rule = std::string_view (*)(std::string_view);

struct Rule_Case {
  const char* rule_name;
  Rule rule;
  std::string input;
  std::string expected;
};

std::string_view Right_Blanks(std::string_view t) { return Trim_Right(t); }

}  // namespace

TEST(Trimming, EachRuleRemovesOnlyItsCharactersFromItsEnds) {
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
  };
  for (const Rule_Case& c : cases)
    EXPECT_EQ(c.rule(c.input), c.expected) << c.rule_name << " on \"" << c.input << "\"";
}

TEST(Trimming, GeneralFormsTakeAnySet) {
  EXPECT_EQ(Trim_Right_Of("ab \t\0 \0"s, Blanks_Tabs_NUL), "ab");
  EXPECT_EQ(Trim_Right_Of("ab \t\0"s, Blanks_NUL), "ab \t");
  EXPECT_EQ(Trim_Right_Of("a\r\n\t ", Blanks_Tabs_CR_LF), "a");
  EXPECT_EQ(Trim_Left_Of("\0\0a"s, Blanks_NUL), "a");
  EXPECT_EQ(Trim_Left_Of("xxx", "x"), "");
  EXPECT_EQ(Trim_Right_Of("abc", ""), "abc");
}

TEST(Trimming, ResultIsAViewIntoTheArgument) {
  const std::string line = "  H1 ";
  const std::string_view t = Trim_Blanks(line);
  EXPECT_EQ(t.data(), line.data() + 2);
  EXPECT_EQ(t.size(), 2u);
  static_assert(Trim_Blanks_Tabs("\t x \t") == "x");
}
