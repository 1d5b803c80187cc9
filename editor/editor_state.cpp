/*
 * Passes messages, questions, file choices and program starts to the functions in Hooks, with a
 * fallback where none is set; for Start_Program that is the fork and exec code of Spawn_Program.
 * The rest serves the file commands: disk stamps, the change flags and name cutting that works on
 * the text alone.
 */
#include "editor_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace tarnvale::editor {

void Show_Error(const std::string& text) {
  if (Hooks.Show_Error) {
    Hooks.Show_Error(text);
  } else {
    Reported_Messages.push_back(text);
  }
}

void Show_Info(const std::string& text) {
  if (Hooks.Show_Info) {
    Hooks.Show_Info(text);
  } else {
    Reported_Messages.push_back(text);
  }
}

bool Ask_Yes_No(const std::string& text) { return Hooks.Ask_Yes_No ? Hooks.Ask_Yes_No(text) : false; }

std::optional<std::string> Choose_File(Chooser_Kind kind) {
  // Calling an empty std::function throws, so it is tested first; callers see a missing hook as a
  // cancelled choice.
  if (!Hooks.Choose_File) return std::nullopt;
  return Hooks.Choose_File(kind);
}

bool Start_Program(const std::vector<std::string>& argv, const std::string& directory, bool wait) {
  if (Hooks.Start_Program) return Hooks.Start_Program(argv, directory, wait);
  return Spawn_Program(argv, directory, wait);
}

bool Spawn_Program(const std::vector<std::string>& argv, const std::string& directory, bool wait) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // A pipe closed on exec tells the parent whether the program could be started.
  int status_pipe[2];
  if (pipe(status_pipe) != 0) return false;
  // A successful exec closes this end and the parent reads end of file; a failed chdir or exec
  // sends one byte instead.
  fcntl(status_pipe[1], F_SETFD, FD_CLOEXEC);
  const pid_t pid = fork();
  if (pid < 0) {
    close(status_pipe[0]);
    close(status_pipe[1]);
    return false;
  }
  if (pid == 0) {
    close(status_pipe[0]);
    if (!wait) setsid();
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
      const char failed = 1;
      (void)!write(status_pipe[1], &failed, 1);
      // _exit leaves out the exit handlers and stdio buffers copied from the parent, which exit
      // would run and flush a second time.
      _exit(127);
    }
    execvp(args[0], args.data());
    const char failed = 1;
    (void)!write(status_pipe[1], &failed, 1);
    _exit(127);
  }
  // The parent's own copy must be closed before the read: while it is open, end of file would
  // never arrive after a successful exec.
  close(status_pipe[1]);
  char failed = 0;
  const bool not_started = read(status_pipe[0], &failed, 1) == 1;
  close(status_pipe[0]);
  // A child that could not start is collected even without wait; it is already ending through
  // _exit, so this does not hold up the caller.
  if (wait || not_started) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  // The program's own exit status does not count here.
  return !not_started;
}

Disk_Stamp_Type File_Disk_Stamp(const std::string& file) {
  Disk_Stamp_Type stamp{};
  struct stat info {};
  if (file.empty() || stat(file.c_str(), &info) != 0) return stamp;
  std::tm local{};
  const std::time_t when = info.st_mtime;
  localtime_r(&when, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 become 2024 and 3. The time runs from
  // year to second because Watch_Control_File compares it in that order.
  stamp = {static_cast<long long>(info.st_size),
           local.tm_year + 1900LL,
           local.tm_mon + 1LL,
           local.tm_mday + 0LL,
           local.tm_hour + 0LL,
           local.tm_min + 0LL,
           local.tm_sec + 0LL};
  return stamp;
}

void Mark_Model_Changed() {
  Editor.Saved = false;
  Editor.Changed = true;
}

std::string Cut_Before_Last_Dot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Cut_After_Last_Separator(const std::string& name, char separator) {
  const std::size_t sep = name.rfind(separator);
  return sep == std::string::npos ? name : name.substr(sep + 1);
}

std::string Directory_Part(const std::string& name, char separator) {
  const std::size_t sep = name.rfind(separator);
  // "/x.pcr" gives an empty text too; Code_Directory tells that case apart by the leading
  // separator.
  return sep == std::string::npos ? std::string() : name.substr(0, sep);
}

}  // namespace tarnvale::editor
