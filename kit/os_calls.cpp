// Operating-system calls of the kit: processes started from an argument vector (never through a
// shell) with waiting, hiding and a time-out; environment, directories and files; system kind,
// date and time; the kit's number-text conversions.
#include "os_calls.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>

#include "dialogs.h"
#include "kit_state.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/paths.h"

namespace kit {

using namespace detail;
namespace fs = std::filesystem;

namespace {

// Written by waited runs alone: the exit code, or -1 after a failed start, a time-out or a crash.
// A start without waiting, or an empty command, leaves the earlier value standing.
int Last_Exit_Code = 0;

std::string Path_Of(std::string_view text) {
  return quellix::system::Native_Path(std::string(quellix::strings::Trim_Blanks(text)));
}

// "*.pcr", "data?.dat": the shell-style patterns of directory listings, matched whole.
bool Matches(const std::string& name, const std::string& pattern) {
  // The pattern is rewritten as a regular expression: "*.pcr" becomes ".*\.pcr". As regex_match
  // takes the whole name, "a.pcr.bak" does not match, while "A.PCR" does because case is ignored.
  std::string re;
  for (char c : pattern) {
    if (c == '*') {
      re += ".*";
    } else if (c == '?') {
      re += '.';
    } else if (std::isalnum(static_cast<unsigned char>(c))) {
      re += c;
    } else {
      // Every other character is escaped, so that a dot in the pattern stands for a dot and not
      // for any character.
      re += '\\';
      re += c;
    }
  }
  return std::regex_match(name, std::regex(re, std::regex::icase));
}

// Shared by IOsDirCount and IOsDirInfo, so that count and names follow the same rules. A blank
// pattern takes all files. A directory that cannot be read gives an empty list and no kit error.
std::vector<std::string> Listing(std::string_view directory, std::string_view pattern) {
  std::vector<std::string> names;
  std::error_code ec;
  std::string dir = Path_Of(directory);
  if (dir.empty()) dir = ".";
  const std::string pat =
      quellix::strings::Trim_Blanks(pattern).empty() ? "*" : std::string(quellix::strings::Trim_Blanks(pattern));
  // The error_code forms keep the iteration from throwing; a step that fails ends the loop with
  // the names found so far.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string name = it->path().filename().string();
    if (Matches(name, pat)) names.push_back(name);
  }
  // Directory iteration has no defined order, so the names are sorted here, by character code:
  // capitals come before small letters.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Quotes only switch blank splitting off and on and are dropped themselves; there is no escape for
// a quote. An unclosed quote runs to the end of the line.
std::vector<std::string> Split_Command_Line(std::string_view command_line) {
  std::vector<std::string> words;
  std::string word;
  // any tells a word that was begun from no word at all, which an empty word alone could not show:
  // prog "a b" "" gives three words, the last one empty, while repeated blanks add none.
  bool quoted = false, any = false;
  for (char c : command_line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word.push_back(c);
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// Without Process_Wait the program is detached and neither the time-out nor the screen file has
// any effect. With it, the call stays in a loop that waits and repaints until the program ends or
// its time is up.
int IOsCommand(const std::vector<std::string>& argv, int options, int timeout_ms, std::string_view screen_file) {
  Ensure_Application();
  if (argv.empty() || argv[0].empty()) {
    Kit_Error(15, "empty command");
    return -1;
  }
  // Only the program name goes through the path conversion; the arguments are passed on exactly as
  // given.
  const QString program = To_Q(quellix::system::Native_Path(argv[0]));
  QStringList arguments;
  for (std::size_t k = 1; k < argv.size(); ++k) arguments << To_Q(argv[k]);
  // Programs started here have no console window of their own, so hiding asks nothing more.
  if (!(options & Process_Wait)) {
    if (!QProcess::startDetached(program, arguments)) {
      Kit_Error(15, "cannot start " + argv[0]);
      return -1;
    }
    return 0;
  }
  QProcess process;
  if (screen_file.empty()) {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
  } else {
    // Standard output and error are merged into one stream, so both reach the screen file in one
    // sequence.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardOutputFile(To_Q(quellix::system::Native_Path(screen_file)), QIODevice::Truncate);
  }
  process.start(program, arguments);
  // The wait for the start blocks for up to 10 seconds without repainting, and is not counted in
  // timeout_ms, whose clock starts below.
  if (!process.waitForStarted(10000)) {
    Kit_Error(15, "cannot start " + argv[0]);
    Last_Exit_Code = -1;
    return -1;
  }
  // Nobody can type into a program started here: its standard input is at its end at once, so a
  // final "press Enter" of a console program ends it instead of waiting.
  process.closeWriteChannel();
  QElapsedTimer clock;
  clock.start();
  // The windows keep painting while the program runs; no user input is taken meanwhile.
  while (!process.waitForFinished(20)) {
    // waitForFinished also returns false for a program that has already ended, for instance while
    // Pump ran. Without this test the loop would then never finish.
    if (process.state() == QProcess::NotRunning) break;
    Pump();
    if (timeout_ms > 0 && clock.elapsed() > timeout_ms) {
      process.kill();
      // The killed program gets up to 2 seconds to end, so that the QProcess object is not
      // normally destroyed while it still runs.
      process.waitForFinished(2000);
      Kit_Error(16, "time-out: " + argv[0] + " was ended");
      Last_Exit_Code = -1;
      return -1;
    }
  }
  Pump();
  // The exit code means something only after a normal exit, so a crash is given as -1.
  Last_Exit_Code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  return Last_Exit_Code;
}

namespace {

// The programs begun by Start_Watched_Process, by handle. The map holds the QProcess objects until
// Watched_Process_Ended finds them ended; handles count up from 1 and are not used again.
struct Watched_Processes {
  std::map<int, QProcess*> Running;
  int Next = 1;
};
Watched_Processes& Watched() {
  static Watched_Processes watched;
  return watched;
}

}  // namespace

int Start_Watched_Process(const std::vector<std::string>& argv) {
  Ensure_Application();
  if (argv.empty() || argv[0].empty()) {
    Kit_Error(15, "empty command");
    return -1;
  }
  QStringList arguments;
  for (std::size_t k = 1; k < argv.size(); ++k) arguments << To_Q(argv[k]);
  // Not a child of any object: a program that still runs when the kit closes is not ended with it.
  auto* process = new QProcess();
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  // Unlike a waited run, whose input is closed at once, a watched program reads the standard input
  // of this process.
  process->setInputChannelMode(QProcess::ForwardedInputChannel);
  process->start(To_Q(quellix::system::Native_Path(argv[0])), arguments);
  if (!process->waitForStarted(10000)) {
    Kit_Error(15, "cannot start " + argv[0]);
    // The object is not in the map yet, so nothing else would release it.
    delete process;
    return -1;
  }
  Watched_Processes& w = Watched();
  const int handle = w.Next++;
  w.Running[handle] = process;
  return handle;
}

// An unknown handle counts as ended and leaves exit_code unchanged. The code is therefore handed
// out once: the call that first returns true also forgets the handle.
bool Watched_Process_Ended(int handle, int* exit_code) {
  Watched_Processes& w = Watched();
  const auto it = w.Running.find(handle);
  if (it == w.Running.end()) return true;
  QProcess* process = it->second;
  // The wait of 0 ms is a poll: it lets QProcess notice the end even when no event loop has run
  // since the last call.
  if (process->state() != QProcess::NotRunning && !process->waitForFinished(0)) return false;
  if (exit_code != nullptr) *exit_code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
  w.Running.erase(it);
  process->deleteLater();
  return true;
}

int IOsCommand(std::string_view command_line, int options, int timeout_ms) {
  return IOsCommand(Split_Command_Line(command_line), options, timeout_ms);
}

int Os_Exit_Code() { return Last_Exit_Code; }

// A variable that is not set and one set to an empty text give the same result.
void IOsVariable(std::string_view name, std::string& value) {
  const char* v = std::getenv(std::string(quellix::strings::Trim_Blanks(name)).c_str());
  value = v != nullptr ? v : "";
}

void IOsDirName(std::string& directory) {
  std::error_code ec;
  directory = fs::current_path(ec).string();
}

void IOsDirChange(std::string_view directory) {
  const std::string dir = Path_Of(directory);
  if (dir.empty()) {
    Kit_Error(11, "blank directory name");
    return;
  }
  std::error_code ec;
  fs::current_path(dir, ec);
  if (ec) Kit_Error(11, "cannot change to directory " + dir);
}

void IOsDirMake(std::string_view directory) {
  const std::string dir = Path_Of(directory);
  if (dir.empty()) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) Kit_Error(11, "cannot create directory " + dir);
}

bool Directory_Exists(std::string_view directory) {
  return quellix::system::Directory_Exists(std::string(quellix::strings::Trim_Blanks(directory)));
}

void IOsDirCount(std::string_view directory, std::string_view pattern, int& count) {
  count = static_cast<int>(Listing(directory, pattern).size());
}

// n limits the list only when above 0. With five matches, n = 3 returns the first three in sorted
// order and n stays 3; n = 0 returns all five and sets n to 5.
void IOsDirInfo(std::string_view directory, std::string_view pattern, std::vector<std::string>& names, int& n) {
  std::vector<std::string> all = Listing(directory, pattern);
  const std::size_t room = n > 0 ? static_cast<std::size_t>(n) : all.size();
  if (all.size() > room) all.resize(room);
  names = std::move(all);
  n = static_cast<int>(names.size());
}

// An existing target is overwritten; a failure goes to the kit's error state.
void IOsCopyFile(std::string_view source, std::string_view target) {
  std::error_code ec;
  fs::copy_file(Path_Of(source), Path_Of(target), fs::copy_options::overwrite_existing, ec);
  if (ec) Kit_Error(17, "cannot copy " + Path_Of(source) + " to " + Path_Of(target));
}

// A failure is not reported, and a file that does not exist is no error. An empty directory of
// that name is removed too, as fs::remove does.
void IOsDeleteFile(std::string_view file) {
  std::error_code ec;
  fs::remove(Path_Of(file), ec);
}

// Only regular files count, so a directory gives false. On false the stamp keeps what it held.
bool File_Info(std::string_view file, File_Stamp& stamp) {
  std::error_code ec;
  const std::string path = Path_Of(file);
  if (!fs::is_regular_file(path, ec)) return false;
  stamp.Size = static_cast<long long>(fs::file_size(path, ec));
  const QDateTime local = QFileInfo(To_Q(path)).lastModified();
  stamp.Year = local.date().year();
  stamp.Month = local.date().month();
  stamp.Day = local.date().day();
  stamp.Hour = local.time().hour();
  stamp.Minute = local.time().minute();
  stamp.Second = local.time().second();
  return true;
}

int Os_Info(int item) {
  switch (item) {
#if defined(_WIN32)
    case Os_Kind: return Os_Windows;
    case Os_Family: return Os_Windows;
    case Os_Separator_Code: return '\\';
#else
    case Os_Kind: return Os_Unix;
#if defined(__APPLE__)
    case Os_Family: return Os_Mac;
#else
    case Os_Family: return Os_Linux;
#endif
    case Os_Separator_Code: return '/';
#endif
    case Os_Argument_Count: {
      const auto& args = State().Arguments;
      // The first stored element is not counted: with three elements the count is 2, and
      // Command_Argument takes 1 and 2.
      return args.empty() ? 0 : static_cast<int>(args.size()) - 1;
    }
    default: return 0;
  }
}

std::string Os_Separator() { return std::string(1, static_cast<char>(Os_Info(Os_Separator_Code))); }

std::string Command_Argument(int n) {
  const auto& args = State().Arguments;
  return n >= 1 && n < static_cast<int>(args.size()) ? args[n] : std::string();
}

void Date_Today(int& day, int& month, int& year) {
  const QDate d = QDate::currentDate();
  day = d.day();
  month = d.month();
  year = d.year();
}

void Time_Of_Day(int& hour, int& minute, int& second) {
  const QTime t = QTime::currentTime();
  hour = t.hour();
  minute = t.minute();
  second = t.second();
}

void IntegerToString(int value, std::string& text, std::string_view format) {
  text = quellix::system::Write_Format(format, value);
  // When the format yields no text, the plain digits are used.
  if (text.empty()) text = std::to_string(value);
}

// Field_Error is set on a failure even when the caller passes an error pointer, and a later
// success does not clear it.
void IStringToReal(std::string_view text, float& value, int* error) {
  double v = 0;
  const bool ok = Parse_Real(std::string(text), v);
  if (ok) value = static_cast<float>(v);
  if (!ok) State().Field_Error = 1;
  if (error != nullptr) *error = ok ? 0 : 1;
}

void String_To_Integer(std::string_view text, int& value, int* error) {
  int v = 0;
  const bool ok = Parse_Integer(std::string(text), v);
  if (ok) value = v;
  if (!ok) State().Field_Error = 1;
  if (error != nullptr) *error = ok ? 0 : 1;
}

// Meant to be called repeatedly with the same position variable. In "1.5, 2" from position 1, the
// first call reads 1.5 and sets position 4; the second skips the comma and blank, reads 2 and sets
// 7; a third finds no word, reports an error and leaves 7.
void Next_Real(std::string_view text, int& position, float& value, int* error) {
  auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t'; };
  // A position below 1 is taken as 1, then made a 0-based index.
  std::size_t at = std::max(1, position) - 1;
  while (at < text.size() && separator(text[at])) ++at;
  std::size_t end = at;
  while (end < text.size() && !separator(text[end])) ++end;
  double v = 0;
  const bool ok = end > at && Parse_Real(std::string(text.substr(at, end - at)), v);
  if (ok) {
    value = static_cast<float>(v);
    // end is the 0-based index just after the word; adding 1 makes it the 1-based position of the
    // separator there.
    position = static_cast<int>(end) + 1;
  } else {
    State().Field_Error = 1;
  }
  if (error != nullptr) *error = ok ? 0 : 1;
}

// Judged from the environment alone, without opening a display; an empty DISPLAY counts as not
// set.
bool Display_Is_Visible() {
  const char* display = std::getenv("DISPLAY");
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return display != nullptr && *display != '\0' && (platform == nullptr || std::string(platform) != "offscreen");
}

}  // namespace kit
