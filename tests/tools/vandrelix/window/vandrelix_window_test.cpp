// The magnetic-symmetry calculator's window driven by scripted kit events: Go! by BNS symbol, OG
// symbol and number and with a bad symbol, the results file, dialog 103 with Cancel; and the
// program as a process.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../../common/window_wait.h"
#include "../file_size_limit.h"
#include "dialogs.h"
#include "kit_types.h"
#include "testing.h"
#include "vandrelix_window.h"

namespace vandrelix::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Each test works in its own directory, because the results file is looked for under the plain
// name Trelvik.txt in the current one. The process number in the directory's name keeps test
// programs that run at the same time apart.
class Vandrelix_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // Kept before the directory changes below; TearDown has no other record of where the test
    // program started.
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("vandrelix_window_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
    ::setenv("TARNVALE", TARNVALE_SUITE_DIR, 1);
  }
  void TearDown() override {
    // gtest calls TearDown after a failed ASSERT as well, so a script cut short is ended here
    // before the next test begins its own.
    kt::Script_End();
    // The process leaves the directory before it is deleted; on Linux a deleted current directory
    // makes the next SetUp's current_path() throw.
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // The read takes an id but no dialog, so the main dialog is selected first, and it stays
  // selected afterwards.
  static std::string Field(int id) {
    kit::WDialogSelect(Main_Dialog);
    std::string text;
    kit::WDialogGetString(id, text);
    return text;
  }
  static int Integer(int id) {
    kit::WDialogSelect(Main_Dialog);
    int value = 0;
    kit::WDialogGetInteger(id, value);
    return value;
  }
  // Lines come back without their "\r", so one set of expected texts fits both line endings. A
  // file that cannot be opened gives an empty list.
  static std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  fs::path previous_, dir_;
};

// Each step reads what the previous step's button produced, then presses the next one. The values
// go into locals captured by reference and are compared once the main routine has returned.
TEST_F(Vandrelix_Window, ScriptedSession) {
  std::string bns, og, error_text, error_title, output_after_error, list_heading;
  int number_bns = 0, number_og = 0, number_plain = 0, multiplicity = 0, number_after_error = 0;
  bool picture = false;
  kt::Script_Begin();
  kt::Script_Step([] {
    kt::Click_Check_Box(Main_Dialog, 1027);
    kt::Type_Into_Field(Main_Dialog, 1001, "Ia'-3'd'");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([&] {
    number_bns = Integer(1011);
    og = Field(1021);
    multiplicity = Integer(1025);
    kt::Type_Into_Field(Main_Dialog, 1001, "P2'/m'");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([&] {
    number_og = Integer(1011);
    kt::Type_Into_Field(Main_Dialog, 1001, "62");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([&] {
    number_plain = Integer(1011);
    bns = Field(1017);
    kt::Press_Button(Main_Dialog, 1006);  // Symbol Operators, into the file too
  });
  kt::Script_Step([&] {
    kt::Type_Into_Field(Main_Dialog, 1001, "Qz9");
    kt::Press_Button(Main_Dialog, 1009);
  });
  // The bad symbol's message box takes a step of its own: its text and title are read before the
  // answer closes it.
  kt::Script_Step([&] {
    error_text = kt::Box_Text();
    error_title = kt::Box_Title();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    // Still 62, from the last good Go!: a refused symbol leaves the earlier answer in the fields.
    number_after_error = Integer(1011);
    output_after_error = Field(1036);
    picture = kt::Save_Screen_Picture(Main_Dialog, std::string(VANDRELIX_PICTURE_DIR) + "/vandrelix_main.png");
    kt::Press_Button(Main_Dialog, 1004);
  });
  kt::Script_Step([] {
    kt::Click_Check_Box(Selection_Dialog, 1039);  // Cubic
    kt::Press_Button(Selection_Dialog, 2);        // Cancel still lists
  });
  kt::Script_Step([&] {
    // Only the first 80 characters are kept, enough for the heading and short enough to print if
    // the check fails.
    list_heading = Field(1036).substr(0, 80);
    kt::Press_Button(Main_Dialog, 1055);
  });
  // Reached only if Exit did not stop the loop.
  kt::Script_Step([] { ADD_FAILURE() << "the loop went on after Exit"; });
  EXPECT_EQ(Magnetic_Calculator_Main(0, nullptr), 0);
  EXPECT_EQ(number_bns, 1651);
  EXPECT_EQ(multiplicity, 96);
  EXPECT_EQ(og, "Ia'-3'd'");
  EXPECT_EQ(number_og, 53);
  EXPECT_EQ(number_plain, 62);
  EXPECT_EQ(error_title, "Error Message");
  EXPECT_EQ(error_text, " => The BNS symbol: Qz9 is illegal!");
  EXPECT_EQ(number_after_error, 62);
  EXPECT_NE(output_after_error.find("Setting: a,b,c;0,0,0"), std::string::npos);
  EXPECT_TRUE(picture);
  EXPECT_NE(list_heading.find("for Crystal System: Cubic"), std::string::npos) << list_heading;
  // Trelvik.txt: the banner, then each Go! answer once; the list waits for a next Go!.
  const auto lines = Lines("Trelvik.txt");
  // Stops the test before the fixed indexes up to 4 are used on a shorter file.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "  ---------------------------------------------");
  EXPECT_EQ(lines[1], "        Output of the program Vandrelix");
  EXPECT_EQ(lines[3], "  ---------------------------------------------");
  EXPECT_EQ(lines[4], "");
  int settings = 0;
  for (const std::string& line : lines) settings += line.starts_with("Setting: ");
  // An exact count, so an answer written twice fails just as a lost one does.
  EXPECT_EQ(settings, 4);
  for (const std::string& line : lines) EXPECT_EQ(line.find("Crystal System: Cubic"), std::string::npos);
  int operator_listings = 0;
  for (const std::string& line : lines)
    operator_listings += line.find("Full List of Symmetry Operators") != std::string::npos;
  EXPECT_EQ(operator_listings, 1);
}

// Trelvik.txt created, then its disk full at a Go!: the error box, and check box 1027 cleared so
// that it no longer claims the answers are written; the next answers leave the file as it was.
TEST_F(Vandrelix_Window, ResultsFileThatCannotBeWrittenClearsTheCheckBox) {
  // Declared outside the steps because the limit set in the second step must last until the
  // fourth.
  std::unique_ptr<test_support::File_Size_Limit> full;
  std::string error_text, after;
  // -1 is neither state of the box, so a step that never ran cannot pass for a cleared or ticked
  // one.
  int ticked_before = -1, ticked_after = -1, ticked_later = -1;
  std::uintmax_t size_at_failure = 0;
  auto box = [] {
    kit::WDialogSelect(Main_Dialog);
    int ticked = 0;
    kit::WDialogGetCheckBox(1027, ticked);
    return ticked;
  };
  kt::Script_Begin();
  kt::Script_Step([] {
    kt::Click_Check_Box(Main_Dialog, 1027);
    kt::Type_Into_Field(Main_Dialog, 1001, "62");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([&] {
    ticked_before = box();
    size_at_failure = fs::file_size(dir_ / "Trelvik.txt");
    // The limit equals the present size, so the next Go! cannot add even one byte.
    full = std::make_unique<test_support::File_Size_Limit>(size_at_failure);
    kt::Type_Into_Field(Main_Dialog, 1001, "1651");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([&] {
    error_text = kt::Box_Text();
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] {
    // The limit goes before the third Go!, so the unchanged size checked at the end comes from the
    // cleared box and not from a file that is still full.
    full.reset();
    ticked_after = box();
    kt::Type_Into_Field(Main_Dialog, 1001, "2");
    kt::Press_Button(Main_Dialog, 1009);
  });
  kt::Script_Step([&] {
    ticked_later = box();
    after = Field(1036);
    kt::Press_Button(Main_Dialog, 1055);
  });
  EXPECT_EQ(Magnetic_Calculator_Main(0, nullptr), 0);
  // Does nothing after a complete script; if the script stopped early, it drops the limit before
  // the checks.
  full.reset();
  EXPECT_EQ(ticked_before, 1);
  EXPECT_EQ(error_text, "The results file Trelvik.txt cannot be written");
  EXPECT_EQ(ticked_after, 0);
  EXPECT_EQ(ticked_later, 0);
  // The window goes on showing answers after the file has been given up.
  EXPECT_NE(after.find("Setting: a,b,c;0,0,0"), std::string::npos);
  EXPECT_EQ(fs::file_size(dir_ / "Trelvik.txt"), size_at_failure);
}

TEST_F(Vandrelix_Window, RunsAsAProcess) {
  const std::string suppressions = (dir_ / "leaks.supp").string();
  std::ofstream(suppressions) << "leak:libfontconfig.so\n";
  // Fetched before the fork, so that parent and child use the same path.
  const std::string screen_map = quellix::testing_support::Screen_Map_Path();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("TARNVALE_KIT_SCREEN_MAP", screen_map.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    execl(VANDRELIX_EXE, VANDRELIX_EXE, static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the child without running this test's TearDown,
    // which would delete the directory the parent still uses.
    _exit(127);
  }
  quellix::testing_support::Shown_Then_Ended(screen_map, pid, "the calculator");
}

}  // namespace
}  // namespace vandrelix::window
