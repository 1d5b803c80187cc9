// The converter's command file and the buffer file.
#include "converter_files.h"

#include <fstream>

#include "file_selection.h"
#include "launcher_state.h"
#include "program_start.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "toolbar_settings.h"
#include "system/checked_files.h"
#include "strings/trimming.h"
#include "system/paths.h"

namespace tarnvale::launcher {

namespace strings = quellix::strings;

namespace {

// Position of the extension's "." in the file-name part, npos when the name has none.
std::size_t Extension_Dot(const std::string& name) {
  const auto directory_end = name.find_last_of("/\\");
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || (directory_end != std::string::npos && dot < directory_end)) return std::string::npos;
  return dot;
}

}  // namespace

std::string Converter_Command_File_Name(const std::string& buffer_file) {
  const std::string name = std::string(strings::Trim_Blanks_Tabs_CR_LF(buffer_file));
  const auto dot = Extension_Dot(name);
  if (dot == std::string::npos) return name.empty() ? "felvar" : name + ".felvar";
  return name.substr(0, dot + 1) + "felvar";
}

std::vector<std::string> Converter_Command_Lines(const std::string& buffer_file,
                                                 const std::vector<Converter_Row>& rows) {
  std::vector<const Converter_Row*> filled;
  for (const Converter_Row& row : rows)
    if (!strings::Trim_Blanks_Tabs_CR_LF(row.Pattern_File).empty()) filled.push_back(&row);
  std::vector<std::string> lines;
  lines.push_back(std::string(strings::Trim_Blanks_Tabs_CR_LF(buffer_file)));
  lines.push_back(quellix::system::Write_Format("(a,i2)", "NPATT ", static_cast<int>(filled.size())));
  int job = 0;  // X-rays when the first row has no radiation chosen
  for (const Converter_Row* row : filled) {
    if (row->Radiation == 1) job = 0;
    if (row->Radiation == 2) job = 1;
    if (row->Radiation == 3) job = -1;
    lines.push_back("!                        IRF-Type    JobType");
    lines.push_back(quellix::system::Write_Format(
        "(a,2i6)", "IRF_FILE: " + std::string(strings::Trim_Blanks_Tabs_CR_LF(row->Irf_File)), row->Irf_Type, job));
    lines.push_back("!                        Instrm     Integ. Int.");
    lines.push_back(quellix::system::Write_Format(
        "(a,2i6)", "DAT_FILE: " + std::string(strings::Trim_Blanks_Tabs_CR_LF(row->Pattern_File)), row->Instrument,
        row->Data_Kind - 1));
  }
  return lines;
}

bool Write_Converter_Command_File(const std::string& buffer_file, const std::vector<Converter_Row>& rows,
                                  std::string& error) {
  const std::string name = Converter_Command_File_Name(buffer_file);
  quellix::system::Checked_Ofstream out(name, std::ios::trunc);
  for (const std::string& line : Converter_Command_Lines(buffer_file, rows)) out << line << '\n';
  out.close();
  if (!out) {
    error = "The command file " + name + " could not be written";
    return false;
  }
  return true;
}

void Run_Converter_Command_File(const std::string& buffer_file) {
  const std::string name = Converter_Command_File_Name(buffer_file);
  if (!File_Exists(name)) return;
  Run_Program("felvarin", 0, {"-file", quellix::system::Program_File_Argument(name)}, true);
}

std::string Converter_Result_File(const std::string& buffer_file) {
  const std::string name = std::string(strings::Trim_Blanks_Tabs_CR_LF(buffer_file));
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos) return {};
  if (name.substr(dot + 1) == "pcr") return name.substr(0, dot) + "_new.pcr";
  return name.substr(0, dot + 1) + "pcr";
}

int Create_Buffer_File(const std::string& directory, const std::string& patterns, const std::string& raw_buffer,
                       bool include_path, char separator, std::string& error) {
  std::string buffer_file = std::string(strings::Trim_Blanks_Tabs_CR_LF(raw_buffer));
  if (buffer_file.empty()) buffer_file = "data_buffer_file.buf";
  std::vector<std::string> words(10);
  int count = 0;
  quellix::strings::Split_Into_Words(patterns, words, count);
  if (count > 10) count = 10;
  std::string prefix;
  if (include_path) {
    prefix = std::string(strings::Trim_Blanks_Tabs_CR_LF(directory));
    if (!prefix.empty() && prefix.back() != separator) prefix += separator;
  }
  quellix::system::Checked_Ofstream out(buffer_file, std::ios::trunc);
  int written = 0;
  for (int n = 0; n < count; ++n) {
    const std::string pattern = std::string(strings::Trim_Blanks_Tabs_CR_LF(words[n])).substr(0, 20);
    if (pattern.empty()) continue;
    const auto names = Matching_Files(std::string(strings::Trim_Blanks_Tabs_CR_LF(directory)), pattern);
    for (std::size_t k = 0; k < names.size() && k < 500; ++k) {
      out << prefix << names[k] << '\n';
      ++written;
    }
  }
  out.close();
  if (!out) {
    error = "The buffer file " + buffer_file + " could not be written";
    return -1;
  }
  return written;
}

void Create_Buffer_And_Report(const std::string& directory, const std::string& patterns, const std::string& raw_buffer,
                              bool include_path) {
  std::string buffer_file = std::string(strings::Trim_Blanks_Tabs_CR_LF(raw_buffer));
  if (buffer_file.empty()) buffer_file = "data_buffer_file.buf";
  std::string error;
  const int count =
      Create_Buffer_File(directory, patterns, buffer_file, include_path, Toolbar_Settings.Separator, error);
  if (count < 0) {
    Show_Error_Box(error);
    return;
  }
  Show_Info_Box(quellix::system::Write_Format("(a,a,a,i4,a)", "The file: ", buffer_file, " has been created with ",
                                              count, " items"),
                "Info about Buffer File");
}

}  // namespace tarnvale::launcher
