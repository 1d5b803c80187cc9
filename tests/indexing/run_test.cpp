// The indexing program run as a process: its files, its closing table and its exit status.
#include "indexing_fixture.h"

namespace {

using namespace pravik_test;

TEST(IndexingRun, ShippedExampleFindsTheRockSaltCellAndWritesItsFiles) {
  const fs::path dir = Fresh_Folder("example");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", dir / "nacl.prv");
  ASSERT_EQ(Run_Pravik(dir, {"nacl.prv"}), 0);
  for (const char* name : {"nacl.ind", "nacl.ord", "nacl.ucp", "pravik04.ini"}) EXPECT_TRUE(fs::exists(dir / name)) << name;
  const std::string table = Read(dir / "nacl.ucp");
  EXPECT_NE(table.find("  5.6402  5.6402  5.6402  90.000  90.000  90.000    Cubic   "), std::string::npos) << table;
  const std::string screen = Read(dir / "screen.txt");
  EXPECT_NE(screen.find("P R A V I K 0 4    S O L U T I O N (S)"), std::string::npos);
  EXPECT_NE(screen.find(">>>>> PLEASE READ THE PRAVIK OUTPUT FILE: nacl.ind <<<<<"), std::string::npos);
  // The ordered listing holds the cubic block once, with its heading.
  const std::string ordered = Read(dir / "nacl.ord");
  EXPECT_NE(ordered.find("        SOLUTION NUMBER   1 /  3"), std::string::npos);
  EXPECT_NE(ordered.find("C U B I C    S Y S T E M"), std::string::npos);
}

TEST(IndexingRun, NameFromThePromptAndQuotedArgument) {
  const fs::path dir = Fresh_Folder("prompt");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", dir / "my run.prv");
  ASSERT_EQ(Run_Pravik(dir, {}, "my run.prv\n"), 0);
  EXPECT_NE(Read(dir / "screen.txt").find(" => Please enter the name of the input file: "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "my run.ind"));
  fs::remove(dir / "my run.ind");
  ASSERT_EQ(Run_Pravik(dir, {"\"my run.prv\""}), 0);
  EXPECT_TRUE(fs::exists(dir / "my run.ind"));
}

TEST(IndexingRun, FatalErrorsEndWithAnErrorStatus) {
  const fs::path dir = Fresh_Folder("broken");
  EXPECT_NE(Run_Pravik(dir, {"missing.prv"}), 0);
  EXPECT_NE(Read(dir / "screen.txt").find(" ! ERROR OPENING THE missing.prv FILE !"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "pravik04.ini"));  // a run that stops does not rewrite the settings
  std::ofstream(dir / "short.prv") << "# c\n! DATA FILE: x\n! INSTRM:  0\ntitle\n20 2 1 1 1 1 0 0\n";
  EXPECT_NE(Run_Pravik(dir, {"short.prv"}), 0);
  EXPECT_NE(Read(dir / "screen.txt").find(" ! ERROR READING THE short.prv FILE AT LINE"), std::string::npos);
}

TEST(IndexingRun, RunWithoutSolutionShowsTheEmptyTable) {
  const fs::path dir = Fresh_Folder("none");
  Input_Text input;
  input.line1 = "6 2 1 0 0 0 0 0";
  input.line4 = "0.01 10.0";
  input.data = {"10.0", "13.1", "17.7", "21.9", "26.3", "30.05"};
  std::ofstream(dir / "none.prv") << input.text();
  ASSERT_EQ(Run_Pravik(dir, {"none.prv"}), 0);
  EXPECT_NE(Read(dir / "screen.txt").find("                ! N O   S O L U T I O N !"), std::string::npos);
}

}  // namespace
