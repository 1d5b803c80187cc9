// A whole session of the bond-valence front end as its own process: started in the working
// directory as "wdraskel rutile.xtd" with the real draskel in the suite directory, a scripted Run
// writes rutile.bvs, the result view shows it, and closing the main window ends the program. The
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
#include "wdraskel_window.h"
#include "../../../common/child_session.h"
#include "../../../common/tool_process.h"

namespace wdraskel::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

using quellix::testing_support::Shown_Form;

TEST(Wdraskel_Session, Child) {
  if (std::getenv("WDRASKEL_SESSION") == nullptr) GTEST_SKIP() << "run by Wdraskel_Session.RunWritesAndShowsTheListing";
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
  const std::string program = "wdraskel", name = "rutile.xtd";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(name.c_str()), nullptr};
  EXPECT_EQ(Wdraskel_Main(2, argv.data()), 0);
  std::ofstream("viewed.txt") << viewed << '\n' << title << '\n';
  std::ofstream("shown.txt") << shown;
}

TEST(Wdraskel_Session, RunWritesAndShowsTheListing) {
  const fs::path root = fs::temp_directory_path() / ("wdraskel_session_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path home = root / "home", work = root / "work";
  for (const fs::path& d : {home, work}) fs::create_directories(d);
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/draskel/rutile.xtd", work / "rutile.xtd");
  const std::string suite = fs::path(DRASKEL_EXE).parent_path().string();
  ASSERT_TRUE(quellix::testing_support::Run_Child_Session(
      work, "Wdraskel_Session.Child", {{"HOME", home.string()}, {"TARNVALE", suite}, {"WDRASKEL_SESSION", "1"}}));
  EXPECT_EQ(quellix::testing_support::Read_Text_File(work / "viewed.txt"), "rutile.bvs\nDraskel Text Editor\n");
  const std::string listing = quellix::testing_support::Read_Text_File(work / "rutile.bvs");
  ASSERT_NE(listing.find("Ti1"), std::string::npos) << "draskel wrote no listing";
  EXPECT_EQ(Shown_Form(quellix::testing_support::Read_Text_File(work / "shown.txt")), Shown_Form(listing));
  fs::remove_all(root);
}

}  // namespace
}  // namespace wdraskel::window
