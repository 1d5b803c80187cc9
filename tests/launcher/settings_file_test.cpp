// The settings file tarnbar.set: defaults, keys, tools and the round trip through the writer.
#include <map>

#include "launcher_fixture.h"

namespace launcher_test {
namespace {

using Settings_File_Test = Launcher_Test;

// Each row pairs a four-letter system code with the defaults expected for it. Set_Default_Settings
// overwrites the one global Toolbar_Settings, so every pass checks what its own call left there.
// The streamed code names the row that failed.
TEST_F(Settings_File_Test, DefaultsFollowTheSystem) {
  struct Row {
    const char* system;
    const char* prefix;
    const char* browser;
    const char* editor;
    const char* help;
  };
  for (const Row& row :
       std::vector<Row>{{"WIND", "cmd /t:0e /c", "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe", "", "Help/"},
                        {"LINU", "xterm -geometry 140 -bg black -fg green -e", "firefox", "", "Html/"},
                        {"MACO", "xterm -geometry 140 -bg white -fg black -e", "open", "open -e", "Html/"}}) {
    tl::Set_Default_Settings(row.system, '/');
    const auto& s = tl::Toolbar_Settings;
    EXPECT_EQ(s.Prefix, row.prefix) << row.system;
    EXPECT_EQ(s.Browser, row.browser) << row.system;
    EXPECT_EQ(s.Editor, row.editor) << row.system;
    EXPECT_EQ(s.Suite_Directory, Suite());
    EXPECT_EQ(s.Help_Directory, Suite() + row.help);
    EXPECT_EQ(s.Docs_Directory, Suite() + "Docs/");
    EXPECT_EQ(s.Dimensions_File, Suite() + "tarnvale.dim");
  }
  // The place of the settings file depends on the system as well: beside the suite for WIND, in
  // .tvs under HOME for LINU.
  tl::Set_Default_Settings("WIND", '/');
  EXPECT_EQ(tl::Toolbar_Settings.Settings_File, Suite() + "tarnbar.set");
  tl::Set_Default_Settings("LINU", '/');
  EXPECT_EQ(tl::Toolbar_Settings.Settings_File, (root_ / "home").string() + "/.tvs/tarnbar.set");
}

TEST_F(Settings_File_Test, KeysBlankValuesCaseAndTools) {
  fs::create_directories(root_ / "home" / ".tvs");
  fs::create_directories(root_ / "last");
  // One file covers several rules. The second editor line, in lower case, must not replace
  // notepad. Of the five tool lines the first has no command and is not counted, the next three
  // fill the table, and the fourth tool finds no room, which gives a count of 3.
  Touch((root_ / "home" / ".tvs" / "tarnbar.set").string(),
        "! comment\n"
        "  Editor = notepad\n"
        "editor = ignored\n"
        "  Prefix = \n"
        "  Browser =\n"
        "  VESTA = /opt/vesta/VESTA\n"
        "r_vesta  !comment\n"
        "  Tools Defined Text= no value of its own\n"
        "  Tools Defined = C:\\bin\\tool.exe  Text= My tool\n"
        "  Tools Defined = /usr/bin/a-rather-long-program-name\n"
        "  Tools Defined = third Text= 3\n"
        "  Tools Defined = fourth Text= 4\n"
        "  LastDirectory = " +
            (root_ / "last").string() + "\n");
  tl::Read_Toolbar_Settings("LINU", '/');
  const auto& s = tl::Toolbar_Settings;
  EXPECT_EQ(s.Editor, "notepad");
  EXPECT_EQ(s.Prefix, "xterm -geometry 140 -bg black -fg green -e");  // a blank value keeps the default
  EXPECT_EQ(s.Browser, "firefox");
  EXPECT_EQ(s.VESTA, "/opt/vesta/VESTA");
  EXPECT_TRUE(s.R_Vesta);
  EXPECT_FALSE(s.R_Fourier);
  ASSERT_EQ(s.Tools_Defined, 3);
  EXPECT_EQ(s.Tools[0].Command, "C:\\bin\\tool.exe");
  EXPECT_EQ(s.Tools[0].Label, "My tool");
  EXPECT_EQ(s.Tools[1].Command, "/usr/bin/a-rather-long-program-name");
  // This tool line has no Text= part, so its label is taken from the command, cut to 20
  // characters: the 9 of "/usr/bin/" and the 11 of "a-rather-lo".
  EXPECT_EQ(s.Tools[1].Label, "/usr/bin/a-rather-lo");
  EXPECT_EQ(s.Tools[2].Label, "3");
  // The file gives the directory without a closing separator and the reader adds it. Reading also
  // moves the whole process into that directory, which is why the test creates it first.
  EXPECT_EQ(s.Last_Directory, (root_ / "last").string() + "/");
  EXPECT_EQ(tl::Selected_File.Working_Directory, s.Last_Directory);
  EXPECT_EQ(fs::current_path(), root_ / "last");
}

// A blank editor is a real choice, unlike a blank prefix or browser, which fall back to the
// default. MACO is used because its default editor is "open -e"; under LINU the default is already
// empty and the test would prove nothing.
TEST_F(Settings_File_Test, BlankEditorClearsIt) {
  fs::create_directories(root_ / "home" / ".tvs");
  Touch((root_ / "home" / ".tvs" / "tarnbar.set").string(), "  Editor = \n");
  tl::Read_Toolbar_Settings("MACO", '/');
  EXPECT_EQ(tl::Toolbar_Settings.Editor, "");
}

TEST_F(Settings_File_Test, RoundTripKeepsEverySetting) {
  auto& s = tl::Toolbar_Settings;
  s.Editor = "gedit -s";
  s.VESTA = "/opt/VESTA/VESTA";
  s.Dysnomia = "/opt/mem/Dysnomia";
  s.Browser = "lynx";
  s.PDF_Viewer = "evince";
  s.PS_Viewer = "gv";
  s.Behaviour = "onTop";
  s.Prefix = "xterm -e";
  s.R_Fourier = s.R_Vs2006 = s.R_Win = s.R_Orx = s.R_Vesta = s.R_Tarncon = true;
  s.Tools_Defined = 2;
  s.Tools[0] = {"/bin/one", "One"};
  s.Tools[1] = {"/bin/two", "Second tool"};
  // A copy is needed here: s refers to the global settings, which the read below fills again.
  const tl::Toolbar_Settings_Type written = s;
  ASSERT_TRUE(tl::Write_Toolbar_Settings(" "));
  const std::string file = (root_ / "home" / ".tvs" / "tarnbar.set").string();
  const auto lines = Lines_Of(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "! Behaviour of programs after running Tarnvale from the Toolbar");
  EXPECT_EQ(lines[1], "r_fourier     !Run Fourier after Tarnvale");
  EXPECT_EQ(lines[6], "r_tarncon        !Run tarncon (Tarnvale console) instead of tarnwin");
  // The index holds only with all six flags set: a heading, six flag lines, a separator and the
  // editor's heading come before it. With a single flag the same line would be at index 4.
  EXPECT_EQ(lines[9], "Editor = gedit -s");

  tl::Read_Toolbar_Settings("LINU", '/');
  EXPECT_EQ(s.Editor, written.Editor);
  EXPECT_EQ(s.VESTA, written.VESTA);
  EXPECT_EQ(s.Dysnomia, written.Dysnomia);
  EXPECT_EQ(s.Browser, written.Browser);
  EXPECT_EQ(s.PDF_Viewer, written.PDF_Viewer);
  EXPECT_EQ(s.PS_Viewer, written.PS_Viewer);
  EXPECT_EQ(s.Behaviour, written.Behaviour);
  EXPECT_EQ(s.Prefix, written.Prefix);
  EXPECT_TRUE(s.R_Fourier && s.R_Vs2006 && s.R_Win && s.R_Orx && s.R_Vesta && s.R_Tarncon);
  // The test never sets this field; it follows from the r_tarncon flag read back from the file.
  EXPECT_EQ(s.Refinement_Program, "tarncon");
  ASSERT_EQ(s.Tools_Defined, 2);
  EXPECT_EQ(s.Tools[1].Command, "/bin/two");
  EXPECT_EQ(s.Tools[1].Label, "Second tool");
  EXPECT_EQ(s.Last_Directory, Work() + "/");

  // A value longer than a line of 250 characters reads back whole.
  s.Editor = "/opt/" + std::string(400, 'e');
  ASSERT_TRUE(tl::Write_Toolbar_Settings(" "));
  tl::Read_Toolbar_Settings("LINU", '/');
  EXPECT_EQ(s.Editor, "/opt/" + std::string(400, 'e'));

  // Blank browser, prefix and behaviour come back as their defaults.
  s.Browser = s.Prefix = s.Behaviour = "";
  s.Editor = "";
  ASSERT_TRUE(tl::Write_Toolbar_Settings(" "));
  tl::Read_Toolbar_Settings("LINU", '/');
  EXPECT_EQ(s.Browser, "firefox");
  EXPECT_EQ(s.Prefix, "xterm -geometry 140 -bg black -fg green -e");
  EXPECT_EQ(s.Behaviour, "Expose");
  // Empty is also the LINU default, so here a cleared editor and a defaulted one look the same.
  EXPECT_EQ(s.Editor, "");
}

TEST_F(Settings_File_Test, SavedMessageAndFailedWrite) {
  ASSERT_TRUE(tl::Write_Toolbar_Settings("dialog_box"));
  ASSERT_EQ(tl::Recorded_Messages.size(), 1u);
  EXPECT_EQ(tl::Recorded_Messages[0], "Information Message:  Preferences have been saved in " +
                                          (root_ / "home").string() + "/.tvs/tarnbar.set setting file");
  // A HOME under a plain file cannot hold the settings directory.
  Touch((root_ / "blocker").string());
  // The defaults are not set again after this change, so the expected failure relies on the writer
  // working out its path from HOME at the time of the call.
  setenv("HOME", (root_ / "blocker").c_str(), 1);
  tl::Recorded_Messages.clear();
  // A blank argument does not silence errors: the failed write still records its message.
  EXPECT_FALSE(tl::Write_Toolbar_Settings(" "));
  ASSERT_EQ(tl::Recorded_Messages.size(), 1u);
  EXPECT_NE(tl::Recorded_Messages[0].find("Error Message: The settings file"), std::string::npos);
}

TEST_F(Settings_File_Test, ToolRowsWithGapsAndTheMenu) {
  std::map<int, std::string> texts;
  std::map<int, bool> states;
  // Both hooks hold references to the local maps, so they must not be called once this test body
  // has ended.
  tl::Hooks.Menu_Text = [&](int item, const std::string& text) { texts[item] = text; };
  tl::Hooks.Menu_State = [&](int item, bool enabled) { states[item] = enabled; };
  tl::Update_External_Menu();
  // These are the menu items of the first, second and third tool, in that order; the numbers do
  // not ascend.
  for (int item : {40117, 40112, 40114}) {
    EXPECT_EQ(texts[item], "---- Not Defined ----");
    EXPECT_FALSE(states[item]);
  }
  EXPECT_FALSE(states[tl::External_Programs_Popup]);

  // A blank command drops its row, label included, and later rows close the gap: "Third" moves to
  // the second slot, item 40112, and item 40114 stays undefined and disabled.
  const tl::External_Tool rows[3] = {{"/bin/first", "First"}, {" ", "ignored"}, {"/bin/third", "Third"}};
  tl::Apply_Tool_Rows(rows);
  tl::Update_External_Menu();
  ASSERT_EQ(tl::Toolbar_Settings.Tools_Defined, 2);
  EXPECT_EQ(texts[40117], "First");
  EXPECT_EQ(texts[40112], "Third");
  EXPECT_EQ(texts[40114], "---- Not Defined ----");
  EXPECT_TRUE(states[40112]);
  EXPECT_FALSE(states[40114]);
  EXPECT_TRUE(states[tl::External_Programs_Popup]);
}

}  // namespace
}  // namespace launcher_test
