// The shipped sequential series (scripts/examples/make_pnma_examples.py: three neutron patterns of a Pnma cell
// that grows by 0.05 % from file to file) refined by "tarncon seq": one result block per pattern
// in <code>.seq, each with the cell of its own file, a Chi2 near 1 and the volume of its refined
// cell.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/control_file_numbers.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

struct Series_Result {
  std::string file;
  double chi2 = 0, volume = 0;
  std::map<std::string, double> values;
};

// The blocks of a .seq file: "NEW_REFINEMENT name", "GLOBAL_CHI_2 x", "k Unit_Cell_Volume: v s",
// and "j Name value sigma" lines.
std::vector<Series_Result> Read_Seq(const std::string& text) {
  std::vector<Series_Result> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string first, second;
    in >> first;
    if (first == "NEW_REFINEMENT") {
      out.emplace_back();
      in >> out.back().file;
      continue;
    }
    if (out.empty()) continue;
    if (first == "GLOBAL_CHI_2") {
      in >> out.back().chi2;
      continue;
    }
    double value = 0;
    if (!(in >> second)) continue;
    if (second == "Unit_Cell_Volume:") {
      in >> out.back().volume;
    } else if (in >> value) {
      out.back().values[second] = value;
    }
  }
  return out;
}

TEST(Sequential_Series, EachPatternOfTheSeriesGivesItsOwnRefinedCell) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_series_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  for (const char* name : {"pnma_s.pcr", "pnma_s1.dat", "pnma_s2.dat", "pnma_s3.dat"})
    fs::copy_file(examples / name, dir / name);

  ASSERT_EQ(e2e::Run_Tarncon(dir, {"seq", "pnma_s", "pnma_s.dat", "1", "3", "nnnnn"}), 0)
      << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" => Number of processed files:       3"), std::string::npos) << screen;

  const std::vector<Series_Result> results = Read_Seq(e2e::Read(dir / "pnma_s.seq"));
  ASSERT_EQ(results.size(), 3u);
  const std::array<double, 3> cell = {5.4423, 7.6401, 5.3796};
  for (std::size_t i = 0; i < results.size(); ++i) {
    const Series_Result& r = results[i];
    SCOPED_TRACE(r.file);
    EXPECT_EQ(r.file, "pnma_s" + std::to_string(i + 1));
    EXPECT_GT(r.chi2, 0.8);
    EXPECT_LT(r.chi2, 1.21);
    const double grow = 1.0 + 0.0005 * static_cast<double>(i);
    const double a = r.values.at("Cell_A_ph1_pat1"), b = r.values.at("Cell_B_ph1_pat1"),
                 c = r.values.at("Cell_C_ph1_pat1");
    EXPECT_NEAR(a, cell[0] * grow, 0.0005);
    EXPECT_NEAR(b, cell[1] * grow, 0.0005);
    EXPECT_NEAR(c, cell[2] * grow, 0.0005);
    // The volume is that of the cell the pattern refined to, not of the cell the run started from.
    EXPECT_NEAR(r.volume, a * b * c, 0.005);
  }
  fs::remove_all(dir);
}

// The temperature of each file of a series from the file named after "-temp": the line that holds
// the file's name and "TSAMP"; the value goes to the series' result lines. A temperature file that
// cannot be read refuses the series.
TEST(Sequential_Series, SampleTemperaturesFromAnExternalFile) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_series_temp_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  for (const char* name : {"pnma_s.pcr", "pnma_s1.dat", "pnma_s2.dat"}) fs::copy_file(examples / name, dir / name);
  const std::string temps =
      "# sample temperatures\n"
      "pnma_s2.dat   numor 12  TSAMP  10.25\n"
      "other.dat     TSAMP  99.0\n"
      "pnma_s1.dat   TSAMP 300.50\n";
  e2e::Write(dir / "temps.txt", temps);
  const std::string pcr = e2e::Read(dir / "pnma_s.pcr");
  // The temperature of each result block of the .seq file (the first value of its PARVAL line).
  const auto temperatures = [&dir]() {
    std::vector<double> t;
    std::istringstream lines(e2e::Read(dir / "pnma_s.seq"));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      std::string key;
      int run = 0;
      double value = 0;
      if (in >> key && key == "PARVAL" && in >> run >> value) t.push_back(value);
    }
    return t;
  };
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"seq", "pnma_s", "pnma_s.dat", "1", "2", "nnnnn", "-temp", "temps.txt"}), 0)
      << e2e::Read(dir / "screen.txt");
  const std::vector<double> read = temperatures();
  ASSERT_EQ(read.size(), 2u) << e2e::Read(dir / "pnma_s.seq");
  EXPECT_NEAR(read[0], 300.5, 1e-3);
  EXPECT_NEAR(read[1], 10.25, 1e-3);
  EXPECT_EQ(e2e::Read(dir / "temps.txt"), temps);

  // A missing temperature file refuses the series: no pattern is refined at a temperature of 0.
  e2e::Write(dir / "pnma_s.pcr", pcr);
  fs::remove(dir / "pnma_s.seq");
  EXPECT_NE(e2e::Run_Tarncon(dir, {"seq", "pnma_s", "pnma_s.dat", "1", "1", "nnnnn", "-temp", "absent.txt"}), 0);
  EXPECT_NE(e2e::Read(dir / "screen.txt").find(" => The temperature file absent.txt cannot be opened"),
            std::string::npos)
      << e2e::Read(dir / "screen.txt");
  EXPECT_FALSE(fs::exists(dir / "pnma_s.seq"));
  EXPECT_EQ(e2e::Read(dir / "pnma_s.pcr"), pcr);
  fs::remove_all(dir);
}

// Twenty patterns of the example's cell growing by 0.02 % a file, of which files 7 and 14 were
// measured with the zero point 0.08 degrees off (scripts/examples/make_series_patterns.py), refined
// in turn with five cycles a file. A fit that starts from a file of the other zero overshoots and
// swings back (the fit of file 15, which starts from file 14, falls to a Chi2 of 96 and rises to
// 253); a fit that ended worse than its best cycle keeps that cycle's state, is named as warned,
// and the next file starts from it: every file is refined, none fails, and the series is back on
// the example's cell at its end.
TEST(Sequential_Series, FitsThatEndWorseThanTheirBestCycleKeepItAndTheSeriesGoesOn) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_series_swing_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path script =
      fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "scripts" / "examples" / "make_series_patterns.py";
  // The patterns are made with python3, numpy and gemmi.
  ASSERT_EQ(e2e::Run_Program(dir, {"/usr/bin/python3", script.string(), ".", "20", "0.08", "7,14"}, "script.txt"), 0)
      << e2e::Read(dir / "script.txt");
  ASSERT_TRUE(fs::exists(dir / "series20.dat"));
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "pnma_s.pcr");
  const std::string cycles = "\n 50  0.10  1.00";
  ASSERT_NE(pcr.find(cycles), std::string::npos);
  pcr.replace(pcr.find(cycles), cycles.size(), "\n  5  0.10  1.00");
  e2e::Write(dir / "pnma_s.pcr", pcr);

  ASSERT_EQ(e2e::Run_Tarncon(dir, {"seq", "pnma_s", "series.dat", "1", "20", "nnnnn"}), 0)
      << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_EQ(screen.find("Patterns that failed"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" => Normal end...Details in pnma_s.log file"), std::string::npos) << screen;
  const std::size_t warned = screen.find(" => Patterns warned: ");
  ASSERT_NE(warned, std::string::npos) << screen;
  EXPECT_NE(screen.find("ended worse than its best cycle; the state of cycle ", warned), std::string::npos) << screen;
  const std::string log = e2e::Read(dir / "pnma_s.log");
  EXPECT_NE(log.find(" => W A R N I N G: the fit ended worse than its best cycle: Chi2"), std::string::npos);
  // Each warned fit says it once, in its last lines, and the pass that calculates the kept state
  // again names that state, not a convergence after the last cycle.
  const auto count = [&](const std::string& what) {
    int n = 0;
    for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  const int warned_fits = count(" warned: ended worse than its best cycle; the state of cycle ");
  EXPECT_GT(warned_fits, 0);
  EXPECT_EQ(count(" => W A R N I N G: the fit ended worse than its best cycle: Chi2"), warned_fits) << log;
  EXPECT_EQ(count(" The state of the best cycle is kept, shifts set to zero: CYCLE No."), warned_fits) << log;
  EXPECT_EQ(count(" Convergence reached at this CYCLE !!!!: CYCLE No.       6"), 0) << log;

  const std::vector<Series_Result> results = Read_Seq(e2e::Read(dir / "pnma_s.seq"));
  ASSERT_EQ(results.size(), 20u);
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].file, "series" + std::to_string(i + 1));
  // The last files refine as the first ones did.
  for (std::size_t i = 16; i < results.size(); ++i) {
    SCOPED_TRACE(results[i].file);
    EXPECT_LT(results[i].chi2, 1.2);
    EXPECT_NEAR(results[i].values.at("Cell_A_ph1_pat1"), 5.4423 * (1.0 + 0.0002 * static_cast<double>(i)), 0.001);
  }
  fs::remove_all(dir);
}

// Three cycles a file: the first file, which starts from the control file's values, converges in
// them and the later ones do not. Each file whose cycles ran out is named among the patterns
// warned with the shift that was still too large; a converged one is not, and none fails.
TEST(Sequential_Series, PatternsThatEndAtNcyUnconvergedAreNamedAsWarned) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_series_ncy_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  for (const char* name : {"pnma_s1.dat", "pnma_s2.dat", "pnma_s3.dat"}) fs::copy_file(examples / name, dir / name);
  std::string pcr = e2e::Read(examples / "pnma_s.pcr");
  const std::string cycles = "\n 50  0.10  1.00";
  ASSERT_NE(pcr.find(cycles), std::string::npos);
  pcr.replace(pcr.find(cycles), cycles.size(), "\n  3  0.10  1.00");
  e2e::Write(dir / "pnma_s.pcr", pcr);

  ASSERT_EQ(e2e::Run_Tarncon(dir, {"seq", "pnma_s", "pnma_s.dat", "1", "3", "nnnnn"}), 0)
      << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_EQ(screen.find("Patterns that failed"), std::string::npos) << screen;
  const std::size_t warned = screen.find(" => Patterns warned: ");
  // The log holds each file's run, in the order of the series, closed by a line of 80 dashes.
  const std::string log = e2e::Read(dir / "pnma_s.log");
  const std::string dashes(80, '-');
  std::size_t from = log.find(" => The code of the starting *.pcr file is:");
  ASSERT_NE(from, std::string::npos);
  int converged = 0, unconverged = 0;
  for (int n = 1; n <= 3; ++n) {
    const std::string name = "pnma_s" + std::to_string(n) + ".dat";
    SCOPED_TRACE(name);
    const std::size_t end = log.find(dashes, from);
    ASSERT_NE(end, std::string::npos);
    const std::string run = log.substr(from, end - from);
    from = end + dashes.size();
    const bool reached = run.find("Convergence reached at this CYCLE") != std::string::npos;
    const std::string named = "    " + name + ": did not converge in its NCY = 3 cycles ([Max] Shift(";
    const bool listed = warned != std::string::npos && screen.find(named, warned) != std::string::npos;
    EXPECT_EQ(listed, !reached) << screen;
    if (reached) {
      ++converged;
    } else {
      // The reason names the parameter of the last cycle's shift test, as the run's screen did.
      const std::string mark = "Conv. not yet reached -> [Max] Shift(";
      const std::size_t last = run.rfind(mark);
      ASSERT_NE(last, std::string::npos);
      const std::size_t open = last + mark.size();
      const std::string parameter = run.substr(open, run.find(')', open) - open);
      const std::string said = parameter + ")/(eps*Sigma)=";
      EXPECT_EQ(screen.compare(screen.find(named, warned) + named.size(), said.size(), said), 0) << said << screen;
      ++unconverged;
    }
  }
  EXPECT_EQ(converged, 1);
  EXPECT_EQ(unconverged, 2);
  EXPECT_NE(screen.find(" => Patterns warned: 2 of 3"), std::string::npos) << screen;
  fs::remove_all(dir);
}

// A file whose counts make the Chi2 overflow ends its own run without final output; the next
// file is refined from the control file as read, not stopped with the reason of the run before.
TEST(Sequential_Series, ARunWhoseNumbersLeftTheRealsEndsAloneAndTheNextFileIsRefined) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_series_not_finite_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  for (const char* name : {"pnma_s.pcr", "pnma_s2.dat", "pnma_s3.dat"}) fs::copy_file(examples / name, dir / name);
  // A hundred points of the first file with counts of 1E37 (sigma 1E18).
  std::istringstream first(e2e::Read(examples / "pnma_s1.dat"));
  std::string line, text;
  for (int i = 0; std::getline(first, line); ++i) {
    if (i > 1000 && i < 1100) {
      std::istringstream in(line);
      std::string x;
      in >> x;
      line = "   " + x + "     1.0E37     1.0E18";
    }
    text += line + "\n";
  }
  e2e::Write(dir / "pnma_s1.dat", text);

  e2e::Run_Tarncon(dir, {"seq", "pnma_s", "pnma_s.dat", "1", "3", "nnnnn"});
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" => Patterns that failed: 1 of 3"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" =>     pnma_s1.dat: the refinement did not finish"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("pnma_s2.dat: stopped"), std::string::npos) << screen;
  const std::vector<Series_Result> results = Read_Seq(e2e::Read(dir / "pnma_s.seq"));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].file, "pnma_s2");
  EXPECT_EQ(results[1].file, "pnma_s3");
  for (const Series_Result& r : results) EXPECT_LT(r.chi2, 1.21) << r.file;
  fs::remove_all(dir);
}

// A file of the series that the temperature file does not name keeps the control file's
// temperature (0 in the example): the end of the series names it.
TEST(Sequential_Series, FilesWithoutATemperatureAreNamedAtTheEnd) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_series_no_temp_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  for (const char* name : {"pnma_s.pcr", "pnma_s1.dat", "pnma_s2.dat"}) fs::copy_file(examples / name, dir / name);
  e2e::Write(dir / "temps.txt", "pnma_s1.dat   TSAMP 300.50\n");
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"seq", "pnma_s", "pnma_s.dat", "1", "2", "nnnnn", "-temp", "temps.txt"}), 0)
      << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find(" => Patterns without a temperature in temps.txt, refined at T = 0: pnma_s2.dat\n"),
            std::string::npos)
      << screen;
  EXPECT_EQ(screen.find("pnma_s1.dat", screen.find(" => Patterns without a temperature")), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// The ATZ and the occupations of the phase of a written control file of the series.
struct Written_Content {
  double atz = 0;
  std::map<std::string, double> occupation;
};

Written_Content Read_Content(const std::string& pcr) {
  Written_Content c;
  std::istringstream lines(pcr);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("!Nat", 0) == 0) {
      std::getline(lines, line);
      std::istringstream in(line);
      double v = 0;
      for (int i = 0; i < 12 && in >> v; ++i) c.atz = v;  // ATZ is the twelfth number
      continue;
    }
    std::istringstream in(line);
    std::string label, type;
    double x = 0, y = 0, z = 0, b = 0, occ = 0;
    if (in >> label >> type >> x >> y >> z >> b >> occ &&
        (label == "Ca" || label == "Ti" || label == "O1" || label == "O2"))
      c.occupation[label] = occ;
  }
  return c;
}

// Each pattern of a series derives the ATZ of its phase from the occupations it starts from; a
// series that refines occupations writes, for the next pattern, the ATZ of the occupations it
// writes: Z M f^2/t = sum of 8 Occ_i m_i over the Pnma cell (Ca, whose site is taken as full,
// gives f = 1), the standard atomic weights of Ca, Ti and O. The series run again without cycles
// derives and writes the same ATZ, to a unit of its last decimal: the ATZ written is that of the
// occupations as their fields give them (with a multiplier of 3.333 the ATZ of the refined ones is
// 0.002 from it).
TEST(Sequential_Series, ASeriesThatRefinesOccupationsWritesTheATZOfTheOccupationsItWrites) {
  for (const char* code : {"1.00", "3.333"}) {
    const fs::path dir = fs::temp_directory_path() / ("tarncon_series_atz_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path examples = e2e::Examples_Folder();
    for (const char* name : {"pnma_s1.dat", "pnma_s2.dat", "pnma_s3.dat"}) fs::copy_file(examples / name, dir / name);
    std::string pcr = e2e::Read(examples / "pnma_s.pcr");
    // The occupations of Ti and O2 refined (their codes 0.00 made marks for automatic numbering).
    for (const char* atom : {"Ti     TI", "O2     O "}) {
      const std::size_t codes = pcr.find('\n', pcr.find(atom)) + 1;
      const std::size_t end = pcr.find('\n', codes);
      ASSERT_EQ(pcr.substr(end - 4, 4), "0.00");
      pcr.replace(end - 4, 4, code);
    }
    e2e::Write(dir / "pnma_s.pcr", pcr);
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"seq", "pnma_s", "pnma_s.dat", "1", "3", "nnnnn"}), 0)
        << code << "\n"
        << e2e::Read(dir / "screen.txt");
    const std::string first = e2e::Read(dir / "pnma_s.pcr");
    const Written_Content c = Read_Content(first);
    ASSERT_EQ(c.occupation.size(), 4u) << first;
    const double sum = 8.0 * (40.078 * c.occupation.at("Ca") + 47.867 * c.occupation.at("Ti") +
                              15.999 * (c.occupation.at("O1") + c.occupation.at("O2")));
    EXPECT_NE(c.occupation.at("Ti"), 0.5) << code;  // refined
    EXPECT_NEAR(c.atz, sum, 0.02) << code << "\n" << first;
    e2e::Write(dir / "pnma_s.pcr", quellix::testing_support::Without_Cycles(first));
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"seq", "pnma_s", "pnma_s.dat", "1", "3", "nnnnn"}), 0)
        << code << "\n"
        << e2e::Read(dir / "screen.txt");
    EXPECT_NEAR(Read_Content(e2e::Read(dir / "pnma_s.pcr")).atz, c.atz, 0.00101) << code;
    fs::remove_all(dir);
  }
}

}  // namespace
