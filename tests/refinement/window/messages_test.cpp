// The window forms of the run's messages: screen lines appended to the text pane, the
// "Error Message" and "Stop/Warning Box" boxes shown by the kit, the blank answer to the
// control-file reader's question; and the close box, which ends the program as Exit does.
#include "editor.h"
#include "base/screen_messages.h"
#include "testing.h"
#include "window/window_main.h"
#include "window/window_messages.h"
#include "window/window_state.h"
#include "window_fixture.h"
#include "windows.h"

namespace tarnvale::window {
namespace {

namespace kt = kit::testing;

class Window_Messages : public testing_support::Window_Test {
 protected:
  void SetUp() override {
    Window_Test::SetUp();
    Register_Window_Resources();
    kit::Kit_Init();
    Open_Main_Window();
    Install_Window_Forms();
  }
  void TearDown() override {
    kit::testing::Script_End();
    kit::Kit_Close();
    Window_Test::TearDown();
  }
};

TEST_F(Window_Messages, ScreenLinesFillTheTextPaneAndBoxesCarryTheirTitles) {
  Write_Screen_Message("first line");
  Write_Screen_Message("=> kept as written");
  Write_Screen_Message(" ");
  Write_Message_Value(" Cycles:", 12, 0.0f, 1);
  kit::Window_Select(Window_State.Text_Pane);
  EXPECT_EQ(kit::Editor_Text(), " => first line\n=> kept as written\n\n => Cycles:      12\n");

  std::string title, text, stop_title;
  kt::Script_Begin();
  kt::Script_Step([&] {
    title = kt::Box_Title();
    text = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    stop_title = kt::Box_Title();
    kt::Answer_Box(1);
  });
  Show_Error_Message_Box("! Error opening the x.pcr file !");
  Show_Stop_Warning(" => a warning only", 0);
  EXPECT_EQ(title, "Error Message");
  EXPECT_EQ(text, "! Error opening the x.pcr file !");
  EXPECT_EQ(stop_title, "Stop/Warning Box");

  std::string answer = "left over";
  Read_User_Answer(answer, 1, 512);
  EXPECT_EQ(answer, "");
}

class Close_Box : public testing_support::Window_Test {};

TEST_F(Close_Box, ClosingTheWindowSavesTheLastDirectoryAsExitDoes) {
  Write("k.pcr", testing_support::Control_Head(3));
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Close_Window(0); });
  EXPECT_EQ(Run_Program({"k"}), 1);
  EXPECT_EQ(Read(home_ + ".tarnvale_dir"), dir_ + "\nk\n");
}

}  // namespace
}  // namespace tarnvale::window
