// Start-up configuration, directories and the default state of the plotter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "configuration.h"
#include "plotter_state.h"

namespace fs = std::filesystem;
using namespace vistrell;

namespace {

// A scratch home and suite directory; restores the working directory and the environment.
class Directories : public ::testing::Test {
 protected:
  // Builds a tree of its own for each test, named after the process and the test, and points HOME
  // and TARNVALE into it. The old values are saved before setenv replaces them, and init_configure
  // comes last because it fills the state that has just been reset. The settings directory .tvs is
  // left out on purpose of the tree, so a test that needs it has to create it or write a file into
  // it.
  void SetUp() override {
    // Set_Up_Directories can move the process to the last used directory, so the starting point is
    // kept for TearDown.
    saved_cwd_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("vistrell_dirs_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process number may have left.
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "suite");
    fs::create_directories(root_ / "data");
    Save("HOME", saved_home_, had_home_);
    Save("TARNVALE", saved_suite_, had_suite_);
    setenv("HOME", (root_ / "home").c_str(), 1);
    setenv("TARNVALE", (root_ / "suite").c_str(), 1);
    Reset_Plotter_State();
    init_configure();
  }
  void TearDown() override {
    // The process may be standing inside root_, so it leaves before the tree is deleted; otherwise
    // later calls to current_path would fail on a directory that is gone.
    fs::current_path(saved_cwd_);
    Restore("HOME", saved_home_, had_home_);
    Restore("TARNVALE", saved_suite_, had_suite_);
    fs::remove_all(root_);
    Reset_Plotter_State();
  }
  // The flag had tells a variable that was unset from one that was set to nothing, which value
  // alone cannot do. The text is copied into a string at once, because a later setenv may
  // invalidate the pointer from getenv.
  static void Save(const char* name, std::string& value, bool& had) {
    const char* v = std::getenv(name);
    had = v != nullptr;
    value = v ? v : "";
  }
  // A variable that did not exist before is removed again rather than set to an empty text, since
  // code that tests for its presence would see a difference.
  static void Restore(const char* name, const std::string& value, bool had) {
    if (had) setenv(name, value.c_str(), 1);
    else unsetenv(name);
  }
  // Makes the parent directory first, so a test can write into .tvs without creating it. The
  // stream is a temporary that closes at the end of its statement, so the text is in the file
  // before the code under test reads it.
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  fs::path Tvs() const { return root_ / "home" / ".tvs"; }
  // The path comes back without a trailing separator and as a string, so that tests can append "/"
  // or "\" themselves.
  std::string Dir(const char* leaf) const { return (root_ / leaf).string(); }

  fs::path root_, saved_cwd_;
  std::string saved_home_, saved_suite_;
  bool had_home_ = false, had_suite_ = false;
};

}  // namespace

// The expected tools and codes are those of Linux, so the test holds where init_configure selects
// LINU.
TEST(Configuration, IdentityAndLinuxToolsAfterInitConfigure) {
  Reset_Plotter_State();
  init_configure();
  const Plotter_State& s = State();
  EXPECT_EQ(s.Program_Name, "Vistrell-2006");
  EXPECT_EQ(s.Program_Version, "Version: 0.50");
  EXPECT_EQ(s.Program_Date, "June 2013");
  EXPECT_EQ(s.Program_Description, "a Powder Diffraction graphic tool");
  EXPECT_EQ(s.Program_Platforms, "for Windows, Linux and MacOS");
  EXPECT_EQ(s.OS_Type, 4);
  EXPECT_EQ(s.OS_Code, "LINU");
  EXPECT_EQ(s.Line_End, "\n");
  // The digits of version 0.50 go into the name without the point, giving 050; a change of version
  // therefore changes this file name too.
  EXPECT_EQ(s.Settings_File_Name, "vistr050.set");
  EXPECT_EQ(s.Recent_List_File_Name, "vistrell.mlf");
  // The slots count from 1 and hold a dash, not an empty text, after start-up.
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(s.Recent_Files[k], "-");
  // The directory is taken when init_configure runs, so the process must not change directory
  // between that call and this check.
  EXPECT_EQ(s.Initial_Directory, fs::current_path().string());
  EXPECT_EQ(s.Data_Retrieval_Exe, "ombrel");
  EXPECT_EQ(s.Pdf_Program_Exe, "pelgrin");
  EXPECT_EQ(s.Window_Width, 800);
  EXPECT_EQ(s.Window_Height, 500);
  EXPECT_EQ(s.Default_Colour_1, RGB(130, 200, 130));
  EXPECT_EQ(s.Default_Colour_2, RGB(0, 0, 255));
  EXPECT_TRUE(s.Always_Save_Context);
  EXPECT_FALSE(s.Clipboard_Open);
}

// Runs Set_System_Tools once for each known system code and compares every command and program
// name with a table, then tries an unknown code.
TEST(Configuration, PerSystemTools) {
  // The rows below are filled by position and the members are all character pointers, so a member
  // added or moved here without the same change in each row still compiles and shifts the
  // comparisons.
  struct Row {
    const char* code;
    const char *separator, *line_end, *editor, *file_manager, *browser, *pdf, *compression, *terminal, *prefix;
    const char *refinement, *editor_exe, *viewer, *bond, *irreps, *fourier, *indexing, *ksearch, *treor, *ito;
  };
  const Row rows[] = {
      {"WIND",
       "\\",
       "\r\n",
       "notepad.exe",
       "explorer.exe",
       "C:\\Program Files\\Internet Explorer\\iexplore.exe",
       "",
       "7zFM",
       "cmd.exe",
       "cmd /t:0e /c",
       "tarnwin.exe",
       "morvo.exe",
       "orrimex.exe",
       "wdraskel.exe",
       "gwendral.exe",
       "lunmaris.exe",
       "wpravik06.exe",
       "sombrix.exe",
       "wtreor90.exe",
       "wito15.exe"},
      {"LINU",     "/",        "\n",       "gedit",   "gnome-open", "firefox", "acroread",
       "gzip",     "xterm",    "xterm -e", "tarnwin", "morvo",      "orrimex", "wdraskel",
       "gwendral", "lunmaris", "pravik06", "sombrix", "treor90",    "ver15"},
      {"MACO",     "/",        "\n",      "bbedit", "open .",  "open -a firefox", "open -a acroread", "",
       "xterm",    "xterm -e", "tarnwin", "morvo",  "orrimex", "wdraskel",        "gwendral",         "lunmaris",
       "pravik06", "sombrix",  "treor90", "ver15"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    // The reset keeps a value set for the previous system from passing for one that this call
    // failed to set.
    Reset_Plotter_State();
    ASSERT_TRUE(Set_System_Tools(r.code));
    const Plotter_State& s = State();
    EXPECT_EQ(s.OS_Code, r.code);
    EXPECT_EQ(s.Dir_Separator, r.separator);
    EXPECT_EQ(s.Line_End, r.line_end);
    EXPECT_EQ(s.Editor_Command, r.editor);
    EXPECT_EQ(s.File_Manager_Command, r.file_manager);
    EXPECT_EQ(s.Browser_Command, r.browser);
    EXPECT_EQ(s.Pdf_Reader_Command, r.pdf);
    // These two viewers are blank for all three systems, so they have no column in the table.
    EXPECT_EQ(s.Cif_Viewer_Command, "");
    EXPECT_EQ(s.Ps_Viewer_Command, "");
    EXPECT_EQ(s.Compression_Command, r.compression);
    EXPECT_EQ(s.Terminal_Command, r.terminal);
    EXPECT_EQ(s.Console_Prefix, r.prefix);
    EXPECT_EQ(s.Refinement_Exe, r.refinement);
    EXPECT_EQ(s.Editor_Exe, r.editor_exe);
    EXPECT_EQ(s.Viewer3D_Exe, r.viewer);
    EXPECT_EQ(s.Bond_Valence_Exe, r.bond);
    EXPECT_EQ(s.Irreps_Exe, r.irreps);
    EXPECT_EQ(s.Fourier_Exe, r.fourier);
    EXPECT_EQ(s.Indexing_Exe, r.indexing);
    EXPECT_EQ(s.KSearch_Exe, r.ksearch);
    EXPECT_EQ(s.Treor_Exe, r.treor);
    EXPECT_EQ(s.Ito_Exe, r.ito);
  }
  Reset_Plotter_State();
  EXPECT_FALSE(Set_System_Tools("UNKN"));
  // The state was reset just before, so the empty code shows that a refused system leaves no trace
  // of its name.
  EXPECT_EQ(State().OS_Code, "");
}

// The name takes three characters from the version. 0.50 gives 050, 1.23.45 keeps its last three
// digits, 345, and 2.7 has just two digits, so a blank fills the third place and stays inside the
// name. The text with neither colon nor point gives an empty name.
TEST(Configuration, SettingsNameFromVersion) {
  const struct {
    const char* version;
    const char* name;
  } rows[] = {{"Version: 0.50", "vistr050.set"},
              {"Version: 1.23.45", "vistr345.set"},
              {"Version: 2.7", "vistr27 .set"},
              {"Version 3", ""}};
  for (const auto& r : rows) {
    // The caller lends the storage, which has to live until the comparison is done. As r.name is a
    // plain pointer, the comparison goes by content only while the function returns a string type;
    // two character pointers would be compared by address.
    char buffer[21];
    EXPECT_EQ(Settings_Name_From_Version(r.version, buffer), r.name) << r.version;
  }
}

// Checks the state in two stages: the values right after a reset, then those after init_configure
// and Set_Default_Plot_Attributes have run in that order.
TEST(PlotterState, FreshStateAndDefaultsMatchThePreferenceFileDefaults) {
  Reset_Plotter_State();
  // This is a reference to the live state and not a copy, so the checks through fresh must come
  // before the calls that fill in the defaults.
  const Plotter_State& fresh = State();
  EXPECT_TRUE(fresh.Command_Line_Prf_Pending);
  EXPECT_EQ(fresh.Editor_Window_Handle, 41);
  EXPECT_EQ(fresh.Quick_View_Window_Handle, 40);
  EXPECT_EQ(fresh.Plot_Mode, "none");
  EXPECT_EQ(fresh.Xspace, "----");
  EXPECT_EQ(fresh.nperfiles, 0);
  EXPECT_FLOAT_EQ(fresh.Win_Xmax, 1200.0f);
  EXPECT_FLOAT_EQ(fresh.Win_Ymax, 800.0f);
  EXPECT_FLOAT_EQ(fresh.Plot_Frame_Left, 0.15f);
  EXPECT_FLOAT_EQ(fresh.Plot_Frame_Right, 0.85f);
  EXPECT_FLOAT_EQ(fresh.Plot_Frame_Bottom, 0.15f);
  EXPECT_FLOAT_EQ(fresh.Plot_Frame_Top, 0.85f);
  EXPECT_EQ(fresh.Graph3D_Axes_Colour, 1);
  EXPECT_FLOAT_EQ(fresh.YMult_Total[2000], 1.0f);
  // Patterns count from 1, so 2001 elements give room for 2000 of them, and 2000 is the last valid
  // index.
  EXPECT_EQ(fresh.PAT.size(), 2001u);

  init_configure();
  Set_Default_Plot_Attributes();
  const Plotter_State& s = State();
  // Main window line: 800, 500, (130, 200, 130), (0, 0, 255).
  EXPECT_EQ(s.Window_Width, 800);
  EXPECT_EQ(s.Window_Height, 500);
  EXPECT_TRUE(s.Use_Internal_Editor);
  // Profile styles: six colours twice, style 0, pitch 1, marker 2 of size 5, match.
  const int colours[6] = {RGB(255, 0, 0), RGB(0, 0, 255),   RGB(255, 255, 0),
                          RGB(0, 255, 0), RGB(255, 0, 255), RGB(0, 255, 255)};
  // The six colours repeat after six styles: k = 7 gives (7 - 1) % 6 = 0, the same red as k = 1.
  for (int k = 1; k <= 12; ++k) {
    const Profile_Style& p = s.Default_Profile_Styles[k];
    EXPECT_EQ(p.line_colour, colours[(k - 1) % 6]) << k;
    EXPECT_EQ(p.marker_colour, p.line_colour);
    EXPECT_EQ(p.line_style, 0);
    EXPECT_EQ(p.line_pitch, 1);
    EXPECT_EQ(p.marker_type, 2);
    EXPECT_EQ(p.marker_size, 5);
    EXPECT_TRUE(p.match_colour);
  }
  // Graph 2D lines.
  EXPECT_EQ(s.Graph2D_Title, "");
  EXPECT_EQ(s.Graph2D_Multi_Title, "Plot multi file");
  // Each row pairs a value from the state with the expected one and a label. The values are copied
  // while the array is built, so it has to stand after the defaults are set.
  const struct {
    int value, expected;
    const char* name;
  } ints[] = {
      {s.Graph2D_Background, RGB(150, 200, 150), "frame background"},
      {s.Graph2D_Foreground, RGB(235, 235, 235), "frame foreground"},
      {s.Graph_Title_Colour, RGB(128, 0, 64), "title colour"},
      {s.Graph_Title_Placement, 3, "title position"},
      {s.Graph_Title_Font, 1, "title font"},
      {s.Graph_Title_Style, 1, "title style"},
      {s.Graph_Title_Size, 20, "title size"},
      {s.Graph_X_Title_Colour, RGB(0, 64, 128), "x label colour"},
      {s.Graph_X_Title_Placement, 3, "x label position"},
      {s.Graph_X_Title_Font, 1, "x label font"},
      {s.Graph_X_Title_Style, 1, "x label style"},
      {s.Graph_X_Title_Size, 15, "x label size"},
      {s.Graph_Y_Title_Colour, RGB(0, 64, 128), "y label colour"},
      {s.Graph_Y_Title_Option, 7, "y label position"},
      {s.Graph_Y_Title_Font, 1, "y label font"},
      {s.Graph_Y_Title_Style, 1, "y label style"},
      {s.Graph_Y_Title_Size, 15, "y label size"},
      {s.Legend_Position, 3, "legend position"},
      {s.Legend_Font_Family, 1, "legend font"},
      {s.Legend_Font_Style, 1, "legend style"},
      {s.Legend_Font_Size, 10, "legend size"},
      {s.Graph_X_Axis_Colour, 0, "x scale colour"},
      {s.Graph_X_Axis_Colour_Extra, 0, "x scale format"},
      {s.Graph_X_Axis_Font, 1, "x scale font"},
      {s.Graph_X_Axis_Style, 1, "x scale style"},
      {s.Graph_X_Axis_Size, 12, "x scale size"},
      {s.Graph_Y_Axis_Colour, 0, "y scale colour"},
      {s.Graph_Y_Axis_Colour_Extra, 0, "y scale format"},
      {s.Graph_Y_Axis_Font, 1, "y scale font"},
      {s.Graph_Y_Axis_Style, 1, "y scale style"},
      {s.Graph_Y_Axis_Size, 12, "y scale size"},
      // PRF lines.
      {s.Ycalc_Colour, 0, "ycalc colour"},
      {s.Ycalc_Line_Style, 0, "ycalc style"},
      {s.Ycalc_Pitch, 1, "ycalc pitch"},
      {s.Ycalc_Marker_Type, 2, "ycalc marker"},
      {s.Ycalc_Marker_Size, 5, "ycalc marker size"},
      {s.Ydif_Colour, RGB(0, 0, 255), "ydif colour"},
      {s.Ydif_Line_Style, 0, "ydif style"},
      {s.Ydif_Pitch, 1, "ydif pitch"},
      {s.Ydif_Marker_Type, 2, "ydif marker"},
      {s.Ydif_Marker_Size, 5, "ydif marker size"},
      {s.Reflections_Colour, RGB(0, 128, 0), "reflections colour"},
      {s.Reflections_Pitch, 1, "reflections pitch"},
      {s.Excluded_Region_Colour, RGB(192, 192, 192), "excluded colour"},
      // Contour, 3-D, surface, Quick View lines.
      {s.Contour_Background, RGB(214, 214, 214), "contour background"},
      {s.Contour_Foreground, RGB(255, 255, 202), "contour foreground"},
      {s.Contour_MinZ_Colour, RGB(50, 50, 235), "contour min z"},
      {s.Contour_MaxZ_Colour, RGB(235, 50, 50), "contour max z"},
      {s.Contour_Type, 1, "contour type"},
      {s.Contour_Levels, 20, "contour levels"},
      {s.Contour_Granularity, 30, "contour granularity"},
      {s.Contour_Level_Colours[1], RGB(0, 0, 191), "fill colour 1"},
      {s.Contour_Level_Colours[20], RGB(223, 0, 0), "fill colour 20"},
      {s.Graph3D_Background, RGB(220, 200, 253), "3D background"},
      {s.Surface_Background, RGB(193, 193, 132), "surface background"},
      {s.Surface_Lattice_Colour, RGB(198, 255, 198), "surface lattice"},
      {s.Surface_MinZ_Colour, RGB(128, 0, 0), "surface min z"},
      {s.Surface_MaxZ_Colour, RGB(255, 255, 0), "surface max z"},
      {s.Surface_Type, 1, "surface type"},
      {s.Quick_View_Background, RGB(164, 202, 246), "quick view background"},
      {s.Quick_View_Plot_Colour, RGB(255, 255, 255), "quick view foreground"},
      {s.Quick_View_Region_Colour, RGB(192, 192, 192), "quick view drawing colour"},
  };
  // EXPECT_EQ carries on after a mismatch, so one run lists every wrong default by its label.
  for (const auto& row : ints) EXPECT_EQ(row.value, row.expected) << row.name;
  EXPECT_FALSE(s.Live_Reflections);
  EXPECT_TRUE(s.Show_Excluded_Regions);
  EXPECT_FALSE(s.Use_Excluded_Regions);
  EXPECT_TRUE(s.Excluded_Region_Match_Foreground);
  EXPECT_TRUE(s.Hide_Negative_Values);
  EXPECT_TRUE(s.Quick_View_Show_Excluded_Regions);
  EXPECT_EQ(s.Contour_Title, "Plot 2D contour multi file");
  EXPECT_EQ(s.Graph3D_Title, "Plot 3D multi file");
  EXPECT_EQ(s.Surface_Title, "Plot 3D surface multi file");
}

// Both files that could supply a last directory or a last file exist and hold usable text, so the
// blank results come from the missing variable and not from missing input.
TEST_F(Directories, TarnvaleUnsetLeavesSuiteAndLastFilesBlank) {
  unsetenv("TARNVALE");
  Write(Tvs() / "tarnvale.dir", Dir("data") + "/\ntest.pcr\n");
  Write(Tvs() / "tarnbar.set", "LASTD=" + Dir("data") + "\n");
  const fs::path before = fs::current_path();
  Set_Up_Directories();
  const Plotter_State& s = State();
  EXPECT_EQ(s.Suite_Directory, "");
  // The settings directory depends on HOME here, so it is found even without the suite.
  EXPECT_EQ(s.Settings_Directory, Tvs().string());
  EXPECT_EQ(s.Last_Directory, "");
  EXPECT_EQ(s.Last_Code_File, "");
  // The LASTD entry names an existing directory, yet the process must stay where it was.
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(Directories, SettingsDirectoryIsCreatedWhenMissingAndKeptWhenPresent) {
  // The first pass starts without .tvs and expects it to be made, the second starts with it and
  // expects it to be accepted as it is.
  for (bool present : {false, true}) {
    SCOPED_TRACE(present);
    if (present) fs::create_directories(Tvs());
    else fs::remove_all(Tvs());
    Set_Up_Directories();
    EXPECT_EQ(State().Settings_Directory, Tvs().string());
    EXPECT_TRUE(fs::is_directory(Tvs()));
    EXPECT_EQ(State().Suite_Directory, Dir("suite"));
  }
}

TEST_F(Directories, OneTrailingSeparatorIsRemoved) {
  setenv("TARNVALE", (Dir("suite") + "/").c_str(), 1);
  setenv("HOME", (Dir("home") + "/").c_str(), 1);
  Set_Up_Directories();
  EXPECT_EQ(State().Suite_Directory, Dir("suite"));
  // The separator at the end of HOME stays and another is put before .tvs, hence the two in a row;
  // POSIX reads them as one. The separator at the end of TARNVALE is dropped, as the line above
  // shows.
  EXPECT_EQ(State().Settings_Directory, Dir("home") + "//.tvs");

  // On Windows the settings directory is the suite directory, and "\" the separator.
  fs::create_directories(Dir("suite") + "\\");
  // On Linux a backslash is an ordinary character in a name, so the directory created just above
  // really is called "suite\" and the variable names something that exists.
  setenv("TARNVALE", (Dir("suite") + "\\").c_str(), 1);
  Reset_Plotter_State();
  // The tools are set directly because init_configure would choose the system the test runs on.
  ASSERT_TRUE(Set_System_Tools("WIND"));
  Set_Up_Directories();
  EXPECT_EQ(State().Suite_Directory, Dir("suite"));
  EXPECT_EQ(State().Settings_Directory, Dir("suite"));
}

// Feeds different launcher settings files to Set_Up_Directories and checks both the recorded
// directory and the one the process ends up in.
TEST_F(Directories, LauncherLastDirectory) {
  const std::string data = Dir("data");
  // The key is matched without regard to case, and LastDir counts as well because it begins with
  // the same letters. In the third row it therefore wins over the LASTD line after it, and the
  // data directory is taken instead of home.
  const struct {
    const char* name;
    std::string settings;
    std::string last;
  } rows[] = {
      {"lower-case key, blanks around =", "lastd = " + data + "\n", data},
      {"comment and empty lines skipped", "! LASTD=" + Dir("home") + "\n\nLASTD=" + data + "\n", data},
      {"only the first LASTD counts", "LastDir=" + data + "\nLASTD=" + Dir("home") + "\n", data},
      {"no LASTD line", "OTHER=1\n", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // An earlier row may have moved the process into the data directory, so each row starts again
    // from root_; the last row relies on this when it expects no move.
    fs::current_path(root_);
    // vistrell.dir is there too: a launcher file without LASTD does not fall back to it.
    Write(Tvs() / "vistrell.dir", Dir("home") + "\n");
    Write(Tvs() / "tarnbar.set", r.settings);
    Reset_Plotter_State();
    init_configure();
    Set_Up_Directories();
    EXPECT_EQ(State().Last_Directory, r.last);
    // An empty last directory must leave the process in root_, while any other must have become
    // the working directory.
    EXPECT_EQ(fs::current_path(), r.last.empty() ? root_ : fs::path(r.last));
  }
}

// No tarnbar.set is written here, and its absence is what lets vistrell.dir supply the directory.
TEST_F(Directories, PlotterLastDirectoryFileWithoutLauncherSettings) {
  Write(Tvs() / "vistrell.dir", Dir("data") + "\n");
  Set_Up_Directories();
  EXPECT_EQ(State().Last_Directory, Dir("data"));
  EXPECT_EQ(fs::current_path(), fs::path(Dir("data")));
}

// The first line of the file is a directory and the second a name. They are joined as "/work/" and
// "test.pcr" into "/work/test.pcr", unless the second is a full path, which is taken alone. A
// missing or blank second line gives no file, and the carriage returns of a Windows file do not
// reach the result.
TEST_F(Directories, RefinementLastFileForms) {
  const struct {
    const char* name;
    std::string text;
    std::string expected;
  } rows[] = {
      {"directory and name", "/work/\ntest.pcr\n", "/work/test.pcr"},
      {"full path on line 2", "/work/\n/x/y.pcr\n", "/x/y.pcr"},
      {"one line only", "/work/\n", ""},
      {"blank line 2", "/work/\n   \n", ""},
      {"written on Windows", "/work/\r\ntest.pcr\r\n", "/work/test.pcr"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Write(Tvs() / "tarnvale.dir", r.text);
    // Without the reset, the rows that expect an empty result could see the file of the row
    // before.
    Reset_Plotter_State();
    init_configure();
    Set_Up_Directories();
    EXPECT_EQ(State().Last_Code_File, r.expected);
    EXPECT_EQ(State().Last_Code_File_2, "");
  }
}
