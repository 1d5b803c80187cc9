// The console build run as a process on the example: its control file rewritten in place with
// Pcr 1, or copied to the .new file with Pcr 2, and the rewritten file run again.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../common/control_file_numbers.h"
#include "writer_fixture.h"

namespace tarnvale {
namespace {

using Tarncon_Rewrite = testing_support::Writer_Round_Trip;

// Runs tarncon in the current directory from an argument vector; returns its exit status.
int Run_Tarncon(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::vector<char*> argv;
    std::string exe = TARNCON_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Example(const std::string& name) {
  return testing_support::Work_Directory::Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/" + name);
}

TEST_F(Tarncon_Rewrite, PcrOneRewritesTheControlFileWhichRunsAgain) {
  Write("si.pcr", Example("si.pcr"));
  Write("si.dat", Example("si.dat"));
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  const std::string rewritten = Read("si.pcr");
  EXPECT_NE(rewritten, Example("si.pcr"));
  EXPECT_EQ(rewritten.substr(0, rewritten.find('\n')), Example("si.pcr").substr(0, Example("si.pcr").find('\n')));
  EXPECT_FALSE(std::filesystem::exists("si.new"));
  EXPECT_FALSE(std::filesystem::exists("si.pcr.tmp"));
  // The written file is a control file of the program: it runs, and reads into the model.
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt") << rewritten;
  Data_File(1) = "si";
  Data_Ext(1) = ".dat";
  EXPECT_EQ(Read_Control_File("si", Read("si.pcr")), 0) << Messages();
}

TEST_F(Tarncon_Rewrite, PcrTwoLeavesTheControlFileAndWritesTheNewCopy) {
  std::string text = Example("si.pcr");
  // Pcr is the fifth switch of the output line.
  const std::size_t at = text.find('\n', text.find("!Ipr Ppl Ioc Mat Pcr")) + 1;
  ASSERT_EQ(text.substr(at + 16, 4), "   1");
  text.replace(at + 16, 4, "   2");
  Write("si.pcr", text);
  Write("si.dat", Example("si.dat"));
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  EXPECT_EQ(Read("si.pcr"), text);
  ASSERT_TRUE(std::filesystem::exists("si.new"));
  Data_File(1) = "si";
  Data_Ext(1) = ".dat";
  EXPECT_EQ(Read_Control_File("si", Read("si.new")), 0) << Messages();
  EXPECT_EQ(PCR.Pcr, 2);
}

// The words of the line `offset` lines below the first line that begins with `head`.
std::vector<std::string> Words_Below(const std::string& text, const std::string& head, int offset) {
  std::vector<std::string> words;
  std::size_t begin = text.find("\n" + head);
  if (begin == std::string::npos) return words;
  for (int k = 0; k <= offset && begin != std::string::npos; ++k) begin = text.find('\n', begin + 1);
  if (begin == std::string::npos) return words;
  ++begin;
  std::istringstream line(text.substr(begin, text.find('\n', begin) - begin));
  for (std::string w; line >> w;) words.push_back(w);
  return words;
}

TEST_F(Tarncon_Rewrite, AutOneWritesTheSymmetryConstrainedCodes) {
  // Aut 1 with codes 1 (refine): x and y of the atom on 8a and the cell edge a. The site fixes
  // every coordinate, the cubic metric ties b and c to a; the updated file holds the numbered,
  // constrained codes.
  std::string text = Example("si.pcr");
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  };
  replace("                  0.00     0.00     0.00    41.00      0.00",
          "                  1.00     1.00     0.00     1.00      0.00");
  replace("  90.000000  90.000000  90.000000\n    0.00000", "  90.000000  90.000000  90.000000\n    1.00000");
  Write("si.pcr", text);
  Write("si.dat", Example("si.dat"));
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  const std::string rewritten = Read("si.pcr");
  const std::vector<std::string> atom = Words_Below(rewritten, "Si     SI", 0);
  ASSERT_EQ(atom.size(), 5u) << rewritten;
  EXPECT_EQ(atom[0], "0.00");
  EXPECT_EQ(atom[1], "0.00");
  EXPECT_EQ(atom[2], "0.00");
  EXPECT_EQ(atom[3], "61.00");  // Biso: numbered after the cell and the scale
  const std::vector<std::string> codes = Words_Below(rewritten, "!     a          b         c ", 1);
  ASSERT_EQ(codes.size(), 6u) << rewritten;
  EXPECT_EQ(codes[0], "41.00000");
  EXPECT_EQ(codes[1], codes[0]);
  EXPECT_EQ(codes[2], codes[0]);
  EXPECT_EQ(codes[3], "0.00000");
  EXPECT_NE(rewritten.find("       6    !Number of refined parameters"), std::string::npos) << rewritten;
  // The updated file reads back with the same codes.
  Data_File(1) = "si";
  Data_Ext(1) = ".dat";
  EXPECT_EQ(Read_Control_File("si", rewritten), 0) << Messages();
}

// With Aut 1 a code below 10 is a multiplier to be numbered, whatever it is: a value typed into
// the code slot of the displacement factor (0.25) refines it with a quarter of its parameter's
// shift, and the rewritten file holds 10 n + 0.25.
TEST_F(Tarncon_Rewrite, AutOneNumbersAFractionInACodeSlotAsItsMultiplier) {
  std::string text = Example("si.pcr");
  const std::string from = "                  0.00     0.00     0.00    41.00      0.00";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), "                  0.00     0.00     0.00     0.25      0.00");
  Write("si.pcr", text);
  Write("si.dat", Example("si.dat"));
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  const std::vector<std::string> atom = Words_Below(Read("si.pcr"), "Si     SI", 0);
  ASSERT_EQ(atom.size(), 5u) << Read("si.pcr");
  const double code = std::stod(atom[3]);
  EXPECT_GE(code, 10.0) << atom[3];
  EXPECT_NEAR(code - 10.0 * std::floor(code / 10.0), 0.25, 1e-6) << atom[3];
}

// The parameter number and the multiplier of a code read from what follows 10 n + m.
std::pair<int, double> Number_And_Multiplier(const std::string& code) {
  const double c = std::fabs(std::stod(code));
  const int n = static_cast<int>(c / 10.0);
  return {n, c - 10.0 * n};
}

// A code means one parameter and multiplier in every form of the file: in the multi-pattern form
// with Aut 1, a mark of 1.5 on a coordinate that the site symmetry leaves free refines it with
// half the shift of its parameter, as a single-pattern file and the guide have it, and a numbered
// code of a small multiplier (360.0001) keeps its parameter and multiplier; the rewrite runs again
// (without cycles) as written.
TEST_F(Tarncon_Rewrite, AMarkAndASmallMultiplierOfTheMultiPatternFormKeepTheirMeaning) {
  std::string text = Example("pnma_xn_start.pcr");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"\n 50  0.1000", "\n  1  0.1000"},
           {"0.50000   0   0   0    0\n                   1.00     0.00     1.00     1.00      0.00",
            "0.50000   0   0   0    0\n                   1.5     0.00   360.0001     1.00      0.00"}}) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  Write("pnma_xn_start.pcr", text);
  Write("pnma_x.dat", Example("pnma_x.dat"));
  Write("pnma_n.dat", Example("pnma_n.dat"));
  ASSERT_EQ(Run_Tarncon({"pnma_xn_start"}), 0) << Read("stdout.txt");
  const std::string first = Read("pnma_xn_start.pcr");
  const std::vector<std::string> codes = Words_Below(first, "Ca     CA", 0);
  ASSERT_EQ(codes.size(), 5u) << first;
  const auto [x_number, x_multiplier] = Number_And_Multiplier(codes[0]);
  EXPECT_GE(x_number, 1) << codes[0];
  EXPECT_NEAR(x_multiplier, 0.5, 1e-6) << codes[0];
  const auto [z_number, z_multiplier] = Number_And_Multiplier(codes[2]);
  EXPECT_GE(z_number, 1) << codes[2];
  EXPECT_NEAR(z_multiplier, 0.0001, 2e-5) << codes[2];
  Write("pnma_xn_start.pcr", quellix::testing_support::Without_Cycles(first));
  ASSERT_EQ(Run_Tarncon({"pnma_xn_start"}), 0) << Read("stdout.txt");
  // The data lines are those written (the comments give the run's Chi2 and R-factors).
  EXPECT_EQ(quellix::testing_support::Control_File_Numbers(Read("pnma_xn_start.pcr")),
            quellix::testing_support::Control_File_Numbers(quellix::testing_support::Without_Cycles(first)));
}

// The ATZ of a phase whose occupations are negative is derived negative by the set-up and written
// by the run; the next run keeps it as the file's, as it keeps a positive one, instead of deriving
// it anew from the occupations the first run refined.
TEST_F(Tarncon_Rewrite, TheNegativeAtzARunWroteIsKeptByTheNextRun) {
  std::string text = Example("si.pcr");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {" 20  0.10  1.00", "  5  0.10  1.00"},
           {"      448.320   0   5   0", "        0.000   0   5   0"},
           {"0.45000   0.04167   0   0   0    0\n                  0.00     0.00     0.00    41.00      0.00",
            "0.45000  -0.04167   0   0   0    0\n                  0.00     0.00     0.00    41.00      1.00"},
           {" 0.10000E-01   0.50000   0.00000   0.00000   0.00000   0.00000       0\n     1.00000",
            " 0.10000E-01   0.50000   0.00000   0.00000   0.00000   0.00000       0\n     0.00000"}}) {
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  Write("si.pcr", text);
  Write("si.dat", Example("si.dat"));
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  const std::string first = Read("si.pcr");
  const std::vector<std::string> head = Words_Below(first, "!Nat Dis Ang", 0);
  ASSERT_GT(head.size(), 11u) << first;
  EXPECT_LT(std::stod(head[11]), 0.0) << first;
  // The occupation moved: derived anew, the ATZ would follow it.
  EXPECT_NE(Words_Below(first, "!Atom   Typ", 0)[6], "-0.04167") << first;
  Write("si.pcr", quellix::testing_support::Without_Cycles(first));
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  EXPECT_EQ(Words_Below(Read("si.pcr"), "!Nat Dis Ang", 0), head);
}

// The limit line of a least-squares refinement keeps the step and the boundary code the file
// gave, which a search made of the file takes: rewritten after the cycles (whose shifts and
// normal equations fill the run arrays the reader put them in) and again without them.
TEST_F(Tarncon_Rewrite, TheLimitLineOfARefinementKeepsItsStepAndBoundaryCode) {
  std::string text = Example("tof_sharp.pcr");
  const std::string from = "   5      0.5000     20.0000      0.0000   0  Alpha1";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), "   5      0.5000     20.0000     -0.2500   1  Alpha1");
  Write("tof_sharp.pcr", text);
  Write("tof_sharp.gsa", Example("tof_sharp.gsa"));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Run_Tarncon({"tof_sharp"}), 0) << Read("stdout.txt");
    const std::string rewritten = Read("tof_sharp.pcr");
    const std::vector<std::string> limit = Words_Below(rewritten, "! Limits for selected parameters", 0);
    ASSERT_EQ(limit.size(), 6u) << rewritten;
    EXPECT_EQ(limit[3], "-0.2500") << rewritten;
    EXPECT_EQ(limit[4], "1") << rewritten;
    Write("tof_sharp.pcr", quellix::testing_support::Without_Cycles(rewritten));
  }
}

// A search whose cooling factor is given with more digits than its field shows runs, and its
// rewritten file runs again with the same factor.
TEST_F(Tarncon_Rewrite, AnAnnealingWithACoolingFactorOfFiveDecimalsRunsTwice) {
  std::string text = Example("sa_p21.pcr");
  // Four temperatures, as the found file has them (the example's 120 would cool to 0).
  const std::string from = " 40.00000   0.9300  0.00010      120";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), " 40.00000  0.00005  0.00010        4");
  Write("sa_p21.pcr", text);
  Write("sa_p21.int", Example("sa_p21.int"));
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Run_Tarncon({"sa_p21"}), 0) << Read("stdout.txt");
    const std::string rewritten = Read(std::filesystem::exists("sa_p21.new") ? "sa_p21.new" : "sa_p21.pcr");
    const std::vector<std::string> settings = Words_Below(rewritten, "!  T_ini    Anneal", 0);
    ASSERT_GT(settings.size(), 1u) << rewritten;
    EXPECT_EQ(settings[1], "0.00005") << rewritten;
    Write("sa_p21.pcr", rewritten);
  }
}

// A value at a limit of what its field means, run, its control file rewritten and run again, as
// the next run of a user: both runs end well, the second rewrite is the first, and the field
// keeps the value (a code's parameter and multiplier, a bank angle within 2 degrees of the beam,
// a Brindley coefficient the field's three decimals would make 0, the reader's default); a
// profile-matching phase whose reflections all lie beyond the first wavelength keeps the
// reflection file it read (the same file it would write), and a calculation without a data file
// stays one.
TEST_F(Tarncon_Rewrite, ValuesAtTheLimitsOfTheirFieldsRunAgainFromTheRewrittenFile) {
  struct Change {
    std::string from, to;
  };
  struct Limit_Case {
    const char* what;
    std::string code;
    std::vector<std::string> files;  // beside the control file
    std::vector<std::string> args;
    std::vector<Change> changes;
    std::string head;     // the line above the data line that holds the field
    std::size_t word;     // the field among the words of the data line
    std::string written;  // the field as both rewrites hold it
    std::string file;     // a file of the second run that shows the value
    std::string shown;
    std::string reflections = {};  // the reflection file that a run of the example writes first
  };
  const std::string no_cycles_si = "  0  0.10  1.00", no_cycles_tof = "  0  0.0500  1.00";
  const std::vector<Limit_Case> cases = {
      {"a code whose multiplier rounds to the next parameter's code",
       "si",
       {"si.dat"},
       {"si", "si.dat"},
       {{"   0   0   0   0   0   0   0   0   0   1\n", "   0   0   0   0   0   0   0   0   0   0\n"},
        {" 20  0.10  1.00", no_cycles_si},
        {"0.00    41.00      0.00", "0.00    49.999      0.00"}},
       "Si     SI",
       3,
       "49.999",
       "si.out",
       "  ->  Parameter number    4   -> Symbolic Name:          Biso_Si_ph1"},
      {"a bank angle within 2 degrees of the beam, given as 2 sin(theta)",
       "tof_sharp",
       {"tof_sharp.gsa"},
       {"tof_sharp"},
       {{" 20  0.0500  1.00", no_cycles_tof}, {"    90.000    0.00   0", "     0.010    0.00   0"}},
       "!    Zero    Code",
       6,
       "0.010",
       "tof_sharp.out",
       " => T.O.F. 2theta average detector angle      :      0.573"},
      {"a Brindley coefficient below 0.0005",
       "tof_sharp",
       {"tof_sharp.gsa"},
       {"tof_sharp"},
       {{" 20  0.0500  1.00", no_cycles_tof},
        {"  0.000  0.000  1.000  1.000  0.000", "  0.000  0.000  1.000 0.0004  0.000"}},
       "! Pr1    Pr2",
       3,
       "0.0004",
       "tof_sharp.sum",
       "Brindley:  0.0004"},
      {"a code given with more decimals than its field, which two would carry into the next parameter",
       "tof_sharp",
       {"tof_sharp.gsa"},
       {"tof_sharp"},
       {{" 20  0.0500  1.00", no_cycles_tof}, {"0.00     31.00      0.00", "0.00     39.9951      0.00"}},
       "Si     SI",
       3,
       "39.9951",
       "tof_sharp.out",
       "                 Codes:    0.00000   0.00000   0.00000  39.99510   0.00000"},
      {"a Brindley coefficient whose widened text would round back",
       "tof_sharp",
       {"tof_sharp.gsa"},
       {"tof_sharp"},
       {{" 20  0.0500  1.00", no_cycles_tof},
        {"  0.000  0.000  1.000  1.000  0.000", "  0.000  0.000  1.000  0.00049  0.000"}},
       "! Pr1    Pr2",
       3,
       "0.00049",
       "tof_sharp.sum",
       "Brindley:  0.0005"},
      {"a muR just above the 1e-4 at which no absorption is corrected",
       "si",
       {"si.dat"},
       {"si", "si.dat"},
       {{" 20  0.10  1.00", no_cycles_si}, {"  0.9100  0.0000   40.00", "  0.9100  0.000149   40.00"}},
       "! Lambda1  Lambda2",
       6,
       "0.000149",
       "si.out",
       " => Absorption correction (AC), muR-eff =   0.0001"},
      {"an Aut 1 code below 0.001, which marks nothing and so fixes its value",
       "si",
       {"si.dat"},
       {"si", "si.dat"},
       {{" 20  0.10  1.00", no_cycles_si}, {"    41.00      0.00", "    0.0005      0.00"}},
       "Si     SI",
       3,
       "0.00",
       "si.out",
       "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000"},
      {"a profile-matching phase without a reflection at the first wavelength",
       "sol_x_le",
       {"sol_x.dat"},
       {"sol_x_le", "sol_x"},
       {{" 1.540560 1.540560  0.00000", "15.405600 1.540560  0.00000"},
        {"   0   0   0 0.0 0.0 1.0   2   0", "   0   0   0 0.0 0.0 1.0   2   2"},
        {" 20  0.10  1.00", no_cycles_si}},
       "!Nat Dis Ang Pr1",
       7,
       "2",
       "stdout.txt",
       " => W A R N I N G: no reflection of phase  1 lies at the first wavelength in pattern  1: its reflection file "
       "sol_x_le1.hkl is not written, and the control file keeps the one the run read",
       "sol_x_le1.hkl"},
      {"a calculation without a data file, rewritten in place",
       "tof_si",
       {},
       {"tof_si"},
       {{"   0   2   1   0   2   0", "   0   2   1   0   1   0"}},
       "!File names of data",
       0,
       "tof_si",
       "tof_si.out",
       " => T.O.F. 2theta average detector angle      :    145.000"},
  };
  for (const Limit_Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all("run");
    std::filesystem::create_directory("run");
    std::filesystem::current_path("run");
    for (const std::string& f : c.files) Write(f, Example(f));
    Write(c.code + ".pcr", Example(c.code + ".pcr"));
    // The profile-matching phase reads the reflection file that a run of the example wrote.
    if (!c.reflections.empty()) {
      ASSERT_EQ(Run_Tarncon(c.args), 0) << Read("stdout.txt");
    }
    const std::string reflections = c.reflections.empty() ? std::string() : Read(c.reflections);
    std::string text = Example(c.code + ".pcr");
    for (const Change& change : c.changes) {
      const std::size_t at = text.find(change.from);
      ASSERT_NE(at, std::string::npos) << change.from;
      text.replace(at, change.from.size(), change.to);
    }
    Write(c.code + ".pcr", text);
    ASSERT_EQ(Run_Tarncon(c.args), 0) << Read("stdout.txt");
    const std::string first = Read(c.code + ".pcr");
    ASSERT_NE(first, text);
    ASSERT_EQ(Run_Tarncon(c.args), 0) << Read("stdout.txt") << first;
    const std::string second = Read(c.code + ".pcr");
    EXPECT_EQ(second, first);
    const std::vector<std::string> words = Words_Below(second, c.head, 0);
    ASSERT_GT(words.size(), c.word) << second;
    EXPECT_EQ(words[c.word], c.written) << second;
    EXPECT_NE(Read(c.file).find(c.shown), std::string::npos) << Read(c.file);
    if (!c.reflections.empty()) {
      EXPECT_EQ(Read(c.reflections), reflections);
    }
    std::filesystem::current_path("..");
  }
}

// The real files whose values are given with more digits than their fields show (the PbSO4
// round robin's Cthm 0.42857, a POWGEN calibration's Dtt2 -0.981526 and Gam-2 2.25869), run
// without cycles: the rewrite holds every value the file gave (but the plot range, which the run
// bounds by the data's range, and the range of a time-of-flight bank, which it takes from the
// data), runs as the file it was made from did, to the last digit of its
// summary and listing (dates aside), and is written again as it stands.
TEST_F(Tarncon_Rewrite, TheRewriteOfARealFileKeepsEveryDigitOfEveryValue) {
  namespace fs = std::filesystem;
  namespace ts = quellix::testing_support;
  struct Real_File {
    std::string folder, code;
    std::vector<std::string> args;
  };
  const std::vector<Real_File> cases = {
      {"round_robin", "pbax_start", {"pbax_start", "PBSO4.XRA"}},
      {"round_robin", "pbanx_start", {"pbanx_start"}},
      {"round_robin", "pban_start", {"pban_start", "PBSO4.CWN"}},
      {"tof_alph1_real", "mn3o4_b2_alph1", {"mn3o4_b2_alph1", "mn3o4_b2.xye"}},
  };
  for (const Real_File& c : cases) {
    SCOPED_TRACE(c.code);
    const fs::path here = fs::current_path();
    std::string outputs[2][2];
    std::string rewrite;
    for (int run = 0; run < 2; ++run) {
      const fs::path dir = here / (c.code + std::to_string(run));
      fs::create_directories(dir);
      for (const fs::directory_entry& e : fs::directory_iterator(fs::path(TARNVALE_TEST_DATA) / c.folder))
        if (e.path().extension() != ".pcr" && e.path().extension() != ".md")
          fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
      fs::current_path(dir);
      const std::string given =
          run == 0 ? ts::Without_Cycles(Read(std::string(TARNVALE_TEST_DATA) + "/" + c.folder + "/" + c.code + ".pcr"))
                   : rewrite;
      Write(c.code + ".pcr", given);
      ASSERT_EQ(Run_Tarncon(c.args), 0) << Read("stdout.txt");
      const std::string written = Read(c.code + ".pcr");
      if (run == 0) {
        rewrite = written;
        const std::vector<float> lost = ts::Lost_Numbers(
            ts::Control_File_Numbers(given, {"Pattern to plot", "TOF-min"}), ts::Control_File_Numbers(written));
        std::string said;
        for (float v : lost) said += " " + std::to_string(v);
        EXPECT_TRUE(lost.empty()) << "written without" << said << "\n" << written;
      } else {
        EXPECT_EQ(written, rewrite);
      }
      outputs[run][0] = Read(c.code + ".sum");
      outputs[run][1] = Read(c.code + ".out");
      fs::current_path(here);
    }
    EXPECT_EQ(ts::Run_Output_Difference(outputs[0][0], outputs[1][0]), "") << "summary";
    EXPECT_EQ(ts::Run_Output_Difference(outputs[0][1], outputs[1][1]), "") << "listing";
  }
}

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Tarncon_Failure = testing_support::Writer_Round_Trip;

// The run writes the rest of its final output and ends as a run without its final output,
// naming the file.
TEST_F(Tarncon_Failure, AControlFileThatCannotBeWrittenFailsTheRun) {
  std::string text = Example("si.pcr");
  const std::size_t at = text.find('\n', text.find("!Ipr Ppl Ioc Mat Pcr")) + 1;
  text.replace(at + 16, 4, "   2");
  Write("si.pcr", text);
  Write("si.dat", Example("si.dat"));
  // A directory where the .new copy should go.
  std::filesystem::create_directories("si.new/inside");
  EXPECT_EQ(Run_Tarncon({"si", "si.dat"}), Exit_Run_Incomplete);
  EXPECT_NE(Read("stdout.txt")
                .find(" => Error writing the control file si.new: si.new (Is a directory); si.new is left as it was"),
            std::string::npos)
      << Read("stdout.txt");
  EXPECT_EQ(Read("si.pcr"), text);
  EXPECT_TRUE(std::filesystem::exists("si.prf"));
}

}  // namespace
}  // namespace tarnvale
