// Message boxes and their exit buttons, the library's message interface on the kit (boxes,
// questions, the Info Window), and the file, directory and colour choosers with their flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "choosers.h"
#include "../common/temp_path.h"
#include "editor.h"
#include "kit_fixture.h"
#include "message_box.h"
#include "messages/message_boxes.h"

namespace {

using namespace kit;
namespace kt = kit::testing;
namespace fs = std::filesystem;
namespace qm = quellix::messages;

// Fixture for tests that need an open main window, which has the handle 0 in the checks below. The
// base class is set up first because the window is opened on top of it.
class Boxes : public kit_test::Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    Open_Main();
  }
};

TEST_F(Boxes, ExitButtonTellsWhichButtonClosedTheBox) {
  struct Case {
    int Buttons, Answer, Exit;
  };
  // The exit value is the position of the pressed button, counted from 1, whatever its caption: 2
  // is No in a Yes_No box and Cancel in an Ok_Cancel box.
  for (const Case& c :
       std::vector<Case>{{Ok_Only, 1, 1}, {Yes_No, 1, 1}, {Yes_No, 2, 2}, {Ok_Cancel, 2, 2}, {Yes_No_Cancel, 3, 3}}) {
    std::string text, title;
    // WMessageBox returns only after the box is closed, so the step that reads and answers it must
    // be queued before the call.
    kt::Script_Begin();
    kt::Script_Step([&] {
      text = kt::Box_Text();
      title = kt::Box_Title();
      kt::Answer_Box(c.Answer);
    });
    // The carriage return separates lines and is read back as a newline, and the blanks at the end
    // of the text are dropped.
    WMessageBox(c.Buttons, Question_Icon, 1, "Line one\rLine two   ", "Loading preferences file");
    EXPECT_EQ(Dialog_Info(Exit_Button), c.Exit);
    EXPECT_EQ(text, "Line one\nLine two");
    EXPECT_EQ(title, "Loading preferences file");
  }
  EXPECT_FALSE(kt::Box_Open());
}

TEST_F(Boxes, LibraryMessagesShowInKitBoxesAndTheInfoWindow) {
  qm::Set_Message_Backend(Window_Message_Backend());
  std::vector<std::string> titles, texts;
  kt::Script_Begin();
  // The step runs long after this lambda has returned, so the button is captured by value. The two
  // lists outlive the steps and are taken by reference.
  auto answer = [&](int button) {
    kt::Script_Step([&, button] {
      titles.push_back(kt::Box_Title());
      texts.push_back(kt::Box_Text());
      kt::Answer_Box(button);
    });
  };
  // The steps are used up in order, one for each box below. The fourth presses button 2, which
  // makes the re-load question return No; the others press button 1.
  answer(1);
  answer(1);
  answer(1);
  answer(2);
  answer(1);
  qm::Show_Info_Box("Program finished   ");
  qm::Show_Warning_Box("Zero norm of an orbital");
  qm::Show_Error_Box("Cannot open file", std::nullopt, "Read_File");
  EXPECT_EQ(qm::Ask_Yes_No("Re-load PCR File?"), qm::Answer_No);
  EXPECT_EQ(qm::Ask_Yes_No_Stop("Overwrite?", "Saving"), qm::Answer_Yes);
  EXPECT_EQ(titles,
            (std::vector<std::string>{"Information Message", "Warning Message", "Error Message", "", "Saving"}));
  EXPECT_EQ(texts[0], "Program finished");
  EXPECT_EQ(texts[3], "Re-load PCR File?");

  qm::Append_Info_Window("  Final parameters and Standard Deviations   ");
  qm::Append_Info_Window(" Program finished OK!");
  ASSERT_TRUE(qm::Info_Window_Open);
  // The handle is kept in a local so that the window can still be asked for after
  // Close_Info_Window.
  const int info = qm::Info_Window_Handle;
  EXPECT_EQ(kt::Window_Title_Of(info), "Info Window");
  EXPECT_EQ(Window_Current(), 0) << "the main window is current again";
  // Editor_Text reads the current window, and appending has made the main window current again, so
  // the Info Window must be selected first.
  Window_Select(info);
  EXPECT_EQ(Editor_Text(), "  Final parameters and Standard Deviations\n Program finished OK!\n");
  qm::Close_Info_Window();
  EXPECT_FALSE(kt::Window_Exists(info));
  // Appending after a close opens a new window that starts empty: none of the earlier lines may
  // come back. Its handle is read afresh, since the saved one belongs to the closed window.
  qm::Append_Info_Window("fresh");
  Window_Select(qm::Info_Window_Handle);
  EXPECT_EQ(Editor_Text(), "fresh\n");
  qm::Close_Info_Window();
  // The backend is shared by the whole process; without this, later tests would send their
  // messages to kit boxes.
  qm::Set_Message_Backend(qm::Console_Backend());
}

// The Info Window is a dialog-type window of the main window from its first show, and shown
// once: a kind given after the show hides the window and shows it again, and on X a window
// manager can lose that second map.
TEST_F(Boxes, InfoWindowOpensOnceAsADialogOfTheMainWindowBesideTheDialogs) {
  qm::Set_Message_Backend(Window_Message_Backend());
  WDialogLoad(107);
  // A modeless dialog lets this call return while the dialog stays on the screen, where the Info
  // Window has to find room beside it.
  WDialogShow(-1, -1, 0, Modeless);
  const std::array<int, 4> d = kt::Field_Screen_Rect(107, 0);
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    qm::Append_Info_Window("Final parameters", mode);
    const int info = qm::Info_Window_Handle;
    EXPECT_EQ(kt::Window_Shows(info), 1);
    EXPECT_TRUE(kt::Window_Owned_At_First_Show(info));
    EXPECT_TRUE(kt::Window_Visible(info));
    EXPECT_EQ(Window_Current(), 0);
    // Beside the dialog, not over it.
    const std::array<int, 4> r = kt::Window_Screen_Rect(info);
    // The rectangles are x, y, width and height. Two of them are apart when one lies wholly to the
    // side of, above or below the other, and touching edges count as apart: a dialog at x 50 with
    // width 100 leaves room from x 150 on.
    const bool apart = r[0] >= d[0] + d[2] || d[0] >= r[0] + r[2] || r[1] >= d[1] + d[3] || d[1] >= r[1] + r[3];
    EXPECT_TRUE(apart) << "the Info Window covers the dialog";
    qm::Close_Info_Window();
  }
  // A plain child window keeps its kind.
  int child = -1;
  // This is the counter-check: an ordinary child window must not report an owner, so the query
  // above does not simply hold for all windows.
  WindowOpenChild(child);
  EXPECT_EQ(kt::Window_Shows(child), 1);
  EXPECT_FALSE(kt::Window_Owned_At_First_Show(child));
  WindowCloseChild(child);
  WDialogUnload(107);
  qm::Set_Message_Backend(qm::Console_Backend());
}

// Gives each test a folder of its own with two data files and a subfolder whose name contains a
// blank.
class Choosers : public Boxes {
 protected:
  void SetUp() override {
    Boxes::SetUp();
    start_ = fs::current_path();
    dir_ = fs::path(quellix::testing_support::Unique_Temp_Path("kit_chooser", ""));
    fs::create_directories(dir_ / "sub dir");
    for (const char* name : {"a.dat", "b.dat", "sub dir/c.pcr"}) std::ofstream(dir_ / name) << "x\n";
  }
  void TearDown() override {
    // Choosers with Dir_Change may have moved the process into the temporary folder, so it leaves
    // before that folder is deleted.
    fs::current_path(start_);
    fs::remove_all(dir_);
    Boxes::TearDown();
  }
  fs::path start_, dir_;
};

TEST_F(Choosers, OpenChooserGivesThePathAndCanMoveTheWorkingDirectory) {
  const std::string chosen = (dir_ / "sub dir" / "c.pcr").string();
  std::string name = dir_.string() + "/";
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Answer_File(chosen); });
  WSelectFile("Control files|*.pcr|All files|*.*|", Must_Exist | Dir_Change, name, "Select PCR");
  EXPECT_EQ(Dialog_Info(Exit_Button), 1);
  EXPECT_EQ(name, chosen);
  EXPECT_EQ(fs::current_path(), dir_ / "sub dir");
  // Cancel leaves the name and the directory.
  kt::Script_Begin();
  // An empty answer stands for Cancel, which gives the exit value 2.
  kt::Script_Step([] { kt::Answer_File(""); });
  WSelectFile("Control files|*.pcr|", Must_Exist | Dir_Change, name, "Select PCR");
  EXPECT_EQ(Dialog_Info(Exit_Button), 2);
  EXPECT_EQ(name, chosen);
  // A file that does not exist is refused under Must_Exist.
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Answer_File((dir_ / "none.pcr").string()); });
  // The refusal appears in a message box of its own, so a second step has to answer it before
  // WSelectFile can return.
  kt::Script_Step([] { kt::Answer_Box(1); });
  WSelectFile("Control files|*.pcr|", Must_Exist, name, "Select PCR");
  EXPECT_EQ(Dialog_Info(Exit_Button), 2);
  EXPECT_EQ(name, chosen);
}

TEST_F(Choosers, SeveralFilesComeBackAsDirectoryAndNames) {
  std::string name;
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Answer_Files({(dir_ / "a.dat").string(), (dir_ / "b.dat").string()}); });
  WSelectFile("Input Data File |*.dat;*.xy|", Multiple_Files | Must_Exist, name, "Select data files to open");
  // The result is the folder followed by the bare names, separated by NUL characters. Each NUL is
  // built as a one-character string because one inside a literal would end the text there.
  EXPECT_EQ(name, dir_.string() + std::string(1, '\0') + "a.dat" + std::string(1, '\0') + "b.dat");
}

TEST_F(Choosers, SaveChooserAddsTheExtensionAndAsksBeforeOverwriting) {
  struct Case {
    std::string Answer;  // path typed
    int Flags;
    int Box_Answer;  // 0: no question expected
    int Exit;
    std::string Name;  // name after the call ("" keeps the initial)
  };
  const std::string a = (dir_ / "a.dat").string();
  // The typed `model` gains .w3d from the filter. For the existing a.dat, answering No to the
  // overwrite question counts as Cancel and keeps the initial name, while without
  // Prompt_On_Overwrite the name is accepted unasked.
  const std::vector<Case> cases = {
      {(dir_ / "model").string(), Save_Dialog | Append_Extension, 0, 1, (dir_ / "model.w3d").string()},
      {a, Save_Dialog | Prompt_On_Overwrite, 2, 2, "initial"},
      {a, Save_Dialog | Prompt_On_Overwrite, 1, 1, a},
      {a, Save_Dialog, 0, 1, a},
  };
  for (const Case& c : cases) {
    std::string name = "initial", title, filter;
    bool asked = false;
    kt::Script_Begin();
    kt::Script_Step([&] {
      title = kt::Chooser_Title();
      filter = kt::Chooser_Filter();
      kt::Answer_File(c.Answer);
    });
    // The second step is queued only where a question is due, so `asked` stays false in the other
    // cases.
    if (c.Box_Answer != 0)
      kt::Script_Step([&] {
        asked = kt::Box_Open();
        kt::Answer_Box(c.Box_Answer);
      });
    WSelectFile("3D model files|*.w3d|", c.Flags, name, "Save 3D model file");
    EXPECT_EQ(asked, c.Box_Answer != 0) << c.Answer;
    EXPECT_EQ(Dialog_Info(Exit_Button), c.Exit) << c.Answer;
    EXPECT_EQ(name, c.Name) << c.Answer;
    EXPECT_EQ(title, "Save 3D model file");
    EXPECT_EQ(filter, "3D model files (*.w3d)");
  }
  EXPECT_EQ(kt::Chooser_Title(), "");  // none open
}

TEST_F(Choosers, DirectoryAndColourChoosers) {
  std::string dir = dir_.string();
  kt::Script_Begin();
  kt::Script_Step([&] { kt::Answer_File((dir_ / "sub dir").string()); });
  WSelectDir(Dir_Change, dir, "Select Directory");
  EXPECT_EQ(Dialog_Info(Exit_Button), 1);
  EXPECT_EQ(dir, (dir_ / "sub dir").string());
  EXPECT_EQ(fs::current_path(), dir_ / "sub dir");

  int rgb = 255;
  kt::Script_Begin();
  // A colour is packed as red + 256 * green + 65536 * blue, so 192, 128 and 64 make 4227264.
  kt::Script_Step([] { kt::Answer_Colour(192 + 256 * 128 + 65536 * 64); });
  WSelectColour(rgb);
  EXPECT_EQ(Dialog_Info(Exit_Button), 1);
  EXPECT_EQ(rgb, 192 + 256 * 128 + 65536 * 64);
  int r = 1, g = 2, b = 3;
  kt::Script_Begin();
  // An answer of -1 cancels the chooser, and the three components must keep their values, whose
  // sum is 6.
  kt::Script_Step([] { kt::Answer_Colour(-1); });
  WSelectColour(r, g, b);
  EXPECT_EQ(Dialog_Info(Exit_Button), 2);
  EXPECT_EQ(r + g + b, 6);
}

}  // namespace
