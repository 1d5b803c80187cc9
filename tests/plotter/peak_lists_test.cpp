// Peak lists: the free peak file and the indexing program's input, which the indexing program
// itself reads when it runs on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/tool_process.h"
#include "messages/message_boxes.h"
#include "peak_lists.h"
#include "plotter_state.h"

namespace fs = std::filesystem;
using namespace vistrell;
using quellix::testing_support::Read_Text_File;

namespace {

// Splits at line ends, so a final newline adds no extra element and a blank line stays as its own
// entry. The line counts and indices checked in the tests rely on both.
std::vector<std::string> Lines(const fs::path& p) {
  std::vector<std::string> lines;
  std::istringstream in(Read_Text_File(p));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Each test starts from a reset state holding one silicon pattern and its ten peaks. The dialogs
// are replaced by callbacks, so Write_Indexing_Peak_List runs without a user. The tests then
// compare the file it wrote with fixed text, and run the external program on it when the build
// defines its path.
class Peak_Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
    // The folder carries the name of the running test, so files with the same proposed name, such
    // as si.pat.prv, do not meet between tests.
    dir = quellix::testing_support::Fresh_Tool_Folder("vistrell_peaks",
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Plotter_State& s = State();
    // Longer than 30 characters on purpose: the checks below see it cut to "Silicon standard
    // measured on t", which is exactly 30.
    s.PAT[1].title = "Silicon standard measured on the diffractometer";
    s.PAT[1].scat_var = "2theta";
    s.PAT[1].format_tag = "XYSIGMA";
    s.PAT[1].wave[0] = 1.5406f;
    s.Prf_Profiles[1].file_name = "si.pat.xy";
    s.Prf_Profiles[1].directory = "/data";
    s.Prf_Profiles[1].format_name = "XYSIGMA";
    // The silicon lines for Cu K-alpha1 (a = 5.4309).
    const float two_theta[] = {28.443f, 47.303f, 56.123f,  69.131f,  76.377f,
                               88.032f, 94.954f, 106.710f, 114.094f, 127.547f};
    s.N_Peaks = 10;
    // Peak_List counts from 1 and two_theta from 0. Intensities fall as 1000/i, so peak 1 has 1000
    // and peak 2 has 500, which makes a swapped or shifted row visible in the written files.
    for (int i = 1; i <= 10; ++i) s.Peak_List[i] = {two_theta[i - 1], 1000.0f / i, 50.0f};
    // The callbacks live outside the fixture and capture its address. Clearing them here drops any
    // left by an earlier test, whose fixture object no longer exists.
    Peak_Dialogs() = {};
    // The name arrives holding the program's proposal and leaves holding the path to write. The
    // proposal must be stored first, because the next line overwrites it with the full path in the
    // test folder.
    Peak_Dialogs().choose_save = [this](std::string_view, std::string_view, std::string& name) {
      proposed = name;
      name = (dir / name).string();
      return true;
    };
  }
  fs::path dir;
  std::string proposed;
};

TEST_F(Peak_Lists, FreePeakFileAndRefusals) {
  bool failed = false;
  std::string message, file;
  // The last argument receives the path actually written. The refused calls further down leave it
  // out, as they have no file to look at.
  Write_Indexing_Peak_List("FreeFormat", failed, message, &file);
  ASSERT_FALSE(failed) << message;
  EXPECT_EQ(proposed, "peak.aps");
  const std::vector<std::string> lines = Lines(file);
  // Ten peaks and three heading lines, which is why lines[3] below is the first peak.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[0], "! Data file : /data/si.pat.xy");
  // Three fields, each 15 wide with five decimals: position, intensity and the constant 50 from
  // SetUp.
  EXPECT_EQ(lines[3], "       28.44300     1000.00000       50.00000");
  Write_Indexing_Peak_List("OtherFormat", failed, message);
  EXPECT_EQ(message, "File format unknow!");
  // The ten entries stay in Peak_List. The count alone decides that there is nothing to write.
  State().N_Peaks = 0;
  Write_Indexing_Peak_List("FreeFormat", failed, message);
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "No peaks has been selected");
}

TEST_F(Peak_Lists, PravikInputLinesAndTheProgramReadsThem) {
  State().Peak_Type = 4;
  // Numbers below ten are padded with a blank, not a zero, so 9, 7, 4 becomes " 9: 7: 4".
  EXPECT_EQ(Creation_Stamp(5, 3, 2026, 9, 7, 4), " 5/ 3/2026 at  9: 7: 4");
  bool failed = false;
  std::string message, file;
  // The callback edits the settings in place and returns true to accept them. It asks for 40 lines
  // although the list has ten, and the first field of lines[6] is still expected to be 10.
  Peak_Dialogs().pravik = [](Pravik_Settings& p) {
    p.lines_used = 40;
    p.wave = 1.5406f;  // the data are Cu K-alpha1 lines
    return true;
  };
  Write_Indexing_Peak_List("PravikFormat", failed, message, &file);
  ASSERT_FALSE(failed) << message;
  EXPECT_EQ(proposed, "si.pat.prv");
  const std::vector<std::string> lines = Lines(file);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[3], "! INSTRM: 10");
  // These wavelengths go with peak type 4 set above. The 1.5406 entered in the dialog does not
  // change this heading line.
  EXPECT_EQ(lines[4], "! WAVE:   1.78892  1.79285  0.50000");
  EXPECT_EQ(lines[5], " Silicon standard measured on t");  // the title cut to 30 characters
  // Eight fields of width 4 make the 32 characters compared; what follows them on the line is left
  // open.
  EXPECT_EQ(lines[6].substr(0, 32), "  10   2   1   1   1   1   0   0");
  // The 48 characters are three fields of 6, two of 9 and two of 6. A changed width shifts the
  // rest and fails here.
  EXPECT_EQ(lines[7].substr(0, 48), "  25.0  25.0  25.0      0.0   2500.0  90.0 125.0");
  EXPECT_NE(lines[9].find("   2"), std::string::npos);
#ifdef PRAVIK06_EXE
  // The indexing program reads the file to its end and finds the cubic cell.
  const int status = quellix::testing_support::Run_Tool(dir, PRAVIK06_EXE, {fs::path(file).filename().string()});
  // Read before the status check, so that a failing run prints what the program wrote to its
  // screen.
  const std::string screen = Read_Text_File(dir / "screen.txt");
  EXPECT_EQ(status, 0) << screen;
  const std::string solutions = Read_Text_File(dir / "si.pat.ind");
  // A prefix match: cells from 5.4300 to 5.4309 pass, which covers the silicon value 5.4309
  // without fixing its last digit.
  EXPECT_NE(solutions.find("A=  5.430"), std::string::npos) << solutions.substr(0, 2000);
#endif
}

TEST_F(Peak_Lists, SombrixInputPrefilledFromTheTitleAndReadByTheProgram) {
  Plotter_State& s = State();
  // The title carries the cell after "CELL:" and the space group after "SPGR:". The initial
  // settings are cut out of it at these marks, with the blanks around each part kept.
  s.PAT[1].title = "MnO CELL:  4.4460 4.4460 4.4460 90 90 90 SPGR: F m -3 m";
  s.Xspace = "2theta";
  Sombrix_Settings initial = Initial_Sombrix_Settings();
  EXPECT_EQ(initial.title, "MnO ");
  EXPECT_EQ(initial.cell, "  4.4460 4.4460 4.4460 90 90 90 ");
  EXPECT_EQ(initial.lattice, " F m -3 m");
  EXPECT_EQ(initial.tolerance, "  0.300 ");
  s.PAT[1].title = "plain title";
  // Without the marks nothing can be cut out, so a default cell and the lattice P are offered.
  EXPECT_EQ(Initial_Sombrix_Settings().cell, "   5.5000  5.5000  6.0000   90.0   90.0   90.0");
  EXPECT_EQ(Initial_Sombrix_Settings().lattice, " P");
  // The marked title is put back because the file written below takes its title and space group
  // from it.
  s.PAT[1].title = "MnO CELL:  4.4460 4.4460 4.4460 90 90 90 SPGR: F m -3 m";
  // Satellites of k = (1/2 1/2 1/2) in a cubic F cell of 4.446 A at 1.5406 A: the first few.
  const float two_theta[] = {17.268f, 33.212f, 39.922f, 43.662f};
  s.N_Peaks = 4;
  // Only entries 1 to 4 are replaced. Entries 5 to 10 still hold silicon lines, and N_Peaks = 4
  // keeps them out of the file.
  for (int i = 1; i <= 4; ++i) s.Peak_List[i] = {two_theta[i - 1], 100.0f, 10.0f};
  // Only the divisions are changed, so the title, space group and tolerance found in the file come
  // from the prefilled settings.
  Peak_Dialogs().sombrix = [](Sombrix_Settings& o) {
    o.k_divisions = " 10 10 10 ";
    return true;
  };
  bool failed = true;
  std::string message, file;
  Write_Indexing_Peak_List("sombrixFormat", failed, message, &file);
  ASSERT_FALSE(failed) << message;
  EXPECT_EQ(proposed, "sombrix.sat");
  const std::vector<std::string> lines = Lines(file);
  // Twelve lines stand before the 2THETA_LIST line, which leaves four after it for the four peaks.
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[3], "TITLE MnO");
  EXPECT_EQ(lines[4], "SPGR     F m -3 m");
  EXPECT_EQ(lines[6], "SHORT-OUTPUT");
  EXPECT_EQ(lines[7], "K_COMMENSURATE");
  EXPECT_EQ(lines[8], "CWTOL        1.54060    0.300");
  EXPECT_EQ(lines[12], "2THETA_LIST      4");
#ifdef SOMBRIX_EXE
  // The search program reads the whole file and searches (the list's four lines as satellites).
  const int status = quellix::testing_support::Run_Tool(dir, SOMBRIX_EXE, {fs::path(file).filename().string()});
  const std::string screen = Read_Text_File(dir / "screen.txt");
  EXPECT_EQ(status, 0) << screen;
  EXPECT_NE(screen.find("internal k-vectors"), std::string::npos) << screen;
#endif
}

TEST_F(Peak_Lists, TreorAndItoFilesColumnByColumn) {
  State().Peak_Type = 3;
  // Two peaks keep both files short enough to compare whole; the other eight stay in the table and
  // must not appear.
  State().N_Peaks = 2;
  Peak_Dialogs().treor = [](Treor_Settings& t) {
    // Checked inside the callback, because this is the value the dialog opens with, before
    // anything is edited.
    EXPECT_FLOAT_EQ(t.wave, 0.70926f);
    t.title = "";
    t.mono = 0;
    return true;
  };
  Peak_Dialogs().ito = [](Ito_Settings& t) {
    EXPECT_FLOAT_EQ(t.wave, 0.71354f);
    return true;
  };
  bool failed = true;
  std::string message, file;
  Write_Indexing_Peak_List("TreorFormat", failed, message, &file);
  ASSERT_FALSE(failed) << message;
  EXPECT_EQ(proposed, "si.pat.inp");
  std::vector<std::string> lines = Lines(file);
  // The whole file is compared, so the line holding one blank and the commas count too. Peak
  // fields are 14 wide here, against 15 in the free file.
  const std::vector<std::string> treor = {"! DATA FILE: si.pat.xy",
                                          "! INSTRM: XYSIGMA",
                                          "! WAVE:   0.70926  0.71354  0.50000",
                                          "Treor input parameters",
                                          "      28.44300    1000.00000      50.00000",
                                          "      47.30300     500.00000      50.00000",
                                          " ",
                                          "  CHOICE=3,",
                                          "  WAVE= 0.70926,",
                                          "  VOL=  1500.,",
                                          "  CEM=  20.,",
                                          "  MERIT=  10.,",
                                          "  END*"};
  EXPECT_EQ(lines, treor);
  Write_Indexing_Peak_List("ItoFormat", failed, message, &file);
  ASSERT_FALSE(failed) << message;
  EXPECT_EQ(proposed, "si.pat.ito");
  lines = Lines(file);
  // This form lists positions only, without intensities. For the same peak type it carries
  // 0.71354, where the previous file has 0.70926.
  const std::vector<std::string> ito = {"Silicon standard measured on t",
                                        "00 4 0 0 0 3.00 4.50   0.71354 000 3 6 6 6 0",
                                        "   0.00000   4.00000  14.00000   0.00000",
                                        "  28.44300",
                                        "  47.30300",
                                        "0.0 ",
                                        "END"};
  EXPECT_EQ(lines, ito);
}

}  // namespace
