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
