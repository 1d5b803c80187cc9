// The magnetic space-group information program: look-ups over the database, and whole runs as
// a process fed its answers on standard input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_database_listing.h"
#include "strings/fixed_text.h"
#include "strings/setting_transformations.h"
#include "strings/string_utilities.h"
#include "system/units.h"
#include "../../common/og_bns_settings.h"
#include "../../common/tool_process.h"
#include "trelvik.h"

namespace {

namespace fs = std::filesystem;
namespace mdb = quellix::magnetic;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// The build's suite directory, laid out as an installed suite (Docs/magnetic_data.txt).
const std::string Suite_Root = TARNVALE_SUITE_DIR;

class Trelvik : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ::setenv("TARNVALE", Suite_Root.c_str(), 1);
    mdb::Load_Magnetic_Database_Text();
    ASSERT_TRUE(mdb::MagDB_Loaded) << mdb::Err_MagDB_Mess;
  }

  // What the library lists for group g on a file unit (as the program writes its results file).
  static std::string Library_Listing(int g, bool with_setting = false, quellix::Mat3f m = {}, quellix::Vec3f o = {},
                                     bool direct = true, std::string_view kind = "BNS") {
    const fs::path p = fs::temp_directory_path() / ("trelvik_expected_" + std::to_string(::getpid()) + ".txt");
    namespace sys = quellix::system;
    EXPECT_EQ(sys::Open_Unit(77, p.string(), {sys::File_Status::Replace, sys::File_Action::Write}), 0);
    mdb::write_magnetic_data(g, 77);
    if (with_setting) mdb::write_magnetic_data(g, 77, m, o, direct, kind);
    sys::Close_Unit(77);
    std::string text = Read_Text_File(p);
    fs::remove(p);
    return text;
  }

  static int Run(const fs::path& dir, const std::string& keyboard, const std::string& root = Suite_Root) {
    return Run_Tool(dir, TRELVIK_EXE, {}, keyboard, {"TARNVALE=" + root});
  }
};

TEST_F(Trelvik, EveryGroupIsFoundByEachOfItsNumbersSymbolsAndLabels) {
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g) {
    const auto& e = mdb::MagDB.Groups[g];
    // Every serial number is found, also those more than 180 places from their index.
    ASSERT_EQ(trelvik::Find_By_Serial_Number(e.OG_Parts[2]), g) << g;
    ASSERT_EQ(trelvik::Find_By_OG_Label(std::string(quellix::strings::Trim_Right(e.OG_Number))), g) << e.OG_Number;
    ASSERT_EQ(trelvik::Find_By_BNS_Label(std::string(quellix::strings::Trim_Right(e.BNS_Number))), g) << e.BNS_Number;
    // Symbols may repeat between settings: the first group carrying the symbol is returned.
    const int by_og = trelvik::Find_By_OG_Symbol(e.OG_Symbol);
    ASSERT_GE(by_og, 1);
    ASSERT_LE(by_og, g);
    ASSERT_EQ(quellix::strings::Trim_Right(mdb::MagDB.Groups[by_og].OG_Symbol),
              quellix::strings::Trim_Right(e.OG_Symbol));
    ASSERT_EQ(trelvik::Find_By_BNS_Symbol(e.BNS_Symbol), g);
  }
  EXPECT_EQ(trelvik::Find_By_Serial_Number(0), 0);
  EXPECT_EQ(trelvik::Find_By_Serial_Number(1652), 0);
  EXPECT_EQ(trelvik::Find_By_OG_Label("55.4.4444"), 0);
  EXPECT_EQ(trelvik::Find_By_BNS_Symbol("p1"), 0);  // symbols compare case-sensitively
}

TEST_F(Trelvik, FamilyAndTransformationListingsCoverTheirGroups) {
  int og62 = 0, bns62 = 0, four = 0;
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g) {
    const auto& e = mdb::MagDB.Groups[g];
    og62 += e.OG_Parts[0] == 62;
    bns62 += e.BNS_Parts[0] == 62;
    four += e.Mag_Type == 4;
  }
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  };
  const std::string og = trelvik::Family_Listing(62, false), bns = trelvik::Family_Listing(62, true);
  EXPECT_EQ(count(og, " -> Group Number: "), og62);
  EXPECT_EQ(count(bns, " -> Group Number: "), bns62);
  EXPECT_GT(og62, 5);
  // The first line of the OG family: the running count, the group number and both descriptions.
  const std::string first = og.substr(0, og.find('\n'));
  EXPECT_EQ(first.substr(0, 25), "  #   1 -> Group Number: ");
  EXPECT_NE(first.find(" BNS: "), std::string::npos);
  EXPECT_NE(first.find("     Magnetic Group type:"), std::string::npos);
  EXPECT_EQ(first.size(), 3u + 4 + 18 + 4 + 33 + 58 + 1);
  const std::string list = trelvik::Transformation_Listing();
  EXPECT_EQ(count(list, "\n"), four);
  EXPECT_EQ(count(og, "           OG-BNS transformation: "), count(og, "type:4"));
}

TEST_F(Trelvik, RunListsGroupsAsTheLibraryAndEndsOnEndOfInput) {
  const fs::path dir = Fresh_Tool_Folder("trelvik", "run");
  const int g444 = trelvik::Find_By_Serial_Number(444);
  const int g10 = trelvik::Find_By_OG_Symbol(mdb::MagDB.Groups[10].OG_Symbol);
  const auto& e10 = mdb::MagDB.Groups[10];
  const int g45 = trelvik::Find_By_BNS_Label("45.237");
  ASSERT_GT(g444, 0);
  ASSERT_GT(g45, 0);
  // notation; option 1 (0 out of range, then 444), no setting, pause; option " 2" by OG symbol
  // with a setting of determinant -1 (refused); option 5 with the setting b,c,a;0,0,1/2 direct;
  // option 9; option 1 with a word; then the input ends in the middle of the menu.
  const std::string keyboard = "1\n1\n0\n444\n\n\n 2\n" + std::string(quellix::strings::Trim_Right(e10.OG_Symbol)) +
                               "\n-b,c,a;0,0,1/2\n\n5\n45.237\nb,c,a;0,0,1/2\nd\n\n9\n\n1\nabc\n\n";
  ASSERT_EQ(Run(dir, keyboard), 0);
  const std::string screen = Read_Text_File(dir / "screen.txt");
  EXPECT_NE(screen.find(" ... done ...."), std::string::npos);
  EXPECT_NE(screen.find(" => The number of the Shubnikov group should be between 1 and 1651!"), std::string::npos);
  EXPECT_NE(screen.find(" => The transformation matrix should have a determinant equal to ONE!"), std::string::npos);
  EXPECT_NE(screen.find(" => Enter a new OG setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): "), std::string::npos);
  EXPECT_NE(screen.find(" => Enter a new BNS setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): "), std::string::npos);
  int errors = 0;
  for (std::size_t p = screen.find(" => Error in the previous command ..."); p != std::string::npos;
       p = screen.find(" => Error in the previous command ...", p + 1))
    ++errors;
  EXPECT_EQ(errors, 2);  // option 9 and the word given to option 1
  quellix::Mat3f m{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  const std::string expected =
      Library_Listing(g444) + Library_Listing(g10) + Library_Listing(g45, true, m, {0, 0, 0.5f}, true, "BNS");
  EXPECT_EQ(Read_Text_File(dir / "trelvik_results.txt"), expected);
}

// Every transformation of option 8 takes the OG description of its group onto the BNS one, and
// the family listings print the same text.
TEST_F(Trelvik, EveryListedOGBNSTransformationRelatesTheTwoSettings) {
  std::istringstream list(trelvik::Transformation_Listing());
  int lines = 0;
  for (std::string line; std::getline(list, line);) {
    ++lines;
    const int g = std::stoi(line.substr(0, 5));
    const std::size_t open = line.rfind('(');
    ASSERT_NE(open, std::string::npos) << line;
    std::string text = line.substr(open);
    std::erase(text, ' ');
    quellix::Mat3f rows{};
    quellix::Vec3f origin{};
    quellix::strings::Parse_Setting_Transformation(text, rows, origin);
    ASSERT_FALSE(quellix::strings::String_Error_Flag) << line;
    EXPECT_EQ(quellix::testing_support::OG_BNS_Mismatch(mdb::MagDB, mdb::MagDB.Groups[g], rows, origin), "") << line;
  }
  EXPECT_EQ(lines, 517);
  EXPECT_NE(trelvik::Family_Listing(18, true).find("           OG-BNS transformation: (1/4,0,0; b,c,a)\n"),
            std::string::npos);
}

// A setting whose positions are longer than the screen's columns, and the inverse of another:
// both listed whole, in the setting the heading names, on the screen and in the results file.
TEST_F(Trelvik, SettingsAreListedWholeAndAsNamed) {
  const fs::path dir = Fresh_Tool_Folder("trelvik", "settings");
  ASSERT_EQ(Run(dir, "1\n5\n76.7\na-b,a,c;1/4,1/8,0\nd\n\n5\n3.1\nb,c,a;0,0,1/2\ni\n\n0\n"), 0);
  const std::string screen = Read_Text_File(dir / "screen.txt");
  EXPECT_NE(screen.find("#  2: (-x-y+7/8,2x+y+3/4,z+1/4;-u-v,2u+v,w)   #  3: "), std::string::npos);
  EXPECT_NE(screen.find("transformed from the standard setting to: (c,a,b; 0,-1/2,0)"), std::string::npos);
  EXPECT_NE(screen.find("(-x,-y,z;-u,-v,w)"), std::string::npos);
  const int g76 = trelvik::Find_By_BNS_Label("76.7"), g3 = trelvik::Find_By_BNS_Label("3.1");
  const quellix::Mat3f m76{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, bca{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  EXPECT_EQ(Read_Text_File(dir / "trelvik_results.txt"),
            Library_Listing(g76, true, m76, {0.25f, 0.125f, 0}) + Library_Listing(g3, true, bca, {0, 0, 0.5f}, false));
}

TEST_F(Trelvik, FamilyOptionsAndTheListOfTransformationsGoToTheScreenOnly) {
  const fs::path dir = Fresh_Tool_Folder("trelvik", "families");
  // mx,my,mz notation; option 6 by number then by a BNS symbol then an unknown one; option 7;
  // option 8 and its pause; exit.
  ASSERT_EQ(Run(dir, "2\n6\n62\nPnma\nXyz\n\n7\n62\n\n8\n\n0\n"), 0);
  const std::string screen = Read_Text_File(dir / "screen.txt");
  const std::string og = trelvik::Family_Listing(62, false), bns = trelvik::Family_Listing(62, true);
  const auto first = screen.find(og);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(screen.find(og, first + og.size()), std::string::npos);  // "Pnma" is group 62 too
  EXPECT_NE(screen.find(bns), std::string::npos);
  EXPECT_NE(screen.find(trelvik::Transformation_Listing()), std::string::npos);
  EXPECT_EQ(Read_Text_File(dir / "trelvik_results.txt"), "");
}

TEST_F(Trelvik, MissingDatabaseStopsWithItsMessageAndNoResultsFile) {
  const fs::path dir = Fresh_Tool_Folder("trelvik", "nodb");
  EXPECT_EQ(Run(dir, "\n", dir.string()), 1);
  const std::string screen = Read_Text_File(dir / "screen.txt");
  EXPECT_NE(screen.find(" ... Error reading the database ...."), std::string::npos);
  EXPECT_NE(screen.find(" ... Press <cr> to finish"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "trelvik_results.txt"));
  // Standard input ending at once: the same end, without waiting.
  EXPECT_EQ(Run(dir, "", dir.string()), 1);
}

TEST_F(Trelvik, WithoutTarnvaleTheDatabaseOfItsBuildTreeOrInstallIsRead) {
  // The program as built, a copy in an install layout beside its Docs folder, and a copy with no
  // suite around it.
  const fs::path dir = Fresh_Tool_Folder("trelvik", "unset");
  fs::create_directories(dir / "inst" / "bin");
  fs::create_directories(dir / "inst" / "Docs");
  fs::create_directories(dir / "alone" / "bin");
  fs::copy_file(TRELVIK_EXE, dir / "inst" / "bin" / "trelvik");
  fs::copy_file(Suite_Root + "/Docs/magnetic_data.txt", dir / "inst" / "Docs" / "magnetic_data.txt");
  fs::copy_file(TRELVIK_EXE, dir / "alone" / "bin" / "trelvik");
  struct Case {
    std::string program;
    int status;
  };
  for (const Case& c : {Case{TRELVIK_EXE, 0}, Case{(dir / "inst" / "bin" / "trelvik").string(), 0},
                        Case{(dir / "alone" / "bin" / "trelvik").string(), 1}}) {
    fs::remove(dir / "trelvik_results.txt");
    EXPECT_EQ(Run_Tool(dir, c.program, {}, "1\n1\n444\n\n\n0\n", {"TARNVALE"}), c.status) << c.program;
    const std::string screen = Read_Text_File(dir / "screen.txt");
    if (c.status == 0) {
      EXPECT_EQ(Read_Text_File(dir / "trelvik_results.txt"), Library_Listing(trelvik::Find_By_Serial_Number(444)))
          << c.program;
    } else {
      EXPECT_NE(screen.find(" => The TARNVALE environment variable is not defined! "), std::string::npos) << screen;
    }
  }
}

}  // namespace
