// Screen-message forms, the run file catalogue's names, the dimensions file, the stop file,
// integer formats and random seeds.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "messages/message_boxes.h"
#include "random/random_deviates.h"
#include "reader_fixture.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "base/stop_file_and_clocks.h"
#include "strings/fixed_text.h"

namespace tarnvale {
namespace {

using testing_support::Work_Directory;

// Captures the lines that reach the screen.
struct Screen_Capture {
  std::vector<std::string> lines;
  Screen_Capture() {
    // The writer holds this object's address, so the capture has to outlive every message sent
    // while it is installed. Each line is copied into a string of its own, since a string_view
    // does not keep the caller's text alive.
    Set_Screen_Line_Writer([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~Screen_Capture() {
    // Puts in a plain writer to unit 6 instead of the one that was there before. A capture nested
    // inside another would therefore leave the outer one without further lines.
    Set_Screen_Line_Writer([](std::string_view line) { quellix::system::Write_Record(6, line); });
  }
};

TEST(ScreenMessages, PrefixAndBlanksInTheWindowAndInARedirectedFile) {
  struct Case {
    std::string text, window, file;
  };
  // The window drops leading blanks that the file keeps: "  two blanks" becomes " => two blanks"
  // on the screen, but the file gets the four-character prefix and then the text, three blanks in
  // all after the arrow. Text that already carries the mark gets no second one, trailing blanks go
  // in both, and blank text is an empty line on the screen and two blanks in the file.
  const std::vector<Case> cases = {
      {"", "", "  "},
      {"   ", "", "  "},
      {"=> already marked", "=> already marked", "=> already marked"},
      {" => indented mark  ", " => indented mark", " => indented mark"},
      {"x", " => x", " => x"},
      {"  two blanks", " => two blanks", " =>   two blanks"},
  };
  const std::string file = quellix::testing_support::Unique_Temp_Path("screen_form");
  for (const Case& c : cases) {
    Screen_Capture screen;
    Message_Unit = 6;
    Write_Screen_Message(c.text);
    ASSERT_EQ(screen.lines.size(), 1u);
    EXPECT_EQ(screen.lines[0], c.window) << "'" << c.text << "'";
    quellix::system::Open_Options options;
    // Replace empties the file for each case, so the first line read back below belongs to this
    // case and not to an earlier one.
    options.status = quellix::system::File_Status::Replace;
    ASSERT_EQ(quellix::system::Open_Unit(40, file, options), 0);
    Message_Unit = 40;
    Write_Screen_Message(c.text);
    // Message_Unit is shared by all messages. It returns to 6 before unit 40 closes, so that no
    // later message is sent to a closed unit.
    Message_Unit = 6;
    quellix::system::Close_Unit(40);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, c.file) << "'" << c.text << "'";
  }
  std::remove(file.c_str());
}

TEST(ScreenMessages, ValueLinesOfTheFourKinds) {
  // The fourth argument chooses the fields: 0 text alone, 1 the integer, 2 the real, 3 both joined
  // by "and". The integer takes 8 columns, so 13 stands behind six blanks and the nine digits of
  // 123456789 become eight asterisks. The real takes 12 columns. Kind 0 drops the tail, and a text
  // with its own mark gets blanks where the prefix would stand.
  Screen_Capture screen;
  Message_Unit = 6;
  Write_Message_Value(" Number of processed files: ", 13, 0.0f, 1);
  Write_Message_Value(" Value: ", 5, 0.5f, 3, "tail");
  Write_Message_Value(" Value: ", 5, 0.5f, 3);
  Write_Message_Value(" Only text ", 5, 0.5f, 0, "tail");
  Write_Message_Value(" => marked", 0, 1.0e-5f, 2);
  Write_Message_Value(" Big", 123456789, 0.0f, 1);
  ASSERT_EQ(screen.lines.size(), 6u);
  EXPECT_EQ(screen.lines[0], " => Number of processed files:      13");
  EXPECT_EQ(screen.lines[1], " => Value:       5 and   0.5000     tail");
  EXPECT_EQ(screen.lines[2], " => Value:       5 and   0.5000");
  EXPECT_EQ(screen.lines[3], " => Only text");
  EXPECT_EQ(screen.lines[4], "    => marked  0.1000E-04");
  EXPECT_EQ(screen.lines[5], " => Big********");
}

// Lines held back on one thread reach the screen only when written, as their calls would have
// written them and in their order, while another thread's lines go on reaching it.
TEST(ScreenMessages, HeldLinesAreWrittenLaterAsTheirCallsWouldWriteThem) {
  // The same five calls run once directly and once held, so the direct lines serve as the expected
  // result and no text has to be repeated here.
  auto write_all = [] {
    Write_Screen_Message("  two blanks");
    Write_Message_Value(" Value: ", 5, 0.5f, 3, "tail");
    Append_Edit_Line("edit line  ");
    Write_Message_Value(" => marked", 0, 1.0e-5f, 2);
    Write_Screen_Message("");
  };
  Screen_Capture screen;
  Message_Unit = 6;
  write_all();
  const std::vector<std::string> direct = screen.lines;
  ASSERT_EQ(direct.size(), 5u);
  screen.lines.clear();
  std::vector<Held_Screen_Message> held;
  // From here to the call with nullptr, this thread's messages collect in the vector, which must
  // stay alive for that time.
  Hold_Screen_Messages(&held);
  write_all();
  std::thread other([] { Write_Screen_Message("from another thread"); });
  // The join comes before screen.lines is read, so the two threads do not touch the vector at
  // once; this thread's own lines go to the held list meanwhile.
  other.join();
  Hold_Screen_Messages(nullptr);
  EXPECT_EQ(held.size(), 5u);
  ASSERT_EQ(screen.lines.size(), 1u);
  EXPECT_EQ(screen.lines[0], " => from another thread");
  screen.lines.clear();
  Write_Held_Screen_Messages(held);
  EXPECT_EQ(screen.lines, direct);
}

// The real of a value line is the field gfortran writes with G12.4 (reference table made by
// gfortran: tests/data/system/format_reference.txt).
TEST(ScreenMessages, TheRealFieldIsGfortransG12_4) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/system/format_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int compared = 0;
  Screen_Capture screen;
  Message_Unit = 6;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string item;
    while (std::getline(ss, item, '\t')) f.push_back(item);
    // Keeps the table's entries for reals written with G12.4. The record line of a skipped entry
    // is not consumed here: it comes round as the next line and has to fail this same test.
    if (f.size() < 6 || f[0] != "W" || f[1] != "(g12.4)" || f[2] != "r" || f[5] != "1") continue;
    std::string record;
    std::getline(in, record);
    // Strips the first and last character, which enclose the record, so that the blanks inside the
    // field count in the comparison.
    record = record.substr(1, record.size() - 2);
    const std::uint32_t bits = static_cast<std::uint32_t>(std::stoul(f[3], nullptr, 16));
    float value;
    // The table gives the real as the hexadecimal of its bits, and copying them avoids any
    // rounding by a decimal conversion: 3f000000 is exactly 0.5.
    std::memcpy(&value, &bits, 4);
    screen.lines.clear();
    // The tail "|" keeps the field's trailing blanks from being cut off with the end of the line.
    // A value such as 0.5 ends in four of them.
    Write_Message_Value(" v", 0, value, 2, "|");
    ASSERT_EQ(screen.lines.size(), 1u);
    // " =>", " v", the 12-column field, a blank and the tail.
    EXPECT_EQ(screen.lines[0].substr(5, 12), record) << f[3];
    ++compared;
  }
  // Guards against a table whose entries all fail the filter, which would otherwise pass without
  // comparing anything.
  EXPECT_GE(compared, 10);
}

using Catalogue = Work_Directory;

TEST_F(Catalogue, PatternSuffixAndPhaseTagsInTheNames) {
  Shell_Files.Names[1] = "abc";
  Shell_Files.Names[3] = "data2";  // pattern 2
  struct Case {
    bool suffix;
    int option, n, phase;
    std::string name;
  };
  // Each case gives the suffix switch, option, pattern and phase. Pattern 2 adds "_2" once
  // suffixes are on, and pattern 0 leaves a bare "_" for option 11 but nothing for option 17. A
  // phase of -12 puts its digits behind the pattern's, giving "abc_212.prf". Option 22 puts the
  // phase behind the code and leaves out the suffix of pattern 1, and option 26 has a fixed name.
  const std::vector<Case> cases = {
      {false, 11, 2, 1, "abc.prf"},      {true, 11, 2, 1, "abc_2.prf"},       {true, 11, 0, 1, "abc_.prf"},
      {true, 11, 10, 1, "abc_10.prf"},   {true, 11, 2, -12, "abc_212.prf"},   {true, 8, 10, 1, "abc_10.hkl"},
      {true, 22, 1, 3, "abc3_cltr.int"}, {true, 22, 2, 3, "abc3_2_cltr.int"}, {true, 19, 2, 16, "abc16_2.sub"},
      {false, 24, 2, 12, "abc12.mic"},   {true, 17, 0, 1, "abc.ins"},         {true, 17, 2, 1, "abc_2.inp"},
      {true, 26, 2, 1, "edma.input"},
  };
  for (const Case& c : cases) {
    Pattern_Names.Suffix_On = false;
    // Option 1000 turns the pattern suffixes on. They stay on for later opens, which is why the
    // switch is reset for each case.
    if (c.suffix) Open_Run_File(1000);
    Run_Error = false;
    Open_Run_File(c.option, c.n, c.phase);
    EXPECT_FALSE(Run_Error) << Run_Error_Message;
    EXPECT_EQ(Shell_Files.Open_Names[0], c.name) << c.option << " " << c.n;
    EXPECT_TRUE(quellix::system::File_Exists(c.name));
  }
}

TEST_F(Catalogue, FallbacksOfTheDataAndReflectionFiles) {
  Shell_Files.Names[1] = "abc";
  Shell_Files.Names[2] = "obs";
  // Data file: a known extension first, then .uxd ... .xrdml, never .dat.
  Shell_Files.Data_Extensions[1] = ".xy";
  Write("obs.csv", "1 2\n");
  Open_Run_File(5, 1);
  EXPECT_FALSE(Run_Error);
  EXPECT_EQ(Shell_Files.Open_Names[0], "obs.csv");
  // The extension that was found replaces the known one, so the next open tries .csv first. When
  // everything fails, the last one tried, .xrdml, is what remains.
  EXPECT_EQ(Shell_Files.Data_Extensions[1], ".csv");
  std::filesystem::remove("obs.csv");
  Open_Run_File(5, 1);
  EXPECT_TRUE(Run_Error);
  EXPECT_EQ(Shell_Files.Data_Extensions[1], ".xrdml");
  EXPECT_EQ(Run_Error_Message,
            " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=obs Unit: 4"
            " (No such file or directory)");
  // Reflections found under the second name: the output list goes to hkl_out.
  Run_Error = false;
  Write("obs.int", "x\n");
  Open_Run_File(6, 1, 2);
  EXPECT_FALSE(Run_Error);
  EXPECT_EQ(Shell_Files.Open_Names[0], "obs.int");
  EXPECT_TRUE(Alt_Reflection_Name);
  // The flag left by the previous open decides this name: with the reflections read from obs.int,
  // the list for phase 2 goes to hkl_out2.hkl.
  Open_Run_File(10, 1, 2);
  EXPECT_EQ(Shell_Files.Open_Names[0], "hkl_out2.hkl");
  std::filesystem::remove("obs.int");
  Open_Run_File(6, 1, 2);
  EXPECT_EQ(Run_Error_Message,
            " => Error opening a (hkl)-file: abc2.hkl,hkl2.hkl,obs.int Unit:15 (No such file or directory)");
  // Resolution file of pattern 1 and an illegal option.
  Shell_Files.Open_Names[1] = "missing.irf";
  Open_Run_File(13, 1);
  EXPECT_EQ(Run_Error_Message, "Error opening Instrumental Resolution File: missing.irf (No such file or directory)");
  EXPECT_EQ(Shell_Files.Open_Names[0], "missing.irf");
  Open_Run_File(23);
  EXPECT_EQ(Run_Error_Message, " => Illegal option nopf:23");
}

TEST_F(Catalogue, AControlFileIsNeverEmptiedByItsOpen) {
  // A code beginning with "starting" is opened as an existing file like any other code.
  Write("starting_model.pcr", "title\nline 2\n");
  Shell_Files.Names[1] = "starting_model";
  Open_Run_File(1);
  EXPECT_FALSE(Run_Error);
  // Only read: the refined file is written beside it and put in its place at the end.
  EXPECT_NE(quellix::system::Write_Record(1, "written"), 0);
  quellix::system::Close_Unit(1);
  EXPECT_EQ(Read("starting_model.pcr"), "title\nline 2\n");
  Shell_Files.Names[1] = "starting_other";
  Open_Run_File(-1);
  EXPECT_TRUE(Run_Error);
  EXPECT_EQ(Run_Error_Message, " => Error opening file: starting_other.new Unit: 1 (No such file or directory)");
  EXPECT_FALSE(quellix::system::File_Exists("starting_other.new"));
}

TEST_F(Catalogue, ASummaryThatCannotBeCreatedIsReportedWithItsUnit) {
  // A directory of that name makes the creation fail whatever the user's permissions are.
  std::filesystem::create_directory("run.sum");  // a directory where the summary should go
  Shell_Files.Names[1] = "run";
  Open_Run_File(2);
  EXPECT_TRUE(Run_Error);
  EXPECT_EQ(Run_Error_Message, " => Error opening file: run.sum Unit: 8 (Is a directory)");
  // The failure on unit 8 leaves unit 7 connected.
  EXPECT_TRUE(quellix::system::Is_Unit_Connected(7));
}

using Dimensions = Work_Directory;

TEST_F(Dimensions, PositionalLinesValueFieldsAndWarnings) {
  struct Case {
    std::string first_line;
    int maxpoint;
    bool warned;
  };
  // The value is looked for between "=" and "!" within the first 80 columns, and its first number
  // counts. With 11 characters and 70 blanks before it, the 5 stands in column 82 and is not seen.
  // A rejected value gives the standard 70000 and two screen lines, while -4 is accepted without a
  // warning.
  const std::vector<Case> cases = {
      {"MaxPOINT = 80000", 70000, true},  // no "!" behind the value
      {"80000 ! points", 80000, false},   // no "=": from column 1
      {"MaxPOINT = 80000 90000 ! points", 80000, false},
      {"MaxPARAM = 900 ! parameters", 900, false},  // the position decides
      {"MaxPOINT = " + std::string(70, ' ') + "5 ! beyond column 80", 70000, true},
      {"MaxPOINT = 200000000 ! too large", 70000, true},
      {"MaxPOINT = 3000000000 ! beyond 32 bits", 70000, true},
      {"MaxPOINT = -4 ! none", -4, false},  // below 1: empty arrays later
  };
  for (const Case& c : cases) {
    // The other three sizes are good in every case, so the checks below also show that a bad first
    // line does not shift the lines after it.
    Write("tarnvale.dim", c.first_line + "\nMaxREFLX = 1000 !\nMaxPARAM = 50 !\nMaxOVERL = 60 !\nshorten\n");
    Screen_Capture screen;
    Read_Dimensions_File();
    EXPECT_EQ(Run_Dimensions.MaxPOINT, c.maxpoint) << c.first_line;
    EXPECT_EQ(Run_Dimensions.MaxREFLX, 1000);
    EXPECT_EQ(Run_Dimensions.MaxPARAM, 50);
    EXPECT_EQ(Run_Dimensions.MaxOVERL, 60);
    EXPECT_EQ(screen.lines.size(), c.warned ? 2u : 0u) << c.first_line;
    // The run window shows the line behind its prefix, without the leading blanks.
    if (c.warned) {
      EXPECT_EQ(screen.lines[1], " => Standard value MaxPOINT = 70000 adopted");
    }
  }
  // A short file: the missing sizes take their standard values with their warnings.
  Write("tarnvale.dim", "MaxPOINT = 10 !\n");
  Screen_Capture screen;
  Read_Dimensions_File();
  EXPECT_EQ(Run_Dimensions.MaxPOINT, 10);
  EXPECT_EQ(Run_Dimensions.MaxOVERL, 2024);
  // Three sizes are missing, with two lines for each. The first starts at "=>" without a blank
  // because the message already carries its mark.
  ASSERT_EQ(screen.lines.size(), 6u);
  EXPECT_EQ(screen.lines[0], "=>       WARNING: error reading MaxREFLX  in file tarnvale.dim");
}

TEST_F(Dimensions, WorkingDirectoryFirstThenTheSuiteDirectory) {
  std::filesystem::create_directory("suite");
  Write("suite/tarnvale.dim", "1 !\n2 !\n3 !\n4 !\n");
  ::setenv("TARNVALE", (std::filesystem::current_path() / "suite/").c_str(), 1);
  Read_Dimensions_File();
  EXPECT_EQ(Run_Dimensions.MaxPOINT, 1);
  EXPECT_EQ(Run_Dimensions.MaxOVERL, 4);
  Write("tarnvale.dim", "5 !\n6 !\n7 !\n8 !\n");
  Read_Dimensions_File();
  EXPECT_EQ(Run_Dimensions.MaxPOINT, 5);
  std::filesystem::remove("tarnvale.dim");
  ::unsetenv("TARNVALE");
  Screen_Capture screen;
  Read_Dimensions_File();
  EXPECT_EQ(Run_Dimensions.MaxPOINT, 70000);
  EXPECT_EQ(Run_Dimensions.MaxPARAM, 500);
  // Without a file in either place the standard values are taken silently, unlike a short file,
  // which warns for each missing size.
  EXPECT_TRUE(screen.lines.empty());
}

using StopFile = Work_Directory;

TEST_F(StopFile, AFinishRequestEndsTheCyclesAndSaysWhereItCameFrom) {
  PCR.NCY = 20;
  quellix::system::Open_Options options;
  options.status = quellix::system::File_Status::Replace;
  // The request is also reported on unit 7, so a listing must be connected before the check.
  ASSERT_EQ(quellix::system::Open_Unit(7, "listing.out", options), 0);
  struct Case {
    std::string line;
    int cycle_after;
  };
  // Surrounding blanks do not matter but the case of the letters does. A match sets the cycle to
  // NCY + 1, here 21, which is past the last cycle; other text leaves it at 3.
  const std::vector<Case> cases = {
      {"   TARNVALE FINISH REQUIRED   ", 21}, {"tarnvale finish required", 3}, {"", 3}, {"something else", 3}};
  for (const Case& c : cases) {
    Write("tarnvale.tmp", c.line + "\n");
    Screen_Capture screen;
    int cycle = 3;
    Check_Stop_File(cycle, PCR.NCY);
    EXPECT_EQ(cycle, c.cycle_after) << c.line;
    EXPECT_EQ(screen.lines.size(), c.cycle_after == 21 ? 2u : 0u);
  }
  quellix::system::Close_Unit(7);
  // The listing tells that a stop file in place finished the run.
  EXPECT_NE(Read("listing.out").find(" => Stop file tarnvale.tmp asks: TARNVALE FINISH REQUIRED"), std::string::npos);
  EXPECT_NE(Read("listing.out").find("acts on every later run until it is removed"), std::string::npos);
  std::filesystem::remove("tarnvale.tmp");
  int cycle = 3;
  Check_Stop_File(cycle, PCR.NCY);
  EXPECT_EQ(cycle, 3);
}

TEST_F(StopFile, AStopRequestEndsTheProgramWithANonZeroStatus) {
  // In this style the child process runs the test again from its start up to the exit statement,
  // so the stop file is written there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Write("tarnvale.tmp", "TARNVALE STOP REQUIRED\n");
  EXPECT_EXIT(
      {
        quellix::messages::Message_Backend b = quellix::messages::Console_Backend();
        b.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
          // The length is passed with the text because a string_view need not end in a null.
          // Standard error is where EXPECT_EXIT looks for the expected words.
          std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
        };
        quellix::messages::Set_Message_Backend(b);
        int cycle = 1;
        Check_Stop_File(cycle, PCR.NCY);
      },
      testing::ExitedWithCode(Exit_Stopped), "TARNVALE INTERRUPTED");
}

TEST(IntegerFormats, DigitsOfTheNumber) {
  struct Case {
    int n;
    const char* format;
    int width;
  };
  // Numbers from 1 to 99999999 get the width of their digits. Zero, negative numbers and numbers
  // of nine digits take the general width 9.
  for (const Case& c : std::vector<Case>{{7, "(a,i1)", 1},
                                         {10, "(a,i2)", 2},
                                         {100, "(a,i3)", 3},
                                         {99999999, "(a,i8)", 8},
                                         {0, "(a,i9)", 9},
                                         {-5, "(a,i9)", 9},
                                         {123456789, "(a,i9)", 9}}) {
    std::string format;
    int width = 0;
    Get_Int_Format_Width(c.n, format, width);
    EXPECT_EQ(format, quellix::strings::Fit_Text(c.format, 10)) << c.n;
    EXPECT_EQ(width, c.width) << c.n;
  }
}

TEST(RandomSeeds, EqualSeedsGiveEqualSequences) {
  const int seeds[] = {12345, 678};
  Set_Random_Seed(seeds);
  // The two declarators are evaluated from left to right, so a is the first deviate after seeding
  // and b the second.
  const float a = quellix::random::Random_Uniform(), b = quellix::random::Random_Uniform();
  Set_Random_Seed(seeds);
  EXPECT_EQ(quellix::random::Random_Uniform(), a);
  EXPECT_EQ(quellix::random::Random_Uniform(), b);
  // A change of one in the second seed alone must already alter the first deviate.
  const int other[] = {12345, 679};
  Set_Random_Seed(other);
  EXPECT_NE(quellix::random::Random_Uniform(), a);
}

}  // namespace
}  // namespace tarnvale
