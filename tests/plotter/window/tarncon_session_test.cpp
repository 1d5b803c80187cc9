// "Run Tarnvale" in a whole session of the plotter as its own process: the suite directory holds
// the console refinement program, the user picks the silicon example's control file, the run
// writes its profile file, the plotter shows the fit, saves the graphic as PNG and exits. The
// process is this test program run again on the child test below.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "plot_redraw.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "testing.h"
#include "windows.h"

#ifdef TARNCON_EXE

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

TEST(Tarncon_Session, Child) {
  const char* picture = std::getenv("VISTRELL_RUN_PICTURE");
  if (picture == nullptr) GTEST_SKIP() << "run by Tarncon_Session.RunShowSaveAndExit";
  const std::string png = picture, pcr = std::getenv("VISTRELL_RUN_PCR");
  kit::Kit_Init();
  kt::Script_Begin();
  kt::Script_Step([] {
    if (kt::Box_Open()) kt::Answer_Box(1);  // no preference file
  });
  kt::Script_Step([] {
    State().Refinement_Exe = "tarncon";
    State().Console_Prefix = "";
    kt::Choose_Menu(0, 40135);
  });
  kt::Script_Step([pcr] { kt::Answer_File(pcr); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40044); });
  kt::Script_Step([] {
    kt::Click_Check_Box(Graphic_Format_Dialog, Format_Bitmap);
    kt::Press_Button(Graphic_Format_Dialog, 1);
  });
  kt::Script_Step([png] { kt::Answer_File(png); });
  kt::Script_Step([] {
    // The fit is loaded: one profile-file profile with its reflections.
    std::ofstream(std::getenv("VISTRELL_RUN_STATE"))
        << State().nperfiles << ' ' << State().Prf_Loaded << ' ' << State().Prf_Profiles[1].n_refl << '\n';
    kt::Choose_Menu(0, 40005);
  });
  Plotter_Start_Up({});
  for (;;) Plotter_Dispatch_One();  // the exit ends the process
}

TEST(Tarncon_Session, RunShowSaveAndExit) {
  const fs::path root = fs::temp_directory_path() / ("vistrell_tarncon_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", suite = root / "suite", work = root / "work";
  for (const fs::path& d : {home, suite, work}) fs::create_directories(d);
  fs::create_symlink(TARNCON_EXE, suite / "tarncon");
  // The silicon example with Prf 3 on data of constant step with the 111 and 220 peaks.
  std::ifstream in(fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples" / "si.pcr");
  std::stringstream text;
  text << in.rdbuf();
  const std::string pcr =
      std::regex_replace(text.str(), std::regex("(\\n   0   0   1   0   1   0   4   0   0)   [0-9]"), "$1   3");
  std::ofstream(work / "si.pcr") << pcr;
  {
    std::ofstream data(work / "si.dat");
    data << "20.0 0.02 50.0\n";
    for (int i = 0; i < 1501; ++i) {
      const double x = 20.0 + 0.02 * i;
      const double y = 100.0 + 900.0 * std::exp(-std::pow((x - 28.44) / 0.08, 2)) +
                       600.0 * std::exp(-std::pow((x - 47.30) / 0.09, 2));
      data << static_cast<int>(y) << (i % 10 == 9 ? "\n" : " ");
    }
    data << "\n";
  }
  const fs::path png = work / "fit.png", state = work / "state.txt";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("TARNVALE", suite.c_str(), 1);
    setenv("VISTRELL_RUN_PICTURE", png.c_str(), 1);
    setenv("VISTRELL_RUN_PCR", (work / "si.pcr").c_str(), 1);
    setenv("VISTRELL_RUN_STATE", state.c_str(), 1);
    if (chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Tarncon_Session.Child", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  for (int t = 0; t < 1200 && done == 0; ++t) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the session did not end";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(work / "si.prf"));
  std::ifstream st(state);
  int n = 0, loaded = 0, nrefl = 0;
  st >> n >> loaded >> nrefl;
  EXPECT_EQ(n, 1);
  EXPECT_EQ(loaded, 1);
  EXPECT_GT(nrefl, 0);
  ASSERT_TRUE(fs::exists(png));
  EXPECT_GT(fs::file_size(png), 1000u);
  fs::copy_file(png, fs::current_path() / "vistrell_tarncon_fit.png", fs::copy_options::overwrite_existing);
  fs::remove_all(root);
}

#endif
