// The decoder's fault report: first line by code, the quoted line and the caret, long lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/findfmt.h"

using namespace quellix::strings;

namespace {

// Sets the code by hand and calls the reporter directly, so the wording is checked without a line
// that provokes each fault. Cursor 0 means no caret line, which is why every case ends with
// exactly two lines.
TEST(FindFMTReport, FirstLineByCode) {
  struct Case {
    int code;
    std::string first;
  };
  // Codes from -2 down print -code - 100 in four columns: -164 gives "  64" and -2 gives " -98".
  // Positive codes above 12 have no wording of their own and print the bare number.
  const std::vector<Case> cases = {
      {-164, " FindFMT: data line FORTRAN read error nber:  64"},
      {-101, " FindFMT: data line FORTRAN read error nber:   1"},
      {-2, " FindFMT: data line FORTRAN read error nber: -98"},
      {1, " FindFMT: empty format descriptor (0 field) !"},
      {2, " FindFMT: data string, read error !"},
      {3, " FindFMT: integer field found real !"},
      {4, " FindFMT: begged dot, sign or 'e' character !"},
      {5, " FindFMT: invalid character in an integer field !"},
      {6, " FindFMT: invalid field in format descriptor !"},
      {7, " FindFMT: invalid character in a numeric field !"},
      {8, " FindFMT: 0 character in current field !"},
      {9, " FindFMT: format string length exceeded !"},
      {10, " FindFMT: separator missing !"},
      {11, " FindFMT: incomplete E or D format !"},
      {12, " FindFMT: incomplete number !"},
      {13, " FMT decode error number:13"},
      {20, " FMT decode error number:20"},
      {100, " FMT decode error number:100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Reset_FindFMT_State();
    FindFMT_Error_Code = c.code;
    Report_FindFMT_Error("1 2", 0);
    EXPECT_EQ(FindFMT_Messages.Count, 2);
    EXPECT_EQ(FindFMT_Messages.Lines[0], c.first);
    EXPECT_EQ(FindFMT_Messages.Lines[1], " '1 2'");
  }
}

TEST(FindFMTReport, CaretAndLineForms) {
  Reset_FindFMT_State();
  // Lines beyond the three the report uses are filled first, to show that it leaves them alone.
  FindFMT_Messages.Lines[3] = "kept 4";
  FindFMT_Messages.Lines[4] = "kept 5";
  FindFMT_Error_Code = 10;
  Report_FindFMT_Error("x", 1);
  ASSERT_EQ(FindFMT_Messages.Count, 3);
  EXPECT_EQ(FindFMT_Messages.Lines[1], " 'x'");
  EXPECT_EQ(FindFMT_Messages.Lines[2], "  ^----");
  EXPECT_EQ(FindFMT_Messages.Lines[3], "kept 4");
  EXPECT_EQ(FindFMT_Messages.Lines[4], "kept 5");

  // No reset comes before this call: the report rewrites the block from its first line, so the
  // count drops from 3 to 2.
  Report_FindFMT_Error("   ", 0);
  EXPECT_EQ(FindFMT_Messages.Count, 2);
  EXPECT_EQ(FindFMT_Messages.Lines[1], " ' '") << "a blank line shows as one blank";

  // Codes 0 and -1 leave the block as it was.
  for (int code : {0, -1}) {
    FindFMT_Error_Code = code;
    Report_FindFMT_Error("other", 3);
    EXPECT_EQ(FindFMT_Messages.Count, 2);
    EXPECT_EQ(FindFMT_Messages.Lines[1], " ' '");
  }

  // 129 characters still fit between apostrophes; 130 go without.
  FindFMT_Error_Code = 7;
  const std::string t129(129, 'q');
  // Trailing blanks do not count towards the length: blank, apostrophe, 129 characters and
  // apostrophe make exactly 132.
  Report_FindFMT_Error(t129 + "   ", 129);
  EXPECT_EQ(FindFMT_Messages.Lines[1], " '" + t129 + "'");
  EXPECT_EQ(FindFMT_Messages.Lines[1].size(), 132u);
  EXPECT_EQ(FindFMT_Messages.Lines[2].find('^'), 130u) << "column 131, under character 129";
  const std::string t130(130, 'q');
  Report_FindFMT_Error(t130, 130);
  EXPECT_EQ(FindFMT_Messages.Lines[1], " " + t130);
  // Without the apostrophe the text starts one column earlier, so character 130 stands at index
  // 130: one blank and 129 dashes precede the caret.
  EXPECT_EQ(FindFMT_Messages.Lines[2], " " + std::string(129, '-') + "^");
  Report_FindFMT_Error(t130, 1);
  EXPECT_EQ(FindFMT_Messages.Lines[2], " ^");
}

TEST(FindFMTReport, LongLineKeepsTheCaretUnderTheFaultyCharacter) {
  // A line of 300 distinct-looking characters; every message line stays within 132.
  std::string text;
  for (int i = 0; i < 300; ++i) text.push_back(static_cast<char>('A' + i % 26));
  // The cursors cover both ends, the surroundings of the 132 limit, and 301, one past the last
  // character, where the caret must stand under a blank.
  for (int cursor : {1, 100, 131, 132, 200, 300, 301}) {
    SCOPED_TRACE(cursor);
    Reset_FindFMT_State();
    FindFMT_Error_Code = 7;
    Report_FindFMT_Error(text, cursor);
    ASSERT_EQ(FindFMT_Messages.Count, 3);
    for (const std::string& m : FindFMT_Messages.Lines) EXPECT_LE(m.size(), FindFMT_Message_Length);
    const std::size_t caret = FindFMT_Messages.Lines[2].find('^');
    ASSERT_NE(caret, std::string::npos);
    EXPECT_EQ(FindFMT_Messages.Lines[2].back(), '^');
    const char expected = cursor <= 300 ? text[cursor - 1] : ' ';
    const std::string& shown = FindFMT_Messages.Lines[1];
    // Compares the character above the caret instead of a fixed column, so the test does not
    // depend on which part of the line is shown. Neighbouring letters differ, so a caret one
    // column out fails: cursor 100 must show text[99], a 'V'.
    EXPECT_EQ(caret < shown.size() ? shown[caret] : ' ', expected);
  }
}

}  // namespace
