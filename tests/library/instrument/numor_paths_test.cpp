// Data directories and numor paths on a scratch data tree, with compressed numors decoded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "instrument/lzw_decoder.h"
#include "instrument/numor_paths.h"
#include "instrument/numor_records.h"
#include "instrument/numors_to_pattern.h"
#include "instrument/powder_numors.h"
#include "../../common/module_message.h"

namespace qi = quellix::instrument;
namespace fs = std::filesystem;
namespace qp = quellix::patterns;

namespace {

using ::testing_support::Module_Message;

// Gives a test its own scratch tree and points the module's global data root at it. TearDown
// deletes the tree but leaves the globals as they are, so a later test has to set the root it
// needs, or lower the flag as NoDataRootFindsNothing does.
struct Data_Tree : ::testing::Test {
  fs::path root;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "numor_tree_XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters in place, so it needs a named,
    // writable string.
    root = mkdtemp(pattern.data());
    qi::Set_KVR_Data_Directory(root.string());
    // A fatal failure in SetUp keeps the test body from running against a wrong root.
    ASSERT_FALSE(qi::Err_Instrm_Data);
    qi::Set_Default_Temp_Directory();
    ASSERT_TRUE(qi::Temp_Directory_Set);
  }
  void TearDown() override {
    // With an error_code the removal reports a failure there instead of throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  // The root as the module holds it, with its closing slash, so expected paths can be appended
  // directly.
  std::string R() const { return qi::KVR_Data_Directory; }
  // Creates the parent directories first, because ofstream does not. Binary mode keeps compressed
  // bytes unchanged, and the temporary stream closes at the end of its statement, so the text is
  // written out before the code under test looks for it.
  void Make_File(const std::string& relative, const std::string& text) {
    const fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
};

// A file that cannot be opened gives an empty string and no error; the difference then shows in
// the comparison made by the caller.
std::string Read_Text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The year in UTC; tm_year counts from 1900.
int This_Year() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

TEST(NumorPaths, DirectoryAndYearCycleTexts) {
  EXPECT_EQ(qi::Directory_Text("c:\\data\\kvr\\"), "c:/data/kvr/");
  // Trailing blanks go and a closing slash is added, but a text of blanks stays empty and does not
  // become the root directory "/".
  EXPECT_EQ(qi::Directory_Text("/data/kvr   "), "/data/kvr/");
  EXPECT_EQ(qi::Directory_Text("   "), "");
  struct Case {
    int year, cycle;
    const char* text;
  };
  // The text is the last two digits of the year, zero-padded, and then the cycle: 2012 and 12 both
  // give "12", 2000 gives "00".
  for (const Case& c :
       {Case{2012, 3, "123"}, Case{12, 3, "123"}, Case{2005, 1, "051"}, Case{2000, 7, "007"}, Case{1999, 6, "996"}}) {
    EXPECT_EQ(qi::Year_Cycle_Text(c.year, c.cycle), c.text);
  }
}

TEST(NumorPaths, YearCycleSearch) {
  std::string text;
  // The search position is global state. One step back from cycle 1 of year 0 wraps to cycle 7 of
  // year 99.
  qi::Search_Year = 0;
  qi::Search_Cycle = 1;
  qi::Next_Year_Cycle(text);
  EXPECT_EQ(text, "997");
  // A flag that is passed but false neither restarts nor steps, so the text stays "997"; leaving
  // the flag out is what steps.
  const bool keep = false;
  qi::Next_Year_Cycle(text, &keep);
  EXPECT_EQ(text, "997");
  // Year 73, cycle 1 is the last place searched. The step past it gives the empty text, which ends
  // the loop below.
  qi::Search_Year = 73;
  qi::Search_Cycle = 1;
  qi::Next_Year_Cycle(text);
  EXPECT_EQ(text, "");
  // From this year's cycle 7 back to year 73's cycle 1.
  const bool reset = true;
  qi::Next_Year_Cycle(text, &reset);
  const int yy = This_Year() % 100;
  EXPECT_EQ(text, qi::Year_Cycle_Text(yy, 7));
  std::vector<std::string> seen;
  while (!text.empty()) {
    seen.push_back(text);
    qi::Next_Year_Cycle(text);
  }
  // The years run from yy down to 0 and then from 99 to 73, which is 27 more: for yy = 26 that is
  // 27 + 27 = 54 years and 378 texts. From yy = 73 on there is no wrap.
  const int years = yy >= 73 ? yy - 72 : yy + 1 + 27;
  ASSERT_EQ(std::ssize(seen), 7 * years);
  EXPECT_EQ(seen.back(), "731");
  // Adding 99 steps one year back modulo 100 without going negative: 26 becomes 125, read as 25.
  EXPECT_EQ(seen[7], qi::Year_Cycle_Text(yy + 99, 7));
}

TEST_F(Data_Tree, NumorPlaces) {
  // The number is padded to six digits and the instrument lower-cased. The second of the six
  // digits picks the subdirectory: 012345 goes to kl7_1, and 912345 to kj7_1, not kj7_9. KA7 has
  // no such level.
  EXPECT_EQ(qi::Numor_Place("data", 5, "KB7"), R() + "data/kb7/kb7_0/000005");
  EXPECT_EQ(qi::Numor_Place("data-1", 5, "KB7"), R() + "data-1/kb7/kb7_0/000005");
  EXPECT_EQ(qi::Numor_Place("data", 5, "KA7"), R() + "data/ka7/000005");
  EXPECT_EQ(qi::Numor_Place("123", 12345, "KL7"), R() + "123/kl7/kl7_1/012345");
  EXPECT_EQ(qi::Numor_Place("123", 912345, "kj7"), R() + "123/kj7/kj7_1/912345");
}

TEST_F(Data_Tree, BuildNumorPathFindsPlainAndCompressedNumors) {
  std::string path, compressed;
  // Not present anywhere.
  qi::Build_Numor_Path(5, "KB7", path, nullptr, nullptr, &compressed);
  EXPECT_EQ(path, "");
  EXPECT_EQ(compressed, "");
  // Undated: data-1 when data has none.
  Make_File("data-1/kb7/kb7_0/000005", "numor five");
  qi::Build_Numor_Path(5, "KB7", path, nullptr, nullptr, &compressed);
  EXPECT_EQ(path, R() + "data-1/kb7/kb7_0/000005");
  // For a plain numor both outputs name the same file.
  EXPECT_EQ(compressed, path);
  // A ".Z" numor of year 2012, cycle 3, decoded into the private temporary directory, over an
  // older file of the same name there.
  const fs::path z = fs::path(TARNVALE_TEST_DATA) / "instrument" / "lzw_b12.Z";
  const std::string z_text = Read_Text(z.string());
  Make_File("123/kl7/kl7_1/012345.Z", z_text);
  // Planted so that the comparison below fails if the old file is left in place or only partly
  // overwritten.
  std::ofstream(qi::Temp_Directory + "012345") << "an older numor";
  const int year = 2012, cycle = 3;
  qi::Build_Numor_Path(12345, "KL7", path, &year, &cycle, &compressed);
  EXPECT_EQ(path, qi::Temp_Directory + "012345");
  EXPECT_EQ(compressed, R() + "123/kl7/kl7_1/012345.Z");
  std::vector<std::uint8_t> expected;
  std::string message;
  // The expected bytes come from the same decoder, so this checks which file was chosen and how it
  // was written, not the decoding itself.
  ASSERT_TRUE(qi::Decode_LZW(std::vector<std::uint8_t>(z_text.begin(), z_text.end()), expected, message));
  EXPECT_EQ(Read_Text(path), std::string(expected.begin(), expected.end()));
  // The private directory is the caller's alone.
  EXPECT_EQ(fs::status(qi::Temp_Directory).permissions() & fs::perms::all, fs::perms::owner_all);
  // Without a year, the dated search from this year back finds it in an earlier cycle.
  const std::string yyc = qi::Year_Cycle_Text(This_Year(), 5);
  Make_File(yyc + "/kh7/kh7_0/000042", "forty-two");
  qi::Build_Numor_Path(42, "KH7", path, nullptr, nullptr, &compressed);
  EXPECT_EQ(path, R() + yyc + "/kh7/kh7_0/000042");
  // A ".Z" that is no compressed data: blank paths and the error.
  Make_File("124/ka7/000007.Z", "plain text, not compressed");
  const int cycle4 = 4;
  // Clears the global flag, so the error seen below can only come from the next call.
  qi::Reset_Instrm_Data_Error();
  qi::Build_Numor_Path(7, "KA7", path, &year, &cycle4, &compressed);
  EXPECT_EQ(path, "");
  EXPECT_EQ(compressed, "");
  EXPECT_TRUE(qi::Err_Instrm_Data);
  // The failed decoding must leave no file behind that a reader could take for the numor.
  EXPECT_FALSE(fs::exists(qi::Temp_Directory + "000007"));
}

TEST_F(Data_Tree, InstrumentDirectories) {
  fs::create_directories(root / "data" / "kl7");
  const std::string kl7 = "KL7";
  qi::Set_Instrm_Data_Directory(nullptr, &kl7);
  EXPECT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  // The same lower-case rule as the numor paths.
  EXPECT_EQ(qi::Instrm_Data_Directory, R() + "data/kl7/");
  EXPECT_TRUE(qi::Instrm_Data_Directory_Set);
  const int year = 2012, cycle = 3;
  qi::Set_Instrm_Data_Directory(nullptr, &kl7, &year, &cycle);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, Module_Message("The INSTRM directory: '" + R() + "123/kl7/' doesn't exist"));
  // A failed call also clears the directory set by the successful one before it, so no stale path
  // remains.
  EXPECT_EQ(qi::Instrm_Data_Directory, "");
  EXPECT_FALSE(qi::Instrm_Data_Directory_Set);
  const std::string blank = "   ";
  // A blank directory that is given and a directory left out are told apart by their messages.
  qi::Set_Instrm_Data_Directory(&blank);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "Provided working directory string is empty");
  qi::Set_Instrm_Data_Directory();
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "A working directory or an instrument name must be at least provided.");
  qi::Set_Instrm_Data_Directory(nullptr, &blank);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "An instrument name must be at least provided");
  const std::string work = root.string();
  qi::Set_Instrm_Data_Directory(&work);
  EXPECT_FALSE(qi::Err_Instrm_Data);
  EXPECT_EQ(qi::Instrm_Data_Directory, R());
  qi::Set_KVR_Data_Directory((root / "absent").string());
  EXPECT_EQ(qi::Err_Instrm_Data_Mess,
            Module_Message("The KVR directory: '" + (root / "absent").string() + "/' doesn't exist"));
  EXPECT_FALSE(qi::KVR_Data_Directory_Set);
  const std::string geometry = (root / "none").string();
  qi::Set_Instrm_Geometry_Directory(&geometry);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, "The INSTRM Geometry directory doesn't exist, current directory assumed");
  EXPECT_EQ(qi::Instrm_Geometry_Directory, "");
}

TEST(NumorPaths, NoDataRootFindsNothing) {
  ::unsetenv("KVRDATA");
  // With the variable unset and the flag lowered there is no root to search; the starting text
  // "old" shows that the path is cleared.
  qi::KVR_Data_Directory_Set = false;
  std::string path = "old";
  qi::Build_Numor_Path(5, "KB7", path);
  EXPECT_EQ(path, "");
  EXPECT_FALSE(qi::KVR_Data_Directory_Set);
}

TEST_F(Data_Tree, HeaderAndFrameLines) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += "header line\n";
  for (int f = 0; f < 3; ++f) {
    // A line of ten S opens a frame and counts as part of it: 1 + 12 = 13 lines, after a header of
    // 25.
    text += std::string(10, 'S') + "\n";
    for (int i = 0; i < 12; ++i) text += "frame line\n";
  }
  Make_File("numor", text);
  int header = -1, frame = -1;
  qi::Count_Header_Frame_Lines((root / "numor").string(), header, frame);
  EXPECT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  EXPECT_EQ(header, 25);
  EXPECT_EQ(frame, 13);
  Make_File("no_header", std::string(10, 'S') + "\nline\n");
  const std::string no_header = (root / "no_header").string();
  qi::Count_Header_Frame_Lines(no_header, header, frame);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, Module_Message(" " + no_header + " has no header."));
  Make_File("no_frame", "a\nb\n");
  const std::string no_frame = (root / "no_frame").string();
  qi::Count_Header_Frame_Lines(no_frame, header, frame);
  // The header count is still delivered when the missing frame is reported.
  EXPECT_EQ(header, 2);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, Module_Message(" " + no_frame + " has no frame."));
  const std::string missing = (root / "missing").string();
  qi::Count_Header_Frame_Lines(missing, header, frame);
  EXPECT_EQ(qi::Err_Instrm_Data_Mess, Module_Message(" The file " + missing + " does not exist."));
}

}  // namespace

namespace {

// A compressed KB7 numor of an earlier cycle found in the data tree, decoded, read and turned
// into its pattern.
TEST_F(Data_Tree, CompressedNumorToPattern) {
  const fs::path z = fs::path(TARNVALE_TEST_DATA) / "instrument" / "kb7_102577.Z";
  // Last year's cycle 2 comes after twelve others in the search order: seven of this year and
  // cycles 7 to 3 of the last.
  const std::string yyc = qi::Year_Cycle_Text(This_Year() - 1, 2);
  Make_File(yyc + "/kb7/kb7_0/102577.Z", Read_Text(z.string()));
  std::string path, compressed;
  qi::Build_Numor_Path(102577, "KB7", path, nullptr, nullptr, &compressed);
  ASSERT_EQ(path, qi::Temp_Directory + "102577");
  EXPECT_EQ(compressed, R() + yyc + "/kb7/kb7_0/102577.Z");
  std::vector<qi::Powder_Numor_Type> list(1);
  qi::Read_Powder_Numor(path, "KB7", list[0]);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  qp::Diffraction_Pattern pattern;
  qi::Numors_To_Pattern(list, 1, {true}, pattern);
  ASSERT_FALSE(qi::Err_Instrm_Data) << qi::Err_Instrm_Data_Mess;
  ASSERT_EQ(pattern.n_points, 30);
  // Cell i holds 7 (i + 1) counts, so the thirtieth has 210.
  EXPECT_EQ(pattern.y[29], 210.0f);
  EXPECT_NE(pattern.title.find("Numors added from  102577 to  102577"), std::string::npos);
}

}  // namespace
