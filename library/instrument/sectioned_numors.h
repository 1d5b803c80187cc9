// KL7 numors of the newer layout: every header value with its label, grouped in the
// instrument's sections, and the listing of such a record section by section.
#pragma once

#include <string>
#include <vector>

namespace quellix::instrument {

struct Text_Section_Type {
  int n = 0;
  std::vector<std::string> labels;  // 40 characters at most
  std::vector<std::string> texts;   // 80 characters at most
};

struct Param_Section_Type {
  int n = 0;
  std::vector<std::string> labels;
  std::vector<float> values;
};

struct Count_Section_Type {
  int n = 0;
  std::vector<std::string> labels;
  std::vector<int> counts;
};

struct Sectioned_Numor_Type {
  int numor = 0;
  std::string instrument;       // 4
  std::string experiment_name;  // 10
  std::string date;             // 20
  std::string information;      // 80
  Text_Section_Type sample_info;
  Param_Section_Type optics;
  Param_Section_Type monochromator;
  Param_Section_Type diffractometer;
  Param_Section_Type detector;
  Count_Section_Type acquisition_flags;
  Param_Section_Type acquisition;
  Param_Section_Type sample_status;
  Count_Section_Type counts_info;
  Param_Section_Type spare_section;
};

// Reads a KL7 numor of the newer layout (blocks R 1, A 2, S 1, F 6, J 1): the sample items of
// the second A block, the six F blocks with their labels, the counts of the J block.
void Read_Numor_KL7_Sections(const std::string& filename, Sectioned_Numor_Type& num);

std::vector<std::string> Sectioned_Numor_Info_Lines(const Sectioned_Numor_Type& num);
void Write_Sectioned_Numor_Info(const Sectioned_Numor_Type& num, const int* unit = nullptr);

}  // namespace quellix::instrument
