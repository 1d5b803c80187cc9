// The indexing program run as a process: its files, its closing table and its exit status.
#include <algorithm>
#include <chrono>
#include <csignal>

#include "indexing_fixture.h"
#include "../common/sanitized.h"

namespace {

using namespace pravik_test;

TEST(IndexingRun, ShippedExampleFindsTheRockSaltCellAndWritesItsFiles) {
  const fs::path dir = Fresh_Folder("example");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", dir / "nacl.prv");
  ASSERT_EQ(Run_Pravik(dir, {"nacl.prv"}), 0);
  for (const char* name : {"nacl.ind", "nacl.ord", "nacl.ucp", "pravik04.ini"})
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  const std::string table = Read(dir / "nacl.ucp");
  EXPECT_NE(table.find("  5.6402  5.6402  5.6402  90.000  90.000  90.000    Cubic   "), std::string::npos) << table;
  const std::string screen = Read(dir / "screen.txt");
  EXPECT_NE(screen.find("P R A V I K 0 4    S O L U T I O N (S)"), std::string::npos);
  EXPECT_NE(screen.find(">>>>> PLEASE READ THE PRAVIK OUTPUT FILE: nacl.ind <<<<<"), std::string::npos);
  // The ordered listing holds the cubic block once, with its heading.
  const std::string ordered = Read(dir / "nacl.ord");
  EXPECT_NE(ordered.find("        SOLUTION NUMBER   1 /  3"), std::string::npos);
  EXPECT_NE(ordered.find("C U B I C    S Y S T E M"), std::string::npos);
}

TEST(IndexingRun, NameFromThePromptAndQuotedArgument) {
  const fs::path dir = Fresh_Folder("prompt");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", dir / "my run.prv");
  ASSERT_EQ(Run_Pravik(dir, {}, "my run.prv\n"), 0);
  EXPECT_NE(Read(dir / "screen.txt").find(" => Please enter the name of the input file: "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "my run.ind"));
  fs::remove(dir / "my run.ind");
  ASSERT_EQ(Run_Pravik(dir, {"\"my run.prv\""}), 0);
  EXPECT_TRUE(fs::exists(dir / "my run.ind"));
}

TEST(IndexingRun, FatalErrorsEndWithAnErrorStatus) {
  const fs::path dir = Fresh_Folder("broken");
  EXPECT_NE(Run_Pravik(dir, {"missing.prv"}), 0);
  EXPECT_NE(Read(dir / "screen.txt").find(" ! ERROR OPENING THE missing.prv FILE !"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "pravik04.ini"));  // a run that stops does not rewrite the settings
  std::ofstream(dir / "short.prv") << "# c\n! DATA FILE: x\n! INSTRM:  0\ntitle\n20 2 1 1 1 1 0 0\n";
  EXPECT_NE(Run_Pravik(dir, {"short.prv"}), 0);
  EXPECT_NE(Read(dir / "screen.txt").find(" ! ERROR READING THE short.prv FILE AT LINE"), std::string::npos);
}

// Numbers a run cannot use stop it with the line or the quantity named and an error status,
// before any result file; the input file stays as it was. A wavelength so short that the
// lines' d-spacings fall below what the search holds is named as such.
TEST(IndexingRun, NumbersThatCannotBeUsedStopTheRun) {
  const fs::path dir = Fresh_Folder("numbers");
  const std::vector<std::string> nacl = {"27.3662", "31.7031", "45.4473", "53.8677", "56.4718",
                                         "66.2260", "73.0691", "75.2908", "83.9904", "90.4136"};
  struct Case {
    const char* what;
    std::string line2, line3;
    std::vector<std::string> data;
    const char* screen;
    std::string line4 = Input_Text{}.line4;
    std::string header = Input_Text{}.header;
  };
  const std::string line2 = "25 25 25 0 1500 90 125", line3 = "1.540598 0 0 0";
  const char* const wave_line_bound =
      " ! ERROR IN THE INPUT FILE AT LINE 4: THE WAVE LINE MUST GIVE WAVELENGTHS OF 0 "
      "TO 100 A AND A RATIO OF 0 TO 1000 !";
  const char* const fom_bound = " ! ERROR IN THE INPUT FILE: THE FIGURE OF MERIT (FOM) MUST HOLD 0 <= FOM < 1000 !";
  const char* const density_bound =
      " ! ERROR IN THE INPUT FILE: THE MOLECULAR WEIGHT, THE DENSITY AND ITS ERROR MUST NOT BE NEGATIVE, THE ERROR "
      "BELOW THE DENSITY !";
  std::vector<std::string> nan_line = nacl;
  nan_line[4] = "nan";
  std::vector<std::string> inf_line = nacl;
  inf_line[2] = "-inf";
  std::vector<std::string> slash_line = nacl;
  slash_line[1] = "31.7031/2";
  const std::vector<Case> cases = {
      {"wavelength NaN", line2, "nan 0 0 0", nacl, " ! ERROR READING THE in.prv FILE AT LINE  8!"},
      {"wavelength infinite", line2, "inf 0 0 0", nacl, " ! ERROR READING THE in.prv FILE AT LINE  8!"},
      {"negative wavelength", line2, "-1.5 0 0 0", nacl,
       " ! ERROR IN THE INPUT FILE: THE WAVELENGTH (WAVE) MUST BE POSITIVE !"},
      {"wavelength too short for the search", line2, "0.01 0 0 0", nacl,
       ": THE SEARCH TAKES D-SPACINGS ABOVE 0.22 A (CHECK THE WAVELENGTH) !"},
      {"cell limit NaN", "nan 25 25 0 1500 90 125", line3, nacl, " ! ERROR READING THE in.prv FILE AT LINE  7!"},
      {"volume infinite", "25 25 25 0 inf 90 125", line3, nacl, " ! ERROR READING THE in.prv FILE AT LINE  7!"},
      {"huge cell edge", "1e30 25 25 0 1500 90 125", line3, nacl,
       " ! ERROR IN THE INPUT FILE: AMAX, BMAX AND CMAX MUST NOT EXCEED 200 A !"},
      {"volumes out of order", "25 25 25 1e30 1500 90 125", line3, nacl,
       " ! ERROR IN THE INPUT FILE: THE VOLUME LIMITS MUST HOLD 0 <= VOLMIN < VOLMAX <= 1000000 A**3 !"},
      {"huge volume", "25 25 25 0 2147483648 90 125", line3, nacl,
       " ! ERROR IN THE INPUT FILE: THE VOLUME LIMITS MUST HOLD 0 <= VOLMIN < VOLMAX <= 1000000 A**3 !"},
      {"beta beyond 180", "25 25 25 0 1500 90 1e30", line3, nacl,
       " ! ERROR IN THE INPUT FILE: THE BETA LIMITS MUST HOLD BEMIN <= BEMAX < 180 DEGREES !"},
      // A negative limit was taken for the default, as a zero one is: the search ran as if
      // nothing were wrong.
      {"negative cell edge", "-5 25 25 0 1500 90 125", line3, nacl,
       " ! ERROR IN THE INPUT FILE: AMAX, BMAX AND CMAX MUST NOT BE NEGATIVE (0 TAKES THE DEFAULT) !"},
      {"negative volume", "25 25 25 0 -1500 90 125", line3, nacl,
       " ! ERROR IN THE INPUT FILE: THE VOLUME LIMITS MUST HOLD 0 <= VOLMIN < VOLMAX <= 1000000 A**3 !"},
      {"negative lowest volume", "25 25 25 -100 1500 90 125", line3, nacl,
       " ! ERROR IN THE INPUT FILE: THE VOLUME LIMITS MUST HOLD 0 <= VOLMIN < VOLMAX <= 1000000 A**3 !"},
      {"negative beta", "25 25 25 0 1500 -30 125", line3, nacl,
       " ! ERROR IN THE INPUT FILE: THE BETA LIMITS MUST NOT BE NEGATIVE (0 TAKES THE DEFAULT) !"},
      // A negative tolerance was taken for the default; a negative density, or an error as large
      // as the density, left the search no volume to look in.
      {"negative tolerance", line2, line3, nacl,
       " ! ERROR IN THE INPUT FILE: THE TOLERANCE (EPS) MUST NOT BE NEGATIVE (0 TAKES THE DEFAULT) !",
       "-0.03 10.0 0 0 0 0 0"},
      {"negative density", line2, "1.540598 58.44 -2.16 0.05", nacl, density_bound},
      {"density error beyond the density", line2, "1.540598 58.44 2.16 3", nacl, density_bound},
      {"negative molecular weight", line2, "1.540598 -58.44 2.16 0.05", nacl, density_bound},
      {"data line NaN", line2, line3, nan_line, " ! ERROR READING THE in.prv FILE AT LINE 14"},
      {"data line infinite", line2, line3, inf_line, " ! ERROR READING THE in.prv FILE AT LINE 12"},
      // A '/' ends a line's numbers: "125/2" was a BEMAX of 125, "31.7031/2" a line at 31.7031.
      {"cell limits with a '/'", "25 25 25 0 1500 90 125/2", line3, nacl,
       " ! ERROR READING THE in.prv FILE AT LINE  7: A '/' ENDS ITS NUMBERS!"},
      {"wavelength with a '/'", line2, "1.540598/2 0 0 0", nacl,
       " ! ERROR READING THE in.prv FILE AT LINE  8: A '/' ENDS ITS NUMBERS!"},
      {"data line with a '/'", line2, line3, slash_line,
       " ! ERROR READING THE in.prv FILE AT LINE 11: A '/' ENDS ITS NUMBERS!\n => Line content: 31.7031/2"},
      {"tolerances with a '/'", line2, line3, nacl,
       " ! ERROR READING THE in.prv FILE AT LINE  9: A '/' ENDS ITS NUMBERS!", "0.03 10.0/2 0 0 0 0 0"},
      // A figure no solution reaches would send the search through every system in vain.
      {"huge figure of merit", line2, line3, nacl, fom_bound, "0.03 1e30 0 0 0 0 0"},
      {"figure of merit beyond the integers", line2, line3, nacl, fom_bound, "0.03 2147483648 0 0 0 0 0"},
      {"negative figure of merit", line2, line3, nacl, fom_bound, "0.03 -1 0 0 0 0 0"},
      // The wave line's wavelengths and ratio go into the table and the control files, which
      // showed a negative one as it stood and 2147483648 as asterisks.
      {"wave line negative wavelength", line2, line3, nacl, wave_line_bound, Input_Text{}.line4,
       "# t\n! DATA FILE: t.dat\n! INSTRM:  0\n! WAVE: -1 1.544390 0.5\n"},
      {"wave line huge wavelength", line2, line3, nacl, wave_line_bound, Input_Text{}.line4,
       "# t\n! DATA FILE: t.dat\n! INSTRM:  0\n! WAVE: 1.540598 2147483648 0.5\n"},
      {"wave line negative ratio", line2, line3, nacl, wave_line_bound, Input_Text{}.line4,
       "# t\n! DATA FILE: t.dat\n! INSTRM:  0\n! WAVE: 1.540598 1.544390 -1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
    Input_Text input;
    input.line2 = c.line2;
    input.line3 = c.line3;
    input.line4 = c.line4;
    input.header = c.header;
    input.data = c.data;
    std::ofstream(dir / "in.prv") << input.text();
    EXPECT_EQ(Run_Pravik(dir, {"in.prv"}), 1);
    const std::string screen = Read(dir / "screen.txt");
    EXPECT_NE(screen.find(c.screen), std::string::npos) << screen;
    EXPECT_EQ(screen.find("S O L U T I O N"), std::string::npos) << screen;
    EXPECT_EQ(Read(dir / "in.prv"), input.text());
    EXPECT_FALSE(fs::exists(dir / "in.ucp"));
  }
}

// A crystal system's switch written otherwise than 0 or 1 searches the system, as it always did,
// and the screen now says so: -1 meant for "no" ran the search it was to leave out.
TEST(IndexingRun, ASwitchOtherThanZeroOrOneIsSaidToSearchItsSystem) {
  const fs::path dir = Fresh_Folder("switch");
  std::string text = Read(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv");
  const std::string line1 = "15 2 1 1 1 1 0 0";
  ASSERT_NE(text.find(line1), std::string::npos);
  text.replace(text.find(line1), line1.size(), "15 2 -1 0 0 0 0 0");
  std::ofstream(dir / "nacl.prv") << text;
  ASSERT_EQ(Run_Pravik(dir, {"nacl.prv"}), 0);
  const std::string screen = Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" => JC = -1 is not 0: its crystal system is searched (0 leaves it out)"), std::string::npos)
      << screen;
  EXPECT_EQ(screen.find(" => JT = "), std::string::npos) << screen;
  EXPECT_NE(Read(dir / "nacl.ucp").find("  5.6402  5.6402  5.6402  90.000  90.000  90.000    Cubic   "),
            std::string::npos);
}

TEST(IndexingRun, RunWithoutSolutionShowsTheEmptyTable) {
  const fs::path dir = Fresh_Folder("none");
  Input_Text input;
  input.line1 = "6 2 1 0 0 0 0 0";
  input.line4 = "0.01 10.0";
  input.data = {"10.0", "13.1", "17.7", "21.9", "26.3", "30.05"};
  std::ofstream(dir / "none.prv") << input.text();
  ASSERT_EQ(Run_Pravik(dir, {"none.prv"}), 0);
  EXPECT_NE(Read(dir / "screen.txt").find("                ! N O   S O L U T I O N !"), std::string::npos);
}

}  // namespace

namespace {

using namespace pravik_test;

TEST(IndexingCellSummaries, SummaryAndCellFilesOfEverySolution) {
  const fs::path dir = Fresh_Folder("summaries");
  fs::create_directories(dir / "data.d");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/pravik/nacl.prv", dir / "data.d/na.cl.prv");
  ASSERT_EQ(Run_Pravik(dir, {"data.d/na.cl.prv"}), 0);
  // The summary keeps the whole code; the cell files take the name up to its first dot. (M of
  // exact lines fills its F8.2 field, so N and M touch.)
  const std::string summary = Read(dir / "data.d/na.cl_pravik_cell.sum");
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 3);
  EXPECT_EQ(summary.substr(0, 41), "1539669.50    179.430  1.00 P    PRVIK04C");
  EXPECT_EQ(summary.substr(59, 58), "          5.6402   5.6402   5.6402  90.000  90.000  90.000");
  EXPECT_EQ(Read(dir / "data.d/na_1.cry"),
            "Pravik04 solution: 1 (Automatic generated CRY file)\nCUBI\nPm3m\n"
            "    5.6402    5.6402    5.6402   90.0000   90.0000   90.0000\n");
  EXPECT_NE(Read(dir / "data.d/na_3.cry").find("ORTH\nPmmm\n"), std::string::npos);
  EXPECT_NE(Read(dir / "screen.txt").find(" ==> na_2.cry file has been created (CELREF format)"), std::string::npos);
  // Switched off in the settings: no summary.
  std::ofstream(dir / "pravik04.ini") << "create_CRY_input_file=n\n";
  fs::remove(dir / "data.d/na.cl_pravik_cell.sum");
  ASSERT_EQ(Run_Pravik(dir, {"data.d/na.cl.prv"}), 0);
  EXPECT_FALSE(fs::exists(dir / "data.d/na.cl_pravik_cell.sum"));
}

TEST(IndexingCellSummaries, TableRowsReadByTheirColumns) {
  pravik::Table_Row row;
  // An edge of 100 A fills its whole field: the columns still part it from its neighbours.
  const std::string wide =
      "100.0000  5.2000  6.3000  90.000  95.123  90.000    Monocl.     3260.88       0.0000       35.4       20.1      20       0";
  ASSERT_TRUE(pravik::Read_Table_Row(wide, row));
  EXPECT_FLOAT_EQ(row.cell[0], 100.0f);
  EXPECT_FLOAT_EQ(row.cell[4], 95.123f);
  EXPECT_EQ(row.system, "Monocl.");
  EXPECT_EQ(row.n, 20);
  EXPECT_FALSE(pravik::Read_Table_Row("  5.0000  garbage", row));
  std::string odd = wide;
  odd.replace(52, 8, "Rhomb.  ");
  EXPECT_FALSE(pravik::Read_Table_Row(odd, row));
}

}  // namespace

namespace {

using namespace pravik_test;

// The triclinic search shows, inside each volume window, the hypothesis it takes up and the
// share of that hypothesis' first-level steps done; the listing stays free of those lines.
TEST(IndexingRun, TriclinicSearchShowsItsProgressWithinAWindow) {
  const fs::path dir = Fresh_Folder("triclinic_progress");
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / "kyanite.prv", dir / "kyanite.prv");
  ASSERT_EQ(Run_Pravik(dir, {"kyanite.prv"}), 0);
  const std::string screen = Read(dir / "screen.txt");
  const std::size_t window = screen.find("VOLUME DOMAIN BEING SCANNED");
  ASSERT_NE(window, std::string::npos) << screen;
  const std::size_t first = screen.find("      HYPOTHESIS  1 ( 1 OF 14), UNINDEXED LINES ACCEPTED:  0\n");
  ASSERT_NE(first, std::string::npos) << screen;
  EXPECT_LT(window, first);
  // Within one pass of a hypothesis the shares rise by tenths, and a pass ends before 100 %.
  std::istringstream in(screen);
  std::string line;
  int last_percent = 0, lines_seen = 0;
  while (std::getline(in, line)) {
    int hypothesis = 0, percent = 0;
    if (std::sscanf(line.c_str(), "        HYPOTHESIS%d:%d %% OF THE FIRST-LEVEL STEPS DONE", &hypothesis, &percent) !=
        2) {
      // (a line of the clock, shown when the search has been silent for 10 s, starts no pass)
      if (line.find("HYPOTHESIS") != std::string::npos && line.find(" SEC") == std::string::npos) last_percent = 0;
      continue;
    }
    ++lines_seen;
    EXPECT_TRUE(percent == last_percent + 10 || (percent == 10 && last_percent > 0)) << line;
    EXPECT_LT(percent, 100) << line;
    last_percent = percent;
  }
  EXPECT_GE(lines_seen, 9);
  // The published cell is still found, and the listing holds no progress line.
  EXPECT_NE(Read(dir / "kyanite.ucp").find("Tricl."), std::string::npos);
  EXPECT_EQ(Read(dir / "kyanite.ind").find("FIRST-LEVEL STEPS"), std::string::npos);
}

}  // namespace

namespace {

using namespace pravik_test;

// The listing, the ordered listing, the table and the screen of a run, without the clock's lines.
std::string Run_Outputs_Without_Times(const fs::path& dir, const std::string& name) {
  std::string all;
  for (const std::string& file : {name + ".ind", name + ".ord", name + ".ucp", std::string("screen.txt")}) {
    std::istringstream in(Read(dir / file));
    all += "== " + file + "\n";
    for (std::string line; std::getline(in, line);)
      if (line.find(" SEC") == std::string::npos) all += line + "\n";
  }
  return all;
}

// The triclinic search walks its first-level boxes on several threads and refines what they find
// in the serial order: one thread and four or seven give the same screen, listings and table,
// solution for solution, on the triclinic lists (kyanite's search accepts a solution, so the walk
// after an accepted solution is taken too; exact albite with the zero-point search on searches
// its lines as they are before the shift waiting behind them, and low albite with its doublet
// split from lines without and with noise; those are left to the optimised build).
TEST(IndexingRun, TriclinicSearchGivesTheSameResultsOnAnyNumberOfThreads) {
  struct Case {
    std::string name;
    std::string threads;  // besides one
  };
  const Case cases[] = {
      {"kyanite", "4"}, {"tei", "4"}, {"albite_plain", "7"}, {"low_albite_plain", "4"}, {"low_albite_noisy", "4"}};
  for (const auto& [name, more_threads] : cases) {
    if (quellix::testing_support::Sanitized_Build && (name == "albite_plain" || name.starts_with("low_albite")))
      continue;
    std::string outputs[2];
    for (int run = 0; run < 2; ++run) {
      const fs::path dir = Fresh_Folder("triclinic_threads_" + name + std::to_string(run));
      fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "indexing" / (name + ".prv"), dir / (name + ".prv"));
      const std::string threads = run == 0 ? "1" : more_threads;
      ASSERT_EQ(quellix::testing_support::Run_Tool(dir, PRAVIK_EXE, {name + ".prv"}, "",
                                                   {"TARNVALE", "TARNVALE_THREADS=" + threads}),
                0);
      outputs[run] = Run_Outputs_Without_Times(dir, name);
    }
    EXPECT_NE(outputs[0].find("TRICLINIC"), std::string::npos) << name;
    EXPECT_EQ(outputs[0], outputs[1]) << name;
  }
}

}  // namespace

namespace {

using namespace pravik_test;

// With the triclinic search on, the 22-line monoclinic list (baddeleyite, 140.5 A**3) is scanned
// first in the window around the volume estimated from the lines (0.7 to 1.3 times it), which lies
// below the monoclinic cell found before it, and the screen shows the first hypothesis' steps at
// once. The run is watched until then and stopped.
TEST(IndexingRun, TriclinicWindowOfTheMonoclinicListHoldsItsCellAndShowsProgress) {
  const fs::path dir = Fresh_Folder("triclinic_window");
  {
    std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "indexing" / "baddeleyite.prv");
    std::ofstream out(dir / "bad22.prv");
    for (std::string line; std::getline(in, line);)
      out << (line.find("! N,ITYPE") != std::string::npos ? "22 2 0 0 0 0 1 1 ! N,ITYPE,JC,JT,JH,JO,JM,JTR" : line)
          << "\n";
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0 || !std::freopen("screen.txt", "w", stdout)) ::_exit(127);
    ::setenv("TARNVALE_THREADS", "2", 1);
    ::execl(PRAVIK_EXE, PRAVIK_EXE, "bad22.prv", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  const std::string progress = "        HYPOTHESIS  1:  10 % OF THE FIRST-LEVEL STEPS DONE";
  std::string screen;
  for (int wait = 0; wait < 600 && screen.find(progress) == std::string::npos; ++wait) {
    ::usleep(100000);
    screen = Read(dir / "screen.txt");
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // The monoclinic cell is listed, then the triclinic search opens its first window around the estimate.
  const std::size_t cell = screen.find("=====>  CELL VOLUME =     140.7 A**3");
  ASSERT_NE(cell, std::string::npos) << screen;
  const std::size_t heading = screen.find("SEARCH OF TRICLINIC SOLUTION(S)", cell);
  ASSERT_NE(heading, std::string::npos) << screen;
  const std::size_t window = screen.find("LOWER BOUND =", heading);
  ASSERT_NE(window, std::string::npos) << screen;
  float lower = 0, upper = 0;
  ASSERT_EQ(std::sscanf(screen.c_str() + window, "LOWER BOUND = %f A**3 HIGHER BOUND = %f", &lower, &upper), 2);
  EXPECT_NEAR(lower / upper, 0.7f / 1.3f, 1e-3f);
  EXPECT_LT(upper, 140.5f);
  EXPECT_NE(screen.find(progress, window), std::string::npos) << screen;
}

}  // namespace

namespace {

using namespace pravik_test;

// The whole triclinic search of the 22-line monoclinic list runs to its end on the machine's
// threads: its three volume windows, all fourteen hypotheses of each with their progress on the
// screen, and the monoclinic cell stays the best of the table (the lattice has no triclinic cell
// of a better merit). Under the sanitizers the search takes many minutes: it is left to the
// optimised build there.

TEST(IndexingRun, WholeTriclinicSearchOfTheMonoclinicListEndsWithItsProgressShown) {
  if (quellix::testing_support::Sanitized_Build) GTEST_SKIP() << "the whole search is run by the optimised build";
  const fs::path dir = Fresh_Folder("triclinic_whole");
  {
    std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "indexing" / "baddeleyite.prv");
    std::ofstream out(dir / "bad22.prv");
    for (std::string line; std::getline(in, line);)
      out << (line.find("! N,ITYPE") != std::string::npos ? "22 2 0 0 0 0 1 1 ! N,ITYPE,JC,JT,JH,JO,JM,JTR" : line)
          << "\n";
  }
  ASSERT_EQ(Run_Pravik(dir, {"bad22.prv"}), 0);
  const std::string screen = Read(dir / "screen.txt");
  const std::size_t heading = screen.find("SEARCH OF TRICLINIC SOLUTION(S)");
  ASSERT_NE(heading, std::string::npos) << screen;
  // Three windows (the one around the estimate, then the larger volumes up to the monoclinic
  // cell, then the smaller ones), each taking the fourteen hypotheses in turn; the first
  // hypotheses show at least nine tenths each in two of them.
  std::istringstream in(screen.substr(heading));
  int windows = 0, hypotheses = 0, first_hypothesis_tenths = 0;
  bool in_first_hypothesis = false;
  for (std::string line; std::getline(in, line);) {
    int number = 0, of = 0, percent = 0;
    if (line.find("VOLUME DOMAIN BEING SCANNED") != std::string::npos) {
      ++windows;
    } else if (std::sscanf(line.c_str(), " HYPOTHESIS %d (%*d OF %d)", &number, &of) == 2) {
      EXPECT_EQ(number, hypotheses % 14 + 1) << line;
      EXPECT_EQ(of, 14);
      ++hypotheses;
      in_first_hypothesis = number == 1;
    } else if (std::sscanf(line.c_str(), " HYPOTHESIS%d:%d %% OF THE FIRST-LEVEL STEPS DONE", &number, &percent) == 2) {
      EXPECT_EQ(number, (hypotheses - 1) % 14 + 1) << line;
      if (in_first_hypothesis) ++first_hypothesis_tenths;
    }
  }
  EXPECT_EQ(windows, 3);
  EXPECT_EQ(hypotheses, 42);
  EXPECT_GE(first_hypothesis_tenths, 2 * 9);
  EXPECT_NE(screen.find(">>>>> PLEASE READ THE PRAVIK OUTPUT FILE: bad22.ind <<<<<", heading), std::string::npos);
  // The table: the true cell first by merit, no triclinic cell.
  const std::string table = Read(dir / "bad22.ucp");
  EXPECT_NE(table.find("  5.3165  5.2086  5.1467  90.000  99.237  90.000    Monocl.      140.67"), std::string::npos)
      << table;
  EXPECT_EQ(table.find("Tricl."), std::string::npos) << table;
}

}  // namespace

namespace {

using namespace pravik_test;

// A triclinic window without a solution (exact low albite shifted by a wrong zero error of
// -0.199 degree) takes minutes, and its hypotheses' tenths of steps can be tens of seconds apart:
// the screen still shows the search at least every 10 s, the run's time when nothing else came.
// The run is watched until it shows that time (in under a minute in the optimised build, to
// which it is left) and stopped.
TEST(IndexingRun, LongTriclinicSearchShowsItselfAtLeastEveryTenSeconds) {
  if (quellix::testing_support::Sanitized_Build)
    GTEST_SKIP() << "the search reaches its long stretches in the optimised build";
  const fs::path dir = Fresh_Folder("triclinic_silence");
  {
    std::string text = Read(fs::path(TARNVALE_TEST_DATA) / "indexing" / "albite_plain.prv");
    const std::string zero = "0.03 10.0 0 1 1 0 0 !", volumes = "20 20 20 0 1000 90 125 !";
    ASSERT_NE(text.find(zero), std::string::npos);
    ASSERT_NE(text.find(volumes), std::string::npos);
    text.replace(text.find(zero), zero.size(), "0.03 10.0 0 -0.199 1 0 0 !");
    text.replace(text.find(volumes), volumes.size(), "20 20 20 0 640 90 125 !");
    std::ofstream(dir / "shifted.prv") << text;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0 || !std::freopen("screen.txt", "w", stdout)) ::_exit(127);
    ::setenv("TARNVALE_THREADS", "2", 1);
    ::execl(PRAVIK_EXE, PRAVIK_EXE, "shifted.prv", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point last_growth = start;
  double longest = 0;
  std::uintmax_t size = 0;
  bool searching = false;
  bool shown = false;
  while (!shown && Clock::now() - start < std::chrono::seconds(180)) {
    ::usleep(100000);
    std::error_code error;
    const std::uintmax_t now_size = fs::file_size(dir / "screen.txt", error);
    if (error || now_size == size) continue;
    size = now_size;
    const Clock::time_point now = Clock::now();
    // Silences count from the first window of the search on.
    if (searching) longest = std::max(longest, std::chrono::duration<double>(now - last_growth).count());
    const std::string screen = Read(dir / "screen.txt");
    searching = searching || screen.find("VOLUME DOMAIN BEING SCANNED") != std::string::npos;
    shown = screen.find(": STILL SEARCHING AT") != std::string::npos;
    last_growth = now;
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  const std::string screen = Read(dir / "screen.txt");
  ASSERT_TRUE(searching) << screen;
  EXPECT_EQ(screen.find("CELL VOLUME"), std::string::npos) << "the window was to hold no solution";
  EXPECT_TRUE(shown) << screen;
  EXPECT_LE(longest, 12.0) << screen;
}

}  // namespace
