/*
 * Runs one graphical program per test on a private Xvfb screen under openbox, and drives it as a
 * user would, with xdotool's pointer and keys. SetUp brings up the server, the window manager and
 * a connection for geometry, in that order; Start then launches the program with the path prefix
 * under which it writes maps of its windows. Windows() is the hub: it parses those maps, replaces
 * the window places with the server's and notes layout faults, so the polling helpers built on it
 * also check the layout. Faults wait in Faults_ until Take_Fault collects them or TearDown reports
 * them as failures.
 */
#include "x_session.h"

#include "x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace x_sessions {

namespace {

using Clock = std::chrono::steady_clock;

void Pause_Briefly() { std::this_thread::sleep_for(std::chrono::milliseconds(25)); }

// Timeouts rest on the steady clock, so a change of the system time neither shortens nor lengthens
// a wait.
bool Past(Clock::time_point start, double seconds) {
  return std::chrono::duration<double>(Clock::now() - start).count() > seconds;
}

std::vector<char*> Argv_Of(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  // The exec calls find the end of the arguments by this null pointer.
  out.push_back(nullptr);
  return out;
}

// Asks the process to end, gives it about two seconds (80 polls of 25 ms), then kills it. The
// caller's pid becomes -1, so a second call does nothing.
void Stop(pid_t& pid) {
  // kill() takes 0 and negative numbers for process groups or all processes, so a pid that stands
  // for no process must not reach it.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 80 && ::waitpid(pid, &status, WNOHANG) == 0; ++i) Pause_Briefly();
  // Zero means the child still runs. If the loop above has already reaped it, this call returns -1
  // and the kill is skipped.
  if (::waitpid(pid, &status, WNOHANG) == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  pid = -1;
}

// Shared edges count as inside: a box as large as the screen fits it.
bool Inside(const Box& inner, const Box& outer) {
  return inner.X >= outer.X && inner.Y >= outer.Y && inner.X + inner.Width <= outer.X + outer.Width &&
         inner.Y + inner.Height <= outer.Y + outer.Height;
}

std::string Describe(const Box& b) {
  return std::to_string(b.Width) + "x" + std::to_string(b.Height) + " at " + std::to_string(b.X) + "," +
         std::to_string(b.Y);
}

// The program's own idea of where its window is can lag behind the window manager's moves: the
// X server's geometry and the window manager's frame extents are the truth. A window the server
// no longer has keeps the map's places.
void Place_As_The_Server_Has_It(Server_Link* link, Window& w) {
  const Server_Window s = Read_Window(link, w.Id);
  if (!s.Exists) return;
  w.Inner = Box{s.X, s.Y, s.Width, s.Height};
  // The extents widen the client area outwards. A client of 400x300 at 101,120 with extents left
  // 1, right 1, top 20, bottom 1 gives a frame of 402x321 at 100,100.
  w.Frame = Box{s.X - s.Left, s.Y - s.Top, s.Width + s.Left + s.Right, s.Height + s.Top + s.Bottom};
  w.Placed = s.Placed;
}

}  // namespace

// Compares without the '&' that marks a shortcut letter, so "&Open" is found as "Open". The
// pointer leads into this window's Controls and lasts no longer than they do.
const Control* Window::Button(const std::string& caption) const {
  for (const Control& c : Controls) {
    std::string plain;
    for (char ch : c.Caption)
      if (ch != '&') plain += ch;
    if (c.Kind == "button" && plain == caption) return &c;
  }
  return nullptr;
}

// Several controls may carry the same number, so one of kind "field" is preferred and another kind
// is taken only when there is none.
const Control* Window::Field(int id) const {
  for (const Control& c : Controls)
    if (c.Field == id && c.Kind == "field") return &c;
  for (const Control& c : Controls)
    if (c.Field == id) return &c;
  return nullptr;
}

// For a canvas the map's field number is the handle, so the kind is compared too: another control
// may have the same number.
const Control* Window::Canvas(int handle) const {
  for (const Control& c : Controls)
    if (c.Kind == "canvas" && c.Field == handle) return &c;
  return nullptr;
}

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string Text_Of(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs a tool to its end and returns its standard output; its error output is dropped. The call
// blocks until the tool closes its output, with no time limit. The status is the exit code, or -1
// when a signal ended the tool; it is left untouched when no pipe could be made.
std::string Run_Tool(const std::vector<std::string>& argv, int* status) {
  int out[2];
  if (::pipe(out) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::close(out[0]);
    ::close(out[1]);
    std::vector<char*> args = Argv_Of(argv);
    ::execvp(args[0], args.data());
    // Reached only when the exec fails. _exit leaves without running the exit handlers or flushing
    // the stdio buffers that the child copied from the test.
    _exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  // Reads to the end before waiting for the child: a tool with more output than the pipe holds
  // would otherwise block in its write while the test waits for it. The end comes only because the
  // parent has closed its own write end.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int s = 0;
  ::waitpid(pid, &s, 0);
  if (status != nullptr) *status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
  return text;
}

void X_Session::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The test's name and the process id keep sessions that run side by side out of each other's
  // folders.
  Dir = fs::temp_directory_path() / ("x_session_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
  fs::remove_all(Dir);
  fs::create_directories(Dir / "home");
  fs::create_directories(Dir / "runtime");
  // Programs may refuse an XDG runtime directory that others can enter, so only the owner gets
  // access.
  fs::permissions(Dir / "runtime", fs::perms::owner_all);
  Map_ = Dir / "screen_map.txt";
  // The server writes its display number on the pipe once it accepts clients: no fixed
  // display numbers, so that sessions run side by side.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  Server_ = ::fork();
  ASSERT_GE(Server_, 0);
  if (Server_ == 0) {
    ::close(ready[0]);
    // Standard output and error are silenced, but the pipe's write end stays open across the exec:
    // its number is handed to the server by -displayfd.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    const std::string fd = std::to_string(ready[1]);
    const std::string geometry = std::to_string(Screen_Width) + "x" + std::to_string(Screen_Height) + "x24";
    std::vector<char*> args =
        Argv_Of({"Xvfb", "-displayfd", fd, "-screen", "0", geometry, "-nolisten", "tcp", "-noreset"});
    ::execvp(args[0], args.data());
    _exit(127);
  }
  ::close(ready[1]);
  // Blocks until the server has written its number and a newline. If the server ends first, its
  // write end closes, the read returns 0 and the number stays empty, which the assertion reports.
  std::string number;
  char c;
  while (::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(ready[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  ::setenv("DISPLAY", (":" + number).c_str(), 1);
  ::unsetenv("QT_QPA_PLATFORM");
  // Forked after DISPLAY is set in the test's own environment, from which the manager, the tools
  // and the program inherit it.
  Manager_ = ::fork();
  ASSERT_GE(Manager_, 0);
  if (Manager_ == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("HOME", (Dir / "home").c_str(), 1);
    std::vector<char*> args = Argv_Of({"openbox", "--sm-disable"});
    ::execvp(args[0], args.data());
    _exit(127);
  }
  const auto start = Clock::now();
  // The window manager publishes this root property when it has taken over the screen. Windows
  // opened earlier could be mapped without a frame or focus handling.
  while (Run_Tool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") == std::string::npos) {
    ASSERT_FALSE(Past(start, 10)) << "the window manager did not start";
    Pause_Briefly();
  }
  Link_ = Open_Link(":" + number);
  ASSERT_NE(Link_, nullptr) << "no connection to the X server";
}

void X_Session::TearDown() {
  // A failed session keeps its folder with a picture of the screen as it was left.
  const bool faulty =
      std::any_of(Faults_.begin(), Faults_.end(), [](const auto& noted) { return !noted.second.empty(); });
  // The picture has to be taken first, while the program, the manager and the server are all still
  // running.
  if (HasFailure() || faulty)
    Run_Tool({"/usr/bin/python3", "-c",
              "import sys\nfrom PIL import ImageGrab\nImageGrab.grab(xdisplay=None).save(sys.argv[1])",
              (Dir / "screen.png").string()});
  // Clients go before the server they are connected to; stopping the server first would break the
  // program's connection and could end it with an error of its own.
  Stop(Program);
  Stop(Manager_);
  Close_Link(Link_);
  Stop(Server_);
  // Reported before the folder's fate is decided: a fault added here makes HasFailure() true, and
  // the folder is kept.
  for (const auto& [title, fault] : Faults_)
    if (!fault.empty()) ADD_FAILURE() << "window \"" << title << "\": " << fault;
  if (!Largest_.empty()) std::printf("largest window: %s\n", Largest_.c_str());
  if (!HasFailure()) fs::remove_all(Dir);
  else std::printf("session folder kept: %s\n", Dir.c_str());
}

// Launches the program without waiting for it to show anything. There is no PATH search, and the
// child has already changed to the session's folder, so argv[0] should be an absolute path.
// Program then holds this process, the one Wait_Exit and TearDown act on.
pid_t X_Session::Start(const std::vector<std::string>& argv, const std::vector<std::string>& extra) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("TARNVALE_KIT_SCREEN_MAP", Map_.c_str(), 1);
    ::setenv("HOME", (Dir / "home").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (Dir / "runtime").c_str(), 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // Entries have the form NAME=value and are split at the first '=', so "A=b=c" sets A to "b=c".
    // They come after the settings above and can override them.
    for (const std::string& e : extra) {
      const auto eq = e.find('=');
      ::setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
    }
    if (::chdir(Dir.c_str()) != 0) _exit(126);
    // Opened for appending, so a program started later in the same session adds to the log instead
    // of erasing it.
    const int log = ::open((Dir / "program.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    ::dup2(log, 1);
    ::dup2(log, 2);
    // A user types into windows, not into the test's standard input: a console program a window
    // program starts and waits for (the indexing program) reads an ended input, not the test's.
    const int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, 0);
    std::vector<char*> args = Argv_Of(argv);
    ::execv(args[0], args.data());
    _exit(127);
  }
  Program = pid;
  return pid;
}

// Takes a fresh snapshot at each call. The windows are copies, so their places grow stale as soon
// as the program or the window manager moves something; callers read again after an action.
std::vector<Window> X_Session::Windows() {
  std::vector<Window> shown;
  // Every program of the session writes its own map: the program and those it starts.
  std::vector<fs::path> maps;
  std::error_code error;
  // A map's name ends in its writer's process id: "screen_map.txt.4711" belongs to process 4711.
  // Signal 0 sends nothing and only asks whether that process exists, so maps left by ended
  // programs are passed over, as are the ".part" files.
  for (const auto& entry : fs::directory_iterator(Dir, error))
    if (entry.path().filename().string().rfind(Map_.filename().string() + ".", 0) == 0 &&
        entry.path().extension() != ".part" &&
        ::kill(static_cast<pid_t>(std::atol(entry.path().extension().string().c_str() + 1)), 0) == 0)
      maps.push_back(entry.path());
  // Directory order is unspecified; sorting keeps the order of windows the same from one read to
  // the next, and with it which of several matches comes first.
  std::sort(maps.begin(), maps.end());
  std::string text;
  for (const fs::path& map : maps) {
    std::ifstream in(map);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::istringstream all(text);
  std::string line;
  while (std::getline(all, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    // A window line holds the id, the frame, the client area and then the title. The control lines
    // after it belong to that window.
    if (kind == "window") {
      Window w;
      words >> w.Id >> w.Frame.X >> w.Frame.Y >> w.Frame.Width >> w.Frame.Height >> w.Inner.X >> w.Inner.Y >>
          w.Inner.Width >> w.Inner.Height;
      // Drops the single space before the title; getline then takes the rest of the line, inner
      // spaces included.
      words.get();
      std::getline(words, w.Title);
      // Kept before the server's geometry overwrites Inner: Screen_Fault compares the two to tell
      // whether the controls' places can be judged.
      w.Program_Inner = w.Inner;
      shown.push_back(std::move(w));
    } else if (kind == "control" && !shown.empty()) {
      Control c;
      int visible = 0;
      words >> c.Field >> c.Kind >> c.Where.X >> c.Where.Y >> c.Where.Width >> c.Where.Height >> visible;
      c.Visible = visible != 0;
      words.get();
      std::getline(words, c.Caption);
      shown.back().Controls.push_back(std::move(c));
    }
  }
  // The server's places must be in before Check, which judges only windows marked Placed.
  for (Window& w : shown) Place_As_The_Server_Has_It(Link_, w);
  Check(shown);
  return shown;
}

// Returns the first fault found, or an empty text when there is none or the window cannot be
// judged yet.
std::string Screen_Fault(const Window& w) {
  // While the window manager frames and places a window, the server has it at the screen's
  // corner in a frame not yet moved, or where the program asked, the extents set or not: no place
  // the user sees.
  if (!w.Placed) return {};
  const Box screen{0, 0, Screen_Width, Screen_Height};
  // The client area and the title bar above it must be on the screen (a frame's border of a
  // pixel or two may overhang).
  const Box reachable{w.Inner.X, w.Frame.Y, w.Inner.Width, w.Inner.Y + w.Inner.Height - w.Frame.Y};
  // A client of 400x300 at 101,120 under a frame that starts at Y 100 must have 101,100 to 501,420
  // on the screen: the height grows by the 20 of the title bar.
  if (!Inside(reachable, screen)) return "does not fit the screen: " + Describe(w.Frame);
  // The controls' places follow the server's only once the program has seen the window where
  // the server has it: after a move or resize, by the program or by the window manager, the two
  // differ for a while, and the places are then of neither.
  const bool settled = w.Program_Inner.X == w.Inner.X && w.Program_Inner.Y == w.Inner.Y &&
                       w.Program_Inner.Width == w.Inner.Width && w.Program_Inner.Height == w.Inner.Height;
  if (!settled) return {};
  // Only buttons with a caption are judged; other controls may lie out of view, for instance on a
  // page that scrolls.
  for (const Control& c : w.Controls)
    if (c.Kind == "button" && !c.Caption.empty() && (!c.Visible || !Inside(c.Where, w.Inner)))
      return "button \"" + c.Caption + "\" out of sight at " + Describe(c.Where);
  return {};
}

void X_Session::Check(const std::vector<Window>& shown) {
  for (const Window& w : shown) {
    if (!w.Placed) continue;
    // Widened before the multiplication, so that the product is computed as long and not as int.
    const long area = static_cast<long>(w.Frame.Width) * w.Frame.Height;
    if (area > Largest_Area_) {
      Largest_Area_ = area;
      Largest_ = "\"" + w.Title + "\" " + std::to_string(w.Frame.Width) + "x" + std::to_string(w.Frame.Height);
    }
    // One fault is kept for each title. A window without a fault gets no entry and is judged again
    // at the next read, so a fault that appears later is still caught.
    if (Faults_.count(w.Title) != 0) continue;
    if (std::string fault = Screen_Fault(w); !fault.empty()) Faults_[w.Title] = std::move(fault);
  }
}

// Hands over a fault the test expects and leaves an empty text in its place, which TearDown passes
// over.
std::string X_Session::Take_Fault(const std::string& title) {
  const auto found = Faults_.find(title);
  if (found == Faults_.end()) return {};
  // The title stays noted, so that the window is not judged again.
  return std::exchange(found->second, std::string());
}

// The title may be any part of the window's title. With focused false the window is returned as
// soon as it is listed, placed or not. On timeout the failure is recorded and an empty Window
// returned, so the test goes on unless it checks.
Window X_Session::Wait_Window(const std::string& title, double seconds, bool focused) {
  const auto start = Clock::now();
  while (!Past(start, seconds)) {
    for (const Window& w : Windows())
      if (w.Title.find(title) != std::string::npos) {
        if (!focused) return w;
        // Input goes to the focused window: wait for the window manager to give it the focus.
        if (Run_Tool({"xdotool", "getactivewindow", "getwindowname"}).find(title) != std::string::npos) {
          // The window may still be moving or filling its controls when it gets the focus, so it
          // is read once more after a short rest. If it has vanished by then, the wait goes on.
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          for (const Window& again : Windows())
            if (again.Title.find(title) != std::string::npos) return again;
        }
      }
    Pause_Briefly();
  }
  std::string titles;
  for (const Window& w : Windows()) titles += " \"" + w.Title + "\"" + (w.Placed ? "" : " (not placed)");
  ADD_FAILURE() << "no window \"" << title << "\" within " << seconds << " s; shown:" << titles;
  return {};
}

// A window counts as new when its title is not empty and contains none of the known texts.
// Wait_Window then starts a time limit of its own, so the whole call can take about twice the
// given seconds.
Window X_Session::Wait_Other_Window(const std::vector<std::string>& known, double seconds) {
  const auto start = Clock::now();
  while (!Past(start, seconds)) {
    for (const Window& w : Windows()) {
      bool other = !w.Title.empty();
      for (const std::string& k : known) other = other && w.Title.find(k) == std::string::npos;
      if (other) return Wait_Window(w.Title, seconds);
    }
    Pause_Briefly();
  }
  ADD_FAILURE() << "no new window within " << seconds << " s";
  return {};
}

// Looks the window up by its X name instead of through Windows(), so it works for a terminal that
// writes no map. The title is used as an anchored regular expression, in which special characters
// keep their meaning.
void X_Session::Answer_Terminal(const std::string& title, double seconds) {
  const auto start = Clock::now();
  while (!Past(start, seconds)) {
    std::istringstream ids(Run_Tool({"xdotool", "search", "--name", "^" + title + "$"}));
    std::string id;
    if (ids >> id) {
      Run_Tool({"xdotool", "windowactivate", "--sync", id});
      Key("Return");
      return;
    }
    Pause_Briefly();
  }
  ADD_FAILURE() << "no terminal \"" << title << "\" within " << seconds << " s";
}

// The key goes to whichever window has the focus, hence the activation first. The program may
// answer with a question instead of closing; Wait_Gone tells whether the window went.
void X_Session::Close_Window(const Window& w) {
  Run_Tool({"xdotool", "windowactivate", "--sync", std::to_string(w.Id)});
  Key("alt+F4");
}

// The order of the captions is the order of preference, whatever the order of the buttons in the
// window.
void X_Session::Click_First_Of(const Window& w, const std::vector<std::string>& captions) {
  for (const std::string& caption : captions)
    if (w.Button(caption) != nullptr) {
      Click_Button(w, caption);
      return;
    }
  ADD_FAILURE() << "none of the buttons in \"" << w.Title << "\"";
}

void X_Session::Wait_Gone(const std::string& title, double seconds) {
  const auto start = Clock::now();
  while (!Past(start, seconds)) {
    bool found = false;
    for (const Window& w : Windows()) found = found || w.Title.find(title) != std::string::npos;
    if (!found) return;
    Pause_Briefly();
  }
  ADD_FAILURE() << "window \"" << title << "\" still shown after " << seconds << " s";
}

// Sends the close again when the window is still there after 8 seconds, as one key press can be
// lost on a busy program. The last round may run past the time limit; a window already gone passes
// at once.
void X_Session::Close_Until_Gone(const std::string& title, double seconds) {
  const auto shown = [&](Window* found) {
    for (Window& w : Windows())
      if (w.Title.find(title) != std::string::npos) {
        if (found != nullptr) *found = std::move(w);
        return true;
      }
    return false;
  };
  const auto start = Clock::now();
  Window w;
  while (!Past(start, seconds) && shown(&w)) {
    Close_Window(w);
    const auto sent = Clock::now();
    while (!Past(sent, 8) && shown(nullptr)) Pause_Briefly();
  }
  if (shown(nullptr)) ADD_FAILURE() << "window \"" << title << "\" still shown after " << seconds << " s";
}

// Returns the exit code, or 128 plus the signal's number: a program ended by signal 11 gives 139.
// A timeout gives -1 and leaves Program set, so TearDown still stops it.
int X_Session::Wait_Exit(double seconds) {
  const auto start = Clock::now();
  int status = 0;
  while (!Past(start, seconds)) {
    if (::waitpid(Program, &status, WNOHANG) == Program) {
      // The process has been reaped and its number may be reused, so Stop must not signal it.
      Program = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    Pause_Briefly();
  }
  return -1;
}

// Waits for a file with content; an empty one does not count. A timeout only returns false,
// without recording a failure.
bool X_Session::Wait_File(const fs::path& file, double seconds) {
  const auto start = Clock::now();
  std::error_code error;
  while (!Past(start, seconds)) {
    if (fs::exists(file, error) && fs::file_size(file, error) > 0) return true;
    Pause_Briefly();
  }
  return false;
}

bool X_Session::Wait_File_Answering(const fs::path& dir, const std::string& extension,
                                    const std::vector<std::string>& known, double seconds) {
  const auto start = Clock::now();
  auto quiet_since = Clock::now();
  std::error_code error;
  while (!Past(start, seconds)) {
    bool written = false;
    for (const auto& entry : fs::directory_iterator(dir, error))
      written = written || (entry.path().extension() == extension && fs::file_size(entry.path(), error) > 0);
    bool answered = false;
    for (const Window& w : Windows()) {
      bool other = !w.Title.empty() && w.Button("OK") != nullptr;
      for (const std::string& k : known) other = other && w.Title.find(k) == std::string::npos;
      if (!other) continue;
      Click_Button(w, "OK");
      Wait_Gone(w.Title, 10);
      answered = true;
      // The list was read before the click and is out of date, so the next round reads a new one.
      break;
    }
    if (answered) quiet_since = Clock::now();
    if (written && Past(quiet_since, 1.5)) return true;
    Pause_Briefly();
  }
  return false;
}

// Returns the canvas's place once it has stayed the same for half a second. A missing canvas reads
// as a box of -1, which can also stay the same; the width test keeps it from counting as settled.
Box X_Session::Settled_Canvas(const std::string& title, int handle, double seconds) {
  const auto start = Clock::now();
  Box last{-1, -1, -1, -1};
  auto same_since = Clock::now();
  while (!Past(start, seconds)) {
    Box now{-1, -1, -1, -1};
    for (const Window& w : Windows())
      if (w.Title.find(title) != std::string::npos)
        if (const Control* c = w.Canvas(handle)) now = c->Where;
    if (now.X != last.X || now.Y != last.Y || now.Width != last.Width || now.Height != last.Height) {
      last = now;
      same_since = Clock::now();
    } else if (now.Width > 0 && Past(same_since, 0.5)) {
      return now;
    }
    Pause_Briefly();
  }
  ADD_FAILURE() << "the drawing area of \"" << title << "\" did not settle within " << seconds << " s";
  return last;
}

bool X_Session::Stacked_Above(const Window& a, const Window& b) {
  // The managed windows from the bottom of the stack to its top.
  const std::string list = Run_Tool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"});
  // The ids follow the '#', as in "# 0x1a00003, 0x2000007"; here the second window stands above
  // the first. Without a '#' there is no list to compare.
  const auto hash = list.find('#');
  if (hash == std::string::npos) return false;
  std::istringstream ids(list.substr(hash + 1));
  int at = 0, place_a = -1, place_b = -1;
  for (std::string id; std::getline(ids, id, ',');) {
    const unsigned long value = std::strtoul(id.c_str(), nullptr, 16);
    if (value == a.Id) place_a = at;
    if (value == b.Id) place_b = at;
    ++at;
  }
  // False also when either window is missing from the list, so it does not prove that a is below
  // b.
  return place_a >= 0 && place_b >= 0 && place_a > place_b;
}

// Joins the captions of the text controls without a separator, then dismisses the box and waits
// until it is gone.
std::string X_Session::Box_Text(const Window& box) {
  std::string text;
  for (const Control& c : box.Controls)
    if (c.Kind == "text") text += c.Caption;
  Click_First_Of(box, {"OK", "&OK"});
  Wait_Gone(box.Title);
  return text;
}

void X_Session::Key(const std::string& keys) { Run_Tool({"xdotool", "key", "--delay", "30", keys}); }

void X_Session::Type(const std::string& text) { Run_Tool({"xdotool", "type", "--delay", "5", text}); }

// The place is in absolute screen coordinates, as in the maps; button 1 is the left one.
void X_Session::Click(int x, int y, int button) {
  Run_Tool({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

// Clicks where the button was when w was read, so w must be recent. A missing button ends only
// this function; the caller carries on.
void X_Session::Click_Button(const Window& w, const std::string& caption) {
  const Control* c = w.Button(caption);
  ASSERT_NE(c, nullptr) << "no button \"" << caption << "\" in \"" << w.Title << "\"";
  Click(c->Where.Centre_X(), c->Where.Centre_Y());
}

// Takes a control of any kind, but the caption must match exactly, '&' included.
void X_Session::Click_Control(const Window& w, const std::string& caption) {
  for (const Control& c : w.Controls)
    if (c.Caption == caption && c.Visible) {
      Click(c.Where.Centre_X(), c.Where.Centre_Y());
      return;
    }
  ADD_FAILURE() << "no control \"" << caption << "\" in \"" << w.Title << "\"";
}

Wheeled X_Session::Wheel_Over_Fields(const std::string& title, int notches_down, int notches_up) {
  Wheeled wheeled;
  std::set<std::string> done;
  // Each pass reads the window afresh and wheels over one control not yet done, because the wheel
  // may scroll the page. Controls that scroll into view are picked up by later passes; a pass that
  // finds nothing new ends the loop.
  for (bool more = true; more;) {
    more = false;
    const Window w = Wait_Window(title, 20, false);
    for (const Control& c : w.Controls) {
      // Skips controls without a number, except tabs, and those not wholly between the top and
      // bottom of the client area, where the pointer could miss them.
      if ((c.Field == 0 && c.Kind != "tab") || c.Kind == "button" || c.Kind == "label" || c.Kind == "cell" ||
          !c.Visible || c.Where.Width <= 0 || c.Where.Y < w.Inner.Y ||
          c.Where.Y + c.Where.Height > w.Inner.Y + w.Inner.Height)
        continue;
      // The place is left out of the key: scrolling changes it, and the same control would count
      // twice.
      if (!done.insert(c.Kind + " " + std::to_string(c.Field) + " " + c.Caption).second) continue;
      const std::string x = std::to_string(c.Where.Centre_X()), y = std::to_string(c.Where.Centre_Y());
      // X reports the wheel as buttons: 5 is a notch down, 4 a notch up.
      Run_Tool({"xdotool", "mousemove", x, y, "click", "--repeat", std::to_string(notches_down), "--delay", "15", "5"});
      Run_Tool({"xdotool", "mousemove", x, y, "click", "--repeat", std::to_string(notches_up), "--delay", "15", "4"});
      ++wheeled.Fields;
      ++wheeled.Kinds[c.Kind];
      // The page may have moved: the places of the rest are taken again.
      Pause_Briefly();
      more = true;
      break;
    }
  }
  return wheeled;
}

void X_Session::Fill_Field(const Window& w, int field, const std::string& text) {
  const Control* c = w.Field(field);
  ASSERT_NE(c, nullptr) << "no field " << field << " in \"" << w.Title << "\"";
  // Clicks near the left end, away from arrows or buttons at the right: 20 pixels in for a field
  // 200 wide, 15 for one 30 wide.
  Click(c->Where.X + std::min(20, c->Where.Width / 2), c->Where.Centre_Y());
  // Selects the old content, so that the typed text replaces it.
  Key("ctrl+a");
  Type(text);
}

// Reads through the clipboard, so the call moves the focus, selects the field's text and
// overwrites what was copied before.
std::string X_Session::Read_Field(const Window& w, int field) {
  const Control* c = w.Field(field);
  // The ASSERT macros return without a value and cannot be used in a function that returns one.
  EXPECT_NE(c, nullptr) << "no field " << field << " in \"" << w.Title << "\"";
  if (c == nullptr) return {};
  Click(c->Where.X + std::min(20, c->Where.Width / 2), c->Where.Centre_Y());
  Key("ctrl+a");
  Key("ctrl+c");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return Run_Tool({"xclip", "-o", "-selection", "clipboard"});
}

bool X_Session::Menu_Item_Shown(const std::string& caption) {
  const auto start = Clock::now();
  while (!Past(start, 2)) {
    for (const Window& w : Windows())
      for (const Control& c : w.Controls) {
        std::string plain;
        // Cuts the shortcut text after the tab and drops the '&': "&Open\tCtrl+O" compares as
        // "Open".
        for (char ch : c.Caption.substr(0, c.Caption.find('\t')))
          if (ch != '&') plain += ch;
        if (c.Kind == "menu" && w.Title.empty() && plain == caption) return true;
      }
    Pause_Briefly();
  }
  return false;
}

// Walks the path from the bar's entry to the last item, clicking each one once it is listed as
// visible, for up to 10 seconds apiece.
void X_Session::Choose_Menu(const std::vector<std::string>& path, const std::string& in_window) {
  // Shared by the whole path: three repeated clicks in all, not three for each entry.
  int retries = 0;
  for (std::size_t k = 0; k < path.size(); ++k) {
    const std::string& caption = path[k];
    const auto start = Clock::now();
    bool clicked = false;
    while (!clicked && !Past(start, 10)) {
      for (const Window& w : Windows()) {
        // The bar's entry in the chosen window, the items in the open menus (untitled windows).
        if (k == 0 && !in_window.empty() && w.Title.find(in_window) == std::string::npos) continue;
        if (k > 0 && !w.Title.empty()) continue;
        for (const Control& c : w.Controls) {
          std::string plain;
          for (char ch : c.Caption.substr(0, c.Caption.find('\t')))
            if (ch != '&') plain += ch;
          if (c.Kind == "menu" && c.Visible && plain == caption) {
            Click(c.Where.Centre_X(), c.Where.Centre_Y());
            clicked = true;
            break;
          }
        }
        if (clicked) break;
      }
      if (!clicked) Pause_Briefly();
    }
    ASSERT_TRUE(clicked) << "no enabled menu item \"" << caption << "\"";
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    // A click that reaches a program busy drawing can open nothing: when the next item does not
    // show, the entry is clicked again (as a user would).
    if (k + 1 < path.size() && retries < 3 && !Menu_Item_Shown(path[k + 1])) {
      ++retries;
      // At the first entry k wraps round to the largest value and the loop's increment brings it
      // back to 0, which is well defined for an unsigned type.
      --k;  // the loop's step brings it back to this entry
    }
  }
}

void X_Session::Choose_File(const std::string& path) {
  const auto start = Clock::now();
  bool found = false;
  while (!found && !Past(start, 20)) {
    // A file chooser is recognised by its buttons, Cancel with Open, Save or Choose, as its title
    // varies. It must also be the active window before anything is typed.
    for (const Window& w : Windows())
      if (w.Button("Cancel") != nullptr &&
          (w.Button("Open") != nullptr || w.Button("Save") != nullptr || w.Button("Choose") != nullptr)) {
        found = Run_Tool({"xdotool", "getactivewindow", "getwindowname"}).find(w.Title) != std::string::npos;
        break;
      }
    if (!found) Pause_Briefly();
  }
  ASSERT_TRUE(found) << "no file chooser shown";
  // Replaces whatever name the chooser suggests; Return then accepts the typed path.
  Key("ctrl+a");
  Type(path);
  Key("Return");
}

}  // namespace x_sessions

namespace x_sessions {

// Only the file's name is kept, so "a/b.txt" lands as "b.txt" in the session's folder, and a later
// file of the same name replaces an earlier one. A missing source throws.
void X_Session::Copy_From_Source(const std::vector<std::string>& files) {
  for (const std::string& f : files)
    fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / f, Dir / fs::path(f).filename(),
                  fs::copy_options::overwrite_existing);
}

fs::path X_Session::Suite(const std::vector<std::string>& files) {
  const fs::path suite = Dir / "suite";
  fs::create_directories(suite);
  // The link stores the path as given, and a relative one would be looked up from the suite
  // folder, so absolute paths are needed. Two files of the same name throw.
  for (const std::string& f : files) fs::create_symlink(f, suite / fs::path(f).filename());
  return suite;
}

}  // namespace x_sessions
