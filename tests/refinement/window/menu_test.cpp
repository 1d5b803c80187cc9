// The menu of the window build: Load (control-file and data-file choosers, the ".new" copy only
// after the user agrees), Run, Mode, Edit PCR (the editor started by an argument vector from the
// suite directory, a missing one reported) and Exit; and the options dialog of a series.
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "dialogs.h"
#include "kit_types.h"
#include "menus.h"
#include "driver/sequential_mode.h"
#include "base/shell_state.h"
#include "testing.h"
#include "window/run_start.h"
#include "window/window_main.h"
#include "system/paths.h"
#include "window/window_state.h"
#include "window_fixture.h"
#include "windows.h"

namespace tarnvale::window {
namespace {

namespace kt = kit::testing;
using testing_support::Control_Head;

class Menu : public testing_support::Window_Test {};

TEST_F(Menu, LoadRunModeEditAndExitActAsTheMenuSays) {
  // An editor in the suite directory that cannot be run: Edit PCR reports the places it tried.
  Write(home_ + "morvo", "not a program\n");
  ::setenv("TARNVALE", home_.c_str(), 1);
  Write("a.pcr", Control_Head(0));
  Write("a.dat", "1 2\n");
  int sequential_check = -1, normal_check = -1, normal_after = -1;
  bool box_for_edit_before_load = true;
  std::string edit_box;
  kt::Script_Begin();
  // Edit PCR before anything was loaded: ignored.
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Edit_PCR); });
  kt::Script_Step([&] { box_for_edit_before_load = kt::Box_Open(); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Sequential); });
  kt::Script_Step([&] {
    sequential_check = kit::WMenuGetState(Menu_Sequential, kit::Item_Checked);
    normal_check = kit::WMenuGetState(Menu_Normal, kit::Item_Checked);
    kt::Choose_Menu(0, Menu_Normal);
  });
  kt::Script_Step([&] {
    normal_after = kit::WMenuGetState(Menu_Normal, kit::Item_Checked);
    kt::Choose_Menu(0, Menu_Load);
  });
  kt::Script_Step([this] { kt::Answer_File(dir_ + "a.pcr"); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Run); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Edit_PCR); });
  kt::Script_Step([&] {
    edit_box = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  kt::Script_Step([] { ADD_FAILURE() << "the loop went on after Exit"; });
  EXPECT_EQ(Run_Program({}), 1);
  EXPECT_FALSE(box_for_edit_before_load);
  EXPECT_EQ(sequential_check, 1);
  EXPECT_EQ(normal_check, 0);
  EXPECT_EQ(normal_after, 1);
  ASSERT_EQ(runs_.size(), 2u);
  for (const auto& r : runs_) {
    EXPECT_FALSE(r.series);
    EXPECT_EQ(r.code, "a");
    EXPECT_EQ(r.data, "a");
    EXPECT_EQ(r.extension, ".dat");
    EXPECT_EQ(r.run_directory, dir_);
  }
  EXPECT_TRUE(Window_State.File_Loaded);
  EXPECT_NE(edit_box.find("neither " + home_ + "morvo nor " + home_ + "bin/morvo is an executable file"),
            std::string::npos)
      << edit_box;
  EXPECT_EQ(Read(home_ + ".tarnvale_dir"), dir_ + "\na\n");
}

// While a run goes on the commands that would start another are greyed, the pop-up Mode too;
// afterwards they are enabled again.
TEST_F(Menu, LoadEditModeAndRunAreGreyedDuringARun) {
  Write("a.pcr", Control_Head(0));
  Write("a.dat", "1 2\n");
  const int items[] = {Menu_Load, Menu_Edit_PCR, Menu_Mode, Menu_Sequential, Menu_Normal, Menu_Run};
  std::vector<int> during, after;
  Set_Run_Launcher([&] {
    for (int item : items) during.push_back(kit::WMenuGetState(item, kit::Item_Enabled));
  });
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Load); });
  kt::Script_Step([this] { kt::Answer_File(dir_ + "a.pcr"); });
  kt::Script_Step([&] {
    for (int item : items) after.push_back(kit::WMenuGetState(item, kit::Item_Enabled));
    kt::Choose_Menu(0, Menu_Exit);
  });
  EXPECT_EQ(Run_Program({}), 1);
  EXPECT_EQ(during, std::vector<int>(std::size(items), 0));
  EXPECT_EQ(after, std::vector<int>(std::size(items), 1));
}

TEST_F(Menu, ADataFileChosenInAnotherDirectoryMakesItTheRunDirectory) {
  Write("e.pcr", Control_Head(0));
  Write("data/e_obs.xy", "1 2\n");
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Load); });
  kt::Script_Step([this] { kt::Answer_File(dir_ + "e.pcr"); });
  kt::Script_Step([this] { kt::Answer_File(dir_ + "data/e_obs.xy"); });
  EXPECT_EQ(Run_Program({}), 1);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].code, "e");
  EXPECT_EQ(runs_[0].data, "e_obs");
  EXPECT_EQ(runs_[0].extension, ".xy");
  EXPECT_EQ(runs_[0].run_directory, dir_ + "data/");
  EXPECT_TRUE(std::filesystem::equivalent(runs_[0].working_directory, dir_ + "data"));
}

TEST_F(Menu, ACancelledLoadStartsNothingAndLeavesTheProgramUnloaded) {
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Load); });
  kt::Script_Step([] { kt::Answer_File(""); });
  EXPECT_EQ(Run_Program({}), 1);
  EXPECT_TRUE(runs_.empty());
  EXPECT_FALSE(Window_State.File_Loaded);
}

TEST_F(Menu, AChosenNewFileReplacesTheControlFileOnlyWhenTheUserAgrees) {
  Write("b.pcr", Control_Head(2) + "old\n");
  Write("b.new", Control_Head(2) + "new\n");
  std::string question;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Load); });
  kt::Script_Step([this] { kt::Answer_File(dir_ + "b.new"); });
  kt::Script_Step([&] {
    question = kt::Box_Text();
    kt::Answer_Box(2);  // No: the control file stays
  });
  kt::Script_Step([] { EXPECT_EQ(Read("b.pcr"), Control_Head(2) + "old\n"); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Load); });
  kt::Script_Step([this] { kt::Answer_File(dir_ + "b.new"); });
  kt::Script_Step([] { kt::Answer_Box(1); });
  EXPECT_EQ(Run_Program({}), 1);
  EXPECT_NE(question.find("b.pcr"), std::string::npos) << question;
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(runs_[0].code, "b");
  // Job 2: the file code names the data, no search.
  EXPECT_EQ(runs_[0].data, "b");
  EXPECT_EQ(Read("b.pcr"), Control_Head(2) + "new\n");
}

TEST_F(Menu, ANewFileWithoutAControlFileIsCopiedWithoutAQuestion) {
  Write("c.new", Control_Head(3));
  bool asked = false;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Load); });
  kt::Script_Step([this] { kt::Answer_File(dir_ + "c.new"); });
  kt::Script_Step([&] { asked = kt::Box_Open(); });
  EXPECT_EQ(Run_Program({}), 1);
  EXPECT_FALSE(asked);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_EQ(Read("c.pcr"), Control_Head(3));
}

TEST_F(Menu, LoadInSequentialModeStartsASeriesFromItsDialog) {
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Sequential); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Load); });
  EXPECT_EQ(Run_Program({}), 1);
  ASSERT_EQ(runs_.size(), 1u);
  EXPECT_TRUE(runs_[0].series);
  EXPECT_EQ(runs_[0].argument_line, "");
  EXPECT_EQ(runs_[0].sequential_mode, 1);
  EXPECT_TRUE(Window_State.File_Loaded);
}

TEST_F(Menu, EditPcrStartsTheEditorOfTheSuiteDirectoryWithTheFileName) {
  // A stand-in editor in the suite directory's bin/ folder that writes the arguments it was given.
  ::setenv("TARNVALE", home_.c_str(), 1);
  const std::string editor = home_ + "bin/morvo";
  Write(editor, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$HOME/editor_arguments.txt\"\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  Write("my file.pcr", Control_Head(2));
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Edit_PCR); });
  EXPECT_EQ(Run_Program({"\"my file.pcr\""}), 1);
  std::string arguments;
  for (int i = 0; i < 100 && arguments.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    arguments = Read(home_ + "editor_arguments.txt");
  }
  // One argument, the file name with its blank; no shell took the line apart.
  EXPECT_EQ(arguments, "my file.pcr|");
}

// The editor is looked for by the suite's one rule, never where the build put it: a suite
// directory without morvo (an install without the editor, or a build tree moved away) gives a
// box that names the two places looked at, relative TARNVALE joined to the folder the program
// started in, and nothing is started.
TEST_F(Menu, EditPcrWithoutAnEditorInTheSuiteNamesThePlacesLookedAt) {
  std::filesystem::create_directories(dir_ + "suite/bin");
  Write("a.pcr", Control_Head(0));
  Write("a.dat", "1 2\n");
  for (const std::string& tarnvale : {dir_ + "suite", std::string("suite")}) {
    SCOPED_TRACE(tarnvale);
    ::setenv("TARNVALE", tarnvale.c_str(), 1);
    std::string box;
    kt::Script_Begin();
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Load); });
    kt::Script_Step([this] { kt::Answer_File(dir_ + "a.pcr"); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Edit_PCR); });
    kt::Script_Step([&] {
      box = kt::Box_Text();
      kt::Answer_Box(1);
    });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
    EXPECT_EQ(Run_Program({}), 1);
    EXPECT_NE(box.find("The program morvo cannot be started: neither " + dir_ + "suite/morvo nor " + dir_ +
                       "suite/bin/morvo is an executable file."),
              std::string::npos)
        << box;
    kt::Script_End();
  }
}

class Sequential_Dialog_Test : public testing_support::Window_Test {
 protected:
  void SetUp() override {
    Window_Test::SetUp();
    Register_Sequential_Dialog();
    kit::Kit_Init();
    kit::Window_Spec spec;
    spec.Title = "Tarnvale Program";
    kit::WindowOpen(spec);
  }
  void TearDown() override {
    kit::testing::Script_End();
    kit::Kit_Close();
    Window_Test::TearDown();
  }
};

TEST_F(Sequential_Dialog_Test, OkReadsTheFieldsAndBrowsePutsTheChosenNameWithoutItsExtension) {
  Write("start.pcr", Control_Head(0));
  std::string browsed;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Sequential_Dialog, 1002); });
  kt::Script_Step([this] { kt::Answer_File(dir_ + "start.pcr"); });
  kt::Script_Step([] {
    kt::Type_Into_Field(Sequential_Dialog, 1009, "series");
    kt::Type_Into_Field(Sequential_Dialog, 1011, ".xy");
    kt::Type_Into_Field(Sequential_Dialog, 1014, "3");
    kt::Type_Into_Field(Sequential_Dialog, 1015, "17");
    kt::Click_Check_Box(Sequential_Dialog, 1017);
    kt::Click_Check_Box(Sequential_Dialog, 1001);
  });
  kt::Script_Step([] { kt::Press_Button(Sequential_Dialog, kit::Id_OK); });
  Sequential_Options options;
  EXPECT_TRUE(Get_Sequential_Options(options));
  EXPECT_EQ(options.start_file, dir_ + "start");
  EXPECT_EQ(options.data_code, "series");
  EXPECT_EQ(options.extension, ".xy");
  EXPECT_EQ(options.first, 3);
  EXPECT_EQ(options.last, 17);
  const std::array<bool, 6> save = {false, true, false, false, false, true};
  EXPECT_EQ(options.save, save);
  EXPECT_FALSE(kt::Dialog_Visible(Sequential_Dialog));
}

TEST_F(Sequential_Dialog_Test, CancelGivesBlankOptionsAndNoSeries) {
  kt::Script_Begin();
  kt::Script_Step([] { kt::Type_Into_Field(Sequential_Dialog, 1009, "series"); });
  kt::Script_Step([] { kt::Press_Button(Sequential_Dialog, kit::Id_Cancel); });
  Sequential_Options options;
  EXPECT_FALSE(Get_Sequential_Options(options));
  EXPECT_EQ(options.data_code, "");
}

}  // namespace
}  // namespace tarnvale::window
