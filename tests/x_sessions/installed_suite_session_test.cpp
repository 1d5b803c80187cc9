// The suite as a user installs it (cmake --install into the session's folder) and starts it with
// TARNVALE unset and a search path that holds none of the build tree's programs: each program
// that starts another takes it from the install it belongs to, and where the install lacks it a
// box names the places looked at. Nothing of the build tree is reached from the install.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "x_session.h"

namespace x_sessions {
namespace {

namespace fs = std::filesystem;

// The program file of the process that shows the window.
fs::path Program_Of(const Window& w) {
  std::string pid = Run_Tool({"xdotool", "getwindowpid", std::to_string(w.Id)});
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  std::error_code ec;
  return fs::read_symlink("/proc/" + pid + "/exe", ec);
}

class Installed_Suite : public X_Session {
 protected:
  void SetUp() override {
    X_Session::SetUp();
    Prefix = Dir / "installed suite";
    int status = -1;
    Run_Tool({TARNVALE_CMAKE_COMMAND, "--install", TARNVALE_BUILD_DIR, "--prefix", Prefix.string()}, &status);
    ASSERT_EQ(status, 0) << "cmake --install " << TARNVALE_BUILD_DIR;
    Copy_From_Source({"docs/examples/pnma_x_start.pcr", "docs/examples/pnma_x.dat"});
    // The data file the editor finds by the control file's code, so that its run asks for none.
    fs::copy_file(Dir / "pnma_x.dat", Dir / "pnma_x_start.dat");
  }
  // The environment of a program started from the install: no suite directory, and a search path
  // of the system's folders only.
  std::vector<std::string> Plain_Environment() const { return {"TARNVALE=", "PATH=/usr/bin:/bin"}; }
  // Starts the install's tarnwin on the example and waits for the end of its run.
  void Start_Installed_Refinement() {
    Start({(Prefix / "bin" / "tarnwin").string(), "pnma_x_start", "pnma_x.dat"}, Plain_Environment());
    Wait_Window("Tarnvale Program", 60);
    for (int i = 0; i < 900 && Text_Of(Dir / "pnma_x_start.out").find("CPU Time") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_NE(Text_Of(Dir / "pnma_x_start.out").find("CPU Time"), std::string::npos) << "the run did not end";
  }
  fs::path Prefix;
};

// tarnwin > Edit PCR > morvo > Tools > Tarnvale from the install: the editor shown is the
// install's, and its refinement is looked for in the install (then on the search path) only.
TEST_F(Installed_Suite, Tarnwin_Starts_The_Installs_Editor_Whose_Refinement_Is_The_Installs) {
  Start_Installed_Refinement();
  Choose_Menu({"Edit PCR"}, "Tarnvale Program");
  const Window editor = Wait_Window("Editor of PCR Files", 60);
  EXPECT_EQ(Program_Of(editor), Prefix / "bin" / "morvo");
  // Without the install's refinement program, the editor's box names the places it looked in.
  fs::rename(Prefix / "bin" / "tarncon", Dir / "tarncon.away");
  Choose_Menu({"Tools", "Tarnvale"}, "Editor of PCR Files");
  const std::string text = Box_Text(Wait_Window("Error Message", 30));
  const std::string p = Prefix.string();
  EXPECT_NE(text.find("The refinement program could not be started: The program tarncon cannot be started: neither " +
                      p + "/tarncon nor " + p +
                      "/bin/tarncon is an executable file, and no folder of the search "
                      "path holds it (PATH=/usr/bin:/bin)."),
            std::string::npos)
      << text;
}

// An install without the editor: Edit PCR starts nothing and says where it looked.
TEST_F(Installed_Suite, Tarnwin_Of_An_Install_Without_The_Editor_Names_The_Places_Looked_At) {
  fs::remove(Prefix / "bin" / "morvo");
  Start_Installed_Refinement();
  Choose_Menu({"Edit PCR"}, "Tarnvale Program");
  const std::string text = Box_Text(Wait_Window("Error Message", 30));
  const std::string p = Prefix.string();
  EXPECT_NE(text.find("The program morvo cannot be started: neither " + p + "/morvo nor " + p +
                      "/bin/morvo is an executable file."),
            std::string::npos)
      << text;
  for (const Window& w : Windows()) EXPECT_EQ(w.Title.find("Editor of PCR Files"), std::string::npos);
}

// The install's launcher without TARNVALE takes its programs from the search path: with the
// install's bin/ there, Programs > Morvo starts the install's editor; without it the box names the
// search path's folders.
TEST_F(Installed_Suite, The_Installs_Launcher_Starts_From_The_Search_Path_Or_Names_Its_Folders) {
  Start({(Prefix / "bin" / "launcher").string(), "pnma_x_start.pcr"}, Plain_Environment());
  Wait_Window("Tarnvale Suite ToolBar");
  Choose_Menu({"Programs", "Morvo"}, "Tarnvale Suite ToolBar");
  const std::string text = Box_Text(Wait_Window("Error Message", 30));
  EXPECT_NE(text.find("The program morvo cannot be started: no suite directory is set, and no folder of the search "
                      "path holds it (PATH=/usr/bin:/bin)."),
            std::string::npos)
      << text;
  Choose_Menu({"File", "Exit"}, "Tarnvale Suite ToolBar");
  EXPECT_EQ(Wait_Exit(), 0);
  Start({(Prefix / "bin" / "launcher").string(), "pnma_x_start.pcr"},
        {"TARNVALE=", "PATH=" + (Prefix / "bin").string() + ":/usr/bin:/bin"});
  Wait_Window("Tarnvale Suite ToolBar");
  Choose_Menu({"Programs", "Morvo"}, "Tarnvale Suite ToolBar");
  EXPECT_EQ(Program_Of(Wait_Window("Editor of PCR Files", 60)), Prefix / "bin" / "morvo");
}

}  // namespace
}  // namespace x_sessions
