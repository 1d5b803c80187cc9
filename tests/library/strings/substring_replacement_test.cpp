// Substring replacement: direct mode, piece mode, padding that re-creates a match, long pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/fixed_text.h"
#include "strings/substring_replacement.h"

using namespace quellix::strings;

// Runs Replace_Substring on short texts from a table, then on pieces around the limit of 1024
// characters through a fixture. The call edits the text in place and keeps its length, so expected
// results are padded with blanks or cut to fit. In the piece cases the replacement contains the
// searched text, where a search restarted from the beginning would find its own output again.
TEST(SubstringReplacement, TableOfCases) {
  struct Case {
    const char* what;
    std::string text;  // with its declared length
    std::string searched, replacement, expected;
  };
  // With "ab" replaced by "a", "aabb" becomes "aab", the new search finds "ab" again and gives
  // "aa", padded to "aa  ". In piece mode overlapping matches both count: "aaa" has "aa" at 0 and
  // 1, which gives "aabaab".
  const std::vector<Case> cases = {
      {"direct", "a.b.c   ", ".", "::", "a::b::c "},
      {"direct, no occurrence", "a.b.c   ", "x", "::", "a.b.c   "},
      {"direct keeps the replacement's blanks", "a.b     ", ".", "z   ", "az   b  "},
      {"direct result cut to the length", "aaaa", "a", "bb", "bbbb"},
      {"direct, search restarts at the beginning", "aabb", "ab", "a", "aa  "},
      {"two blanks by one ends", "a  b    c   ", "  ", " ", "a b c       "},
      {"a blank pair in the padding ends too", "ab      ", "  ", " ", "ab      "},
      {"a match re-created by the padding is left", "x--     ", "- ", "-", "x--     "},
      {"removal", "a, b, c ", ", ", "", "abc     "},
      {"pieces drop the blank before an occurrence", "x ab y  ", "ab", "abc", "xabc y  "},
      {"pieces, one character", "a-b     ", "-", "--", "a--b    "},
      {"pieces, overlapping occurrences", "aaa     ", "aa", "aab", "aabaab  "},
      {"pieces, no occurrence", "xyz     ", "a", "ab", "xyz     "},
      {"pieces, result cut to the length", "a-b-c", "-", "--", "a--b-"},
      {"pieces, blank searched text", "a b  ", " ", "_ ", "a_b  "},
      {"empty searched text changes nothing", "abc ", "", "x", "abc "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = c.text;
    // The stale text shows that a call without a warning empties the string.
    std::string warning = "stale";
    Replace_Substring(text, c.searched, c.replacement, warning);
    EXPECT_EQ(text, c.expected);
    EXPECT_EQ(warning, "");
  }
}

class LongPieces : public testing::Test {
 protected:
  static constexpr const char* Warning = " => Warning! ... string too long to be fetch into the splitted_string";
  std::string warning;
  // Takes the text by value, so the caller's copy keeps its size for Fit_Text; the warning of the
  // latest call stays in the fixture.
  std::string Replace(std::string text) {
    Replace_Substring(text, "-", "--", warning);
    return text;
  }
};

TEST_F(LongPieces, PieceBetweenOccurrencesLongerThanTheBufferIsCutWithAWarning) {
  const std::string middle(1100, 'm');
  const std::string text = "a-" + middle + "-z" + std::string(10, ' ');
  const std::string out = Replace(text);
  EXPECT_EQ(warning, Warning);
  // Of the 1100 characters 1024 survive, so the result has 1030 characters of content, padded to
  // the 1114 of the text.
  EXPECT_EQ(out, Fit_Text("a--" + middle.substr(0, 1024) + "--z", text.size()));
}

TEST_F(LongPieces, LongFirstOrLastPieceAlsoWarns) {
  const std::string head(1030, 'h');
  std::string out = Replace(head + "-z  ");
  EXPECT_EQ(warning, Warning);
  EXPECT_EQ(out, Fit_Text(head.substr(0, 1024) + "--z", head.size() + 4));

  out = Replace("a-" + head);
  EXPECT_EQ(warning, Warning);
  EXPECT_EQ(out, Fit_Text("a--" + head.substr(0, 1024), head.size() + 2));
}

TEST_F(LongPieces, PieceThatFitsGivesNoWarningEvenWhenOccurrencesAreFarApart) {
  // Occurrences 1025 characters apart around a piece of 1024 characters: nothing is lost.
  const std::string middle(1024, 'm');
  const std::string text = "a-" + middle + "-z";
  // The full result needs 1030 characters but the text has 1028, so the final "-z" is cut. That
  // cut to the declared length gives no warning; only a piece over 1024 does.
  EXPECT_EQ(Replace(text), Fit_Text("a--" + middle + "--z", text.size()));
  EXPECT_EQ(warning, "");
  // Trailing blanks of the text are padding, not content, however many there are.
  const std::string padded = "a-b" + std::string(2000, ' ');
  EXPECT_EQ(Replace(padded), Fit_Text("a--b", padded.size()));
  EXPECT_EQ(warning, "");
}
