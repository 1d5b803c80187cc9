// The console build run as a process on the example: its control file rewritten in place with
// Pcr 1, or copied to the .new file with Pcr 2, and the rewritten file run again.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

}  // namespace
}  // namespace tarnvale

namespace tarnvale {
namespace {

using Tarncon_Failure = testing_support::Writer_Round_Trip;

TEST_F(Tarncon_Failure, AControlFileThatCannotBeWrittenFailsTheRun) {
  std::string text = Example("si.pcr");
  const std::size_t at = text.find('\n', text.find("!Ipr Ppl Ioc Mat Pcr")) + 1;
  text.replace(at + 16, 4, "   2");
  Write("si.pcr", text);
  Write("si.dat", Example("si.dat"));
  // A directory where the .new copy should go.
  std::filesystem::create_directories("si.new/inside");
  EXPECT_EQ(Run_Tarncon({"si", "si.dat"}), Exit_Stopped);
  EXPECT_NE(Read("stdout.txt").find(" => Error opening file: si.new"), std::string::npos) << Read("stdout.txt");
  EXPECT_EQ(Read("si.pcr"), text);
}

}  // namespace
}  // namespace tarnvale
