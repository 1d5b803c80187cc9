// "Open KVR Instrument + Numors" driven by scripted user actions on dialog 182: the folder
// browsed pre-fills the range from its listing and the numors load as profiles; the retrieval
// program's instruction file written beside them or alone; a compressed range; an inverted
// range and Cancel keeping the loaded profiles. The dialog's picture is kept in the build folder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs.h"
#include "numor_range_dialog.h"
#include "events.h"
#include "plotter_fixture.h"
#include "root_handler.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

const fs::path Numors = fs::path(TARNVALE_TEST_DATA) / "instrument";

// Each test starts with a running plotter, an empty output folder and a folder of three numbered
// files. A test queues its user actions as script steps before the call that opens the dialog,
// since the dialog is worked through inside that call; texts_ then holds the message boxes in the
// order they appeared.
class Numor_Range_Dialog_Test : public plotter_test::Plotter_Test {
 protected:
  void SetUp() override {
    Plotter_Test::SetUp();
    Start({});
    State().Dir_Separator = "/";
    data_ = home_ / "data" / "KB7";
    out_ = home_ / "out";
    work_ = home_ / "work";
    for (const fs::path& d : {data_, out_, work_}) fs::create_directories(d);
    // The two plain numors are copies of one file, so their profiles must come out with equal y
    // values. The third exists only in compressed form, and notes.txt has no number for a name and
    // must not affect the range that browsing fills in.
    fs::copy_file(Numors / "numors" / "kb7_layout2_102577", data_ / "102577");
    fs::copy_file(Numors / "numors" / "kb7_layout2_102577", data_ / "102578");
    fs::copy_file(Numors / "kb7_102577.Z", data_ / "102579.Z");
    std::ofstream(data_ / "notes.txt") << "not a numor\n";
    // An instruction file given no folder of its own lands in the current folder, so the tests
    // look for it in work_.
    fs::current_path(work_);
    texts_.clear();
  }
  // Queues one step, so it belongs between Script_Begin and Script_End. With no box open it
  // records nothing, which lets a test assert through an empty texts_ that no box appeared.
  void Answer_Box() {
    kt::Script_Step([this] {
      if (!kt::Box_Open()) return;
      texts_.push_back(kt::Box_Text());
      kt::Answer_Box(1);
    });
  }
  // Gives an empty string when the file cannot be opened, so a file that was not written shows up
  // as a failed comparison.
  static std::string First_Line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
  }
  fs::path data_, out_, work_;
  std::vector<std::string> texts_;
};

TEST_F(Numor_Range_Dialog_Test, BrowsedFolderFillsTheRangeAndTheNumorsLoad) {
  // -1 is none of the expected values, so a step that never ran cannot pass for a correct reading.
  int shown_first = -1, shown_last = -1;
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Save_Screen_Picture(Numor_Range_Dialog, (plotter_test::Build_Folder() / "vistrell_dialog_182.png").string());
    kt::Press_Button(Numor_Range_Dialog, 1660);
  });
  kt::Script_Step([this] { kt::Answer_File(data_.string()); });
  // Browsing a second time lists the folder again: one without numbered files shows 999999 and 0.
  int empty_first = -1, empty_last = -1;
  // The limits are read one step after the folder is answered, once the listing has filled them.
  // The getters name no dialog, hence the select before them.
  kt::Script_Step([&] {
    kit::WDialogSelect(Numor_Range_Dialog);
    kit::WDialogGetInteger(1661, shown_first);
    kit::WDialogGetInteger(1662, shown_last);
    kt::Press_Button(Numor_Range_Dialog, 1660);
  });
  kt::Script_Step([this] { kt::Answer_File(out_.string()); });
  kt::Script_Step([&] {
    kit::WDialogSelect(Numor_Range_Dialog);
    kit::WDialogGetInteger(1661, empty_first);
    kit::WDialogGetInteger(1662, empty_last);
    kt::Type_Into_Field(Numor_Range_Dialog, 1659, data_.string());
    kt::Type_Into_Field(Numor_Range_Dialog, 1661, "102577");
    // The range ends before the compressed numor, which is read as a plain file otherwise.
    kt::Type_Into_Field(Numor_Range_Dialog, 1662, "102578");
    // Box 1667 asks for the instruction file in addition to loading the numors, while box 1680 in
    // the later tests asks for the file alone. Field 1679 is the folder the file goes to.
    kt::Click_Check_Box(Numor_Range_Dialog, 1667);
    kt::Type_Into_Field(Numor_Range_Dialog, 1679, out_.string());
    kt::Press_Button(Numor_Range_Dialog, kit::Id_OK);
  });
  Answer_Box();
  Open_Instrument_Numors();
  kt::Script_End();
  EXPECT_EQ(shown_first, 102577);
  EXPECT_EQ(shown_last, 102579);
  EXPECT_EQ(empty_first, 999999);
  EXPECT_EQ(empty_last, 0);
  ASSERT_EQ(texts_.size(), 1u);
  // The last numor is right-aligned in eight columns after the first: 102578 follows two spaces
  // here, and the 9 of the range 5 to 9 in a later test follows seven.
  const std::string line = "-ins KB7 -dir \"" + data_.string() + "\" -num 102577  102578 -nor 10000.00 -fmt 1";
  // The box shows each carriage return as a line break.
  EXPECT_EQ(texts_[0], "Input File for Ombrel: ombrel.inp has been created \nThe directory to store data files is: \n" +
                           out_.string() + "\nThe written command line is: \n" + line);
  EXPECT_EQ(First_Line(out_ / "ombrel.inp"), line);
  ASSERT_EQ(State().nperfiles, 2);
  EXPECT_EQ(State().Prf_Profiles[1].file_name, (data_ / "102577").string());
  EXPECT_EQ(State().Prf_Profiles[2].file_name, (data_ / "102578").string());
  EXPECT_EQ(State().PAT[1].y, State().PAT[2].y);
  // Both numors were opened in turn, and entry 1 of the recent files is the last of them.
  EXPECT_EQ(State().Recent_Files[1], (data_ / "102578").string());
}

TEST_F(Numor_Range_Dialog_Test, CompressedRangeLoadsItsPlainCopy) {
  kt::Script_Begin([] {});
  kt::Script_Step([this] {
    kt::Type_Into_Field(Numor_Range_Dialog, 1659, data_.string());
    kt::Type_Into_Field(Numor_Range_Dialog, 1661, "102579");
    kt::Type_Into_Field(Numor_Range_Dialog, 1662, "102579");
    // The number is typed without its ending; button 1021 marks the range as compressed, and the
    // profile is then expected under the name 102579.Z.
    kt::Press_Button(Numor_Range_Dialog, 1021);
    kt::Press_Button(Numor_Range_Dialog, kit::Id_OK);
  });
  // No box is expected here. Should one open, this step records its text and answers it, and the
  // check of texts_ below reports it.
  Answer_Box();
  // Chosen from the File menu and handled by the main window as its message loop does.
  kt::Choose_Menu(0, 40211);
  // Polls until the queue gives kind 0. The handler takes no arguments, so the event is copied
  // into the plotter's state first; messages of windows other than the main one are taken off the
  // queue and dropped.
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Poll(kind, m);
    if (kind == 0) break;
    State().Event_Type = kind;
    State().Event_Message.Window_Id = m.Window_Id;
    State().Event_Message.Command_Value = m.Command_Value;
    State().Event_Window = m.Window_Id;
    if (m.Window_Id == 0) Ihand_WinRoot();
  }
  kt::Script_End();
  // The text after << is evaluated only if the expectation fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(texts_.empty()) << texts_.front();
  ASSERT_EQ(State().nperfiles, 1);
  EXPECT_EQ(State().Prf_Profiles[1].file_name, (data_ / "102579.Z").string());
  EXPECT_GT(State().PAT[1].n_points, 0);
  EXPECT_FALSE(fs::exists(work_ / "ombrel.inp"));
}

// The parts build on each other: the two profiles loaded first are what the inverted range and
// Cancel must leave in place.
TEST_F(Numor_Range_Dialog_Test, InstructionFileAloneInvertedRangeAndCancelLoadNothing) {
  // Two profiles loaded before.
  kt::Script_Begin([] {});
  kt::Script_Step([this] {
    kt::Type_Into_Field(Numor_Range_Dialog, 1659, data_.string());
    kt::Type_Into_Field(Numor_Range_Dialog, 1661, "102577");
    kt::Type_Into_Field(Numor_Range_Dialog, 1662, "102578");
    kt::Press_Button(Numor_Range_Dialog, kit::Id_OK);
  });
  Open_Instrument_Numors();
  kt::Script_End();
  ASSERT_EQ(State().nperfiles, 2);

  // "Save only the Ombrel file": KL7, blocks of 5, written in the current folder, nothing loaded.
  std::string instrument, directory;
  int first = 0, last = 0;
  // Both flags start opposite to the expected results, so the call has to set them itself.
  bool compressed = true, only_file = false;
  kt::Script_Begin([] {});
  kt::Script_Step([this] {
    // The folder typed next is still named KB7, so the KL7 expected below can come only from this
    // option.
    kt::Choose_Option(Numor_Range_Dialog, 1664, 2);
    kt::Type_Into_Field(Numor_Range_Dialog, 1659, data_.string());
    // No files 5 to 9 exist in the folder: writing the instruction file alone does not need the
    // numors to be there.
    kt::Type_Into_Field(Numor_Range_Dialog, 1661, "5");
    kt::Type_Into_Field(Numor_Range_Dialog, 1662, "9");
    kt::Click_Check_Box(Numor_Range_Dialog, 1680);
    kt::Type_Into_Field(Numor_Range_Dialog, 1670, "kl7.inp");
    // Button 1682 together with the 5 in field 1671 gives the "-add N 5" at the end of the command
    // line.
    kt::Press_Button(Numor_Range_Dialog, 1682);
    kt::Type_Into_Field(Numor_Range_Dialog, 1671, "5");
    kt::Press_Button(Numor_Range_Dialog, kit::Id_OK);
  });
  Answer_Box();
  Select_Instrument_Numors(instrument, directory, first, last, compressed, only_file);
  kt::Script_End();
  EXPECT_EQ(instrument, "KL7");
  EXPECT_EQ(directory, data_.string());
  EXPECT_EQ(first, 5);
  EXPECT_EQ(last, 9);
  EXPECT_FALSE(compressed);
  EXPECT_TRUE(only_file);
  EXPECT_EQ(First_Line(work_ / "kl7.inp"),
            "-ins KL7 -dir \"" + data_.string() + "\" -num 5       9 -nor 10000.00 -fmt 1 -add N 5");
  ASSERT_EQ(texts_.size(), 1u);
  // rfind with position 0 tests for a prefix. No output folder was typed, so the box goes straight
  // to the command line, without the lines on the directory that the first test expects.
  EXPECT_EQ(texts_[0].rfind("Input File for Ombrel: kl7.inp has been created \nThe written command line is: \n", 0),
            0u);

  // An inverted range: its box, and the loaded profiles stay.
  texts_.clear();
  kt::Script_Begin([] {});
  kt::Script_Step([this] {
    kt::Type_Into_Field(Numor_Range_Dialog, 1659, data_.string());
    kt::Type_Into_Field(Numor_Range_Dialog, 1661, "102578");
    kt::Type_Into_Field(Numor_Range_Dialog, 1662, "102577");
    kt::Press_Button(Numor_Range_Dialog, kit::Id_OK);
  });
  Answer_Box();
  Open_Instrument_Numors();
  kt::Script_End();
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_EQ(texts_[0], "No Numors for allocating are present!!!");
  EXPECT_EQ(State().nperfiles, 2);

  // Cancel: a blank instrument, the profiles stay.
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(Numor_Range_Dialog, kit::Id_Cancel); });
  Select_Instrument_Numors(instrument, directory, first, last, compressed, only_file);
  kt::Script_End();
  // The variables still hold KL7, 5, 9 and true from the earlier call, so these checks show that
  // Cancel overwrites them and does not merely leave them alone.
  EXPECT_EQ(instrument, "");
  EXPECT_EQ(first, 999999);
  EXPECT_EQ(last, 0);
  EXPECT_FALSE(only_file);
  EXPECT_EQ(State().nperfiles, 2);
}

// The typed output folder is never created, so the write fails. The error box must be the only
// one, with no message of success beside it, and it names the full path that was tried.
TEST_F(Numor_Range_Dialog_Test, UnwritableInstructionFolderGivesAnErrorBox) {
  kt::Script_Begin([] {});
  kt::Script_Step([this] {
    kt::Type_Into_Field(Numor_Range_Dialog, 1659, data_.string());
    kt::Type_Into_Field(Numor_Range_Dialog, 1661, "1");
    kt::Type_Into_Field(Numor_Range_Dialog, 1662, "2");
    kt::Click_Check_Box(Numor_Range_Dialog, 1680);
    kt::Type_Into_Field(Numor_Range_Dialog, 1679, (home_ / "missing").string());
    kt::Press_Button(Numor_Range_Dialog, kit::Id_OK);
  });
  Answer_Box();
  Open_Instrument_Numors();
  kt::Script_End();
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_EQ(texts_[0],
            "The input file for Ombrel could not be written: " + (home_ / "missing" / "ombrel.inp").string());
  EXPECT_EQ(State().nperfiles, 0);
}

}  // namespace
