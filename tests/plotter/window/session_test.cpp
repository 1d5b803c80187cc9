// A whole session of the plotter as its own process: TARNVALE and HOME on temporary directories,
// a pattern on the command line, then d-space, "Save Graphic into file..." as PNG and Exit, as a
// user would choose them. The process is this test program run again on the child test below
// (the plotter's start-up and message loop, with the kit's script as the user).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "main_commands.h"
#include "plot_redraw.h"
#include "plotter_main.h"
#include "plotter_state.h"
#include "testing.h"
#include "windows.h"
#include "xspace.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

// The pattern loader of the session: two columns into the next slot, checked against the plot's
// x space and remembered in the recent files, as the data-file loaders do.
void Load_Two_Columns(const std::string& file) {
  Plotter_State& s = State();
  const std::size_t k = s.nperfiles + 1;
  Diffraction_Pattern& p = s.PAT[k];
  std::ifstream in(file);
  float x = 0, y = 0;
  while (in >> x >> y) {
    p.x.push_back(x);
    p.y.push_back(y);
  }
  p.n_points = static_cast<int>(p.x.size());
  p.alloc_x = p.alloc_y = true;
  p.scat_var = "2theta";
  p.wave[0] = 1.5406f;
  p.x_min = p.x.front(), p.x_max = p.x.back();
  p.y_min = 0.0f, p.y_max = 1000.0f;
  s.Prf_Profiles[k].file_name = fs::path(file).filename().string();
  s.Prf_Profiles[k].kind = "DATA";
  s.nperfiles = static_cast<int>(k);
  bool err = false;
  std::string message;
  Check_Xspace_Loaded_Profile(p, s.Prf_Profiles[k], err, message);
  if (err) {
    --s.nperfiles;
    return;
  }
  Insert_Recent_File(file);
  Update_Recent_Files();
}

}  // namespace

TEST(Plotter_Session, Child) {
  const char* picture = std::getenv("VISTRELL_SESSION_PICTURE");
  if (picture == nullptr) GTEST_SKIP() << "run by Plotter_Session.DSpaceExportAndExit";
  const std::string png = picture;
  kit::Kit_Init();
  kt::Script_Begin();
  kt::Script_Step([] {
    if (kt::Box_Open()) kt::Answer_Box(1);  // no preference file
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40017); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40044); });
  kt::Script_Step([] {
    kt::Click_Check_Box(Graphic_Format_Dialog, Format_Bitmap);
    kt::Press_Button(Graphic_Format_Dialog, 1);
  });
  kt::Script_Step([png] { kt::Answer_File(png); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40005); });
  Start_Up().load_data_file = Load_Two_Columns;
  Plotter_Start_Up({std::getenv("VISTRELL_SESSION_PATTERN")});
  for (;;) Plotter_Dispatch_One();  // the exit ends the process
}

TEST(Plotter_Session, DSpaceExportAndExit) {
  const fs::path root = fs::temp_directory_path() / ("vistrell_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", suite = root / "suite", work = root / "work dir";
  for (const fs::path& d : {home, suite, work}) fs::create_directories(d);
  const fs::path pattern = work / "si 1.xy";
  {
    std::ofstream out(pattern);
    for (int i = 0; i <= 100; ++i) out << 20.0 + 0.5 * i << ' ' << (i == 50 ? 1000 : 100) << '\n';
  }
  const fs::path png = work / "session.png";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("TARNVALE", suite.c_str(), 1);
    setenv("VISTRELL_SESSION_PICTURE", png.c_str(), 1);
    setenv("VISTRELL_SESSION_PATTERN", pattern.c_str(), 1);
    if (chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Plotter_Session.Child", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  for (int t = 0; t < 600 && done == 0; ++t) {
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
  EXPECT_TRUE(fs::exists(png));
  EXPECT_GT(fs::file_size(png), 1000u);
  std::ifstream dir_file(home / ".tvs" / "vistrell.dir");
  std::string line;
  std::getline(dir_file, line);
  EXPECT_EQ(fs::path(line), fs::canonical(work));
  std::ifstream recent(work / "vistrell.mlf");
  std::vector<std::string> entries;
  while (std::getline(recent, line)) entries.push_back(line);
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0], pattern.string());
  EXPECT_EQ(entries[1], "-");
  fs::copy_file(png, fs::current_path() / "vistrell_session_d_space.png", fs::copy_options::overwrite_existing);
  fs::remove_all(root);
}
