// The free-format line decoder: lines against patterns, the format texts built, faults,
// messages with their caret, and the file cases (comments, line numbers, end of file, echo).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "strings/findfmt.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

using namespace quellix::strings;
namespace sys = quellix::system;

namespace {

// Length of the caller's line buffer; the decoder must keep it, so lines are compared after
// padding to this size.
constexpr std::size_t Line_Length = 132;
constexpr std::size_t Format_Length = 60;

// The caret line that points at column p of a short line (p >= 1).
std::string Caret_Line(int p) {
  // The quoted line opens with a blank and an apostrophe, so column p stands at index p + 1: p = 3
  // gives " ---^". Column 1 has its own form, with the dashes after the caret.
  if (p == 1) return "  ^----";
  return " " + std::string(p, '-') + "^";
}

// Joins the lines in use. The brackets make leading and trailing blanks visible in failure output,
// and the text also serves as a comparable copy of the block.
std::string Lines_Of_Block() {
  std::string all;
  for (int i = 0; i < FindFMT_Messages.Count; ++i) all += "[" + FindFMT_Messages.Lines[i] + "]\n";
  return all;
}

// The error code, line number and message block are globals shared by all tests, so the fixture
// puts them in a known state before each one. Decode passes unit 0 and keeps the buffer in a
// member, which lets a test inspect what the decoder did to the line as well as the format it
// returned.
class FindFMTTest : public testing::Test {
 protected:
  void SetUp() override {
    // Cleared separately because the reset leaves the error code as it is.
    FindFMT_Error_Code = 0;
    Reset_FindFMT_State();
  }
  // Runs even when an ASSERT ends a test early, so no unit stays connected for the next test.
  void TearDown() override { sys::Close_All_Units(); }

  // Decodes a caller's line (unit 0) held in a buffer of Line_Length characters.
  std::string Decode(const std::string& text, const std::string& pattern, std::size_t format_length = Format_Length) {
    line = Fit_Text(text, Line_Length);
    // Filled with 'x' so that any column the decoder fails to overwrite shows up in the comparison
    // with a blank-padded text.
    std::string format(format_length, 'x');
    FindFMT(0, line, pattern, format);
    EXPECT_EQ(line.size(), Line_Length);
    EXPECT_EQ(format.size(), format_length);
    return format;
  }

  std::string line;
};

TEST_F(FindFMTTest, LinesAgainstPatterns) {
  struct Case {
    std::string line;
    std::string pattern;
    std::string format;  // the format built, when the line is accepted
    int code;
    int caret;  // column under the caret for a fault (0: no caret line)
  };
  // A number's width includes the blanks before it: 103 blanks and two digits make i105, a width
  // of three digits.
  const std::string wide_gap = "1" + std::string(103, ' ') + "12";
  // In the first case i2 takes "12", f4.0 takes " 3.5", tr2 skips two blanks, a2 takes "Fe" and i3
  // takes "  7": 2 + 4 + 2 + 2 + 3 = 13, the length of the line. Number fields past the end of the
  // line still get width 1, as "5" with "iif" shows.
  const std::vector<Case> cases = {
      // Accepted lines: the format tiles the line field by field.
      {"12 3.5  Fe  7", "if2i", "(i2,f4.0,tr2,a2,i3)", 0, 0},
      {"12 3.5  Fe  7", "IF2I", "(i2,f4.0,tr2,a2,i3)", 0, 0},
      {"5", "iif", "(i1,i1,f1.0)", 0, 0},
      {"7", "i3f", "(i1,tr1,a3,f1.0)", 0, 0},
      {"1 2 3", "ii", "(i1,i2)", 0, 0},
      {"12-3", "ii", "(i2,i2)", 0, 0},
      {"1.5E-3", "f", "(f6.0)", 0, 0},
      {"-1.5d+03 .5", "ff", "(f8.0,f3.0)", 0, 0},
      {"1.5-3", "ff", "(f3.0,f2.0)", 0, 0},
      {"1E5-3", "ff", "(f3.0,f2.0)", 0, 0},
      {"+5 -6", "ii", "(i2,i3)", 0, 0},
      {"1 \t2", "iii", "(i1,i1,i2)", 0, 0},
      {"1\t\t2", "iii", "(i1,i1,i2)", 0, 0},
      {"  7", "i", "(i3)", 0, 0},
      {"", "4", "(a4)", 0, 0},
      {"", "4if", "(a4,i1,f1.0)", 0, 0},
      {wide_gap, "ii", "(i1,i105)", 0, 0},
      {"Fe 1", "Ai", "(a2,i2)", 0, 0},
      {"Fe", "2ii", "(a2,i1,i1)", 0, 0},
      {"5 Fe", "i2", "(i1,tr1,a2)", 0, 0},
      {"5\tFe", "i2", "(i1,tr1,a2)", 0, 0},
      {"1   ABCDEFGHIJKLMN x", "ie", "(i1,tr3,a14)", 0, 0},
      {"1 2", "i9", "(i1,tr1,a1)", 0, 0},
      // Faults, with the column the caret points at.
      {"12.5", "i", "", 3, 3},
      {".5", "i", "", 3, 1},
      {"1..5", "f", "", 4, 3},
      {"1EE5", "f", "", 4, 3},
      {"1E+-5", "f", "", 4, 4},
      {"1E5", "i", "", 5, 2},
      {"E5", "f", "", 11, 1},
      {"1-E5", "ff", "", 11, 3},
      {"1E-E5", "f", "", 11, 4},
      {"abc", "i", "", 7, 1},
      {"1,2", "ii", "", 7, 2},
      {"5x", "i", "", 7, 2},
      {"+ 5", "i", "", 12, 2},
      {"1E+ 5", "f", "", 12, 4},
      {"-\t5", "i", "", 12, 2},
      {"1 2", "ix", "", 6, 1},
      {"1 2", "i i", "", 6, 1},
      {"1 2", "0", "", 6, 0},
      {"7", "ix", "", 6, 2},
      {"", "i", "", 8, 1},
      {"15\t\tFe", "i2", "", 8, 3},
      {"ABCDEF 5", "4i", "", 10, 5},
      {"ABCDEF", "44", "", 10, 5},
      {"Fe1", "2i", "", 10, 3},
      {"1 2", "", "", 1, 0},
      {"1 2", "   ", "", 1, 0},
      // Lines whose format would not read: signs and exponents without their digits.
      {"+-5", "i", "", 4, 2},
      {"1+-5", "ff", "", 4, 3},
      {"5 -", "ii", "", 12, 4},
      {"1E", "f", "", 11, 2},
      {"1e 2", "ff", "", 11, 2},
      {"1E5E3", "f", "", 4, 4},
      {"1Ee3", "f", "", 4, 3},
      {"1E5.3", "f", "", 4, 4},
      // Reals beyond single precision would be read as infinite.
      {"3.4E38", "f", "(f6.0)", 0, 0},
      {"1.5E39", "f", "", 7, 6},
      {"2 -1D40", "if", "", 7, 7},
      {"-1E39 2", "fi", "", 7, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "' pattern '" + c.pattern + "'");
    Reset_FindFMT_State();
    const std::string format = Decode(c.line, c.pattern);
    EXPECT_EQ(FindFMT_Error_Code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(format, Fit_Text(c.format, Format_Length));
      // Accepting a line writes nothing to the block, so it is still empty from the reset.
      EXPECT_EQ(FindFMT_Messages.Count, 0);
      continue;
    }
    // A fault leaves its text, the quoted line, a caret line if the cursor is above 0, and the
    // input line number. The count is asserted first because the checks below index by it.
    ASSERT_EQ(FindFMT_Messages.Count, c.caret > 0 ? 4 : 3) << Lines_Of_Block();
    if (c.caret > 0) {
      EXPECT_EQ(FindFMT_Messages.Lines[2], Caret_Line(c.caret)) << Lines_Of_Block();
    }
    EXPECT_EQ(FindFMT_Messages.Lines[FindFMT_Messages.Count - 1], " => Please check your input file at line:      1 !");
  }
}

TEST_F(FindFMTTest, TabOpeningANumberFieldBecomesABlank) {
  // The TAB lies inside the i2 field, so it is replaced in the caller's own buffer, where the
  // format will later read it.
  EXPECT_EQ(Decode("1\t2", "ii"), Fit_Text("(i1,i2)", Format_Length));
  EXPECT_EQ(line, Fit_Text("1 2", Line_Length));
  // The middle field is empty and takes one column, (i1,i1,i2); both TABs fall inside number
  // fields and both become blanks.
  Decode("1\t\t2", "iii");
  EXPECT_EQ(line, Fit_Text("1  2", Line_Length));
  // A TAB that separates a text field stays: the descriptor skips it.
  Decode("5\tFe", "i2");
  EXPECT_EQ(line, Fit_Text("5\tFe", Line_Length));
}

TEST_F(FindFMTTest, FormatTextLengthLimitsTheDescriptors) {
  struct Case {
    std::string line;
    std::string pattern;
    std::size_t length;
    int code;
  };
  // "(i1,i2,i2)" has 10 characters and "(i1,tr1,a2)" has 11, so each is tried at its exact length
  // and one below. Length 1 has room for the parenthesis alone, and length 0 not even for that.
  const std::vector<Case> cases = {
      {"1 2 3", "iii", 6, 9},  {"1 2 3", "iii", 9, 9},  // the closing ")" takes the place of a "," that must fit first
      {"1 2 3", "iii", 10, 0}, {"1 Fe", "i2", 10, 9},  {"1 Fe", "i2", 11, 0}, {"1", "i", 1, 9}, {"1", "i", 0, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " / " + c.pattern + " / " + std::to_string(c.length));
    const std::string format = Decode(c.line, c.pattern, c.length);
    EXPECT_EQ(FindFMT_Error_Code, c.code);
    if (c.code == 9) {
      EXPECT_EQ(FindFMT_Messages.Lines[0], " FindFMT: format string length exceeded !");
    } else {
      EXPECT_EQ(format.back(), ')');
    }
  }
  EXPECT_EQ(Trim_Right(Decode("1 2 3", "iii", 10)), "(i1,i2,i2)");
  // "tr1,a" goes in whole or not at all.
  EXPECT_EQ(Decode("1 Fe", "i2", 8), "(i1,    ");
  // After "(i1," four of the eight columns remain, one fewer than "tr1,a" needs, so they stay
  // blank.
  EXPECT_EQ(FindFMT_Error_Code, 9);
}

TEST_F(FindFMTTest, MessageBlockOfAFault) {
  Reset_FindFMT_State(6);
  Decode("12.5", "i");
  EXPECT_EQ(FindFMT_Error_Code, 3);
  ASSERT_EQ(FindFMT_Messages.Count, 4);
  EXPECT_EQ(FindFMT_Messages.Lines[0], " FindFMT: integer field found real !");
  EXPECT_EQ(FindFMT_Messages.Lines[1], " '12.5'");
  EXPECT_EQ(FindFMT_Messages.Lines[2], " ---^");
  EXPECT_EQ(FindFMT_Messages.Lines[3], " => Please check your input file at line:      7 !");

  // A blank pattern: the message and the quoted line, then the line number.
  Reset_FindFMT_State();
  // A line passed in by the caller keeps its leading blanks, whereas lines read from a unit are
  // left-adjusted. The fault lies in the pattern, so the cursor is 0 and no caret line appears.
  Decode("  a b", " ");
  EXPECT_EQ(FindFMT_Error_Code, 1);
  ASSERT_EQ(FindFMT_Messages.Count, 3);
  EXPECT_EQ(FindFMT_Messages.Lines[0], " FindFMT: empty format descriptor (0 field) !");
  EXPECT_EQ(FindFMT_Messages.Lines[1], " '  a b'");
  EXPECT_EQ(FindFMT_Messages.Lines[2], " => Please check your input file at line:      1 !");

  Reset_FindFMT_State();
  Decode("ABCDEF 5", "4i");
  ASSERT_EQ(FindFMT_Messages.Count, 4);
  EXPECT_EQ(FindFMT_Messages.Lines[0], " FindFMT: separator missing !");
  EXPECT_EQ(FindFMT_Messages.Lines[1], " 'ABCDEF 5'");
  EXPECT_EQ(FindFMT_Messages.Lines[2], " -----^");
  // Column 5 of the text stands at index 6 here, after the blank and the apostrophe.
  EXPECT_EQ(FindFMT_Messages.Lines[1][6], 'E') << "the caret stands under the E";

  // The next call starts afresh: code cleared, block left for the caller until a new fault.
  Decode("12 5", "ii");
  EXPECT_EQ(FindFMT_Error_Code, 0);
  EXPECT_EQ(FindFMT_Line_Number, 2);
  // These four lines belong to the previous fault, so a caller has to judge success by the error
  // code and not by the message count.
  EXPECT_EQ(FindFMT_Messages.Count, 4);
}

TEST_F(FindFMTTest, ResetAndAddLines) {
  FindFMT_Error_Code = 100;
  FindFMT_Messages.Count = 2;
  FindFMT_Messages.Lines[1] = "x";
  Reset_FindFMT_State(12);
  EXPECT_EQ(FindFMT_Error_Code, 100) << "the code is the caller's to clear";
  EXPECT_EQ(FindFMT_Line_Number, 12);
  EXPECT_EQ(FindFMT_Messages.Count, 0);
  for (const std::string& text : FindFMT_Messages.Lines) EXPECT_EQ(text, "");
  // Adds to the counter, 12 + 3 = 15, while a reset replaces it.
  Add_FindFMT_Lines(3);
  EXPECT_EQ(FindFMT_Line_Number, 15);
  Reset_FindFMT_State();
  EXPECT_EQ(FindFMT_Line_Number, 0);
}

TEST(FindFMTParts, FieldKindsOfPatternLetters) {
  struct Case {
    char letter;
    int kind;
  };
  // Number fields have negative kinds. A text field's kind is 48 plus its width, with letters
  // carrying on after '9': 'A' is 58 for 10 characters and 'E' is 62 for 14. Lower case is refused
  // here although whole patterns accept it, so letters must be in upper case before this step.
  const std::vector<Case> cases = {{'I', -1}, {'F', -2}, {'1', 49}, {'9', 57}, {'A', 58},
                                   {'E', 62}, {'0', 0},  {'G', 0},  {'i', 0},  {' ', 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter));
    FindFMT_Error_Code = 0;
    // 99 is no valid kind, so a call that leaves the argument unset is noticed.
    int kind = 99, cursor = 0;
    Get_Field_Kind(kind, std::string(1, c.letter), cursor, 1);
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(FindFMT_Error_Code, c.kind == 0 ? 6 : 0);
  }
  FindFMT_Error_Code = 0;
  int kind = 99, cursor = 1;
  // The cursor already stands on the last of n = 1 letters. Running off the pattern is its normal
  // end, so kind 0 comes without a fault; callers need the error code to tell this from a bad
  // letter.
  Get_Field_Kind(kind, "IF", cursor, 1);
  EXPECT_EQ(kind, 0) << "past n the kind is 0";
  EXPECT_EQ(FindFMT_Error_Code, 0);
}

TEST(FindFMTParts, AppendedDescriptors) {
  struct Case {
    int kind;
    int width;
    std::string text;
  };
  // For number kinds the second value is the whole field width. For text kinds it is the number of
  // columns to skip, written as tr and left out when 0: kind 49 with 9 gives "tr9,a1".
  const std::vector<Case> cases = {
      {-1, 7, "(i7,"},  {-2, 105, "(f105.0,"}, {-1, 1000, "(i1000,"},  {50, 0, "(a2,"},
      {62, 0, "(a14,"}, {49, 9, "(tr9,a1,"},   {61, 10, "(tr10,a13,"}, {52, 120, "(tr120,a4,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FindFMT_Error_Code = 0;
    // The cursor counts the characters written so far, so it starts at 1, on the opening
    // parenthesis.
    std::string format = Fit_Text("(", 20);
    int cursor = 1;
    Append_Format_Field(c.kind, c.width, cursor, format);
    EXPECT_EQ(FindFMT_Error_Code, 0);
    EXPECT_EQ(format, Fit_Text(c.text, 20));
    EXPECT_EQ(cursor, static_cast<int>(c.text.size())) << "the cursor stays on the comma";
  }
  // A full text: fault 9 with the cursor on the column that did not fit.
  FindFMT_Error_Code = 0;
  // All four columns are taken, so the first character of the next descriptor would need column 5,
  // and the cursor reports that column.
  std::string format = "(i1,";
  int cursor = 4;
  Append_Format_Field(-1, 3, cursor, format);
  EXPECT_EQ(FindFMT_Error_Code, 9);
  EXPECT_EQ(cursor, 5);
}

TEST(FindFMTParts, ScannersReportWidthBlanksAndCursor) {
  FindFMT_Error_Code = 0;
  std::string line = "12   -3.5e2 Fe";
  int cursor = 2, width = 0;
  // The cursor enters on the last column consumed, 2, and leaves on the last one of the number,
  // 11. The width of 9 is three blanks plus the six characters of "-3.5e2".
  Scan_Number_Field(-2, line, Len_Trim(line), cursor, width);
  EXPECT_EQ(FindFMT_Error_Code, 0);
  EXPECT_EQ(width, 9);
  EXPECT_EQ(cursor, 11);
  // Asks for up to 5 characters; the line holds two, so the kind comes back reduced to 48 + 2 and
  // the format built from it fits the text. The scan continues from the cursor left by the number.
  int kind = 48 + 5, blanks = 0;
  Scan_Character_Field(kind, line, Len_Trim(line), cursor, blanks);
  EXPECT_EQ(FindFMT_Error_Code, 0);
  EXPECT_EQ(kind, 48 + 2);
  EXPECT_EQ(blanks, 1);
  EXPECT_EQ(cursor, 14);
}

// --- Lines read from files -----------------------------------------------------------------

class FindFMTFileTest : public FindFMTTest {
 protected:
  void SetUp() override {
    FindFMTTest::SetUp();
    // The process number and test name keep the directories of tests running at the same time
    // apart.
    dir = std::filesystem::temp_directory_path() / ("findfmt_test_" + std::to_string(::getpid()) + "_" +
                                                    testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override {
    // Units are closed first, so no file is still connected when its directory is removed.
    FindFMTTest::TearDown();
    std::filesystem::remove_all(dir);
  }

  int Open_Input(const std::string& name, const std::string& contents, int unit = 15) {
    const std::filesystem::path path = dir / name;
    // Binary mode writes the bytes as given, so a test can supply its own "\r\n". The temporary
    // stream closes at the end of the statement, before the unit is opened.
    std::ofstream(path, std::ios::binary) << contents;
    sys::Open_Options options;
    options.status = sys::File_Status::Old;
    options.action = sys::File_Action::Read;
    EXPECT_EQ(sys::Open_Unit(unit, path.string(), options), 0);
    return unit;
  }

  // One call on the unit, with buffers of the caller's lengths.
  std::string Next(int unit, const std::string& pattern, int echo_unit = 0) {
    // Filled with '?' so that leftovers of the buffer would show if the record were not padded to
    // its full length.
    line.assign(Line_Length, '?');
    std::string format(Format_Length, ' ');
    FindFMT(unit, line, pattern, format, echo_unit);
    return std::string(Trim_Right(format));
  }

  std::filesystem::path dir;
};

TEST_F(FindFMTFileTest, CommentsAndBlankLinesAreSkippedAndCounted) {
  const int unit = Open_Input("a.dat", "! comment\n\n# note\n1 2\n");
  EXPECT_EQ(Next(unit, "ii"), "(i1,i2)");
  EXPECT_EQ(FindFMT_Error_Code, 0);
  // The two comments and the blank line count too, so the number matches the position in the file.
  EXPECT_EQ(FindFMT_Line_Number, 4);
  EXPECT_EQ(line, Fit_Text("1 2", Line_Length));
}

TEST_F(FindFMTFileTest, LinesAreLeftAdjustedAndNumberedAcrossCalls) {
  const int unit = Open_Input("b.dat", "   3  4\r\n    ! indented comment\n\t\n  Fe 0.25\nabc\n");
  Reset_FindFMT_State(10);
  EXPECT_EQ(Next(unit, "ii"), "(i1,i3)");
  // The carriage return is gone as well as the leading blanks, since the comparison covers the
  // whole buffer.
  EXPECT_EQ(line, Fit_Text("3  4", Line_Length));
  EXPECT_EQ(FindFMT_Line_Number, 11);
  // A line holding only a TAB is not blank: it fails as an empty number field.
  Next(unit, "f");
  EXPECT_EQ(FindFMT_Error_Code, 8);
  EXPECT_EQ(FindFMT_Line_Number, 13);
  EXPECT_EQ(FindFMT_Messages.Lines[FindFMT_Messages.Count - 1], " => Please check your input file at line:     13 !");
  EXPECT_EQ(Next(unit, "2f"), "(a2,f5.0)");
  EXPECT_EQ(FindFMT_Error_Code, 0);
  EXPECT_EQ(FindFMT_Line_Number, 14);
  Add_FindFMT_Lines(5);  // lines the caller read itself
  // The counter stood at 14, the caller added 5, and reading "abc" makes it 20.
  Next(unit, "i");
  EXPECT_EQ(FindFMT_Error_Code, 7);
  EXPECT_EQ(FindFMT_Messages.Lines[3], " => Please check your input file at line:     20 !");
}

TEST_F(FindFMTFileTest, RecordsAreCutOrFilledToTheCallersLength) {
  const int unit = Open_Input("c.dat", std::string(200, '7') + "\n5\n");
  std::string short_line(50, '?');
  std::string format(Format_Length, ' ');
  FindFMT(unit, short_line, "i", format);
  EXPECT_EQ(short_line, std::string(50, '7'));
  EXPECT_EQ(Trim_Right(format), "(i50)");
  // The 150 characters that did not fit are dropped with their record: this call gets the next
  // record, not the rest of the sevens.
  FindFMT(unit, short_line, "i", format);
  EXPECT_EQ(short_line, Fit_Text("5", 50));
}

TEST_F(FindFMTFileTest, EndOfFileAddsItsLineBelowTheBlock) {
  const int unit = Open_Input("d.dat", "! only a comment\n");
  Next(unit, "ii");
  EXPECT_EQ(FindFMT_Error_Code, -1);
  ASSERT_EQ(FindFMT_Messages.Count, 1);
  EXPECT_EQ(FindFMT_Messages.Lines[0], " => Non FATAL End of file !,  logical unit:   15");
  // The read that meets the end is counted too: one comment and one failed read make 2.
  EXPECT_EQ(FindFMT_Line_Number, 2);
  // Further ends of file add lines until the block is full, never beyond it.
  for (int i = 0; i < 6; ++i) Next(unit, "ii");
  EXPECT_EQ(FindFMT_Error_Code, -1);
  EXPECT_EQ(FindFMT_Messages.Count, 5);
  EXPECT_EQ(FindFMT_Messages.Lines[4], " => Non FATAL End of file !,  logical unit:   15");
}

TEST_F(FindFMTFileTest, ReadFailureGivesItsStatus) {
  // A unit opened for writing cannot be read: the run time's status comes back in the code.
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  ASSERT_EQ(sys::Open_Unit(16, (dir / "w.dat").string(), options), 0);
  Next(16, "i");
  // The status is folded into the code as -100 - status, and the report turns it back into the
  // positive number, 8 here.
  EXPECT_EQ(FindFMT_Error_Code, -100 - sys::IO_Wrong_Access);
  ASSERT_EQ(FindFMT_Messages.Count, 3);
  EXPECT_EQ(FindFMT_Messages.Lines[0], " FindFMT: data line FORTRAN read error nber:   8");
  // Nothing was read, so the quoted line is blank and there is no caret line.
  EXPECT_EQ(FindFMT_Messages.Lines[1], " ' '");
  EXPECT_EQ(FindFMT_Messages.Lines[2], " => Please check your input file at line:      1 !");
  Next(77, "i");  // a unit that is not connected
  EXPECT_EQ(FindFMT_Error_Code, -100 - sys::IO_Not_Connected);
}

TEST_F(FindFMTFileTest, EveryLineReadIsEchoed) {
  const int unit = Open_Input("e.dat", "  ! head\n\n  1 2.5\n9\n");
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  const std::filesystem::path echo_path = dir / "echo.out";
  ASSERT_EQ(sys::Open_Unit(20, echo_path.string(), options), 0);
  EXPECT_EQ(Next(unit, "if", 20), "(i1,f4.0)");
  // This call consumes the "9", which is therefore absent from the echo below.
  EXPECT_EQ(Next(unit, "i", 0), "(i1)") << "no echo without an echo unit";
  Next(unit, "i", 20);
  EXPECT_EQ(FindFMT_Error_Code, -1);
  // The unit is closed before the file is read back, so that all its output has been written.
  ASSERT_EQ(sys::Close_Unit(20), 0);
  std::ifstream in(echo_path);
  std::vector<std::string> echoed;
  for (std::string s; std::getline(in, s);) echoed.push_back(s);
  // Comments and blank lines are echoed as well, each left-adjusted. The call that met the end of
  // file adds nothing.
  EXPECT_EQ(echoed, (std::vector<std::string>{"! head", "", "1 2.5"}));
}

}  // namespace

namespace {

// Copy of everything one call leaves behind. Code, line number and messages live in globals that
// the next call changes, so they are saved at once.
struct Decoded {
  std::string line;
  std::vector<float> values;
  int status = 0, code = 0, line_number = 0;
  std::string messages;
};

}  // namespace

// The reader of real fields gives what FindFMT and the format it makes give, line by line over a
// file: the same values to the bit, the same line, error codes, line numbers and messages, for
// plain numbers (read without the format) and for every form the decoder itself must judge.
TEST_F(FindFMTFileTest, RealFieldsReadAsTheDecoderAndItsFormatReadThem) {
  // Three of these 18 lines are skipped as comments or blank. The other 15 each end one call, and
  // the end of file makes the sixteenth.
  const std::string text =
      "  1.0  2.5 3\n"
      "-0.0 +4.25 .5\n"
      "12.000 1e3 -2.5E-2 trailing words\n"
      "! a comment\n"
      "\n"
      "# a note\n"
      "7. 0.1 0.30000001192\n"
      "1D3 2 3\n"
      "1\t2\t3\n"
      "1.5-2.5 3\n"
      "1 2\n"
      "1.0e37 2 3\n"
      "3.5e38 2 3\n"
      "3.40282356e38 2 3\n"
      "1e-50 2 3\n"
      "1 2 x\n"
      "4 5 6 7 8\n"
      "  9.87654321 -0.000001 123456789012\n";
  // Reads the text to its end in one of the two ways. Both runs use the same unit and starting
  // line number, so any difference in the results comes from the reader.
  auto run = [&](bool direct) {
    std::vector<Decoded> out;
    const int unit = Open_Input(direct ? "direct.dat" : "decoder.dat", text, 16);
    Reset_FindFMT_State(3);
    for (;;) {
      Decoded d;
      d.line.assign(Line_Length, '?');
      // Preset to a value the text does not contain, so the comparison also covers which values a
      // failed call leaves untouched.
      d.values.assign(3, -7.0f);
      if (direct) {
        d.status = Read_FindFMT_Reals(unit, d.line, d.values);
      } else {
        std::string format(Line_Length, ' ');
        FindFMT(unit, d.line, "fff", format);
        // A format exists to read through only when the line was accepted; after a fault the
        // status stays 0 and the values keep their preset.
        if (FindFMT_Error_Code == 0) d.status = sys::Read_Format(d.line, format, d.values[0], d.values[1], d.values[2]);
      }
      d.code = FindFMT_Error_Code;
      d.line_number = FindFMT_Line_Number;
      d.messages = Lines_Of_Block();
      out.push_back(d);
      // The end of file is the one way out. After any other fault the loop clears the code and
      // goes on with the next line, while the message block is kept, so later snapshots include
      // it.
      if (d.code == -1) {
        // Frees unit 16 for the second run.
        sys::Close_Unit(unit);
        return out;
      }
      FindFMT_Error_Code = 0;
    }
  };
  const std::vector<Decoded> decoder = run(false), direct = run(true);
  // Equal sizes are asserted because the loop indexes both vectors with one counter.
  ASSERT_EQ(direct.size(), decoder.size());
  ASSERT_EQ(decoder.size(), 16u);
  for (std::size_t i = 0; i < decoder.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i + 1) + ": " + std::string(Trim_Right(decoder[i].line)));
    EXPECT_EQ(direct[i].line, decoder[i].line);
    EXPECT_EQ(direct[i].code, decoder[i].code);
    EXPECT_EQ(direct[i].status, decoder[i].status);
    EXPECT_EQ(direct[i].line_number, decoder[i].line_number);
    EXPECT_EQ(direct[i].messages, decoder[i].messages);
    // Bits are compared because == would accept 0.0 for the "-0.0" of the second line.
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(direct[i].values[k]), std::bit_cast<std::uint32_t>(decoder[i].values[k]))
          << direct[i].values[k] << " " << decoder[i].values[k];
  }
  EXPECT_EQ(decoder[0].values, (std::vector<float>{1.0f, 2.5f, 3.0f}));
  EXPECT_EQ(decoder[6].values, (std::vector<float>{1.5f, -2.5f, 3.0f})) << "a sign begins the next field";
}
