// Plain main-window commands: navigation, focus, excluded-region points, copy of profile 1, the
// fitting "Clear all", the exit files and recent-file rule, and the argument vectors of the starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "main_commands.h"
#include "plotter_state.h"
#include "program_starts.h"

using namespace vistrell;
namespace fs = std::filesystem;

namespace {

// The tests run the main window's commands without a window: they prepare the shared plotter
// state, call the function behind a command and compare the state or the returned argument vector.
// A first group covers plot ranges, profiles and recent files. A second group builds a temporary
// suite folder of executable scripts and checks which program and arguments a command id leads to,
// without starting one. Some tests change the working folder or environment variables, which
// belong to the whole process, and put them back at the end.
Diffraction_Pattern Pattern(std::vector<float> x, std::vector<float> y) {
  Diffraction_Pattern p;
  p.scat_var = "2theta";
  p.n_points = static_cast<int>(x.size());
  p.x = std::move(x);
  p.y = std::move(y);
  p.alloc_x = p.alloc_y = true;
  return p;
}

class Main_Commands : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Plotter_State(); }
};

TEST_F(Main_Commands, NavigationButtonsMoveThePlotRange) {
  // The steps are fractions of the current range of 10 by 100. The x shifts move by 1, a tenth of
  // the width; the two zooms move each end by 0.5; the y shifts move by 5. The jumps to the data
  // limits keep the width: 5 to 15 at the start and 90 to 100 at the end.
  const struct {
    int id;
    float xmin, xmax, ymin, ymax;
  } table[] = {
      {40106, 9.0f, 19.0f, 0.0f, 100.0f},  {40109, 11.0f, 21.0f, 0.0f, 100.0f}, {40136, 9.5f, 20.5f, 0.0f, 100.0f},
      {40137, 10.5f, 19.5f, 0.0f, 100.0f}, {40133, 5.0f, 15.0f, 0.0f, 100.0f},  {40116, 90.0f, 100.0f, 0.0f, 100.0f},
      {40118, 10.0f, 20.0f, -5.0f, 95.0f}, {40119, 10.0f, 20.0f, 5.0f, 105.0f},
  };
  for (const auto& row : table) {
    // The range is set anew for each row, because a command changes the state that the next one
    // would start from.
    Plotter_State& s = State();
    s.X_Plot_Min = 10.0f, s.X_Plot_Max = 20.0f, s.Y_Plot_Min = 0.0f, s.Y_Plot_Max = 100.0f;
    s.X_Data_Min = 5.0f, s.X_Data_Max = 100.0f;
    ASSERT_TRUE(Navigate_Plot_Range(row.id));
    EXPECT_FLOAT_EQ(s.X_Plot_Min, row.xmin) << row.id;
    EXPECT_FLOAT_EQ(s.X_Plot_Max, row.xmax) << row.id;
    EXPECT_FLOAT_EQ(s.Y_Plot_Min, row.ymin) << row.id;
    EXPECT_FLOAT_EQ(s.Y_Plot_Max, row.ymax) << row.id;
  }
  // An id that is not a navigation command is reported by the return value.
  EXPECT_FALSE(Navigate_Plot_Range(40140));
  // The text depends on the id, and the two differ in a single letter, so they are compared in
  // full.
  EXPECT_EQ(Navigation_Fault(40106), "/Fault: /vstrl_win_root/ihand_winroot/035 Op. not permitted");
  EXPECT_EQ(Navigation_Fault(40118), "/Fault: /vstrl_win_root/ihand_winroot/035 Op. not permited");
  EXPECT_TRUE(Navigation_Mode("multi_log"));
  EXPECT_FALSE(Navigation_Mode("graph3d"));
}

TEST_F(Main_Commands, FocusFitsTheIntensityRangeAndTickRows) {
  Plotter_State& s = State();
  // Sets every input of the fit again and clears the tick rows, so nothing carries over from the
  // previous case. The plot range of -1 to 1 is a marker that shows whether the function wrote a
  // new one.
  auto prepare = [&](bool difference, bool reflections, int rows) {
    s.Tick_Row_Low = {};
    s.Tick_Row_High = {};
    s.Tick_Unit = 0.0f;
    s.nperfiles = 1;
    // The highest and lowest intensities, 500 and -300, lie outside the x range from 5 to 35. Only
    // 0, 100 and 50 count, so a fit to the whole data would show at once.
    s.PAT[1] = Pattern({0.0f, 10.0f, 20.0f, 30.0f, 40.0f}, {500.0f, 0.0f, 100.0f, 50.0f, -300.0f});
    s.X_Plot_Min = 5.0f, s.X_Plot_Max = 35.0f;
    s.Y_Data_Min = -300.0f, s.Y_Data_Max = 500.0f;
    s.Y_Plot_Min = -1.0f, s.Y_Plot_Max = 1.0f;
    s.Prf_Loaded = true;
    s.N_Tick_Rows = rows;
    s.Show_Difference = difference;
    s.Show_Reflections = reflections;
  };
  // 15.4 is 0.14 of the fitted height of 110, the band given to the tick rows below the curve.
  const float unit = 15.4f / 36.0f;
  const struct {
    bool difference, reflections;
    int rows;
    float low;
  } table[] = {
      {true, true, 2, -27.0f},
      {false, true, 2, -5.0f - 25.0f * unit},  // Tick_Offset -20.4 + row 2 low
      {false, false, 2, -5.0f},
      {false, true, 0, -5.0f},  // no phase: no tick row to stand on
  };
  for (const auto& row : table) {
    prepare(row.difference, row.reflections, row.rows);
    Focus_Intensity_Range();
    EXPECT_FLOAT_EQ(s.Y_Plot_Max, 105.0f);
    EXPECT_NEAR(s.Y_Plot_Min, row.low, 1e-4f) << row.difference << row.reflections << row.rows;
    EXPECT_FLOAT_EQ(s.Tick_Offset, -5.0f - 0.14f * 110.0f);
    // The tick rows are laid out whenever there are two of them, even in the case where
    // reflections are not shown.
    if (row.rows == 2) {
      EXPECT_NEAR(s.Tick_Unit, unit, 1e-6f);
      EXPECT_NEAR(s.Tick_Row_High[1], 15.4f - 10.0f * unit, 1e-5f);
      EXPECT_NEAR(s.Tick_Row_Low[2], 15.4f - 25.0f * unit, 1e-5f);
    }
  }
  // Nothing strictly inside the x range: nothing changes.
  prepare(false, false, 0);
  // The point at x = 10 lies on the edge of the range and does not count as inside.
  s.X_Plot_Min = 10.0f, s.X_Plot_Max = 10.5f;
  Focus_Intensity_Range();
  EXPECT_EQ(s.Y_Plot_Min, -1.0f);
  EXPECT_EQ(s.Y_Plot_Max, 1.0f);
  // Without a refinement profile the lower bound is lo.
  prepare(true, true, 2);
  // The difference curve and the tick rows belong to a refinement profile, so both flags are
  // ignored without one and only the margin remains.
  s.Prf_Loaded = false;
  Focus_Intensity_Range();
  EXPECT_FLOAT_EQ(s.Y_Plot_Min, -5.0f);
}

TEST_F(Main_Commands, ExcludedRegionPoints) {
  const Diffraction_Pattern p = Pattern({1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, {10.0f, 20.0f, 30.0f, 40.0f, 50.0f});
  // The first case keeps the points 2, 3 and 4. A region with fewer than two points counts as a
  // failure and leaves the lists empty.
  const struct {
    float low, high;
    int status;
    std::vector<float> x;
  } table[] = {
      {1.5f, 4.2f, 0, {2.0f, 3.0f, 4.0f}},
      {2.2f, 2.8f, -1, {}},  // between two points
      {2.9f, 3.1f, -1, {}},  // a single point
      {4.0f, 3.0f, -1, {}},  // reversed limits
      {6.0f, 7.0f, -1, {}},  // beyond the last point
  };
  for (const auto& row : table) {
    Profile_PRF_Type info;
    info.n_excl = 2;
    // The call below asks for region number 2, counted from 1, which is stored at index 1.
    info.excl_min[1] = row.low;
    info.excl_max[1] = row.high;
    State().Region_X.clear();
    // 9 is neither of the two expected results, so the function must have written the status
    // itself.
    int status = 9;
    Extract_Excluded_Region_Points(p, info, 2, 0.0f, 10.0f, status);
    EXPECT_EQ(status, row.status) << row.low;
    EXPECT_EQ(State().Region_X, row.x);
    if (status == 0) {
      EXPECT_EQ(State().Region_Y, (std::vector<float>{20.0f, 30.0f, 40.0f}));
    }
  }
}

TEST_F(Main_Commands, CopyProfileAndFittingClearAll) {
  Plotter_State& s = State();
  for (int i = 1; i <= 3; ++i) {
    // The first intensity equals the profile number, which shows later whether a profile was moved
    // or overwritten.
    s.PAT[i] = Pattern({1.0f, 2.0f}, {static_cast<float>(i), 0.0f});
    s.Prf_Profiles[i].file_name = "p" + std::to_string(i) + ".dat";
    s.Prf_Profiles[i].kind = "DATA";
  }
  s.nperfiles = 3;
  // The copy is appended after the last profile, here at 4, and the profiles in between keep their
  // places.
  ASSERT_TRUE(Copy_First_Profile());
  EXPECT_EQ(s.nperfiles, 4);
  EXPECT_EQ(s.PAT[4].title, "Copy of p1.dat");
  EXPECT_EQ(s.PAT[4].y, s.PAT[1].y);
  EXPECT_EQ(s.Prf_Profiles[4].file_name, "<copy>");
  EXPECT_EQ(s.Prf_Profiles[4].kind, "COPY");
  EXPECT_EQ(s.Prf_Profiles[2].file_name, "p2.dat");
  EXPECT_EQ(s.PAT[3].y[0], 3.0f);
  // The second copy takes number 5, so that clearing has four profiles to remove.
  ASSERT_TRUE(Copy_First_Profile());

  // These per-profile settings are moved away from their defaults, so the check below shows that
  // clearing restores them along with the data.
  s.Profile_Has_Ycalc[3] = 1;
  s.Profile_Shown[4] = 0;
  s.YMult_Total[5] = 3.0f;
  // Only profile 1 survives. The other entries must be emptied as well as left out of the count,
  // because a later load reuses their places.
  Clear_Fitting_Profiles();
  EXPECT_EQ(s.nperfiles, 1);
  EXPECT_EQ(s.Prf_Profiles[1].file_name, "p1.dat");
  for (std::size_t k = 2; k <= 5; ++k) {
    EXPECT_EQ(s.PAT[k].n_points, 0) << k;
    EXPECT_TRUE(s.PAT[k].y.empty()) << k;
    EXPECT_TRUE(s.Prf_Profiles[k].file_name.empty()) << k;
    EXPECT_EQ(s.Profile_Has_Ycalc[k], 0);
    EXPECT_EQ(s.Profile_Shown[k], 1);
    EXPECT_EQ(s.YMult_Total[k], 1.0f);
  }

  // Only the count is raised to the limit; the copy has to refuse before it writes to an entry
  // past the last one.
  s.nperfiles = Max_Profiles;
  EXPECT_FALSE(Copy_First_Profile());
  EXPECT_EQ(s.nperfiles, Max_Profiles);
}

TEST_F(Main_Commands, PeakFitKindAndNumorDirectory) {
  // The kind follows the x variable of profile 1. Angle and distance share kind 1, time of flight
  // is 2, and a variable without a peak fit gives 0. The name is matched in upper case too.
  const struct {
    const char* scat_var;
    int kind;
  } table[] = {{"2THETA", 1}, {"Distance", 1}, {"TOF", 2}, {"Energy", 0}};
  for (const auto& row : table) {
    State().PAT[1].scat_var = row.scat_var;
    EXPECT_EQ(Peak_Fit_Kind(), row.kind) << row.scat_var;
  }
  State().Dir_Separator = "/";
  // A blank directory is filled with the working folder and a closing separator, while one already
  // set is kept, as the second call shows.
  Set_Up_Numor_Directory();
  EXPECT_EQ(State().Numor_Directory, fs::current_path().string() + "/");
  State().Numor_Directory = "/data/";
  Set_Up_Numor_Directory();
  EXPECT_EQ(State().Numor_Directory, "/data/");
}

TEST_F(Main_Commands, ExitFilesAndRecentFileRule) {
  const fs::path dir = fs::temp_directory_path() / ("vistrell_exit_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Plotter_State& s = State();
  s.Dir_Separator = "/";
  s.OS_Code = "LINU";
  s.Settings_Directory = dir.string();
  s.Initial_Directory = dir.string();
  s.Recent_List_File_Name = "vistrell.mlf";
  for (int k = 1; k <= 5; ++k) s.Recent_Files[k] = "-";
  ASSERT_TRUE(Write_Last_Directory_File());
  std::ifstream last(dir / "vistrell.dir");
  std::string line;
  std::getline(last, line);
  EXPECT_EQ(line, fs::current_path().string());

  // New names push down; a repeated one swaps with entry 1; entry 1 itself changes nothing.
  for (const char* name : {"a.dat", "b.prf", "c.xy", "d.dat", "e.dat", "f.dat"}) Insert_Recent_File(name);
  EXPECT_EQ(s.Recent_Files[1], "f.dat");
  EXPECT_EQ(s.Recent_Files[5], "b.prf");
  // "c.xy" stands at entry 4 and changes places with "f.dat". Moving it to the front and pushing
  // the others down would leave "d.dat" at entry 4.
  Insert_Recent_File("c.xy");
  EXPECT_EQ(s.Recent_Files[1], "c.xy");
  EXPECT_EQ(s.Recent_Files[4], "f.dat");
  Insert_Recent_File("c.xy");
  EXPECT_EQ(s.Recent_Files[1], "c.xy");
  s.Recent_Files[5] = "  /lead/blank.prf";  // leading blanks read back as they were
  Save_Recent_File_List();
  const auto written = s.Recent_Files;
  // The entries are overwritten before reading, so a match with the saved list can only come from
  // the file.
  for (int k = 1; k <= 5; ++k) s.Recent_Files[k] = "-";
  Read_Recent_File_List();
  EXPECT_EQ(s.Recent_Files, written);
  // A line end of Windows followed by blanks (found by fuzzing): the entry reads back the same
  // after the list is written again.
  std::ofstream(dir / "vistrell.mlf") << "a.dat\r  \nb.dat\r\n";
  // The carriage return and the two blanks after it must be stripped from the end of the first
  // name, while the leading blanks tested above are kept.
  Read_Recent_File_List();
  EXPECT_EQ(s.Recent_Files[1], "a.dat");
  EXPECT_EQ(s.Recent_Files[2], "b.dat");
  fs::remove_all(dir);
}

// A suite directory whose programs are small scripts: most in the folder itself, the indexing
// program and the propagation-vector search in its bin/ folder, as an install holds them.
class Program_Starts : public ::testing::Test {
 protected:
  // Both folder names contain a blank, so a path that was split into words somewhere would show up
  // as extra arguments.
  void SetUp() override {
    Reset_Plotter_State();
    dir = fs::temp_directory_path() / ("vistrell_starts_" + std::to_string(::getpid()));
    fs::create_directories(dir / "my work");
    fs::create_directories(dir / "tv suite" / "bin");
    for (const char* name :
         {"morvo", "lunmaris", "wdraskel", "orrimex", "gwendral", "treor90", "ver15", "ombrel", "tarnwin"})
      Program(dir / "tv suite" / name);
    for (const char* name : {"pravik06", "sombrix"}) Program(dir / "tv suite" / "bin" / name);
    Plotter_State& s = State();
    s.Dir_Separator = "/";
    s.Suite_Directory = (dir / "tv suite").string();
    s.Editor_Command = "gedit";
    // The quoted part has to stay one word, so this command yields three: open, -a and Fire Fox.
    s.Browser_Command = "open -a \"Fire Fox\"";
    s.Pdf_Reader_Command = "acroread";
    s.Terminal_Command = "xterm";
    s.File_Manager_Command = "gnome-open";
    // The prefix is split into words and placed before programs that need a terminal.
    s.Console_Prefix = "xterm -e";
    s.Editor_Exe = "morvo", s.Fourier_Exe = "lunmaris", s.Bond_Valence_Exe = "wdraskel";
    s.Viewer3D_Exe = "orrimex", s.Irreps_Exe = "gwendral", s.Indexing_Exe = "pravik06";
    s.Treor_Exe = "treor90", s.Ito_Exe = "ver15", s.KSearch_Exe = "sombrix";
    s.Data_Retrieval_Exe = "ombrel", s.Refinement_Exe = "tarnwin";
    s.Web_Site_Address = "https://example.org/tarnvale";
    s.Download_Address = "https://example.org/get";
  }
  void TearDown() override { fs::remove_all(dir); }
  // The execute permission matters, because a start is refused when the program found is not an
  // executable file.
  static void Program(const fs::path& p) {
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, fs::perms::owner_all);
  }
  std::string Suite() const { return (dir / "tv suite").string() + "/"; }
  fs::path dir;
};

TEST_F(Program_Starts, ArgumentVectorsKeepEachFileOneArgument) {
  // The name holds blanks, quotes, a dollar sign and a semicolon. It must arrive unchanged as a
  // single argument, which holds only if no shell reads the command.
  const std::string odd = "/d/a b \"q\" $HOME; rm -rf x.inp";
  const std::string code = (dir / "my work" / "si $x; 'y'.pcr").string();
  State().Last_Code_File = code;
  // Some commands derive their input from the code file by changing its ending and pass it on only
  // if that file exists. The .inp and the 1.orx file are created here, while the .xtd file is left
  // out on purpose.
  std::ofstream((dir / "my work" / "si $x; 'y'.inp").string()) << "x";
  std::ofstream((dir / "my work" / "si $x; 'y'1.orx").string()) << "x";
  const std::string suite = Suite(), bin = Suite() + "bin/";
  // Some ids lead to the same arguments and differ only in whether the plotter waits for the
  // program to end, as 40188 and 40098 do. The ids that start ver15 ignore the chosen file and use
  // the fixed name ito_inp.dat.
  const struct {
    int id;
    std::vector<std::string> argv;
    bool wait;
  } table[] = {
      {40128, {"xterm"}, false},
      {40132, {"gnome-open"}, false},
      {40107, {"gedit"}, false},
      {40104, {"gedit", code}, false},
      {40225, {"gedit", odd}, false},
      {40117, {suite + "morvo", code}, false},
      {40134, {suite + "lunmaris", (dir / "my work" / "si $x; 'y'.inp").string()}, false},
      {40129, {suite + "wdraskel"}, false},  // no .xtd beside the code file
      {40108, {suite + "orrimex", (dir / "my work" / "si $x; 'y'1.orx").string()}, false},
      {40142, {suite + "gwendral"}, false},
      {40188, {bin + "pravik06", odd}, false},
      {40193, {suite + "treor90", odd}, false},
      {40192, {suite + "ver15", "ito_inp.dat"}, false},
      {40178, {"xterm", "-e", bin + "sombrix", odd}, false},
      {40197, {"xterm", "-e", suite + "ombrel", "-fil", odd}, false},
      {40161, {suite + "tarnwin", odd}, true},
      {40098, {bin + "pravik06", odd}, true},
      {40160, {suite + "ver15", "ito_inp.dat"}, true},
      {40191, {suite + "treor90", odd}, true},
      {40177, {"xterm", "-e", bin + "sombrix", odd}, false},
      {40076, {"gedit", suite + "Docs/vistrell-2006_news.txt"}, false},
      {40156, {"open", "-a", "Fire Fox", suite + "Docs/Tarnvale_News.htm"}, false},
      {40085, {"acroread", suite + "Docs/Tarnvale_Manual.pdf"}, false},
      {40130, {"open", "-a", "Fire Fox", "https://example.org/tarnvale"}, false},
      {40080, {"open", "-a", "Fire Fox", "https://example.org/get"}, false},
  };
  for (const auto& row : table) {
    const Program_Start start = Start_Command(row.id, odd);
    // The error is checked first, since a refused start would otherwise show only as an empty
    // argument list.
    EXPECT_EQ(start.error, "") << row.id;
    EXPECT_EQ(start.argv, row.argv) << row.id;
    EXPECT_EQ(start.wait, row.wait) << row.id;
  }
  // An id that starts no program gives an empty argument list.
  EXPECT_TRUE(Start_Command(40140).argv.empty());

  // The run of the indexing program on a peak list keeps its screen beside the list, to be shown.
  EXPECT_EQ(Start_Command(40098, "/d/list.prv").screen_file, "/d/list_pravik_screen.txt");
  EXPECT_EQ(Start_Command(40098, "/d/list.prv").screen_title, "PRAVIK06 on /d/list.prv");
  EXPECT_EQ(Start_Command(40188, "/d/list.prv").screen_file, "");

  // A blank code file: the editor program gets an empty argument.
  State().Last_Code_File.clear();
  EXPECT_EQ(Start_Command(40117).argv, (std::vector<std::string>{suite + "morvo", ""}));
  // Here the input is optional, so a blank code file leads to no argument at all and not to an
  // empty one.
  EXPECT_EQ(Start_Command(40134).argv, (std::vector<std::string>{suite + "lunmaris"}));
}

TEST_F(Program_Starts, ANameThatReadsAsAnOptionGoesAsAPathOfTheFolder) {
  // "+cmd" is a command to vi and "-x" an option to most programs: such names go as "./name".
  const std::string suite = Suite(), bin = Suite() + "bin/";
  State().Last_Code_File = "+:!touch PWNED5.pcr";
  // Commands that work on the code file take the name set above and leave the chosen one blank. In
  // the last row the path begins with a slash, so it cannot be read as an option and stays as it
  // is, although the file name itself starts with a minus sign.
  const struct {
    int id;
    std::string chosen;
    std::vector<std::string> argv;
  } table[] = {
      {40104, "", {"gedit", "./+:!touch PWNED5.pcr"}},
      {40117, "", {suite + "morvo", "./+:!touch PWNED5.pcr"}},
      {40225, "-x.pik", {"gedit", "./-x.pik"}},
      {40188, "+a.prv", {bin + "pravik06", "./+a.prv"}},
      {40197, "-b.txt", {"xterm", "-e", suite + "ombrel", "-fil", "./-b.txt"}},
      {40161, "-c", {suite + "tarnwin", "./-c"}},
      {40188, "/d/-a.prv", {bin + "pravik06", "/d/-a.prv"}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(Start_Command(row.id, row.chosen).argv, row.argv);
  }
}

// Without a suite directory a suite program is taken from the search path; where that does not
// hold it, nothing starts and the box names the search path and why no suite directory is known.
// A suite directory that holds the program in neither place names both.
TEST_F(Program_Starts, BlankSuiteDirectoryStartsNothing) {
  // A directory name made only of blanks counts as not set.
  State().Suite_Directory = "  ";
  const char* saved = std::getenv("PATH");
  // The value is copied into a string, because the pointer from getenv may no longer be valid once
  // setenv has changed the variable.
  const std::string path = saved != nullptr ? saved : "";
  ::setenv("PATH", (dir / "my work").string().c_str(), 1);
  ::unsetenv("TARNVALE");
  // The ids cover programs from the suite folder and its bin folder, started directly, in a
  // terminal and with waiting. All of them must give the same explanation.
  for (int id : {40117, 40142, 40188, 40197, 40161, 40098}) {
    const Program_Start start = Start_Command(id, "a.prv");
    EXPECT_TRUE(start.argv.empty()) << id;
    EXPECT_NE(start.error.find(" cannot be started: no suite directory is set, and no folder of the search path "
                               "holds it (PATH=" +
                               (dir / "my work").string() + "). (The environment variable TARNVALE is not set.)"),
              std::string::npos)
        << start.error;
  }
  // This command opens a document of the suite with the editor. The search path is no help in
  // finding a document, so the message is the one about the missing directory alone.
  EXPECT_EQ(Start_Command(40076).error, No_Suite_Directory_Message);
  ::setenv("TARNVALE", (dir / "no such folder").string().c_str(), 1);
  EXPECT_NE(Start_Command(40117).error.find("(The environment variable TARNVALE names " +
                                            (dir / "no such folder").string() + ", which is not a folder.)"),
            std::string::npos);
  ::unsetenv("TARNVALE");
  // The search path's program.
  ::setenv("PATH", ((dir / "my work").string() + ":" + Suite() + "bin").c_str(), 1);
  // The folders of the search path are tried in order: the first lacks the program and the second
  // holds it, and the full path found becomes the first argument.
  EXPECT_EQ(Start_Command(40188, "a.prv").argv, (std::vector<std::string>{Suite() + "bin/pravik06", "a.prv"}));
  ::setenv("PATH", path.c_str(), 1);
  // A suite directory without the program.
  State().Suite_Directory = (dir / "my work").string();
  EXPECT_EQ(Start_Command(40117).error, "The program morvo cannot be started: neither " + (dir / "my work").string() +
                                            "/morvo nor " + (dir / "my work").string() +
                                            "/bin/morvo is an executable file.");
  // The terminal is the user's own command and not a suite program, so it is passed on without
  // being looked for in the suite directory.
  EXPECT_EQ(Start_Command(40128).argv, (std::vector<std::string>{"xterm"}));
  // A blank command leaves nothing to start and has to be reported as an error.
  State().Terminal_Command = "";
  EXPECT_FALSE(Start_Command(40128).error.empty());
}

TEST_F(Program_Starts, ToolWordsAndItoInputCopy) {
  // Runs of blanks separate words and produce no empty ones. Double quotes join words and are
  // removed, while backslashes stay as they are, so Windows paths survive.
  EXPECT_EQ(Tool_Words("  xterm   -e "), (std::vector<std::string>{"xterm", "-e"}));
  EXPECT_EQ(Tool_Words("\"C:\\Program Files\\ie.exe\" -new"),
            (std::vector<std::string>{"C:\\Program Files\\ie.exe", "-new"}));
  EXPECT_TRUE(Tool_Words("   ").empty());

  const fs::path old = fs::current_path();
  // The copy is written as ito_inp.dat in the working folder, so the test moves into its temporary
  // folder first.
  fs::current_path(dir);
  std::ofstream("a b.ito") << "cell data\n";
  std::string error;
  ASSERT_TRUE(Copy_To_Ito_Input((dir / "a b.ito").string(), error));
  std::stringstream copied;
  copied << std::ifstream("ito_inp.dat").rdbuf();
  EXPECT_EQ(copied.str(), "cell data\n");
  // Choosing ito_inp.dat itself leaves it as it is.
  ASSERT_TRUE(Copy_To_Ito_Input((dir / "ito_inp.dat").string(), error));
  std::stringstream again;
  again << std::ifstream("ito_inp.dat").rdbuf();
  // Opening the target for writing would empty it before it could be read when source and target
  // are the same file, so the unchanged content shows that this case is handled apart.
  EXPECT_EQ(again.str(), "cell data\n");
  EXPECT_FALSE(Copy_To_Ito_Input((dir / "missing.ito").string(), error));
  // The working folder is restored before TearDown deletes the temporary one, so later tests do
  // not run in a folder that is gone.
  fs::current_path(old);
}

}  // namespace
