// The dimensions file as the launcher edits it, read back by the refinement's own reader.
#include "dimensions_file.h"
#include "launcher_fixture.h"
#include "base/run_dimensions.h"

namespace launcher_test {
namespace {

using Dimensions_File_Test = Launcher_Test;

// The refinement's reading of the file in the working directory.
tarnvale::Run_Dimensions_Type Refinement_Reading() {
  tarnvale::Read_Dimensions_File();
  return tarnvale::Run_Dimensions;
}

TEST_F(Dimensions_File_Test, NoFileGivesDefaultsAndTheDefaultLayout) {
  auto file = tl::Read_Launcher_Dimensions("tarnvale.dim");
  EXPECT_EQ(file.Values.Max_Points, 50000);
  EXPECT_EQ(file.Values.Max_Reflections, 20000);
  EXPECT_EQ(file.Values.Max_Parameters, 300);
  EXPECT_EQ(file.Values.Max_Overlap, 2000);
  EXPECT_FLOAT_EQ(file.Values.Shorten, 0.7f);
  std::string error;
  tl::Dimensions_Values typed{61000, 25000, 450, 2100, 0.65f};
  ASSERT_TRUE(tl::Write_Launcher_Dimensions("tarnvale.dim", file, typed, error)) << error;
  const auto lines = Lines_Of("tarnvale.dim");
  ASSERT_EQ(lines.size(), 5u);
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(lines[n].find('='), 10u) << lines[n];
    EXPECT_EQ(lines[n].find('!'), 22u) << lines[n];
  }
  EXPECT_EQ(lines[0], "MaxPOINT  =  61000    ! Maximum number of data points per pattern");
  EXPECT_EQ(lines[4].substr(0, 22), "shorten   =  0.650    ");
  const auto sizes = Refinement_Reading();
  EXPECT_EQ(sizes.MaxPOINT, 61000);
  EXPECT_EQ(sizes.MaxREFLX, 25000);
  EXPECT_EQ(sizes.MaxPARAM, 450);
  EXPECT_EQ(sizes.MaxOVERL, 2100);
  const auto again = tl::Read_Launcher_Dimensions("tarnvale.dim");
  EXPECT_FLOAT_EQ(again.Values.Shorten, 0.65f);
}

TEST_F(Dimensions_File_Test, EdgeCasesOfReadingAndRewriting) {
  struct Row {
    const char* name;
    std::string text;
    tl::Dimensions_Values shown;
    std::size_t lines_after;
  };
  const std::string l1 = "MaxPOINT  = 40000     ! points\n", l2 = "MaxREFLX  = 10000     ! reflections\n",
                    l3 = "MaxPARAM  =   200     ! parameters\n", l4 = "MaxOVERL  =  1500     ! overlap\n";
  std::string long_file = l1 + l2 + l3 + l4;
  for (int n = 5; n <= 40; ++n) long_file += "! comment line " + std::to_string(n) + "\n";
  long_file += "shorten   =  0.5      ! window\n";
  const std::vector<Row> rows = {
      {"letters in line 2", l1 + "MaxREFLX  = abc       ! reflections\n" + l3 + l4, {40000, 20000, 200, 1500, 0.7f}, 4},
      {"four lines", l1 + l2 + l3 + l4, {40000, 10000, 200, 1500, 0.7f}, 4},
      {"swapped lines", l2 + l1 + l3 + l4 + "shorten   =  0.8      ! w\n", {10000, 40000, 200, 1500, 0.8f}, 5},
      {"41 lines", long_file, {40000, 10000, 200, 1500, 0.5f}, 41},
      {"three lines", l1 + l2 + l3, {50000, 20000, 300, 2000, 0.7f}, 5},
  };
  for (const Row& row : rows) {
    Touch("tarnvale.dim", row.text);
    auto file = tl::Read_Launcher_Dimensions("tarnvale.dim");
    EXPECT_EQ(file.Values.Max_Points, row.shown.Max_Points) << row.name;
    EXPECT_EQ(file.Values.Max_Reflections, row.shown.Max_Reflections) << row.name;
    EXPECT_EQ(file.Values.Max_Parameters, row.shown.Max_Parameters) << row.name;
    EXPECT_EQ(file.Values.Max_Overlap, row.shown.Max_Overlap) << row.name;
    EXPECT_FLOAT_EQ(file.Values.Shorten, row.shown.Shorten) << row.name;
    const tl::Dimensions_Values typed{123456, 7, 999, 1234567, 0.25f};
    std::string error;
    ASSERT_TRUE(tl::Write_Launcher_Dimensions("tarnvale.dim", file, typed, error)) << row.name << error;
    const auto lines = Lines_Of("tarnvale.dim");
    ASSERT_EQ(lines.size(), row.lines_after) << row.name;
    // The comment lines beyond the 34th stay in the file.
    if (row.lines_after == 41) {
      EXPECT_EQ(lines[39], "! comment line 40");
    }
    EXPECT_EQ(lines[1].substr(11, 7), "      7") << row.name;
    EXPECT_EQ(lines[3].substr(11, 7), "1234567") << row.name;
    EXPECT_EQ(lines[3].find('!'), 22u) << row.name;
    const auto sizes = Refinement_Reading();
    EXPECT_EQ(sizes.MaxPOINT, 123456) << row.name;
    EXPECT_EQ(sizes.MaxREFLX, 7) << row.name;
    EXPECT_EQ(sizes.MaxPARAM, 999) << row.name;
    EXPECT_EQ(sizes.MaxOVERL, 1234567) << row.name;
    const auto again = tl::Read_Launcher_Dimensions("tarnvale.dim");
    const bool has_shorten = row.lines_after > 4;
    EXPECT_FLOAT_EQ(again.Values.Shorten, has_shorten ? 0.25f : 0.7f) << row.name;
  }
}

TEST_F(Dimensions_File_Test, DigitsBesideTheFieldsDoNotJoinTheNewValues) {
  Touch("tarnvale.dim",
        "MaxPOINT  =1234567 9! a\nMaxREFLX  = 20000  9 ! b\nMaxPARAM  =   300     ! c\nMaxOVERL  =  2000     ! d\n"
        "shorten   =0.71234567 ! e\n");
  auto file = tl::Read_Launcher_Dimensions("tarnvale.dim");
  EXPECT_EQ(file.Values.Max_Points, 1234567);
  std::string error;
  ASSERT_TRUE(tl::Write_Launcher_Dimensions("tarnvale.dim", file, {50000, 21000, 300, 2000, 0.5f}, error)) << error;
  const auto again = tl::Read_Launcher_Dimensions("tarnvale.dim");
  EXPECT_EQ(again.Values.Max_Points, 50000);
  EXPECT_EQ(again.Values.Max_Reflections, 21000);
  EXPECT_FLOAT_EQ(again.Values.Shorten, 0.5f);
  EXPECT_EQ(Lines_Of("tarnvale.dim")[0], "MaxPOINT  =  50000  ! a");
}

// The window-size key is the line whose first word is "shorten": a line that only mentions the
// word keeps its text, and the rewritten key line reads back with its comment in place.
TEST_F(Dimensions_File_Test, TheShortenKeyIsMatchedAsAWordAtItsPlace) {
  const std::string head =
      "MaxPOINT  = 40000     ! a\nMaxREFLX  = 10000     ! b\nMaxPARAM  =   200     ! c\n"
      "MaxOVERL  =  1500     ! d\n";
  struct Row {
    const char* name;
    std::string rest;                // lines 5 on
    float shown;                     // the fraction read before the rewrite
    std::vector<std::string> after;  // lines 5 on after writing 0.25
    bool keyed = true;               // a key line exists, so the new fraction reads back
  };
  const std::vector<Row> rows = {
      {"word after a value",
       "x = 1 shorten\nshorten   =  0.5      ! window\n",
       0.5f,
       {"x = 1 shorten", "shorten   =  0.250    ! window"}},
      {"comment holding the word",
       "! shorten = 0.9 is too big\nshorten = 0.6\n",
       0.6f,
       {"! shorten = 0.9 is too big", "shorten =  0.250"}},
      {"longer word", "shortened = 0.3\n  shorten=0.4 ! w\n", 0.4f, {"shortened = 0.3", "  shorten=  0.250 ! w"}},
      {"key without a value", "shorten ! no value\n", 0.7f, {"shorten   =  0.250 ! no value"}},
      {"equal sign in the comment", "shorten ! a = 0.1\n", 0.7f, {"shorten   =  0.250 ! a = 0.1"}},
      {"no key line", "x = 1 shorten\n", 0.7f, {"x = 1 shorten"}, false},
  };
  for (const Row& row : rows) {
    Touch("tarnvale.dim", head + row.rest);
    auto file = tl::Read_Launcher_Dimensions("tarnvale.dim");
    EXPECT_FLOAT_EQ(file.Values.Shorten, row.shown) << row.name;
    std::string error;
    tl::Dimensions_Values typed = file.Values;
    typed.Shorten = 0.25f;
    ASSERT_TRUE(tl::Write_Launcher_Dimensions("tarnvale.dim", file, typed, error)) << row.name << error;
    const auto lines = Lines_Of("tarnvale.dim");
    ASSERT_EQ(lines.size(), 4 + row.after.size()) << row.name;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), row.after) << row.name;
    EXPECT_FLOAT_EQ(tl::Read_Launcher_Dimensions("tarnvale.dim").Values.Shorten, row.keyed ? 0.25f : 0.7f) << row.name;
    EXPECT_EQ(Refinement_Reading().MaxPOINT, 40000) << row.name;
  }
}

TEST_F(Dimensions_File_Test, RefusedValuesAndFailedWrite) {
  struct Row {
    const char* name;
    std::string text;
    tl::Dimensions_Values typed;
    const char* message;
  };
  const std::string standard =
      "MaxPOINT  = 50000     ! a\nMaxREFLX  = 20000     ! b\nMaxPARAM  =   300     ! c\n"
      "MaxOVERL  =  2000     ! d\nshorten   =  0.7      ! e\n";
  const std::vector<Row> rows = {
      {"eight digits", standard, {12345678, 1, 1, 1, 0.7f}, "too wide for line 1"},
      {"wide fraction", standard, {1, 1, 1, 1, 123.5f}, "too wide for the shorten line"},
      {"no comment mark",
       "MaxPOINT  = 50000\nMaxREFLX  = 20000     ! b\nMaxPARAM  =   300     ! c\nMaxOVERL  =  2000     ! d\n",
       {1, 1, 1, 1, 0.7f},
       "Line 1 of the dimensions file has no room"},
      {"narrow span",
       standard.substr(0, 0) +
           "MaxPOINT= 5 ! a\nMaxREFLX  = 20000     ! b\nMaxPARAM  =   300     ! c\nMaxOVERL  =  2000     ! d\n",
       {1, 1, 1, 1, 0.7f},
       "no room for its value"},
  };
  for (const Row& row : rows) {
    Touch("tarnvale.dim", row.text);
    auto file = tl::Read_Launcher_Dimensions("tarnvale.dim");
    std::string error;
    EXPECT_FALSE(tl::Write_Launcher_Dimensions("tarnvale.dim", file, row.typed, error)) << row.name;
    EXPECT_NE(error.find(row.message), std::string::npos) << row.name << ": " << error;
    std::ifstream in("tarnvale.dim");
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, row.text) << row.name << ": a refused value leaves the file as it was";
  }
  auto file = tl::Read_Launcher_Dimensions("missing.dim");
  std::string error;
  EXPECT_FALSE(tl::Write_Launcher_Dimensions((root_ / "no" / "such" / "tarnvale.dim").string(), file, {}, error));
  EXPECT_NE(error.find("could not be written"), std::string::npos);
}

}  // namespace
}  // namespace launcher_test
