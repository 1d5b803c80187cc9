// Data directories and numor paths.
#include "instrument/numor_paths.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "instrument/lzw_decoder.h"
#include "instrument/numor_records.h"
#include "strings/fixed_text.h"
#include "system/paths.h"

namespace quellix::instrument {

namespace fs = std::filesystem;

namespace {

// Keeps the module's directory settings and finds the file of a numor below the data directory.
// Build_Numor_Path tries the given year and cycle, then the undated directories, then every cycle
// backwards from the current year through Next_Year_Cycle, whose position is module-wide state. At
// dated places a file ending in ".Z" is also accepted and decoded into the temporary directory, so
// both directories must be set before the search. Count_Header_Frame_Lines stands apart and
// measures the layout of one file.
constexpr int Last_Search_Year = 72;  // the dated search stops before this year

// The error_code form makes a path that cannot be examined count as absent instead of throwing. A
// directory of that name does not count as a file.
bool File_Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

bool Dir_Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// An unset variable and a blank one both come back as an empty string, so callers need only one
// test.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(strings::Trim_Right(value)) : std::string();
}

int This_Year() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // UTC, so the year changes at midnight there and not at local midnight; tm_year counts from
  // 1900.
  gmtime_r(&now, &parts);
  return parts.tm_year + 1900;
}

// Pads with zeros, 1234 giving "001234". Six is a minimum width: a larger number would come out
// longer, which is why Build_Numor_Path refuses numors above 999999.
std::string Six_Digits(int numor) {
  char text[16];
  std::snprintf(text, sizeof text, "%06d", numor);
  return text;
}

std::string Instrument_Directory(std::string_view instrm) {
  std::string name(strings::Trim_Right(instrm));
  const std::size_t first = name.find_first_not_of(' ');
  name = first == std::string::npos ? std::string() : name.substr(first);
  if (name.size() > 8) name.resize(8);
  // The conversion to unsigned char is needed because tolower is undefined for negative values,
  // which a plain char can hold.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// The numor's sub-directory (with its "/"), or nothing for instruments that keep one directory.
std::string Numor_Sub_Directory(const std::string& instr, const std::string& six) {
  // The second of the six digits picks the sub-directory: numor 12345 of kb7 is "012345" and lies
  // in "kb7_1/".
  for (const char* split : {"kb7", "kl7", "ke7", "kg7", "kj7", "kh7"})
    if (instr == split) return instr + "_" + six.substr(1, 1) + "/";
  return {};
}

// The file at the dated place, or its ".Z" decoded into the temporary directory. True when
// the search ends here (found, or a failed decode).
bool Try_Dated_Place(const std::string& place, const std::string& six, std::string& path,
                     std::string* compressed_path) {
  // Set before anything is found, so a false result leaves the place just tried in path; the
  // caller has to overwrite or clear it.
  path = place;
  if (compressed_path != nullptr) *compressed_path = place;
  if (File_Exists(place)) return true;
  const std::string z = place + ".Z";
  if (!File_Exists(z)) return false;
  const std::string target = Temp_Directory + six;
  if (!Uncompress_Numor_File(z, target)) {
    path.clear();
    if (compressed_path != nullptr) compressed_path->clear();
    return true;
  }
  path = target;
  // The two results now differ: path names the decoded copy to read, compressed_path the ".Z" file
  // it came from.
  if (compressed_path != nullptr) *compressed_path = z;
  return true;
}

}  // namespace

std::string Directory_Text(std::string_view dir) {
  std::string text = system::Native_Path(strings::Trim_Right(dir));
  // An empty text stays empty. Adding the slash regardless would turn a directory that was not
  // given into the root directory.
  if (!text.empty() && text.back() != '/') text += '/';
  return text;
}

void Set_Default_Data_Directory() {
  Set_Default_KVR_Data_Directory();
  Set_Default_Temp_Directory();
}

void Set_Default_KVR_Data_Directory() {
  // With the variable unset the text is empty, the directory test fails and the flag goes down; no
  // error is raised here.
  KVR_Data_Directory = Directory_Text(Environment("KVRDATA"));
  KVR_Data_Directory_Set = Dir_Exists(KVR_Data_Directory);
}

void Set_Default_Temp_Directory() {
  // One private directory per process: no other user's file can stand in for a decoded numor.
  static std::string made;
  // Later calls in the same process reuse the directory made earlier; if it has been deleted
  // since, a new one is made.
  if (!made.empty() && Dir_Exists(made)) {
    Temp_Directory = made;
    Temp_Directory_Set = true;
    return;
  }
  std::string base;
  // The first variable that is not blank wins, and the rest are not looked at even if its
  // directory turns out to be unusable.
  for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
    base = Environment(name);
    if (!base.empty()) break;
  }
  if (base.empty()) base = "/tmp";
  std::string pattern = Directory_Text(base) + "numors_XXXXXX";
  // mkdtemp replaces the six X in place, so it needs the writable string itself, which afterwards
  // holds the name of the new directory.
  if (mkdtemp(pattern.data()) == nullptr) {
    Temp_Directory.clear();
    Temp_Directory_Set = false;
    Set_Instrm_Data_Error(" A private temporary directory cannot be made under " + Directory_Text(base));
    return;
  }
  made = Directory_Text(pattern);
  Temp_Directory = made;
  Temp_Directory_Set = true;
}

void Set_KVR_Data_Directory(std::string_view dir) {
  Reset_Instrm_Data_Error();
  const std::string text = Directory_Text(dir);
  if (!text.empty()) {
    KVR_Data_Directory = text;
    if (!Dir_Exists(text)) {
      Set_Instrm_Data_Error("The KVR directory: '" + text + "' doesn't exist");
      // The text is kept but the flag is down, so the next Build_Numor_Path falls back on KVRDATA.
      KVR_Data_Directory_Set = false;
      return;
    }
  } else {
    // An empty argument is accepted and counts as set: places are then built relative to the
    // current directory.
    KVR_Data_Directory.clear();
  }
  KVR_Data_Directory_Set = true;
}

void Set_Instrm_Data_Directory(const std::string* work_dir, const std::string* instrm, const int* year,
                               const int* cycle) {
  Reset_Instrm_Data_Error();
  // A working directory takes precedence; the instrument, year and cycle are then not looked at.
  if (work_dir != nullptr) {
    if (strings::Len_Trim(*work_dir) == 0) {
      Instrm_Data_Directory.clear();
      Set_Instrm_Data_Error("Provided working directory string is empty");
      return;
    }
    Instrm_Data_Directory = Directory_Text(*work_dir);
  } else {
    if (instrm == nullptr) {
      Set_Instrm_Data_Error("A working directory or an instrument name must be at least provided.");
      return;
    }
    const std::string instr = Instrument_Directory(*instrm);
    if (instr.empty()) {
      Set_Instrm_Data_Error("An instrument name must be at least provided");
      return;
    }
    // Both are needed for a dated directory: 2014 and 3 give "143/" before the instrument, while
    // either one alone leads to "data/".
    if (year != nullptr && cycle != nullptr)
      Instrm_Data_Directory = KVR_Data_Directory + Year_Cycle_Text(*year, *cycle) + "/" + instr + "/";
    else Instrm_Data_Directory = KVR_Data_Directory + "data/" + instr + "/";
  }
  Instrm_Data_Directory_Set = Dir_Exists(Instrm_Data_Directory);
  if (!Instrm_Data_Directory_Set) {
    Set_Instrm_Data_Error("The INSTRM directory: '" + Instrm_Data_Directory + "' doesn't exist");
    Instrm_Data_Directory.clear();
  }
}

void Set_Instrm_Geometry_Directory(const std::string* dir) {
  if (dir == nullptr) {
    // No directory given means the current one, which counts as set.
    Instrm_Geometry_Directory.clear();
    Instrm_Geometry_Directory_Set = true;
    return;
  }
  Instrm_Geometry_Directory = Directory_Text(*dir);
  Reset_Instrm_Data_Error();
  Instrm_Geometry_Directory_Set = Dir_Exists(Instrm_Geometry_Directory);
  if (!Instrm_Geometry_Directory_Set) {
    Set_Instrm_Data_Error("The INSTRM Geometry directory doesn't exist, current directory assumed");
    Instrm_Geometry_Directory.clear();
  }
}

void Set_Uncompress_Command(std::string_view command) { Uncompress_Command = std::string(command); }

std::string Year_Cycle_Text(int year, int cycle) {
  // The second modulo brings negative input back into range, -1 becoming 99. Two-digit and
  // four-digit years give the same text.
  const int yy = ((year % 100) + 100) % 100;
  char text[8];
  std::snprintf(text, sizeof text, "%02d%d", yy, ((cycle % 10) + 10) % 10);
  return text;
}

void Next_Year_Cycle(std::string& year_cycle, const bool* reset) {
  // Three uses: reset true starts at cycle 7 of the current year, reset false repeats the present
  // position, and no reset steps back by one cycle. From "141" the step leads to "137", and from
  // "001" to "997".
  if (reset != nullptr) {
    if (*reset) {
      Search_Year = This_Year() % 100;
      Search_Cycle = 7;
    }
  } else if (Search_Cycle <= 1) {
    Search_Cycle = 7;
    Search_Year = Search_Year == 0 ? 99 : Search_Year - 1;
  } else {
    --Search_Cycle;
  }
  // The empty text tells the caller's loop to stop; the last place searched is therefore cycle 1
  // of year 73.
  year_cycle = Search_Year == Last_Search_Year ? std::string() : Year_Cycle_Text(Search_Year, Search_Cycle);
}

std::string Numor_Place(std::string_view dir, int numor, std::string_view instrm) {
  const std::string six = Six_Digits(numor);
  const std::string instr = Instrument_Directory(instrm);
  return KVR_Data_Directory + std::string(dir) + "/" + instr + "/" + Numor_Sub_Directory(instr, six) + six;
}

void Build_Numor_Path(int numor, std::string_view instrm, std::string& path, const int* year, const int* cycle,
                      std::string* compressed_path) {
  path.clear();
  if (compressed_path != nullptr) compressed_path->clear();
  if (!KVR_Data_Directory_Set) {
    Set_Default_KVR_Data_Directory();
    Set_Default_Temp_Directory();
  }
  if (!KVR_Data_Directory_Set || !Temp_Directory_Set) return;
  if (numor < 0 || numor > 999999 || Instrument_Directory(instrm).empty()) return;
  const std::string six = Six_Digits(numor);
  if (year != nullptr && cycle != nullptr && *cycle >= 1 && *cycle <= 7) {
    if (Try_Dated_Place(Numor_Place(Year_Cycle_Text(*year, *cycle), numor, instrm), six, path, compressed_path)) return;
  }
  // Only the plain file is looked for in these two directories; the ".Z" form is tried at dated
  // places alone.
  for (const char* undated : {"data", "data-1"}) {
    path = Numor_Place(undated, numor, instrm);
    if (compressed_path != nullptr) *compressed_path = path;
    if (File_Exists(path)) return;
  }
  std::string yyc;
  const bool reset = true;
  Next_Year_Cycle(yyc, &reset);
  // Newest first, seven cycles a year. Starting in year 14 this covers 15 years down to 00 and 27
  // from 99 to 73, at most 294 places.
  while (!yyc.empty()) {
    if (Try_Dated_Place(Numor_Place(yyc, numor, instrm), six, path, compressed_path)) return;
    Next_Year_Cycle(yyc);
  }
  // Clears the last place tried, so an empty path is the sign that nothing was found.
  path.clear();
  if (compressed_path != nullptr) compressed_path->clear();
}

void Count_Header_Frame_Lines(const std::string& file_name, int& header_lines, int& lines_per_frame) {
  Reset_Instrm_Data_Error();
  header_lines = 0;
  lines_per_frame = 1;
  const std::string name(strings::Trim_Right(file_name));
  std::ifstream in(system::Native_Path(name));
  // The file test is needed beside the stream's state, since a directory can open as a stream on
  // some systems.
  if (!File_Exists(system::Native_Path(name)) || !in) {
    Set_Instrm_Data_Error(" The file " + name + " does not exist.");
    return;
  }
  const std::string marker(10, 'S');
  std::string line;
  bool found = false;
  while (std::getline(in, line)) {
    if (line.compare(0, 10, marker) == 0) {
      found = true;
      break;
    }
    ++header_lines;
  }
  if (header_lines == 0) {
    Set_Instrm_Data_Error(" " + name + " has no header.");
    return;
  }
  if (found) {
    while (std::getline(in, line)) {
      if (line.compare(0, 10, marker) == 0) break;
      ++lines_per_frame;
    }
  }
  // Still 1 when there was no marker, or when nothing stood between the first marker and the next
  // one or the end of the file.
  if (lines_per_frame == 1) Set_Instrm_Data_Error(" " + name + " has no frame.");
}

}  // namespace quellix::instrument
