// File paths mapped for Linux.
#include "system/paths.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace quellix::system {

// Turns each backslash into a slash and changes nothing else, so "a\b" becomes "a/b"; drive
// letters and repeated separators stay.
std::string Native_Path(std::string_view path) {
  std::string native(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  return native;
}

// The error_code overload keeps a failed lookup from throwing; it counts as no directory.
bool Directory_Exists(std::string_view path) {
  std::error_code ec;
  return std::filesystem::is_directory(Native_Path(path), ec);
}

std::string Join_Path(std::string_view directory, std::string_view name) {
  std::string joined = Native_Path(directory);
  // An empty directory gets no separator, otherwise a relative name would turn into a path from
  // the root.
  if (!joined.empty() && joined.back() != '/') joined.push_back('/');
  joined += Native_Path(name);
  return joined;
}

// Accepts either separator. The result is a view into the caller's characters and must not outlive
// them; a path ending in a separator gives an empty name.
std::string_view Path_File_Name(std::string_view path) {
  const std::size_t last = path.find_last_of("/\\");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string_view Path_Directory(std::string_view path) {
  const std::size_t last = path.find_last_of("/\\");
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last);
}

// Position of the dot that starts the extension, or npos. A dot before the last separator belongs
// to a folder: in "run.1/data" the dot is at 3 and the separator at 5, so there is no extension.
std::size_t Extension_Point(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t last = path.find_last_of("/\\");
  if (dot == std::string_view::npos || (last != std::string_view::npos && dot < last)) return std::string_view::npos;
  return dot;
}

bool Written_Since(std::string_view path, std::filesystem::file_time_type start) {
  std::error_code error;
  const auto written = std::filesystem::last_write_time(std::filesystem::path(path), error);
  // File times come from a coarser clock than the one the start was read from (and some file
  // systems keep two-second times): a file written just after the start may carry a time a
  // little before it.
  return !error && written + std::chrono::seconds(2) >= start;
}

// Returns the directory only when this call found and exported it; an empty result means either
// that the variable already held something or that nothing was found.
std::string Take_Suite_Directory_When_Unset(std::string_view relative) {
  if (const char* set = std::getenv("TARNVALE");
      set && std::string_view(set).find_first_not_of(' ') != std::string_view::npos)
    return {};
  const std::string found = Find_Own_Suite_Directory(relative);
  // The overwrite flag must be 1, because a variable holding only blanks counts as unset above yet
  // still exists. The change is seen by later getenv calls and inherited by child processes.
  if (!found.empty()) ::setenv("TARNVALE", found.c_str(), 1);
  return found;
}

// Looks for the file named by relative, starting in the folder of the running executable and
// climbing at most four parents. For /opt/q/bin/prog it tries /opt/q/bin, /opt/q/bin/suite,
// /opt/q, /opt/q/suite and so on; the nearest match wins.
std::string Find_Own_Suite_Directory(std::string_view relative) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  if (ec || program.empty()) return {};
  fs::path folder = program.parent_path();
  for (int level = 0; level <= 4 && !folder.empty(); ++level) {
    for (const fs::path& candidate : {folder, folder / "suite"}) {
      if (fs::is_regular_file(candidate / fs::path(relative), ec)) return candidate.string();
    }
    // The root is its own parent, so the climb ends here instead of testing it again.
    if (folder == folder.parent_path()) break;
    folder = folder.parent_path();
  }
  return {};
}

// Unlike Take_Suite_Directory_When_Unset, this leaves the environment untouched and returns the
// directory even when the variable was already set.
std::string Suite_Directory_For_Starts(std::string_view relative) {
  if (const char* set = std::getenv("TARNVALE");
      set && std::string_view(set).find_first_not_of(' ') != std::string_view::npos) {
    std::string suite(set);
    while (!suite.empty() && suite.back() == ' ') suite.pop_back();
    // Made absolute so that the result still holds after a change of working directory.
    return Absolute_Path(suite);
  }
  return Find_Own_Suite_Directory(relative);
}

// Paths that start with a separator or contain a colon come back exactly as written, backslashes
// included. Others are joined to the working directory and normalized by text alone, without
// resolving links: "../x" seen from /a/b gives /a/x.
std::string Absolute_Path(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\' || path.find(':') != std::string_view::npos)
    return std::string(path);
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  if (error) return std::string(path);
  std::string joined = (here / std::filesystem::path(Native_Path(path))).lexically_normal().string();
  // A folder named with its separator keeps it.
  if ((path.back() == '/' || path.back() == '\\') && !joined.empty() && joined.back() != '/') joined.push_back('/');
  return joined;
}

// The candidates in order of preference: the suite directory itself, then its bin folder. The list
// is either empty (no suite) or exactly two long, which Suite_Program_Missing relies on when it
// names both.
std::vector<std::string> Suite_Program_Places(std::string_view suite, std::string_view name) {
  if (suite.empty()) return {};
  // The suite directory is kept as written (a launcher's setting may end with either separator).
  std::string base(suite);
  if (base.back() != '/' && base.back() != '\\') base.push_back('/');
  return {base + std::string(name), base + "bin/" + std::string(name)};
}

// access() alone would also accept a folder that may be searched, hence the test for a regular
// file first.
bool Executable_File(std::string_view path) {
  const std::string native = Native_Path(path);
  std::error_code ec;
  return std::filesystem::is_regular_file(native, ec) && ::access(native.c_str(), X_OK) == 0;
}

// Always yields something to name: the first executable candidate, else the first candidate
// although it cannot be run, else the bare name when there is no suite. Suite_Program_Missing
// explains the failing cases.
std::string Suite_Program_Path(std::string_view suite, std::string_view name) {
  const std::vector<std::string> places = Suite_Program_Places(suite, name);
  if (places.empty()) return std::string(name);
  for (const std::string& path : places)
    if (Executable_File(path)) return path;
  return places.front();
}

// Only bare names are searched for; a name with a slash gives an empty result.
std::string Search_Path_Program(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const char* path = std::getenv("PATH");
  const std::string folders = path != nullptr ? path : "";
  for (std::size_t start = 0; start <= folders.size();) {
    // Without a further colon, find returns npos and min cuts it to the length. For "/a:/b" the
    // pieces are 0..2 and 3..5; start then becomes 6, past the length 5, and the loop ends. Empty
    // entries are skipped.
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string folder = folders.substr(start, end - start);
    if (!folder.empty() && Executable_File(Join_Path(folder, name))) return Join_Path(folder, name);
    start = end + 1;
  }
  return {};
}

namespace {

std::string Search_Path_Text() {
  const char* path = std::getenv("PATH");
  return "PATH=" + (path != nullptr ? std::string(path) : std::string());
}

}  // namespace

// As in the other functions ending in _Missing, an empty string means the program can be started;
// anything else is a sentence for the user.
std::string Search_Path_Missing(std::string_view name) {
  if (!Search_Path_Program(name).empty()) return {};
  return "The program " + std::string(Path_File_Name(name)) +
         " cannot be started: it is not installed (no folder of the search path holds it: " + Search_Path_Text() + ").";
}

std::string Suite_Program_Missing(std::string_view suite, std::string_view name) {
  const std::string program(name);
  const std::vector<std::string> places = Suite_Program_Places(suite, name);
  // With no suite directory the search path decides alone.
  if (places.empty()) {
    if (!Search_Path_Program(name).empty()) return {};
    return "The program " + program +
           " cannot be started: no suite directory is set, and no folder of the search path holds it (" +
           Search_Path_Text() + ").";
  }
  for (const std::string& place : places)
    if (Executable_File(place)) return {};
  std::string text = "The program " + program + " cannot be started: neither " + places[0] + " nor " + places[1] +
                     " is an executable file";
  if (!Directory_Exists(suite)) text += " (the suite directory " + std::string(suite) + " is not a folder)";
  return text + ".";
}

// A name with a slash is judged as a file by itself. Otherwise the suite comes first and the
// search path second, and the message reports both failures.
std::string Suite_Or_Search_Path_Missing(std::string_view suite, std::string_view name) {
  if (name.find('/') != std::string_view::npos)
    return Executable_File(name) ? std::string() : "The program " + std::string(name) + " is not an executable file.";
  std::string in_suite = Suite_Program_Missing(suite, name);
  // With an empty suite, Suite_Program_Missing has already looked through the search path, so its
  // answer is final.
  if (in_suite.empty() || suite.empty()) return in_suite;
  if (!Search_Path_Program(name).empty()) return {};
  in_suite.pop_back();  // its final "."
  return in_suite + ", and no folder of the search path holds it (" + Search_Path_Text() + ").";
}

// Keeps a file name from being read as an option by the program that receives it: "-x.dat" becomes
// "./-x.dat", which names the same file.
std::string Program_File_Argument(std::string_view name) {
  if (!name.empty() && (name.front() == '-' || name.front() == '+')) return "./" + std::string(name);
  return std::string(name);
}

// Returns the end of a sentence that the caller starts with the file's name, or an empty string
// for a regular file. Links are followed, so a link to a missing target "does not exist".
std::string Input_File_Problem(std::string_view path) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(Native_Path(path), ec);
  if (std::filesystem::is_regular_file(status)) return {};
  if (std::filesystem::is_directory(status)) return "is a folder";
  if (std::filesystem::exists(status)) return "is not a regular file";
  return "does not exist";
}

}  // namespace quellix::system
