// The powder-pattern calculator's window driven by scripted kit events: a cancelled Open, the
// template, an edit, Pattern Calculation starting a recorder in the plotter's place, the listing
// view; and the program as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../../common/window_wait.h"
#include "dialogs.h"
#include "grids.h"
#include "kit_types.h"
#include "ostrevan_window.h"
#include "pattern_calculator.h"
#include "testing.h"

namespace ostrevan::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

class Ostrevan_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("ostrevan_window_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "suite");
    fs::current_path(dir_);
    // The recorder in the plotter's place writes its arguments, one a line.
    const fs::path recorder = dir_ / "suite" / "vistrell-2006";
    std::ofstream(recorder) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \""
                            << (dir_ / "recorded.txt").string() << "\"\n";
    ::chmod(recorder.c_str(), 0755);
    ::setenv("TARNVALE", (dir_ / "suite").c_str(), 1);
  }
  void TearDown() override {
    kt::Script_End();
    ::unsetenv("TARNVALE");
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  static std::string Field(int id) {
    kit::WDialogSelect(Main_Dialog);
    std::string text;
    kit::WDialogGetString(id, text);
    return text;
  }
  static std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path previous_, dir_;
};

TEST_F(Ostrevan_Window, ScriptedSession) {
  std::string group, title_after_cancel, lambda_field, listing_title;
  int atoms = 0;
  bool picture = false, view_open = false;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, 40002); });
  kt::Script_Step([] { kt::Answer_File(""); });  // cancelled Open: the program goes on
  kt::Script_Step([&] {
    title_after_cancel = Field(1002);
    kt::Choose_Menu(0, 40014);
  });
  kt::Script_Step([this] { kt::Answer_File((dir_ / "sto.xtd").string()); });
  kt::Script_Step([&] {
    group = Field(1013);
    kit::WDialogSelect(Main_Dialog);
    kit::WDialogGetInteger(1033, atoms);
    kt::Type_Into_Field(Main_Dialog, 1017, "1.54");
    kt::Edit_Grid_Cell(Main_Dialog, 1019, 3, 1, "100");
    kt::Choose_Menu(0, 40009);
  });
  kt::Script_Step([&] {
    lambda_field = Field(1017);
    picture = kt::Save_Screen_Picture(Main_Dialog, std::string(OSTREVAN_PICTURE_DIR) + "/ostrevan_main.png");
    kt::Choose_Menu(0, 40013);
  });
  kt::Script_Step([&] {
    view_open = kt::Window_Exists(1);
    listing_title = kt::Window_Title_Of(1);
    kt::Close_Window(1);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40008); });
  kt::Script_Step([] { ADD_FAILURE() << "the loop went on after Exit"; });
  EXPECT_EQ(Pattern_Calculator_Main(0, nullptr), 0);
  EXPECT_EQ(title_after_cancel, "");
  EXPECT_EQ(group.substr(0, 5), "P m -");
  EXPECT_EQ(atoms, 3);
  EXPECT_TRUE(picture);
  EXPECT_TRUE(view_open);
  EXPECT_EQ(listing_title, "Ostrevan Text Editor");
  // The pattern file with the typed conditions, its listing, and the recorder started on it.
  const auto pattern = Lines(dir_ / "sto_ostrevan.dat");
  ASSERT_GT(pattern.size(), 2u);
  EXPECT_NE(pattern[0].find("1.5400"), std::string::npos) << pattern[0];
  EXPECT_EQ(pattern[1], "    1.0000    0.0500  100.0000");
  EXPECT_TRUE(fs::exists(dir_ / "sto.powder"));
  std::vector<std::string> recorded;
  for (int i = 0; i < 50 && recorded.empty(); ++i) {
    usleep(100000);
    recorded = Lines(dir_ / "recorded.txt");
  }
  EXPECT_EQ(recorded, std::vector<std::string>{"sto_ostrevan.dat"});
}

TEST_F(Ostrevan_Window, RunsAsAProcess) {
  const std::string suppressions = (dir_ / "leaks.supp").string();
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  const std::string screen_map = quellix::testing_support::Screen_Map_Path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    execl(OSTREVAN_EXE, OSTREVAN_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  quellix::testing_support::Shown_Then_Ended(screen_map, pid, "the calculator");
}

// A user's session (Template, an edit of the wavelength and the range, Pattern Calculation, Exit)
// run by the test below in a process of its own (skipped otherwise).
TEST(Ostrevan_Child, TemplateEditCalculateExit) {
  const char* dir = std::getenv("OSTREVAN_CHILD_DIR");
  if (dir == nullptr) GTEST_SKIP() << "run by SessionInAProcessOfItsOwn";
  fs::current_path(dir);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, 40014); });
  kt::Script_Step([dir] { kt::Answer_File(std::string(dir) + "/code.xtd"); });
  kt::Script_Step([] {
    kt::Type_Into_Field(Main_Dialog, 1017, "1.56");
    kt::Edit_Grid_Cell(Main_Dialog, 1019, 3, 1, "80");
    kt::Choose_Menu(0, 40009);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, 40003); });
  kt::Script_Step([] { kt::Choose_Menu(0, 40008); });
  EXPECT_EQ(Pattern_Calculator_Main(0, nullptr), 0);
  kt::Script_End();
}

TEST_F(Ostrevan_Window, SessionInAProcessOfItsOwn) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("OSTREVAN_CHILD_DIR", dir_.c_str(), 1);
    execl("/proc/self/exe", "test_ostrevan_window", "--gtest_filter=Ostrevan_Child.TemplateEditCalculateExit",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // code_ostrevan.dat: title, x(1) step x(n), then the intensities, eight a line, of 1 to 80
  // degrees in steps of 0.05 (1581 points).
  const auto pattern = Lines(dir_ / "code_ostrevan.dat");
  ASSERT_GT(pattern.size(), 2u);
  EXPECT_NE(pattern[0].find("1.5600"), std::string::npos) << pattern[0];
  EXPECT_EQ(pattern[1], "    1.0000    0.0500   80.0000");
  std::size_t points = 0;
  for (std::size_t i = 2; i < pattern.size(); ++i) {
    std::istringstream row(pattern[i]);
    for (double y; row >> y; ++points) EXPECT_GE(y, 0.0);
  }
  EXPECT_EQ(points, 1581u);
  // code.powder: the listing of the same calculation; code.xtd saved with the edited wavelength.
  const auto listing = Lines(dir_ / "code.powder");
  EXPECT_NE(
      std::find(listing.begin(), listing.end(), "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------"),
      listing.end());
  const auto xtd = Lines(dir_ / "code.xtd");
  EXPECT_TRUE(std::any_of(xtd.begin(), xtd.end(), [](const std::string& l) {
    return l.rfind("Lambda", 0) == 0 && l.find("1.56") != std::string::npos;
  }));
}

}  // namespace
}  // namespace ostrevan::window
