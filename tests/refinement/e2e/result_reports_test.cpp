// What a run reports about the state it ends in: no R-factor where nothing is observed, the cells
// of each pattern in its own profile file, and the unsound states a run of cycles can end in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "refined_values.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

class Result_Reports : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_reports_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Copy_Example(const std::string& name) { fs::copy_file(e2e::Examples_Folder() / name, dir_ / name); }
  std::string Read(const std::string& name) { return e2e::Read(dir_ / name); }
  fs::path dir_;
};

// A calculated pattern (modes_pto, Job 2) has no observed intensities: its summary gives the
// phase's volume and fraction, and no R-factor.
TEST_F(Result_Reports, ACalculatedPatternPrintsNoRFactor) {
  Copy_Example("modes_pto.pcr");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"modes_pto"}), 0) << Read("screen.txt");
  for (const char* file : {"modes_pto.sum", "modes_pto.out"}) {
    SCOPED_TRACE(file);
    const std::string text = Read(file);
    EXPECT_EQ(text.find("Bragg R-factor"), std::string::npos) << text;
    EXPECT_EQ(text.find("Rf-factor"), std::string::npos);
    EXPECT_NE(text.find(" => Calculated pattern: no observed intensities, no R-factors"), std::string::npos);
    EXPECT_NE(text.find(" => Vol:   65.600"), std::string::npos);
  }
  EXPECT_EQ(Read("screen.txt").find("Sum(Iobs)=0"), std::string::npos);
}

// In a run of two patterns each pattern has its own cell of the phase: each profile file shows
// the cell of its own pattern (the joint Pnma example with the neutron pattern's cell set apart and
// both cells fixed).
TEST_F(Result_Reports, EachProfileFileOfATwoPatternRunHoldsItsOwnCell) {
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "pnma_xn.pcr");
  const std::string cell =
      "   5.442300   7.640100   5.379600  90.000000  90.000000  90.000000\n"
      "    1.00000    1.00000    1.00000    0.00000    0.00000    0.00000\n";
  const std::size_t first = pcr.find(cell), second = pcr.find(cell, first + 1);
  ASSERT_NE(second, std::string::npos);
  const std::string fixed = "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n";
  pcr.replace(second, cell.size(), "   5.445000   7.644000   5.382000  90.000000  90.000000  90.000000\n" + fixed);
  pcr.replace(first, cell.size(), "   5.442300   7.640100   5.379600  90.000000  90.000000  90.000000\n" + fixed);
  e2e::Write(dir_ / "pnma_xn.pcr", pcr);
  Copy_Example("pnma_x.dat");
  Copy_Example("pnma_n.dat");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"pnma_xn"}), 0) << Read("screen.txt");
  const std::string one = Read("pnma_xn_1.prf"), two = Read("pnma_xn_2.prf");
  ASSERT_FALSE(one.empty());
  ASSERT_FALSE(two.empty());
  EXPECT_NE(one.substr(0, one.find('\n')).find("CELL:    5.44230   7.64010   5.37960"), std::string::npos)
      << one.substr(0, 200);
  EXPECT_NE(two.substr(0, two.find('\n')).find("CELL:    5.44500   7.64400   5.38200"), std::string::npos)
      << two.substr(0, 200);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A run that ends in a non-physical profile, or worse than its best cycle, or with a refined value
// the reader would refuse, says so in its last lines (screen and listing), after its convergence
// line; a non-physical profile and a value the next run could not read keep the state out of the
// control file (the .new file, as a fit that got worse does), a slight worsening is only
// reported. The silicon example (its previous Chi2 line removed, so that only the state
// decides), the mixture refined by profile matching, and the magnetic examples: a propagation
// vector on the zone's boundary, (1/2 0 0), refined with a single vector, a nuclear scale whose
// code ties it, ten times over, to a moment that runs away, and a time-of-flight bank whose
// beta0 and beta1 refine to a decay that is negative at the shortest d the next run generates
// (whose set-up would stop on it).
TEST_F(Result_Reports, UnsoundEndStatesAreReportedInTheLastLines) {
  struct Case {
    const char* name;
    const char* example;
    std::function<std::string(std::string)> make;
    const char* last_line;       // the beginning of the last line on the screen
    bool diverted;               // the control file is left as it was and the state goes to .new
    const char* data = nullptr;  // the data file, when not the example's own
  };
  const std::string no_chi2 = "! Current global Chi2 (Bragg contrib.) =      2.417\n";
  const std::vector<Case> cases = {
      {"a sound run", "si", [&](std::string p) { return Replaced(p, no_chi2, ""); }, " => END   Date:", false},
      {"the Gaussian FWHM squared negative over part of the pattern", "si",
       [&](std::string p) {
         return Replaced(Replaced(p, no_chi2, ""), "   0.004133  -0.007618", "   0.004133  -0.011000");
       },
       " => W A R N I N G: non-physical profile at the end: negative GAUSSIAN FWHM^2 in pattern  1", true},
      {"eta beyond 1", "si",
       [&](std::string p) {
         return Replaced(Replaced(p, no_chi2, ""), " 0.10000E-01   0.50000", " 0.10000E-01   1.14000");
       },
       " => W A R N I N G: non-physical profile at the end: eta from  1.1400 to  1.1400 (outside 0..1) for phase  1 in pattern  1",
       true},
      {"a profile-matching Chi2 that rises after its best cycle", "mix_x",
       [&](std::string p) {
         p = Replaced(p, "   2   0   0 0.0 0.0 1.0   0   0   0   0   0",
                      "   2   0   0 0.0 0.0 1.0   2   0   0   0   0");
         p = Replaced(p, "   1   0   0 0.0 0.0 1.0   0   0   0   0   0",
                      "   1   0   0 0.0 0.0 1.0   2   0   0   0   0");
         for (int phase = 0; phase < 2; ++phase)
           p = Replaced(p, "     1.00000     1.000     0.000     0.000     0.000     0.000",
                        "     0.00000     0.000     0.000     0.000     0.000     0.000");
         return Replaced(p, " 50  0.10  1.00", " 60  0.10  1.00");
       },
       " => W A R N I N G: the fit ended worse than its best cycle: Chi2", false},
      {"a propagation vector equivalent to -k refined off that point", "mag_k",
       [&](std::string p) {
         p = Replaced(p, "      5    !Number of refined parameters", "      6    !Number of refined parameters");
         return Replaced(p, "Propagation Vector  1\n    0.000000", "Propagation Vector  1\n   61.000000");
       },
       " => W A R N I N G: the propagation vector of phase  2 was refined to  0.4999", true},
      {"a moment driven beyond what the reader takes", "mag_k_start",
       [&](std::string p) {
         return Replaced(p, "    11.00000     0.000     0.000     0.000     0.000     0.000",
                         "    49.99000     0.000     0.000     0.000     0.000     0.000");
       },
       " => W A R N I N G: the refined magnetic moment component 3 of atom Mn of phase  2 is ", true, "mag_k.dat"},
      {"a decay coefficient refined through zero at the short end of the next run's range", "tof_sharp",
       [&](std::string p) {
         return Replaced(p, "    0.000000    0.000000    0.000000    0.001000    4.000000    3.630000",
                         "    0.000000    0.000000    0.000000    39.9951    4.000000    3.630000");
       },
       " => W A R N I N G: the refined decay coefficient beta = beta0 + beta1/d^4 of phase 1 in pattern 1 is -", true,
       "tof_sharp.gsa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    const std::string code = c.example;
    const std::string pcr = c.make(e2e::Read(e2e::Examples_Folder() / (code + ".pcr")));
    e2e::Write(dir_ / (code + ".pcr"), pcr);
    const std::string data = c.data != nullptr ? c.data : code + ".dat";
    Copy_Example(data);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {code, data}), 0) << Read("screen.txt");
    const std::string screen = Read("screen.txt");
    const auto last = e2e::Last_Lines(screen, 1);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].rfind(c.last_line, 0), 0u) << screen;
    EXPECT_LT(screen.find("Convergence reached at this CYCLE"), screen.rfind(last[0])) << screen;
    if (std::string(c.last_line).find("W A R N I N G") != std::string::npos) {
      EXPECT_NE(Read(code + ".out").find(last[0]), std::string::npos);
    }
    EXPECT_EQ(fs::exists(dir_ / (code + ".new")), c.diverted);
    EXPECT_EQ(Read(code + ".pcr") == pcr, c.diverted);
  }
}

// The number after `label` in text (NaN when the label is missing).
double Number_After(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size(), 20));
}

// The smallest Gaussian FWHM^2 U tan^2 + V tan + W of a control file's profile line over
// 2theta from..to degrees.
double Smallest_Width_Squared(const std::string& pcr, double from, double to) {
  const std::string head = "!       U         V          W";
  const std::size_t at = pcr.find(head);
  EXPECT_NE(at, std::string::npos);
  std::istringstream line(pcr.substr(pcr.find('\n', at) + 1));
  double u = 0, v = 0, w = 0;
  line >> u >> v >> w;
  double lowest = 1e30;
  for (double tt = from; tt <= to; tt += 0.01) {
    const double t = std::tan(tt * 3.14159265358979 / 360.0);
    lowest = std::min(lowest, (u * t + v) * t + w);
  }
  return lowest;
}

// A run whose last cycle met a negative Gaussian FWHM^2 (calculated from the parameters before
// that cycle's shifts) while those shifts left the widths positive over the whole pattern ends
// in a physical state: it says nothing non-physical, writes its control file in place, and its
// Chi2 and R_Bragg are those of the state written, which a calculation without cycles (NCY 0)
// from that file finds again without a warning. One cycle from a V too negative for the top of
// the pattern, of profile matching with W and X refined (whose next run goes on from extracted
// intensities one iteration on, so that its Chi2 is another) and of the Rietveld refinement of
// the rigid group with W refined.
TEST_F(Result_Reports, WidthsTheLastShiftsMadePhysicalAreReportedAndWrittenAsOneState) {
  struct Case {
    const char* name;
    const char* code;
    const char* codes;  // the codes line of U V W X ...
    const char* count;  // the number of refined parameters
    bool same_chi2;     // the next run's calculation gives the Chi2 and R_Bragg reported
  };
  const std::vector<Case> cases = {
      {"profile matching", "sol_x_le", "      0.000     0.000    71.000     81.000", "      8", false},
      {"Rietveld", "sol_x_rb", "      0.000     0.000    71.000      0.000", "     14", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    const std::string code = c.code;
    std::string pcr = e2e::Read(e2e::Examples_Folder() / (code + ".pcr"));
    pcr = Replaced(pcr, " 20  0.10  1.00", "  1  0.10  1.00");
    pcr = Replaced(pcr, "   0.020000  -0.010000   0.014000   0.000000", "   0.020000  -0.032500   0.012000   0.000000");
    pcr = Replaced(pcr, "      0.000     0.000    71.000      0.000", c.codes);
    const std::size_t count = pcr.find("    !Number of refined parameters");
    ASSERT_NE(count, std::string::npos);
    pcr.replace(count - 7, 7, c.count);
    e2e::Write(dir_ / (code + ".pcr"), pcr);
    Copy_Example("sol_x.dat");
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {code, "sol_x"}), 0) << Read("screen.txt");
    const std::string screen = Read("screen.txt");
    // The case is the one meant: the cycle's calculation met the negative width, and the widths
    // written are positive over the pattern (5 to 60 degrees).
    ASSERT_NE(screen.find(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern"), std::string::npos);
    const std::string written = Read(code + ".pcr");
    ASSERT_TRUE(written != pcr) << "the control file was not rewritten: " << screen;
    EXPECT_GT(Smallest_Width_Squared(written, 5.0, 60.0), 0.0) << written;
    EXPECT_EQ(screen.find("non-physical"), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists(dir_ / (code + ".new")));
    const double chi2 = Number_After(written, "! Current global Chi2 (Bragg contrib.) =");
    const double r_bragg = Number_After(Read(code + ".sum"), " => Bragg R-factor:");
    EXPECT_NEAR(Number_After(Read(code + ".sum"), " => Global user-weigthed Chi2 (Bragg contrib.):"), chi2,
                0.001 * chi2 + 0.05);
    // The state written, calculated without cycles.
    e2e::Write(dir_ / (code + ".pcr"), Replaced(written, "  1  0.1000  1.00", "  0  0.1000  1.00"));
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {code, "sol_x"}), 0) << Read("screen.txt");
    EXPECT_EQ(Read("screen.txt").find("W A R N I N G: negative"), std::string::npos) << Read("screen.txt");
    if (c.same_chi2) {
      EXPECT_NEAR(Number_After(Read(code + ".pcr"), "! Current global Chi2 (Bragg contrib.) ="), chi2, 0.001 * chi2);
      EXPECT_NEAR(Number_After(Read(code + ".sum"), " => Bragg R-factor:"), r_bragg, 0.051);
    }
  }
}

// The points under reflections and the Chi2 over them of every cycle of a listing (the cycle
// lines after "POINTS WITH BRAGG CONTRIBUTIONS"), and the Chi2 over every point not excluded.
struct Cycle_Points {
  double bragg_points, bragg_chi2, all_chi2;
};
std::vector<Cycle_Points> Listed_Cycles(const std::string& out) {
  std::vector<Cycle_Points> cycles;
  const std::string all_head = " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
  const std::string bragg_head = " ==> RELIABILITY FACTORS FOR POINTS WITH BRAGG CONTRIBUTIONS FOR PATTERN:";
  auto number_after = [&](std::size_t from, const std::string& label) {
    const std::size_t at = out.find(label, from);
    return at == std::string::npos ? -1.0 : std::stod(out.substr(at + label.size(), 14));
  };
  for (std::size_t at = out.find(all_head); at != std::string::npos; at = out.find(all_head, at + 1)) {
    const std::size_t bragg = out.find(bragg_head, at);
    if (bragg == std::string::npos) break;
    cycles.push_back(
        {number_after(bragg, " => N-P+C: "), number_after(bragg, "  Chi2: "), number_after(at, "  Chi2: ")});
  }
  return cycles;
}

// A fit whose peaks narrow while its reflection windows are ordered again in every cycle (Ias 1)
// loses points under reflections from cycle to cycle: the Chi2 over those points rises while the
// fit gets better over every point. Converged, it did not end worse than its best cycle, and its
// control file is rewritten. (Silicon fitted with Gaussian peaks from too wide a start.)
TEST_F(Result_Reports, AConvergedFitWhosePointsUnderReflectionsChangeDidNotEndWorse) {
  std::string pcr = Replaced(e2e::Read(e2e::Examples_Folder() / "si.pcr"),
                             "! Current global Chi2 (Bragg contrib.) =      2.417\n", "");
  pcr = Replaced(pcr, "   0   5   1   0   2   0   0   0   0   0   0   0",
                 "   0   5   1   0   2   0   0   0   0   0   1   0");
  pcr = Replaced(pcr, " 0.10000E-01   0.50000", " 0.10000E-01   0.00000");
  pcr = Replaced(
      pcr, "  -0.007618   0.006255   0.000000   0.018961   0.000000   0.000000    0\n      0.000      0.000      0.000",
      "  -0.007618   0.020000   0.000000   0.018961   0.000000   0.000000    0\n      0.000      0.000     51.000");
  pcr = Replaced(pcr, "      4    !Number of refined parameters", "      5    !Number of refined parameters");
  e2e::Write(dir_ / "si.pcr", pcr);
  Copy_Example("si.dat");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"si", "si.dat"}), 0) << Read("screen.txt");
  const std::string screen = Read("screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("W A R N I N G"), std::string::npos) << screen;
  EXPECT_FALSE(fs::exists(dir_ / "si.new"));
  EXPECT_NE(Read("si.pcr"), pcr);
  // The case is the one meant: the points under reflections fell, and the Chi2 over them ended
  // above its lowest by more than 1 %, while the Chi2 over every point ended at its lowest.
  const std::vector<Cycle_Points> cycles = Listed_Cycles(Read("si.out"));
  ASSERT_GE(cycles.size(), 3u);
  double bragg_lowest = 1e30, all_lowest = 1e30;
  for (const Cycle_Points& c : cycles) {
    bragg_lowest = std::min(bragg_lowest, c.bragg_chi2);
    all_lowest = std::min(all_lowest, c.all_chi2);
  }
  EXPECT_LT(cycles.back().bragg_points, 0.8 * cycles.front().bragg_points);
  EXPECT_GT(cycles.back().bragg_chi2, 1.1 * bragg_lowest);
  EXPECT_LE(cycles.back().all_chi2, 1.001 * all_lowest);
}

// A run stopped by a singular normal matrix names the parameters that made it singular (with the
// correlation of their columns when two go together) and keeps the state it solved from in its
// .new file, which reads back as a control file; the control file read is left as it was.
TEST_F(Result_Reports, ASingularStopNamesItsParametersAndKeepsTheLastGoodState) {
  const std::string no_chi2 = "! Current global Chi2 (Bragg contrib.) =      2.417\n";
  struct Case {
    const char* name;
    std::function<std::string(std::string)> make;
    const char* message;    // on the screen
    const char* parameter;  // named in the listing
  };
  const std::vector<Case> cases = {
      // Pref1 refined while Pref2 = 1 makes the preferred-orientation factor 1: a column of zeros.
      {"a parameter that changes nothing",
       [&](std::string p) {
         p = Replaced(p, "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n     0.00     0.00",
                      "  0.00000  1.00000  0.00000  0.00000  0.00000  0.00000\n    51.00     0.00");
         return Replaced(p, "      4    !Number of refined parameters", "      5    !Number of refined parameters");
       },
       " ==> Singular matrix!!, problem with Or1_ph1_pat1", "Or1_ph1_pat1"},
      // The phase twice, each with its own scale: two equal columns.
      {"two parameters that do the same",
       [&](std::string p) {
         p = Replaced(p, "   0   5   1   0   2   0", "   0   5   2   0   2   0");
         const std::size_t start = p.find(
             "!-------------------------------------------------------------------------------\n!  Data for PHASE number:   1");
         const std::size_t end = p.find("!  2Th1/TOF1");
         const std::string block = p.substr(start, end - start);
         const std::string scale_code = "     1.00000     0.000     0.000     0.000     0.000     0.000";
         std::string second =
             Replaced(Replaced(block, scale_code, "    61.00000     0.000     0.000     0.000     0.000     0.000"),
                      "PHASE number:   1", "PHASE number:   2");
         second = Replaced(second, "    41.00", "     0.00");
         p.replace(
             start, end - start,
             Replaced(block, scale_code, "    51.00000     0.000     0.000     0.000     0.000     0.000") + second);
         return Replaced(p, "      4    !Number of refined parameters", "      6    !Number of refined parameters");
       },
       " ==> Singular matrix!!, parameters Scale_ph2_pat1 and Scale_ph1_pat1: correlation of their columns  1.00000",
       "Scale_ph2_pat1 and Scale_ph1_pat1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    const std::string pcr = c.make(Replaced(e2e::Read(e2e::Examples_Folder() / "si.pcr"), no_chi2, ""));
    e2e::Write(dir_ / "si.pcr", pcr);
    Copy_Example("si.dat");
    EXPECT_EQ(e2e::Run_Tarncon(dir_, {"si", "si.dat"}), 3);
    const std::string screen = Read("screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => The parameters of cycle   1 (before its shifts) are saved in si.new"), std::string::npos)
        << screen;
    const std::string out = Read("si.out");
    EXPECT_NE(out.find(c.parameter, out.find("Singular matrix!!")), std::string::npos) << out;
    EXPECT_EQ(Read("si.pcr"), pcr);
    // The state kept is the start state, and it reads back: run again from it, the same stop.
    const std::string kept = Read("si.new");
    ASSERT_FALSE(kept.empty());
    e2e::Write(dir_ / "back.pcr", kept);
    EXPECT_EQ(e2e::Run_Tarncon(dir_, {"back", "si.dat"}), 3);
    EXPECT_NE(Read("screen.txt").find(c.message), std::string::npos) << Read("screen.txt");
  }
}

// A run stopped by a singular matrix writes no reflection file: the .new it keeps gives each
// profile-matching phase the reflections of the file read, generated (Irf 0) or the reflection
// file an earlier run wrote and named (Irf 2 and its FILE_HKL command), so that the kept file,
// its cause removed, runs to its end. The phase is the silicon example as profile matching with a
// code on a strain term of no strain model, whose derivatives are 0: in the single-pattern layout
// the writer gives Irf as held, in the multi-pattern layout (a title without COMM) it gives every
// profile-matching phase Irf 2 after a finished run, and the kept file had Irf 2 and no file.
TEST_F(Result_Reports, TheStateKeptAtASingularStopRunsAgainWithItsCauseRemoved) {
  std::string start = Replaced(e2e::Read(e2e::Examples_Folder() / "si.pcr"),
                               "   1   0   0 0.0 0.0 1.0   0   0   0   0   0       448.320   0   5   0",
                               "   0   0   0 0.0 0.0 1.0   2   0   0   0   0         0.000   0   5   0");
  start = Replaced(start,
                   "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
                   "Si     SI      0.12500  0.12500  0.12500  0.45000   0.04167   0   0   0    0\n"
                   "                  0.00     0.00     0.00    41.00      0.00\n",
                   "");
  const std::string strain_code = "     0.00000     0.000     0.000     1.000     0.000     0.000";
  const std::string no_strain_code = "     0.00000     0.000     0.000     0.000     0.000     0.000";
  start = Replaced(start, "     1.00000     0.000     0.000     0.000     0.000     0.000", strain_code);
  const struct {
    const char* name;
    bool multi_pattern, earlier_run;
  } cases[] = {{"reflections generated", false, false},
               {"multi-pattern layout", true, false},
               {"reflections of an earlier run", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    Copy_Example("si.dat");
    std::string pcr = c.multi_pattern ? Replaced(start, "COMM Silicon", "Silicon") : start;
    if (c.earlier_run) {
      e2e::Write(dir_ / "sing.pcr", Replaced(pcr, strain_code, no_strain_code));
      ASSERT_EQ(e2e::Run_Tarncon(dir_, {"sing", "si.dat"}), 0) << Read("screen.txt");
      pcr = Replaced(Read("sing.pcr"), no_strain_code, strain_code);
      ASSERT_NE(pcr.find("FILE_HKL 1 1 sing1.hkl"), std::string::npos) << pcr;
    }
    e2e::Write(dir_ / "sing.pcr", pcr);
    const std::string hkl = Read("sing1.hkl");
    EXPECT_EQ(e2e::Run_Tarncon(dir_, {"sing", "si.dat"}), 3);
    ASSERT_NE(Read("screen.txt").find(" => The parameters of cycle   1 (before its shifts) are saved in sing.new"),
              std::string::npos)
        << Read("screen.txt");
    EXPECT_EQ(Read("sing.pcr"), pcr);
    EXPECT_EQ(Read("sing1.hkl"), hkl);
    const std::string kept = Read("sing.new");
    EXPECT_EQ(kept.find("FILE_HKL") != std::string::npos, c.earlier_run) << kept;
    // The cause removed (the strain code, numbered 4 by the automatic numbering), it runs.
    const std::string again = Replaced(kept, "    41.000     0.000     0.000\n", "     0.000     0.000     0.000\n");
    e2e::Write(dir_ / "again.pcr", again);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"again", "si.dat"}), 0) << Read("screen.txt");
    EXPECT_NE(Read("screen.txt").find(" => Convergence reached at this CYCLE"), std::string::npos)
        << Read("screen.txt");
    EXPECT_NE(Read("again.new").find("FILE_HKL 1 1 again1.hkl"), std::string::npos) << Read("again.new");
  }
}

// U, V, W, X and Y refined together from the start (the profile matching of the structure-solution
// example with the pseudo-Voigt of Npr 7 and every code free) move the pattern almost alike: the
// shifts run away, the Chi2 rises, and the matrix goes singular at last on whichever parameter the
// runaway left without effect (the cell, here). The stop names the widths as the cause, as the
// matrix of its first cycle gave them; a stop whose cause lies elsewhere does not.
TEST_F(Result_Reports, ASingularStopAfterWidthsRanAwayNamesTheWidths) {
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "sol_x_le.pcr");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"   0   5   1   0   2   0", "   0   7   1   0   2   0"},
           {"      7    !Number of refined parameters", "      0    !Number of refined parameters"},
           {"  0.00000   11.0  0.00000", "  0.00000    1.0  0.00000"},
           {"    21.00   31.00   0.00", "     1.00    1.00   0.00"},
           {"  0.000   0   5   1", "  0.000   0   7   1"},
           {"   0.020000  -0.010000   0.014000   0.000000   0.000000   0.000000   0.000000    0\n"
            "      0.000     0.000    71.000      0.000      0.000      0.000      0.000",
            "   0.033939  -0.004388   0.023662   0.004693   0.001417   0.000000   0.000000    0\n"
            "      1.000     1.000     1.000      1.000      1.000      0.000      0.000"},
           {"   41.00000   51.00000   61.00000", "    1.00000    1.00000    1.00000"}})
    pcr = Replaced(pcr, from, to);
  e2e::Write(dir_ / "widths.pcr", pcr);
  Copy_Example("sol_x.dat");
  EXPECT_EQ(e2e::Run_Tarncon(dir_, {"widths", "sol_x.dat"}), 3);
  const std::string screen = Read("screen.txt");
  const std::size_t stop = screen.find(" ==> Singular matrix!!, problem with ");
  ASSERT_NE(stop, std::string::npos) << screen;
  const std::string named =
      " ==> The peak widths U-Cagl_ph1_pat1, V-Cagl_ph1_pat1 and W-Cagl_ph1_pat1 of phase 1 in pattern  1 move the "
      "calculated pattern almost alike (the smallest eigenvalue of the correlations of their columns is ";
  const std::size_t at = screen.find(named, stop);
  ASSERT_NE(at, std::string::npos) << screen;
  const std::string rest = screen.substr(at + named.size(), screen.find('\n', at) - at - named.size());
  EXPECT_NE(rest.find(" at cycle   1): refined together their shifts ran away (the Chi2 of all points from "),
            std::string::npos)
      << rest;
  EXPECT_LT(std::stod(rest), 1.0e-2) << rest;
  EXPECT_NE(Read("widths.out").find(named), std::string::npos);
  // The widths U, V, W of the silicon example refined at a singular stop of another cause, a strain
  // code of no strain model in the first cycle, whose Chi2 has not risen: not named.
  std::string si = Replaced(e2e::Read(e2e::Examples_Folder() / "si.pcr"),
                            "     1.00000     0.000     0.000     0.000     0.000     0.000\n"
                            "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
                            "   0.004133  -0.007618   0.006255   0.000000   0.018961   0.000000   0.000000    0\n"
                            "      0.000      0.000      0.000      0.000      0.000      0.000      0.000",
                            "     1.00000     0.000     0.000     1.000     0.000     0.000\n"
                            "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
                            "   0.004133  -0.007618   0.006255   0.000000   0.018961   0.000000   0.000000    0\n"
                            "      1.000      1.000      1.000      0.000      0.000      0.000      0.000");
  e2e::Write(dir_ / "si.pcr", si);
  Copy_Example("si.dat");
  EXPECT_EQ(e2e::Run_Tarncon(dir_, {"si", "si.dat"}), 3);
  EXPECT_NE(Read("screen.txt").find(" ==> Singular matrix!!, problem with Strain1_ph1_pat1"), std::string::npos)
      << Read("screen.txt");
  EXPECT_EQ(Read("screen.txt").find("The peak widths"), std::string::npos) << Read("screen.txt");
}

// A fit whose Gaussian widths go negative until the width parameters no longer act (the X-ray
// PbSO4 example from narrow start widths without Lorentzian terms, full shifts; U fixed and the
// Gaussian size term refined, whose shifts the cycle does not hold as it holds those of U, V and
// W) stops on a singular matrix: the stop says the widths went negative, and the .new file keeps
// the last state whose widths were physical, a positive FWHM^2 over the whole range, not the
// state the matrix was solved from. (Which parameter the singular diagonal names depends on the
// path of a fit this far astray, down to the last bit of a reflection's window.)
TEST_F(Result_Reports, ASingularStopOnNegativeWidthsSaysSoAndKeepsTheLastPhysicalWidths) {
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "pbso4_x_start.pcr");
  pcr = Replaced(pcr,
                 "   0.010000  -0.002000   0.006000   0.015000   0.030000   0.000000   0.000000    0\n"
                 "      1.000      1.000      1.000      1.000      1.000      0.000      0.000",
                 "   0.000200  -0.000300   0.000500   0.000000   0.000000   0.000000   0.000000    0\n"
                 "      0.000      1.000      1.000      1.000      1.000      1.000      0.000");
  e2e::Write(dir_ / "pb.pcr", pcr);
  Copy_Example("pbso4_x.dat");
  EXPECT_EQ(e2e::Run_Tarncon(dir_, {"pb", "pbso4_x.dat"}), 3);
  const std::string screen = Read("screen.txt");
  EXPECT_NE(screen.find(" ==> Singular matrix!!, problem with "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" ==> The matrix is singular because the GAUSSIAN FWHM^2 went negative in pattern  1 (phase "
                        "1: U, V, W ="),
            std::string::npos)
      << screen;
  const std::size_t saved =
      screen.find(" (before its shifts), the last with physical peak widths, are saved in pb.new");
  ASSERT_NE(saved, std::string::npos) << screen;
  const int cycle = std::stoi(screen.substr(saved - 4, 4));
  // The cycle saved is one whose sweep met no negative width: the warning is not in its block.
  const std::string head =
      "===================>>> CYCLE:" + std::string(8 - std::to_string(cycle).size(), ' ') + std::to_string(cycle);
  const std::size_t block = screen.find(head);
  ASSERT_NE(block, std::string::npos) << head;
  EXPECT_GT(screen.find("negative GAUSSIAN FWHM somewhere", block), screen.find("Writing results for cycle", block));
  EXPECT_EQ(Read("pb.pcr"), pcr);
  const std::string kept = Read("pb.new");
  const std::size_t widths = kept.find("!       U         V          W");
  ASSERT_NE(widths, std::string::npos) << kept;
  std::istringstream line(kept.substr(kept.find('\n', widths) + 1));
  double u = 0, v = 0, w = 0, x = 0, y = 0, g = 0;
  ASSERT_TRUE(line >> u >> v >> w >> x >> y >> g);
  for (double two_theta = 10.0; two_theta <= 154.0; two_theta += 0.5) {
    const double t = std::tan(two_theta * std::acos(-1.0) / 360.0);
    EXPECT_GT(u * t * t + v * t + w + g * (1.0 + t * t), 0.0) << two_theta;
  }
  // The state kept reads back as a control file.
  e2e::Write(dir_ / "back.pcr", kept);
  e2e::Run_Tarncon(dir_, {"back", "pbso4_x.dat"});
  EXPECT_NE(Read("screen.txt").find("CYCLE:       1"), std::string::npos) << Read("screen.txt");
}

}  // namespace

namespace {

// The axial divergence's S_L and D_L enter the profile alike, so the pattern fixes their sum and
// hardly their difference: refined as two parameters from equal values (the X-ray PbSO4
// example, both 0.020) the run stops at once on a singular matrix that names the pair with the
// correlation 1 of their columns; under one code (one parameter, their difference kept) the
// same fit runs to its normal end.
TEST_F(Result_Reports, AxialDivergenceHeightsRefinedApartAreOneParameterTwice) {
  const std::string heights =
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02300  0.01800\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00";
  const struct {
    const char* name;
    const char* codes;
    int status;
    const char* message;
  } cases[] = {
      {"two codes", "     1.00     1.00", 3,
       " ==> Singular matrix!!, parameters DL_asym_ph1_pat1 and SL_asym_ph1_pat1: correlation of their columns  1.00000"},
      {"one code", "    11.00    11.00", 0, " => Normal end, final calculations and writing..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    const std::string pcr = Replaced(e2e::Read(e2e::Examples_Folder() / "pbso4_x.pcr"), heights,
                                     "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.02000\n"
                                     "     0.00     0.00     0.00     0.00     0.00     0.00" +
                                         std::string(c.codes));
    e2e::Write(dir_ / "pb.pcr", pcr);
    Copy_Example("pbso4_x.dat");
    EXPECT_EQ(e2e::Run_Tarncon(dir_, {"pb", "pbso4_x.dat"}), c.status);
    EXPECT_NE(Read("screen.txt").find(c.message), std::string::npos) << Read("screen.txt");
  }
}

}  // namespace
