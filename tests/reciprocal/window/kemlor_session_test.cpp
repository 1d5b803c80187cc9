// A whole session of the viewer as its own process: kemlor data/mono.xtd makes the argument's
// directory current, the scripted user opens the file there, exports the plane plot as PostScript
// and exits; the export is rendered by Ghostscript with the dots of the plane on the page, and the
// settings file names the directory. The process is this test program run again on the child test.
#include <gtest/gtest.h>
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

#include "../../common/netpbm_image.h"
#include "kemlor_main_window.h"
#include "kemlor_resources.h"
#include "testing.h"
#include "viewer_model.h"
#include "windows.h"

namespace reciprocal::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

TEST(Kemlor_Session, Child) {
  const char* work_text = std::getenv("KEMLOR_SESSION");
  if (work_text == nullptr) GTEST_SKIP() << "run by Kemlor_Session.OpenExportAndExitAsAProcess";
  kit::Kit_Init();
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
  // The chooser starts in the argument's directory: the bare name is found there.
  kt::Script_Step([] { kt::Answer_File((fs::current_path() / "mono.xtd").string()); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Export_PostScript); });
  kt::Script_Step([] {
    std::ofstream(fs::path(std::getenv("KEMLOR_SESSION")) / "state.txt")
        << Viewer_Model.Plane_Reflections.Nref << ' ' << fs::current_path().string() << '\n';
    kt::Choose_Menu(0, Cmd_Exit);
  });
  char program[] = "kemlor";
  char argument[] = "data/mono.xtd";
  char* argv[] = {program, argument, nullptr};
  EXPECT_EQ(Run_Kemlor(2, argv), 0);
  kt::Script_End();
}

TEST(Kemlor_Session, OpenExportAndExitAsAProcess) {
  const fs::path root = fs::temp_directory_path() / ("kemlor_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* d : {"home", "data"}) fs::create_directories(root / d);
  fs::copy_file(TARNVALE_SOURCE_DIR "/fuzz/corpus/structure_import/mono.xtd", root / "data" / "mono.xtd");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("KEMLOR_SESSION", root.c_str(), 1);
    unsetenv("TARNVALE");
    if (chdir(root.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Kemlor_Session.Child", static_cast<char*>(nullptr));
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
  std::ifstream state(root / "state.txt");
  int nodes = 0;
  std::string directory;
  state >> nodes >> directory;
  EXPECT_GT(nodes, 0);
  EXPECT_EQ(directory, fs::canonical(root / "data").string());
  ASSERT_TRUE(fs::exists(root / "data" / "mono.ps")) << "the export is named after the input";
  std::ifstream settings(root / "home" / ".tvs" / "keml.set");
  std::stringstream text;
  text << settings.rdbuf();
  EXPECT_NE(text.str().find("LastDirectory = " + fs::canonical(root / "data").string()), std::string::npos);

  // Ghostscript renders the page; the plane's dots come out dark on white.
  const pid_t gs = fork();
  ASSERT_GE(gs, 0);
  if (gs == 0) {
    if (::chdir((root / "data").c_str()) != 0) _exit(126);
    execl("/usr/bin/gs", "gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r40",
          "-sOutputFile=mono.pgm", "mono.ps", static_cast<char*>(nullptr));
    _exit(127);
  }
  waitpid(gs, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  const quellix::testing_support::Netpbm_Image image =
      quellix::testing_support::Read_Netpbm(root / "data" / "mono.pgm");
  ASSERT_EQ(image.Magic, "P5");
  const std::vector<unsigned char>& pixels = image.Pixels;
  int dark = 0, light = 0;
  for (unsigned char p : pixels) (p < 128 ? dark : light)++;
  EXPECT_GT(light, dark) << "a white page";
  EXPECT_GT(dark, 20) << "the dots drawn";
  fs::remove_all(root);
}

}  // namespace
}  // namespace reciprocal::window
