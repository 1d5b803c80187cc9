// The launcher as a user meets it on a real screen: a Programs entry whose program is not
// installed says so in a box, a console program's terminal is titled after the program, the
// plotter is an entry of the Programs menu, and the launcher answers while a refinement window it
// started stays open.
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "x_session.h"

namespace x_sessions {
namespace {

namespace fs = std::filesystem;

// The X windows whose title is exactly the text.
std::string Titled(const std::string& title) { return Run_Tool({"xdotool", "search", "--name", "^" + title + "$"}); }

bool Wait_Titled(const std::string& title, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    if (!Titled(title).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST_F(X_Session, Launcher_Says_What_Cannot_Start_Titles_Terminals_And_Goes_On_Beside_A_Refinement) {
  Copy_From_Source({"docs/examples/pnma_x_start.pcr", "docs/examples/pnma_x.dat"});
  fs::copy_file(Dir / "pnma_x.dat", Dir / "pnma_x_start.dat");  // the data file the launcher finds by the code
  const fs::path suite =
      Suite({TARNWIN_EXE, VISTRELL_2006_EXE, TRELVIK_EXE, std::string(TARNVALE_SUITE_DIR) + "/Docs"});
  Start({LAUNCHER_EXE, "pnma_x_start.pcr"}, {"TARNVALE=" + suite.string() + "/", "PATH=/usr/bin:/bin"});
  Wait_Window("Tarnvale Suite ToolBar");

  // An outside program that is not installed.
  Choose_Menu({"Programs", "Helvox"}, "Tarnvale Suite ToolBar");
  const std::string missing = Box_Text(Wait_Window("Error Message"));
  EXPECT_NE(missing.find("The program helvox cannot be started"), std::string::npos) << missing;

  // A console program without arguments: its terminal bears its name, not that of nice.
  Choose_Menu({"Programs", "Trelvik"}, "Tarnvale Suite ToolBar");
  EXPECT_TRUE(Wait_Titled("trelvik", 20)) << "no terminal titled trelvik";
  EXPECT_EQ(Titled("nice"), "");
  std::istringstream terminals(Titled("trelvik"));
  for (std::string id; terminals >> id;) Run_Tool({"xdotool", "windowkill", id});

  // The refinement's window stays open after its run; the launcher answers meanwhile.
  Choose_Menu({"Programs", "Tarnvale"}, "Tarnvale Suite ToolBar");
  Wait_Window("Tarnvale Program", 30, false);
  Choose_Menu({"Help", "About"}, "Tarnvale Suite ToolBar");
  Click_Button(Wait_Window("About"), "OK");
  Wait_Gone("About");
  Choose_Menu({"Exit"}, "Tarnvale Program");
  Wait_Gone("Tarnvale Program", 60);
  // The plotter from the menu, on the profile file the run wrote.
  Choose_Menu({"Programs", "Vistrell-2006"}, "Tarnvale Suite ToolBar");
  if (!fs::exists(Dir / "home" / ".tvs" / "vistr050.set"))
    Click_Button(Wait_Window("Loading preferences file", 30), "OK");
  Wait_Window("Vistrell-2006");
  Choose_Menu({"File", "Exit"}, "Vistrell-2006");
  Wait_Gone("Vistrell-2006");

  Choose_Menu({"File", "Exit"}, "Tarnvale Suite ToolBar");
  EXPECT_EQ(Wait_Exit(), 0);
}

}  // namespace
}  // namespace x_sessions
