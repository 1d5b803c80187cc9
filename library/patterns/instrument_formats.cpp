// Readers of the fixed-layout instrument formats 1, 3, 4, 5, 6, 8 and 11.
#include "patterns/instrument_formats.h"

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "patterns/pattern_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::patterns {
namespace {

using system::Format_Target;

// Turns instrument files with a constant step into a filled pattern record. Each reader takes the
// header lines in file order, gets or computes the point count, checks it against the size of the
// file, allocates the arrays, and then reads the data from where the header ended. Afterwards it
// builds x from x_min and step, turns deviations or counts into variances in sigma, and sets the
// intensity range. Errors are left in the shared Pattern_Error state and end the reader at once,
// so a record may then be partly filled.
constexpr std::string_view Instr_Two = " Error in  Intensity file, check your instr parameter!";
// Differs from Instr_Two by a single blank after "in"; the readers choose between the two texts,
// so they are not interchangeable in the output.
constexpr std::string_view Instr_One = " Error in Intensity file, check your instr parameter!";
constexpr std::string_view Points_Zero = " Error in Intensity file, Number of points negative or zero!";
constexpr std::string_view Step_Zero = " Error in Intensity file, Step value was zero!";
constexpr std::string_view Too_Many = " Error in Intensity file, more points than the file can hold!";

// Clears the error state and the counting fields a reader sets itself.
void Start(Diffraction_Pattern& p, bool keep_scale = false) {
  Reset_Pattern_Error();
  p.t_sample = 0.0f;
  p.t_setting = 0.0f;
  if (!keep_scale) p.scale_factor = 0.0f;
  p.monitor = 0.0f;
}

int Read_Text(int unit, std::string& line, std::size_t width) { return Read_Line(unit, line, width); }

// Reads n (counter, intensity) pairs laid out by `format`, which repeats per record.
int Read_Pairs(int unit, std::string_view format, std::span<int> counters, std::span<float> values) {
  // Targets alternate counter, value, counter, value to match the order of the fields in a record.
  // Both spans must have the same length, since values is indexed up to the size of counters.
  std::vector<Format_Target> targets;
  targets.reserve(counters.size() * 2);
  for (std::size_t i = 0; i < counters.size(); ++i) {
    targets.emplace_back(counters[i]);
    targets.emplace_back(values[i]);
  }
  return system::Read_Format_Unit(unit, format, targets);
}

int Read_Values(int unit, std::string_view format, std::span<float> values) {
  std::vector<Format_Target> targets(values.begin(), values.end());
  return system::Read_Format_Unit(unit, format, targets);
}

// A first abscissa, step and last abscissa in free form from the next records.
bool Read_Range(int unit, std::string& line, float& first, float& step, float& last) {
  // Reading into a local array leaves first, step and last untouched when the read fails.
  float v[3] = {0.0f, 0.0f, 0.0f};
  if (Read_Free_Reals_From_Unit(unit, v, line) != 0) return false;
  first = v[0];
  step = v[1];
  last = v[2];
  return true;
}

// True when the file can hold n points laid out `per_line` to a line (its lines bound every
// count that a header or a range announces).
bool Fits(int unit, long long n, int per_line) {
  // The line count covers the header too, so this is an upper bound and not an exact check: 9
  // lines at 10 points each admit up to 100 points. The product is formed in long long so that it
  // can't overflow int. Counting must leave the unit where it stood, because the callers go on
  // reading data from there.
  return n <= (static_cast<long long>(Count_File_Lines(unit)) + 1) * per_line;
}

void Fill_X(Diffraction_Pattern& p, int n) {
  // Each abscissa is computed from its index, so rounding errors of the step don't add up along
  // the pattern.
  for (int i = 0; i < n; ++i) p.x[i] = p.x_min + static_cast<float>(i) * p.step;
}

// Allocation after the checks every computed count passes: a positive step, at least one
// point, no more points than the file holds.
bool Allocate_Checked(int unit, Diffraction_Pattern& p, long long n, int per_line) {
  if (n <= 0) {
    Set_Pattern_Error(Points_Zero);
    return false;
  }
  if (!Fits(unit, n, per_line)) {
    Set_Pattern_Error(Too_Many);
    return false;
  }
  Allocate_Diffraction_Pattern(p, static_cast<int>(n));
  // Allocation reports failure through Pattern_Error alone, so this result is meaningful only
  // because every reader resets that state at its start.
  return !Pattern_Error;
}

// Counts per counter number: abs(y) / c, a counter number below 1 taken (and kept) as 1.
void Counter_Variances(Diffraction_Pattern& p, int n, float h) {
  for (int i = 0; i < n; ++i) {
    int& c = p.contributions[i];
    // The reference writes the 1 back into contributions, which also keeps the division below from
    // meeting zero.
    if (c < 1) c = 1;
    // With y = 400, h = 1 and c = 4 the variance is 100; h rescales it when the counts were
    // normalised to another monitor.
    p.sigma[i] = std::fabs(p.y[i]) * h / static_cast<float>(c);
  }
}

}  // namespace

void Read_Pattern_KB7(int unit, Diffraction_Pattern& p) {
  // Start is not used here: the monitor and both temperatures come from the header, and
  // scale_factor keeps the value it had.
  Reset_Pattern_Error();
  std::string line;
  std::string line2;
  // The second read overwrites the first line, so the title is made of the second and third lines.
  if (Read_Text(unit, line, 180) != 0 || Read_Text(unit, line, 180) != 0 || Read_Text(unit, line2, 180) != 0) {
    Set_Pattern_Error(Instr_Two);
    return;
  }
  p.title = std::string(strings::Trim_Blanks(line)) + " " + std::string(strings::Trim_Blanks(line2));
  float ignored = 0.0f;
  // The monitor is in columns 1-13, x_min in 24-31, and four fields of nine columns start at
  // column 77: step, set-point temperature, a value that is dropped, and sample temperature.
  if (Read_Text(unit, line, 180) != 0 || system::Read_Format(line, "(f13.0,10x,f8.3,45x,4f9.3)", p.monitor, p.x_min,
                                                             p.step, p.t_setting, ignored, p.t_sample) != 0) {
    Set_Pattern_Error(Instr_One);
    return;
  }
  int n = 0;
  if (Read_Text(unit, line, 180) != 0 || system::Read_Format(line, "(i4)", n) != 0) {
    Set_Pattern_Error(Instr_One);
    return;
  }
  if (!Allocate_Checked(unit, p, n, 10)) return;
  if (Read_Pairs(unit, "(10(i2,f8.0))", p.contributions, p.y) != 0) {
    Set_Pattern_Error(Instr_Two);
    return;
  }
  // One more item must close the data.
  int status = 0;
  // Blank lines are passed over. Reaching the end of the file before a non-blank line is an error,
  // even though all counts have been read by then.
  while ((status = Read_Text(unit, line, 180)) == 0 && strings::Trim_Blanks(line).empty()) {
  }
  if (status != 0) {
    Set_Pattern_Error(Instr_One);
    return;
  }
  p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
  Fill_X(p, n);
  Counter_Variances(p, n, 1.0f);
  Set_Intensity_Range(p);
}

void Read_Pattern_NLS(int unit, Diffraction_Pattern& p) {
  Start(p);
  std::string line;
  if (Read_Text(unit, line, 132) != 0) {
    Set_Pattern_Error(Instr_Two);
    return;
  }
  p.title = line;
  // The first line serves as title and is also the first candidate for the range: if it doesn't
  // start with "!", the range is read from it. On an empty line substr(0, 1) yields an empty text,
  // which ends the loop.
  while (strings::Trim_Blanks(line).substr(0, 1) == "!") {
    if (Read_Text(unit, line, 132) != 0) {
      Set_Pattern_Error(Instr_Two);
      return;
    }
  }
  if (!Read_Free_Reals(line, p.x_min, p.step, p.x_max)) {
    Set_Pattern_Error(Instr_Two);
    return;
  }
  // Written as a negated comparison so that a NaN step is refused as well as zero and negative
  // ones.
  if (!(p.step > 0.0f)) {
    Set_Pattern_Error(Step_Zero);
    return;
  }
  // Of the 1.5, 1 counts the end point and 0.5 rounds the quotient to the nearest integer: 10 to
  // 20 in steps of 0.5 gives 21.5, hence 21 points.
  const int n = Int_Part((p.x_max - p.x_min) / p.step + 1.5);
  // Ten points take two lines, one of intensities and one of deviations, which makes five points
  // to a line.
  if (!Allocate_Checked(unit, p, n, 5)) return;
  const std::span<float> y(p.y);
  const std::span<float> s(p.sigma);
  for (int first = 0; first < n; first += 10) {
    // The last block may be short: with n = 25 the blocks hold 10, 10 and 5 values.
    const std::size_t k = std::min(10, n - first);
    if (Read_Values(unit, "(10f8.0)", y.subspan(first, k)) != 0) {
      Set_Pattern_Error(" Error in (NLS) Intensity file, check your instr parameter!1");
      return;
    }
    if (Read_Values(unit, "(10f8.0)", s.subspan(first, k)) != 0) {
      Set_Pattern_Error(" Error in (NLS) Intensity file, check your instr parameter!2");
      return;
    }
  }
  for (int i = 0; i < n; ++i) {
    float& v = p.sigma[i];
    // Deviations that are tiny, zero or negative become 1 before squaring, so no variance is zero;
    // a deviation of 3 becomes 9.
    if (v < 0.00001f) v = 1.0f;
    v *= v;
  }
  Fill_X(p, n);
  Set_Intensity_Range(p);
}

void Read_Pattern_PB5(int unit, Diffraction_Pattern& p) {
  Reset_Pattern_Error();
  constexpr std::string_view Message = " Error in Intensity file, check your instr parameter! ";
  std::string line;
  if (Read_Text(unit, line, 180) != 0) {
    Set_Pattern_Error(Message);
    return;
  }
  p.title = line;
  if (Read_Text(unit, line, 180) != 0 || Read_Text(unit, line, 180) != 0) {
    Set_Pattern_Error(Message);
    return;
  }
  // At least one more line is read after the two skipped ones, and the first that doesn't start
  // with "!" holds the counts and flags.
  do {
    if (Read_Text(unit, line, 180) != 0) {
      Set_Pattern_Error(Message);
      return;
    }
  } while (strings::Trim_Blanks(line).substr(0, 1) == "!");
  // Points, sample and set-point temperatures, the deviations flag, then the counts-block
  // writer's two monitors in its own order: the normalisation monitor and the monitor.
  float v[6] = {0, 0, 0, 0, 0, 0};
  // The point count and the deviations flag are read as reals, so a fractional value such as 512.5
  // is refused here instead of being cut to 512.
  if (!Read_Free_All(line, v) || v[0] != std::trunc(v[0]) || v[3] != std::trunc(v[3])) {
    Set_Pattern_Error(Message);
    return;
  }
  const int n = Int_Part(v[0]);
  p.t_sample = v[1];
  p.t_setting = v[2];
  const int with_sigma = Int_Part(v[3]);
  p.norm_monitor = v[4];
  p.monitor = v[5];
  if (!Read_Range(unit, line, p.x_min, p.step, p.x_max)) {
    Set_Pattern_Error(Message);
    return;
  }
  if (n < 1) {
    Set_Pattern_Error(Points_Zero);
    return;
  }
  // The data are in free form with no fixed number of values per line, so the bound comes from the
  // file size, at two bytes for a digit and its separator.
  if (static_cast<long long>(n) > File_Size(unit) / 2 + 1) {
    Set_Pattern_Error(Too_Many);
    return;
  }
  Allocate_Diffraction_Pattern(p, n);
  if (Read_Free_Reals_From_Unit(unit, p.y, line) != 0) {
    Set_Pattern_Error(Message);
    return;
  }
  if (with_sigma != 0) {
    if (Read_Free_Reals_From_Unit(unit, p.sigma, line) != 0) {
      Set_Pattern_Error(Message);
      return;
    }
    for (float& s : p.sigma) {
      s *= s;
      // The limit applies to the squared value here, unlike in Read_Pattern_NLS: a deviation of
      // 0.0005 gives 2.5e-7 and is replaced by 1.
      if (s < 1.0e-6f) s = 1.0f;
    }
  } else {
    // Without deviations the variance is the intensity times the ratio of the monitors: 2000 over
    // 1000 turns y = 50 into 100. If either monitor is 1 or less, the ratio is taken as 1.
    const float h = p.norm_monitor > 1.0f && p.monitor > 1.0f ? p.norm_monitor / p.monitor : 1.0f;
    for (int i = 0; i < n; ++i) p.sigma[i] = h * p.y[i];
  }
  Fill_X(p, n);
  Set_Intensity_Range(p);
}

void Read_Pattern_KA7(int unit, Diffraction_Pattern& p) {
  Start(p);
  std::string line;
  float m = 0.0f;
  float g = 0.0f;
  if (Read_Text(unit, line, 180) != 0) {
    Set_Pattern_Error(Instr_One);
    return;
  }
  p.title = line;
  if (Read_Text(unit, line, 180) != 0 || system::Read_Format(line, "(16x,f8.3)", p.step) != 0 ||
      Read_Text(unit, line, 180) != 0 || system::Read_Format(line, "(f8.3)", p.x_min) != 0 ||
      Read_Text(unit, line, 180) != 0 || system::Read_Format(line, "(2f8.0)", m, g) != 0) {
    Set_Pattern_Error(Instr_One);
    return;
  }
  p.monitor = m;
  if (!(p.step > 0.0f)) {
    Set_Pattern_Error(Step_Zero);
    return;
  }
  // At most 18/step lines of ten points (180 degrees), and no more than the file holds.
  const int lines_max = Nearest_Integer(18.0 / p.step);
  const int file_lines = Count_File_Lines(unit);
  const int lines = std::min(lines_max, file_lines);
  if (lines_max <= 0) {
    Set_Pattern_Error(Points_Zero);
    return;
  }
  // This sets n_points to the upper limit, since the real count is known only after the data have
  // been read.
  Allocate_Diffraction_Pattern(p, 10 * std::max(lines, 1));
  if (Pattern_Error) return;
  int k = 1;
  bool marker = false;
  for (; k <= lines; ++k) {
    const std::size_t first = 10 * (k - 1);
    std::vector<Format_Target> targets;
    for (std::size_t i = first; i < first + 10; ++i) {
      targets.emplace_back(p.contributions[i]);
      targets.emplace_back(p.y[i]);
    }
    if (system::Read_Format_Unit(unit, "(10(i2,f6.0))", targets) != 0) {
      Set_Pattern_Error(Instr_One);
      return;
    }
    // A line whose first intensity is -1000, within 0.001, is the end marker and stops the
    // reading.
    if (std::fabs(p.y[first] + 1000.0f) < 0.001f) {
      marker = true;
      break;
    }
  }
  if (!marker && lines < lines_max) {
    // The file ended before its end marker and before the lines the step allows.
    Set_Pattern_Error(Instr_One);
    return;
  }
  const int n = 10 * (k - 1) - 10;
  // n_points shrinks to the counted points while the arrays keep their allocated size, so the
  // steps below must run to n and not to the size of an array.
  p.n_points = std::max(n, 0);
  p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
  // A pattern without points is returned without an error, with the same y_min and y_max that
  // Set_Intensity_Range gives for an empty one.
  if (n <= 0) {
    p.y_min = Huge_Real;
    p.y_max = -Huge_Real;
    return;
  }
  Fill_X(p, n);
  Counter_Variances(p, n, g >= 1.0f ? m / g : 1.0f);
  Set_Intensity_Range(p);
}

void Read_Pattern_KA7_Old(int unit, Diffraction_Pattern& p) {
  Start(p);
  std::string line;
  if (!Read_Range(unit, line, p.x_min, p.step, p.x_max)) {
    Set_Pattern_Error(Instr_One);
    return;
  }
  // The range is read from the start of the file, so there is no title line to take and a fixed
  // text stands in.
  p.title = " No title: data format -> old KA7";
  if (!(p.step > 0.0f)) {
    Set_Pattern_Error(Step_Zero);
    return;
  }
  const int n = Int_Part((p.x_max - p.x_min) / p.step + 1.5);
  if (!Allocate_Checked(unit, p, n, 10)) return;
  if (Read_Pairs(unit, "(10(i2,f6.0))", p.contributions, p.y) != 0) {
    Set_Pattern_Error(Instr_One);
    return;
  }
  Fill_X(p, n);
  Counter_Variances(p, n, 1.0f);
  Set_Intensity_Range(p);
}

void Read_Pattern_DMC(int unit, Diffraction_Pattern& p) {
  Start(p);
  std::string line;
  if (Read_Text(unit, line, 180) != 0) {
    Set_Pattern_Error(" Error in Intensity file (first line), check your instr parameter!");
    return;
  }
  p.title = line;
  if (Read_Text(unit, line, 180) != 0) {
    Set_Pattern_Error(" Error in Intensity file (second line), check your instr parameter!");
    return;
  }
  if (!Read_Range(unit, line, p.x_min, p.step, p.x_max)) {
    Set_Pattern_Error(" Error reading 2theta_min,step,2theta_max (third line), check your instr parameter!");
    return;
  }
  if (!(p.step > 0.0f)) {
    Set_Pattern_Error(Step_Zero);
    return;
  }
  // Only 0.005 is added for rounding here, so a partial last step is not counted: a quotient of
  // 99.7 gives 100 points, where the 1.5 of the other readers would give 101.
  const int n = Int_Part((p.x_max - p.x_min) / p.step + 1.005);
  // This also catches zero and negative counts, before Allocate_Checked can report them with its
  // own message.
  if (n < 20) {
    Set_Pattern_Error(" Number of points too low! check your instr parameter!");
    return;
  }
  if (!Allocate_Checked(unit, p, n, 10)) return;
  if (Read_Values(unit, "(10f8.0)", p.y) != 0) {
    Set_Pattern_Error(" Error in Intensity file (intensities), check your instr parameter!");
    return;
  }
  // A block of deviations follows when its first line reads as ten numbers.
  float probe[10];
  if (Read_Values(unit, "(10f8.0)", probe) == 0) {
    // The probe has consumed the first line of the block, so the unit steps back one record before
    // the whole block is read.
    system::Backspace_Unit(unit);
    if (Read_Values(unit, "(10f8.0)", p.sigma) != 0) {
      Set_Pattern_Error(" Error in Intensity file (sigmas), check your instr parameter!");
      return;
    }
  } else {
    // The square root is needed because the loop below squares both kinds of sigma: y = 400 gives
    // 20 and ends as a variance of 400.
    for (int i = 0; i < n; ++i) p.sigma[i] = std::sqrt(std::fabs(p.y[i]));
  }
  for (float& s : p.sigma) s *= s;
  Fill_X(p, n);
  Set_Intensity_Range(p);
}

void Read_Pattern_Time_Variable(int unit, Diffraction_Pattern& p) {
  Start(p);
  std::string line;
  if (Read_Text(unit, line, 180) != 0) {
    Set_Pattern_Error(Instr_Two);
    return;
  }
  p.title = line;
  // Two lines are passed over and the third is dropped too; the range comes from the record after
  // them.
  for (int k = 0; k < 3; ++k) {
    if (Read_Text(unit, line, 132) != 0) {
      Set_Pattern_Error(Instr_Two);
      return;
    }
  }
  if (!Read_Range(unit, line, p.x_min, p.step, p.x_max)) {
    Set_Pattern_Error(Instr_Two);
    return;
  }
  if (!(p.step > 0.0f)) {
    Set_Pattern_Error(Step_Zero);
    return;
  }
  const int n = Int_Part((p.x_max - p.x_min) / p.step + 1.5);
  if (n <= 0) {
    Set_Pattern_Error(Instr_Two);
    return;
  }
  if (!Allocate_Checked(unit, p, n, 5)) return;
  std::vector<float> times(n, 0.0f);
  std::vector<Format_Target> targets;
  targets.reserve(2 * times.size());
  // Each data field pair is a counting time followed by its intensity, five pairs to a line.
  for (std::size_t i = 0; i < times.size(); ++i) {
    targets.emplace_back(times[i]);
    targets.emplace_back(p.y[i]);
  }
  if (system::Read_Format_Unit(unit, "(5(f6.0,f10.0))", targets) != 0) {
    Set_Pattern_Error(Instr_Two);
    return;
  }
  double total = 0.0;
  for (int i = 0; i < n; ++i) {
    p.x[i] = p.x_min + static_cast<float>(i) * p.step;
    // The time is a divisor further down, so a zero, tiny or negative one ends the read.
    if (times[i] < 1.0e-6f) {
      Set_Pattern_Error(" Zero time in *.DAT ");
      return;
    }
    total += times[i];
  }
  const float mean = static_cast<float>(total / n);
  for (int i = 0; i < n; ++i) {
    float& y = p.y[i];
    // Intensities are brought to the mean counting time: with times 10 and 30 the mean is 20, and
    // counts of 100 and 300 both become 200.
    y = mean * y / times[i];
    p.sigma[i] = y;
  }
  Set_Intensity_Range(p);
}

}  // namespace quellix::patterns
