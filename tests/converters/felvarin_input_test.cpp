// The CIF converter's request: the control file's name, the structure files of a buffer, the
// pattern rows of a command file, and the files that cannot be read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/temp_path.h"
#include "felvarin_input.h"

namespace fs = std::filesystem;

namespace {

// The folder cases pin where the dot is searched: "/home/u/my.data/set" has a dot only in its
// folder, so the extension is appended to give "set.pcr" and the folder name stays whole. With
// several dots in the file name only the last part is replaced, "struct.v2.cif" giving
// "struct.v2.pcr". An input that is itself a ".pcr" gets "_new", so that the output does not take
// the input's own name.
TEST(FelvarinInput, OutputNameTakesTheLastDotOfTheFileName) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"phases.buf", "phases.pcr"},
      {"model.pcr", "model_new.pcr"},
      {"model.PCR", "model.pcr"},  // only the exact lower-case extension is a control file
      {"struct.v2.cif", "struct.v2.pcr"},
      {"/home/u/my.data/set.buf", "/home/u/my.data/set.pcr"},
      {"/home/u/my.data/set", "/home/u/my.data/set.pcr"},
      {"C:\\my.data\\quartz.res", "C:\\my.data\\quartz.pcr"},
      {"noext", "noext.pcr"},
  };
  for (const auto& c : cases) EXPECT_EQ(felvarin::Output_Name(c.input), c.output) << c.input;
}

// Upper case counts as the same kind here ("a.CIF" is Cif), unlike the exact match on ".pcr" for
// output names. In "my.cif/a" the dot belongs to the folder, so the file has no extension and is
// Unknown.
TEST(FelvarinInput, KindsByExtension) {
  using K = felvarin::Input_Kind;
  const struct {
    const char* name;
    K kind;
  } cases[] = {{"a.cif", K::Cif},    {"a.CIF", K::Cif},     {"a.xtd", K::Xtd},
               {"a.res", K::Shelx},  {"a.ins", K::Shelx},   {"a.pcr", K::Pcr},
               {"a.buf", K::Buffer}, {"a.dat", K::Unknown}, {"my.cif/a", K::Unknown}};
  for (const auto& c : cases) EXPECT_EQ(felvarin::Kind_Of(c.name), c.kind) << c.name;
}

// Gives each test a folder of its own, made before the test body and removed with everything in it
// afterwards, so the tests may reuse plain names such as a.cif.
class Felvarin_Files : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    // The name is built from the running test's suite and name, which are known once SetUp runs.
    dir = quellix::testing_support::Unique_Temp_Path("felvarin_input", "");
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before its path is handed to the code under test.
    std::ofstream(p) << text;
    return p.string();
  }
};

// A command file as the launcher writes it: the buffer, NPATT, and per row the comment lines,
// the IRF line and the data line, integers right-aligned in six columns after the names.
TEST_F(Felvarin_Files, CommandFileWithTwoPatternsAndABuffer) {
  // The blank inside "b b.xtd" must survive the reading of the buffer.
  const std::string a = Write("a.cif", "data_a\n"), b = Write("b b.xtd", "CELL 1 1 1 90 90 90\n");
  // An empty line and blanks around the second name: the list expected below holds just the two
  // bare paths.
  const std::string buf = Write("phases.buf", a + "\n\n  " + b + "  \n");
  const std::string d1 = Write("p1.dat", "1\n"), d2 = Write("p2.dat", "2\n");
  const std::string felvar = Write("phases.felvar", buf +
                                                        "\nNPATT  2\n"
                                                        "!                        IRF-Type    JobType\n"
                                                        "IRF_FILE: /irf/d1b.irf     4     1\n"
                                                        "!                        Instrm     Integ. Int.\n"
                                                        "DAT_FILE: " +
                                                        d1 +
                                                        "     3     0\n"
                                                        "!                        IRF-Type    JobType\n"
                                                        "IRF_FILE: xray.irf    -1     0\n"
                                                        "!                        Instrm     Integ. Int.\n"
                                                        "DAT_FILE: " +
                                                        d2 + "    10     1\n");
  felvarin::Request r;
  std::string error;
  ASSERT_TRUE(felvarin::Build_Request({"-file", felvar}, r, error)) << error;
  EXPECT_EQ(r.Input_File, buf);
  EXPECT_EQ(r.Structure_Files, (std::vector<std::string>{a, b}));
  EXPECT_EQ(r.Output_File, (dir / "phases.pcr").string());
  // Stops the test here on a wrong count, since the lines below index both rows.
  ASSERT_EQ(r.Patterns.size(), 2u);
  EXPECT_EQ(r.Patterns[0].Irf_File, "/irf/d1b.irf");
  EXPECT_EQ(r.Patterns[0].Irf_Type, 4);
  EXPECT_EQ(r.Patterns[0].Job, 1);
  EXPECT_EQ(r.Patterns[0].Dat_File, d1);
  EXPECT_EQ(r.Patterns[0].Instrument, 3);
  EXPECT_EQ(r.Patterns[0].Integrated, 0);
  EXPECT_EQ(r.Patterns[1].Irf_File, "xray.irf");
  EXPECT_EQ(r.Patterns[1].Irf_Type, -1);
  EXPECT_EQ(r.Patterns[1].Job, 0);
  EXPECT_EQ(r.Patterns[1].Instrument, 10);
  EXPECT_EQ(r.Patterns[1].Integrated, 1);
  // The test creates neither of the two IRF files, yet nothing is reported: the check covers the
  // structure and pattern files.
  EXPECT_TRUE(felvarin::Unreadable_Files(r).empty());

  // A single structure file as argument: one phase, no pattern rows, the control file beside it.
  ASSERT_TRUE(felvarin::Build_Request({a}, r, error)) << error;
  EXPECT_EQ(r.Structure_Files, (std::vector<std::string>{a}));
  // The request still held two rows from the first call, so this also shows that Build_Request
  // clears what an earlier request left.
  EXPECT_TRUE(r.Patterns.empty());
  EXPECT_EQ(r.Output_File, (dir / "a.pcr").string());
}

TEST_F(Felvarin_Files, RefusedRequests) {
  const std::string a = Write("a.cif", "data_a\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    // Just the start of the message is compared, as the rest may hold the path of the temporary
    // folder.
    const char* error_start;
  } cases[] = {
      {"no argument", {}, "Usage: felvarin"},
      {"-file alone", {"-file"}, "The option -file needs"},
      {"missing command file", {"-file", (dir / "none.felvar").string()}, "The command file "},
      {"no NPATT", {"-file", Write("x.felvar", a + "\n")}, "The command file "},
      {"short of rows",
       {"-file", Write("y.felvar", a + "\nNPATT  2\nIRF_FILE: i.irf 1 1\nDAT_FILE: d.dat 1 0\n")},
       "Wrong or missing IRF_FILE line of pattern 2"},
      {"row without integers",
       {"-file", Write("z.felvar", a + "\nNPATT  1\nIRF_FILE: i.irf\nDAT_FILE: d.dat 1 0\n")},
       "Wrong or missing IRF_FILE line of pattern 1"},
      {"unknown kind", {(dir / "a.dat").string()}, "The file "},
      {"empty buffer", {Write("e.buf", "\n  \n")}, "The buffer file "},
      {"buffer naming a buffer", {Write("f.buf", a + "\nother.buf\n")}, "The file other.buf of the buffer file"},
  };
  // The Write calls in the table have all run by now, which is why each case uses a different file
  // name: a shared one would keep only the last text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop so that no message or row of the previous case can satisfy this
    // one.
    felvarin::Request r;
    std::string error;
    EXPECT_FALSE(felvarin::Build_Request(c.args, r, error));
    // A search backwards from position 0 can match only at the start, so 0 means that the message
    // begins with the expected text.
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << error;
  }
}

// Every structure and pattern file is checked before anything is written, and each one that
// cannot be read is named.
TEST_F(Felvarin_Files, MissingFilesAreNamed) {
  const std::string a = Write("a.cif", "data_a\n");
  const std::string gone = (dir / "gone.xtd").string();
  felvarin::Request r;
  // One readable file, one missing and one folder: the first must add no message and the other two
  // one each, in the order of the request.
  r.Structure_Files = {a, gone, dir.string()};
  // The second row keeps its empty file name, which is reported as not given instead of as
  // missing.
  r.Patterns.resize(2);
  r.Patterns[0].Dat_File = (dir / "p1.dat").string();
  const std::vector<std::string> bad = felvarin::Unreadable_Files(r);
  ASSERT_EQ(bad.size(), 4u);
  EXPECT_EQ(bad[0], "The structure file " + gone + " is missing");
  EXPECT_EQ(bad[1], "The structure file " + dir.string() + " is a folder");  // named as what it is
  EXPECT_EQ(bad[2], "The pattern file of pattern 1 " + (dir / "p1.dat").string() + " is missing");
  EXPECT_EQ(bad[3], "The pattern file of pattern 2: no file name given");

  // The superuser can read a file whatever its permission bits say, so the refusal can be tested
  // only under another user.
  if (geteuid() != 0) {
    fs::permissions(a, fs::perms::none);
    // Both lists are replaced, so that the one message expected comes from the file whose
    // permissions were just taken away.
    r.Structure_Files = {a};
    r.Patterns.clear();
    EXPECT_EQ(felvarin::Unreadable_Files(r), (std::vector<std::string>{"The structure file " + a + " is unreadable"}));
  }
}

}  // namespace
