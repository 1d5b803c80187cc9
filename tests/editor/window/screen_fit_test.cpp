// Every dialog of the editor and its main window fit a screen of 1280x1024 and one of 768 lines,
// their push buttons in reach; measured in a run of the editor as its own process per size.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../../common/screen_fit.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "testing.h"

namespace kt = kit::testing;
namespace fs = std::filesystem;

TEST(Editor_Screen_Fit, Child) {
  const char* out = std::getenv("MORVO_SCREEN_FIT_OUT");
  if (out == nullptr) GTEST_SKIP() << "run by Editor_Screen_Fit.EveryDialogFitsTheScreen";
  const std::string file = out;
  kt::Script_Begin();
  kt::Script_Step([file] {
    std::ofstream measured(file);
    screen_fit::Measure_All(measured, tarnvale::editor::window::Main_Dialog);
    std::_Exit(measured ? 0 : 1);
  });
  char name[] = "morvo";
  char* argv[] = {name, nullptr};
  tarnvale::editor::window::Editor_Main(1, argv);
  FAIL() << "the editor ended before it was measured";
}

TEST(Editor_Screen_Fit, EveryDialogFitsTheScreen) {
  const fs::path home = fs::temp_directory_path() / ("morvo_screen_fit_" + std::to_string(::getpid()));
  fs::create_directories(home / ".tvs");
  screen_fit::Check_At_Screen_Sizes("Editor_Screen_Fit.Child", "MORVO_SCREEN_FIT_OUT", {{"HOME", home.string()}}, home);
  fs::remove_all(home);
}
