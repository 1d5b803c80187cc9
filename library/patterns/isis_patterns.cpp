// ISIS profile files with several banks.
#include "patterns/isis_patterns.h"

#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_file.h"
#include "patterns/pattern_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/units.h"

namespace quellix::patterns {

void Read_ISIS_Pattern_File(std::string_view file_name, std::span<Diffraction_Pattern> patterns, int& n,
                            std::optional<std::string_view> mode) {
  Reset_Pattern_Error();
  const std::string name(strings::Trim_Blanks(file_name));
  const int unit = Open_Pattern_Input(name, " Error opening the file ");
  if (unit < 0) return;
  for (Diffraction_Pattern& p : patterns) Split_Pattern_Path(name, p.file_name, p.file_dir);
  const std::string word = mode ? strings::Make_Upper_Case(strings::Trim_Blanks(*mode)) : std::string();
  if (word == "ISIS") {
    Read_ISIS_Patterns(unit, patterns, n);
    for (Diffraction_Pattern& p : patterns) {
      p.radiation_kind = "neutrons_tof";
      p.scat_var = "TOF";
      p.legend_x = "TOF (micro-seconds)";
      p.legend_y = "Intensity (arb. units)";
      p.format_tag = (" 14  - " + std::string(*mode)).substr(0, 20);
    }
  } else {
    // Only ISIS files are read here: any other word would return records that hold no bank.
    Set_Pattern_Error("Invalid Mode");
  }
  const bool failed = Pattern_Error;
  if (system::Close_Unit(unit) != 0 && !failed) Set_Pattern_Error(" Problems closing data file");
}

namespace {

// The header of the file, up to the first BANK line (left in line): the title of the first
// pattern, the factor of the intensities (fac_y) and whether a line says they are counts per bin.
// False when it cannot be read.
bool Read_ISIS_Header(int unit, std::string& line, float& factor, bool& per_bin, Diffraction_Pattern& first) {
  if (Read_Line(unit, line, 120) != 0) {
    Set_Pattern_Error(" Error reading an ISIS profile DATA file");
    return false;
  }
  first.title = line;
  if (!line.starts_with("BANK")) {
    for (;;) {
      if (Read_Line(unit, line, 120) != 0) {
        Set_Pattern_Error(" Error reading an ISIS profile DATA file");
        return false;
      }
      if (line.starts_with("BANK")) break;
      if (States_Counts_Per_Bin(line)) per_bin = true;
      const std::size_t at = line.find("fac_y");
      if (at != std::string::npos && !Read_Free_Real(std::string_view(line).substr(at + 5), factor)) {
        Set_Pattern_Error(" Error reading the fac_y value of an ISIS profile DATA file");
        return false;
      }
    }
  }
  return true;
}

// Completes a bank of read points (intervals the steps between them, sum_v the sum of their
// variances): a RALF bank's bins become densities, and so do the unequal bins of a bank the
// header says holds counts per bin (per_bin); its range, step and intensity range. False when it
// cannot.
bool Finish_ISIS_Bank(bool ralf, bool per_bin, int read, int intervals, double sum_v, double sum_steps,
                      Diffraction_Pattern& p) {
  if (read < 2) {
    Set_Pattern_Error(" Error in Intensity file, a bank of the ISIS file holds fewer than two points !");
    return false;
  }
  if (ralf) {
    for (int i = 0; i < intervals; ++i) {
      const std::size_t q = i;
      const float width = p.x[q + 1] - p.x[q];
      if (!(width > 0.0f)) {
        Set_Pattern_Error(" Error in Intensity file, a RALF bin of the ISIS file has no positive width !");
        return false;
      }
      p.y[q] /= width;
      p.sigma[q] /= width * width;
    }
    p.n_points = intervals;
  } else {
    p.n_points = intervals + 1;
    const std::size_t n = static_cast<std::size_t>(p.n_points);
    const std::span<const float> x(p.x.data(), n);
    if (per_bin && Bin_Widths(x).Unequal() &&
        !Divide_By_Bin_Widths(x, std::span<float>(p.y.data(), n), std::span<float>(p.sigma.data(), n))) {
      Set_Pattern_Error(" Error in Intensity file, a bin of the ISIS file has no positive width !");
      return false;
    }
  }
  p.x_min = p.x[0];
  p.x_max = p.x[p.n_points - 1];
  const int divisor = ralf && intervals > 1 ? intervals - 1 : intervals;
  p.step = static_cast<float>(sum_steps / divisor);
  if (sum_v < 0.1)
    for (int i = 0; i < p.n_points; ++i) p.sigma[i] = std::fabs(p.y[i]);
  Set_Intensity_Range(p);
  return true;
}

}  // namespace

void Read_ISIS_Patterns(int unit, std::span<Diffraction_Pattern> patterns, int& n) {
  Reset_Pattern_Error();
  float factor = 1000.0f;
  std::string line;
  // Counting pass: the banks and the lines after each bank line.
  std::vector<int> lines_of_bank;
  while (system::Read_Record(unit, line) == 0) {
    if (line.starts_with("BANK")) lines_of_bank.push_back(0);
    else if (!lines_of_bank.empty()) ++lines_of_bank.back();
  }
  system::Rewind_Unit(unit);
  for (Diffraction_Pattern& p : patterns) {
    p.constant_step = false;
    p.t_sample = p.t_setting = p.scale_factor = p.monitor = 0.0f;
  }
  const int banks = static_cast<int>(lines_of_bank.size());
  const int capacity = std::min<int>(n, static_cast<int>(patterns.size()));
  if (capacity < 1 || banks > capacity) {
    Set_Pattern_Error(" Error in Intensity file, wrong number of patterns !");
    return;
  }
  if (banks < 1) {
    Set_Pattern_Error(" Error in Intensity file, no BANK line in the ISIS file !");
    return;
  }
  for (int k = 0; k < banks; ++k) {
    if (lines_of_bank[k] < 2) {
      Set_Pattern_Error(" Error in Intensity file, a bank of the ISIS file holds fewer than two points !");
      return;
    }
  }
  n = banks;
  for (int k = 0; k < banks; ++k) Allocate_Diffraction_Pattern(patterns[k], lines_of_bank[k]);
  // Header.
  bool per_bin = false;
  if (!Read_ISIS_Header(unit, line, factor, per_bin, patterns[0])) return;
  const bool ralf = Contains(line, "RALF");
  bool pending_bank = true;  // the line that opens the next bank has been read
  for (int k = 0; k < banks; ++k) {
    Diffraction_Pattern& p = patterns[k];
    p.title = patterns[0].title;
    p.step = 0.0f;
    if (!pending_bank) break;
    pending_bank = false;
    const std::size_t capacity_points = p.x.size();
    std::size_t j = 0;
    double sum_v = 0.0;
    double sum_steps = 0.0;
    int intervals = 0;
    bool data_over = false;
    while (Read_Line(unit, line, 132) == 0) {
      if (line.starts_with("BANK")) {
        pending_bank = true;
        break;
      }
      if (data_over) continue;
      if (line.substr(0, 1) == "!" || line.substr(0, 1) == "#") continue;
      if (ralf && strings::Trim_Blanks(line).empty()) {
        data_over = true;
        continue;
      }
      float x = 0.0f, y = 0.0f, s = 0.0f;
      if (!Read_Free_Reals(line, x, y, s)) {
        Set_Pattern_Error(" Error reading an ISIS profile DATA file");
        return;
      }
      if (std::fabs(x) < 0.1f && y < 0.1f && s < 0.1f) {
        data_over = true;
        continue;
      }
      if (j >= capacity_points) continue;
      p.x[j] = x;
      p.y[j] = y * factor;
      const float v = (s * factor) * (s * factor);
      sum_v += v;
      p.sigma[j] = v >= 0.1f ? v : factor;
      if (j > 0) {
        sum_steps += p.x[j] - p.x[j - 1];
        ++intervals;
      }
      ++j;
    }
    if (!Finish_ISIS_Bank(ralf, per_bin, static_cast<int>(j), intervals, sum_v, sum_steps, p)) return;
  }
}

}  // namespace quellix::patterns
