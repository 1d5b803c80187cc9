// Every program page's example, run as written: the commands of its Example section run in a copy
// of the source tree (its top-level folders linked, build/ the build under test) with TARNVALE
// unset and only what a command sets itself, and each output line the page shows after a command
// must come out of that command, in the page's order ("..." stands for lines left out). A window
// program (by the README's table) of a build that has it must exist, with the files (or codes of
// files) its command names, and start offscreen without failing; it waits for the user, so it is
// ended after a few seconds. Every process is bounded in time. The commands are read without a
// shell: "&&" chains, mkdir -p, cp with wildcards, cd, NAME=value before a program ($PWD the
// current folder), printf '...' | as the keyboard, and < /dev/null, > /dev/null. The same
// examples run once more with every program of the build taken from an install of it (cmake
// --install into a folder of the test's own), so that an installed suite is seen to find its
// databases and the programs it starts without TARNVALE too.
#include <fcntl.h>
#include <fnmatch.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "docs_tree.h"
#include "system/paths.h"

namespace fs = std::filesystem;
using docs_tree::Lines;
using docs_tree::Read_Text;
using docs_tree::Source;

namespace {

// One "$ " line of a page and the lines shown under it.
struct Command_Line {
  std::string text;
  std::vector<std::string> shown;
  bool starts_block = false;
};

std::vector<Command_Line> Example_Commands(const std::string& page) {
  std::vector<Command_Line> commands;
  bool in_example = false, in_block = false;
  for (const std::string& line : Lines(page)) {
    if (line.rfind("## ", 0) == 0) {
      in_example = line == "## Example";
      continue;
    }
    if (!in_example) continue;
    if (line.rfind("    ", 0) != 0) {
      in_block = false;
      continue;
    }
    const std::string body = line.substr(4);
    if (body.rfind("$ ", 0) == 0) {
      commands.push_back({body.substr(2), {}, !in_block});
    } else if (!commands.empty() && body != "...") {
      commands.back().shown.push_back(body);
    }
    in_block = true;
  }
  return commands;
}

// Words of a command line, quotes removed; a quoted word keeps its blanks.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'' || c == '"') {
      const std::size_t end = text.find(c, i + 1);
      word += text.substr(i + 1, end - i - 1);
      i = end;
      any = true;
    } else if (c == ' ') {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

std::string Right_Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// The paths a word with wildcards in its last part names, sorted; the word itself without them.
std::vector<fs::path> Expand(const fs::path& cwd, const std::string& word) {
  const fs::path p = cwd / word;
  if (word.find_first_of("*?") == std::string::npos) return {p};
  std::set<fs::path> found;
  for (const auto& entry : fs::directory_iterator(p.parent_path()))
    if (::fnmatch(p.filename().c_str(), entry.path().filename().c_str(), 0) == 0) found.insert(entry.path());
  return {found.begin(), found.end()};
}

// Waits at most `seconds` for the process; one still running then is killed. False when it was.
bool Wait_Bounded(pid_t pid, int seconds, int& status) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < end) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid || (done < 0 && errno != EINTR)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return false;
}

// A console program's run may take this long (the sanitizer build is slow); a window program
// that has not failed after its start is ended after the second bound.
constexpr int Console_Seconds = 300, Window_Start_Seconds = 3;

struct Runner {
  fs::path top, cwd;
  std::set<std::string> window_programs;
  fs::path installed;  // when not empty, the bin/ folder of the install whose programs are run
  std::string output;  // what the last program run wrote

  // Runs one command of a chain; false with a message when it fails.
  bool Run(std::vector<std::string> w, std::string& fault) {
    std::string keyboard;
    if (w.size() >= 3 && w[0] == "printf") {
      const auto bar = std::find(w.begin(), w.end(), "|");
      for (std::size_t i = 0; i < w[1].size(); ++i) {
        if (w[1][i] == '\\' && i + 1 < w[1].size() && w[1][i + 1] == 'n') {
          keyboard += '\n';
          ++i;
        } else {
          keyboard += w[1][i];
        }
      }
      w.erase(w.begin(), bar + 1);
    }
    if (w[0] == "mkdir") {
      fs::create_directories(cwd / w.back());
      return true;
    }
    if (w[0] == "cd") {
      cwd = fs::weakly_canonical(cwd / w[1]);
      return true;
    }
    if (w[0] == "cp") {
      const fs::path to = cwd / w.back();
      for (std::size_t i = 1; i + 1 < w.size(); ++i) {
        const auto from = Expand(cwd, w[i]);
        if (from.empty()) fault = "nothing matches " + w[i];
        for (const fs::path& f : from) {
          std::error_code ec;
          fs::copy_file(f, fs::is_directory(to) ? to / f.filename() : to, fs::copy_options::overwrite_existing, ec);
          if (ec) fault = "cp " + f.string() + ": " + ec.message();
        }
      }
      return fault.empty();
    }
    std::vector<std::pair<std::string, std::string>> environment;
    while (!w.empty() && w[0].find('=') != std::string::npos && w[0].find('/') > w[0].find('=')) {
      std::string value = w[0].substr(w[0].find('=') + 1);
      if (value.rfind("$PWD", 0) == 0) value = cwd.string() + value.substr(4);
      environment.emplace_back(w[0].substr(0, w[0].find('=')), value);
      w.erase(w.begin());
    }
    bool quiet = false;
    for (std::size_t i = 0; i + 1 < w.size();) {
      if ((w[i] == "<" || w[i] == ">") && w[i + 1] == "/dev/null") {
        quiet = quiet || w[i] == ">";
        w.erase(w.begin() + static_cast<long>(i), w.begin() + static_cast<long>(i) + 2);
      } else {
        ++i;
      }
    }
    const bool window = window_programs.count(fs::path(w[0]).filename().string()) != 0;
    if (!installed.empty() && w[0].find("build/") != std::string::npos) {
      // A program of the build is the install's, which must hold it (a build without window
      // programs installs none).
      const fs::path program = installed / fs::path(w[0]).filename();
      if (!fs::exists(program)) {
        if (window && !fs::exists(cwd / w[0])) return true;
        fault = w[0] + " is not installed";
        return false;
      }
      w[0] = program.string();
    }
    if (window) {
      // A build without window programs passes them by; the files the command names are there.
      if (!fs::exists(cwd / w[0])) return true;
      for (std::size_t i = 1; i < w.size(); ++i)
        if (!fs::exists(cwd / w[i]) && Expand(cwd, w[i] + ".*").empty()) fault = w[0] + ": no file " + w[i];
      if (!fault.empty()) return false;
    }
    const fs::path keys = top / "keyboard.txt", screen = top / "screen.txt";
    std::ofstream(keys, std::ios::binary) << keyboard;
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (::chdir(cwd.c_str()) != 0) ::_exit(127);
      const int in = ::open(keys.c_str(), O_RDONLY), out = ::open(screen.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(127);
      ::unsetenv("TARNVALE");
      if (window) {
        // Offscreen, with settings written to a home of the copy's own.
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("HOME", (top / "home").c_str(), 1);
      }
      for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv;
      for (std::string& a : w) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    const bool ended = Wait_Bounded(pid, window ? Window_Start_Seconds : Console_Seconds, status);
    if (window) {
      if (!ended) return true;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fault = w[0] + " failed at its start:\n" + Read_Text(screen).substr(0, 3000);
      return fault.empty();
    }
    if (!ended) {
      fault = w[0] + " did not end within " + std::to_string(Console_Seconds) + " seconds";
      return false;
    }
    output = quiet ? std::string() : Read_Text(screen);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      fault = w[0] + " ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ":\n" +
              Read_Text(screen).substr(0, 3000);
      return false;
    }
    return true;
  }
};

// Runs every page's example in a fresh copy `top` of the tree; `installed` as in Runner.
void Run_Every_Pages_Example(const fs::path& top, const fs::path& installed) {
  // The window programs by the README's table, so that a build without them passes them by too.
  std::set<std::string> window_programs;
  static const std::regex row(R"(^\| \[`([^`]+)`\]\([^)]+\) \| `[^`]+` \| window \| .+ \|$)");
  for (const std::string& line : Lines(Read_Text(Source / "README.md"))) {
    std::smatch m;
    if (std::regex_match(line, m, row)) window_programs.insert(m[1]);
  }
  ASSERT_FALSE(window_programs.empty());
  int pages = 0;
  for (const auto& entry : fs::directory_iterator(Source / "docs/programs")) {
    if (entry.path().extension() != ".md") continue;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    fs::remove_all(top);
    fs::create_directories(top / "home");
    for (const auto& part : fs::directory_iterator(Source)) {
      const std::string part_name = part.path().filename().string();
      if (part_name.rfind("build", 0) == 0 || part_name.rfind('.', 0) == 0 || part_name == "run") continue;
      fs::create_directory_symlink(part.path(), top / part_name);
    }
    fs::create_directory_symlink(TARNVALE_BUILD_DIR, top / "build");
    Runner runner{top, top, window_programs, installed, {}};
    for (const Command_Line& command : Example_Commands(Read_Text(entry.path()))) {
      if (command.starts_block && command.text.rfind("mkdir", 0) == 0) runner.cwd = top;
      std::vector<std::vector<std::string>> chain(1);
      for (const std::string& w : Words(command.text)) {
        if (w == "&&") chain.emplace_back();
        else chain.back().push_back(w);
      }
      std::string fault;
      runner.output.clear();
      for (const auto& words : chain)
        if (!runner.Run(words, fault)) break;
      ASSERT_TRUE(fault.empty()) << command.text << "\n" << fault;
      // The lines shown come out of the command in the page's order.
      const std::vector<std::string> out = Lines(runner.output);
      std::size_t at = 0;
      for (const std::string& shown : command.shown) {
        while (at < out.size() && Right_Trimmed(out[at]) != Right_Trimmed(shown)) ++at;
        EXPECT_LT(at, out.size()) << command.text << "\nshows the line\n"
                                  << shown << "\nnot in its output:\n"
                                  << runner.output.substr(0, 4000);
        if (at == out.size()) break;
        ++at;
      }
    }
    ++pages;
  }
  EXPECT_GE(pages, 29);
  fs::remove_all(top);
}

TEST(Page_Examples, EveryPagesExampleRunsAsWrittenAndShowsWhatThePageShows) {
  Run_Every_Pages_Example(fs::temp_directory_path() / ("tarnvale_page_examples_" + std::to_string(::getpid())), {});
}

TEST(Page_Examples, EveryPagesExampleRunsOnTheProgramsOfAnInstall) {
  const fs::path prefix = fs::temp_directory_path() / ("tarnvale_page_install_" + std::to_string(::getpid()));
  fs::remove_all(prefix);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open("/dev/null", O_WRONLY);
    if (out < 0 || ::dup2(out, 1) < 0) ::_exit(127);
    std::vector<std::string> w = {TARNVALE_CMAKE_COMMAND, "--install", TARNVALE_BUILD_DIR, "--prefix", prefix.string()};
    std::vector<char*> argv;
    for (std::string& a : w) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "cmake --install into " << prefix;
  Run_Every_Pages_Example(
      fs::temp_directory_path() / ("tarnvale_page_examples_installed_" + std::to_string(::getpid())), prefix / "bin");
  fs::remove_all(prefix);
}

// The console programs the window programs start are linked into the build's suite folder
// (build/suite/bin/), where a window program of the build started without TARNVALE finds them.
TEST(Page_Examples, TheBuildsSuiteFolderHoldsTheProgramsTheWindowProgramsStart) {
  const fs::path suite = fs::path(TARNVALE_BUILD_DIR) / "suite";
  for (const char* program : {"wendral", "fourier", "draskel", "sorbane"}) {
    SCOPED_TRACE(program);
    const std::string path = quellix::system::Suite_Program_Path(suite.string(), program);
    EXPECT_EQ(path, (suite / "bin" / program).string());
    std::error_code ec;
    EXPECT_TRUE(fs::is_regular_file(path, ec));
  }
}

}  // namespace
