// The launcher's selected file, its file types and choosers.
#include "file_selection.h"

#include <algorithm>
#include <sys/stat.h>
#include <ctime>
#include <filesystem>
#include <fnmatch.h>

#include "toolbar_settings.h"
#include "strings/trimming.h"

namespace tarnvale::launcher {

namespace strings = quellix::strings;

const std::vector<File_Type_Entry>& File_Type_Entries() {
  static const std::vector<File_Type_Entry> entries = {
      {40029, "ATM (Atom List Files)", {"*.atm"}, "Atom List File|*.atm|"},
      {40017, "BAC (Background Files)", {"*.bac"}, "Background File|*.bac|"},
      {40032, "BSR (Output Wendral Information)", {"*.bsr"}, "Output Wendral File|*.bsr|"},
      {40036, "BVS ( Bond Valence Information Files)", {"*.bvs"}, "Bond Valence Information File|*.bvs|"},
      {40035, "XTD (General Input Files)", {"*.xtd"}, "General Input File|*.xtd|"},
      {40034, "CIF (Crystallographic Information Files)", {"*.cif"}, "Crystallographic Information File|*.cif|"},
      {40135, "mCIF (Magnetic CIF)", {"*.mcif"}, "Magnetic Crystallographic Information File|*.mcif|"},
      {40039, "COL (Reflections Files)", {"*.col"}, "Reflection File|*.col|"},
      {40022, "COR (Intensity Correction Files)", {"*.cor"}, "Intensity Correction File|*.cor|"},
      {40019, "DAT (Input Data Files)", {"*.dat"}, "Input Data File|*.dat|"},
      {40126, "PRV (Pravik Input Files)", {"*.prv"}, "Pravik input Files|*.prv|"},
      // Both kinds the chooser lists are counted.
      {40059, "XY, XYS (XY or XYS files, Instr=10)", {"*.xy", "*.xys"}, "XY/XYS File|*.xy; *.xys|"},
      {40030, "DIS (Geometric Calculations Files)", {"*.dis"}, "Geometric Calculations File|*.dis|"},
      {40048, "FLTS (Rureve files)", {"*.flts"}, "Rureve input File|*.flts|"},
      {40042, "FOU ( Structure Factors Files)", {"*.fou"}, "Structure Factors File|*.fou|"},
      {40041, "FSQ ( Reflections Data Files)", {"*.fsq"}, "Reflections Data File|*.fsq|"},
      {40051, "ORX (Orrimex Files)", {"*.orx"}, "Orrimex File|*.orx;*.xtd|"},
      {40038, "HKL ( General Reflections Files)", {"*.hkl"}, "General Reflections File|*.hkl|"},
      {40031, "INP (Fourier Input Files)", {"*.inp"}, "Input Fourier File|*.inp|"},
      {40027, "INT (Integrated Intensity Files)", {"*.int"}, "Integrated Intensity File|*.int|"},
      {40020, "IRF  (Instrumental Resolution Files)", {"*.irf"}, "Instrumental Resolution File|*.irf|"},
      {40023, "MIC (Microstructural Information Files)", {"*.mic"}, "Microestructural Information File|*.mic|"},
      {40057, "MRG (Merged reflection Files)", {"*.mrg"}, "Merged reflection File|*.mrg|"},
      {40024, "OUT (General Output Information)", {"*.out"}, "Output General File|*.out|"},
      {40018, "PCR (Tarnvale Input Control Files)", {"*.pcr"}, "Input Control File|*.pcr|"},
      {40056, "PKS (Peaks from Fourier Maps)", {"*.pks"}, "Peaks from Fourier Maps|*.pks|"},
      {40052, "PRF (Profile Refinement Files)", {"*.prf"}, "Profile Refinement File|*.prf|"},
      {40037, "RED ( Input Sorbane Files)", {"*.red"}, "Input Sorbane File|*.red|"},
      {40040, "REJ (Rejected Reflections Files )", {"*.rej"}, "Rejected Reflections File|*.rej|"},
      {40065, "SAT (Input file for Sombrix)", {"*.sat"}, "Input file for Sombrix|*.sat|"},
      {40021, "SHP (Numerical Profile Files)", {"*.shp"}, "Numerical Profile File|*.shp|"},
      {40033, "SMB (Input Wendral Files)", {"*.smb"}, "Input Wendral File|*.smb|"},
      {40026, "SUB (Profile Output Files)", {"*.sub"}, "Profile Output File|*.sub|"},
      {40025, "SUM (Summary Information Files)", {"*.sum"}, "Summary Information File|*.sum|"},
      // Sombrix writes its results as .kup files: the entry counts the files its chooser lists.
      {40066, "SUP (Output File of Sombrix)", {"*.kup"}, "Sombrix Output File|*.kup|"},
      {40028, "SYM (Symmetry Output Files)", {"*.sym"}, "Symmetry Output File|*.sym|"},
      {40131, "TPCR (Info to be pasted in PCR files)", {"*.tpcr"}, "Info to be Pasted in PCR Files|*.tpcr|"},
  };
  return entries;
}

const File_Type_Entry* File_Type_Of_Command(int command) {
  for (const File_Type_Entry& entry : File_Type_Entries())
    if (entry.Command == command) return &entry;
  return nullptr;
}

std::string Display_Directory(const std::string& directory) {
  const std::string text = std::string(strings::Trim_Blanks_Tabs_CR_LF(directory));
  if (text.size() <= 75) return text;
  return text.substr(0, 5) + "..." + text.substr(text.size() - 67);
}

bool Split_Directory(const std::string& path, char separator, std::string& directory, std::string& name) {
  auto last = path.find_last_of(separator);
  // A Windows path may be given with "/" too, and a Unix one never holds "\".
  if (separator == '\\') last = path.find_last_of("\\/");
  if (last == std::string::npos) return false;
  directory = path.substr(0, last + 1);
  name = path.substr(last + 1);
  return true;
}

void Split_Code_Type(const std::string& name, bool upper, std::string& code, std::string& type) {
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos) {
    code = name;
    type.clear();
    return;
  }
  code = name.substr(0, dot);
  type = name.substr(dot + 1, 5);
  if (upper)
    for (char& c : type)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

void Read_Start_Arguments(const std::string& argument) {
  Selected_File = Selected_File_Type{};
  const char separator = Toolbar_Settings.Separator;
  std::string text = std::string(strings::Trim_Blanks_Tabs_CR_LF(argument)).substr(0, 1024);
  std::string directory, name;
  if (!text.empty() && !Split_Directory(text, separator, directory, name)) name = text;
  std::error_code error;
  if (directory.empty()) {
    directory = Current_Directory();
    if (directory.empty() || directory.back() != separator) directory += separator;
  } else {
    std::filesystem::current_path(directory, error);
  }
  Selected_File.Working_Directory = directory;
  Selected_File.File_Name = name;
  if (!name.empty()) Split_Code_Type(name, false, Selected_File.Code, Selected_File.Type);
}

void Take_Chosen_Path(const std::string& path) {
  std::string directory, name;
  if (!Split_Directory(path, Toolbar_Settings.Separator, directory, name)) return;
  Selected_File.Working_Directory = directory;
  std::error_code error;
  std::filesystem::current_path(directory, error);
  Status_Text(2, Display_Directory(directory));
  Selected_File.File_Name = name.substr(0, 1024);
  Split_Code_Type(Selected_File.File_Name, true, Selected_File.Code, Selected_File.Type);
  Status_Text(4, Selected_File.Code);
  Status_Text(6, Selected_File.Type);
}

void Select_Suite_File() {
  Chooser_Request request;
  request.Title = "Select Tarnvale Suite Files";
  request.Filter = std::string(
                       "Input Control Files (*.pcr)|*.pcr|Rureve Input Files (*.flts)|*.flts|General Input Files "
                       "(*.xtd)|*.xtd|Cristallographic Information Files (*.cif)|*.cif|") +
                   "Input Wendral Files (*.smb)|*.smb|Fourier Input Files (*.inp)|*.inp|General Output "
                   "Information (*.out)|*.out|";
  const auto chosen = Choose(request);
  if (chosen) Take_Chosen_Path(chosen->substr(0, 1024));
}

void Select_File_Of_Type(const std::string& filter) {
  Chooser_Request request;
  request.Title = "Select Tarnvale Suite Files";
  request.Filter = filter;
  const auto chosen = Choose(request);
  if (chosen) Take_Chosen_Path(chosen->substr(0, 255));
}

void Clear_Selected_File() {
  Selected_File.Code.clear();
  Selected_File.Type.clear();
  Status_Text(4, "");
  Status_Text(6, "");
}

std::vector<std::string> Matching_Files(const std::string& directory, const std::string& pattern) {
  std::vector<std::string> names;
  std::error_code error;
  const std::filesystem::path where = directory.empty() ? std::filesystem::path(".") : std::filesystem::path(directory);
  for (const auto& entry : std::filesystem::directory_iterator(where, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::string name = entry.path().filename().string();
    if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

int Count_Matching_Files(const std::string& pattern) { return static_cast<int>(Matching_Files(".", pattern).size()); }

void Update_File_Type_Menu() {
  for (const File_Type_Entry& entry : File_Type_Entries()) {
    int count = 0;
    for (const char* pattern : entry.Counted) count += Count_Matching_Files(pattern);
    if (Hooks.Menu_State) Hooks.Menu_State(entry.Command, count >= 1);
  }
}

bool File_Changed(const std::string& file, File_Change_Stamp& remembered) {
  std::error_code error;
  const auto size = std::filesystem::file_size(file, error);
  if (error || size == 0) return false;
  struct stat status {};
  if (stat(file.c_str(), &status) != 0) return false;
  const std::time_t seconds = status.st_mtime;
  std::tm local{};
  localtime_r(&seconds, &local);
  File_Change_Stamp now;
  now.Size = static_cast<long long>(size);
  const int fields[6] = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
  std::copy(fields, fields + 6, now.Fields);
  bool changed = false;
  bool equal_times = true;
  for (int n = 0; n < 6; ++n) {
    if (now.Fields[n] != remembered.Fields[n]) {
      changed = now.Fields[n] > remembered.Fields[n];
      equal_times = false;
      break;
    }
  }
  if (equal_times) changed = now.Size != remembered.Size;
  remembered = now;
  return changed;
}

bool Ask_Reload_If_Changed(const std::string& file, File_Change_Stamp& remembered) {
  if (!File_Changed(file, remembered)) return false;
  return Ask_Yes_No("The file " + std::string(strings::Trim_Blanks_Tabs_CR_LF(file)) +
                        " was modified by external program\nRe-load File?",
                    "");
}

}  // namespace tarnvale::launcher
