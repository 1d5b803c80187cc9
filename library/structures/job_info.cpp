// Reading of the job section of a keyword structure file.
#include "structures/job_info.h"

#include <cmath>
#include <limits>

#include "strings/findfmt.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace quellix::structures {
namespace {

using strings::Adjust_Left;
using strings::Fit_Text;
using strings::Trim_Right;

// Only the first 120 characters of a job line count.
constexpr std::size_t Job_Line_Length = 120;
constexpr float Default_Wavelength = 1.5405f;
constexpr double Deg_To_Rad = 3.14159265358979323846 / 180.0;
// 4 pi computed in double precision and rounded to single.
const float Four_Pi = static_cast<float>(4.0 * 3.14159265358979323846);
constexpr float Infinite = std::numeric_limits<float>::infinity();

std::string Moved_Left(const std::string& line) {
  std::string text = Fit_Text(line, Job_Line_Length);
  Adjust_Left(text);
  return text;
}

// What follows the first word, moved left, without trailing blanks.
std::string After_First_Word(const std::string& text) {
  std::string rest = text;
  strings::Cut_First_Word(rest);
  return std::string(Trim_Right(rest));
}

// The text from 1-based column `column` on, moved left, without trailing blanks.
std::string From_Column(const std::string& text, std::size_t column) {
  if (text.size() < column) return {};
  std::string rest = text.substr(column - 1);
  Adjust_Left(rest);
  return std::string(Trim_Right(rest));
}

// 1/(2d) of a d-spacing; an infinite spacing gives 0 and a zero one an infinite limit.
float Stl_Of_D(float d) { return d > 0.0f ? 1.0f / (2.0f * d) : Infinite; }

void Set_Derived_From_Stl(Job_Info_Type& job, std::size_t i, float stl_min, float stl_max) {
  job.Stl_Range[i] = {stl_min, stl_max};
  job.Q_Range[i] = {Four_Pi * stl_min, Four_Pi * stl_max};
  job.D_Range[i] = {stl_max > 0.0f ? 1.0f / (2.0f * stl_max) : Infinite,
                    stl_min > 0.0f ? 1.0f / (2.0f * stl_min) : Infinite};
}

void Set_Derived_From_D(Job_Info_Type& job, std::size_t i, float d_min, float d_max) {
  job.D_Range[i] = {d_min, d_max};
  job.Stl_Range[i] = {Stl_Of_D(d_max), Stl_Of_D(d_min)};
  job.Q_Range[i] = {Four_Pi * job.Stl_Range[i][0], Four_Pi * job.Stl_Range[i][1]};
}

// d-spacing of a time of flight, TOF = Dtt1 d + Dtt2 d^2: the positive root of the quadratic,
// or TOF / Dtt1 when the quadratic term is absent or has no real positive root.
float D_Of_TOF(float tof, float dtt1, float dtt2) {
  const double t = tof, a = dtt2, b = dtt1;
  if (std::fabs(a) > 1.0e-12) {
    const double disc = b * b + 4.0 * a * t;
    if (disc >= 0.0) {
      const double d = (-b + std::sqrt(disc)) / (2.0 * a);
      if (d >= 0.0) return static_cast<float>(d);
    }
  }
  return b != 0.0 ? static_cast<float>(t / b) : 0.0f;
}

bool Is_Angle_Kind(std::string_view kind) {
  return kind == "XRAY_2THE" || kind == "NEUT_2THE" || kind == "XRAY_SXTA" || kind == "NEUT_SXTA";
}

void Fill_Default_Pattern(Job_Info_Type& job) {
  job.Pattern_Kind[0] = "XRAY_2THE";
  job.Wavelengths[0] = {Default_Wavelength, Default_Wavelength};
  job.Ratio[0] = 0.0f;
  job.Two_Theta_Range[0] = {0.0f, 120.0f};
  const float stl_max = static_cast<float>(std::sin(60.0 * Deg_To_Rad)) / Default_Wavelength;
  Set_Derived_From_Stl(job, 0, 0.0f, stl_max);
}

// Reads one PATT_ line into pattern i; false when the decoder rejects it.
bool Read_Pattern(const std::string& line_upper, Job_Info_Type& job, std::size_t i) {
  std::string rest = Fit_Text(line_upper.size() > 7 ? line_upper.substr(7) : std::string(), Job_Line_Length);
  std::string format(80, ' ');
  strings::FindFMT(0, rest, "9fffff", format);
  if (strings::FindFMT_Error_Code != 0) return false;
  std::string kind(9, ' ');
  float p1 = 0, p2 = 0, p3 = 0, p4 = 0, p5 = 0;
  if (system::Read_Format(rest, format, kind, p1, p2, p3, p4, p5) != 0) {
    // The decoder accepted the line, so this only happens for a value out of range.
    strings::FindFMT_Error_Code = 100;
    return false;
  }
  const std::string_view k = Trim_Right(kind);
  job.Pattern_Kind[i] = std::string(k);
  if (Is_Angle_Kind(k)) {
    if (p1 <= 0.000001f) p1 = Default_Wavelength;
    if (p2 <= 0.000001f) {
      p2 = p1;
      p3 = 0.0f;
    }
    if (p4 >= p5) p5 = 120.0f;
    job.Wavelengths[i] = {p1, p2};
    job.Ratio[i] = p3;
    job.Two_Theta_Range[i] = {p4, p5};
    const float stl_min = static_cast<float>(std::sin(0.5 * p4 * Deg_To_Rad)) / p1;
    const float stl_max = static_cast<float>(std::sin(0.5 * p5 * Deg_To_Rad)) / p2;
    Set_Derived_From_Stl(job, i, stl_min, stl_max);
  } else if (k == "NEUT_TOF") {
    if (p1 <= 0.000001f) p1 = 1000.0f;
    if (p3 >= p4) p4 = 2.0f * std::fabs(p3);
    job.Dtt1[i] = p1;
    job.Dtt2[i] = p2;
    job.TOF_Range[i] = {p3, p4};
    Set_Derived_From_D(job, i, D_Of_TOF(p3, p1, p2), D_Of_TOF(p4, p1, p2));
  } else if (k == "XRAY_ENER") {
    if (p1 <= 0.000001f) p1 = 12.4f;
    job.Dtt1[i] = p1;
    job.Dtt2[i] = 0.0f;
    job.Energy_Range[i] = {p3, p4};
    if (p3 <= 0.00001f) p3 = 0.01f;
    if (p4 <= 0.00001f) p4 = 2.0f;
    Set_Derived_From_D(job, i, p1 / p4, p1 / p3);
  }
  return true;
}

}  // namespace

void Read_XTD_Job_Info(const std::vector<std::string>& lines, int first, int last, Job_Info_Type& job_info) {
  job_info = Job_Info_Type{};
  strings::Reset_FindFMT_State(first);
  job_info.Title = " General Job: Quellix";
  job_info.Num_Patterns = 1;

  std::vector<int> phase_lines, command_lines, pattern_lines;
  const int end = std::min(last, static_cast<int>(lines.size()) - 1);
  for (int i = std::max(first, 0); i <= end; ++i) {
    const std::string line = strings::Make_Upper_Case(Moved_Left(lines[i]));
    const std::string_view head(line);
    if (head.substr(0, 5) == "TITLE") {
      job_info.Title = From_Column(line, 7);
    } else if (head.substr(0, 5) == "NPATT") {
      int n = 0;
      if (system::Read_List(From_Column(line, 7), n) != 0) n = 1;
      job_info.Num_Patterns = n;
    } else if (head.substr(0, 6) == "PHASE_") {
      phase_lines.push_back(i);
    } else if (head.substr(0, 4) == "CMDL") {
      command_lines.push_back(i);
    } else if (head.substr(0, 5) == "PATT_") {
      pattern_lines.push_back(i);
    }
  }

  // The patterns actually used are the PATT_ lines; NPATT only announces them.
  job_info.Num_Patterns = pattern_lines.empty() ? 1 : static_cast<int>(pattern_lines.size());
  job_info.Num_Phases = phase_lines.empty() ? 1 : static_cast<int>(phase_lines.size());
  job_info.Num_Commands = static_cast<int>(command_lines.size());

  const std::size_t np = job_info.Num_Patterns;
  job_info.Pattern_Kind.assign(np, std::string());
  for (auto* pairs : {&job_info.Stl_Range, &job_info.Q_Range, &job_info.D_Range, &job_info.Two_Theta_Range,
                      &job_info.Energy_Range, &job_info.TOF_Range, &job_info.Wavelengths})
    pairs->assign(np, Value_Pair{});
  job_info.Ratio.assign(np, 0.0f);
  job_info.Dtt1.assign(np, 0.0f);
  job_info.Dtt2.assign(np, 0.0f);
  job_info.Phase_Name.assign(job_info.Num_Phases, std::string());
  job_info.Command.assign(command_lines.size(), std::string());

  if (pattern_lines.empty()) {
    Fill_Default_Pattern(job_info);
  } else {
    for (std::size_t i = 0; i < np; ++i) {
      const std::string line = strings::Make_Upper_Case(Moved_Left(lines[pattern_lines[i]]));
      // A rejected line ends the reading: what follows keeps its blank or zero values.
      if (!Read_Pattern(line, job_info, i)) return;
    }
  }

  if (phase_lines.empty()) {
    job_info.Phase_Name[0] = job_info.Title;
  } else {
    for (std::size_t k = 0; k < phase_lines.size(); ++k)
      // The name follows the keyword word: PHASE_10 and a name separated by one blank included.
      job_info.Phase_Name[k] = After_First_Word(Moved_Left(lines[phase_lines[k]]));
  }
  for (std::size_t k = 0; k < command_lines.size(); ++k)
    job_info.Command[k] = After_First_Word(Moved_Left(lines[command_lines[k]]));
}

}  // namespace quellix::structures
