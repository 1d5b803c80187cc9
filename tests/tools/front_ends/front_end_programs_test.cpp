// The window front ends of the console programs, one table over wdraskel and wsorbane: Run with
// the real program in the suite directory writes its listing and the result view shows it, in
// the test program and as a whole session in a process of its own (the test program run again
// on its child test, which notes what the view showed for the parent to check against the
// listing on disk); and the program started as a process shows its window and keeps running.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/child_session.h"
#include "../../common/front_end_testing.h"
#include "../../common/tool_process.h"
#include "../../common/window_wait.h"
#include "editor.h"
#include "testing.h"
#include "wdraskel_window.h"
#include "windows.h"
#include "wsorbane_window.h"

namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;
namespace ts = quellix::testing_support;

struct Front_End_Program {
  const char* Name;
  ts::Front_End_Main Main;
  const char* Program;  // the front end's executable
  const char* Runs;     // the console program it starts
  const char* Examples;
  std::vector<std::string> Files;  // the first the file the front end is started on
  int Run_Command;
  std::string (*Last_Viewed)();
  const char* Listing;
  const char* Viewer_Title;
  const char* Listing_Holds;  // a line of the listing the run writes
};

const Front_End_Program Programs[] = {
    {"wdraskel",
     wdraskel::window::Wdraskel_Main,
     WDRASKEL_EXE,
     DRASKEL_EXE,
     "docs/examples/draskel",
     {"rutile.xtd"},
     wdraskel::window::Cmd_Run,
     wdraskel::window::Last_Viewed_File,
     "rutile.bvs",
     "Draskel Text Editor",
     "Ti1"},
    {"wsorbane",
     wsorbane::window::Wsorbane_Main,
     WSORBANE_EXE,
     SORBANE_EXE,
     "docs/examples/sorbane",
     {"c2c_1.red", "c2c.hk1"},
     wsorbane::window::Cmd_Run,
     wsorbane::window::Last_Viewed_File,
     "c2c_1.out",
     "Sorbane Text Editor",
     "Number of reflections read:    304"},
};

fs::path Fresh(const Front_End_Program& p, const std::string& name) {
  return ts::Fresh_Front_End_Folder(std::string("front_ends_") + p.Name, name, p.Examples, p.Files);
}

const std::string& First_File(const Front_End_Program& p) { return p.Files.front(); }

// The session the child test runs: Run, then the result view's file, title and text noted.
struct Session_Notes {
  std::string Viewed, Title, Shown;
};
Session_Notes Run_Session(const Front_End_Program& p, const fs::path& file) {
  Session_Notes notes;
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Choose_Menu(0, p.Run_Command); });
  kt::Script_Step([&] {
    notes.Viewed = p.Last_Viewed();
    notes.Title = kt::Window_Title_Of(1);
    kit::Window_Select(1);
    notes.Shown = kit::Editor_Text();
    kt::Close_Window(1);
  });
  kt::Script_Step([] { kt::Close_Window(0); });
  EXPECT_EQ(ts::Run_Front_End_Main(p.Main, p.Name, file), 0) << p.Name;
  return notes;
}

TEST(Front_End_Programs, RunWithTheRealProgramShowsItsListing) {
  for (const Front_End_Program& p : Programs) {
    const fs::path dir = Fresh(p, "real");
    const fs::path work = dir / "work";
    ::setenv("TARNVALE", fs::path(p.Runs).parent_path().c_str(), 1);
    const Session_Notes notes = Run_Session(p, work / First_File(p));
    ::unsetenv("TARNVALE");
    EXPECT_EQ(notes.Viewed, p.Listing) << p.Name;
    EXPECT_EQ(notes.Title, p.Viewer_Title) << p.Name;
    const std::string listing = ts::Read_Text_File(work / p.Listing);
    EXPECT_NE(listing.find(p.Listing_Holds), std::string::npos) << p.Name << " wrote no listing";
    EXPECT_EQ(ts::Shown_Form(notes.Shown), ts::Shown_Form(listing)) << p.Name;
  }
}

// Run by Front_End_Sessions.RunWritesAndShowsTheListing in the working folder, with
// FRONT_END_SESSION naming the program; it starts as "program file" and notes the view.
TEST(Front_End_Sessions, Child) {
  const char* name = std::getenv("FRONT_END_SESSION");
  if (name == nullptr) GTEST_SKIP() << "run by Front_End_Sessions.RunWritesAndShowsTheListing";
  for (const Front_End_Program& p : Programs) {
    if (std::string(p.Name) != name) continue;
    const Session_Notes notes = Run_Session(p, First_File(p));
    std::ofstream("viewed.txt") << notes.Viewed << '\n' << notes.Title << '\n';
    std::ofstream("shown.txt") << notes.Shown;
  }
}

TEST(Front_End_Sessions, RunWritesAndShowsTheListing) {
  for (const Front_End_Program& p : Programs) {
    const fs::path dir = Fresh(p, "session");
    const fs::path work = dir / "work";
    fs::create_directories(dir / "home");
    ASSERT_TRUE(ts::Run_Child_Session(work, "Front_End_Sessions.Child",
                                      {{"HOME", (dir / "home").string()},
                                       {"TARNVALE", fs::path(p.Runs).parent_path().string()},
                                       {"FRONT_END_SESSION", p.Name}}))
        << p.Name;
    EXPECT_EQ(ts::Read_Text_File(work / "viewed.txt"), std::string(p.Listing) + "\n" + p.Viewer_Title + "\n") << p.Name;
    const std::string listing = ts::Read_Text_File(work / p.Listing);
    ASSERT_NE(listing.find(p.Listing_Holds), std::string::npos) << p.Name << " wrote no listing";
    EXPECT_EQ(ts::Shown_Form(ts::Read_Text_File(work / "shown.txt")), ts::Shown_Form(listing)) << p.Name;
    fs::remove_all(dir);
  }
}

TEST(Front_End_Programs, RunsAsAProcess) {
  for (const Front_End_Program& p : Programs) {
    const fs::path dir = Fresh(p, "process");
    const std::string suppressions = (dir / "leaks.supp").string();
    std::ofstream(suppressions) << "leak:libfontconfig.so\n";
    const std::string file = (dir / "work" / First_File(p)).string();
    const std::string screen_map = ts::Screen_Map_Path();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
      ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
      execl(p.Program, p.Program, file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ts::Shown_Then_Ended(screen_map, pid, p.Name);
  }
}

}  // namespace
