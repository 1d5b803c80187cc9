// The files the launcher writes for other programs: the converter's command file (.felvar) and
// the file-list buffer file.
#pragma once

#include <string>
#include <vector>

namespace tarnvale::launcher {

// One pattern row of the converter dialog.
struct Converter_Row {
  std::string Pattern_File;
  std::string Irf_File;
  int Irf_Type = 0;
  int Instrument = 0;
  int Radiation = 1;  // 1 X-rays, 2 constant-wavelength neutrons, 3 time of flight; 0 none chosen
  int Data_Kind = 1;  // 1 profile, 2 integrated intensities
};

// The command file's name: the buffer file's name with its extension (the part after the last
// "." of the file name, not of a directory) replaced by "felvar".
std::string Converter_Command_File_Name(const std::string& buffer_file);
// The command file's lines for the filled rows, in their order (blank rows are left out).
std::vector<std::string> Converter_Command_Lines(const std::string& buffer_file,
                                                 const std::vector<Converter_Row>& rows);
// Writes the command file; false with the reason when it cannot be written.
bool Write_Converter_Command_File(const std::string& buffer_file, const std::vector<Converter_Row>& rows,
                                  std::string& error);
// Starts the converter in the console form on the command file when it exists.
void Run_Converter_Command_File(const std::string& buffer_file);
// The file "Edit Final PCR File" opens (blank when the buffer name has no extension).
std::string Converter_Result_File(const std::string& buffer_file);

// The buffer file: the names of the directory's files matching each pattern in turn (with the
// directory in front when asked), one a line. Returns the count, or -1 with the reason when the
// file cannot be written.
int Create_Buffer_File(const std::string& directory, const std::string& patterns, const std::string& buffer_file,
                       bool include_path, char separator, std::string& error);
// The dialog's "Create Buffer": writes the file and reports the count (or the failure).
void Create_Buffer_And_Report(const std::string& directory, const std::string& patterns, const std::string& buffer_file,
                              bool include_path);

}  // namespace tarnvale::launcher
