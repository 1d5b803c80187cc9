// The numor range of a data folder and the retrieval program's instruction file: the command
// line for each choice of the dialog, read back by the program's own option parser, the file
// path joined with the system's separator, and an unwritable folder reported.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "numor_range.h"
#include "ombrel.h"
#include "plotter_state.h"

namespace fs = std::filesystem;
using namespace vistrell;

namespace {

// Checks how a dialog request becomes a command line, a file and a set of options, and how the
// lowest and highest numor of a folder are found. Ombrel_Command_Line turns an Ombrel_Request into
// text, Write_Ombrel_File stores it at the path built by Ombrel_File_Path, and
// ombrel::Get_Run_Options parses it into the global ombrel::Options. The fixture sets the
// separator used for joining paths and gives each test a new folder with an empty KL7 inside,
// removed afterwards.
class Numor_Range : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    dir_ = fs::temp_directory_path() / ("vistrell_numor_range_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "KL7");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Numor_Range, CommandLinesOfTheDialogsChoices) {
  Ombrel_Request base;
  base.instrument = "KL7";
  base.directory = "C:\\data\\KL7";
  base.first = 897965;
  base.last = 897972;
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain function pointer; each one changes only the
    // fields its case is about.
    void (*change)(Ombrel_Request&);
    // A monitor of 99 leaves out "-nor", and other values are written with two decimals,
    // 123456.789 as 123456.79. Grouping 2 gives "-add N" with the block size, 3 a bare "-add", and
    // 4 "-add T" with the interval to three decimals.
    const char* line;
  } cases[] = {
      {"defaults", [](Ombrel_Request&) {}, "-ins KL7 -dir \"C:\\data\\KL7\" -num 897965  897972 -nor 10000.00 -fmt 1"},
      {"monitor 99", [](Ombrel_Request& r) { r.monitor = 99.0; },
       "-ins KL7 -dir \"C:\\data\\KL7\" -num 897965  897972 -fmt 1"},
      {"inst 5, code, label",
       [](Ombrel_Request& r) { r.format = 2, r.code_file = true, r.code_text = "ni", r.temperature_label = true; },
       "-ins KL7 -dir \"C:\\data\\KL7\" -num 897965  897972 -nor 10000.00 -fmt 2 -cod \"ni\" -lab T"},
      {"blocks", [](Ombrel_Request& r) { r.grouping = 2, r.block = 3; },
       "-ins KL7 -dir \"C:\\data\\KL7\" -num 897965  897972 -nor 10000.00 -fmt 1 -add N 3"},
      {"single file", [](Ombrel_Request& r) { r.grouping = 3; },
       "-ins KL7 -dir \"C:\\data\\KL7\" -num 897965  897972 -nor 10000.00 -fmt 1 -add"},
      {"temperatures", [](Ombrel_Request& r) { r.grouping = 4, r.monitor = 123456.789; },
       "-ins KL7 -dir \"C:\\data\\KL7\" -num 897965  897972 -nor 123456.79 -fmt 1 -add T 0.500"},
  };
  for (const Case& c : cases) {
    // Each case changes its own copy, so no choice carries over into the next line.
    Ombrel_Request r = base;
    c.change(r);
    EXPECT_EQ(Ombrel_Command_Line(r), c.line) << c.what;
  }
}

TEST_F(Numor_Range, TheRetrievalProgramReadsTheWrittenLine) {
  Ombrel_Request r;
  r.instrument = "KL7";
  r.directory = (dir_ / "KL7").string();
  r.first = 55005;
  r.last = 55012;
  r.monitor = 50000.0;
  r.format = 2;
  r.code_file = true;
  r.code_text = "nio";
  r.temperature_label = true;
  r.grouping = 4;
  r.interval = 1.25;
  const std::string path = Ombrel_File_Path(dir_.string(), "ombrel.inp");
  EXPECT_EQ(path, (dir_ / "ombrel.inp").string());
  std::string message;
  ASSERT_TRUE(Write_Ombrel_File(path, Ombrel_Command_Line(r), message)) << message;
  std::ifstream in(path);
  std::string line, rest;
  std::getline(in, line);
  // The failing second read proves that nothing follows the first line.
  EXPECT_FALSE(std::getline(in, rest));  // one line only
  // Starting from 1 means the parser itself has to report success by setting 0.
  int failed = 1;
  ombrel::Get_Run_Options(line, failed);
  ASSERT_EQ(failed, 0) << line;
  // This refers to the global options, which each later parse rewrites, so the checks through `o`
  // come before the next call.
  const ombrel::Run_Options& o = ombrel::Options;
  EXPECT_EQ(o.Instrument, "KL7");
  // The parser adds the closing separator that the request's directory lacks.
  EXPECT_EQ(o.Data_Directory, (dir_ / "KL7").string() + "/");
  // One range from 55005 to 55012 is one block, stored at index 0.
  ASSERT_EQ(o.Num_Blocks, 1);
  EXPECT_EQ(o.Block_First[0], 55005);
  EXPECT_EQ(o.Block_Last[0], 55012);
  EXPECT_FLOAT_EQ(o.Norm_Value, 50000.0f);
  EXPECT_EQ(o.Output_Format, 2);
  EXPECT_EQ(o.Code, "nio");
  EXPECT_TRUE(o.Label_Temperature);
  EXPECT_TRUE(o.Add_Numors);
  EXPECT_FLOAT_EQ(o.Temperature_Window, 1.25f);

  // Blocks of numors, and a single file.
  r.grouping = 2, r.block = 4;
  // The line goes straight to the parser here, without a file in between.
  ombrel::Get_Run_Options(Ombrel_Command_Line(r), failed);
  ASSERT_EQ(failed, 0);
  EXPECT_EQ(ombrel::Options.Numors_Per_File, 4);
  r.grouping = 3;
  ombrel::Get_Run_Options(Ombrel_Command_Line(r), failed);
  ASSERT_EQ(failed, 0);
  EXPECT_TRUE(ombrel::Options.Add_Numors);
}

TEST_F(Numor_Range, FilePathsAndAnUnwritableFolder) {
  // An empty folder adds no separator, and one that already ends in a separator does not get a
  // second.
  EXPECT_EQ(Ombrel_File_Path("", "ombrel.inp"), "ombrel.inp");
  EXPECT_EQ(Ombrel_File_Path("/d/out/", "a.inp"), "/d/out/a.inp");
  // The separator comes from the state, not from the platform; the next SetUp sets it back.
  State().Dir_Separator = "\\";
  EXPECT_EQ(Ombrel_File_Path("C:\\out", "a.inp"), "C:\\out\\a.inp");
  std::string message;
  // The folder "missing" is never created, and opening a file for writing does not create its
  // parent folders.
  EXPECT_FALSE(Write_Ombrel_File((dir_ / "missing" / "ombrel.inp").string(), "-ins KB7", message));
  EXPECT_NE(message.find("could not be written"), std::string::npos);
  // With an empty directory the part about storing data files is left out.
  EXPECT_EQ(Ombrel_File_Message("a.inp", "", "-x"),
            "Input File for Ombrel: a.inp has been created \rThe written command line is: \r-x");
  EXPECT_EQ(
      Ombrel_File_Message("a.inp", "/o", "-x"),
      "Input File for Ombrel: a.inp has been created \rThe directory to store data files is: \r/o\rThe written command line is: \r-x");
}

TEST_F(Numor_Range, RangeOfTheFolderListing) {
  int first = 0, last = 0;
  // A name has to start with digits to count, so "ab1234" is passed over. With no numor found,
  // first stays above last, which marks an empty range.
  Numor_Range_Of_Names({"readme.txt", "ab1234", ""}, first, last);
  EXPECT_EQ(first, 999999);
  EXPECT_EQ(last, 0);
  // The leading digits are read as a number and the rest is ignored: "000777.Z" counts as 777 and
  // "055005.dat" as 55005, so 12 is the lowest and 102577 the highest.
  Numor_Range_Of_Names({"102577", "000777.Z", "055005.dat", "12", "x"}, first, last);
  EXPECT_EQ(first, 12);
  EXPECT_EQ(last, 102577);
  for (const char* name : {"102576", "102580.Z", "notes"}) std::ofstream(dir_ / "KL7" / name) << "x\n";
  Numor_Range_Of_Folder((dir_ / "KL7").string(), first, last);
  // The 12 from the call before is gone, so each call starts its range anew.
  EXPECT_EQ(first, 102576);
  EXPECT_EQ(last, 102580);
  // A folder that does not exist gives the same empty range as a listing without numors.
  Numor_Range_Of_Folder((dir_ / "nowhere").string(), first, last);
  EXPECT_EQ(first, 999999);
  EXPECT_EQ(last, 0);
}

}  // namespace
