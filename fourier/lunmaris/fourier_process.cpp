// Running the suite's console Fourier program on the current control file.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "density_map.h"
#include "system/paths.h"

namespace lunmaris {

namespace {

namespace fs = std::filesystem;

// The suite directory: lunmaris's own, else TARNVALE (which lunmaris sets, when it is unset, to
// the install or build tree it belongs to).
std::string Fourier_Suite_Directory() {
  std::string suite = State.Suite_Dir;
  if (suite.empty()) {
    const char* env = std::getenv("TARNVALE");
    if (env) suite = env;
  }
  return suite;
}

// The suite directory's fourier: never a program found through the search path.
std::string Fourier_Program_Path() {
  for (const std::string& place : quellix::system::Suite_Program_Places(Fourier_Suite_Directory(), "fourier"))
    if (quellix::system::Executable_File(place)) return place;
  return {};
}

// Why fourier cannot be started, naming the places looked at.
std::string Fourier_Program_Missing() {
  const std::string suite = Fourier_Suite_Directory();
  if (suite.find_first_not_of(' ') == std::string::npos)
    return "the program fourier is looked for only in the suite directory, and none is set: TARNVALE is unset "
           "and no folder at or above the folder of lunmaris holds bin/fourier";
  std::string missing = quellix::system::Suite_Program_Missing(suite, "fourier");
  if (!missing.empty() && missing.back() == '.') missing.pop_back();
  return missing;
}

// Starts argv[0] with its arguments in `directory`, output discarded, and waits: the exit
// status, or -1 when it could not be started or did not end normally.
int Run_Hidden(const std::vector<std::string>& argv, const std::string& directory) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(127);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

void Run_Fourier_Program() {
  auto& s = State;
  s.Fourier_Done = false;
  if (s.Dialog_Cancelled || s.Error_Flag) return;
  const std::string program = Fourier_Program_Path();
  if (program.empty()) {
    Show_Error("Error executing Fourier Calculations: " + Fourier_Program_Missing());
    s.Error_Flag = true;
    return;
  }
  const fs::path inp(s.Inp_File);
  const int status = Run_Hidden({program, quellix::system::Program_File_Argument(inp.filename().string())},
                                inp.parent_path().string());
  if (status < 0 || status == 127) {
    Show_Error("Error executing Fourier Calculations");
    s.Error_Flag = true;
    return;
  }
  s.Fourier_Done = true;
  s.Dialog_Cancelled = false;
  // A run in error leaves an old map or none: it is not loaded as if it were this run's.
  if (status != 0) {
    Show_Error("Fourier Program finished in Error: see the listing " +
               Change_Extension(inp.filename().string(), "fout"));
    s.Error_Flag = true;
  }
}

}  // namespace lunmaris
