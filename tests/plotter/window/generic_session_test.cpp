// The generic-graphs mode in a whole session of the plotter as its own process: "Vistrell Generic
// Graphics" from the File menu, a .gdf file opened, a sequential-results file opened with curves
// ticked in the plot dialog, reloaded, closed, the graph exported as PostScript and as a
// metafile, the mode left and the plotter ended. The process is this test program run again on
// the child test below.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "generic_graph.h"
#include "generic_graphics.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "testing.h"
#include "windows.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

// A file that is missing or can't be opened gives an empty string rather than an error, so a lost
// export shows up as a failed comparison in the caller.
std::string Read_Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// All steps are queued before the plotter starts, and they are played back while it dispatches its
// events. Their order is the session itself: a step that answers a file or plot dialog must follow
// the step whose command opens it.
TEST(Generic_Session, Child) {
  const char* work_text = std::getenv("VISTRELL_GENERIC_SESSION");
  // An ordinary run of the whole test program has no work folder for this test, so it is skipped
  // there. Only the parent test sets the variable.
  if (work_text == nullptr) GTEST_SKIP() << "run by Generic_Session.GdfSeqReloadCloseExportsAndExit";
  const fs::path work = work_text;
  kit::Kit_Init();
  kt::Script_Begin();
  kt::Script_Step([] {
    if (kt::Box_Open()) kt::Answer_Box(1);  // no preference file
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40179); });
  // The window id is read afresh in each step, since the window does not exist yet when the steps
  // are queued.
  const auto window = [] { return Generic_Graph().Window_Id; };
  kt::Script_Step([work, window] {
    // The stream is a temporary, so the line is written out and closed at once and does not depend
    // on how the process ends later.
    std::ofstream(work / "log.txt", std::ios::app) << "welcome " << kt::Window_Title_Of(window()) << '\n';
    kt::Save_Screen_Picture(window(), (work / "welcome.png").string(), false);
    kt::Choose_Menu(window(), 40200);
  });
  kt::Script_Step([work] { kt::Answer_File((work / "curve.gdf").string()); });
  kt::Script_Step([work, window] {
    std::ofstream(work / "log.txt", std::ios::app)
        << "gdf " << Generic_Graph().N_Plots << ' ' << Generic_Graph().N_Points[1] << '\n';
    kt::Choose_Menu(window(), 40200);
  });
  kt::Script_Step([work] { kt::Answer_File((work / "series.seq").string()); });
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Sequential_Dialog, 1634, 1, 2); });
  kt::Script_Step([] { kt::Press_Button(Sequential_Dialog, 1); });
  // The reload brings the plot dialog back, and the next step accepts it without ticking anything.
  // The log must still show one plot, so the curve ticked before has to survive the reload.
  kt::Script_Step([window] { kt::Choose_Menu(window(), 40198); });
  kt::Script_Step([] { kt::Press_Button(Sequential_Dialog, 1); });
  kt::Script_Step([work, window] {
    const Generic_Graph_Type& g = Generic_Graph();
    // Point 2 of plot 1 is the chi-square of the second refinement, written by the parent as
    // 2.25000 and logged as 2.25.
    std::ofstream(work / "log.txt", std::ios::app)
        << "seq " << g.N_Plots << ' ' << g.N_Points[1] << ' ' << g.Y(2, 1) << '\n';
    kt::Save_Screen_Picture(window(), (work / "series.png").string(), false);
    kt::Choose_Menu(window(), 40195);
  });
  kt::Script_Step([work] { kt::Answer_File((work / "series.emf").string()); });
  kt::Script_Step([window] { kt::Choose_Menu(window(), 40196); });
  // The name has no extension here, yet the parent looks for series.ps, so the export has to add
  // it.
  kt::Script_Step([work] { kt::Answer_File((work / "series").string()); });
  kt::Script_Step([window] { kt::Choose_Menu(window(), 40203); });
  kt::Script_Step([work, window] {
    std::ofstream(work / "log.txt", std::ios::app)
        << "closed " << Generic_Graph().N_Plots << ' ' << kt::Window_Exists(window()) << '\n';
    kt::Choose_Menu(window(), 40205);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40005); });
  Plotter_Start_Up({});
  for (;;) Plotter_Dispatch_One();  // the exit ends the process
}

TEST(Generic_Session, GdfSeqReloadCloseExportsAndExit) {
  // The process id keeps test runs going on at the same time out of each other's folders.
  const fs::path root = fs::temp_directory_path() / ("vistrell_generic_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", suite = root / "suite", work = root / "work";
  for (const fs::path& d : {home, suite, work}) fs::create_directories(d);
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "plotter" / "gdf" / "two_plots.gdf", work / "curve.gdf");
  {
    std::ofstream f(work / "series.seq");
    for (int r = 1; r <= 3; ++r)
      f << "NEW_REFINEMENT       data" << r << "\nNUMPAR     1\nN_PATT     1\nNPHASE     1\n"
        << "PARVAL     " << r << "        0.0000     100" << r << "\nGLOBAL_CHI_2          " << r << ".25000\n"
        << "     1         R_Bragg(%):       4.5000000         3.2500000\n"
        << "     1   Unit_Cell_Volume:       302.12500       0.12500000E-01\n"
        << "     1    Weight_Fraction:       100.00000        0.50000000\n"
        << "     1      Scale_ph1_pat1       2.5000000        0.12500000\n";
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The environment is changed after the fork, so the parent's own stays as it was.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("TARNVALE", suite.c_str(), 1);
    setenv("VISTRELL_GENERIC_SESSION", work.c_str(), 1);
    // _exit skips the exit handlers and buffers copied from the parent. The codes 126 and 127 tell
    // a failed chdir from a failed exec.
    if (chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Generic_Session.Child", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  // At most 600 waits of 50 ms, about 30 seconds. waitpid gives 0 while the child still runs.
  for (int t = 0; t < 600 && done == 0; ++t) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    // Collects the killed child so that no zombie is left.
    waitpid(pid, &status, 0);
    FAIL() << "the session did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream log(work / "log.txt");
  std::stringstream text;
  text << log.rdbuf();
  // The histogram of two sets of 5 and 8 points; then chi-square (the second curve ticked) and the
  // cell volume of the file's three refinements; the closed window empty but open.
  EXPECT_EQ(text.str(), "welcome Generic Graphics on Vistrell\ngdf 2 5\nseq 1 3 2.25\nclosed 0 1\n");
  EXPECT_GT(fs::file_size(work / "welcome.png"), 1000u);
  EXPECT_GT(fs::file_size(work / "series.png"), 1000u);
  EXPECT_EQ(Read_Bytes(work / "series.ps").substr(0, 4), "%!PS");
  const std::string emf = Read_Bytes(work / "series.emf");
  // Must stop the test on failure, because the checks below index into the bytes, the last one
  // counting back from the end.
  ASSERT_GT(emf.size(), 108u);
  EXPECT_EQ(static_cast<unsigned char>(emf[0]), 1u);
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  EXPECT_EQ(static_cast<unsigned char>(emf[emf.size() - 20]), 14u);
  fs::remove_all(root);
}
