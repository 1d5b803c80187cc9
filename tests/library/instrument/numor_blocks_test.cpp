// Numor file blocks: marker counts, the block index and the seven readers on small files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "instrument/numor_blocks.h"
#include "instrument/numor_records.h"

namespace qi = quellix::instrument;

namespace {

// A marker line as the numor files have it: one letter over 80 columns.
std::string Marker(char c) { return std::string(80, c); }

std::string Count_Line(std::initializer_list<int> values) {
  std::string line;
  char field[16];
  for (int v : values) {
    // The 8 is a least width. A value with more digits, such as the 2000000000 used below, takes
    // ten characters and shifts the fields after it.
    std::snprintf(field, sizeof field, "%8d", v);
    line += field;
  }
  return line;
}

// Fields are 16 characters wide, so the five values of a full data line fill 80 columns.
std::string Real_Line(std::initializer_list<double> values) {
  std::string line;
  char field[32];
  for (double v : values) {
    std::snprintf(field, sizeof field, "%16.7E", v);
    line += field;
  }
  return line;
}

TEST(NumorBlocks, MarkerLines) {
  struct Case {
    std::string line;
    int type;
  };
  // A marker is ten equal capital letters at the start of the line, and what follows them does not
  // matter. Nine letters and a blank, small letters, and a letter that is no block type such as X
  // all give -1.
  const Case cases[] = {
      {std::string(30, 'R'), qi::Block_R}, {"RRRRRRRRR ", -1},
      {std::string(10, 'r'), -1},          {"RRRRR", -1},
      {"SSSSSSSSSS   12", qi::Block_S},    {std::string(10, 'V'), qi::Block_V},
      {std::string(10, 'X'), -1},          {std::string(10, 'J') + "anything", qi::Block_J},
  };
  for (const auto& c : cases) EXPECT_EQ(qi::Numor_Marker_Type(c.line), c.type) << c.line;
}

TEST(NumorBlocks, NoMarkerGivesNoIndex) {
  const std::vector<std::string> lines = {"plain", "text", "RRRRRRRRR "};
  qi::Count_Numor_Blocks(lines, 3);
  for (int c : qi::Numor_Block_Counts) EXPECT_EQ(c, 0);
  // Runs after Count_Numor_Blocks on the same lines. With no block counted, the index is not
  // allocated, so a caller has to ask allocated() before using start or end.
  qi::Locate_Numor_Blocks(lines, 3);
  EXPECT_FALSE(qi::Numor_Block_Index.allocated());
}

// A block reaches from its marker to the line before the next marker of whatever type, and the
// last one to the end of the file. The line "tail" thus belongs to the second R block. Lines count
// from 1, blocks of a type from 0.
TEST(NumorBlocks, IndexOfConsecutiveBlocks) {
  const std::vector<std::string> lines = {
      Marker('R'), Count_Line({1, 0}),                      // 1-2
      Marker('R'), Count_Line({2, 0}), "tail",              // 3-5
      Marker('I'), Count_Line({1, 0}), Count_Line({7}),     // 6-8
      Marker('S'), Count_Line({0}),                         // 9-10
      Marker('I'), Count_Line({2, 0}), Count_Line({3, 4}),  // 11-13
  };
  const int n = static_cast<int>(lines.size());
  qi::Count_Numor_Blocks(lines, n);
  EXPECT_EQ(qi::Numor_Block_Counts[qi::Block_R], 2);
  EXPECT_EQ(qi::Numor_Block_Counts[qi::Block_I], 2);
  EXPECT_EQ(qi::Numor_Block_Counts[qi::Block_S], 1);
  qi::Locate_Numor_Blocks(lines, n);
  ASSERT_TRUE(qi::Numor_Block_Index.allocated());
  // The largest number of blocks of one type, 2 for R and I. S has only one, so its second slot
  // holds 0, which is no line number.
  EXPECT_EQ(qi::Numor_Block_Index.max_blocks, 2);
  const auto& index = qi::Numor_Block_Index;
  EXPECT_EQ(index.start(qi::Block_R, 0), 1);
  EXPECT_EQ(index.end(qi::Block_R, 0), 2);
  EXPECT_EQ(index.start(qi::Block_R, 1), 3);
  EXPECT_EQ(index.end(qi::Block_R, 1), 5);
  EXPECT_EQ(index.start(qi::Block_I, 0), 6);
  EXPECT_EQ(index.end(qi::Block_I, 0), 8);
  EXPECT_EQ(index.start(qi::Block_I, 1), 11);
  EXPECT_EQ(index.end(qi::Block_I, 1), 13);
  EXPECT_EQ(index.start(qi::Block_S, 0), 9);
  EXPECT_EQ(index.end(qi::Block_S, 0), 10);
  EXPECT_EQ(index.start(qi::Block_S, 1), 0);
  EXPECT_EQ(index.start(qi::Block_F, 0), 0);
}

// The lines of block j (from 1) of a type after indexing the whole file; blocks past the count,
// numbers below 1, unknown types and a file without markers give no lines.
TEST(NumorBlocks, BlockLinesByNumber) {
  const std::vector<std::string> lines = {
      Marker('R'), Count_Line({1, 0}),                      // 1-2
      Marker('I'), Count_Line({1, 0}), Count_Line({7}),     // 3-5
      Marker('I'), Count_Line({2, 0}), Count_Line({3, 4}),  // 6-8
  };
  qi::Index_Numor_Blocks(lines);
  struct Case {
    int type, j;
    bool found;
    int start, end;
  };
  const Case cases[] = {
      {qi::Block_R, 1, true, 1, 2},  {qi::Block_I, 1, true, 3, 5},
      {qi::Block_I, 2, true, 6, 8},  {qi::Block_I, 3, false, 0, 0},
      {qi::Block_I, 0, false, 0, 0}, {qi::Block_F, 1, false, 0, 0},
      {-1, 1, false, 0, 0},          {qi::N_Numor_Block_Types, 1, false, 0, 0},
  };
  for (const Case& c : cases) {
    // The -5 is neither a line number nor 0, so the checks show that a failed lookup sets both
    // results to 0 and does not leave them alone.
    int start = -5, end = -5;
    EXPECT_EQ(qi::Numor_Block_Lines(c.type, c.j, start, end), c.found) << c.type << " " << c.j;
    EXPECT_EQ(start, c.start) << c.type << " " << c.j;
    EXPECT_EQ(end, c.end) << c.type << " " << c.j;
  }
  // Indexing other lines replaces the former index: R block 1 was found above and is not found
  // now.
  qi::Index_Numor_Blocks({"plain", "text"});
  int start = -5, end = -5;
  EXPECT_FALSE(qi::Numor_Block_Lines(qi::Block_R, 1, start, end));
  EXPECT_EQ(start, 0);
}

// An F block of n reals with the given data lines, after one text line.
std::vector<std::string> F_Block(int n, int data_lines) {
  // The second number of the count line is the number of text lines, here one. The data lines
  // always hold five values, counting up from 1, whatever n says, so n and the lines can disagree
  // on purpose.
  std::vector<std::string> lines = {Marker('F'), Count_Line({n, 1}), "free text"};
  for (int k = 0; k < data_lines; ++k)
    lines.push_back(Real_Line({k * 5 + 1.0, k * 5 + 2.0, k * 5 + 3.0, k * 5 + 4.0, k * 5 + 5.0}));
  return lines;
}

TEST(NumorBlocks, RealBlockLines) {
  struct Case {
    int n, data_lines;
    std::vector<float> expected;
  };
  // With n = 12 the last data line present gives 12 % 5 = 2 values, even when it is only the
  // second line. With n = 10 the remainder is 0 and the last line gives all five.
  const Case cases[] = {
      {12, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {10, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // The last line gives the remainder only: 2 values, elements 8 to 12 stay 0.
      {12, 2, {1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0}},
      // Values beyond n are not stored.
      {12, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const auto& c : cases) {
    // Puts both numbers of the case into one: 12 values on 3 lines show as 123.
    SCOPED_TRACE(c.n * 10 + c.data_lines);
    const auto lines = F_Block(c.n, c.data_lines);
    qi::Read_F_Block(lines, 1, static_cast<int>(lines.size()));
    ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
    EXPECT_EQ(qi::N_Block_Reals, c.n);
    EXPECT_EQ(qi::Numor_Block_Reals, c.expected);
    ASSERT_EQ(qi::N_Block_Text, 1);
    // Text lines are padded with blanks to 80 characters: 9 of text and 71 blanks.
    EXPECT_EQ(qi::Numor_Block_Text[0], std::string("free text") + std::string(71, ' '));
  }
}

// A 16-character field without a decimal point has its last eight digits taken as decimals, so
// 123456789 reads as 1.23456789. A written point wins over this rule. The last field stops after
// 12 characters and still reads as 1500.
TEST(NumorBlocks, RealFieldsWithoutPointTakeEightDecimals) {
  const std::vector<std::string> lines = {Marker('F'), Count_Line({3, 0}),
                                          "       123456789  -12.5000000000     1.5E+03"};
  qi::Read_F_Block(lines, 1, 3);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  ASSERT_EQ(qi::Numor_Block_Reals.size(), 3u);
  EXPECT_FLOAT_EQ(qi::Numor_Block_Reals[0], 1.23456789f);
  EXPECT_FLOAT_EQ(qi::Numor_Block_Reals[1], -12.5f);
  EXPECT_FLOAT_EQ(qi::Numor_Block_Reals[2], 1500.0f);
}

TEST(NumorBlocks, IntegerBlocksShareTheirArray) {
  std::vector<std::string> lines = {Marker('J'), Count_Line({9, 0}),
                                    "         1         2         3         4         5         6         7         8",
                                    "       -19"};
  qi::Read_J_Block(lines, 1, 4);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(qi::N_Block_Ints, 9);
  EXPECT_EQ(qi::Numor_Block_Ints, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, -19}));
  // A blank count field reads as 0: an I block of no integers empties the J block's array.
  const std::vector<std::string> empty = {Marker('I'), ""};
  qi::Read_I_Block(empty, 1, 2);
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_EQ(qi::N_Block_Ints, 0);
  EXPECT_TRUE(qi::Numor_Block_Ints.empty());
  const std::vector<std::string> ints = {Marker('I'), Count_Line({12, 0}), Count_Line({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
                                         Count_Line({11, 12})};
  qi::Read_I_Block(ints, 1, 4);
  EXPECT_EQ(qi::Numor_Block_Ints, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(NumorBlocks, BadMarkersAndMissingLines) {
  struct Case {
    const char* name;
    char reader;
    std::vector<std::string> lines;
    // The last line of the block, counted from 1 and included. It may lie before the end of the
    // lines, as in the case where an F marker follows the block.
    int n_end;
    const char* message;
  };
  // The number of text lines is the second count for R, I, F and J and the fifth for S. The
  // messages are compared letter by letter: the one for R text past its end begins with two
  // blanks, the one for the other readers with one.
  const Case cases[] = {
      {"R marker expected", 'R', {Marker('A'), Count_Line({1, 0})}, 2, " A bad Block R-Type has been found"},
      {"A marker expected", 'A', {Marker('R'), Count_Line({1, 0})}, 2, " A bad Block A-Type has been found"},
      {"S marker expected", 'S', {Marker('R'), Count_Line({1, 0})}, 2, " A bad Block S-Type has been found"},
      {"F marker expected", 'F', {Marker('I'), Count_Line({1, 0})}, 2, " A bad Block F-Type has been found"},
      {"I marker expected", 'I', {Marker('J'), Count_Line({1, 0})}, 2, " A bad Block I-Type has been found"},
      {"J marker expected", 'J', {Marker('I'), Count_Line({1, 0})}, 2, " A bad Block J-Type has been found"},
      {"V marker expected", 'V', {Marker('I'), Count_Line({1, 0})}, 2, " A bad Block V-Type has been found"},
      {"no marker at the start", 'I', {"plain line"}, 9, " A bad Block I-Type has been found"},
      {"R text past its end",
       'R',
       {Marker('R'), Count_Line({5, 3}), "one", "two"},
       4,
       "  Impossible to read a line for this block!"},
      {"S text past its end",
       'S',
       {Marker('S'), Count_Line({1, 2, 3, 4, 2}), "one"},
       3,
       " Impossible to read a line for this block!"},
      // Text lines of a value block announced past its end are refused, not read from the next block.
      {"I text past its end",
       'I',
       {Marker('I'), Count_Line({1, 2}), "one", Marker('F')},
       3,
       " Impossible to read a line for this block!"},
      {"no count line", 'F', {Marker('F')}, 1, " Impossible to read a line for this block!"},
      {"unreadable count line", 'I', {Marker('I'), "     abc"}, 2, " Unreadable count line in a numor block"},
      {"unreadable data line",
       'F',
       {Marker('F'), Count_Line({2, 0}), "    x.5    "},
       3,
       " Unreadable data line in a numor block"},
      {"value NaN",
       'F',
       {Marker('F'), Count_Line({2, 0}), "          1.0000             nan"},
       3,
       " A data line of a numor block holds a value that is not a finite number"},
      {"value infinite on a second line",
       'F',
       {Marker('F'), Count_Line({6, 0}),
        "          1.0000          2.0000          3.0000          4.0000          5.0000", "            -inf"},
       4,
       " A data line of a numor block holds a value that is not a finite number"},
      // A negative count read as an empty block, which lost a title or a wavelength unsaid.
      {"A count of characters negative",
       'A',
       {Marker('A'), Count_Line({-1, 0}), "title"},
       3,
       " A count line of a numor block announces a negative count (line 2)"},
      {"F count of values negative",
       'F',
       {Marker('F'), Count_Line({-1, 0}), "          1.0000"},
       3,
       " A count line of a numor block announces a negative count (line 2)"},
      {"J text lines negative",
       'J',
       {Marker('J'), Count_Line({1, -3}), "         1"},
       3,
       " A count line of a numor block announces a negative count (line 2)"},
      {"R text lines negative",
       'R',
       {Marker('R'), Count_Line({55005, -1})},
       2,
       " A count line of a numor block announces a negative count (line 2)"},
      {"S text lines negative",
       'S',
       {Marker('S'), Count_Line({1, 2, 3, 4, -1})},
       2,
       " A count line of a numor block announces a negative count (line 2)"},
      {"count beyond the file",
       'I',
       {Marker('I'), Count_Line({2000000000, 0}), "1"},
       3,
       " A numor block announces more values than the file holds"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int a = -1, b = -1, s3 = -1, s4 = -1, s6 = -1;
    std::string text(10, 'x');
    // The readers differ in what they take: R, A and S return values through their arguments,
    // while F, I, J and V leave their results in the shared block variables only.
    switch (c.reader) {
      case 'R': qi::Read_R_Block(c.lines, 1, c.n_end, a, b); break;
      case 'A': qi::Read_A_Block(c.lines, 1, c.n_end, a, text); break;
      case 'S': qi::Read_S_Block(c.lines, 1, c.n_end, a, b, s3, s4, s6); break;
      case 'F': qi::Read_F_Block(c.lines, 1, c.n_end); break;
      case 'I': qi::Read_I_Block(c.lines, 1, c.n_end); break;
      case 'J': qi::Read_J_Block(c.lines, 1, c.n_end); break;
      case 'V': qi::Read_V_Block(c.lines, 1, c.n_end); break;
    }
    // There is no reset between the cases, because a reader lowers the flag when it starts. The
    // next test shows this for R.
    EXPECT_TRUE(qi::Err_Instrm_Data);
    EXPECT_EQ(qi::Err_Instrm_Data_Mess, std::string(c.message));
  }
}

// The count line announces three text lines, but the block ends after two. The numor, the third
// value and both lines are delivered although the read fails, so a caller must look at the error
// flag and not at whether the results are filled.
TEST(NumorBlocks, RTextShortKeepsCopiedLines) {
  const std::vector<std::string> lines = {Marker('R'), Count_Line({4321, 3, 17}), "first", "second"};
  int numor = 0, third = 0;
  qi::Read_R_Block(lines, 1, 4, numor, third);
  EXPECT_TRUE(qi::Err_Instrm_Data);
  EXPECT_EQ(numor, 4321);
  EXPECT_EQ(third, 17);
  ASSERT_EQ(qi::N_Block_Text, 2);
  EXPECT_EQ(qi::Numor_Block_Text[1].substr(0, 6), "second");
  // The next reader lowers the flag; the old message stays.
  const std::vector<std::string> good = {Marker('R'), Count_Line({5, 0})};
  qi::Read_R_Block(good, 1, 2, numor, third);
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_EQ(numor, 5);
  // The count line ends after two fields, and the absent third one reads as 0 and replaces the 17
  // of the earlier read.
  EXPECT_EQ(third, 0);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "  Impossible to read a line for this block!");
}

TEST(NumorBlocks, ATextAndSValues) {
  const std::vector<std::string> lines = {Marker('A'), Count_Line({80, 0}), "KB7     Title of the scan",
                                          "not part of it"};
  int n_chars = 0;
  // The size of the string is the room the reader has. It fills the string to that size with text
  // and blanks and does not resize it, so none of the z characters may remain.
  std::string text(100, 'z');
  qi::Read_A_Block(lines, 1, 4, n_chars, text);
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_EQ(n_chars, 80);
  ASSERT_EQ(text.size(), 100u);
  EXPECT_EQ(text.substr(0, 81), (std::string("KB7     Title of the scan") + std::string(55, ' ')) + "\n");
  EXPECT_EQ(text.substr(81), std::string(19, ' '));
  // Two text lines of 100 characters into a text of 120: each whole line and its line feed,
  // the second cut.
  const std::vector<std::string> two = {Marker('A'), Count_Line({100, 0}), "abc", "defgh"};
  std::string short_text(120, ' ');
  // 100 characters need two lines of 80. The first takes places 0 to 79 with its line feed at 80,
  // and the second starts at 81 with 120 - 81 = 39 places left. The returned count is that of the
  // file, not the length written.
  qi::Read_A_Block(two, 1, 4, n_chars, short_text);
  EXPECT_EQ(short_text.substr(0, 3), "abc");
  EXPECT_EQ(short_text[80], '\n');
  EXPECT_EQ(short_text.substr(81, 6), "defgh ");
  EXPECT_EQ(short_text.size(), 120u);

  // The fifth number, 1, is the count of text lines. It is not among the five results, which are
  // the first four numbers and the sixth. The seventh, 17, is not returned either.
  const std::vector<std::string> s = {Marker('S'), Count_Line({11, 12, 13, 14, 1, 16, 17}), "frame text"};
  int v1, v2, v3, v4, v6;
  qi::Read_S_Block(s, 1, 3, v1, v2, v3, v4, v6);
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_EQ((std::vector<int>{v1, v2, v3, v4, v6}), (std::vector<int>{11, 12, 13, 14, 16}));
  EXPECT_EQ(qi::N_Block_Text, 1);

  const std::vector<std::string> v = {Marker('V'), "line one", "line two", Marker('R')};
  qi::Read_V_Block(v, 1, 3);
  EXPECT_EQ(qi::N_Block_Text, 2);
  EXPECT_EQ(qi::Numor_Block_Text[1].substr(0, 8), "line two");
}

}  // namespace
