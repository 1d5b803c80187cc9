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
#include <vector>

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
