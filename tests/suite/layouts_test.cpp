// The suite as a user meets it from the build tree (TARNVALE=build/suite, given relative to the
// folder a program starts in) and from an install of the build (cmake --install into a folder of
// this test program's own): both hold every program in their bin/ folder, and every entry of the
// launcher and every start of the plotter that runs a program of the suite finds it there, from
// a working folder elsewhere, as a chosen file makes it. A suite folder without the programs makes
// them say where they looked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "configuration.h"
#include "file_selection.h"
#include "launcher_state.h"
#include "menu_dispatch.h"
#include "plotter_state.h"
#include "program_start.h"
#include "program_starts.h"
#include "system/paths.h"
#include "toolbar_settings.h"

namespace {

namespace fs = std::filesystem;
namespace tl = tarnvale::launcher;

fs::path Install_Folder() {
  return fs::temp_directory_path() / ("tarnvale_suite_install_" + std::to_string(::getpid()));
}

// The install, made once for the test program; false when cmake --install failed.
bool Installed() {
  static const bool done = [] {
    const fs::path prefix = Install_Folder();
    fs::remove_all(prefix);
    std::atexit([] { fs::remove_all(Install_Folder()); });
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int out = ::open("/dev/null", O_WRONLY);
      if (out < 0 || ::dup2(out, 1) < 0) ::_exit(127);
      std::vector<std::string> w = {TARNVALE_CMAKE_COMMAND, "--install", TARNVALE_BUILD_DIR, "--prefix",
                                    prefix.string()};
      std::vector<char*> argv;
      for (std::string& a : w) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }();
  return done;
}

std::set<std::string> Names_In(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename());
  return names;
}

// A tree as the user names it: the folder TARNVALE gives (relative for the build tree, from the
// folder `start`) and the folder its programs are in.
struct Tree {
  const char* what;
  fs::path start;
  std::string tarnvale;
  fs::path programs;
};

std::vector<Tree> Trees() {
  const fs::path build = fs::path(TARNVALE_BUILD_DIR);
  return {{"the build tree", build.parent_path(), (build.filename() / "suite").string(), build / "suite" / "bin"},
          {"an install", fs::temp_directory_path(), Install_Folder().string(), Install_Folder() / "bin"}};
}

class Suite_Layouts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Installed()) << "cmake --install " << TARNVALE_BUILD_DIR << " --prefix " << Install_Folder();
    previous_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("tarnvale_suite_layouts_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "home" / ".tvs");
    fs::create_directories(root_ / "work");
    const char* home = std::getenv("HOME");
    home_ = home != nullptr ? home : "";
    ::setenv("HOME", (root_ / "home").c_str(), 1);
  }
  void TearDown() override {
    fs::current_path(previous_);
    ::unsetenv("TARNVALE");
    ::setenv("HOME", home_.c_str(), 1);
    fs::remove_all(root_);
  }
  fs::path root_, previous_;
  std::string home_;
};

TEST_F(Suite_Layouts, TheBuildTreeAndAnInstallHoldEveryProgram) {
  const std::vector<Tree> trees = Trees();
  const std::set<std::string> built = Names_In(trees[0].programs), installed = Names_In(trees[1].programs);
  EXPECT_EQ(built, installed);
  for (const char* program : {"tarncon", "tarnwin", "morvo", "vistrell-2006", "launcher", "pravik06", "fourier"})
    EXPECT_EQ(built.count(program), 1u) << program;
  for (const Tree& tree : trees)
    for (const std::string& name : Names_In(tree.programs))
      EXPECT_TRUE(quellix::system::Executable_File((tree.programs / name).string())) << tree.what << ": " << name;
}

// Each Programs entry of the launcher and its refinement in both forms, with no file chosen.
TEST_F(Suite_Layouts, TheLaunchersEntriesStartEachProgramFromBothTrees) {
  const int entries[] = {40006, 40007, 40102, 40118, 40120, 40125, 40103, 40104,
                         40053, 40133, 40111, 40107, 40105, 40101, 40110, 40124};
  const std::set<std::string> expected = {"wsorbane", "quendel",       "pravik06", "sombrix",  "varcosin",
                                          "trelvik",  "morvo",         "tarnwin",  "tarncon",  "stavel",
                                          "pelgrin",  "vistrell-2006", "orrimex",  "lunmaris", "wdraskel",
                                          "gwendral", "brennic",       "fourier",  "felvarin"};
  for (const Tree& tree : Trees()) {
    SCOPED_TRACE(tree.what);
    fs::current_path(tree.start);
    ::setenv("TARNVALE", tree.tarnvale.c_str(), 1);
    tl::Reset_Hooks();
    tl::Set_Default_Settings("LINU", '/');
    fs::current_path(root_ / "work");
    tl::Selected_File = tl::Selected_File_Type{};
    tl::Selected_File.Working_Directory = (root_ / "work").string() + "/";
    std::vector<tl::Launcher_Command> commands;
    for (const int id : entries) {
      tl::Dispatch_Menu_Command(id);
      if (id == 40104) {
        tl::Toolbar_Settings.R_Tarncon = true;
        tl::Dispatch_Menu_Command(id);
        tl::Toolbar_Settings.R_Tarncon = false;
      }
    }
    // The converter on a chosen CIF, the Fourier program of the viewers after a refinement.
    std::ofstream(root_ / "work" / "abc.cif") << "data_abc\n";
    tl::Selected_File.Code = "abc";
    tl::Dispatch_Menu_Command(40132);
    tl::Run_Program("fourier", tl::Mode_Hidden | tl::Mode_Wait, {"abc.inp"});
    std::set<std::string> started;
    for (const tl::Launcher_Command& c : tl::Recorded_Commands) {
      const std::string name = fs::path(c.Program).filename();
      started.insert(name);
      EXPECT_EQ(tl::Missing_Program_Message(c), "") << name;
      EXPECT_EQ(c.Program, (tree.programs / name).lexically_normal().string()) << name;
      EXPECT_TRUE(quellix::system::Executable_File(c.Program)) << c.Program;
    }
    EXPECT_EQ(started, expected);
  }
  // A suite folder that holds no programs: the box names both places looked at.
  fs::create_directories(root_ / "empty suite");
  ::setenv("TARNVALE", (root_ / "empty suite").c_str(), 1);
  tl::Reset_Hooks();
  tl::Set_Default_Settings("LINU", '/');
  tl::Dispatch_Menu_Command(40103);
  ASSERT_EQ(tl::Recorded_Commands.size(), 1u);
  const std::string suite = (root_ / "empty suite").string();
  EXPECT_EQ(tl::Missing_Program_Message(tl::Recorded_Commands[0]), "The program morvo cannot be started: neither " +
                                                                       suite + "/morvo nor " + suite +
                                                                       "/bin/morvo is an executable file.");
}

// The plotter's starts of the suite's programs, with a code file and a peak list of the working
// folder; each one's program is the tree's.
TEST_F(Suite_Layouts, ThePlottersStartsFindEachProgramInBothTrees) {
  const int starts[] = {40117, 40134, 40129, 40108, 40142, 40188, 40178, 40197, 40161, 40098};
  const std::set<std::string> expected = {"morvo",    "lunmaris", "wdraskel", "orrimex", "gwendral",
                                          "pravik06", "sombrix",  "ombrel",   "tarnwin"};
  for (const Tree& tree : Trees()) {
    SCOPED_TRACE(tree.what);
    fs::current_path(tree.start);
    ::setenv("TARNVALE", tree.tarnvale.c_str(), 1);
    vistrell::Reset_Plotter_State();
    vistrell::init_configure();
    vistrell::Set_Up_Directories();
    fs::current_path(root_ / "work");
    vistrell::State().Last_Code_File = (root_ / "work" / "abc.pcr").string();
    std::set<std::string> started;
    for (const int id : starts) {
      const vistrell::Program_Start start = vistrell::Start_Command(id, (root_ / "work" / "list.prv").string());
      EXPECT_EQ(start.error, "") << id;
      const auto program = std::find_if(start.argv.begin(), start.argv.end(), [&](const std::string& word) {
        return word.rfind(tree.programs.parent_path().string(), 0) == 0;
      });
      ASSERT_NE(program, start.argv.end()) << id;
      started.insert(fs::path(*program).filename());
      EXPECT_EQ(fs::path(*program).parent_path(), tree.programs.lexically_normal()) << *program;
      EXPECT_TRUE(quellix::system::Executable_File(*program)) << *program;
    }
    EXPECT_EQ(started, expected);
  }
}

}  // namespace
