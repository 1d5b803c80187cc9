// The job section of a keyword structure file: title, patterns to compute, phase names and free
// command lines.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace quellix::structures {

// A range or a pair of values: minimum then maximum (for wavelengths: first then second).
using Value_Pair = std::array<float, 2>;

struct Job_Info_Type {
  std::string Title;  // [120]
  int Num_Phases = 0;
  int Num_Patterns = 0;
  int Num_Commands = 0;
  std::vector<std::string>
      Pattern_Kind;  // [16] per pattern: XRAY_2THE, NEUT_2THE, XRAY_SXTA, NEUT_SXTA, NEUT_TOF, XRAY_ENER
  std::vector<std::string> Phase_Name;  // [128] per phase
  std::vector<std::string> Command;     // [128] per command line
  std::vector<Value_Pair> Stl_Range;    // sin(theta)/lambda, 1/angstrom
  std::vector<Value_Pair> Q_Range;      // 4 pi sin(theta)/lambda
  std::vector<Value_Pair> D_Range;      // angstrom
  std::vector<Value_Pair> Two_Theta_Range;
  std::vector<Value_Pair> Energy_Range;
  std::vector<Value_Pair> TOF_Range;
  std::vector<Value_Pair> Wavelengths;
  std::vector<float> Ratio;
  std::vector<float> Dtt1;
  std::vector<float> Dtt2;
};

// Fills the job record from the TITLE, NPATT, PATT_, PHASE_ and CMDL lines of lines[first..last]
// (0-based, inclusive). A PATT_ line the free-format decoder rejects ends the reading, with the
// decoder's own error state telling why; the structure-file error state is not touched.
void Read_XTD_Job_Info(const std::vector<std::string>& lines, int first, int last, Job_Info_Type& job_info);

}  // namespace quellix::structures
