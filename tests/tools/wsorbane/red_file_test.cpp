// The data-reduction front end without its window: the names taken from a chosen file, the
// .red reader and writer (every keyword and a three-domain twin block read back equal, and the
// same settings through sorbane's own reader), the reader's failures, and a run of the real
// sorbane on a control file the front end saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/tool_process.h"
#include "red_dialog.h"
#include "red_input.h"
#include "sorbane.h"
#include "system/paths.h"
#include "system/toolbar_settings.h"

namespace {

namespace fs = std::filesystem;
namespace ws = wsorbane;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// The front end keeps its settings in the global Red_Input and its reports in the global Messages,
// and these tests open control files by names relative to the current directory. The fixture
// therefore starts a test with a blank record and an empty message list and puts the directory
// back afterwards, so that tests sharing one process do not see each other's state.
class Red_File : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    ws::Red_Input = ws::Red_Input_Type{};
    ws::Messages.clear();
  }
  // Runs after a failed ASSERT too, so a test that returns early still leaves the next one in the
  // starting directory.
  void TearDown() override { fs::current_path(start_); }
  fs::path start_;
};

// A relative name lands in the current directory, so the tests change to their own folder first.
// The stream closes on return, which makes the file complete before a reader opens it.
void Write_Lines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& line : lines) out << line << '\n';
}

// Flattens the settings into one string, so that two records compare with a single EXPECT_EQ and a
// mismatch prints both. Reals go through the default stream precision of six significant digits,
// so smaller differences do not show. Statistics and the names taken from the chosen file are not
// part of it.
std::string Record_Text(const ws::Red_Input_Type& d) {
  std::ostringstream s;
  s << d.Title << "|" << d.Input_File << "|" << d.Output_Name << "|" << d.Cell_Given;
  for (float v : d.Cell) s << " " << v;
  s << "|" << d.Spg_Text << "|" << d.Wave_Given << " " << d.Wavelength << "|" << d.Format_Code << "|" << d.Warning_Given
    << " " << d.Warning << "|" << d.Transf_Given;
  for (float v : d.Transf) s << " " << v;
  s << "|" << d.Friedel << "|" << d.Scale_Given << " " << d.Scale << "|" << d.Powder << "|" << d.Epsilon_Given << " "
    << d.Epsilon << "|" << d.Kvec_Given << " " << d.Kvec[0] << " " << d.Kvec[1] << " " << d.Kvec[2] << "|" << d.Domain
    << "|" << d.Twin << " " << d.Twin_Name << " " << d.Twin_Type << " " << d.Diffractometer << " " << d.Twin_Spg_Given
    << " " << d.Twin_Spg << "|" << d.UB_Given;
  for (float v : d.UB) s << " " << v;
  s << "|" << d.UB_Transf_Given;
  for (float v : d.UB_Transf) s << " " << v;
  s << "|" << d.Domains;
  // Only the matrices inside the count take part; whatever lies behind Domains in the array does
  // not affect the comparison.
  for (int i = 0; i < d.Domains; ++i)
    for (float v : d.Domain_Matrices[i]) s << " " << v;
  return s.str();
}

// Mixes the forms a reader has to cope with: leading blanks, a lower-case top-level keyword, a
// comment line and a comment behind values. Of the four matrix lines, the one spelled "twin_mat"
// with the fives is skipped, so three domains are expected.
const std::vector<std::string> Every_Keyword = {
    "TITLE Every keyword of the control file",
    "INPFIL  twin_data.hkl",
    "OUTFIL every",
    "  cell 9.7 8.8 5.3 90 105.3 90",
    "SPGR C 1 2/c 1",
    "WAVE 0.8123",
    "HKL_T 4",
    "WARN 0.35",
    "TRANSF 0 1 0 1 0 0 0 0 -1",
    "NFRDL",
    "SCALE 0.0125",
    "POWDER",
    "EPSIL 0.02",
    "KVEC 0.5 0 0.25",
    "DOMAIN",
    "! a comment",
    "TWIN",
    "TWIN_nam pseudo-merohedral three domains",
    "TWIN_typ 2",
    "TWIN_trf 1 0 0 0 1 0 0 0 1",
    "  TWIN_mat 1 0 0 0 1 0 0 0 1",
    "TWIN_mat -1 0 0 0 -1 0 0 0 1   ! a two-fold axis",
    "twin_mat 5 5 5 5 5 5 5 5 5",
    "TWIN_mat 0 1 0 -1 -1 0 0 0 1",
    "TWIN_ubm 0.1 0.01 0.002 -0.01 0.1 0.003 0.004 0.005 0.2",
    "TWIN_mac D19",
    "TWIN_spg P 63/m",
    "TWIN_end",
};

// The directory keeps its trailing separator, slash or backslash. The code is the file name cut at
// its last dot: "c2c.v1.red" gives "c2c.v1", the dot in "run.v2/" does not count, and a name
// without a dot is its own code.
TEST(RedNames, FromTheChosenName) {
  struct Case {
    std::string name, directory, control, code;
  } cases[] = {
      {"/data/run.v2/c2c.red", "/data/run.v2/", "c2c.red", "c2c"},
      {"c2c.v1.red", "", "c2c.v1.red", "c2c.v1"},
      {"C:\\data\\x.red", "C:\\data\\", "x.red", "x"},
      {"plain", "", "plain", "plain"},
  };
  for (const Case& c : cases) {
    ws::Red_Input = ws::Red_Input_Type{};
    ws::Set_Names_From(c.name);
    EXPECT_EQ(ws::Red_Input.Working_Directory, c.directory) << c.name;
    EXPECT_EQ(ws::Red_Input.Control_File, c.control) << c.name;
    EXPECT_EQ(ws::Red_Input.File_Code, c.code) << c.name;
  }
}

// Goes round in three steps: read the hand-made lines, save and read again, then give the saved
// file to sorbane's reader. The first two catch a keyword lost or changed by the front end, the
// third a spelling that only the front end would understand.
TEST_F(Red_File, EveryKeywordReadsBackEqualAndSorbaneReadsTheSameSettings) {
  const fs::path dir = Fresh_Tool_Folder("wsorbane", "round_trip");
  fs::current_path(dir);
  Write_Lines("every.red", Every_Keyword);
  ws::Set_Names_From("every.red");
  ASSERT_TRUE(ws::Read_Red_File()) << (ws::Messages.empty() ? "" : ws::Messages[0].Text);
  // A reference to the global, not a copy: after the record is reset and read again below, d shows
  // the values of the second reading, and those are compared with sorbane's.
  const ws::Red_Input_Type& d = ws::Red_Input;
  // Case matters in the twin block: "twin_mat" is not an item.
  ASSERT_EQ(d.Domains, 3);
  // This matrix had a comment behind its nine numbers. The next one follows the skipped line of
  // fives, so finding it at index 2 shows that the skipped line took no place.
  EXPECT_EQ(d.Domain_Matrices[1], (ws::Matrix9{-1, 0, 0, 0, -1, 0, 0, 0, 1}));
  EXPECT_EQ(d.Domain_Matrices[2], (ws::Matrix9{0, 1, 0, -1, -1, 0, 0, 0, 1}));
  EXPECT_TRUE(d.Cell_Given);  // top-level keywords in any case
  EXPECT_FLOAT_EQ(d.Cell[4], 105.3f);
  EXPECT_EQ(d.Twin_Name, "pseudo-merohedral three domains");
  EXPECT_EQ(d.Input_File, "twin_data.hkl");
  // Kept as text because the record itself is about to be overwritten.
  const std::string first = Record_Text(d);

  // Written under the code "every" and read again from fresh data.
  ASSERT_TRUE(ws::Write_Red_File());
  const std::vector<std::string> written = ws::Red_File_Lines();
  const std::string text = Read_Text_File("every.red");
  EXPECT_NE(text.find("WARN "), std::string::npos);  // sorbane uses it: it is kept
  // A blank record makes a keyword missing from the saved file show up as a default value instead
  // of passing on what the first reading left.
  ws::Red_Input = ws::Red_Input_Type{};
  ws::Set_Names_From("every.red");
  ASSERT_TRUE(ws::Read_Red_File());
  EXPECT_EQ(Record_Text(ws::Red_Input), first);
  EXPECT_EQ(ws::Red_File_Lines(), written);

  // sorbane's own reader of the same file.
  sorbane::Reduction_Control_Type ctl;
  // By now every.red holds what the front end wrote, no longer the lines of Every_Keyword.
  ASSERT_TRUE(sorbane::Read_Control_File("every.red", ctl));
  EXPECT_EQ(ctl.input_file, d.Input_File);
  EXPECT_EQ(ctl.output_code, "every");
  EXPECT_TRUE(ctl.cell_given);
  // Cell holds the three lengths at 0 to 2 and the three angles at 3 to 5, so the 105.3 of Cell[4]
  // is compared with Angles[1].
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(ctl.cell.Lengths[i], d.Cell[i], 1e-5);
    EXPECT_NEAR(ctl.cell.Angles[i], d.Cell[i + 3], 1e-4);
  }
  EXPECT_EQ(ctl.spg_symbol, d.Spg_Text);
  EXPECT_TRUE(ctl.wave_given);
  EXPECT_NEAR(ctl.lambda, d.Wavelength, 1e-5);
  EXPECT_EQ(ctl.format_code, d.Format_Code);
  EXPECT_NEAR(ctl.warning, 0.35f, 1e-6);
  EXPECT_TRUE(ctl.trans_given);
  // Transf is stored row by row: row 2, column 2 is Transf[8], the -1 of the TRANSF line.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(ctl.M[r][c], d.Transf[3 * r + c]);
  EXPECT_FALSE(ctl.friedel);
  EXPECT_TRUE(ctl.scale_given);
  EXPECT_NEAR(ctl.scale, 0.0125f, 1e-7);
  EXPECT_TRUE(ctl.powder);
  EXPECT_TRUE(ctl.epsilon_given);
  EXPECT_NEAR(ctl.epsilon, 0.02f, 1e-6);
  EXPECT_TRUE(ctl.kvec_given);
  EXPECT_FLOAT_EQ(ctl.k[2], 0.25f);
  EXPECT_TRUE(ctl.domain_averaging);
  ASSERT_TRUE(ctl.twin_given);
  EXPECT_TRUE(ctl.twin.read);
  EXPECT_EQ(ctl.twin.type, 2);
  // sorbane arrives at the same three domains, so both readers agree on which matrix lines count.
  ASSERT_EQ(ctl.twin.N, 3);
  EXPECT_TRUE(ctl.twin.has_UB);
  EXPECT_TRUE(ctl.twin.has_T);
  EXPECT_TRUE(ctl.twin.has_spg);
  EXPECT_EQ(ctl.twin.machine.substr(0, 3), "D19");
}

TEST_F(Red_File, FilesWithoutOptionalLinesAndAfterSaveTheSavedCode) {
  const fs::path dir = Fresh_Tool_Folder("wsorbane", "plain");
  fs::current_path(dir);
  // OUTFIL deliberately differs from the file's own code, to tell apart the name read from the
  // file and the name used by a save.
  Write_Lines("plain.red", {"TITLE plain", "INPFIL a.hkl", "OUTFIL other_code"});
  ws::Set_Names_From("plain.red");
  ASSERT_TRUE(ws::Read_Red_File());
  EXPECT_EQ(ws::Red_Input.Output_Name, "other_code");
  // A first line without the keyword is the title, as sorbane reads it.
  Write_Lines("free.red", {"Reduction of the c2c example", "INPFIL a.hkl", "OUTFIL free"});
  ws::Set_Names_From("free.red");
  ASSERT_TRUE(ws::Read_Red_File());
  EXPECT_EQ(ws::Red_Input.Title, "Reduction of the c2c example");
  ws::Set_Names_From("plain.red");
  ASSERT_TRUE(ws::Read_Red_File());
  // The OUTFIL line carries the code of the control file, "plain", although the file read said
  // "other_code". Optional settings that were absent stay absent, except HKL_T, which is written
  // with its value 0.
  EXPECT_EQ(ws::Red_File_Lines(),
            (std::vector<std::string>{"TITLE plain", "INPFIL a.hkl", "OUTFIL plain", "HKL_T    0"}));
  ws::Set_Names_From("saved.red");
  ASSERT_TRUE(ws::Write_Red_File());
  // The results shown next are those of the code just saved.
  EXPECT_EQ(ws::Red_Input.Output_Name, "saved");
}

// A failed read returns false, leaves exactly one message and keeps what was read before the bad
// line. The twin cases without TWIN_end expect the message of the bad item, so the reader has to
// stop there and not at the end of the file.
TEST_F(Red_File, ReaderFailuresNameTheirCauseAndKeepTheProgram) {
  struct Case {
    std::vector<std::string> lines;
    std::string message;
  } cases[] = {
      {{"TITLE t", "KVEC 0.5 x"}, "Error reading the propagation vector!"},
      {{"TITLE t", "TWIN", "TWIN_typ 4", "TWIN_end"}, "Illegal TWIN_typ: It should be 1,2 or 3!"},
      {{"TITLE t", "TWIN", "TWIN_typ two"}, "Error reading the TWIN law file, item: TWIN_typ"},
      {{"TITLE t", "TWIN", "TWIN_mat 1 0 0"}, "Error reading the TWIN law file, item: TWIN_mat"},
      {{"TITLE t", "TWIN", "TWIN_trf 1 0 0 0 1"}, "Error reading the TWIN law file, item: TWIN_trf"},
      {{"TITLE t", "TWIN", "TWIN_ubm a"}, "Error reading the TWIN law file, item: TWIN_ubm"},
      {{"TITLE t", "CELL 1 2 x"}, "Error reading the values of the keyword CELL in the line: CELL 1 2 x"},
  };
  const fs::path dir = Fresh_Tool_Folder("wsorbane", "failures");
  fs::current_path(dir);
  for (const Case& c : cases) {
    // Needed for the checks below: all cases share the title "t", so a title left from the
    // previous case would pass for one just read, and old messages would spoil the count of one.
    ws::Red_Input = ws::Red_Input_Type{};
    ws::Messages.clear();
    Write_Lines("bad.red", c.lines);
    ws::Set_Names_From("bad.red");
    EXPECT_FALSE(ws::Read_Red_File());
    // Fatal, since the next line indexes the first message.
    ASSERT_EQ(ws::Messages.size(), 1u) << c.message;
    EXPECT_EQ(ws::Messages[0].Text, c.message);
    EXPECT_EQ(ws::Red_Input.Title, "t");  // what came before stays
  }
  // More domains than the record holds.
  std::vector<std::string> many = {"TITLE t", "TWIN"};
  // One matrix more than the record holds: the 25th makes the read fail, and the count stays at
  // 24.
  for (int i = 0; i < 25; ++i) many.push_back("TWIN_mat 1 0 0 0 1 0 0 0 1");
  Write_Lines("many.red", many);
  ws::Set_Names_From("many.red");
  ws::Messages.clear();
  EXPECT_FALSE(ws::Read_Red_File());
  ASSERT_EQ(ws::Messages.size(), 1u);
  EXPECT_EQ(ws::Messages[0].Text, "More than 24 domains in the TWIN law file!");
  EXPECT_EQ(ws::Red_Input.Domains, 24);

  ws::Set_Names_From("missing.red");
  ws::Messages.clear();
  EXPECT_FALSE(ws::Read_Red_File());
  EXPECT_EQ(ws::Messages.at(0).Text, "Cannot Found the Input Sorbane File!");
  ws::Set_Names_From((dir / "no_such_dir" / "x.red").string());
  fs::current_path(dir);
  // The writer opens Control_File, and opening a file for writing does not create its directory,
  // so a path through a missing folder makes the save fail.
  ws::Red_Input.Control_File = "no_such_dir/x.red";
  ws::Messages.clear();
  EXPECT_FALSE(ws::Write_Red_File());
  EXPECT_EQ(ws::Messages.at(0).Text, "Save procedure was impossible for the Input Sorbane File!");
}

// The named file is not created here: taking a name from the command line sets the names and moves
// to its directory, without a message.
TEST_F(Red_File, CommandLineNameAndTheRunCommand) {
  const fs::path dir = Fresh_Tool_Folder("wsorbane", "command_line");
  ws::Read_Sorbane_Command_Line({(dir / "c2c.v1.red").string()});
  EXPECT_EQ(ws::Red_Input.File_Code, "c2c.v1");
  EXPECT_EQ(fs::current_path(), dir);
  // Back to the start, so that an empty argument list can be seen to take the current directory as
  // the working directory.
  fs::current_path(start_);
  ws::Read_Sorbane_Command_Line({});
  EXPECT_EQ(ws::Red_Input.Working_Directory, start_.string());
  quellix::system::Toolbar_Settings_Type settings;
  // Without a file code there is nothing to run: the command comes back empty and a message tells
  // why. Callers have to check for an empty list before using its first element.
  EXPECT_TRUE(ws::Sorbane_Command(settings, false).empty());
  ASSERT_EQ(ws::Messages.size(), 1u);
  EXPECT_EQ(ws::Messages[0].Text, "The input file passed to Sorbane program was empty!");
  settings.Suite_Directory = "/opt/tarnvale/";
  settings.Prefix = "xterm -e";
  ws::Red_Input.File_Code = "c2c";
  // The suite directory is joined directly to the program name, so it has to end with its
  // separator. With true, the prefix is split at blanks and put in front: "xterm -e" becomes two
  // arguments.
  EXPECT_EQ(ws::Sorbane_Command(settings, false), (std::vector<std::string>{"/opt/tarnvale/sorbane", "c2c"}));
  EXPECT_EQ(ws::Sorbane_Command(settings, true),
            (std::vector<std::string>{"xterm", "-e", "/opt/tarnvale/sorbane", "c2c"}));
}

// The run's suite directory and console prefix come from the suite's settings file
// $HOME/.tvs/tarnbar.set, read as the launcher reads it; a missing file gives the defaults, and no
// line moves the current directory (the control file is read by name in it).
TEST_F(Red_File, TheLaunchersSettingsGiveTheConsolePrefix) {
  const std::vector<std::string> default_run = {
      "xterm", "-geometry", "140", "-bg", "black", "-fg", "green", "-e", "/opt/tarnvale/sorbane", "c2c"};
  struct Case {
    bool file;
    std::vector<std::string> lines;
    std::vector<std::string> visible_run;
  } cases[] = {
      {true,
       {"! Prefix for launching console programs", "  Prefix = /usr/bin/konsole --hold -e", "  LastDirectory = /"},
       {"/usr/bin/konsole", "--hold", "-e", "/opt/tarnvale/sorbane", "c2c"}},
      {true, {"prefix = ignored, keys have their case", "  Prefix ="}, default_run},
      {false, {}, default_run},
  };
  const fs::path home = Fresh_Tool_Folder("wsorbane", "settings");
  fs::current_path(home);
  // The value is copied at once because setenv may invalidate the string getenv returned;
  // afterwards the pointer serves only to tell whether HOME was set at all.
  const char* old_home = std::getenv("HOME");
  const std::string kept_home = old_home != nullptr ? old_home : "";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("TARNVALE", "/opt/tarnvale", 1);
  ws::Red_Input.File_Code = "c2c";
  for (const Case& c : cases) {
    // Removes the previous case's settings, without which the case of the missing file would still
    // find one.
    fs::remove_all(home / ".tvs");
    if (c.file) {
      fs::create_directories(home / ".tvs");
      Write_Lines(home / ".tvs" / "tarnbar.set", c.lines);
    }
    const std::string name = c.file ? c.lines[0] : "no settings file";
    // Loaded anew for each case, after its file is in place. TARNVALE is set without a final
    // slash, yet the expected command has one before "sorbane".
    const quellix::system::Toolbar_Settings_Type settings = quellix::system::Load_Toolbar_Settings("LINU", '/');
    EXPECT_EQ(ws::Sorbane_Command(settings, true), c.visible_run) << name;
    EXPECT_EQ(ws::Sorbane_Command(settings, false), (std::vector<std::string>{"/opt/tarnvale/sorbane", "c2c"})) << name;
    // The first case has "LastDirectory = /", which must not move the process, or the control file
    // would no longer be found by its name.
    EXPECT_EQ(fs::current_path(), home) << name;
  }
  // The environment belongs to the whole process, so HOME gets its old value back, or is removed
  // if it was not set before.
  if (old_home != nullptr) ::setenv("HOME", kept_home.c_str(), 1);
  else ::unsetenv("HOME");
  ::unsetenv("TARNVALE");
}

TEST_F(Red_File, SorbaneRunsOnTheSavedFile) {
  const fs::path dir = Fresh_Tool_Folder("wsorbane", "run");
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/sorbane";
  // Works on copies, so the save and the run leave the examples in the source tree untouched.
  fs::copy_file(examples / "c2c_1.red", dir / "c2c_1.red");
  fs::copy_file(examples / "c2c.hk1", dir / "c2c.hk1");
  fs::current_path(dir);
  ws::Set_Names_From("c2c_1.red");
  ASSERT_TRUE(ws::Read_Red_File());
  // Changes only where the save goes; the settings read from c2c_1.red stay in the record and are
  // written to mine.red.
  ws::Set_Names_From("mine.red");
  ASSERT_TRUE(ws::Write_Red_File());
  Write_Lines("mine.out", {"an old listing"});
  // Dates the old listing an hour back, so that the check on the time of writing cannot take it
  // for the result of this run.
  fs::last_write_time("mine.out", fs::file_time_type::clock::now() - std::chrono::hours(1));
  const auto start = fs::file_time_type::clock::now();
  quellix::system::Toolbar_Settings_Type settings;
  // parent_path drops the final separator, which the command needs.
  settings.Suite_Directory = fs::path(SORBANE_EXE).parent_path().string() + "/";
  const std::vector<std::string> argv = ws::Sorbane_Command(settings, false);
  ASSERT_EQ(argv.size(), 2u);
  EXPECT_EQ(Run_Tool(dir, argv[0], {argv[1]}), 0) << Read_Text_File(dir / "screen.txt");
  EXPECT_TRUE(quellix::system::Written_Since(ws::Red_Input.Output_Name + ".out", start));
  // The new listing has to replace the old one, not be added behind it.
  EXPECT_EQ(Read_Text_File(dir / "mine.out").find("an old listing"), std::string::npos);
}

}  // namespace

// A control file written by hand, its keywords followed by a single blank and with the
// STATISTICS line sorbane reads, gives the settings sorbane reads, and a save writes them.
TEST_F(Red_File, AHandWrittenFileSavesTheSettingsSorbaneReads) {
  const fs::path dir = Fresh_Tool_Folder("wsorbane", "one_blank");
  fs::current_path(dir);
  Write_Lines("hand.red",
              {"TITLE by hand", "INPFIL a.hkl", "OUTFIL hand", "WARN 2.5", "SCALE 3", "EPSIL 0.05", "STATISTICS"});
  // The order matters: the first pass reads hand.red and writes saved.red, and the second reads
  // that saved file. A setting the save drops, such as STATISTICS, therefore fails in the second
  // pass.
  for (const char* name : {"hand.red", "saved.red"}) {
    SCOPED_TRACE(name);
    ws::Red_Input = ws::Red_Input_Type{};
    ws::Set_Names_From(name);
    ASSERT_TRUE(ws::Read_Red_File());
    sorbane::Reduction_Control_Type ctl;
    ASSERT_TRUE(sorbane::Read_Control_File(name, ctl));
    EXPECT_FLOAT_EQ(ws::Red_Input.Warning, ctl.warning);
    // Checks the number itself as well, since two readers that both missed the line could still
    // agree on a default.
    EXPECT_FLOAT_EQ(ws::Red_Input.Warning, 2.5f);
    EXPECT_FLOAT_EQ(ws::Red_Input.Scale, ctl.scale);
    EXPECT_FLOAT_EQ(ws::Red_Input.Epsilon, ctl.epsilon);
    EXPECT_TRUE(ctl.statistics);
    EXPECT_TRUE(ws::Red_Input.Statistics);
    ws::Set_Names_From("saved.red");
    ASSERT_TRUE(ws::Write_Red_File());
  }
}

namespace {

namespace fs = std::filesystem;
namespace ws = wsorbane;

// Every real of the record that a save or the dialog could round, in one list.
std::vector<float> Record_Reals(const ws::Red_Input_Type& d) {
  // Fixed order, so that equal positions in two lists mean the same setting. The domains come last
  // and contribute nine values each: the two of the decimals test add 18.
  std::vector<float> v(d.Cell.begin(), d.Cell.end());
  v.push_back(d.Wavelength);
  v.insert(v.end(), d.Transf.begin(), d.Transf.end());
  v.insert(v.end(), d.Kvec.begin(), d.Kvec.end());
  v.push_back(d.Epsilon);
  v.push_back(d.Warning);
  v.push_back(d.Scale);
  v.insert(v.end(), d.UB.begin(), d.UB.end());
  for (int i = 0; i < d.Domains; ++i) v.insert(v.end(), d.Domain_Matrices[i].begin(), d.Domain_Matrices[i].end());
  return v;
}

// The tolerance is relative: 119.98765 may differ by about 0.00012, 0.00003 only by 3e-11, and a
// given zero has to come back as exactly zero. The size check stops this helper before it could
// index past a shorter list.
void Expect_Within_A_Millionth(const std::vector<float>& got, const std::vector<float>& given, const char* what) {
  ASSERT_EQ(got.size(), given.size()) << what;
  for (std::size_t i = 0; i < given.size(); ++i)
    EXPECT_NEAR(got[i], given[i], 1.0e-6 * std::fabs(given[i])) << what << ", value " << i;
}

// Values given with more decimals than the front end's fields show (a cell angle of 119.98765, a
// UB element of 0.012345, a k of 1/3, an EPSIL of 0.00003, a scale of 0.012345) come back from a save and from the
// dialog shown and read back, and a second save writes the first again; values that fit keep the
// fields' text. A save rounded them to the fields, and an EPSIL so saved as 0.0000 made sorbane
// refuse the file.
TEST(Red_File_Decimals, ValuesWithMoreDecimalsThanTheirFieldsComeBackFromASaveAndFromTheDialog) {
  // This test does without the fixture, so it remembers the directory and blanks the record
  // itself.
  const fs::path start = fs::current_path();
  const fs::path dir = quellix::testing_support::Fresh_Tool_Folder("wsorbane", "decimals");
  fs::current_path(dir);
  // The unnamed stream is destroyed at the end of the statement, which closes the file before it
  // is read below.
  std::ofstream("more.red")
      << "TITLE more decimals\nINPFIL a.hkl\nOUTFIL more\nCELL 5.123456 5.1 13.2 90 90 119.98765\n"
         "SPGR P 3\nWAVE 1.540562\nHKL_T 3\nWARN 2.5\nSCALE 0.012345\nTRANSF 0.333333 0 0 0 1 0 0 0 1\n"
         "EPSIL 0.00003\nKVEC 0.333333 0 0.5\nTWIN\nTWIN_nam twin\nTWIN_typ 1\n"
         "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_mat -0.333333 0 0 0 -1 0 0 0 1\n"
         "TWIN_ubm 0.012345 0.1 0 0 0.1 0 0 0 0.054321\nTWIN_mac D9\nTWIN_end\n";
  ws::Red_Input = ws::Red_Input_Type{};
  ws::Set_Names_From("more.red");
  ASSERT_TRUE(ws::Read_Red_File());
  const std::vector<float> given = Record_Reals(ws::Red_Input);
  // Makes sure the small matrix elements really were read; otherwise zeros would later be compared
  // with zeros.
  ASSERT_FLOAT_EQ(ws::Red_Input.UB[0], 0.012345f);
  ws::Set_Names_From("saved.red");
  ASSERT_TRUE(ws::Write_Red_File());
  const std::vector<std::string> first = ws::Red_File_Lines();
  // Values that fit their fields keep them.
  EXPECT_NE(std::find(first.begin(), first.end(), "WARN  2.5000"), first.end());
  ws::Red_Input = ws::Red_Input_Type{};
  ws::Set_Names_From("saved.red");
  ASSERT_TRUE(ws::Read_Red_File());
  Expect_Within_A_Millionth(Record_Reals(ws::Red_Input), given, "the saved file");
  sorbane::Reduction_Control_Type ctl;
  ASSERT_TRUE(sorbane::Read_Control_File("saved.red", ctl));
  // Tight enough to notice a rounded value: 0.0000 would be off by 0.00003, far beyond this limit.
  EXPECT_NEAR(ctl.epsilon, 0.00003f, 1.0e-11);
  // The dialog shows the record and takes it back: the same values, the same file.
  const ws::Red_Dialog_Values shown = ws::Red_Dialog_From_Record(ws::Red_Input, false);
  ws::Red_Input = ws::Red_Input_Type{};
  ws::Set_Names_From("saved.red");
  ASSERT_TRUE(ws::Read_Red_File());
  // An empty text means the dialog's values were accepted; otherwise the assertion prints the text
  // that came back.
  ASSERT_EQ(ws::Record_From_Dialog(shown), "");
  Expect_Within_A_Millionth(Record_Reals(ws::Red_Input), given, "the dialog");
  // Beyond the numeric comparison, the trip through the dialog must not change the written form of
  // a line either.
  EXPECT_EQ(ws::Red_File_Lines(), first);
  fs::current_path(start);
}

}  // namespace
