// The settings file lunmaris.set read and written, its edge cases, the built-in level colours and
// the last-directory files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "settings.h"
#include "../../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using namespace lunmaris;

class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    home_ = quellix::testing_support::Fresh_Tool_Folder(
        "lunmaris", std::string("settings_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(home_ / ".tvs");
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("TARNVALE", "/suite/dir", 1);
    Init_Program_State();
    View = Map_View_State{};
  }
  void TearDown() override { fs::current_path(previous_); }
  void Settings_File(const std::string& text) { std::ofstream(home_ / ".tvs" / "lunmaris.set") << text; }
  fs::path previous_, home_;
};

TEST_F(Settings, WrittenFilesReadBack) {
  View.Background_Colour = 0x102030;
  View.Foreground_Colour = 0xFFFFFF;
  View.Level_Colour_Mode = 3;
  for (int i = 0; i < 20; ++i) {
    View.Custom_Level_RGB[i] = {i, 2 * i, 255 - i};
    View.Level_Line[i][1] = i % 5;
    View.Level_Line[i][2] = 1 + i % 3;
  }
  State.Browser = "firefox";
  ::unsetenv("HOME");
  ::setenv("HOME", (home_ / "fresh").c_str(), 1);  // its .tvs is created
  ASSERT_TRUE(Write_Settings("LUNMARIS"));
  const Map_View_State written = View;
  View = Map_View_State{};
  State.Browser.clear();
  Read_Settings("TARNVALE");
  EXPECT_EQ(State.Suite_Dir, "/suite/dir");
  EXPECT_EQ(View.Background_Colour, written.Background_Colour);
  EXPECT_EQ(View.Foreground_Colour, written.Foreground_Colour);
  EXPECT_EQ(View.Level_Colour_Mode, 3);
  EXPECT_EQ(View.Custom_Level_RGB, written.Custom_Level_RGB);
  EXPECT_EQ(View.Level_Line, written.Level_Line);
  EXPECT_EQ(State.Browser, "firefox");
  EXPECT_EQ(Level_Colours()[5], 5 + 256 * 10 + 65536 * 250);
  const std::string text = quellix::testing_support::Read_Text_File(home_ / "fresh" / ".tvs" / "lunmaris.set");
  EXPECT_EQ(
      text.rfind(
          "!---- Background /Foreground ----!\n             1056816            16777215\n!---- Levels ----!\n  3\n", 0),
      0u);
}

TEST_F(Settings, EdgeCasesOfTheFile) {
  struct Case {
    const char* text;
    int background, foreground, mode;
    int level5_red, level6_red;  // custom colours of levels 5 and 6 (mode 3)
  };
  const Case cases[] = {
      {"! colours\n16777215 0\n! levels\n1\n", 16777215, 0, 1, 0, 0},
      {"! only comments\n! more\n", 0, 0, 1, 0, 0},
      {"5 6\n3 3\n", 5, 6, 1, 0, 0},  // a mode line of two numbers leaves the mode
      {"5 6\n3\n1 0 1\n2 0 1\n3 0 1\n4 0 1\n200 0 1\n", 5, 6, 3, 200, 0},
      // Windows line ends; a line of blanks and a tab is blank, not a line of colours.
      {" \t\r\n5 6\r\n2\r\n", 5, 6, 2, 0, 0},
  };
  for (const auto& c : cases) {
    View = Map_View_State{};
    Settings_File(c.text);
    Read_Settings("TARNVALE");
    EXPECT_EQ(View.Background_Colour, c.background) << c.text;
    EXPECT_EQ(View.Foreground_Colour, c.foreground) << c.text;
    EXPECT_EQ(View.Level_Colour_Mode, c.mode) << c.text;
    EXPECT_EQ(View.Custom_Level_RGB[4][0], c.level5_red) << c.text;
    EXPECT_EQ(View.Custom_Level_RGB[5][0], c.level6_red) << c.text;
  }
  // Without a file the start values stay: black background, white foreground.
  fs::remove(home_ / ".tvs" / "lunmaris.set");
  View = Map_View_State{};
  Read_Settings("TARNVALE");
  EXPECT_EQ(View.Background_Colour, 0);
  EXPECT_EQ(View.Foreground_Colour, 16777215);
  // The two built-in sets.
  View.Level_Colour_Mode = 1;
  EXPECT_EQ(Level_Colours()[0], 128 + 256 * 255 + 65536 * 255);
  View.Level_Colour_Mode = 2;
  EXPECT_EQ(Level_Colours()[19], 3 + 256 * 204 + 65536 * 255);
}

TEST_F(Settings, LastDirectoryFromTheLauncherOrTheOwnFile) {
  const fs::path first = home_ / "first", second = home_ / "second";
  fs::create_directories(first);
  fs::create_directories(second);
  fs::current_path(first);
  Last_Directory("write");
  fs::current_path(home_);
  Last_Directory();
  EXPECT_EQ(State.Work_Dir, first.string());
  EXPECT_EQ(fs::current_path(), first);
  // The launcher's file wins: its first LastD line is blank, the second names a directory.
  std::ofstream(home_ / ".tvs" / "tarnbar.set") << "  LastD =   \nother\n  LastD = " << second.string() << "\n";
  Last_Directory("r");
  EXPECT_EQ(State.Work_Dir, second.string());
  EXPECT_EQ(fs::current_path(), second);
}

}  // namespace
