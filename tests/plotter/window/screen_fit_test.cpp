// Every dialog of the plotter and its main window fit a screen of 1280x1024 and one of 768 lines,
// their push buttons in reach; measured in a run of the plotter as its own process per size.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "../../common/screen_fit.h"
#include "plotter_main.h"
#include "testing.h"
#include "windows.h"

namespace kt = kit::testing;
namespace fs = std::filesystem;

TEST(Plotter_Screen_Fit, Child) {
  const char* out = std::getenv("VISTRELL_SCREEN_FIT_OUT");
  if (out == nullptr) GTEST_SKIP() << "run by Plotter_Screen_Fit.EveryDialogFitsTheScreen";
  const std::string file = out;
  kit::Kit_Init();
  kt::Script_Begin();
  kt::Script_Step([] {
    if (kt::Box_Open()) kt::Answer_Box(1);  // no preference file
  });
  kt::Script_Step([file] {
    std::ofstream measured(file);
    screen_fit::Measure_All(measured);
    std::_Exit(measured ? 0 : 1);
  });
  vistrell::Plotter_Start_Up({});
  for (;;) vistrell::Plotter_Dispatch_One();
}

TEST(Plotter_Screen_Fit, EveryDialogFitsTheScreen) {
  const fs::path home = fs::temp_directory_path() / ("vistrell_screen_fit_" + std::to_string(::getpid()));
  fs::create_directories(home / "suite");
  screen_fit::Check_At_Screen_Sizes("Plotter_Screen_Fit.Child", "VISTRELL_SCREEN_FIT_OUT",
                                    {{"HOME", home.string()}, {"TARNVALE", (home / "suite").string()}}, home);
  fs::remove_all(home);
}
