// The numor range of a data folder and the instruction file of the data-retrieval program
// Ombrel, headless part of the numor-range dialog: the range pre-filled from a folder listing,
// the command line built from the dialog's choices and the one-line instruction file.
#include <string>
#include <string_view>
#include <vector>

#pragma once

namespace vistrell {

// The dialog's choices for the retrieval program.
struct Ombrel_Request {
  std::string instrument;
  std::string directory;
  int first = 0;
  int last = 0;
  double monitor = 10000.0;
  int format = 1;  // 1 "X,Y, Sigma", 2 "Inst=5 Format"
  bool code_file = false;
  std::string code_text;
  bool temperature_label = false;
  int grouping = 1;  // 1 each numor, 2 blocks of N, 3 one file, 4 temperature range
  int block = 0;
  double interval = 0.5;
};

// The smallest and largest numor among the file names whose first six characters read as an
// integer; 999999 and 0 when there is none.
void Numor_Range_Of_Names(const std::vector<std::string>& names, int& first, int& last);

// The same over the file names of a folder (at most 90000 names are looked at).
void Numor_Range_Of_Folder(const std::string& folder, int& first, int& last);

// The command line the retrieval program reads through its "-fil" option.
std::string Ombrel_Command_Line(const Ombrel_Request& request);

// The instruction file's path: the folder joined to the name with the system's separator, or
// the name alone when the folder is blank.
std::string Ombrel_File_Path(std::string_view folder, std::string_view name);

// Writes the command line as the file's only line (replacing it); false with a message when the
// file cannot be written.
bool Write_Ombrel_File(const std::string& path, const std::string& line, std::string& message);

// The information text shown after the file was written.
std::string Ombrel_File_Message(std::string_view name, std::string_view folder, std::string_view line);

}  // namespace vistrell
