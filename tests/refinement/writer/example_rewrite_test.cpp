// Every shipped example control file is written back as read: read, written, read again and
// written again, the two written texts agree. The names on the limit lines of the annealing
// examples stay right after the two blanks of their field, written from the model and after a
// run as a process.
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "writer_fixture.h"

namespace tarnvale {
namespace {

using Example_Rewrite = testing_support::Writer_Round_Trip;

std::filesystem::path Examples() {
  return std::filesystem::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
}

// Copies every example file into the test's directory (control files name their data, resolution
// and background files by the example's own names).
void Copy_Examples() {
  for (const auto& entry : std::filesystem::directory_iterator(Examples()))
    if (entry.is_regular_file())
      std::filesystem::copy_file(entry.path(), entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
}

TEST_F(Example_Rewrite, EveryExampleControlFileWritesTheSameTextTwice) {
  Copy_Examples();
  std::vector<std::string> codes;
  // tof_si too: a pattern calculation without a data file and without a "COMM" title, which
  // comes back in the multi-pattern form naming a data file that is not there.
  for (const auto& entry : std::filesystem::directory_iterator(Examples()))
    if (entry.path().extension() == ".pcr") codes.push_back(entry.path().stem().string());
  ASSERT_GT(codes.size(), 30u);
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    Data_File(1).clear();
    ASSERT_EQ(Read_Control_File(code, Read(code + ".pcr")), 0) << Messages();
    const std::string first = PCR_File_Text();
    EXPECT_EQ(Read_Control_File(code, first), 0) << Messages() << "\n" << first;
    EXPECT_EQ(PCR_File_Text(), first);
  }
}

int Run_Tarncon(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::string exe = TARNCON_EXE;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{exe.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The text after the number, limits, step and boundary code of each limit line.
std::vector<std::string> Limit_Names(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("! Limits for selected parameters", 0) == 0) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    if (line.rfind("!", 0) == 0) break;
    names.push_back(line.size() > 44 ? line.substr(44) : std::string());
  }
  return names;
}

// The set-up right-adjusts short parameter names for its listing; the writer puts a name right
// after the two blanks of its field all the same. Each annealing example is read, its names given
// the leading blanks of the set-up, written, read again and written again: the names stay where
// they were.
TEST_F(Example_Rewrite, AnnealingExamplesKeepTheNamesOfTheirLimitLines) {
  Copy_Examples();
  for (const std::string code : {"sa_pbo", "sa_mag"}) {
    SCOPED_TRACE(code);
    const std::string original = Read(code + ".pcr");
    const std::vector<std::string> names = Limit_Names(original);
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) ASSERT_EQ(name.substr(0, 3).find_first_not_of(' '), 2u) << name;
    Data_File(1).clear();
    ASSERT_EQ(Read_Control_File(code, original), 0) << Messages();
    for (int t = 1; t <= PCR.Nre; ++t) {
      std::string& name = Refined_Params.NAMPAR[Refined_Params.ILI[t]];
      name = std::string(8, ' ') + name;
    }
    const std::string written = PCR_File_Text();
    EXPECT_EQ(Limit_Names(written), names) << written;
    ASSERT_EQ(Read_Control_File(code, written), 0) << Messages();
    EXPECT_EQ(PCR_File_Text(), written);
  }
}

// One annealing run as a process, whose set-up renames the parameters, rewrites its control file
// with the names in place.
TEST_F(Example_Rewrite, AnnealingRunKeepsTheNamesOfItsLimitLines) {
  const std::string code = "sa_pbo";
  const std::string original = Read((Examples() / (code + ".pcr")).string());
  const std::vector<std::string> names = Limit_Names(original);
  ASSERT_FALSE(names.empty());
  Write(code + ".pcr", original);
  Write(code + ".int", Read((Examples() / (code + ".int")).string()));
  ASSERT_EQ(Run_Tarncon({code, code + ".int"}), 0) << Read("stdout.txt");
  EXPECT_EQ(Limit_Names(Read(code + ".pcr")), names) << Read(code + ".pcr");
}

}  // namespace
}  // namespace tarnvale
