// Start-up of the window build from its command line: the file code, the data file, the run
// directory, the mode and the multi-pattern form that the first run starts with, the boxes and
// choosers met on the way, and the last-directory file written at the end.
#include <functional>

#include "menus.h"
#include "base/shell_state.h"
#include "testing.h"
#include "window/window_state.h"
#include "window_fixture.h"

namespace tarnvale::window {
namespace {

namespace kt = kit::testing;
using testing_support::Control_Head;
using testing_support::Started_Run;

struct Start_Case {
  const char* what;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> files;  // written before the start
  // Answers to what the start shows: "box" answers a box with OK, "cancel" cancels a chooser.
  std::vector<std::string> answers;
  Started_Run expected;  // working_directory relative to the test's directory
  int boxes = 0;         // error boxes expected
};

class Start_Up : public testing_support::Window_Test {};

TEST_F(Start_Up, CommandLinesLeaveTheStateTheFirstRunStartsWith) {
  const std::string single = Control_Head(0) + "!Ipr Ppl\n";
  const std::vector<Start_Case> cases = {
      {"quoted name with blanks",
       {"\"my run.pcr\""},
       {{"my run.pcr", single}, {"my run.dat", "1 2\n"}},
       {},
       {false, "", "my run", "my run", ".dat", "", "", false, 0}},
      {"extension in capitals",
       {"NACL.PCR"},
       {{"NACL.pcr", single}, {"NACL.xys", "1 2\n"}},
       {},
       {false, "", "NACL", "NACL", ".xys", "", "", false, 0}},
      // pCr is no extension of a control file: the probe looks for case.pCr.pcr and fails, the
      // data-file search finds nothing and its chooser is cancelled.
      {"extension pCr",
       {"case.pCr"},
       {{"case.pCr", single}},
       {"box", "cancel"},
       {false, "", "case.pCr", "", "", "", "", false, 0},
       1},
      {"subdirectory and data file",
       {"sub/inner.pcr", "obs.xy"},
       {{"sub/inner.pcr", single}, {"sub/obs.xy", "1 2\n"}},
       {},
       {false, "", "inner", "obs", ".xy", "sub/", "sub", false, 0}},
      {"absolute name",
       {"@/abs/run.pcr"},
       {{"abs/run.pcr", single}, {"abs/run.dat", "1\n"}},
       {},
       {false, "", "run", "run", ".dat", "abs/", "abs", false, 0}},
      {"data file named without extension",
       {"a.pcr", "\"b c\""},
       {{"a.pcr", single}, {"b c.dat", "1\n"}},
       {},
       {false, "", "a", "b c", ".dat", "", "", false, 0}},
      {"data file of code1.int",
       {"d.pcr"},
       {{"d.pcr", single}, {"d1.int", "1\n"}},
       {},
       {false, "", "d", "d", ".int", "", "", false, 0}},
      {".dat before .xys",
       {"w"},
       {{"w.pcr", single}, {"w.xys", "1\n"}, {"w.dat", "1\n"}},
       {},
       {false, "", "w", "w", ".dat", "", "", false, 0}},
      {"NPATT line",
       {"multi.pcr"},
       {{"multi.pcr", "COMM two\nNPATT 2 1 1\n" + Control_Head(0)}},
       {},
       {false, "", "multi", "", "", "", "", true, 0}},
      {"calculation without data",
       {"calc.pcr"},
       {{"calc.pcr", Control_Head(-3)}},
       {},
       {false, "", "calc", "calc", "", "", "", true, 0}},
      {"SEQ word alone", {"SEQ"}, {}, {}, {true, "", "", "", "", "", "", false, 1}},
      {"Sequential with its line and multi_pattern",
       {"Sequential", "code", "d_1.dat", "1", "3", "yynny", "multi_pattern"},
       {},
       {},
       {true, "code d_1.dat 1 3 yynny multi_pattern", "", "", "", "", "", true, 1}},
      {"cyc word",
       {"cyc", "code", "d_1.dat", "1", "3"},
       {},
       {},
       {true, "code d_1.dat 1 3", "", "", "", "", "", false, 1}},
  };
  for (const Start_Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const auto& [name, text] : c.files) Write(name, text);
    // "@/" stands for the test's directory in an absolute argument.
    std::vector<std::string> arguments = c.arguments;
    for (std::string& a : arguments)
      if (a.rfind("@/", 0) == 0) a = dir_ + a.substr(2);
    int boxes = 0;
    kt::Script_Begin();
    for (const std::string& answer : c.answers) {
      kt::Script_Step([&boxes, answer] {
        if (answer == "box") {
          EXPECT_TRUE(kt::Box_Open());
          if (kt::Box_Open()) ++boxes;
          kt::Answer_Box(1);
        } else {
          kt::Answer_File("");
        }
      });
    }
    Shell_Modes.Multi_Pattern_Form = false;
    EXPECT_EQ(Run_Program(arguments), 1);
    ASSERT_EQ(runs_.size(), 1u);
    const Started_Run& r = runs_[0];
    const Started_Run& e = c.expected;
    EXPECT_EQ(r.series, e.series);
    EXPECT_EQ(r.argument_line, e.argument_line);
    EXPECT_EQ(r.sequential_mode, e.sequential_mode);
    EXPECT_EQ(r.multi_pattern, e.multi_pattern);
    EXPECT_EQ(boxes, c.boxes);
    if (!e.series) {
      EXPECT_EQ(r.code, e.code);
      EXPECT_EQ(r.data, e.data);
      EXPECT_EQ(r.extension, e.extension);
      EXPECT_EQ(r.run_directory, dir_ + e.run_directory);
      EXPECT_TRUE(std::filesystem::equivalent(r.working_directory, dir_ + e.working_directory)) << r.working_directory;
    }
    EXPECT_TRUE(Window_State.File_Loaded);
    // The last-directory file holds the run directory and the file code.
    const std::string expected_dir = e.series ? dir_ : dir_ + e.run_directory;
    EXPECT_EQ(Read(home_ + ".tarnvale_dir"), expected_dir + "\n" + (e.series ? "" : e.code) + "\n");
  }
}

TEST_F(Start_Up, WithoutArgumentsTheRunDirectoryComesFromTheLastDirectoryFile) {
  std::filesystem::create_directories(dir_ + "remembered");
  Write(home_ + ".tarnvale_dir", dir_ + "remembered/\nold\n");
  Write(home_ + "tarnvale.dim", "MaxPOINT = 1000\n  shorten = 0.5\n");
  std::string working;
  kt::Script_Begin();
  kt::Script_Step([&] { working = std::filesystem::current_path().string(); });
  EXPECT_EQ(Run_Program({}), 1);
  EXPECT_EQ(std::filesystem::path(working), std::filesystem::path(dir_ + "remembered"));
  EXPECT_FLOAT_EQ(Window_State.Window_Size_Factor, 0.5f);
  EXPECT_FALSE(Window_State.File_Loaded);
  EXPECT_TRUE(runs_.empty());
  EXPECT_EQ(Window_State.Suite_Directory, home_);
  // Saved again at the end (the file code is blank: nothing was loaded).
  EXPECT_EQ(Read(home_ + ".tarnvale_dir"), dir_ + "remembered/\n\n");
}

TEST_F(Start_Up, AnUnreadableShortenValueGivesTheDefaultFactor) {
  Write(home_ + "tarnvale.dim", "shorten = half\n");
  kt::Script_Begin();
  EXPECT_EQ(Run_Program({}), 1);
  EXPECT_FLOAT_EQ(Window_State.Window_Size_Factor, 0.7f);
}

}  // namespace
}  // namespace tarnvale::window
