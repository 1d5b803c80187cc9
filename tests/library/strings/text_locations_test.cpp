// Locating separators outside quoted stretches, and substrings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/text_locations.h"

using namespace quellix::strings;

TEST(TextLocations, SeparatorsOutsideQuotedStretches) {
  struct Case {
    std::string text;
    char separator;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"a,b,c", ',', {1, 3}},
      {"x,\"a,b\",y", ',', {1, 7}},  // the comma between the quotes is hidden
      {"a  b    ", ' ', {1, 2}},     // each inner blank counts, trailing blanks never
      {"a,\"b,c", ',', {1}},         // a quote never closed runs to the end
      {"\"\",a", ',', {2}},          // an empty quoted stretch
      {",,", ',', {0, 1}},
      {"    ", ',', {}},
      {"", ',', {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "' sep '" + std::string(1, c.separator) + "'");
    std::vector<int> positions = {99, 99, 99, 99, 99, 99, 99};  // stale contents are dropped
    int count = -1;
    Locate_Separators(c.text, c.separator, positions, count);
    EXPECT_EQ(positions, c.expected);
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
  }
}

TEST(TextLocations, SeparatorsBeyondAFewPlacesAreAllReturned) {
  std::vector<int> positions(5);
  int count = 0;
  Locate_Separators("a,b,c,d,e,f,g,h", ',', positions, count);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(positions, (std::vector<int>{1, 3, 5, 7, 9, 11, 13}));
}

TEST(TextLocations, SubstringsOverlappingAndTrimmed) {
  struct Case {
    std::string text, pattern;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"abcabc", "bc", {1, 4}},   {"aaa", "aa", {0, 1}},
      {"abcabc", "bc  ", {1, 4}},                               // the pattern's trailing blanks are not sought
      {"ab cd   ", "d ", {4}},                                  // nor the text's trailing blanks
      {"abc", "abcd", {}},        {"abc  ", "   ", {0, 1, 2}},  // a blank pattern stands everywhere in the trimmed text
      {"   ", "a", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.text + "' / '" + c.pattern + "'");
    std::vector<int> positions;
    int count = -1;
    Locate_Substring(c.text, c.pattern, positions, count);
    EXPECT_EQ(positions, c.expected);
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
  }
}
