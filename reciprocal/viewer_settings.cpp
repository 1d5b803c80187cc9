// The viewer's settings file, its command-line directory and its status-bar texts.
#include "viewer_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace reciprocal {

namespace {

namespace fs = std::filesystem;
using quellix::strings::Trim_Right;

// Carries the viewer's current directory from one run to the next and turns a cell, a space group
// and a reflection into short texts for the status bar. Path handling goes through the shared
// Viewer_Start: Locate_Viewer_Settings fills in the platform facts and the file path, and both
// reader and writer begin with it. Reading records the starting directory before moving to the
// remembered one; writing stores the directory then current and moves back.
// Use_Command_Line_Directory relies on the separator set by an earlier Locate_Viewer_Settings.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string{} : std::string(quellix::strings::Trim_Blanks(value));
}

// Blank when the directory cannot be determined; the error_code overload reports that without
// throwing.
std::string Current_Directory() {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  return error ? std::string{} : here.string();
}

// A failed change is silent: the viewer stays where it was.
void Change_Directory(const std::string& directory) {
  std::error_code error;
  fs::current_path(directory, error);
}

}  // namespace

std::string Locate_Viewer_Settings(bool for_writing) {
  Viewer_Start_Type& s = Viewer_Start;
#ifdef _WIN32
  s.Os_Kind = "WIND";
  s.Path_Separator = '\\';
#else
  s.Os_Kind = "UNIX";
  s.Path_Separator = '/';
#endif
  s.Suite_Directory = Environment("TARNVALE");
  std::string path;
  if (s.Os_Kind == "WIND") {
    // The two spellings differ in case alone, which Windows file systems normally ignore, so both
    // name one file.
    const std::string name = for_writing ? "keml.set" : "KemL.set";
    path = s.Suite_Directory.empty() ? name : s.Suite_Directory + s.Path_Separator + name;
  } else {
    const std::string folder = Environment("HOME") + s.Path_Separator + ".tvs";
    if (for_writing) {
      std::error_code error;
      if (!fs::is_directory(folder, error)) fs::create_directories(folder, error);
    }
    path = folder + s.Path_Separator + "keml.set";
  }
  s.File_Buffer = path;
  return s.File_Buffer;
}

void Read_Viewer_Settings() {
  const std::string path = Locate_Viewer_Settings(false);
  // Taken before the loop below can change directory; later the starting place would be lost to
  // Write_Viewer_Settings.
  Viewer_Start.Start_Directory = Current_Directory();
  std::ifstream file(path);
  if (!file) return;
  std::string line;
  // Lines are taken whole, so a directory of full length after the key comes back intact.
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string text(quellix::strings::Trim_Blanks(line));
    if (text.empty() || text[0] == '!') continue;
    // Five letters decide, in either case: LastDirectory gives lastd. A matching line without an
    // equals sign counts as a blank value.
    if (quellix::strings::Make_Lower_Case(text.substr(0, 5)) != "lastd") continue;
    const auto equals = text.find('=');
    const std::string value = equals == std::string::npos
                                  ? std::string{}
                                  : std::string(quellix::strings::Trim_Blanks(text.substr(equals + 1)));
    Viewer_Start.Last_Directory = value;
    if (!Viewer_Start.Last_Directory.empty()) Change_Directory(Viewer_Start.Last_Directory);
  }
}

void Write_Viewer_Settings() {
  const std::string path = Locate_Viewer_Settings(true);
  Viewer_Start.Last_Directory = Current_Directory();
  {
    // The stream has its own block so that it is closed before the directory changes below.
    quellix::system::Checked_Ofstream file(path, std::ios::trunc);
    file << "! Last Working Directory \n"
         << "  LastDirectory = " << Trim_Right(Viewer_Start.Last_Directory) << "\n"
         << "   \n";
  }
  if (!Viewer_Start.Start_Directory.empty()) Change_Directory(Viewer_Start.Start_Directory);
}

void Use_Command_Line_Directory(std::string_view argument) {
  Viewer_Start.File_Buffer = std::string(argument);
  std::string directory;
  const auto last = Viewer_Start.File_Buffer.find_last_of(Viewer_Start.Path_Separator);
  // data/run1.xtd gives data; a bare run1.xtd has no separator and changes nothing.
  if (last != std::string::npos) directory = Viewer_Start.File_Buffer.substr(0, last);
  if (!quellix::strings::Trim_Blanks(directory).empty()) Change_Directory(directory);
}

std::string Cell_Status_Text(const quellix::metrics::Cell_Type& cell) {
  // Three fields of 12 and three of 8 make 60 characters, within the 80 kept below.
  const std::string text =
      quellix::system::Write_Format("(3f12.4,3f8.2)", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2], cell.Angles[0],
                                    cell.Angles[1], cell.Angles[2]);
  return std::string(Trim_Right(std::string_view(text).substr(0, 80)));
}

std::string Space_Group_Status_Text(const quellix::spacegroups::Spg_Type& group) {
  std::string text(quellix::strings::Trim_Blanks(group.HM_Symbol));
  if (text.empty()) text = std::string(quellix::strings::Trim_Blanks(group.Hall_Symbol));
  if (text.empty()) text = "Unknown";
  return std::string(Trim_Right(std::string_view(text).substr(0, 20)));
}

std::string Hkl_Status_Text(int h, int k, int l) {
  auto index = [](int value) {
    return std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(i5)", value)));
  };
  // Indices 1, -2 and 10 give "1  -2  10". Three full fields of 5 and two double blanks are 19
  // characters, so the cut at 20 loses nothing.
  const std::string text = index(h) + "  " + index(k) + "  " + index(l);
  return std::string(Trim_Right(std::string_view(text).substr(0, 20)));
}

}  // namespace reciprocal
