// The preference file: defaults written and read back, one changed value per line, the optional
// refinement-program and prefix lines, a file cut short, logical fields.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/tool_process.h"
#include "configuration.h"
#include "plotter_state.h"
#include "preference_file.h"

namespace fs = std::filesystem;
using namespace vistrell;
using quellix::testing_support::Read_Text_File;

namespace {

class Preference_File : public ::testing::Test {
 protected:
  void SetUp() override {
    home = quellix::testing_support::Fresh_Tool_Folder("vistrell_pref",
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    const char* h = std::getenv("HOME");
    saved = h ? h : "";
    setenv("HOME", home.c_str(), 1);
    Reset_Plotter_State();
    init_configure();
    Set_Default_Plot_Attributes();
    State().Window_Width = 800;
    State().Window_Height = 500;
    State().Default_Colour_1 = RGB(130, 200, 130);
    State().Default_Colour_2 = RGB(0, 0, 255);
  }
  void TearDown() override { setenv("HOME", saved.c_str(), 1); }
  std::vector<std::string> Write() {
    bool error = true;
    std::string message;
    Write_Preferences_File(error, message, "global");
    EXPECT_FALSE(error) << message;
    path = Preferences_File_Path("global");
    std::vector<std::string> lines;
    std::istringstream in(Read_Text_File(path));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  bool Read(std::string& message) {
    bool error = true;
    Read_Preferences_File(path, error, message);
    return !error;
  }
  fs::path home;
  std::string saved, path;
};

TEST_F(Preference_File, DefaultsRoundTripAndEachLineCarriesItsValue) {
  const std::vector<std::string> lines = Write();
  ASSERT_EQ(lines.size(), 59u);
  EXPECT_EQ(path, (home / ".tvs" / State().Settings_File_Name).string());
  EXPECT_EQ(lines[0], "<<<<< Preferences setting file (do not edit and modify) >>>>>");
  EXPECT_EQ(lines[3], "  800  500   8571010  16711680  T");
  EXPECT_EQ(lines[30].size(), 50u);  // padded title
  EXPECT_EQ(lines[30].substr(0, 15), "Plot multi file");
  EXPECT_EQ(lines[42], "  12632256  T  F  T  T");
  const Plotter_State before = State();
  // One value changed per line kind, then read back over other values.
  Plotter_State& s = State();
  s.Window_Width = 1000;
  s.Default_Profile_Styles[12].marker_size = 9;
  s.Contour_Level_Colours[20] = 7;
  s.Graph3D_Title = "Three";
  s.Hide_Negative_Values = false;
  Write();
  Reset_Plotter_State();
  init_configure();
  std::string message;
  ASSERT_TRUE(Read(message)) << message;
  EXPECT_EQ(State().Window_Width, 1000);
  EXPECT_EQ(State().Default_Profile_Styles[12].marker_size, 9);
  EXPECT_EQ(State().Contour_Level_Colours[20], 7);
  EXPECT_EQ(State().Graph3D_Title, "Three");
  EXPECT_FALSE(State().Hide_Negative_Values);
  EXPECT_EQ(State().Default_Profile_Styles[3].line_colour, before.Default_Profile_Styles[3].line_colour);
  EXPECT_EQ(State().Graph2D_Multi_Title, "Plot multi file");
  EXPECT_EQ(State().Quick_View_Region_Colour, before.Quick_View_Region_Colour);
  EXPECT_EQ(State().Refinement_Exe, before.Refinement_Exe);
}

TEST_F(Preference_File, OptionalLinesShortFilesAndLogicals) {
  std::vector<std::string> lines = Write();
  auto rewrite = [&](const std::vector<std::string>& l) {
    std::ofstream out(path);
    for (const auto& x : l) out << x << "\n";
  };
  // Line 14 names another program: kept value, the line read as the prefix.
  std::vector<std::string> changed = lines;
  changed[13] = "otherprog -x";
  changed.erase(changed.begin() + 14);
  rewrite(changed);
  State().Refinement_Exe = "tarnwin";
  std::string message;
  ASSERT_TRUE(Read(message)) << message;
  EXPECT_EQ(State().Refinement_Exe, "tarnwin");
  EXPECT_EQ(State().Console_Prefix, "otherprog -x");
  // A blank prefix keeps the old one.
  changed = lines;
  changed[14] = "";
  rewrite(changed);
  State().Console_Prefix = "xterm -e";
  ASSERT_TRUE(Read(message)) << message;
  EXPECT_EQ(State().Console_Prefix, "xterm -e");
  // Cut after line 13: fails on line 16.
  rewrite({lines.begin(), lines.begin() + 13});
  EXPECT_FALSE(Read(message));
  EXPECT_EQ(message, "Error reading title section profiles data");
  // ".T" reads as true; a broken main-window line stops the reader.
  changed = lines;
  changed[5] = " .F .T";
  rewrite(changed);
  ASSERT_TRUE(Read(message)) << message;
  EXPECT_TRUE(State().Use_Internal_Editor);
  EXPECT_FALSE(State().Always_Save_Context);
  changed[3] = "  abc";
  rewrite(changed);
  EXPECT_FALSE(Read(message));
  EXPECT_EQ(message, "Error reading main window preferences values");
  fs::remove(path);
  EXPECT_FALSE(Read(message));
  EXPECT_EQ(message, "Unable to read setting file");
}

}  // namespace
