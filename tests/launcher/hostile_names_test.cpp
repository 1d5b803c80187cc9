// Chosen file names that hold shell characters, blanks or quotes: each stays one argument of the
// started program and never reaches a shell, checked on the argument vectors and by running
// them as processes (the terminal itself under a virtual display when one can be had).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "launcher_fixture.h"
#include "program_start.h"

namespace launcher_test {
namespace {

using Hostile_Names_Test = Launcher_Test;
using Argv = std::vector<std::string>;

std::string Text_Of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the argument vector (searched on the PATH, never through a shell) in `dir`, its output
// into dir/out.txt; ended after `seconds`. The exit status, or -1.
int Run_Argv(const Argv& argv, const fs::path& dir, int seconds = 60) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
    ::setpgid(0, 0);
    std::vector<char*> words;
    for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
    words.push_back(nullptr);
    ::execvp(words[0], words.data());
    ::_exit(127);
  }
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool On_Path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  for (std::size_t at = 0; at <= rest.size();) {
    const std::size_t colon = std::min(rest.find(':', at), rest.size());
    if (::access((rest.substr(at, colon - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = colon + 1;
  }
  return false;
}

// An editor that records how many arguments it was given and each of them on a line.
void Write_Recorder(const fs::path& path) {
  std::ofstream(path) << "#!/bin/sh\necho $# > args.txt\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> args.txt; done\n";
  fs::permissions(path, fs::perms::owner_all);
}

TEST_F(Hostile_Names_Test, ConsoleCommandsNeverHandTheTerminalASingleWord) {
  struct Row {
    const char* system;
    const char* prefix;
    const char* script;
    Argv expected;  // "@" is the working directory
  };
  const std::vector<Row> rows = {
      {"LINU",
       "xterm -e",
       "/d/run;touch X.sh",
       {"xterm", "-T", "run;touch X.sh", "-e", "nice", "-n", "0", "--", "/d/run;touch X.sh"}},
      {"LINU", "xterm -e", "-rf", {"xterm", "-T", "-rf", "-e", "nice", "-n", "0", "--", "./-rf"}},
      {"LINU", "xterm -e", "run me.sh", {"xterm", "-T", "run me.sh", "-e", "nice", "-n", "0", "--", "./run me.sh"}},
      {"MACO", "gnome-terminal --", "/d/a'b.sh", {"gnome-terminal", "--", "nice", "-n", "0", "--", "/d/a'b.sh"}},
      {"WIND", "cmd /t:0e /c", "C:\\d\\r.bat", {"cmd", "/t:0e", "/c", "C:\\d\\r.bat"}},
  };
  for (const Row& row : rows) {
    Use_System(row.system);
    tl::Toolbar_Settings.Prefix = row.prefix;
    EXPECT_EQ(tl::Script_Command(row.script).Argv, row.expected) << row.script;
  }
  // A console program without arguments is put behind the same executor; with arguments it
  // follows the prefix as it is, every argument one word.
  Use_System("LINU");
  tl::Toolbar_Settings.Prefix = "xterm -e";
  EXPECT_EQ(tl::Program_Command("trelvik", 0, {}, true).Argv,
            (Argv{"xterm", "-T", "trelvik", "-e", "nice", "-n", "0", "--", Suite() + "trelvik"}));
  EXPECT_EQ(tl::Program_Command("draskel", 0, {"a;b c'd", "dummy"}, true).Argv,
            (Argv{"xterm", "-e", Suite() + "draskel", "a;b c'd", "dummy"}));
}

TEST_F(Hostile_Names_Test, AChosenFileIsOneEditorArgument) {
  struct Row {
    const char* file;
    Argv tail;
  };
  const std::vector<Row> rows = {
      {"/d/a' 'b -c :!id 'c.pcr", {"/d/a' 'b -c :!id 'c.pcr"}},
      {"a\"b c\".pcr", {"a\"b c\".pcr"}},
      {"\"my file.pcr\"", {"my file.pcr"}},  // one pair of quotes around the whole name is taken off
      {"x;rm y.pcr", {"x;rm y.pcr"}},
      {"  plain.pcr ", {"plain.pcr"}},
      // A name an editor would read as an option or a command goes as a path of this folder.
      {"+:!touch PWNED5.pcr", {"./+:!touch PWNED5.pcr"}},
      {"-c.pcr", {"./-c.pcr"}},
      {"\"-n x.pcr\"", {"./-n x.pcr"}},
      {"/d/-c.pcr", {"/d/-c.pcr"}},
  };
  tl::Toolbar_Settings.Editor = "gedit -s";
  for (const Row& row : rows) {
    Argv expected = {"gedit", "-s"};
    expected.insert(expected.end(), row.tail.begin(), row.tail.end());
    EXPECT_EQ(tl::Editor_Command(row.file).Argv, expected) << row.file;
  }

  // Run as a process: the recording editor receives exactly one argument, the name unchanged,
  // and the file itself is left as it was.
  const fs::path dir = root_ / "work";
  Write_Recorder(dir / "record.sh");
  const std::string name = "a' 'b -c :!id 'c.pcr";
  Touch((dir / name).string(), "COMM keep me\n");
  const std::string before = Text_Of(dir / name);
  tl::Toolbar_Settings.Editor = (dir / "record.sh").string();
  const Argv argv = tl::Editor_Command((dir / name).string()).Argv;
  ASSERT_EQ(Run_Argv(argv, dir), 0) << Text_Of(dir / "out.txt");
  EXPECT_EQ(Lines_Of((dir / "args.txt").string()), (std::vector<std::string>{"1", (dir / name).string()}));
  EXPECT_EQ(Text_Of(dir / name), before);

  // A name chosen in the folder itself that begins with "+" reaches the editor as "./name": the
  // argument names the file, which is there and unchanged, and nothing of it runs.
  const std::string plus = "+:!touch PWNED5.pcr";
  Touch((dir / plus).string(), "COMM keep me too\n");
  const Argv plus_argv = tl::Editor_Command(plus).Argv;
  ASSERT_EQ(Run_Argv(plus_argv, dir), 0) << Text_Of(dir / "out.txt");
  EXPECT_EQ(Lines_Of((dir / "args.txt").string()), (std::vector<std::string>{"1", "./" + plus}));
  EXPECT_TRUE(fs::is_regular_file(dir / ("./" + plus)));
  EXPECT_EQ(Text_Of(dir / plus), "COMM keep me too\n");
  EXPECT_FALSE(fs::exists(dir / "PWNED5.pcr"));
}

TEST_F(Hostile_Names_Test, TheTerminalRunsAScriptNamedWithShellCharactersAsAFile) {
  // The terminal is found on the PATH, as the launcher finds it; setup.sh installs both.
  ASSERT_TRUE(On_Path("xterm")) << "xterm is missing from the PATH (the Debian package xterm)";
  ASSERT_TRUE(On_Path("xvfb-run")) << "xvfb-run is missing from the PATH (the Debian package xvfb)";
  const fs::path dir = root_ / "work";
  struct Row {
    const char* name;
    bool executable;
    int status;  // of the program behind the terminal: 126 cannot run, 0 ran
    bool ran;
  };
  const std::vector<Row> rows = {
      {"run;touch INJECTED.sh", false, 126, false},
      {"run$(touch INJECTED).sh", false, 126, false},
      {"ok;touch INJECTED.sh", true, 0, true},
  };
  for (const Row& row : rows) {
    fs::remove(dir / "INJECTED");
    fs::remove(dir / "ran.txt");
    const fs::path script = dir / row.name;
    std::ofstream(script) << "#!/bin/sh\necho ran > ran.txt\n";
    fs::permissions(script, row.executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    const std::string before = Text_Of(script);
    // The program's status is kept by a wrapper of the terminal's command.
    tl::Toolbar_Settings.Prefix = "xterm -e";
    Argv argv = tl::Script_Command(script.string()).Argv;
    const auto nice = std::find(argv.begin(), argv.end(), "nice");
    ASSERT_NE(nice, argv.end()) << row.name;
    ASSERT_EQ(*std::prev(nice), "-e") << row.name;
    Argv wrapped = {"xvfb-run", "-a", "xterm", "-e", "sh", "-c", "\"$@\"; echo $? > status.txt", "sh"};
    wrapped.insert(wrapped.end(), nice, argv.end());
    EXPECT_EQ(Run_Argv(wrapped, dir), 0) << row.name << ": " << Text_Of(dir / "out.txt");
    EXPECT_FALSE(fs::exists(dir / "INJECTED")) << row.name;
    EXPECT_EQ(fs::exists(dir / "ran.txt"), row.ran) << row.name;
    EXPECT_EQ(Text_Of(dir / "status.txt"), std::to_string(row.status) + "\n") << row.name;
    EXPECT_EQ(Text_Of(script), before) << row.name;
  }
  // The command as formed, run by the terminal itself: the file's name is not run as a line.
  const fs::path script = dir / "run;touch INJECTED.sh";
  fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(dir / "INJECTED");
  Argv argv = {"xvfb-run", "-a"};
  const Argv formed = tl::Script_Command(script.string()).Argv;
  argv.insert(argv.end(), formed.begin(), formed.end());
  Run_Argv(argv, dir);
  EXPECT_FALSE(fs::exists(dir / "INJECTED"));
}

}  // namespace
}  // namespace launcher_test
