// The viewer's settings file round trip, the command-line directory and the status-bar texts.
#include "viewer_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace reciprocal {
namespace {

namespace fs = std::filesystem;

// Reads the file through its stream buffer, so line ends and trailing blanks survive for exact
// comparison. A file that cannot be opened gives an empty string.
std::string Text_Of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A private HOME with a work tree, the current directory put back afterwards.
class Viewer_Settings : public ::testing::Test {
 protected:
  // The current directory and HOME are saved before anything changes, so that TearDown can put
  // them back.
  void SetUp() override {
    saved_cwd_ = fs::current_path();
    const char* home = std::getenv("HOME");
    // A null result of getenv must not reach the string, so it becomes an empty one.
    saved_home_ = home == nullptr ? "" : home;
    // The process number keeps test processes that run at the same time in separate trees.
    root_ = fs::temp_directory_path() / ("keml_settings_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "start");
    fs::create_directories(root_ / "work dir");
    // On POSIX current_path() reports a path with symbolic links resolved. Without this, a linked
    // temp folder would make the path comparisons fail. The folder must already exist for
    // canonical.
    root_ = fs::canonical(root_);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    fs::current_path(root_ / "start");
    // The start record is global, so each test begins with a fresh one.
    Viewer_Start = Viewer_Start_Type{};
  }
  void TearDown() override {
    // The tree is left before it is deleted further down.
    fs::current_path(saved_cwd_);
    ::setenv("HOME", saved_home_.c_str(), 1);
    fs::remove_all(root_);
  }
  fs::path Settings() const { return root_ / "home" / ".tvs" / "keml.set"; }
  fs::path saved_cwd_;
  std::string saved_home_;
  fs::path root_;
};

TEST_F(Viewer_Settings, WriterMakesTheFolderAndWritesThreeExactLines) {
  fs::current_path(root_ / "work dir");
  // The writer stores the current directory and then goes back to this one, so the two must differ
  // to tell them apart.
  Viewer_Start.Start_Directory = (root_ / "start").string();
  Write_Viewer_Settings();
  EXPECT_EQ(Text_Of(Settings()),
            "! Last Working Directory \n  LastDirectory = " + (root_ / "work dir").string() + "\n   \n");
  EXPECT_EQ(fs::current_path(), root_ / "start") << "the start directory is current again";
  EXPECT_EQ(Viewer_Start.File_Buffer, Settings().string());
}

TEST_F(Viewer_Settings, RoundTripThroughTheReaderRestoresTheDirectory) {
  fs::current_path(root_ / "work dir");
  Write_Viewer_Settings();
  fs::current_path(root_ / "start");
  // With the record emptied, the values checked below can only come from the reader.
  Viewer_Start = Viewer_Start_Type{};
  Read_Viewer_Settings();
  // The reader notes the directory it was called in before it moves to the stored one.
  EXPECT_EQ(Viewer_Start.Start_Directory, (root_ / "start").string());
  EXPECT_EQ(Viewer_Start.Last_Directory, (root_ / "work dir").string());
  EXPECT_EQ(fs::current_path(), root_ / "work dir");
}

TEST_F(Viewer_Settings, ReaderKeysCommentsAndMissingFile) {
  Read_Viewer_Settings();  // no file: nothing changes, no failure
  EXPECT_EQ(fs::current_path(), root_ / "start");
  EXPECT_TRUE(Viewer_Start.Last_Directory.empty());

  // An ofstream creates no folders, and the writer has not run in this test.
  fs::create_directories(Settings().parent_path());
  // Comments and blank lines are skipped, the key counts in any case by its first five letters,
  // and a later key overrides an earlier one; a directory that does not exist is kept but not entered.
  std::ofstream(Settings()) << "! LastDirectory = " << root_.string() << "\n"
                            << "\n"
                            << "   ! lastdirectory = /nowhere\n"
                            << "  lastDIR=" << (root_ / "start").string() << "\n"
                            << "  LASTDirectory = " << (root_ / "work dir").string() << "  \r\n"
                            << "  other = /tmp\n";
  // The temporary stream above is closed at the end of its statement, so the reader finds the
  // whole text. The lastDIR line gives "start", then LASTDirectory replaces it with "work dir",
  // without its trailing blanks and carriage return.
  Read_Viewer_Settings();
  EXPECT_EQ(Viewer_Start.Last_Directory, (root_ / "work dir").string());
  EXPECT_EQ(fs::current_path(), root_ / "work dir");

  fs::current_path(root_ / "start");
  // Opening the stream again truncates the file, so this is its only line.
  std::ofstream(Settings()) << "  LastDirectory = " << (root_ / "missing").string() << "\n";
  Read_Viewer_Settings();
  EXPECT_EQ(Viewer_Start.Last_Directory, (root_ / "missing").string());
  EXPECT_EQ(fs::current_path(), root_ / "start");
}

// A deep folder's path is kept whole: a cut one names another folder.
TEST_F(Viewer_Settings, LongDirectoryLineIsReadWhole) {
  fs::create_directories(Settings().parent_path());
  const std::string long_name = "/" + std::string(149, 'x') + "/yyyy.level-" + std::string(100, 'z');
  std::ofstream(Settings()) << "  LastDirectory = " << long_name << "\n";
  Read_Viewer_Settings();
  EXPECT_EQ(Viewer_Start.Last_Directory, long_name);
}

TEST_F(Viewer_Settings, CommandLineDirectoryWinsAndBareNamesChangeNothing) {
  struct Case {
    std::string Argument;
    fs::path Expected;
  };
  // Only the folder part counts: no sample.xtd is ever created. The relative case is resolved from
  // "start" and leads back to it, while a missing folder leaves the directory alone.
  const Case cases[] = {
      {"sample.xtd", root_ / "start"},
      {"", root_ / "start"},
      {(root_ / "work dir" / "sample.xtd").string(), root_ / "work dir"},
      {"../start/x.xtd", root_ / "start"},
      {"/no/such/folder/x.xtd", root_ / "start"},
  };
  for (const Case& c : cases) {
    // An earlier case may have moved to "work dir", so each one starts from the same place.
    fs::current_path(root_ / "start");
    Use_Command_Line_Directory(c.Argument);
    EXPECT_EQ(fs::current_path(), c.Expected) << c.Argument;
    // The argument is kept as given, even when its folder cannot be entered.
    EXPECT_EQ(Viewer_Start.File_Buffer, c.Argument);
  }
}

TEST(Viewer_Status_Texts, CellSpaceGroupAndHkl) {
  quellix::metrics::Cell_Type cell;
  cell.Lengths = {5.4309f, 12.25f, 100.0f};
  cell.Angles = {90.0f, 104.5f, 119.99f};
  // Lengths take 12 columns with four decimals, angles 8 columns with two, which makes 60
  // characters in all.
  EXPECT_EQ(Cell_Status_Text(cell), "      5.4309     12.2500    100.0000   90.00  104.50  119.99");

  quellix::spacegroups::Spg_Type group;
  // The Hermann-Mauguin symbol comes first, then the Hall symbol, then "Unknown". Outer blanks are
  // trimmed, inner ones stay.
  EXPECT_EQ(Space_Group_Status_Text(group), "Unknown");
  group.Hall_Symbol = " -P 2ybc";
  EXPECT_EQ(Space_Group_Status_Text(group), "-P 2ybc");
  group.HM_Symbol = "  P 21/c  ";
  EXPECT_EQ(Space_Group_Status_Text(group), "P 21/c");

  EXPECT_EQ(Hkl_Status_Text(-12, 0, 3), "-12  0  3");
  // This case shows that two blanks separate the indices. A plain width of three would give the
  // same text for -12 0 3, but would run 1234 and -999 together.
  EXPECT_EQ(Hkl_Status_Text(1234, -999, 7), "1234  -999  7");
}

}  // namespace
}  // namespace reciprocal
