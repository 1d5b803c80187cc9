// Message boxes, questions and the Info Window over a recording front end, their listing
// copies, queued boxes, the console front end, and fatal errors that stop the program.
#include <gtest/gtest.h>

#include "../../common/temp_path.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "messages/message_boxes.h"
#include "messages/queued_boxes.h"
#include "system/units.h"

namespace qm = quellix::messages;
namespace qsys = quellix::system;

namespace {

// Checks message boxes, questions and the Info Window by what they send to their front end and
// what they copy to a listing unit. The fixture installs a front end that turns each call into a
// line of text, so tests compare whole sequences and a fatal stop is recorded without ending the
// process. The later tests use the console front end instead, with files as keyboard and screen,
// and a child process for the real stop. The front end, the Info Window state and the units are
// shared, so they are restored after use.
std::string Scratch(const std::string& name) {
  // Named by test, not by process: the death test's child process writes the parent's file.
  return quellix::testing_support::Unique_Temp_Path("quellix_message_" + name, "", false);
}

// Returns the lines without their newlines. A file that cannot be opened gives an empty vector,
// not an error.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every call the routines make on their front end, as text.
class Messages : public ::testing::Test {
 protected:
  std::vector<std::string> calls;
  // Read when a question is asked, not when the front end is installed, so a test can change it
  // between questions.
  int answer = qm::Answer_Yes;
  // Handed out and then raised, so the first window opened in a test is 40 and a second one is 41.
  int next_handle = 40;
  std::string listing;

  // The recording front end goes in before the window state is reset and the unit opened, so
  // nothing in the test reaches the console.
  void SetUp() override {
    qm::Message_Backend b;
    b.Show_Box = [this](qm::Box_Kind kind, std::string_view title, std::string_view text) {
      calls.push_back("box " + std::to_string(static_cast<int>(kind)) + " [" + std::string(title) + "] [" +
                      std::string(text) + "]");
    };
    b.Ask = [this](qm::Question_Icon icon, std::string_view title, std::string_view text) {
      calls.push_back("ask " + std::to_string(static_cast<int>(icon)) + " [" + std::string(title) + "] [" +
                      std::string(text) + "]");
      return answer;
    };
    b.Open_Info_Window = [this](int mode) {
      calls.push_back("open " + std::to_string(mode));
      return next_handle++;
    };
    b.Append_Info_Line = [this](int handle, std::string_view line) {
      calls.push_back("append " + std::to_string(handle) + " [" + std::string(line) + "]");
    };
    b.Close_Info_Window = [this](int handle) { calls.push_back("close " + std::to_string(handle)); };
    // Only records the stop and returns, which lets a test look at the listing and the calls after
    // a fatal error.
    b.Stop_Program = [this] { calls.push_back("stop"); };
    qm::Set_Message_Backend(b);
    qm::Close_Info_Window();
    listing = Scratch("listing.txt");
    qsys::Open_Options o;
    o.status = qsys::File_Status::Replace;
    ASSERT_EQ(qsys::Open_Unit(7, listing, o), 0);
  }
  // The callbacks hold a pointer to this fixture, so the console front end must replace them
  // before the fixture is destroyed. The window is closed first, while its own front end is still
  // in place.
  void TearDown() override {
    qsys::Close_Unit(7);
    qm::Close_Info_Window();
    qm::Set_Message_Backend(qm::Console_Backend());
  }
  // Closes the unit before reading so that buffered lines are in the file. Messages sent to unit 7
  // after this no longer reach the listing, so it comes after the last of them.
  std::vector<std::string> Listing() {
    qsys::Close_Unit(7);
    return Lines(listing);
  }
};

}  // namespace

// Trailing blanks are cut in both the box and the listing. The first warning names no unit, so the
// boxes show two warnings but the listing only one.
TEST_F(Messages, BoxesAndTheirListingCopies) {
  qm::Show_Info_Box("Done   ", 7);
  qm::Show_Warning_Box("Cell not reduced");
  qm::Show_Warning_Box("Cell not reduced  ", 7);
  // The routine name goes to the listing alone; the recorded box carries just the message. With
  // false as the last argument, no stop is recorded.
  qm::Show_Error_Box("Zero norm", 7, "Calc_Orbital", false);
  qm::Show_Error_Box("Bad scale", 7);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "box 0 [Information Message] [Done]", "box 1 [Warning Message] [Cell not reduced]",
                       "box 1 [Warning Message] [Cell not reduced]", "box 2 [Error Message] [Zero norm]",
                       "box 2 [Error Message] [Bad scale]"}));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"  ", "  Done", "  ",                                 //
                                                 " ****", " **** WARNING: Cell not reduced", " ****",  //
                                                 " ****", " **** ERROR: Zero norm", " ****", "  ",     //
                                                 " **** Subroutine: Calc_Orbital",                     //
                                                 " ****", " **** ERROR: Bad scale", " ****", "  "}));
}

// Queued boxes come out in their order and kind, and the queue is empty after; a box queued
// while one is shown waits for the next showing.
TEST_F(Messages, QueuedBoxesAreShownInTheirOrder) {
  // The leading flag picks the kind: true gives an error box, false an information box.
  std::vector<qm::Queued_Box> queue = {{true, "Codefil is not defined"}, {false, "File saved  "}, {true, "Bad cell"}};
  qm::Message_Backend b = qm::Current_Message_Backend();
  // A copy of the recording callback, taken before the wrapper replaces it, so that the wrapper
  // can still record each box.
  const auto show = b.Show_Box;
  b.Show_Box = [&](qm::Box_Kind kind, std::string_view title, std::string_view text) {
    show(kind, title, text);
    // Grows the queue while it is being shown. The text matches although it was queued with
    // trailing blanks, because boxes receive it trimmed.
    if (text == "File saved") queue.push_back({false, "queued while shown"});
  };
  qm::Set_Message_Backend(b);
  qm::Show_Queued_Boxes(queue);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"box 2 [Error Message] [Codefil is not defined]",
                                      "box 0 [Information Message] [File saved]", "box 2 [Error Message] [Bad cell]"}));
  // The late box is neither shown in the first pass nor lost: it alone remains for the second
  // call.
  EXPECT_EQ(queue, (std::vector<qm::Queued_Box>{{false, "queued while shown"}}));
  qm::Show_Queued_Boxes(queue);
  EXPECT_EQ(calls.back(), "box 0 [Information Message] [queued while shown]");
  EXPECT_TRUE(queue.empty());
}

// The box comes first and the stop last. The listing gains a blank line and the closing notice,
// which an error that is not fatal does not write.
TEST_F(Messages, FatalErrorsStop) {
  qm::Show_Error_Box("Zero norm of an orbital, nothing is calculated", 7, "Orbital", true);
  EXPECT_EQ(calls.back(), "stop");
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{" ****", " **** ERROR: Zero norm of an orbital, nothing is calculated", " ****",
                                      "  ", " **** Subroutine: Orbital", "", " **** The Program Will Stop Here."}));
  // Without a unit a fatal error stops as well, after the box.
  calls.clear();
  qm::Show_Error_Box("Integer identifying scale factor larger than 6", std::nullopt, std::nullopt, true);
  EXPECT_EQ(calls, (std::vector<std::string>{"box 2 [Error Message] [Integer identifying scale factor larger than 6]",
                                             "stop"}));
  calls.clear();
  qm::Show_Error_Box("not fatal");
  // With no further arguments an error box is not fatal: one call is recorded, and no stop
  // follows.
  EXPECT_EQ(calls.size(), 1u);
}

// Titles are kept in a fixed width of 80 characters: a missing one is stored as 80 blanks and
// reaches the front end as an empty text, and one of 100 characters is cut to 80.
TEST_F(Messages, Questions) {
  answer = qm::Answer_No;
  EXPECT_EQ(qm::Ask_Yes_No("Re-load PCR File?"), qm::Answer_No);
  // The answer is also kept in shared state, where it can be read after the call has returned.
  EXPECT_EQ(qm::Last_Answer, qm::Answer_No);
  EXPECT_EQ(qm::Yes_No_Title, std::string(80, ' '));
  answer = qm::Answer_Yes;
  const std::string long_title(100, 'L');
  EXPECT_EQ(qm::Ask_Yes_No_Stop("Overwrite?  ", long_title), qm::Answer_Yes);
  EXPECT_EQ(qm::Yes_No_Stop_Title, std::string(80, 'L'));
  EXPECT_EQ(calls, (std::vector<std::string>{"ask 0 [] [Re-load PCR File?]",
                                             "ask 1 [" + std::string(80, 'L') + "] [Overwrite?]"}));
}

// The first append opens the window with its mode, and later appends reuse the handle. Only
// trailing blanks are cut, so the indentation survives.
TEST_F(Messages, InfoWindowLifecycle) {
  qm::Close_Info_Window();  // nothing open: only the state is reset
  // The value -1 stands for no open window.
  EXPECT_EQ(qm::Info_Window_Handle, -1);
  qm::Append_Info_Window("  Final parameters and Standard Deviations   ", 1);
  qm::Append_Info_Window(" Program finished OK!", 0);  // the mode of later appends is ignored
  EXPECT_TRUE(qm::Info_Window_Open);
  EXPECT_EQ(qm::Info_Window_Handle, 40);
  qm::Close_Info_Window();
  EXPECT_FALSE(qm::Info_Window_Open);
  EXPECT_EQ(qm::Info_Window_Handle, -1);
  qm::Append_Info_Window("fresh", 7);  // an unknown mode opens the default editor style
  EXPECT_EQ(calls,
            (std::vector<std::string>{"open 1", "append 40 [  Final parameters and Standard Deviations]",
                                      "append 40 [ Program finished OK!]", "close 40", "open 0", "append 41 [fresh]"}));
}

// Five questions meet four lines. "yes", an indented "n" and a capital "Y" are understood, while a
// blank line and the end of input both count as No, so missing input never agrees to anything.
TEST(ConsoleMessages, QuestionsReadStandardInputLines) {
  const std::string answers = Scratch("answers.txt"), screen = Scratch("screen.txt");
  std::ofstream(answers) << "yes\n  n\nY\n\n";
  qsys::Open_Options in, out;
  in.status = qsys::File_Status::Old;
  out.status = qsys::File_Status::Replace;
  ASSERT_EQ(qsys::Open_Unit(20, answers, in), 0);
  ASSERT_EQ(qsys::Open_Unit(21, screen, out), 0);
  // Questions are read from unit 20 and everything shown goes to unit 21.
  qm::Set_Message_Backend(qm::Console_Backend(20, 21));
  EXPECT_EQ(qm::Ask_Yes_No("Continue?", "Refinement"), qm::Answer_Yes);
  EXPECT_EQ(qm::Ask_Yes_No("Again?"), qm::Answer_No);
  EXPECT_EQ(qm::Ask_Yes_No_Stop("Delete?"), qm::Answer_Yes);
  EXPECT_EQ(qm::Ask_Yes_No("Blank line?"), qm::Answer_No);
  EXPECT_EQ(qm::Ask_Yes_No("End of input?"), qm::Answer_No);
  qm::Show_Warning_Box("Low counts");
  qm::Append_Info_Window("a line");
  qm::Close_Info_Window();
  // The front end that refers to units 20 and 21 is replaced before they are closed.
  qm::Set_Message_Backend(qm::Console_Backend());
  qsys::Close_Unit(20);
  qsys::Close_Unit(21);
  // A title is printed on its own line only when one is given. The Info Window line appears
  // without a prefix, unlike the warning.
  EXPECT_EQ(Lines(screen),
            (std::vector<std::string>{" Refinement", " Continue? (Yes/No)", " Again? (Yes/No)", " Delete? (Yes/No)",
                                      " Blank line? (Yes/No)", " End of input? (Yes/No)",
                                      " Warning Message: Low counts", "a line"}));
}

TEST(ConsoleMessagesDeathTest, FatalErrorEndsTheProgram) {
  // In this style the child starts the test program afresh and runs this test again up to the exit
  // statement, so both processes must arrive at the same listing path.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qm::Set_Message_Backend(qm::Console_Backend());
  const std::string listing = Scratch("fatal.txt");
  // The stop must end the child with status 0. Should the call return, abort ends it by a signal
  // and the expectation fails.
  EXPECT_EXIT(
      {
        qsys::Open_Options o;
        o.status = qsys::File_Status::Replace;
        qsys::Open_Unit(8, listing, o);
        qm::Show_Error_Box("stop now", 8, std::nullopt, true);
        std::abort();  // not reached
      },
      ::testing::ExitedWithCode(0), "");
  // Read in the parent, this shows that the last listing lines reach the file although the program
  // ends inside the call.
  const auto written = Lines(listing);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.back(), " **** The Program Will Stop Here.");
  // The stop must not depend on a listing: with no unit given, the program still ends with status
  // 0.
  EXPECT_EXIT(
      {
        qm::Show_Error_Box("stop without a listing", std::nullopt, std::nullopt, true);
        std::abort();
      },
      ::testing::ExitedWithCode(0), "");
}
