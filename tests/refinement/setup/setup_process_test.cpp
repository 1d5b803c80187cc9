// The console build run as a process through the whole set-up of a constant-wavelength powder
// run (the silicon example on a full pattern): the listing, summary and symmetry file carry the
// set-up's account, and a set-up stop ends the run with its message and a non-zero status.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/tool_process.h"
#include "base/shell_state.h"

namespace tarnvale {
namespace {

namespace fs = std::filesystem;

using quellix::testing_support::Read_Text_File;
using Run_Result = quellix::testing_support::Captured_Run;

// Runs tarncon in `dir` from an argument vector, standard input empty.
Run_Result Run_Tarncon(const fs::path& dir, const std::vector<std::string>& args) {
  return quellix::testing_support::Run_Captured(dir, TARNCON_EXE, args);
}

// The example control file with the symmetry-file and results-file switches on and one line
// replaced.
std::string Control_File(const std::string& from = "", const std::string& to = "") {
  std::string text = Read_Text_File(fs::path(TARNVALE_TEST_DATA) / "../../docs/examples/si.pcr");
  const std::string switches = "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0";
  const std::size_t at = text.find(switches);
  if (at != std::string::npos)
    text.replace(at, switches.size(), "   0   0   1   0   1   0   4   0   0   1   0   1   1   0   0   0   0");
  // The flat test pattern gives the cycles nothing to converge to: one cycle.
  const std::string cycles = "\n 20  0.10";
  const std::size_t c = text.find(cycles);
  if (c != std::string::npos) text.replace(c, cycles.size(), "\n  1  0.10");
  if (!from.empty()) {
    const std::size_t f = text.find(from);
    if (f != std::string::npos) text.replace(f, from.size(), to);
  }
  return text;
}

// A flat pattern of 5501 points from 10 to 120 degrees.
std::string Data_File() {
  std::ostringstream s;
  s << "10.0 0.02 120.0\n";
  for (int i = 0; i < 5501; ++i) s << 100 + (i % 7) << ((i % 10 == 9) ? "\n" : " ");
  s << "\n";
  return s.str();
}

class Setup_Process : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_setup_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "si.dat") << Data_File();
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

bool Has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

TEST_F(Setup_Process, AConstantWavelengthRunGoesThroughTheSetUp) {
  std::ofstream(dir_ / "si.pcr") << Control_File();
  const Run_Result r = Run_Tarncon(dir_, {"si", "si.dat"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string out = Read_Text_File(dir_ / "si.out");
  const std::string sum = Read_Text_File(dir_ / "si.sum");
  const std::string sym = Read_Text_File(dir_ / "si.sym");
  // The parts of the listing in the order of the set-up.
  const std::vector<std::string> listing = {
      " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1",
      " ==> INPUT/OUTPUT OPTIONS:",
      " => Number of cycles:    1",
      " => Excluded regions for Pattern#  1",
      " =>------->  PATTERN number:  1",
      "     2Thmin:      10.000000  2Thmax:     120.000000  Step:       0.020000  No. of points:   5501",
      " => Phase  No. 1",
      " => Symmetry information on space group: F d 3 m",
      " -> The multiplicity of the general position is: 192",
      " Si     SI                 0.12500   0.12500   0.12500   0.45000   0.04167           0    0    0    8",
      " => The density (volumic mass) of the compound is:    2.329 g/cm3",
      " => Cell constraints according to Laue symmetry: m-3m ",
      " => Laue symmetry m-3m  will be used to generate HKL for pattern#   1",
      " => The number of reflections generated is:     12",
      " SYMBOLIC NAMES AND INITIAL VALUES OF PARAMETERS TO BE VARIED:",
      " => No optimization for routine tasks",
  };
  std::size_t at = 0;
  for (const std::string& line : listing) {
    const std::size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << out;
    at = found;
  }
  EXPECT_TRUE(Has(sum, " => The density (volumic mass) of phase 1 is:    2.329 g/cm3")) << sum;
  EXPECT_TRUE(Has(sum, " => Crystal Structure Refinement for phase: 1")) << sum;
  EXPECT_TRUE(Has(sym, "            SYMMETRY INFORMATION ON PHASE: 1")) << sym;
  EXPECT_TRUE(
      Has(sym, "  -> Information on Atom: Si     at position:    0.12500   0.12500   0.12500  Multiplicity:   8"));
  EXPECT_TRUE(Has(r.out, " => End of preliminary calculations !")) << r.out;
  // The data file named on the command line is read as the first pattern's.
  EXPECT_TRUE(Has(r.out, " => Reading intensity file of pattern  1  si.dat\n")) << r.out;
  // The results file starts with its header records.
  const std::string rpa = Read_Text_File(dir_ / "si.rpa");
  EXPECT_EQ(rpa.rfind("TITL  Silicon standard, constant-wavelength X-rays", 0), 0u) << rpa;
  EXPECT_TRUE(Has(rpa, "GLB1     1       0       0       0       0")) << rpa;
  // The refined parameters each reach the normal matrix: no hole is reported.
  EXPECT_FALSE(Has(out, "Hole in the matrix"));
}

// Weighting scheme 3: the variances of the pattern are corrected from corr_var.wgt, and the
// two diagnostic files are written beside the run.
TEST_F(Setup_Process, VarianceCorrectionsOfWeightingScheme3) {
  std::ofstream(dir_ / "si.pcr") << Control_File("   0   5   1   0   2   0   0   0   0",
                                                 "   0   5   1   0   2   0   0   0   3");
  std::ofstream(dir_ / "corr_var.wgt") << "variance table\n0 0.5\n10 2\n40 3\n70 4\n100 3\n115 2\n125 1\n";
  const Run_Result r = Run_Tarncon(dir_, {"si", "si.dat"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string out = Read_Text_File(dir_ / "si.out");
  EXPECT_TRUE(Has(out, " => File for modifying variances => corr_var.wgt")) << out;
  EXPECT_TRUE(Has(out, "    Multiplier factor:     0.5000"));
  EXPECT_TRUE(Has(out, "    Scattering variable: 2Theta "));
  const std::string var = Read_Text_File(dir_ / "test_var.xy");
  int lines = 0;
  for (char c : var) lines += c == '\n';
  EXPECT_EQ(lines, 5501);
  // The first point, 2theta 10 with 100 counts: 100 - 0.5 * 2^2.
  EXPECT_EQ(var.rfind("            10.00000           100.00000             4.00000            98.00000\n", 0), 0u)
      << var.substr(0, 200);
  EXPECT_FALSE(Read_Text_File(dir_ / "test_var2.xy").empty());
}

TEST_F(Setup_Process, ANeutronRunTakesScatteringLengths) {
  // Job 1: neutrons of 1.594 A, 10 to 150 degrees.
  std::string pcr = Control_File("   0   5   1   0   2   0   0", "   1   5   1   0   2   0   0");
  const std::string wave = " 1.540560 1.544390  0.50000";
  pcr.replace(pcr.find(wave), wave.size(), " 1.594000 1.594000  0.00000");
  const std::string range = "     10.0000   0.020000   120.0000";
  pcr.replace(pcr.find(range), range.size(), "     10.0000   0.020000   150.0000");
  std::ofstream(dir_ / "si.pcr") << pcr;
  std::ostringstream data;
  data << "10.0 0.02 150.0\n";
  for (int i = 0; i < 7001; ++i) data << 100 << ((i % 10 == 9) ? "\n" : " ");
  std::ofstream(dir_ / "si.dat") << data.str() << "\n";
  const Run_Result r = Run_Tarncon(dir_, {"si", "si.dat"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string out = Read_Text_File(dir_ / "si.out");
  EXPECT_TRUE(Has(out, " => Global Refinement of neutron powder data")) << out;
  // The fourteen reflections of the independent table up to 150 degrees.
  EXPECT_TRUE(Has(out, " => The number of reflections generated is:     14")) << out;
  // The scattering length of silicon, 4.149 fm, in units of 1e-12 cm.
  EXPECT_TRUE(Has(out, " => Scattering lengths:\n\n SI     0.4149")) << out;
}

TEST_F(Setup_Process, ReflectionsAreReadFromTheRunsReflectionFile) {
  // Irf 1: the reflections of phase 1 come from si1.hkl, each of the doublet's components an entry.
  std::ofstream(dir_ / "si.pcr") << Control_File("   1   0   0 0.0 0.0 1.0   0   0   0   0   0",
                                                 "   1   0   0 0.0 0.0 1.0   0   1   0   0   0");
  std::ofstream(dir_ / "si1.hkl") << "Silicon reflections\n   h   k   l  mult\n   1   1   1   8\n   2   2   0  12\n"
                                     "   3   1   1  24\n   9   9   9   8\n";
  const Run_Result r = Run_Tarncon(dir_, {"si", "si.dat"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const std::string out = Read_Text_File(dir_ / "si.out");
  EXPECT_TRUE(Has(out, " => Given Laue symmetry m-3m  Indices are read from file")) << out;
  EXPECT_TRUE(Has(out, " => The Number of Reflections read for phase     1 and pattern#   1 is:   6")) << out;
  EXPECT_TRUE(Has(r.out, " Reading reflections for pattern: ")) << r.out;
}

TEST_F(Setup_Process, SetUpStopsEndTheRunWithTheirMessage) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const std::vector<Case> cases = {
      // A job type of no meaning.
      {"   0   5   1   0   2   0   0", "   5   5   1   0   2   0   0", " Invalid JOBTYP"},
      // A reflection switch of no meaning.
      {"   1   0   0 0.0 0.0 1.0   0   0   0   0   0", "   1   0   0 0.0 0.0 1.0   0   7   0   0   0",
       " Illegal IRF value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::ofstream(dir_ / "si.pcr") << Control_File(c.from, c.to);
    const Run_Result r = Run_Tarncon(dir_, {"si", "si.dat"});
    EXPECT_NE(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(Has(r.out + r.err, c.message)) << r.out << r.err;
  }
}

}  // namespace
}  // namespace tarnvale
