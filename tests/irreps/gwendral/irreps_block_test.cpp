// The irreps block: group lookup by number and compact symbol, acceptance of records for k,
// the written lines, and the errors that keep a block from being written.
#include <unistd.h>

#include <string>
#include <vector>

#include "gwendral_fixtures.h"
#include "irreps_block.h"
#include "pir_database.h"
#include "../../common/tool_process.h"

using namespace gwendral;

namespace {

class Irreps_Block_Test : public gwendral_test::Working_Directory {};

struct Block_Result {
  std::vector<std::string> lines;
  bool written = false;
  bool loaded = false;
};

Block_Result Block(std::string_view group, const quellix::Vec3f& k, bool extended = false,
                   const std::string& directory = gwendral_test::Fixture_Directory()) {
  Block_Result r;
  if (extended) Write_Irreps_Block(r.lines, directory, group, k, r.loaded, r.written, "Extended_Little_Group");
  else Write_Irreps_Block(r.lines, directory, group, k, r.loaded, r.written);
  return r;
}

}  // namespace

TEST(Compact_SG_Symbol, PartsJoinedWithScrewAxesMarked) {
  struct Row {
    const char* text;
    const char* compact;
    int number;
  };
  const Row rows[] = {
      {"P 42/m n m", "P4_2/mnm", 136},
      {"P42/m n m", "P4_2/mnm", 136},
      {"P42/mnm", "P4_2/mnm", 136},
      {"136", "1_36", 136},
      {"P 21/c", "P2_1/c", 14},
      {"P 1 21/c 1", "P12_1/c1", 0},
      {"P 21 21 21", "P2_12_12_1", 19},
      {"I 41/a m d", "I4_1/amd", 141},
      {"P -1", "P-1", 2},
      {"  ", "", 0},
      {"P 21 21 21x", "P2_12_12_1x", 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Compact_SG_Symbol(r.text), r.compact) << r.text;
    EXPECT_EQ(PIR_SG_Number(r.text), r.number) << r.text;
  }
  EXPECT_EQ(PIR_SG_Table[136].Symbol, "P4_2/mnm");
  EXPECT_EQ(PIR_SG_Table[2].First_Record, 10);
  EXPECT_EQ(PIR_SG_Table[230].First_Record, 10259);
  EXPECT_EQ(PIR_SG_Table[230].Last_Record, 10294);
  for (int n = 1; n < 230; ++n) EXPECT_EQ(PIR_SG_Table[n].Last_Record + 1, PIR_SG_Table[n + 1].First_Record);
}

TEST_F(Irreps_Block_Test, FullGroupBlockOfTheRecordsMatchingK) {
  const auto r = Block("P-1", {0.5f, 0.0f, 0.0f});
  ASSERT_TRUE(r.written) << PIR_Error_Message;
  EXPECT_TRUE(r.loaded);
  const std::vector<std::string> expected = {
      "! Put the number of operators, irreps and dimensions of each irrep   P-1",
      "FULL_GROUP_IR    2   2  1  1",
      "SG_SYMM: x,y,z",
      "IRREPR#1(X1+):    1",
      "IRREPR#2(X1-):    1",
      "SG_SYMM: -x,-y,-z",
      "IRREPR#1(X1+):    1",
      "IRREPR#2(X1-):   -1",
  };
  EXPECT_EQ(r.lines, expected);
  // The group by number selects the same records.
  EXPECT_EQ(Block("2", {0.5f, 0.0f, 0.0f}).lines.size(), expected.size());
}

TEST_F(Irreps_Block_Test, RealMatricesInTheRealFormatIntegralOnesAsIntegers) {
  const auto r = Block("P 3", {0, 0, 0});
  ASSERT_TRUE(r.written) << PIR_Error_Message;
  ASSERT_EQ(r.lines.size(), 2u + 3u * 3u);
  EXPECT_EQ(r.lines[1], "FULL_GROUP_IR    3   2  1  2");
  EXPECT_EQ(r.lines[4], "IRREPR#2(GM2GM3):    1  0  0  1");
  EXPECT_EQ(r.lines[5], "SG_SYMM: -y,x-y,z");
  EXPECT_EQ(r.lines[7], "IRREPR#2(GM2GM3):    -0.50000  -0.86603   0.86603  -0.50000");
}

TEST_F(Irreps_Block_Test, AcceptanceComparesTheComponentsWithinATolerance) {
  struct Row {
    const char* group;
    quellix::Vec3f k;
    bool written;
  };
  const Row rows[] = {
      {"P3", {0, 0, 0.0009f}, true},    {"P3", {0, 0, 0.0011f}, false},
      {"P-1", {1.5f, 0, 0}, false},     {"P-1", {0.5f, 0.0009f, 0}, false},  // the star of a general point has two arms
      {"P 1 21/c 1", {0, 0, 0}, false}, {"P4_2/m", {0, 0, 0}, false},
      {"", {0, 0, 0}, false},           {"P2", {0.1f, 0.2f, 0.3f}, true},
  };
  for (const Row& r : rows) {
    const auto b = Block(r.group, r.k);
    EXPECT_EQ(b.written, r.written) << r.group << " " << r.k[0];
    EXPECT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
    if (!r.written) {
      EXPECT_TRUE(b.lines.empty());
    }
  }
  // The general point of P2: one irrep of dimension 4 over the two arms.
  const auto b = Block("P 2", {0.1f, 0.2f, 0.3f});
  EXPECT_EQ(b.lines[1], "FULL_GROUP_IR    2   1  4");
  EXPECT_EQ(b.lines[5], "IRREPR#1(GP1):    0  0  1  0  0  0  0  1  1  0  0  0  0  1  0  0");
}

TEST_F(Irreps_Block_Test, ErrorsKeepTheBlockOutAndNameTheirCause) {
  // A one-arm star without -k has no extended little group.
  auto b = Block("P1", {0.1f, 0.2f, 0.3f}, true);
  EXPECT_FALSE(b.written);
  EXPECT_TRUE(b.lines.empty());
  EXPECT_TRUE(PIR_Error_Flag);
  EXPECT_NE(PIR_Error_Message.find("extended little group"), std::string::npos);
  // The full group of the same point is written.
  EXPECT_TRUE(Block("P1", {0.1f, 0.2f, 0.3f}).written);
  // With -k equivalent to k the extended block has the star as divisor.
  b = Block("P-1", {0.5f, 0, 0}, true);
  ASSERT_TRUE(b.written);
  EXPECT_EQ(b.lines[1], "EXTENDED_LITTLE_GROUP    2   2  1  1");
  // A general point of P2/m: four arms, -k in the star but not equivalent to k, divisor 2.
  b = Block("P 2/m", {0.1f, 0.2f, 0.3f}, true);
  ASSERT_TRUE(b.written) << PIR_Error_Message;
  EXPECT_EQ(b.lines[1], "EXTENDED_LITTLE_GROUP    4   1  2");
  EXPECT_EQ(b.lines[3], "IRREPR#1(GP1):    1  0  0  1");
  EXPECT_EQ(b.lines[7], "IRREPR#1(GP1):    1  0  0 -1");
  EXPECT_EQ(Block("P 2/m", {0.1f, 0.2f, 0.3f}).lines[1], "FULL_GROUP_IR    4   1  4");
  // A missing database: no block, the loaded flag stays off so that a later call reads again.
  b = Block("P-1", {0.5f, 0, 0}, false, "/nonexistent/");
  EXPECT_FALSE(b.written);
  EXPECT_FALSE(b.loaded);
  EXPECT_NE(PIR_Error_Message.find("/nonexistent/PIR_data.txt"), std::string::npos);
  // Records of one group listing different operators.
  const std::string k_x = "1 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0\n";
  const std::string e = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n", i = "-1 0 0 0 0 -1 0 0 0 0 -1 0 0 0 0 1\n";
  gwendral_test::Write_Text("PIR_data.txt", "h\nh\nh\n12 1 \"P-1\" \"X1+\" 1 1 1 1 2\n" + k_x + e + "1\n" + i +
                                                "1\n13 1 \"P-1\" \"X1-\" 1 1 1 1 1\n" + k_x + e + "1\n");
  b = Block("P-1", {0.5f, 0, 0}, false, (dir_ / "").string());
  EXPECT_FALSE(b.written);
  EXPECT_TRUE(b.lines.empty());
  EXPECT_NE(PIR_Error_Message.find("different operators"), std::string::npos);
}

TEST_F(Irreps_Block_Test, ConsoleDialogueWritesTheBlocksIntoSmbFile) {
  const std::string input = "P-1\n0.5 0 0\nFI\n3\n0.1 0.2 0.3\nELG\n\n";
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, PIR_IRREPS_EXE, {}, input,
                                               {"TARNVALE=" + gwendral_test::Fixture_Directory()}),
            0);
  const std::string smb = gwendral_test::Read_Text("smb_file.smb");
  EXPECT_EQ(smb.find("  SPACE GROUP SYMBOL: P-1\n! Put the number of operators, irreps and dimensions of each irrep   "
                     "P-1\nFULL_GROUP_IR    2   2  1  1\nSG_SYMM: x,y,z\n"),
            0u);
  EXPECT_NE(smb.find("  SPACE GROUP SYMBOL: P2\n"), std::string::npos);
  EXPECT_NE(smb.find("EXTENDED_LITTLE_GROUP    2   1  4\n"), std::string::npos);
  const std::string screen = gwendral_test::Read_Text("screen.txt");
  EXPECT_NE(screen.find(" Irrep#    3: X1+      Dimension:  1 k-vector:   0.5000  0.0000  0.0000"), std::string::npos);
  EXPECT_NE(screen.find("    k 2:  -0.1000  0.2000 -0.3000"), std::string::npos);
  // A '/' ends the numbers of the vector typed: "0.5 0 1/2" was the vector 0.5 0 1.
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, PIR_IRREPS_EXE, {}, "P-1\n0.5 0 1/2\nFI\n\n",
                                               {"TARNVALE=" + gwendral_test::Fixture_Directory()}),
            1);
  EXPECT_NE(gwendral_test::Read_Text("screen.txt")
                .find(" => Error reading the propagation vector: a '/' ends its numbers: 0.5 0 1/2\n"),
            std::string::npos);
  // A vector that is no finite number matched no irrep: the block was left out with status 0.
  for (const std::string k : {"nan 0 0", "0.5 inf 0", "0 0 -1e400"}) {
    ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, PIR_IRREPS_EXE, {}, "P-1\n" + k + "\nFI\n\n",
                                                 {"TARNVALE=" + gwendral_test::Fixture_Directory()}),
              1)
        << k;
    EXPECT_NE(gwendral_test::Read_Text("screen.txt")
                  .find(" => Error reading the propagation vector: its numbers must be finite: " + k + "\n"),
              std::string::npos)
        << k;
  }
  // Without the database the dialogue ends with a non-zero status and names the file.
  EXPECT_EQ(quellix::testing_support::Run_Tool(dir_, PIR_IRREPS_EXE, {}, input, {"TARNVALE=/nonexistent"}), 1);
  EXPECT_NE(gwendral_test::Read_Text("screen.txt").find("/nonexistent/PIR_data.txt"), std::string::npos);
  // A database value that is none of its constants stops the dialogue with its message.
  gwendral_test::Write_Database_With_Unknown_Value(dir_ / "faulty");
  EXPECT_EQ(
      quellix::testing_support::Run_Tool(dir_, PIR_IRREPS_EXE, {}, input, {"TARNVALE=" + (dir_ / "faulty").string()}),
      1);
  EXPECT_NE(gwendral_test::Read_Text("screen.txt").find(" Error in pir_data_constant: value of x not found.\n"),
            std::string::npos)
      << gwendral_test::Read_Text("screen.txt");
  // Without TARNVALE the program reads the database of its build tree.
  std::filesystem::remove(dir_ / "smb_file.smb");
  EXPECT_EQ(quellix::testing_support::Run_Tool(dir_, PIR_IRREPS_EXE, {}, input, {"TARNVALE"}), 0);
  EXPECT_EQ(gwendral_test::Read_Text("smb_file.smb").find("  SPACE GROUP SYMBOL: P-1\n"), 0u);
}
