// Files loaded as arrays of lines, and keyword look-ups over them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "strings/keyword_readers.h"
#include "system/units.h"
#include "../../common/module_message.h"

using namespace quellix::strings;

namespace {

using ::testing_support::Module_Message;

const std::vector<std::string> Structure_Lines = {
    "! cell 1 2 3",        // 0
    "  CELL 5.1 5.2 5.3",  // 1
    "Spgr P 63/m",         // 2
    "# cell 9 9 9",        // 3
    "unitcell 4.0",        // 4
    "",                    // 5
    "cell a b",            // 6
    "CELL",                // 7
    "cell 5.4321(3) 90",   // 8
    "Title  Iron  Oxide",  // 9
};

}  // namespace

TEST(KeywordText, FirstLineInTheRangeThatHoldsTheKeyword) {
  struct Case {
    int index;
    int last;
    std::string keyword;
    char comment;
    std::string text;
    int index_after;
  };
  const std::vector<Case> cases = {
      {0, 2, "cell", ' ', "5.1 5.2 5.3", 1},  // the comment line is skipped, case ignored
      {0, 2, "spgr", ' ', "P 63/m", 2},       // the text keeps the line's case
      {2, 9, "cell", ' ', "a b", 6},          // a keyword is a line's first word: "# cell" holds none
      {2, 9, "unit", '#', "4.0", 4},          // the first word begins with the keyword
      {5, 9, "title", ' ', "Iron  Oxide", 9},
      {5, 4, "cell", ' ', "", 5},  // index beyond last: nothing searched
      {0, -1, "cell", ' ', "", 0},
      {7, 100, "cell", ' ', "", 7},  // found on "CELL" with nothing after it
      {9, 100, "cell", ' ', "", 9},  // last beyond the array: stops at its end
      {0, 9, "  spgr", ' ', "", 0},  // moved left the key ends in two blanks
      {0, 9, "iron ", ' ', "", 0},   // a later word of a line (a title's) names no keyword
      {0, 9, "title ", ' ', "Iron  Oxide", 9},
      {7, 9, "cell ", ' ', "", 7},  // trailing blanks of the key match the line's padding
      {3, 9, "unit ", ' ', "", 3},  // a key ending in a blank is a whole word: "unitcell" is none
      {-3, 2, "cell", ' ', "5.1 5.2 5.3", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.keyword + "' from " + std::to_string(c.index));
    int index = c.index;
    std::string text = "old";
    Get_Keyword_Text(Structure_Lines, index, c.last, c.keyword, text, c.comment);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(index, c.index_after);
  }
}

TEST(KeywordNumbers, TextAndNumbersAfterTheKeyword) {
  std::vector<float> reals(4, 7.0f);
  std::vector<int> integers(4, 7);
  int count = -1;
  int index = 0;
  std::string text;
  Get_Keyword_Numbers(Structure_Lines, index, 9, "cell", text, &reals, &integers, &count);
  EXPECT_EQ(text, "5.1 5.2 5.3");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(reals, (std::vector<float>{5.1f, 5.2f, 5.3f, 0.0f}));
  EXPECT_EQ(integers, (std::vector<int>{5, 5, 5, 0}));

  // A keyword with nothing after it leaves the error state as it was.
  Set_String_Error("earlier fault");
  index = 7;
  Get_Keyword_Numbers(Structure_Lines, index, 7, "cell", text, &reals, &integers, &count);
  EXPECT_EQ(text, "");
  EXPECT_EQ(index, 7);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(reals, std::vector<float>(4, 0.0f));
  EXPECT_EQ(String_Error_Message, "earlier fault");

  // Without all three number arguments only the text is produced.
  index = 0;
  reals.assign(4, 7.0f);
  Get_Keyword_Numbers(Structure_Lines, index, 9, "cell", text, &reals, nullptr, &count);
  EXPECT_EQ(text, "5.1 5.2 5.3");
  EXPECT_EQ(reals, std::vector<float>(4, 7.0f));

  // Words that are no numbers: GETNUM's fault, and the arrays back at zero.
  index = 6;
  Get_Keyword_Numbers(Structure_Lines, index, 6, "cell", text, &reals, &integers, &count);
  EXPECT_EQ(text, "a b");
  EXPECT_EQ(index, 6);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(String_Error_Flag);
  EXPECT_EQ(reals, std::vector<float>(4, 0.0f));
}

TEST(KeywordNumbers, FindMovesTheIndexOnlyWhenTheNumbersAreGood) {
  std::vector<float> reals(4);
  std::vector<int> integers(4);
  int count = -1;
  int index = 5;
  std::string text;
  Find_Keyword_Numbers(Structure_Lines, index, 9, "cell", reals, integers, count, ' ', &text);
  EXPECT_TRUE(String_Error_Flag);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(index, 5) << "a fault leaves the index where it was";
  EXPECT_EQ(text, "a b");

  index = 0;
  Find_Keyword_Numbers(Structure_Lines, index, 9, "SPGR", reals, integers, count, ' ', &text);
  EXPECT_EQ(text, "p 63/m") << "the optional text comes in lower case";
  EXPECT_TRUE(String_Error_Flag);

  index = 2;
  Find_Keyword_Numbers(Structure_Lines, index, 9, "unit", reals, integers, count, '#');
  EXPECT_FALSE(String_Error_Flag);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(count, 1);
  EXPECT_FLOAT_EQ(reals[0], 4.0f);

  index = 7;
  text = "untouched";
  Find_Keyword_Numbers(Structure_Lines, index, 7, "spgr", reals, integers, count, ' ', &text);
  EXPECT_EQ(text, "untouched") << "not found: the text is not touched";
  EXPECT_EQ(index, 7);
}

TEST(KeywordNumbers, ValuesWithUncertainties) {
  std::vector<float> values(3, 1.0f), sigmas(3, 1.0f);
  int count = -1;
  int index = 8;
  Get_Keyword_Numbers_Sigma(Structure_Lines, index, 9, "cell", values, sigmas, count);
  EXPECT_FALSE(String_Error_Flag) << String_Error_Message;
  EXPECT_EQ(index, 8);
  EXPECT_EQ(count, 2);
  EXPECT_FLOAT_EQ(values[0], 5.4321f);
  EXPECT_FLOAT_EQ(values[1], 90.0f);
  EXPECT_FLOAT_EQ(sigmas[0], 0.0003f);
  EXPECT_FLOAT_EQ(sigmas[1], 0.0f);

  index = 7;
  Get_Keyword_Numbers_Sigma(Structure_Lines, index, 7, "cell", values, sigmas, count);
  EXPECT_TRUE(String_Error_Flag);
  EXPECT_EQ(String_Error_Message, "Blank line");
  EXPECT_EQ(index, 7);

  Set_String_Error("earlier fault");
  index = 0;
  Get_Keyword_Numbers_Sigma(Structure_Lines, index, 9, "wavelength", values, sigmas, count);
  EXPECT_EQ(String_Error_Message, "earlier fault") << "not found: the error state is left as it was";
  EXPECT_EQ(count, 0);
  EXPECT_EQ(values, std::vector<float>(3, 0.0f));
}

class FileLines : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("keyword_readers_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "ten.cif").string();
    std::ofstream out(path_);
    for (int i = 1; i <= 10; ++i) out << (i == 6 ? "  loop_" : "line " + std::to_string(i)) << "\n";
  }
  void TearDown() override {
    quellix::system::Close_All_Units();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(FileLines, CountStopsAtTheStopText) {
  struct Case {
    std::optional<std::string> stop;
    int count;
  };
  const std::vector<Case> cases = {
      {std::nullopt, 10}, {"LOOP_", 5},  // case ignored, the line moved left
      {"loop_   ", 5},                   // the stop text's trailing blanks do not count
      {"   ", 0},                        // a blank stop text matches the first line
      {"line 1", 0},      {"line 9", 8}, {"absent", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stop.value_or("(none)"));
    int count = -1;
    if (c.stop) Count_File_Lines(path_, count, *c.stop);
    else Count_File_Lines(path_, count);
    EXPECT_EQ(count, c.count);
  }
  int count = -1;
  Set_String_Error("kept");
  Count_File_Lines((dir_ / "missing.cif").string(), count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(String_Error_Message, "kept");
  EXPECT_FALSE(quellix::system::Is_Unit_Connected(1)) << "the unit is closed again";
}

TEST_F(FileLines, ReadKeepsLinesAsTheyStand) {
  int count = 0;
  Count_File_Lines(path_, count);
  std::vector<std::string> lines(count);
  Read_File_Lines(path_, count, lines);
  EXPECT_FALSE(String_Error_Flag) << String_Error_Message;
  EXPECT_EQ(lines[0], "line 1");
  EXPECT_EQ(lines[5], "  loop_") << "leading blanks kept";
  EXPECT_EQ(lines[9], "line 10");
  EXPECT_FALSE(quellix::system::Is_Unit_Connected(1));

  std::vector<std::string> few(3, "old");
  Read_File_Lines(path_, 2, few);
  EXPECT_EQ(few, (std::vector<std::string>{"line 1", "line 2", "old"}));
}

TEST_F(FileLines, ReadFaults) {
  std::vector<std::string> lines(3, "old");
  Read_File_Lines("x.cif", 3, lines);
  EXPECT_TRUE(String_Error_Flag);
  EXPECT_EQ(String_Error_Message, "The filex.cif does not exist");
  EXPECT_EQ(lines, std::vector<std::string>(3, "old"));

  Read_File_Lines(path_, 4, lines);  // more lines than the array holds
  EXPECT_TRUE(String_Error_Flag);
  EXPECT_EQ(lines, std::vector<std::string>(3, "old"));

  std::vector<std::string> many(12, "old");
  Read_File_Lines(path_, 12, many);  // more lines than the file holds
  EXPECT_TRUE(String_Error_Flag);
  EXPECT_EQ(String_Error_Message, Module_Message("Only 10 lines could be read from the file " + path_));
  EXPECT_EQ(many[9], "line 10");
  EXPECT_EQ(many[10], "old");
  EXPECT_FALSE(quellix::system::Is_Unit_Connected(1));
}

// The whole file read once gives the lines that counting and reading give together, with the
// same faults: a missing file, and a line too long for any record, which ends the lines.
TEST_F(FileLines, WholeFileIsTheCountedLinesReadOnce) {
  const std::string limit(quellix::system::Max_Record_Length, 'x');
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"Windows ends, no end on the last line", "a\r\n  b\r\n\r\nlast"},
      {"a line at the record limit", "a\n" + limit + "\r\nz\n"},
      {"empty", ""},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    std::ofstream(path_, std::ios::binary) << text;
    int count = 0;
    Count_File_Lines(path_, count);
    std::vector<std::string> counted(count);
    Read_File_Lines(path_, count, counted);
    ASSERT_FALSE(String_Error_Flag) << String_Error_Message;
    std::vector<std::string> whole{"old"};
    Read_Whole_File(path_, whole);
    EXPECT_FALSE(String_Error_Flag) << String_Error_Message;
    EXPECT_EQ(whole, counted);
  }
  std::ofstream(path_, std::ios::binary) << "a\nb\n" << limit << "y\nc\n";
  std::vector<std::string> lines;
  Read_Whole_File(path_, lines);
  EXPECT_EQ(String_Error_Message, Module_Message("Line 3 of the file " + path_ + " is longer than 1048576 characters"));
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
  Read_Whole_File((dir_ / "missing.cif").string(), lines);
  EXPECT_EQ(String_Error_Message, Module_Message("The file" + (dir_ / "missing.cif").string() + " does not exist"));
  EXPECT_TRUE(lines.empty());
}

// A file is read in blocks: one for a small file, held by the reader itself, and blocks of
// 64 KiB for a large one. Files on either side of those sizes, with a line across the edge of a
// block, give every line, each once.
TEST_F(FileLines, WholeFileGivesEveryLineAcrossTheBlocks) {
  for (const std::size_t size : {std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{65536},
                                 std::size_t{65537}, std::size_t{200000}}) {
    SCOPED_TRACE(size);
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; text.size() < size; ++i) {
      std::string line = "line " + std::to_string(i) + std::string(i % 37, '.');
      line.resize(std::min(line.size(), size - text.size() - 1));
      text += line + "\n";
      expected.push_back(line);
    }
    ASSERT_EQ(text.size(), size);
    std::ofstream(path_, std::ios::binary) << text;
    std::vector<std::string> lines{"old"};
    Read_Whole_File(path_, lines);
    EXPECT_FALSE(String_Error_Flag) << String_Error_Message;
    EXPECT_EQ(lines, expected);
  }
}

// Only a regular file is read: a folder and a pipe are no file of lines, and a pipe without a
// writer is refused at once instead of being waited on.
TEST_F(FileLines, WholeFileRefusesAFolderAndAPipe) {
  const std::string pipe = (dir_ / "pipe.cif").string();
  std::filesystem::remove(pipe);  // one a stopped run left
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& name : {dir_.string(), pipe}) {
    std::vector<std::string> lines{"old"};
    Read_Whole_File(name, lines);
    EXPECT_EQ(String_Error_Message, Module_Message("The file" + name + " does not exist"));
    EXPECT_TRUE(lines.empty());
  }
}

TEST(TextAfterFirstBlank, TheValueOfAKeywordLine) {
  struct Case {
    std::string text, after;
  } cases[] = {
      {"INPFIL  c2c.hkl  ", "c2c.hkl"},
      {"ORX_CMD conn Ti O 0.0 2.4", "conn Ti O 0.0 2.4"},
      {"OUTFIL", ""},     // no blank: no value
      {"OUTFIL   ", ""},  // blanks only after the keyword
      {" lead", "lead"},  // the first blank may lead the text
      {"a\tb c", "c"},    // a TAB is no blank
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Text_After_First_Blank(c.text), c.after) << '"' << c.text << '"';
}

TEST(TrimmedFrom, TheTextFromACharacterOnWithoutBlanksAroundIt) {
  struct Case {
    std::string text;
    std::size_t from;
    std::string rest;
  } cases[] = {
      {"TITLE  rutile test  ", 6, "rutile test"},
      {"TITLE  rutile test  ", 1, "TITLE  rutile test"},
      {"CELL", 4, "L"},
      {"CELL", 5, ""},  // just past the end
      {"CELL", 50, ""},
      {"CELL", 0, ""},  // no character 0
      {"", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Trimmed_From(c.text, c.from), c.rest) << '"' << c.text << "\" " << c.from;
}
