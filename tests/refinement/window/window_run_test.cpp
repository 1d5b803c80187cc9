// A real refinement inside the window build: the shipped Pnma X-ray example run from the command
// line, its lines in the text pane and its fit in the live plot (kept as a picture under the
// build folder), in process and as the tarnwin executable.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "editor.h"
#include "graphics.h"
#include "pictures.h"
#include "base/run_arrays.h"
#include "testing.h"
#include "window/live_plot_window.h"
#include "window/run_start.h"
#include "window/window_state.h"
#include "window_fixture.h"
#include "windows.h"

extern char** environ;

namespace tarnvale::window {
namespace {

namespace kt = kit::testing;
namespace fs = std::filesystem;

const fs::path Examples = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";

class Window_Run : public testing_support::Window_Test {
 protected:
  void Copy_Example() {
    for (const char* name : {"pnma_x_start.pcr", "pnma_x.dat"}) fs::copy_file(Examples / name, fs::path(dir_) / name);
  }
};

TEST_F(Window_Run, TheExampleRunsWithItsLinesInTheTextPaneAndItsFitInThePlot) {
  Copy_Example();
  Set_Run_Launcher(nullptr);  // the refinement itself
  std::string text, title;
  int red = 0, bitmap = 0;
  kt::Script_Begin();
  kt::Script_Step([&] {
    kit::Window_Select(Window_State.Text_Pane);
    text = kit::Editor_Text();
    title = Live_Plot_State.Plot_Title;
    bitmap = Live_Plot_State.Plot_Bitmap;
    kit::Window_Select(Window_State.Plot_Pane);
    const int w = kit::Window_Info(1), h = kit::Window_Info(2);
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2)
        if (kt::Bitmap_Pixel(Live_Plot_State.Plot_Bitmap, x, y) == 255) ++red;
    kit::IGrSelect(2, Live_Plot_State.Plot_Bitmap);
    kit::IGrSaveImage((previous_ / "tarnwin_live_plot.png").string());
  });
  EXPECT_EQ(Run_Program({"pnma_x_start.pcr", "pnma_x.dat"}), 1);
  EXPECT_NE(text.find("M U L T I -- P A T T E R N"), std::string::npos) << text.substr(0, 2000);
  EXPECT_NE(text.find("(Multi_Pattern:  Linux-version)"), std::string::npos);
  EXPECT_NE(text.find("CPU Time"), std::string::npos);
  EXPECT_NE(bitmap, 0);
  EXPECT_EQ(title.substr(0, 6), "Cycle:");
  EXPECT_NE(title.find("pnma_x.dat"), std::string::npos) << title;
  EXPECT_GT(red, 20);  // the observed points
  EXPECT_TRUE(fs::exists(dir_ + "pnma_x_start.out"));
  EXPECT_EQ(Read(home_ + ".tarnvale_dir"), dir_ + "\npnma_x_start\n");
  // The run ends in the window with the agreement factors of the summary file.
  const std::string summary = Read(dir_ + "pnma_x_start.sum");
  const std::size_t at = summary.find(" => Rp: ");
  ASSERT_NE(at, std::string::npos);
  std::istringstream figures(summary.substr(at, summary.find('\n', at) - at));
  std::string word;
  double rp = 0, rwp = 0, rexp = 0, chi2 = 0;
  figures >> word >> word >> rp >> word >> rwp >> word >> rexp >> word >> chi2;
  char expected[200];
  std::snprintf(expected, sizeof expected, " => Pattern#  1  Rp: %8.2f  Rwp: %8.2f  Rexp: %8.2f  Chi2: %8.2f", rp, rwp,
                rexp, chi2);
  EXPECT_GT(rwp, 1.0);
  EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text.substr(text.size() - 600);
  Deallocate_Dynamic_Arrays();
}

TEST_F(Window_Run, TheExecutableRunsTheExampleAndKeepsItsWindowOpen) {
  Copy_Example();
  std::vector<std::string> words = {TARNWIN_EXE, "pnma_x_start", "pnma_x.dat"};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"QT_QPA_PLATFORM=offscreen", "HOME=" + home_.substr(0, home_.size() - 1),
                                       "PATH=/usr/bin:/bin"};
  std::vector<char*> env;
  for (std::string& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, TARNWIN_EXE, nullptr, nullptr, argv.data(), env.data()), 0);
  // The run has ended when its summary holds the closing date line.
  bool finished = false;
  for (int i = 0; i < 600 && !finished; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = Read(dir_ + "pnma_x_start.sum").find("END") != std::string::npos;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ADD_FAILURE() << "tarnwin ended during its run, status " << status;
      return;
    }
  }
  EXPECT_TRUE(finished);
  // The window stays open after the run; the last-directory file was made at the start.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);
  EXPECT_TRUE(fs::exists(home_ + ".tarnvale_dir"));
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
}

}  // namespace
}  // namespace tarnvale::window
