// Running the refinement program from the plotter: probe, names, argument vector, result load.
#include "refinement_runs.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "plotter_state.h"
#include "prf_reader.h"
#include "program_starts.h"
#include "strings/trimming.h"
#include "system/paths.h"

namespace vistrell {

namespace {

// The first character of Dir_Separator stands for the whole setting, and an empty setting counts
// as "/".
char Separator() {
  const std::string& sep = State().Dir_Separator;
  return sep.empty() ? '/' : sep[0];
}

// With "/" as separator a backslash is an ordinary character of a name. With another separator
// both signs split, so C:\work/run.pcr gives the name run.pcr.
std::size_t Last_Separator(std::string_view path) {
  return Separator() == '/' ? path.rfind('/') : path.find_last_of("\\/");
}

std::string Directory_Of(std::string_view path) {
  const std::size_t i = Last_Separator(path);
  return i == std::string_view::npos ? std::string() : std::string(path.substr(0, i));
}

std::string Name_Of(std::string_view path) {
  const std::size_t i = Last_Separator(path);
  return std::string(i == std::string_view::npos ? path : path.substr(i + 1));
}

// The path without its extension (up to the last "." of the file name).
std::string Without_Extension(std::string_view path) {
  // A dot before the last separator belongs to a directory: data.v2/run comes back whole, while
  // data.v2/run.pcr loses its ".pcr".
  const std::size_t dot = path.rfind('.');
  const std::size_t sep = Last_Separator(path);
  if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep)) return std::string(path);
  return std::string(path.substr(0, dot));
}

// The error code keeps the file test from throwing. A path that cannot be examined, like a
// directory, counts as not existing.
bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string In_Directory(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + Separator() + name;
}

bool Is_Absolute(std::string_view path) {
  return !path.empty() && (path.front() == '/' || path.front() == '\\' || (path.size() > 1 && path[1] == ':'));
}

}  // namespace

Control_File_Probe Probe_Control_File(const std::string& path) {
  Control_File_Probe probe;
  // A file that cannot be opened fails at the first getline, so the probe keeps its defaults: job
  // 0 and data needed.
  std::ifstream in(path);
  std::string line;
  for (int k = 0; k < 4 && std::getline(in, line); ++k)
    if (line.find("NPATT") != std::string::npos) probe.multi_pattern = true;
  if (!probe.multi_pattern) {
    // A file shorter than four lines leaves the stream in a failed state, in which seekg would do
    // nothing. The state is cleared first so that the second scan really starts at the top.
    in.clear();
    in.seekg(0);
    for (int k = 0; k < 6 && std::getline(in, line); ++k) {
      if (line.find("!Job") == std::string::npos) continue;
      if (!std::getline(in, line)) break;
      const std::string first(quellix::strings::Trim_Line(line));
      int job = 0;
      // The number ends at the first character that is not part of it, so "-2 7 1" gives job -2. A
      // line without a leading number leaves the job as it was, and the scan goes on.
      const auto r = std::from_chars(first.data(), first.data() + first.size(), job);
      if (r.ec != std::errc()) continue;
      probe.job = job;
      // A calculation job ends the scan. After another job code, a later "!Job" line within the
      // limit can still replace it.
      if (job == 2 || job == 3 || job == -2 || job == -3) break;
    }
  }
  probe.needs_data = !(probe.multi_pattern || probe.job == 2 || probe.job == 3 || probe.job == -2 || probe.job == -3);
  return probe;
}

std::string Data_File_Beside(std::string_view control_file) {
  const std::string code = Without_Extension(std::string(quellix::strings::Trim_Line(control_file)));
  for (const char* ext : {".dat", ".int"})
    if (Exists(code + ext)) return code + ext;
  return {};
}

Refinement_Run Plan_Refinement_Run(std::string_view control_file_text, std::string_view data_file_text) {
  Plotter_State& s = State();
  const std::string control_file(quellix::strings::Trim_Line(control_file_text));
  const std::string data_file(quellix::strings::Trim_Line(data_file_text));
  Refinement_Run run;
  run.directory = Directory_Of(control_file);
  const std::string full_code = Without_Extension(control_file);
  run.code = Name_Of(full_code);
  const std::size_t dot = control_file.rfind('.'), sep = Last_Separator(control_file);
  // The dot must lie in the file name, not in a directory. The extension then needs to contain
  // "new" or "NEW"; a mixed spelling such as "New" does not match.
  if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
    const std::string ext = control_file.substr(dot + 1);
    if (ext.find("new") != std::string::npos || ext.find("NEW") != std::string::npos) run.new_file = control_file;
  }
  // With /d/run.pcr as control file, /d/run.dat shrinks to run.dat and then to run, while
  // /e/run.dat stays a full path. Directories are compared as text, so two spellings of the same
  // one count as different.
  if (!data_file.empty()) {
    // Beside the control file the data go by their name; elsewhere by the full path.
    run.data_argument = Directory_Of(data_file) == run.directory ? Name_Of(data_file) : data_file;
    // The code alone names code.dat or code.int beside the control file.
    if (run.data_argument == run.code + ".dat" || run.data_argument == run.code + ".int") run.data_argument = run.code;
    s.Last_Code_File_2 = data_file;
  }
  // The stored name has no directory and ends in ".pcr" even when a ".new" file was chosen.
  s.Last_Code_File = run.code + ".pcr";
  return run;
}

std::vector<std::string> Refinement_Run_Argv(const Refinement_Run& run, std::string& error) {
  const Plotter_State& s = State();
  const std::string exe(quellix::strings::Trim_Line(s.Refinement_Exe));
  std::string program;
  if (exe.empty()) {
    error = "No refinement program is set in the preferences.";
    return {};
  }
  if (Is_Absolute(exe)) {
    program = exe;
  } else if (!Suite_Program(exe, program, error)) {
    return {};
  }
  // The test looks at the bare file name, so an absolute path to the program is classed like a
  // plain name. It is case-sensitive.
  const bool window_build = Name_Of(exe).rfind("tarnwin", 0) == 0;
  std::vector<std::string> argv;
  if (!window_build) argv = Tool_Words(s.Console_Prefix);
  argv.push_back(program);
  argv.push_back(run.code);
  // A blank argument would still occupy a place in the vector, so it is left out.
  if (!run.data_argument.empty()) argv.push_back(run.data_argument);
  if (!window_build) argv.push_back("lprompt");
  return argv;
}

bool Load_Run_Profile(const Refinement_Run& run, std::time_t started, std::string& error) {
  Plotter_State& s = State();
  if (s.nperfiles >= Max_Profiles) {
    error = "The maximum number of profiles has been attained!";
    return false;
  }
  std::string prf = In_Directory(run.directory, run.code + ".prf");
  // The second name is tried when code.prf does not exist. The age test below then applies to
  // whichever file was chosen.
  if (!Exists(prf)) prf = In_Directory(run.directory, run.code + "_1.prf");
  // A profile file the run did not write (older than its start) is no result of it.
  struct stat info {};
  // A time equal to the start is accepted because both are whole seconds: with a start of 1000, a
  // file of 1000 loads and one of 999 is refused.
  if (!Exists(prf) || ::stat(prf.c_str(), &info) != 0 || info.st_mtime < started) {
    error = "PRF File not found";
    return false;
  }
  const int n = s.nperfiles + 1;
  int ierr = 0;
  std::string message;
  // The profile is read into the slot just past the counted ones. The count goes up after success,
  // so a failed read leaves that slot free for the next load.
  Read_Prf_File(prf, s.PAT[n], s.Prf_Profiles[n], ierr, message, 256);
  if (ierr != 0) {
    error = message.rfind("ERROR 00", 0) == 0 ? "PRF File not found" : "Unknown PRF Format";
    return false;
  }
  s.nperfiles = n;
  return true;
}

std::vector<std::string> Sequential_Arguments(const Sequential_Settings& settings, std::string& error) {
  const std::string control = std::string(quellix::strings::Trim_Line(settings.control_file)),
                    data = std::string(quellix::strings::Trim_Line(settings.data_code));
  const std::string temperature(quellix::strings::Trim_Line(settings.temperature_file));
  for (const std::string* word : {&control, &data}) {
    if (word->empty()) {
      error = "The control file and the data file code must be given.";
      return {};
    }
  }
  // A blank temperature file passes this test, since it is optional and adds no words below.
  for (const std::string* word : {&control, &data, &temperature}) {
    if (word->find_first_of(" \t") != std::string::npos) {
      error = "Names with blanks cannot be passed to the sequential mode: " + *word;
      return {};
    }
  }
  // The order of the words is fixed. With control file a, data code b and the default settings the
  // list is: seq a b 1 2 N N N N N.
  std::vector<std::string> words{"seq", control, data, std::to_string(settings.first), std::to_string(settings.last)};
  for (bool on : {settings.save_prf, settings.save_hkl, settings.save_mic, settings.save_dis, settings.calc_files})
    words.push_back(on ? "Y" : "N");
  if (!temperature.empty()) {
    words.push_back("-temp");
    words.push_back(temperature);
  }
  return words;
}

std::string Sequential_Script_Line(const std::vector<std::string>& words, std::string_view os_code) {
  const bool windows = os_code == "WIND";
  auto quoted = [windows](const std::string& word) {
    if (windows) return "\"" + word + "\"";
    std::string out = "'";
    // A single quote cannot stand inside single quotes, so the text is closed, an escaped quote is
    // added and the text is opened again: it's becomes 'it'\''s'.
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  };
  const Plotter_State& s = State();
  const std::string suite(quellix::strings::Trim_Line(s.Suite_Directory));
  std::string line = quoted(quellix::system::Suite_Program_Path(suite, "tarncon"));
  for (const std::string& w : words) line += " " + quoted(w);
  return line;
}

std::string Sequential_Script_Name(std::string_view code, std::string_view os_code) {
  return std::string(code) + (os_code == "WIND" ? "_TVseq.bat" : "_TVseq.sh");
}

std::string Temperature_File_Name(std::string_view chosen) {
  return Name_Of(std::string(quellix::strings::Trim_Line(chosen)));
}

}  // namespace vistrell
