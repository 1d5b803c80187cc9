// The space-group checker's reflection lists in their four layouts, with the file name rule,
// the end of each list and I_max over the reflections kept.
#include "reflection_readers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace quendel;

namespace {

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::string l;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(l);
      l.clear();
    } else {
      l += c;
    }
  }
  if (!l.empty()) lines.push_back(l);
  return lines;
}

TEST(ReflectionReaders, PowderListsStopBeyondTheAngleAndCountOnlyKeptIntensities) {
  Reflection_Read_Settings st;
  st.Powder = true;
  st.Max_Angle = 40.0f;
  st.Fwhm_Factor = 2.0f;
  const std::string text =
      "Powder list title\n 7 reflections\n"
      "1 0 0 1 10.0 1.0 10.0 0.1\n2 0 0 1 20.0 1.0 20.0 0.1\n3 0 0 1 30.0 1.0 30.0 0.1\n"
      "4 0 0 1 40.0 1.0 39.0 0.1\n5 0 0 1 50.0 1.0 40.1 0.1\n6 0 0 1 999.0 1.0 41.0 0.1\n7 0 0 1 5.0 1.0 45.0 0.1\n";
  Reflection_Read r = Read_Check_Reflection_Lines(split(text), st);
  EXPECT_EQ(r.Error, "");
  EXPECT_EQ(r.Title, "Powder list title");
  ASSERT_EQ(r.List.size(), 5u);     // 41.0 > 40 + 2 x 0.1 ends the list
  EXPECT_FLOAT_EQ(r.I_Max, 50.0f);  // not the 999 of the record that ended it
  EXPECT_FLOAT_EQ(r.List[4].Two_Theta, 40.1f);
  // n_decl larger than the records present ends at the end of the lines.
  r = Read_Check_Reflection_Lines(split("t\n90\n1 0 0 1 10 1 10 0.1\n2 0 0 1 10 1 11 0.1\n"), st);
  EXPECT_EQ(r.List.size(), 2u);
  r = Read_Check_Reflection_Lines(split("t\n 3\n"), st);
  EXPECT_EQ(r.Error, "The number of reflections read  3 is too low!");
  st.Reflection_File = "x.hkl";
  r = Read_Check_Reflection_Lines(split("t\nabc\n"), st);
  EXPECT_EQ(r.Error, "Error reading the number of reflections in file x.hkl");
}

TEST(ReflectionReaders, SingleCrystalLayoutsReadUntilTheFirstRecordThatDoesNotFit) {
  Reflection_Read_Settings st;
  st.Hkl_Format = 0;
  // Fixed columns (3I4,2F8.2): a number without a point has two implied decimals; the closing
  // 0 0 0 record is a reflection of its own.
  Reflection_Read r = Read_Check_Reflection_Lines(split("   1   2   3  123.45    1.50\n  -1   0   2    1234     150\n"
                                                        "   0   0   0    0.00    0.00\n"),
                                                  st);
  ASSERT_EQ(r.List.size(), 3u);
  EXPECT_EQ(r.List[1].H[0], -1);
  EXPECT_FLOAT_EQ(r.List[1].Intensity, 12.34f);
  EXPECT_FLOAT_EQ(r.I_Max, 123.45f);
  st.Hkl_Format = 1;
  r = Read_Check_Reflection_Lines(split("1 2 3 10.5 1\n2,0,1,7,0.5\nend of list\n4 4 4 1 1\n"), st);
  ASSERT_EQ(r.List.size(), 2u);
  EXPECT_FLOAT_EQ(r.List[1].Sigma, 0.5f);
}

// A '/' followed by a number ends a free-format line's numbers there ("20/2" read as 20, the
// sigma after it as 0): the list is refused naming the line, in the powder and the free layout.
TEST(ReflectionReaders, ASlashBeforeNumbersRefusesTheList) {
  struct Case {
    bool powder;
    std::string text;
    const char* error;
  };
  const std::string powder_rows =
      "1 0 0 1 10.0 1.0 10.0 0.1\n2 0 0 1 20.0 1.0 20.0 0.1\n3 0 0 1 30.0 1.0 30.0 0.1\n"
      "4 0 0 1 40.0 1.0 35.0 0.1\n";
  const std::vector<Case> cases = {
      {true, "t\n 6/2\n" + powder_rows, "Error reading the number of reflections in file x.hkl"},
      {true, "t\n 6\n" + powder_rows + "5 0 0 1 20/2 1.0 36.0 0.1\n", "A '/' ends the numbers of line 7 in file x.hkl"},
      {false, "1 2 3 10.5 1\n2 0 1 7/2 0.5\n", "A '/' ends the numbers of line 2 in file x.hkl"},
      {false, "1 2 3 10.5 1\n2 0 1 7 0.5 / 3\n", "A '/' ends the numbers of line 2 in file x.hkl"},
      {false, "1 2 3 10.5 1\n2 0 1 7 0.5 / remark\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Reflection_Read_Settings st;
    st.Powder = c.powder;
    st.Hkl_Format = 1;
    st.Max_Angle = 90.0f;
    st.Reflection_File = "x.hkl";
    const Reflection_Read r = Read_Check_Reflection_Lines(split(c.text), st);
    EXPECT_EQ(r.Error, c.error);
  }
}

TEST(ReflectionReaders, CifLoopsArePositionedAfterTheirTagsAndSkipCosineLines) {
  const std::string head =
      "data_x\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_refln_F_squared_meas\n"
      "_refln_F_squared_sigma\n";
  const std::string rows = "   1    0    0    12.00     1.00\n   2    0    0    24.00     2.00\n";
  std::size_t first = 0;
  bool cos = true;
  Position_CIF_Reflections(split(head + rows), first, cos);
  EXPECT_EQ(first, 7u);
  EXPECT_FALSE(cos);
  Reflection_Read_Settings st;
  st.Hkl_Format = 2;
  Reflection_Read r = Read_Check_Reflection_Lines(split(head + rows + "   0    0    0     0.00     0.00\n"), st);
  ASSERT_EQ(r.List.size(), 2u);
  EXPECT_FLOAT_EQ(r.I_Max, 24.0f);
  const std::string cosines = head + "_refln_nonius_diffracted_cos_cstar\n" +
                              "   1    0    0  1200000   100000\n 0.1\n" + "   2    0    0    24.00     2.00\n 0.2\n";
  r = Read_Check_Reflection_Lines(split(cosines), st);
  ASSERT_EQ(r.List.size(), 2u);
  EXPECT_FLOAT_EQ(r.List[0].Intensity, 12.0f);  // five implied decimals
  r = Read_Check_Reflection_Lines(split("data_x\nloop_\n_refln_index_h\n" + rows), st);
  EXPECT_TRUE(r.List.empty());
}

TEST(ReflectionReaders, FileNamesGetTheirExtensionAndMissingFilesAreReported) {
  const auto dir =
      std::filesystem::temp_directory_path() / "quendel_readers.v2";  // a point in a folder is no extension
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "list.hkl") << "1 0 0 5 1\n";
  Reflection_Read_Settings st;
  st.Hkl_Format = 1;
  st.Reflection_File = (dir / "list").string();
  Reflection_Read r = Read_Check_Reflections(st);
  EXPECT_EQ(r.File_Name, (dir / "list.hkl").string());
  EXPECT_EQ(r.List.size(), 1u);
  st.Reflection_File = (dir / "none.dat").string();
  r = Read_Check_Reflections(st);
  EXPECT_EQ(r.Error, "Sorry, not found the reflection file " + st.Reflection_File);
  std::filesystem::remove_all(dir);
}

}  // namespace
