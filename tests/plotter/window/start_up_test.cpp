// Start-up of the plotter: command-line file and window size, preference-file boxes, the main
// window with its menu, tool bar and status bar; and the program as a process.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs.h"
#include "graphics.h"
#include "pictures.h"
#include "plot_view.h"
#include "plotter_fixture.h"
#include "../../common/tool_process.h"

using namespace vistrell;
namespace kt = kit::testing;

namespace {

class Start_Up_Table : public plotter_test::Plotter_Test {};

}  // namespace

TEST_F(Start_Up_Table, CommandLineFileAndWindowSize) {
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string file, extension;
    int width, height;  // expected drawing-area width; height 0 when only the default counts
    int prf_opened, data_loaded;
    const char* box;  // title of a box after the preference warning, or ""
  } rows[] = {
      {"no argument", {}, "", "", 800, 500, 0, 0, ""},
      {"quoted name with blanks", {"\"my dir/run 1.prf\""}, "my dir/run 1.prf", "prf", 800, 500, 1, 0, ""},
      {"file 1024 abc", {"a.dat", "1024", "abc"}, "a.dat", "dat", 1024, 500, 0, 1, ""},
      {"file abc 600", {"a.dat", "abc", "600"}, "a.dat", "dat", 800, 600, 0, 1, ""},
      {"two arguments", {"a.dat", "1024"}, "a.dat", "dat", 800, 500, 0, 1, ""},
      {"upper-case extension", {"data.XYE"}, "data.XYE", "xye", 800, 500, 0, 1, ""},
      {"GSAS file", {"tof2.gsa"}, "tof2.gsa", "gsa", 800, 500, 0, 1, ""},
      {"CIF file", {"pattern.cif"}, "pattern.cif", "cif", 800, 500, 0, 1, ""},
      {"ISIS file", {"banks.isis"}, "banks.isis", "isis", 800, 500, 0, 1, ""},
      {"unknown extension", {"data.xyz"}, "data.xyz", "xyz", 800, 500, 0, 0, "Vistrell-2006"},
      {"no dot", {"datafile"}, "datafile", "", 800, 500, 0, 0, "Vistrell-2006"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TearDown();
    SetUp();
    std::vector<std::string> opened, loaded;
    Start_Up().open_prf_file = [&](const std::string& f) { opened.push_back(f); };
    Start_Up().load_data_file = [&](const std::string& f) { loaded.push_back(f); };
    Start(r.arguments);
    const Plotter_State& s = State();
    EXPECT_EQ(s.Command_Line_File, r.file);
    EXPECT_EQ(s.Command_Line_Extension, r.extension);
    EXPECT_EQ(static_cast<int>(opened.size()), r.prf_opened);
    EXPECT_EQ(static_cast<int>(loaded.size()), r.data_loaded);
    if (r.prf_opened) {
      EXPECT_EQ(opened[0], r.file);
    }
    if (r.data_loaded) {
      EXPECT_EQ(loaded[0], r.file);
    }
    EXPECT_EQ(s.Command_Line_Prf_Pending, r.prf_opened == 0);
    EXPECT_EQ(kt::Window_Title_Of(0), "Vistrell-2006 Version: 0.50-2012");
    kit::Window_Select(0);
    EXPECT_EQ(kit::Window_Info(1), r.width);
    EXPECT_EQ(s.Plot_Mode, "none");  // no loader filled a profile
    // The first box warns of the missing preference file; the second, when expected, is the
    // file-format error.
    ASSERT_GE(box_titles_.size(), 1u);
    EXPECT_EQ(box_titles_[0], "Loading preferences file");
    EXPECT_EQ(box_texts_[0],
              "WARNING: No preferences file.\nDefault preferences will be used\n"
              "Go to <Options> menu, click on <Preferences>\nand then on <Save global preferences>");
    if (*r.box) {
      ASSERT_EQ(box_titles_.size(), 2u);
      EXPECT_EQ(box_titles_[1], r.box);
      EXPECT_EQ(box_texts_[1].substr(0, 30), "ERROR: Unkown Data File format");
    } else {
      EXPECT_EQ(box_titles_.size(), 1u);
    }
  }
}

TEST_F(Start_Up_Table, PreferenceFileFoundOrUnreadable) {
  std::filesystem::create_directories(home_ / ".tvs");
  std::ofstream(home_ / ".tvs" / "vistr050.set") << "<<<<< Preferences setting file (do not edit and modify) >>>>>\n";
  std::string read_path;
  Start_Up().read_preferences = [&](const std::string& path, bool& error, std::string& message) {
    read_path = path;
    State().Window_Width = 640;
    State().Graph2D_Background = 1;
    error = true;
    message = "Error reading line 2 of header";
  };
  Start({});
  EXPECT_EQ(read_path, (home_ / ".tvs" / "vistr050.set").string());
  EXPECT_EQ(State().Preferences_Path, read_path);
  EXPECT_EQ(State().Preferences_Message, "Error reading line 2 of header");
  // The defaults come back after a failed read.
  EXPECT_EQ(State().Graph2D_Background, RGB(150, 200, 150));
  ASSERT_EQ(box_titles_.size(), 1u);
  EXPECT_EQ(box_texts_[0],
            "ERROR: loading preferences file.\nError reading line 2 of header\nDefault preferences will be used");
}

// Without readers given, the program's own take the command-line file: the profile file its
// reader, a pattern the data-file loader; each loaded profile enters the recent-file list.
TEST_F(Start_Up_Table, CommandLineFileReachesTheProgramsOwnReaders) {
  const std::string prf =
      (std::filesystem::path(TARNVALE_TEST_DATA) / "plotter" / "prf" / "eight_2theta_3phase.prf").string();
  const std::string xy = (home_ / "si 1.xy").string();  // written after each fresh home
  const struct {
    std::string file, kind;
    int points;  // 0: any positive count
  } rows[] = {{prf, "PRF", 0}, {xy, "DATA", 101}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    TearDown();
    SetUp();
    {
      std::ofstream out(xy);
      for (int i = 0; i <= 100; ++i) out << 20.0 + 0.5 * i << ' ' << (i == 50 ? 1000 : 100) << '\n';
    }
    Start({r.file});
    const Plotter_State& s = State();
    ASSERT_EQ(s.nperfiles, 1);
    EXPECT_EQ(s.Prf_Profiles[1].kind, r.kind);
    if (r.points > 0) {
      EXPECT_EQ(s.PAT[1].n_points, r.points);
    } else EXPECT_GT(s.PAT[1].n_points, 0);
    const std::string& entry = s.Recent_Files[1];
    EXPECT_EQ(entry.substr(0, entry.find_last_not_of(' ') + 1), r.file);
  }
}

// An ISIS or GSAS file named on the command line: the format dialog opens on the format the file
// is in, so that OK reads it; every bank of a file of several is a profile, named in the legend
// by its bank.
TEST_F(Start_Up_Table, CommandLineIsisAndGsasFilesOpenTheDialogOnTheirFormat) {
  const std::filesystem::path patterns = std::filesystem::path(TARNVALE_TEST_DATA) / "patterns";
  const struct {
    const char* file;
    int format;  // the radio button the dialog opens on, and the format read
    const char* format_name;
    std::vector<std::string> legend;
  } rows[] = {
      {"banks.isis", 14, "ISIS", {"banks.isis bank 1", "banks.isis bank 2", "banks.isis bank 3"}},
      {"tof2.gsa", 11, "GSASTOF", {"tof2.gsa bank 1", "tof2.gsa bank 2"}},
      {"std.gsa", 10, "GSAS", {"std.gsa"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    TearDown();
    SetUp();
    std::filesystem::copy_file(patterns / r.file, home_ / r.file);
    int opened_on = 0;
    kt::Script_Begin([] {});
    // The preference warning, then the format dialog, answered as a user would: OK.
    for (int k = 0; k < 6; ++k)
      kt::Script_Step([&] {
        if (kt::Box_Open()) {
          kt::Answer_Box(1);
        } else if (kt::Dialog_Loaded(104) && opened_on == 0) {
          kit::WDialogSelect(104);
          kit::WDialogGetRadioButton(1002, opened_on);
          kt::Press_Button(104, kit::Id_OK);
        }
      });
    Plotter_Start_Up({(home_ / r.file).string()});
    kt::Script_End();
    EXPECT_EQ(opened_on, r.format);
    const Plotter_State& s = State();
    ASSERT_EQ(s.nperfiles, static_cast<int>(r.legend.size()));
    for (int k = 1; k <= s.nperfiles; ++k) EXPECT_EQ(s.Prf_Profiles[k].format_name, r.format_name) << k;
    kt::Record_Drawn_Texts(true);
    Plot_ReMake();
    std::vector<std::string> legend;
    for (const kt::Drawn_Text& t : kt::Drawn_Texts())
      if (t.Text.starts_with(r.file)) legend.push_back(t.Text);
    kt::Record_Drawn_Texts(false);
    EXPECT_EQ(legend, r.legend);
  }
}

TEST_F(Start_Up_Table, StartScreenAndStatusBar) {
  Start({});
  const Plotter_State& s = State();
  EXPECT_NE(s.Plot_Bitmap, 0);
  EXPECT_EQ(kt::Status_Part_Width(0, 1) > kt::Status_Part_Width(0, 2), true);
  EXPECT_EQ(kt::Toolbar_In_Row(0, 1), 30101);
  // The start screen: background colour 1 in a corner.
  EXPECT_EQ(kt::Bitmap_Pixel(s.Plot_Bitmap, 2, 2), RGB(130, 200, 130));
  EXPECT_EQ(kt::Pixel(0, 2, 2), RGB(130, 200, 130));
  kit::IGrSelect(2, s.Plot_Bitmap);
  EXPECT_TRUE(kit::IGrSaveImage((plotter_test::Build_Folder() / "vistrell_start_screen.png").string()));
}

TEST(Plotter_Process, StartsAndEndsOnTheCloseRequest) {
  // The program under the offscreen platform: it starts, shows its window and runs until stopped.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(VISTRELL_EXE, VISTRELL_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  sleep(2);
  int status = 0;
  // Still running: it waits in its message loop (here for the preference warning's answer).
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
}

TEST(Plotter_Process, WithoutADisplayEndsWithAMessageAndTheFailureStatus) {
  // No display and no platform chosen: the window system cannot start. The program says so and
  // ends with status 1, not with an abort.
  namespace ts = quellix::testing_support;
  const auto dir = ts::Fresh_Tool_Folder("vistrell", "no_display");
  const int status = ts::Run_Tool(dir, VISTRELL_EXE, {}, "", {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, true);
  EXPECT_EQ(status, 1);
  const std::string screen = ts::Read_Text_File(dir / "screen.txt");
  EXPECT_NE(screen.find("The program's windows cannot be shown: no display could be opened."), std::string::npos)
      << screen;
  std::filesystem::remove_all(dir.parent_path());
}

// The start registers every dialog of the plotter; none gives one field number to two controls
// (a label numbered as a button of a radio group took that button's place in dialog 150).
TEST_F(Start_Up_Table, EveryDialogGivesEachFieldNumberToOneControl) {
  const int errors = kt::Error_Count();
  Start({});
  EXPECT_EQ(kt::Error_Count(), errors) << kt::Last_Error_Text();
}
