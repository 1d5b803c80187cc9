// A whole session of the launcher as its own process, started as "launcher dir/abc.pcr" with
// TARNVALE on a temporary suite whose programs are recorders (they log their directory and
// arguments) and HOME on a temporary directory: the refinement with the Fourier runs after it,
// the dimensions dialog, then Exit. The process is this test program run again on the child test
// below (the launcher's main routine with the kit's script as the user); the settings file, the
// dimensions file and the recorders' log are checked afterwards.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "launcher_main.h"
#include "testing.h"

namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines_Of(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void Install(const fs::path& path, const std::string& body) {
  std::ofstream(path) << "#!/bin/sh\n"
                      << "line=\"$PWD\"\n"
                      << "for word in \"$0\" \"$@\"; do line=\"$line|$word\"; done\n"
                      << "echo \"$line\" >> \"$RECORDER_LOG\"\n"
                      << body;
  fs::permissions(path, fs::perms::owner_all);
}

}  // namespace

TEST(Launcher_Session, Child) {
  if (std::getenv("LAUNCHER_SESSION") == nullptr) GTEST_SKIP() << "run by Launcher_Session.RefinementDimensionsAndExit";
  const fs::path log = std::getenv("RECORDER_LOG");
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, 40104); });
  // The launcher goes on while the refinement runs: the dimensions dialog meanwhile.
  kt::Script_Step([] { kt::Choose_Menu(0, 40071); });
  // The refinement's recorder logs its start once its shell has run, later on a loaded machine.
  for (int k = 0; k < 400; ++k)
    kt::Script_Step([log] {
      if (Lines_Of(log).empty()) kt::Idle(50);
    });
  kt::Script_Step([log] {
    // The refinement runs until it is let go (below): the launcher took the dialog meanwhile.
    if (Lines_Of(log).size() != 1) std::_Exit(3);
    std::ofstream(log.string() + ".go") << "go\n";
    kt::Type_Into_Field(101, 1048, "61000");
    kt::Press_Button(101, 1);
  });
  // The Fourier runs follow the refinement's end, seen by the launcher's next looks.
  for (int k = 0; k < 400; ++k)
    kt::Script_Step([log] {
      if (Lines_Of(log).size() < 4) kt::Idle(50);
    });
  kt::Script_Step([] { kt::Choose_Menu(0, 40009); });
  std::string program = "launcher", argument = "dir/abc.pcr";
  char* argv[] = {program.data(), argument.data(), nullptr};
  std::exit(tarnvale::launcher::window::Launcher_Main(2, argv));
}

TEST(Launcher_Session, RefinementDimensionsAndExit) {
  const fs::path root = fs::temp_directory_path() / ("launcher_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", suite = root / "suite", work = root / "work", dir = work / "dir";
  for (const fs::path& d : {home / ".tvs", suite, dir}) fs::create_directories(d);
  const fs::path log = root / "log.txt";
  // The refinement runs until the session lets it go (at most a minute), writes its profile file,
  // then logs its end.
  Install(suite / "tarnwin",
          "i=0\nwhile [ ! -e \"$RECORDER_LOG.go\" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n"
          ": > \"$1.prf\"\necho \"end of $0\" >> \"$RECORDER_LOG\"\n");
  Install(suite / "fourier", "");
  for (const char* name : {"abc.pcr", "abc.dat", "abc_1.inp", "abc_2.inp"}) std::ofstream(dir / name) << "x\n";
  std::ofstream(home / ".tvs" / "tarnbar.set") << "r_fourier     !Run Fourier after Tarnvale\n";
  const std::string suppressions = (root / "leaks.supp").string();
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", home.c_str(), 1);
    setenv("TARNVALE", (suite.string() + "/").c_str(), 1);
    setenv("RECORDER_LOG", log.c_str(), 1);
    setenv("LAUNCHER_SESSION", "1", 1);
    setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    if (chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Launcher_Session.Child", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  pid_t done = 0;
  for (int t = 0; t < 1800 && done == 0; ++t) {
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
  for (int i = 0; i < 100 && Lines_Of(log).size() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The refinement in the control file's directory on its code, waited for, then the Fourier
  // runs on the two input files in turn.
  const std::string d = dir.string(), p = suite.string() + "/";
  EXPECT_EQ(Lines_Of(log),
            (std::vector<std::string>{d + "|" + p + "tarnwin|abc", "end of " + p + "tarnwin",
                                      d + "|" + p + "fourier|abc_1.inp", d + "|" + p + "fourier|abc_2.inp"}));
  EXPECT_TRUE(fs::exists(dir / "abc.prf"));
  // The dimensions: the typed value in its columns, the others as they were.
  EXPECT_EQ(Lines_Of(suite / "tarnvale.dim"),
            (std::vector<std::string>{
                "MaxPOINT  =  61000    ! Maximum number of data points per pattern",
                "MaxREFLX  =  20000    ! Maximum number of reflections",
                "MaxPARAM  =    300    ! Maximum number of free parameters",
                "MaxOVERL  =   2000    ! Maximum number of reflections contributing to a point",
                "shorten   =  0.700    ! Control the size of the window corresponding to the tarnwin program",
            }));
  // The settings written at Exit: the kept follow-up, the defaults, the control file's directory.
  EXPECT_EQ(Lines_Of(home / ".tvs" / "tarnbar.set"),
            (std::vector<std::string>{
                "! Behaviour of programs after running Tarnvale from the Toolbar",
                "r_fourier     !Run Fourier after Tarnvale",
                " ",
                "! External ASCII Editor for the Toolbar",
                "Editor =",
                " ",
                "! Executable VESTA program",
                "VESTA =",
                " ",
                "! Executable Dysnomia program",
                "Dysnomia =",
                " ",
                "! Browser program version",
                "Browser = firefox",
                " ",
                "! PDF Viewer program",
                "PDFViewer =",
                " ",
                "! PS Viewer program version",
                "PSViewer =",
                " ",
                "! Behaviour of the toolbar (Always on Top - onTop, or Expose)",
                "Behaviour = Expose",
                " ",
                "! Prefix for launching console programs",
                "Prefix = xterm -geometry 140 -bg black -fg green -e",
                " ",
                "! Last Working Directory",
                "LastDirectory = " + d + "/",
                " ",
            }));
  fs::remove_all(root);
}
