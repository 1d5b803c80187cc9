// Ombrel: retrieval of the numors of the institute's diffractometers. An instruction (the
// command line or a line of an instruction file) is parsed into Run_Options, then run: the
// numors are read, grouped into output files and written as patterns, or only their headers
// are listed in an information file.
#pragma once

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "system/checked_files.h"

namespace ombrel {

// Numor names have six digits.
inline constexpr int Max_Numor_Number = 999999;
inline constexpr int Max_Excluded_Cells = 6400;
inline constexpr int Max_Excluded_Detectors = 128;
inline constexpr int Max_Separators = 50;

struct Run_Options {
  std::string Instrument;  // as typed, at most 4 characters
  bool Powder_Mode = true;
  bool Info_Mode = false;
  std::string Data_Directory;  // ends with the platform separator
  std::string Calibration_File;
  std::string Code;
  int Num_Blocks = 0;
  std::array<int, 5> Block_First{};
  std::array<int, 5> Block_Last{};
  int Step = 1;
  bool Skip_Multiples = false;
  int Skip_Period = 0;
  int Year = 0, Cycle = 0;
  bool Year_Cycle_Valid = false;
  bool Add_Numors = false;
  float Temperature_Window = 0.0f;
  int Numors_Per_File = 0;  // carried over
  bool Label_Temperature = false;
  bool Format_Given = false;
  int Output_Format = 1;
  int Detector = 0;
  float Norm_Value = -1.0f;
  float Norm_Signed = 0.0f;
  // Carried over from one instruction to the next.
  std::string UB_File;
  std::array<std::array<float, 3>, 3> UB_Matrix{};
  bool UB_From_File = false;
  float File_Wavelength = 0.0f;
  bool Wavelength_From_File = false;
  std::vector<bool> Excluded_Cells = std::vector<bool>(Max_Excluded_Cells, false);          // cell c at c - 1
  std::vector<bool> Excluded_Detectors = std::vector<bool>(Max_Excluded_Detectors, false);  // detector d at d - 1
  float Two_Theta_Min = 0.0f;
  bool Min_Given = false;
  float Two_Theta_Max = 0.0f;
  bool Max_Given = false;
  float Zero_Shift = 0.0f;
  bool Use_Cal_Angles = false;
  bool Permute_Alphas = false;
  float Vertical_Percentage = 100.0f;
  bool Version_Flag = false;
};

inline Run_Options Options;

// Parses one instruction into Options; failed is 0 on success, 1 on failure (after its message).
void Get_Run_Options(const std::string& text, int& failed);
void Write_Usage_Text();

// The program's log file "ombrel.log", open for the whole run.
inline quellix::system::Checked_Ofstream Log;

// Runs one parsed instruction. Returns false when the program must stop with an error status.
// In information mode the program ends inside (after the information file is complete).
bool Run_Instruction(const std::string& instruction);

// Number of instructions run so far, and the buffer files of the run.
inline int Instructions_Run = 0;

// The program's end: messages, then the stop that waits for Enter.
[[noreturn]] void Finish_Program();

// A name the system cannot look up (too long, for instance) names nothing: no exception.
inline bool Is_File(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(name, ec);
}
inline bool Is_Directory(const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_directory(name, ec);
}

// The CPU time in seconds since the program started.
double Cpu_Seconds();

}  // namespace ombrel
