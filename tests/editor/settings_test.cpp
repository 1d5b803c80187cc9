// The settings file morvo.set: keys, defaults, tools, whole lines and the written layout read back.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "editor_fixture.h"
#include "editor_settings.h"

namespace tarnvale::editor {
namespace {

// Points HOME at the test directory and checks how the settings file there is read into the global
// Editor and written from it. A test writes .tvs/morvo.set or leaves it out, calls
// Read_Editor_Settings, and compares the fields of Editor; the round trip sets the fields, writes,
// and reads again. The relative .tvs used by the tests and the one below HOME have to be the same
// directory.
class Settings : public testing_support::Editor_Directory {
 protected:
  void SetUp() override {
    Editor_Directory::SetUp();
    const char* home = std::getenv("HOME");
    // Copied at once, because the later setenv can invalidate the pointer from getenv. An empty
    // string stands for a HOME that was not set.
    home_ = home == nullptr ? std::string() : home;
    ::setenv("HOME", dir_.c_str(), 1);
    std::filesystem::create_directories(".tvs");
  }
  void TearDown() override {
    if (home_.empty()) {
      ::unsetenv("HOME");
    } else {
      ::setenv("HOME", home_.c_str(), 1);
    }
    Editor_Directory::TearDown();
  }
  std::string home_;
};

TEST_F(Settings, Missing_File_Gives_Defaults_And_Unix_Location) {
  ::setenv("TARNVALE", "/opt/tv", 1);
  Read_Editor_Settings();
  EXPECT_EQ(Editor.Settings_File, dir_ + "/.tvs/morvo.set");
  // This default holds only without a file: in Key_Lines a file that lacks the key gives an empty
  // command.
  EXPECT_EQ(Editor.Refinement_Program, "tarncon");
  EXPECT_EQ(Editor.Help_Dir, "/opt/tv/morvo_htman/");
  EXPECT_EQ(Editor.N_User_Tools, 0);
  ::unsetenv("TARNVALE");
}

TEST_F(Settings, Key_Lines) {
  struct Case {
    std::string line;
    std::string editor, program;
  };
  // Without an equals sign the whole trimmed line is taken as the editor command, as the second
  // case shows.
  const std::vector<Case> cases = {
      {"Editor=notepad", "notepad", ""},
      {"   Editor notepad", "Editor notepad", ""},
      {"editor = vi", "", ""},  // keys are case-sensitive
      {"  Tarnvale = /usr/bin/tarncon", "", "/usr/bin/tarncon"},
      {"! Editor = commented", "", ""},
  };
  for (const Case& c : cases) {
    Write(".tvs/morvo.set", c.line + "\n");
    // The read must reset Editor: the third case expects an empty command right after the second
    // left one.
    Read_Editor_Settings();
    EXPECT_EQ(Editor.Editor_Command, c.editor) << c.line;
    EXPECT_EQ(Editor.Refinement_Program, c.program) << c.line;
  }
}

TEST_F(Settings, Tools_Text_Long_Lines_And_Ten_At_Most) {
  const std::string long_command = "/very/long/path/" + std::string(90, 'x') + " -x";
  std::string text =
      "  Tools Defined = myprog -x Text= My tool\n  Tools Defined = a_command_longer_than_twenty\n"
      "  Tools Defined = " +
      long_command + " Text= Long\n";
  // Three tools stand above, so t4 to t11 make eleven, one too many.
  for (int i = 4; i <= 11; ++i) text += "  Tools Defined = t" + std::to_string(i) + "\n";
  text += "  Editor = after the eleventh\n";
  Write(".tvs/morvo.set", text);
  Read_Editor_Settings();
  ASSERT_EQ(Editor.N_User_Tools, 10);
  EXPECT_EQ(Editor.User_Tools[1].Command, "myprog -x");
  EXPECT_EQ(Editor.User_Tools[1].Menu_Text, "My tool");
  // Without Text= the menu text is the command cut to 20 characters.
  EXPECT_EQ(Editor.User_Tools[2].Menu_Text, "a_command_longer_tha");
  EXPECT_EQ(Editor.User_Tools[3].Command, long_command);  // read whole, not cut at column 80
  EXPECT_EQ(Editor.User_Tools[10].Command, "t10");
  EXPECT_EQ(Editor.Editor_Command, "");  // nothing after the eleventh tool is read
}

TEST_F(Settings, Written_File_Reads_Back_Whole) {
  Read_Editor_Settings();
  // 89 characters, so a writer or reader limited to 80 columns would cut it.
  Editor.Editor_Command = "/usr/bin/" + std::string(80, 'e');
  Editor.Refinement_Program.clear();
  Editor.Browser_Command = "firefox";
  Editor.N_User_Tools = 2;
  Editor.User_Tools[1] = {0, "First", "/bin/tool " + std::string(85, 'a')};
  Editor.User_Tools[2] = {0, "Second", "second \"two words\""};
  ASSERT_TRUE(Write_Editor_Settings());
  const std::string text = Read(".tvs/morvo.set");
  EXPECT_EQ(text.substr(0, 33), "! External ASCII Editor for Morvo");
  EXPECT_NE(text.find("\n  Tarnvale = tarnwin\n \n! Browser for Linux version\n  Browser = firefox\n"),
            std::string::npos);
  EXPECT_NE(text.find("  LastDirectory = " + std::filesystem::current_path().string() + "\n"), std::string::npos);
  const Editor_State written = Editor;
  Read_Editor_Settings();
  EXPECT_EQ(Editor.Editor_Command, written.Editor_Command);
  // The command was cleared before the write, so the file carries tarnwin in its place and that is
  // what returns.
  EXPECT_EQ(Editor.Refinement_Program, "tarnwin");
  EXPECT_EQ(Editor.Browser_Command, "firefox");
  EXPECT_EQ(Editor.Last_Directory, written.Last_Directory);
  ASSERT_EQ(Editor.N_User_Tools, 2);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(Editor.User_Tools[k].Command, written.User_Tools[k].Command);
    EXPECT_EQ(Editor.User_Tools[k].Menu_Text, written.User_Tools[k].Menu_Text);
  }
}

TEST_F(Settings, Unwritable_File_Is_Reported) {
  Read_Editor_Settings();
  // A plain file in place of the directory makes the path impossible to open even for a user whom
  // permission bits would not stop.
  std::filesystem::remove_all(".tvs");
  Write(".tvs", "a file where the directory should be");
  EXPECT_FALSE(Write_Editor_Settings());
  ASSERT_EQ(Reported_Messages.size(), 1u);
}

}  // namespace
}  // namespace tarnvale::editor
