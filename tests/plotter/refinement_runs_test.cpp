// Runs of the refinement program from the plotter: a fixture program in a temporary suite
// directory records its arguments and writes a profile file, which the run loads; the
// sequential mode's words and script; excluded regions added, listed and deleted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <sstream>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/tool_process.h"
#include "excluded_regions.h"
#include "plotter_state.h"
#include "refinement_runs.h"

namespace fs = std::filesystem;
using namespace vistrell;
using quellix::testing_support::Read_Text_File;

namespace {

// The result file that the fixture program copies into place; a loaded run is recognised by its
// six reflections.
const fs::path Fixture_Prf = fs::path(TARNVALE_TEST_DATA) / "plotter" / "prf" / "plus3_2theta_1phase.prf";

// Gives each test its own folder, named after the test, with a suite directory for the programs
// and a work directory for control, data and result files.
class Refinement_Runs : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    root = quellix::testing_support::Fresh_Tool_Folder("vistrell_runs",
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    suite = root / "suite";
    // The blank in the folder name makes each path used as an argument or working directory prove
    // that it is not split into words.
    work = root / "my work";
    fs::create_directories(suite);
    fs::create_directories(work);
    Plotter_State& s = State();
    s.Dir_Separator = "/";
    s.Suite_Directory = suite.string();
    // The prefix is two words, the terminal and -e, so in a console command the program itself
    // comes third.
    s.Console_Prefix = (suite / "xterm").string() + " -e";
    // The fixture refinement program: its arguments one a line, then the profile of the code.
    for (const char* name : {"tarncon", "tarnwin"}) {
      // The script runs in the run's directory and names its result after its first argument: code
      // abc with SUFFIX=_1 leaves abc_1.prf. A non-empty NO_PRF suppresses the copy, which
      // imitates a run without a result.
      std::ofstream(suite / name) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \""
                                  << (root / "argv.txt").string() << "\"\nif [ -z \"$NO_PRF\" ]; then cp \""
                                  << Fixture_Prf.string() << "\" \"$1$SUFFIX.prf\"; fi\n";
      // A file written through a stream is not executable by itself, so the permission has to be
      // added before the program can be started.
      fs::permissions(suite / name, fs::perms::owner_all);
    }
    // xterm -e: the fixture prefix runs the rest of its words.
    std::ofstream(suite / "xterm") << "#!/bin/sh\nshift\nexec \"$@\"\n";
    fs::permissions(suite / "xterm", fs::perms::owner_all);
  }
  fs::path root, suite, work;

  // One argument fills one line, so an argument with a blank, such as "my run", comes back as a
  // single entry.
  std::vector<std::string> Recorded() {
    std::vector<std::string> lines;
    std::istringstream in(Read_Text_File(root / "argv.txt"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

// The job is the first number on the line below the !Job heading. Jobs 2 and -3 need no data file
// and -1 does; without a heading the job stays 0 and data is needed, unless the file is
// multi-pattern.
TEST_F(Refinement_Runs, ProbeTellsWhenNoDataFileIsNeeded) {
  struct Case {
    const char* text;
    bool multi;
    int job;
    bool needs;
  } cases[] = {
      {"COMM x\n! NPATT 2\n", true, 0, false},
      {"COMM x\n!Job Npr\n   2   7\n", false, 2, false},
      {"COMM x\n!Job Npr\n  -3   7\n", false, -3, false},
      {"COMM x\n!Job Npr\n  -1   7\n", false, -1, true},
      {"COMM x\n", false, 0, true},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the probe reads the complete
    // text.
    std::ofstream(work / "probe.pcr") << c.text;
    const Control_File_Probe p = Probe_Control_File((work / "probe.pcr").string());
    EXPECT_EQ(p.multi_pattern, c.multi) << c.text;
    EXPECT_EQ(p.job, c.job) << c.text;
    EXPECT_EQ(p.needs_data, c.needs) << c.text;
  }
}

// Each row goes the whole way: plan the run, build its arguments, start the program, load what it
// wrote. Data beside the control file is passed as its bare name, abc.dat as abc, while data in
// another folder keeps its full path. The console build also gets lprompt as its last argument.
TEST_F(Refinement_Runs, TableOfRunsChecksArgumentsAndLoadedSlot) {
  fs::create_directories(root / "elsewhere");
  std::ofstream(root / "elsewhere" / "other.xy") << "1 2\n";
  std::ofstream(work / "abc.pcr") << "COMM\n";
  std::ofstream(work / "abc.dat") << "1 2\n";
  std::ofstream(work / "abc.int") << "1 2\n";
  struct Case {
    const char* name;
    std::string exe, control, data;  // data blank: none passed
    std::vector<std::string> argv;   // after the program
    std::string suffix;              // the fixture writes code + suffix + ".prf"
    bool no_prf;
    bool loads;
    std::string error;
  } cases[] = {
      {"console build",
       "tarncon",
       (work / "abc.pcr").string(),
       (work / "abc.dat").string(),
       {"abc", "abc", "lprompt"},
       "",
       false,
       true,
       ""},
      {"window build",
       "tarnwin",
       (work / "abc.pcr").string(),
       (work / "abc.int").string(),
       {"abc", "abc"},
       "",
       false,
       true,
       ""},
      {"blank in code", "tarnwin", (work / "my run.pcr").string(), "", {"my run"}, "", false, true, ""},
      {"data elsewhere",
       "tarnwin",
       (work / "abc.pcr").string(),
       (root / "elsewhere" / "other.xy").string(),
       {"abc", (root / "elsewhere" / "other.xy").string()},
       "",
       false,
       true,
       ""},
      {"job 2 without data", "tarncon", (work / "abc.pcr").string(), "", {"abc", "lprompt"}, "", false, true, ""},
      {"multi-pattern result", "tarnwin", (work / "abc.pcr").string(), "", {"abc"}, "_1", false, true, ""},
      {"failed run", "tarnwin", (work / "abc.pcr").string(), "", {"abc"}, "", true, false, "PRF File not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State().Refinement_Exe = c.exe;
    // The state is not reset between rows, so the list keeps growing and only the difference can
    // be checked.
    const int before = State().nperfiles;
    // Results of earlier rows must go, or the row that writes no profile would find abc.prf from
    // the row before it.
    fs::remove(work / "abc.prf");
    fs::remove(work / "abc_1.prf");
    const Refinement_Run run = Plan_Refinement_Run(c.control, c.data);
    EXPECT_EQ(run.directory, work.string());
    std::string error;
    const std::vector<std::string> argv = Refinement_Run_Argv(run, error);
    ASSERT_FALSE(argv.empty()) << error;
    // Skips the two words of the console prefix; the window build is started directly.
    const std::size_t program = c.exe == "tarncon" ? 2 : 0;
    EXPECT_EQ(argv[program], (suite / c.exe).string());
    // Taken before the program starts, because a profile file older than this time is not accepted
    // as the run's result.
    const std::time_t started = std::time(nullptr);
    std::vector<std::string> environment{"SUFFIX=" + c.suffix};
    if (c.no_prf) environment.push_back("NO_PRF=1");
    // Zero is expected even in the failing row: the script's skipped if still ends with status 0,
    // so only the absent file tells of the failure.
    ASSERT_EQ(
        quellix::testing_support::Run_Tool(run.directory, argv[0], {argv.begin() + 1, argv.end()}, "", environment), 0);
    EXPECT_EQ(Recorded(), c.argv);
    EXPECT_EQ(Load_Run_Profile(run, started, error), c.loads);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(State().nperfiles, before + (c.loads ? 1 : 0));
    if (c.loads) {
      EXPECT_EQ(State().Prf_Profiles[State().nperfiles].n_refl, 6);
    }
  }
  EXPECT_EQ(State().Last_Code_File, "abc.pcr");
}

TEST_F(Refinement_Runs, StaleProfileFileIsNoResultAndNewFilesAreMarked) {
  std::ofstream(work / "abc.pcr") << "COMM\n";
  fs::copy_file(Fixture_Prf, work / "abc.prf");
  // An hour is far more than any rounding between the file's time and the whole seconds of the
  // start time, so the file is clearly stale.
  fs::last_write_time(work / "abc.prf", fs::file_time_type::clock::now() - std::chrono::hours(1));
  const Refinement_Run run = Plan_Refinement_Run((work / "abc.pcr").string(), "");
  std::string error;
  EXPECT_FALSE(Load_Run_Profile(run, std::time(nullptr), error));
  EXPECT_EQ(error, "PRF File not found");
  EXPECT_EQ(State().nperfiles, 0);
  // The profile list full.
  State().nperfiles = Max_Profiles;
  // With a start time of 0 the hour-old file counts as new, which leaves the full list as the
  // reason for the refusal.
  EXPECT_FALSE(Load_Run_Profile(run, 0, error));
  EXPECT_EQ(error, "The maximum number of profiles has been attained!");
  State().nperfiles = 0;
  // A chosen .new file names the copy to make; an absolute program is used as it is.
  const Refinement_Run from_new = Plan_Refinement_Run((work / "abc.new").string(), "");
  EXPECT_EQ(from_new.new_file, (work / "abc.new").string());
  EXPECT_EQ(from_new.code, "abc");
  State().Refinement_Exe = "/opt/tarnvale/bin/tarnwin";
  // Without a data file the code is the only argument.
  EXPECT_EQ(Refinement_Run_Argv(from_new, error), (std::vector<std::string>{"/opt/tarnvale/bin/tarnwin", "abc"}));
  State().Suite_Directory.clear();
  State().Refinement_Exe = "tarncon";
  // A bare program name needs the suite directory to be found; with none set, the empty list tells
  // the caller not to start anything.
  EXPECT_TRUE(Refinement_Run_Argv(from_new, error).empty());
}

// Only texts are built here, so the paths need not exist and no fixture folder is made; the test
// therefore resets the state itself.
TEST(Sequential_Refinement, WordsScriptAndRefusals) {
  Reset_Plotter_State();
  State().Dir_Separator = "/";
  State().Suite_Directory = "/opt/tv";
  Sequential_Settings set;
  set.control_file = "/w/ni";
  set.data_code = "ni_";
  set.first = 1;
  // A large number shows that it is written in full digits, not rounded or in exponent form.
  set.last = 1250000;
  set.save_hkl = true;
  std::string error;
  std::vector<std::string> words = Sequential_Arguments(set, error);
  // The fixed order is seq, control file, data code, first, last, then five more words with N for
  // what is not set. save_hkl turns the second of these into Y, and the last gives way to the
  // temperature file's name.
  EXPECT_EQ(words, (std::vector<std::string>{"seq", "/w/ni", "ni_", "1", "1250000", "N", "Y", "N", "N", "N"}));
  set.temperature_file = Temperature_File_Name("/data/temps.txt");
  EXPECT_EQ(set.temperature_file, "temps.txt");
  words = Sequential_Arguments(set, error);
  EXPECT_EQ(words.back(), "temps.txt");
  // Inside single quotes a shell cannot escape a quote, so the text is closed, an escaped quote
  // added and the text opened again: it's becomes 'it'\''s'.
  EXPECT_EQ(Sequential_Script_Line({"seq", "it's"}, "LINU"), "'/opt/tv/tarncon' 'seq' 'it'\\''s'");
  // The system is passed in as a tag, so both script names can be checked on either platform.
  EXPECT_EQ(Sequential_Script_Name("/w/ni", "WIND"), "/w/ni_TVseq.bat");
  EXPECT_EQ(Sequential_Script_Name("/w/ni", "LINU"), "/w/ni_TVseq.sh");
  set.data_code = "";
  // A refusal is an empty list; a missing data code and one containing a blank are both refused.
  EXPECT_TRUE(Sequential_Arguments(set, error).empty());
  set.data_code = "ni data";
  EXPECT_TRUE(Sequential_Arguments(set, error).empty());
  EXPECT_NE(error.find("blanks"), std::string::npos);
}

TEST(Excluded_Regions, AddListAndDelete) {
  Reset_Plotter_State();
  Plotter_State& s = State();
  s.nperfiles = 3;
  for (int j = 1; j <= 3; ++j) s.Prf_Profiles[j].file_name = "p" + std::to_string(j) + ".prf";
  // Setting the count alone makes profile 3 full; its region limits stay at their defaults.
  s.Prf_Profiles[3].n_excl = Max_Excluded_Regions;
  quellix::Slot_Vector<bool> chosen(3), none(3);
  chosen[1] = chosen[3] = true;
  std::vector<int> full;
  // Equal limits are refused, since the region would have no width.
  EXPECT_EQ(Add_Region_To_Profiles(5.0f, 5.0f, chosen, full), "ERROR: minimal X value >= maximal X value");
  EXPECT_EQ(Add_Region_To_Profiles(1.0f, 5.0f, none, full), "ERROR: No profile selected to add excluded region");
  // Right to left is stored ascending; the full profile is reported and left out.
  EXPECT_EQ(Add_Region_To_Profiles(12.5f, 10.0f, chosen, full), "");
  // The slots that had no room come back by number, while the other chosen profiles still receive
  // the region.
  EXPECT_EQ(full, std::vector<int>{3});
  EXPECT_EQ(Too_Many_Regions_Message(3), "Profile No     3 has too many Excluded Regions");
  EXPECT_EQ(s.Prf_Profiles[1].n_excl, 1);
  EXPECT_FLOAT_EQ(s.Prf_Profiles[1].excl_min[0], 10.0f);
  EXPECT_FLOAT_EQ(s.Prf_Profiles[1].excl_max[0], 12.5f);
  Add_Region_To_Profiles(20.0f, 21.0f, chosen, full);
  Add_Region_To_Profiles(30.0f, 31.0f, chosen, full);
  const std::vector<Region_Tree_Item> items = Excluded_Region_Tree_Items();
  // Each profile gives a heading followed by its regions, or by one line saying it has none. p1
  // takes items 0 to 3 and p2 items 4 and 5, so fewer than six would make the indexing below run
  // past the end.
  ASSERT_GE(items.size(), 6u);
  EXPECT_EQ(items[0].text, "p1.prf");
  EXPECT_EQ(items[1].text, "( 1)     10.0000 /     12.5000");
  EXPECT_EQ(items[4].text, "p2.prf");
  EXPECT_EQ(items[5].text, "No excluded regions");
  EXPECT_EQ(Region_Grid_Label(7), "   7");
  EXPECT_EQ(Delete_Region_Question(1, 2), "Do you want to delete the excluded region\rNo   2 of profile: p1.prf ?");
  // Deleting region 2 of three moves region 3 up.
  Delete_Excluded_Region(1, 2);
  EXPECT_EQ(s.Prf_Profiles[1].n_excl, 2);
  // Regions are numbered from 1 but stored from 0: region 2 is index 1, which held 20 and now
  // holds the 30 of the former region 3.
  EXPECT_FLOAT_EQ(s.Prf_Profiles[1].excl_min[1], 30.0f);
  // The hundredth region is its own.
  Delete_Excluded_Region(3, 100);
  // The last region has no follower to move up, so only the count drops.
  EXPECT_EQ(s.Prf_Profiles[3].n_excl, 99);
  Delete_Excluded_Region(2, 1);  // no region: nothing happens
  EXPECT_EQ(s.Prf_Profiles[2].n_excl, 0);
  Delete_All_Regions();
  EXPECT_EQ(s.Prf_Profiles[1].n_excl + s.Prf_Profiles[3].n_excl, 0);
  // The limits are zeroed as well as the counts; this one was 12.5.
  EXPECT_FLOAT_EQ(s.Prf_Profiles[1].excl_max[0], 0.0f);
}

}  // namespace
