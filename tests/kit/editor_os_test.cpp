// Editor windows on files (and the modal form that drops events until closed), the help viewer,
// started programs (from an argument vector, waited with the windows repainting, with a
// time-out), and the operating-system queries and file operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/temp_path.h"
#include "editor.h"
#include "kit_fixture.h"
#include "os_calls.h"

namespace {

using namespace kit;
namespace kt = kit::testing;
namespace fs = std::filesystem;

// Reads in binary mode so that tests comparing line ends see the bytes as written. A file that
// cannot be opened gives an empty string, so a missing file shows up as a failed comparison.
std::string Read_All(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives each test an open main window and a scratch directory of its own, removed with all its
// contents afterwards.
class Editor_Os : public kit_test::Kit_Test {
 protected:
  void SetUp() override {
    Kit_Test::SetUp();
    Open_Main();
    // Kept because a test may change into the scratch directory; the working directory belongs to
    // the whole process and would carry over into later tests.
    start_ = fs::current_path();
    dir_ = fs::path(quellix::testing_support::Unique_Temp_Path("kit_os", ""));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Leaves the scratch directory before it is deleted, so that the process is not left in a
    // directory that no longer exists.
    fs::current_path(start_);
    fs::remove_all(dir_);
    Kit_Test::TearDown();
  }
  fs::path start_, dir_;
};

TEST_F(Editor_Os, EditorShowsAFileTakesInsertionsAndSavesItBack) {
  const fs::path file = dir_ / "run.pcr";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the editor reads it. Binary mode keeps the CR LF pairs as given.
  std::ofstream(file, std::ios::binary) << "COMM Silicon\r\n! Files\r\n";
  int child = 0;
  WindowOpenChild(child, {.Title = "Edition of file: run.pcr"});
  WEditFile(file.string(), 0, 4);
  EXPECT_EQ(Editor_Text(), "COMM Silicon\n! Files\n");
  // The length counts each CR LF as one character: 12 + 1 for the first line and 7 + 1 for the
  // second make 21, though the file holds 23 bytes.
  EXPECT_EQ(Editor_Info(2), 21);
  WEditPutTextPart("!Header\r\n", 1);
  // Positions count from 1, so length + 1 appends. The first insertion added 8 characters, making
  // the length 29 and this position 30. The count of 5 covers END with its CR LF and cuts off the
  // rest.
  WEditPutTextPart("END\r\nignored", Editor_Info(2) + 1, 5);
  EXPECT_EQ(Editor_Text(), "!Header\nCOMM Silicon\n! Files\nEND\n");
  Editor_Save();
  // The save writes the editor's bare newlines; the CR LF ends of the file first read are not
  // restored.
  EXPECT_EQ(Read_All(file), "!Header\nCOMM Silicon\n! Files\nEND\n");
  // A view-only editor on a missing file stays empty.
  WEditFile((dir_ / "none.out").string(), Edit_View_Only);
  EXPECT_EQ(Editor_Text(), "");
  WindowCloseChild(child);
}

TEST_F(Editor_Os, ModalEditorDropsEventsUntilItsWindowIsClosed) {
  const fs::path file = dir_ / "notes.txt";
  std::ofstream(file) << "text\n";
  int child = 0;
  WindowOpenChild(child, {.Title = "Tarnvale Suite Editor"});
  kt::Script_Begin();
  // The steps are queued beforehand because the modal call below does not return until the window
  // is closed. The menu choice comes first, so it falls within the wait.
  kt::Script_Step([] { kt::Choose_Menu(0, 40010); });
  kt::Script_Step([child] { kt::Close_Window(child); });
  const int errors = kt::Error_Count();
  WEditFile(file.string(), Edit_Modal);
  EXPECT_FALSE(kt::Window_Exists(child));
  // The program closes the editor's window as it would if the user had not: nothing to do, no error.
  WindowCloseChild(child);
  EXPECT_EQ(kt::Error_Count(), errors) << kt::Last_Error_Text();
  // Starts at -1 so that the final 0, meaning no event waiting, must have come from the poll.
  // Expose and resize events are skipped, since they may follow the closing of a window.
  int kind = -1;
  Win_Message m;
  Event_Poll(kind, m);
  while (kind == Expose || kind == Resize) Event_Poll(kind, m);
  EXPECT_EQ(kind, 0) << "the menu choice made meanwhile was dropped";
}

// The modal editor keeps its window as shown (hidden and shown again, a close from the window
// manager in between was lost), and the other windows take no press meanwhile.
TEST_F(Editor_Os, ModalEditorStaysShownAndHoldsTheOtherWindows) {
  const fs::path file = dir_ / "result.out";
  std::ofstream(file) << "result\n";
  int child = 0;
  WindowOpenChild(child, {.Title = "Result Viewer"});
  kt::Watch_Window(child);
  kt::Watch_Window(0);
  bool shown = false;
  // The -1 values make the checks below fail if the second step never runs.
  int hides_while_open = -1, presses = -1;
  kt::Script_Begin();
  kt::Script_Step([&] {
    shown = kt::Window_Visible(child);
    kt::Mouse_Press(0, 20, 20, 1);
    kt::Mouse_Release(0, 20, 20, 1);
  });
  // The counts are taken in a step after the press and before the close, so that hiding caused by
  // the close itself cannot be counted.
  kt::Script_Step([&] {
    hides_while_open = kt::Watched_Hides(child);
    presses = kt::Watched_Presses(0);
    kt::Close_Window(child);
  });
  WEditFile(file.string(), Edit_Modal | Edit_View_Only);
  kt::Script_End();
  EXPECT_TRUE(shown);
  EXPECT_EQ(hides_while_open, 0) << "the editor's window was hidden while it waited";
  EXPECT_EQ(presses, 0) << "a press reached the main window";
  EXPECT_FALSE(kt::Window_Exists(child));
}

TEST_F(Editor_Os, ViewTextFileShowsTheFileInATitledChildUntilItIsClosed) {
  const fs::path file = dir_ / "result.sum";
  std::ofstream(file) << "R-factors\n";
  int child = 0;
  std::string title, text;
  kt::Script_Begin();
  kt::Script_Step([&] {
    // The viewer call does not hand back its window's number, so the step takes it from the
    // current window while the viewer is open.
    child = Window_Current();
    title = kt::Window_Title_Of(child);
    text = Editor_Text();
    kt::Close_Window(child);
  });
  const int errors = kt::Error_Count();
  View_Text_File(file.string(), "Sorbane Text Editor");
  kt::Script_End();
  EXPECT_EQ(kt::Error_Count(), errors) << kt::Last_Error_Text();
  EXPECT_NE(child, 0);
  EXPECT_EQ(title, "Sorbane Text Editor");
  EXPECT_EQ(text, "R-factors\n");
  EXPECT_FALSE(kt::Window_Exists(child));
  EXPECT_EQ(Window_Current(), 0);
}

// Windows of a started program are seen only with a display that is not Qt's offscreen one.
TEST_F(Editor_Os, DisplayIsVisibleByTheEnvironment) {
  struct Case {
    const char* display;   // nullptr: unset
    const char* platform;  // nullptr: unset
    bool visible;
  };
  // An empty DISPLAY counts like an unset one, and the offscreen platform gives false even when a
  // display is named.
  const Case cases[] = {
      {nullptr, nullptr, false}, {"", nullptr, false},       {":0", nullptr, true},
      {":0", "xcb", true},       {":0", "offscreen", false},
  };
  const char* display = std::getenv("DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  // The values are copied because setenv and unsetenv may invalidate what getenv returned.
  // Afterwards the two pointers serve only to tell whether a variable was set at all.
  const std::string saved_display = display ? display : "", saved_platform = platform ? platform : "";
  auto put = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  };
  for (const Case& c : cases) {
    put("DISPLAY", c.display);
    put("QT_QPA_PLATFORM", c.platform);
    EXPECT_EQ(Display_Is_Visible(), c.visible)
        << (c.display ? c.display : "(unset)") << " " << (c.platform ? c.platform : "(unset)");
  }
  put("DISPLAY", display ? saved_display.c_str() : nullptr);
  put("QT_QPA_PLATFORM", platform ? saved_platform.c_str() : nullptr);
}

TEST_F(Editor_Os, HelpViewerShowsAnHtmlPage) {
  const fs::path page = dir_ / "dialog_patterns.htm";
  std::ofstream(page) << "<html><head><title>Patterns</title></head><body><h1>Patterns dialog</h1>"
                         "<p id=\"files\">Each pattern has its data file.</p></body></html>";
  EXPECT_EQ(kt::Help_Text(), "");
  WHelpFile(page.string());
  EXPECT_NE(kt::Help_Text().find("Each pattern has its data file."), std::string::npos);
  WHelpFile(page.string(), "files");
  EXPECT_NE(kt::Help_Text().find("Patterns dialog"), std::string::npos);
}

TEST_F(Editor_Os, CommandLinesSplitIntoWordsNotThroughAShell) {
  struct Case {
    std::string Line;
    std::vector<std::string> Words;
  };
  // Double quotes group blanks into one word and are dropped, an empty pair gives an empty word,
  // and backslashes stay as they are. Shell characters are plain text, so "a;rm" remains a single
  // word.
  for (const Case& c : std::vector<Case>{
           {"morvo run.pcr", {"morvo", "run.pcr"}},
           {"  tool   \"my data.dat\"  -x ", {"tool", "my data.dat", "-x"}},
           {"echo a;rm -rf x $(id) `id` |cat", {"echo", "a;rm", "-rf", "x", "$(id)", "`id`", "|cat"}},
           {"\"C:\\Program Files\\Tool\\tool.exe\" \"\"", {"C:\\Program Files\\Tool\\tool.exe", ""}},
       })
    EXPECT_EQ(Split_Command_Line(c.Line), c.Words) << c.Line;
}

TEST_F(Editor_Os, WaitedProgramWritesItsFileAndTheWindowsKeepPainting) {
  const fs::path input = dir_ / "my data.txt";
  const fs::path output = dir_ / "sorted out.txt";
  std::ofstream(input) << "pear\napple\n$(touch injected)\n";
  // Repaint requests keep coming while the program runs (as an expose would).
  kt::Start_Repaint_Ticker(0, 10);
  kt::Idle(30);
  const long before = kt::Paint_Count(0);
  // Both paths contain blanks and need the quotes to stay single arguments.
  const int rc =
      IOsCommand("sort -o \"" + output.string() + "\" \"" + input.string() + "\"", Process_Wait | Process_Hidden);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(Read_All(output), "$(touch injected)\napple\npear\n");
  EXPECT_FALSE(fs::exists(dir_ / "injected"));
  const long after_sort = kt::Paint_Count(0);
  EXPECT_EQ(IOsCommand(std::vector<std::string>{"sleep", "0.3"}, Process_Wait), 0);
  const long after_sleep = kt::Paint_Count(0);
  // The repaint count is required for the sleep, which lasts a known time; the sort may end before
  // any repaint, so its count need only not fall.
  EXPECT_GE(after_sleep - after_sort, 5) << "painted while waiting";
  EXPECT_GE(after_sort, before);
  // The exit code of a failing program, a time-out, and a program that does not exist.
  EXPECT_EQ(IOsCommand(std::vector<std::string>{"sort", (dir_ / "missing").string()}, Process_Wait), 2);
  // The exit code of the last waited program can be queried later; sort ends with 2 when it cannot
  // open its input.
  EXPECT_EQ(Os_Exit_Code(), 2);
  // A time-out gives -1, the same result as a program that cannot be started or an empty command
  // line.
  EXPECT_EQ(IOsCommand(std::vector<std::string>{"sleep", "5"}, Process_Wait, 200), -1);
  EXPECT_EQ(IOsCommand("no_such_program_here", Process_Wait), -1);
  EXPECT_EQ(IOsCommand("", 0), -1);
  kt::Stop_Repaint_Ticker();
}

TEST_F(Editor_Os, ProgramStartedWithoutWaitingRunsBeside) {
  const fs::path flag = dir_ / "started flag";
  // Without waiting, 0 tells only that the program was started, so the loop below idles until its
  // file appears, for at most 200 rounds.
  EXPECT_EQ(IOsCommand("touch \"" + flag.string() + "\"", 0), 0);
  for (int k = 0; k < 200 && !fs::exists(flag); ++k) kt::Idle(10);
  EXPECT_TRUE(fs::exists(flag));
}

TEST_F(Editor_Os, DirectoriesFilesAndSystemQueries) {
  // The relative names used further down depend on this change of directory.
  IOsDirChange(dir_.string());
  std::string here;
  IOsDirName(here);
  EXPECT_EQ(fs::path(here), dir_);
  IOsDirChange("   ");
  IOsDirChange((dir_ / "missing").string());
  IOsDirName(here);
  EXPECT_EQ(fs::path(here), dir_) << "a blank or bad name leaves the directory";
  IOsDirMake("tvs\\settings");  // Windows separators mapped
  EXPECT_TRUE(Directory_Exists("tvs/settings"));
  IOsDirMake("tvs/settings");
  // Each file contains its own name, which lets the copy checks tell whose contents arrived:
  // "b.pcr" also gives the size of 5.
  for (const char* name : {"b.pcr", "a.pcr", "c.PCR", "a.dat"}) std::ofstream(dir_ / name) << name;
  int count = 0;
  IOsDirCount(".", "*.pcr", count);
  // The pattern ignores case, so c.PCR is counted too.
  EXPECT_EQ(count, 3);
  std::vector<std::string> names;
  // On entry the number is the most names wanted, on return the number given. Three files match,
  // and the first two in sorted order come back.
  int n = 2;
  IOsDirInfo(dir_.string(), "*.pcr", names, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(names, (std::vector<std::string>{"a.pcr", "b.pcr"}));
  // A limit of 0 does not mean no names: the matching file is still returned, and it replaces the
  // earlier list.
  n = 0;
  IOsDirInfo(dir_.string(), "?.dat", names, n);
  EXPECT_EQ(names, (std::vector<std::string>{"a.dat"}));
  IOsCopyFile("a.pcr", "a_init_save.pcr");
  IOsCopyFile("b.pcr", "a_init_save.pcr");  // overwritten
  EXPECT_EQ(Read_All(dir_ / "a_init_save.pcr"), "b.pcr");
  File_Stamp stamp;
  ASSERT_TRUE(File_Info("a_init_save.pcr", stamp));
  EXPECT_EQ(stamp.Size, 5);
  int day, month, year;
  Date_Today(day, month, year);
  EXPECT_EQ(stamp.Year, year);
  // Today and the time of day in local time, as the C library has them.
  int hour, minute, second;
  Time_Of_Day(hour, minute, second);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(year, local.tm_year + 1900);
  EXPECT_EQ(month, local.tm_mon + 1);
  EXPECT_EQ(day, local.tm_mday);
  const int seconds = hour * 3600 + minute * 60 + second;
  const int expected = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // The remainder allows for midnight passing between the two readings: 86399 against 0 differs by
  // 86399, which leaves 1. Ordinary differences of up to 2 seconds are unchanged by it.
  EXPECT_LE(std::abs(seconds - expected) % 86398, 2);
  EXPECT_FALSE(File_Info("none.pcr", stamp));
  IOsDeleteFile("a_init_save.pcr");
  IOsDeleteFile("a_init_save.pcr");  // a missing file is ignored
  EXPECT_FALSE(fs::exists(dir_ / "a_init_save.pcr"));

  setenv("TARNVALE_KIT_TEST", "/opt/tarnvale", 1);
  std::string value = "old";
  IOsVariable("TARNVALE_KIT_TEST", value);
  EXPECT_EQ(value, "/opt/tarnvale");
  // An unset variable empties the string instead of leaving its previous value.
  IOsVariable("TARNVALE_KIT_UNSET_NAME", value);
  EXPECT_EQ(value, "");
  EXPECT_EQ(Os_Info(Os_Family), Os_Linux);
  EXPECT_NE(Os_Info(Os_Kind), Os_Windows);
  EXPECT_EQ(Os_Separator(), "/");
  std::string text;
  IntegerToString(42, text, "(I5)");
  EXPECT_EQ(text, "   42");
  float r = 0;
  int error = -1;
  IStringToReal(" 2.5 ", r, &error);
  EXPECT_EQ(error, 0);
  EXPECT_FLOAT_EQ(r, 2.5f);
  IStringToReal("x", r, &error);
  EXPECT_EQ(error, 1);
}

TEST_F(Editor_Os, NumberConversionsReportFailuresInTheKitErrorState) {
  // Texts read as integers, as directory listings of numbered files are.
  struct Int_Case {
    const char* Text;
    int Error;
    int Value;  // the value after the call, starting from -7
  };
  // Leading zeros do not mean octal, and 99999999999 fails because it exceeds a 32-bit integer. A
  // failed read leaves the -7.
  for (const Int_Case& c : {Int_Case{"012345", 0, 12345}, Int_Case{" -42 ", 0, -42}, Int_Case{"12.5", 1, -7},
                            Int_Case{"123456.dat", 1, -7}, Int_Case{"", 1, -7}, Int_Case{"99999999999", 1, -7}}) {
    // Clears any earlier error, so that the query after the conversion reports this call alone.
    Field_Error();
    int value = -7, error = -1;
    String_To_Integer(c.Text, value, &error);
    EXPECT_EQ(error, c.Error) << c.Text;
    EXPECT_EQ(value, c.Value) << c.Text;
    EXPECT_EQ(Field_Error() != 0, c.Error != 0) << c.Text;
  }
  Field_Error();
  float r = 3;
  // With no error argument, the failure can be learned only from the field-error query.
  IStringToReal("1.0.0", r, nullptr);
  EXPECT_EQ(Field_Error(), 1);
  EXPECT_FLOAT_EQ(r, 3);
  EXPECT_EQ(Field_Error(), 0);  // the query cleared it

  // The next number of a text, word after word.
  const std::string record = "  1.5406, 1.5444   Cu  ";
  // The position counts from 1. The first number fills characters 3 to 8, so 9 is the comma, which
  // the next call skips.
  int at = 1, error = -1;
  float value = 0;
  Next_Real(record, at, value, &error);
  EXPECT_EQ(error, 0);
  EXPECT_FLOAT_EQ(value, 1.5406f);
  EXPECT_EQ(at, 9);
  Next_Real(record, at, value, &error);
  EXPECT_EQ(error, 0);
  EXPECT_FLOAT_EQ(value, 1.5444f);
  Field_Error();
  Next_Real(record, at, value, &error);  // "Cu" is no number
  EXPECT_EQ(error, 1);
  EXPECT_FLOAT_EQ(value, 1.5444f);
  EXPECT_EQ(Field_Error(), 1);
  // The record has 23 characters, so this starts at 24, just past the end.
  int past = static_cast<int>(record.size()) + 1;
  Next_Real(record, past, value, &error);  // nothing left
  EXPECT_EQ(error, 1);
}

TEST_F(Editor_Os, CommandLineArgumentsOfTheProgram) {
  char a0[] = "vistrell", a1[] = "my file.prf", a2[] = "1024";
  char* argv[] = {a0, a1, a2, nullptr};
  Kit_Init("", 3, argv);
  // The program's own name is not counted, so three entries give 2, and argument 1 is the first
  // after the name.
  EXPECT_EQ(Os_Info(Os_Argument_Count), 2);
  EXPECT_EQ(Command_Argument(1), "my file.prf");
  EXPECT_EQ(Command_Argument(2), "1024");
  EXPECT_EQ(Command_Argument(3), "");
}

}  // namespace
