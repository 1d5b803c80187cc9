// The input file of the indexing program: its records, parameter line 4, defaults, order and
// duplicates of the lines, their errors and the inputs it refuses.
#include "strings/trimming.h"
#include "indexing_fixture.h"

namespace {

using namespace pravik_test;

std::vector<std::string> Rising_Lines(int count, double first = 10.0) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(std::to_string(first + 3.1 * i));
  return out;
}

TEST(IndexingInput, RecordsBeforeTheParameters) {
  const fs::path dir = Fresh_Folder("records");
  Input_Text input;
  input.data = Rising_Lines(8);
  // Instrument code from the three characters after the colon; the wave line read.
  input.header = "# a\n# b\n! DATA FILE: x\n! INSTRM: 12 more\n! WAVE: 1.54056 1.54439 0.5\n";
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  EXPECT_EQ(pravik::Options.instrument_code, 12);
  EXPECT_TRUE(pravik::Options.wave_line_given);
  EXPECT_FLOAT_EQ(pravik::Options.lambda2, 1.54439f);
  EXPECT_EQ(quellix::strings::Trim_Right_Blanks_Tabs_CR(pravik::Options.title), "test run");
  const std::string table = Read(dir / "in.ucp");
  EXPECT_NE(table.find("   . INSTRM: 12\n   . WAVE:    1.54056  1.54439  0.50000\n"), std::string::npos) << table;
  // Without the instrument line the file is read again from its first line, which is then the
  // wave line: the second line is the title.
  input.header = "first line\n";
  input.title = "second line";
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  EXPECT_EQ(pravik::Options.instrument_code, -99);
  EXPECT_EQ(quellix::strings::Trim_Right_Blanks_Tabs_CR(pravik::Options.title), "second line");
  EXPECT_NE(Read(dir / "in.ucp").find("   . INSTRM:-99\n    a(A)"), std::string::npos);
  // Without a wave line WAVE 0 converts with 1.540598 while lambda1 and lambda2 stay 0, and the
  // screen says that the default was taken; a wavelength given is taken without a word.
  std::string screen;
  ASSERT_EQ(Read_In_Process(dir, input.text(), &screen), 0);
  EXPECT_EQ(screen.find("No wavelength is given"), std::string::npos) << screen;
  input.line3 = "0 0 0 0";
  ASSERT_EQ(Read_In_Process(dir, input.text(), &screen), 0);
  EXPECT_NE(screen.find(" => No wavelength is given (WAVE 0): the search takes the default, Cu K-alpha1 1.540598 A\n"),
            std::string::npos)
      << screen;
  EXPECT_FLOAT_EQ(pravik::Options.WAVE, 1.540598f);
  EXPECT_FLOAT_EQ(pravik::Options.lambda1, 0.0f);
  EXPECT_FLOAT_EQ(pravik::Options.ratio, 1.0f);
  // A '/' ends the wave line's numbers: "1.54439/2" was a lambda2 of 1.54439.
  input.header = "# a\n! DATA FILE: x\n! INSTRM:  0\n! WAVE: 1.54056 1.54439/2 0.5\n";
  ASSERT_EQ(Read_In_Process(dir, input.text(), &screen), 1);
  EXPECT_NE(screen.find(" FILE AT LINE  4: A '/' ENDS ITS NUMBERS!\n => Line content: ! WAVE: 1.54056 1.54439/2 0.5"),
            std::string::npos)
      << screen;
}

TEST(IndexingInput, ParameterLineFourByItsWords) {
  const fs::path dir = Fresh_Folder("line4");
  struct Case {
    const char* line;
    int status;
    float eps, fom;
    int n_imp, zero_refinement, option, isup;
    const char* screen;
  };
  const Case cases[] = {
      {"0.03 10.0 ! any text", 0, 0.03f, 10.0f, 0, 0, 0, 0, ""},
      {"0.03,10.0", 1, 0, 0, 0, 0, 0, 0, " ERROR IN READING !"},
      {"  ! only a comment", 1, 0, 0, 0, 0, 0, 0, " ERROR IN READING !"},
      {"0.03 12 0", 0, 0.03f, 12.0f, 0, 0, 0, 0, ""},
      {"0.03 12 2 0", 1, 0, 0, 0, 0, 0, 0, "FILE AT LINE  9!\n => Line content: 0.03 12 2 0"},
      {"0.03 12 2 0 1", 0, 0.03f, 12.0f, 2, 1, 0, 0, ""},
      {"0.03 12 -1 0 1 5 0", 0, 0.03f, 12.0f, -1, 1, 1, 0, ""},
      {"0.03 12 2 0 1 1 0 9", 1, 0, 0, 0, 0, 0, 0, "FILE AT LINE  9!"},
      {"0.03 x 2 0 1", 1, 0, 0, 0, 0, 0, 0, " => Line content: 0.03 x 2 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Input_Text input;
    input.line4 = c.line;
    input.data = Rising_Lines(8);
    std::string screen;
    ASSERT_EQ(Read_In_Process(dir, input.text(), &screen), c.status);
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    if (c.status != 0) continue;
    EXPECT_FLOAT_EQ(pravik::Options.EPS, c.eps);
    EXPECT_FLOAT_EQ(pravik::Options.FOM, c.fom);
    EXPECT_EQ(pravik::Options.N_IMP, c.n_imp);
    EXPECT_EQ(pravik::Options.ZERO_refinement, c.zero_refinement);
    EXPECT_EQ(pravik::Options.PRAVIK06_OPTION, c.option);
  }
}

TEST(IndexingInput, LineCountsOrderAndDuplicates) {
  const fs::path dir = Fresh_Folder("order");
  Input_Text input;
  input.line1 = "60 2 1 1 1 1 0 0";
  input.data = Rising_Lines(30);
  std::string screen;
  ASSERT_EQ(Read_In_Process(dir, input.text(), &screen), 0);
  EXPECT_NE(screen.find(" Only the first 50 lines will be considered !"), std::string::npos);
  EXPECT_EQ(pravik::Lines.N, 30);  // capped at the lines read
  // 2-theta given in decreasing order with one repeated value: sorted, the repeat dropped.
  input.line1 = "20 2 1 1 1 1 0 0";
  input.data = {"40.0", "30.0", "35.0", "30.0", "20.0", "25.0", "45.0"};
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  EXPECT_EQ(pravik::Lines.N_read, 7);
  EXPECT_EQ(pravik::Lines.N_all, 6);
  EXPECT_EQ(pravik::Lines.N, 6);
  for (int j = 1; j < 6; ++j) EXPECT_LT(pravik::Lines.two_theta[j], pravik::Lines.two_theta[j + 1]);
  EXPECT_FLOAT_EQ(pravik::Lines.position_read[2], 30.0f);  // file order kept
  // d values given increasing are reversed to decreasing.
  input.line1 = "20 3 1 1 1 1 0 0";
  input.data = {"1.1", "1.3", "1.6", "2.0", "2.7", "3.5"};
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  EXPECT_FLOAT_EQ(pravik::Lines.d[1], 3.5f);
  EXPECT_FLOAT_EQ(pravik::Lines.d[6], 1.1f);
}

TEST(IndexingInput, ErrorsOfTheLinesByKind) {
  const fs::path dir = Fresh_Folder("errors");
  Input_Text input;
  // EPS 0 with Cu K-alpha1: 0.03 degree 2-theta for every line, whatever the kind.
  input.line4 = "0 10";
  input.data = Rising_Lines(8, 20.0);
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  EXPECT_NEAR(pravik::Lines.max_two_theta_error, 0.045f, 1e-6);
  for (int j = 1; j <= 8; ++j) EXPECT_NEAR(pravik::Lines.two_theta_error[j], 0.03f, 1e-6);
  // Q values with their own errors (EPS = 1): the error is in reciprocal square angstroms.
  input.line1 = "20 4 1 1 1 1 0 0";
  input.line4 = "1.0 10";
  const double wave = 1.540598;
  input.data.clear();
  for (double tt : {20.0, 25.0, 30.0, 35.0, 40.0, 45.0}) {
    const double s = std::sin(tt / 2.0 * M_PI / 180.0), q = 4.0 * s * s / (wave * wave);
    // The Q error of a 0.02 degree 2-theta error.
    const double dq = 8.0 * s * std::cos(tt / 2.0 * M_PI / 180.0) / (wave * wave) * (0.01 * M_PI / 180.0);
    input.data.push_back(std::to_string(q) + " " + std::to_string(dq));
  }
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  EXPECT_NEAR(pravik::Lines.max_two_theta_error, 0.02f + 0.015f, 2e-4);
  EXPECT_NEAR(pravik::Lines.two_theta[1], 20.0f, 1e-3);
}

TEST(IndexingInput, InputsThatAreRefused) {
  const fs::path dir = Fresh_Folder("refused");
  struct Case {
    const char* what;
    const char* line1;
    const char* line4;
    std::vector<std::string> data;
    const char* screen;
  };
  const Case cases[] = {
      {"four lines", "20 2 1 1 1 1 0 0", "0.03 10", {"10", "20", "30", "40"}, "AT LEAST 5 LINES"},
      {"N below 1", "0 2 1 1 1 1 0 0", "0.03 10", Rising_Lines(8), "AT LINE 6: THE NUMBER OF LINES N"},
      {"unknown kind", "20 5 1 1 1 1 0 0", "0.03 10", Rising_Lines(8), "AT LINE 6: THE KIND OF THE POSITIONS (ITYPE)"},
      {"unknown ISUP", "20 2 1 1 1 1 0 0", "0.03 10 3", Rising_Lines(8), "AT LINE 9: ISUP MUST BE 0, 1 OR 2"},
      // The tolerated lines bound the searches' loops and index the lines: a count beyond the
      // 50 lines a search takes is refused at its line, the largest integers included.
      {"N_IMP at the largest integer", "20 2 1 1 1 1 0 0", "0.03 10 2147483647 0 0", Rising_Lines(8),
       "AT LINE 9: N_IMP (2147483647) MUST LIE BETWEEN -50 AND 50"},
      {"N_IMP at the smallest integer", "20 2 1 1 1 1 0 0", "0.03 10 -2147483648 0 0 0 0", Rising_Lines(8),
       "AT LINE 9: N_IMP (-2147483648) MUST LIE BETWEEN -50 AND 50"},
      {"N_IMP one beyond the lines", "20 2 1 1 1 1 0 0", "0.03 10 51 0 0", Rising_Lines(8), "AT LINE 9: N_IMP (51)"},
      {"d below half the wavelength",
       "20 3 1 1 1 1 0 0",
       "0.03 10",
       {"3", "2", "1.5", "1.2", "0.9", "0.5"},
       "DATA LINE 6 (0.5000000) CANNOT BE OBSERVED"},
      {"2-theta beyond 180", "20 2 1 1 1 1 0 0", "0.03 10", {"10", "20", "30", "40", "50", "181"}, "DATA LINE 6"},
      {"Q beyond 4/lambda^2", "20 4 1 1 1 1 0 0", "0.03 10", {"0.1", "0.2", "0.3", "0.4", "0.5", "1.7"}, "DATA LINE 6"},
      {"known zero shift too big", "20 2 1 1 1 1 0 0", "0.03 10 0 0.6 0", Rising_Lines(8), "too big value for zero"},
      {"zero value above 1", "20 2 1 1 1 1 0 0", "0.03 10 0 1.5 0", Rising_Lines(8), "too big value for zero"},
      {"five lines, two equal", "20 2 1 1 1 1 0 0", "0.03 10", {"10", "20", "30", "30", "40"}, "5 DIFFERENT LINES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Input_Text input;
    input.line1 = c.line1;
    input.line4 = c.line4;
    input.data = c.data;
    std::string screen;
    EXPECT_EQ(Read_In_Process(dir, input.text(), &screen), 1);
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
  }
}

TEST(IndexingInput, MoreLinesThanTheOldTablesAreAllKept) {
  const fs::path dir = Fresh_Folder("many");
  Input_Text input;
  input.data.clear();
  for (int i = 0; i < 200; ++i) input.data.push_back(std::to_string(5.0 + 0.8 * i));
  ASSERT_EQ(Read_In_Process(dir, input.text()), 0);
  EXPECT_EQ(pravik::Lines.N_all, 200);
  EXPECT_NEAR(pravik::Lines.two_theta[200], 5.0f + 0.8f * 199, 1e-3);
  EXPECT_GE(pravik::Work.lines, 200);
}

}  // namespace

namespace {

// The work area grows with the lines read: the lists built so far keep their reflections and
// their storage (no list is reallocated), each new line's lists start with room for
// Initial_List_Slots, and a request for fewer lines changes nothing.
TEST(IndexingWorkArea, GrowingKeepsTheListsAndTheirStorage) {
  pravik::Work = pravik::Dichotomy_Work_Type{};
  pravik::Size_Work_Area(3);
  ASSERT_EQ(pravik::Work.lines, 3);
  std::vector<pravik::Triple>& kept = pravik::Work.list(2, 5);
  kept.assign(250, pravik::Triple{1, 2, 3});  // more than the initial room
  const pravik::Triple* storage = kept.data();
  pravik::Work.list(3, 8).push_back({4, 5, 6});
  pravik::Size_Work_Area(10);
  EXPECT_EQ(pravik::Work.lines, 10);
  EXPECT_EQ(pravik::Work.count(2, 5), 250);
  EXPECT_EQ(pravik::Work.list(2, 5).data(), storage);
  ASSERT_EQ(pravik::Work.count(3, 8), 1);
  EXPECT_EQ(pravik::Work.list(3, 8)[0], (pravik::Triple{4, 5, 6}));
  for (int level = 1; level <= pravik::Levels; ++level) {
    EXPECT_EQ(pravik::Work.count(10, level), 0);
    EXPECT_GE(pravik::Work.list(10, level).capacity(), static_cast<std::size_t>(pravik::Initial_List_Slots));
  }
  pravik::Size_Work_Area(4);
  EXPECT_EQ(pravik::Work.lines, 10);
  EXPECT_EQ(pravik::Work.list(2, 5).data(), storage);
  pravik::Work = pravik::Dichotomy_Work_Type{};
}

}  // namespace
