// A whole session of the data-reduction front end as its own process: started in the working
// directory as "wsorbane c2c_1.red" with the real sorbane in the suite directory, a scripted Run
// writes c2c_1.out, the result view shows it, and closing the main window ends the program. The
// process is this test program run again on the child test below, which notes what the view
// showed in the working directory for the parent to check against the listing on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "editor.h"
#include "testing.h"
#include "windows.h"
#include "wsorbane_window.h"
#include "../../../common/child_session.h"
#include "../../../common/tool_process.h"

namespace wsorbane::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

using quellix::testing_support::Shown_Form;

TEST(Wsorbane_Session, Child) {
  if (std::getenv("WSORBANE_SESSION") == nullptr) GTEST_SKIP() << "run by Wsorbane_Session.RunWritesAndShowsTheListing";
  std::string code_field, viewed, title, shown;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Run); });
  kt::Script_Step([&] {
    viewed = Last_Viewed_File();
    title = kt::Window_Title_Of(1);
    kit::Window_Select(1);
    shown = kit::Editor_Text();
    kt::Close_Window(1);
  });
  kt::Script_Step([] { kt::Close_Window(0); });
  const std::string program = "wsorbane", name = "c2c_1.red";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()), nullptr};
  EXPECT_EQ(Wsorbane_Main(2, argv.data()), 0);
  std::ofstream("viewed.txt") << viewed << '\n' << title << '\n';
  std::ofstream("shown.txt") << shown;
}

TEST(Wsorbane_Session, RunWritesAndShowsTheListing) {
  const fs::path root = fs::temp_directory_path() / ("wsorbane_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", work = root / "work";
  for (const fs::path& d : {home, work}) fs::create_directories(d);
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/sorbane";
  for (const char* f : {"c2c_1.red", "c2c.hk1"}) fs::copy_file(examples / f, work / f);
  const std::string suite = fs::path(SORBANE_EXE).parent_path().string();
  ASSERT_TRUE(quellix::testing_support::Run_Child_Session(
      work, "Wsorbane_Session.Child", {{"HOME", home.string()}, {"TARNVALE", suite}, {"WSORBANE_SESSION", "1"}}));
  EXPECT_EQ(quellix::testing_support::Read_Text_File(work / "viewed.txt"), "c2c_1.out\nSorbane Text Editor\n");
  const std::string listing = quellix::testing_support::Read_Text_File(work / "c2c_1.out");
  ASSERT_NE(listing.find("Number of reflections read:    304"), std::string::npos) << "sorbane wrote no listing";
  EXPECT_EQ(Shown_Form(quellix::testing_support::Read_Text_File(work / "shown.txt")), Shown_Form(listing));
  fs::remove_all(root);
}

}  // namespace
}  // namespace wsorbane::window
