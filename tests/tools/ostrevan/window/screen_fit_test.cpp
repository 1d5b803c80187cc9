// The powder-pattern calculator's main window (its atom table and Output block included) and
// every dialog of it fit a screen of 1280x1024 and one of 768 lines, their push buttons in reach,
// and the main window can be made smaller than the screen; measured in a process per size.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../../../common/screen_fit.h"
#include "ostrevan_window.h"
#include "testing.h"

namespace kt = kit::testing;
namespace fs = std::filesystem;

TEST(Ostrevan_Screen_Fit, Child) {
  const char* out = std::getenv("OSTREVAN_SCREEN_FIT_OUT");
  if (out == nullptr) GTEST_SKIP() << "run by Ostrevan_Screen_Fit.MainWindowAndDialogsFitTheScreen";
  const std::string file = out;
  kt::Script_Begin();
  kt::Script_Step([file] {
    std::ofstream measured(file);
    screen_fit::Measure_All(measured, ostrevan::window::Main_Dialog);
    std::_Exit(measured ? 0 : 1);
  });
  ostrevan::window::Open_Main_Window();
  ostrevan::window::Run_Calculator_Loop();
  FAIL() << "the calculator ended before it was measured";
}

TEST(Ostrevan_Screen_Fit, MainWindowAndDialogsFitTheScreen) {
  const fs::path work = fs::temp_directory_path() / ("ostrevan_screen_fit_" + std::to_string(::getpid()));
  fs::create_directories(work / "suite");
  screen_fit::Check_At_Screen_Sizes("Ostrevan_Screen_Fit.Child", "OSTREVAN_SCREEN_FIT_OUT",
                                    {{"HOME", work.string()}, {"TARNVALE", (work / "suite").string()}}, work);
  fs::remove_all(work);
}
