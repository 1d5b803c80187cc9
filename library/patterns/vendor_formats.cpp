// Readers of GSAS raw data, CIF powder patterns, Socabim UXD and the PANalytical exports.
#include "patterns/vendor_formats.h"

#include <cmath>
#include <string>
#include <vector>

#include "patterns/pattern_text.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::patterns {
namespace {

using system::Format_Target;

// Clears the error state and zeroes the temperatures, scale factor and monitor ahead of a read.
// The range, step and wavelengths are not touched here, so a reader whose file lacks one of those
// keywords goes on with the value the pattern came in with.
void Start(Diffraction_Pattern& p) {
  Reset_Pattern_Error();
  p.t_sample = p.t_setting = p.scale_factor = p.monitor = 0.0f;
}

// The free-form value text of a keyword line from 1-based column `from` to `last` (1-based).
std::string_view Columns(std::string_view line, std::size_t from, std::size_t last) {
  // Both ends are inclusive and `last` is cut to the line, so callers may pass the record width:
  // columns 7 to 120 of "_STEP=5" give "5". A start beyond the line gives an empty view. The
  // result points into `line` and must be used before that string is read into again.
  if (from < 1 || from > line.size() || last < from) return {};
  return line.substr(from - 1, std::min(last, line.size()) - from + 1);
}

// The 1-based column of the last character that is not a space, which fits the `last` argument of
// Columns directly; a blank line gives 0, for which Columns returns an empty view. A tab counts as
// a character here.
std::size_t Last_Non_Blank(std::string_view line) {
  const std::size_t at = line.find_last_not_of(' ');
  return at == std::string_view::npos ? 0 : at + 1;
}

// Reads one record of a layout into the targets; a short record reads as if blank-padded.
int Read_Record_Values(int unit, std::string_view format, std::span<const Format_Target> targets) {
  return system::Read_Format_Unit(unit, format, targets);
}

// Each abscissa comes from its index and not from adding the step to the one before, so rounding
// does not build up along the pattern. The arrays must already hold n points, and x_min and step
// must be final.
void Constant_X(Diffraction_Pattern& p, int n) {
  for (int i = 0; i < n; ++i) p.x[i] = p.x_min + static_cast<float>(i) * p.step;
}

// Counting statistics: the variance of a count is the count itself. The absolute value keeps
// variances from going negative where an intensity is below zero.
void Absolute_Variances(Diffraction_Pattern& p, int n) {
  for (int i = 0; i < n; ++i) p.sigma[i] = std::fabs(p.y[i]);
}

// Holds a count taken from a header against the size of the file before arrays are made for it.
// With 100 lines of 10 values, up to 1010 points pass. The product is formed in long long so that
// it cannot overflow an int. The callers read on from where they were, so the line count must not
// move the unit.
bool Fits(int unit, long long n, long long per_line) {
  return n <= (static_cast<long long>(Count_File_Lines(unit)) + 1) * per_line;
}

constexpr std::string_view Too_Many = " Error in Intensity file, more points than the file can hold!";

}  // namespace

// ---- GSAS

void Read_Pattern_GSAS(int unit, Diffraction_Pattern& p, std::optional<std::string_view> option) {
  Start(p);
  // The mere presence of the option selects time of flight; what follows its third character is
  // the bank number, so "TOF2" asks for bank 2. A shorter option, or one whose number cannot be
  // read, means bank 1.
  const bool tof = option.has_value();
  int bank = 1;
  if (tof && strings::Trim_Blanks(*option).size() > 3 && !Read_Free_Integer(option->substr(3), bank)) bank = 1;
  // Constant-step headers give angles in hundredths of a degree: a start of 1000 becomes 10
  // degrees. Times of flight are taken as they stand.
  const float divisor = tof ? 1.0f : 100.0f;
  std::string line;
  bool found = false;
  // The first line is the title, even when it is itself the BANK line. The loop leaves `line`
  // holding the BANK line, which is parsed further down.
  for (int k = 0; k < 7; ++k) {
    if (Read_Line(unit, line, 80) != 0) break;
    if (k == 0) p.title = line;
    if (line.starts_with("BANK")) {
      found = true;
      break;
    }
  }
  // GSAS's x-y-sigma layout (DATTYP FXYE), which GSAS-II and beam lines write, is not read: its
  // bank is named as such, also when a long head puts its BANK line beyond the first seven. A
  // time-of-flight bank of it is read as a bank of an ISIS file, which keeps what the header says
  // of its intensities (counts per bin); x, y, sigma columns would lose it.
  auto fxye = [tof]() {
    return std::string(" => GSAS bank in the FXYE layout (x, y, sigma a line), which is not read: ") +
           (tof ? "read the file as ISIS (banks of TOF, y, sigma lines)"
                : "convert it to x, y, sigma columns (XYSIGMA, x centidegrees / 100)");
  };
  // The read fails on this path in either case; the search goes on to the next BANK line just to
  // choose between the message on the layout and the one on a missing bank.
  if (!found) {
    while (Read_Line(unit, line, 80) == 0 && !line.starts_with("BANK")) continue;
    GSAS_Bank_Header later;
    if (line.starts_with("BANK") && Read_GSAS_Bank_Line(line, later) && later.dattyp == "FXYE") {
      Set_Pattern_Error(fxye());
      return;
    }
    Set_Pattern_Error(" => Error in the input GSAS-file: BANK not found!");
    return;
  }
  // Every file starts from its own bank lines: nothing is carried over from an earlier file.
  GSAS_Bank_Header header;
  constexpr std::string_view Instr = " Error in Intensity file, check your instr parameter!";
  if (!Read_GSAS_Bank_Line(line, header) || header.items < 2) {
    Set_Pattern_Error(Instr);
    return;
  }
  // Walks forward from bank to bank until the number matches, so the first of two banks with the
  // same number is taken. Data lines in between are passed over because they do not begin with
  // BANK. A bank line on the way that does not parse ends the read, even if the wanted bank comes
  // later.
  while (header.ibank != bank) {
    bool next = false;
    while (Read_Line(unit, line, 80) == 0) {
      if (line.starts_with("BANK")) {
        next = true;
        break;
      }
    }
    if (!next) {
      Set_Pattern_Error(" Error in Intensity file, BANK number: " + system::Write_Format("(i2)", bank) + " not found!");
      return;
    }
    if (!Read_GSAS_Bank_Line(line, header) || header.items < 2) {
      Set_Pattern_Error(Instr);
      return;
    }
  }
  const int n = header.nchan;
  const std::string& dattyp = header.dattyp;
  const std::string& bintyp = header.bintyp;
  if (n < 1) {
    Set_Pattern_Error(Instr);
    return;
  }
  const bool std_data = dattyp == "STD";
  const bool esd_data = dattyp == "ESD";
  const bool alt_data = dattyp == "ALT";
  // Tested ahead of the unknown types so that this layout gets its own message, also when it is
  // met in a bank other than the first.
  if (dattyp == "FXYE") {
    Set_Pattern_Error(fxye());
    return;
  }
  if (!std_data && !esd_data && !alt_data) {
    Set_Pattern_Error(" => Unknown DATTYP in the GSAS bank line: " + dattyp);
    return;
  }
  // Points in a record of 80 columns: ALT has four triples of 8+7+5 columns, ESD five pairs of
  // 8+8, STD ten fields of 8. These must agree with the formats chosen below.
  const long long per_line = alt_data ? 4 : esd_data ? 5 : 10;
  if (!Fits(unit, n, per_line)) {
    Set_Pattern_Error(Too_Many);
    return;
  }
  // The abscissae of STD and ESD data are not in the file but are built from the first two header
  // coefficients, start and step, which needs constant binning.
  if ((std_data || esd_data) && bintyp != "CONST") {
    Set_Pattern_Error(std_data ? " => Only BINTYP=CONST is allowed for standard data"
                               : " => Only BINTYP=CONST is allowed for ESD data");
    return;
  }
  if (alt_data && bintyp != "RALF" && bintyp != "CONST") {
    Set_Pattern_Error(" =>  Only BINTYP=RALF or CONST is allowed for ALT data");
    return;
  }
  Allocate_Diffraction_Pattern(p, n);
  if (Pattern_Error) return;
  const std::size_t size = n;
  // The targets refer to elements of the pattern's arrays and of `counters`, so these must have
  // their final size before the list is built and must not be resized until the record is read.
  std::vector<Format_Target> targets;
  std::vector<int> counters(size, 0);
  std::string_view format;
  if (std_data && !tof) {
    // An angle-dispersive STD field is a two-digit number of counters followed by six columns of
    // intensity: " 2   500" is an intensity of 500 from 2 counters. The time-of-flight form below
    // gives the full eight columns to the intensity.
    format = "(10(i2,f6.0))";
    for (std::size_t i = 0; i < size; ++i) {
      targets.emplace_back(counters[i]);
      targets.emplace_back(p.y[i]);
    }
  } else if (std_data) {
    format = "(10f8.0)";
    for (std::size_t i = 0; i < size; ++i) targets.emplace_back(p.y[i]);
  } else if (esd_data) {
    format = "(10f8.0)";
    for (std::size_t i = 0; i < size; ++i) {
      targets.emplace_back(p.y[i]);
      targets.emplace_back(p.sigma[i]);
    }
  } else {
    format = "(4(f8.0,f7.0,f5.0))";
    for (std::size_t i = 0; i < size; ++i) {
      targets.emplace_back(p.x[i]);
      targets.emplace_back(p.y[i]);
      targets.emplace_back(p.sigma[i]);
    }
  }
  const int status = Read_Record_Values(unit, format, targets);
  if (status != 0) {
    // A bank shorter than its NCHAN is no complete pattern: the values read stay, the read fails.
    system::Backspace_Unit(unit);
    // There is no return here: the points go on through the scaling and variance steps below, and
    // the error is put back at the end.
    Set_Pattern_Error(" Error in Intensity file, the GSAS bank holds fewer points than NCHAN!");
  }
  if (std_data || esd_data) {
    p.constant_step = true;
    // With coefficients 1000 and 2 and three points, the angles run from 10 to 10.04 in steps of
    // 0.02.
    p.x_min = header.coeffs[0] / divisor;
    p.step = header.coeffs[1] / divisor;
    p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
    Constant_X(p, n);
    for (std::size_t i = 0; i < size; ++i) {
      if (std_data) {
        // A blank counter field reads as 0 and stands for one counter; time-of-flight data have no
        // such field and take one as well.
        if (counters[i] == 0 || tof) counters[i] = 1;
        // The intensity is a mean over the counters, so its variance falls with their number: 500
        // from 2 counters has variance 250. The maximum keeps the divisor at 1 or more if the
        // field held a negative number.
        p.sigma[i] = std::fabs(p.y[i]) / static_cast<float>(std::max(counters[i], 1));
        p.contributions[i] = counters[i];
      } else {
        // ESD banks give standard deviations, and the pattern keeps variances.
        p.sigma[i] *= p.sigma[i];
      }
    }
  } else {
    // ALT abscissae are stored in 32nds of the unit: 3200 becomes 100. This has to come before the
    // bin widths are taken from them.
    for (float& x : p.x) x /= 32.0f;
    if (bintyp == "RALF") {
      p.constant_step = false;
      // Turns counts per bin into counts per 1000 units of x, the width being the distance to the
      // next abscissa. An intensity of 5 in a bin of width 2 becomes 2500; its deviation of 0.1
      // becomes 50, kept as the variance 2500. The last abscissa has no successor and serves
      // merely as the upper edge of the bin before it.
      for (std::size_t i = 0; i + 1 < size; ++i) {
        const float width = p.x[i + 1] - p.x[i];
        // Written as a negation so that a width that is not a number is refused along with zero
        // and negative ones, before it is used as a divisor.
        if (!(width > 0.0f)) {
          Set_Pattern_Error(" Error in Intensity file, a RALF bin of the GSAS bank has no positive width!");
          return;
        }
        p.y[i] = p.y[i] * 1000.0f / width;
        const float s = p.sigma[i] * 1000.0f / width;
        p.sigma[i] = s * s;
      }
      // The closing edge is not a point. The arrays still hold n elements, but the last lies
      // beyond n_points and was not scaled, hence x_max is taken from the one before it.
      p.n_points = n - 1;
      p.x_min = header.coeffs[0] / 32.0f;
      p.step = header.coeffs[1] / 32.0f;
      p.x_max = n > 1 ? p.x[size - 2] : p.x[0];
    } else {
      // Constant binning: the range and step are those of the abscissae as read (divided by 32).
      p.constant_step = true;
      for (float& s : p.sigma) s *= s;
      p.x_min = p.x[0];
      p.x_max = p.x[size - 1];
      // The mean spacing of the points; a single point has none and gets 0 instead of a division
      // by zero.
      p.step = n > 1 ? (p.x_max - p.x_min) / static_cast<float>(n - 1) : 0.0f;
    }
  }
  // The error of a short bank is copied before the range is computed and set again after it, so
  // that the read ends as failed whatever that call does to the error state.
  const bool failed = Pattern_Error;
  const std::string message = Pattern_Error_Message;
  Set_Intensity_Range(p);
  if (failed) Set_Pattern_Error(message);
}

// ---- CIF

namespace {

// The columns of the loop's items (from 1, 0 when missing) and the line its data start at.
struct CIF_Loop_Columns {
  int x = 0, y = 0, calc = 0, back = 0;
  // Stays -1 when no blank line closes the item list, which the caller treats as missing data.
  int data_start = -1;
};

// Reads the items of the loop from line first_item; the x item sets the pattern's scattering
// variable and legend.
CIF_Loop_Columns Read_Loop_Columns(const std::vector<std::string>& lines, int first_item, Diffraction_Pattern& p) {
  const int total = static_cast<int>(lines.size());
  CIF_Loop_Columns c;
  // Each line up to the blank one takes a column number, recognised or not, so that the columns
  // after an unknown item still match the data. If the items are 2theta, total intensity, an
  // unknown one and the calculated intensity, then x = 1, y = 2, calc = 4, and the data start
  // after the blank fifth line. At most ten lines are looked at, blank line included. If two x
  // items are present, the later one wins.
  for (int k = first_item, column = 1; k < std::min(total, first_item + 10); ++k, ++column) {
    const std::string& item = lines[k];
    if (strings::Trim_Blanks(item).empty()) {
      c.data_start = k + 1;
      break;
    }
    if (Contains(item, "_pd_proc_2theta_corrected")) {
      c.x = column;
      p.scat_var = "2theta";
      p.legend_x = "2theta(degrees)";
    } else if (Contains(item, "_pd_proc_d_spacing")) {
      c.x = column;
      p.scat_var = "d-spacing";
      p.legend_x = "d-spacing(Angstroms)";
      // Replaces the probe text, which the caller stores in this field before it reads the loop.
      p.radiation_kind = "Neutrons (TOF)";
    } else if (Contains(item, "_pd_proc_intensity_total")) {
      c.y = column;
    } else if (Contains(item, "_pd_calc_intensity_total")) {
      c.calc = column;
    } else if (Contains(item, "_pd_proc_intensity_bkg_calc")) {
      c.back = column;
    }
  }
  return c;
}

}  // namespace

// Goes through the unit twice, first to count the records and then to keep them, because the
// keywords may stand in any order and the data are found from the loop's item list. Reading by
// index from the stored lines then needs no further positioning of the unit.
void Read_Pattern_CIF(int unit, Diffraction_Pattern& p) {
  Reset_Pattern_Error();
  std::string line;
  int count = 0;
  while (system::Read_Record(unit, line) == 0) ++count;
  if (count < 10) {
    Set_Pattern_Error(" Number of lines too small to hold a diffraction pattern, check your CIF file!");
    return;
  }
  system::Rewind_Unit(unit);
  std::vector<std::string> lines;
  lines.reserve(count);
  int block = -1, probe = -1, points = -1, loop = -1;
  for (int k = 0; k < count && Read_Line(unit, line, 120) == 0; ++k) {
    // The last matching line wins for the block, probe and point count, while the first loop_ is
    // kept.
    if (Contains(line, "_pd_block_id")) block = k;
    if (Contains(line, "_diffrn_radiation_probe")) probe = k;
    if (Contains(line, "_pd_proc_number_of_points")) points = k;
    if (loop < 0 && Contains(line, "loop_")) loop = k;
    lines.push_back(line);
  }
  const int total = static_cast<int>(lines.size());
  if (points < 0) {
    Set_Pattern_Error(" No line with the number of points in the pattern, check your CIF file!");
    return;
  }
  int n = 0;
  // The keyword takes 25 columns and a blank follows, so the number starts in column 27. This
  // supposes that the keyword begins in the first column, as do the offsets 13 and 24 used for the
  // title and the probe.
  if (!Read_Free_Integer(Columns(lines[points], 27, 120), n)) {
    Set_Pattern_Error(" Error reading the number of points in the pattern, check your CIF file!");
    return;
  }
  if (n < 1) {
    Set_Pattern_Error(" Error reading the number of points in the pattern, check your CIF file!");
    return;
  }
  // One point a line: the file's lines bound the points it can hold.
  n = std::min(n, total);
  Allocate_Diffraction_Pattern(p, n);
  if (Pattern_Error) return;
  if (block >= 0) p.title = std::string(Columns(lines[block], 13, 120));
  if (probe >= 0) p.radiation_kind = std::string(strings::Trim_Blanks(Columns(lines[probe], 24, 120)).substr(0, 20));
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  // Start is not used here because the scale factor of these data is 1, not 0.
  p.scale_factor = 1.0f;
  const auto [column_x, column_y, column_calc, column_back, data_start] =
      Read_Loop_Columns(lines, loop >= 0 ? loop + 1 : 0, p);
  if (column_x == 0 || column_y == 0 || data_start < 0) {
    Set_Pattern_Error(" Error: experimental data are lacking, check your CIF file!");
    return;
  }
  std::vector<float> values(6, 0.0f);
  std::vector<float> sigmas(6, 0.0f);
  // The number in a 1-based column of the current line, or 0 when the loop has no such item or the
  // line ended before it. Calculated and background columns may therefore be missing, while x and
  // y were required above.
  auto value = [&](int column, int read) { return column >= 1 && column <= read ? values[column - 1] : 0.0f; };
  double chi2 = 0.0;
  int read_points = 0;
  for (int i = 0; i < n && data_start + i < total; ++i) {
    int got = 0;
    strings::Get_Numbers_Sigma(lines[data_start + i], values, sigmas, got);
    // A line with fewer than two numbers, such as a blank one or the next loop_, ends the data
    // without an error.
    if (got < 2) break;
    const std::size_t k = i;
    p.x[k] = value(column_x, got);
    p.y[k] = value(column_y, got);
    const float s = column_y <= got ? sigmas[column_y - 1] : 0.0f;
    // The file gives standard uncertainties; the record keeps variances, as every reader does.
    p.sigma[k] = s * s;
    p.calc[k] = value(column_calc, got);
    p.background[k] = value(column_back, got);
    // Keeps a zero or tiny uncertainty out of the division. Such a point adds nothing to the sum
    // but still counts in read_points, by which the sum is divided. With y = 110, calc = 100 and s
    // = 10 the point adds 1.
    if (s > 0.001f) {
      const double r = (p.y[k] - p.calc[k]) / s;
      chi2 += r * r;
    }
    ++read_points;
  }
  if (read_points < 1) {
    Set_Pattern_Error(" Error: experimental data are lacking, check your CIF file!");
    return;
  }
  // Data that end early give the points they hold.
  p.n_points = read_points;
  while (!p.title.empty() && p.title.back() == ' ') p.title.pop_back();
  p.title += "  Chi2(free) = " + system::Write_Format("(g12.4)", static_cast<float>(chi2 / read_points));
  p.has_y = p.has_calc = p.has_background = true;
  p.x_min = p.x[0];
  p.x_max = p.x[read_points - 1];
  p.step = read_points > 1 ? (p.x_max - p.x_min) / static_cast<float>(read_points - 1) : 0.0f;
  Set_Intensity_Range(p);
}

// ---- Socabim UXD

namespace {

// Reads up to n intensities (after the 2theta of each line when with_x) from the lines of the
// unit, fields parted by separator; returns the count read.
int Read_Socabim_Values(int unit, char separator, bool with_x, int n, Diffraction_Pattern& p) {
  std::string line;
  int m = 0;
  bool done = false;
  // Goes on over line ends until n values are stored, the unit ends or a field is not a number, as
  // at the keyword of a following section. Blank lines are skipped.
  while (!done && m < n && Read_Line(unit, line, 132) == 0) {
    if (strings::Trim_Blanks(line).empty()) continue;
    const std::string_view text(line);
    std::size_t pos = 0;
    bool first_field = true;
    while (m < n) {
      std::string_view field;
      // Blanks are taken in runs, so columns may be padded freely; any other separator ends a
      // field each time it occurs.
      if (separator == ' ') {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        if (pos >= text.size()) break;
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        field = text.substr(pos, end - pos);
        pos = end;
      } else {
        // After the last field `pos` is one past the end of the line, where substr would throw, so
        // the line must be left before that.
        if (pos > text.size()) break;
        const std::size_t end = std::min(text.find(separator, pos), text.size());
        field = text.substr(pos, end - pos);
        pos = end + 1;
        // A separator at the end of a line opens no further field: "12,15," gives 12 and 15.
        // Otherwise the empty rest would go to the number reader, and a failure there would end
        // the whole block.
        if (end == text.size() && strings::Trim_Blanks(field).empty()) break;
      }
      float v = 0.0f;
      if (!Read_Free_Real(strings::Trim_Blanks(field), v)) {
        done = true;
        break;
      }
      // The leading 2theta has to parse but is dropped: "10.00 125" stores 125. The caller
      // rebuilds the abscissae from start and step.
      if (!(with_x && first_field)) p.y[m++] = v;
      first_field = false;
    }
  }
  return m;
}

}  // namespace

void Read_Pattern_Socabim(int unit, Diffraction_Pattern& p) {
  Start(p);
  constexpr std::string_view Mode_Message = " Error on Socabim UXD Intensity file, check your mode parameter!";
  constexpr std::string_view Instr_Message = " Error on Socabim UXD Intensity file, check your instr parameter!";
  std::string line;
  enum class Data { Counts, Cps, Two_Theta_Counts, Two_Theta_Cps };
  Data kind = Data::Counts;
  float step_time = 0.0f;
  int n = 0;
  // A line without "=", or with nothing after it, leaves the target as it was.
  auto value_of = [&](std::string_view text, float& target) {
    const std::size_t eq = text.find('=');
    if (eq == std::string_view::npos) return;
    const std::string_view rest = strings::Trim_Blanks(text.substr(eq + 1));
    if (!rest.empty()) Read_Free_Real(rest, target);
  };
  for (;;) {
    if (Read_Line(unit, line, 132) != 0) {
      Set_Pattern_Error(Mode_Message);
      return;
    }
    if (strings::Trim_Blanks(line).empty()) continue;
    // The data keywords are tested first because "_2THETACOUNTS" and "_2THETACPS" also begin with
    // "_2THETA" and would be taken for the start angle. One of them ends the header; any other
    // line is handled as a header entry or ignored.
    if (line.starts_with("_COUNTS")) kind = Data::Counts;
    else if (line.starts_with("_CPS")) kind = Data::Cps;
    else if (line.starts_with("_2THETACOUNTS")) kind = Data::Two_Theta_Counts;
    else if (line.starts_with("_2THETACPS")) kind = Data::Two_Theta_Cps;
    else {
      if (line.starts_with("_2THETA") || line.starts_with("_START")) value_of(line, p.x_min);
      else if (line.starts_with("_STEPSIZE")) value_of(line, p.step);
      else if (line.starts_with("_STEPTIME")) value_of(line, step_time);
      else if (line.starts_with("_STEPCOUNT")) {
        float v = static_cast<float>(n);
        value_of(line, v);
        n = Int_Part(v);
      } else if (line.starts_with("_WL1")) value_of(line, p.wave[0]);
      else if (line.starts_with("_WL2")) value_of(line, p.wave[1]);
      else if (line.starts_with("_WLRATIO")) value_of(line, p.wave[2]);
      continue;
    }
    break;
  }
  if (Contains(line, "=") && Read_Line(unit, line, 132) != 0) {
    Set_Pattern_Error(Mode_Message);
    return;
  }
  if (n < 1) {
    if (p.step > 1.0e-6f) {
      // Without a step count the scan is taken to run up to 160 degrees: from 10 in steps of 0.02
      // that makes 7501 points. This is just an upper limit for the arrays, since the number of
      // values found replaces it.
      n = Nearest_Integer((160.0f - p.x_min) / p.step + 1.0f);
    }
    if (n < 1) {
      Set_Pattern_Error(" Error in Intensity file, Number of points negative or zero!");
      return;
    }
  }
  // A value needs at least a digit and a separator, so half the file size bounds the count, plus
  // one for a last value with nothing after it: 1000 bytes allow 501.
  if (static_cast<long long>(n) > File_Size(unit) / 2 + 1) n = static_cast<int>(File_Size(unit) / 2 + 1);
  if (kind != Data::Cps && Contains(line, "=")) {
    do {
      if (Read_Line(unit, line, 132) != 0) {
        Set_Pattern_Error(Instr_Message);
        return;
      }
    } while (strings::Trim_Blanks(line).empty());
  }
  Allocate_Diffraction_Pattern(p, n);
  if (Pattern_Error) return;
  do {
    if (Read_Line(unit, line, 132) != 0) {
      Set_Pattern_Error(Instr_Message);
      return;
    }
  } while (strings::Trim_Blanks(line).empty());
  // The first data line decides the separator for the whole block. It has been consumed by now, so
  // the unit is set back one record before the values are read, or its points would be lost.
  const char separator = Data_Separator(line);
  if (separator == ' ' && strings::Count_Line_Items(line) == 0) {
    Set_Pattern_Error(Instr_Message);
    return;
  }
  system::Backspace_Unit(unit);
  const bool with_x = kind == Data::Two_Theta_Counts || kind == Data::Two_Theta_Cps;
  const int m = Read_Socabim_Values(unit, separator, with_x, n, p);
  // From here on the count is that of the values found, which may be below the n the arrays were
  // made for.
  p.n_points = m;
  p.count_time = step_time;
  Constant_X(p, m);
  p.x_max = p.x_min + static_cast<float>(m - 1) * p.step;
  // Counts per second carry the variance counts / time (one second when the file names none).
  const bool cps = kind == Data::Cps || kind == Data::Two_Theta_Cps;
  const float time = step_time > 0.0f ? step_time : 1.0f;
  for (int i = 0; i < m; ++i) {
    const std::size_t k = i;
    // A rate r measured for a time t stands for r·t counts, whose variance divided by t squared is
    // r/t: 50 counts per second over 2 s are 100 ± 10 counts, or 50 ± 5, variance 25.
    p.sigma[k] = cps ? std::fabs(p.y[k]) / time : p.y[k];
  }
  Set_Intensity_Range(p);
}

// ---- PANalytical CSV and UDF

void Read_Pattern_CSV(int unit, Diffraction_Pattern& p) {
  Start(p);
  p.constant_step = false;
  constexpr std::string_view End_Message = " Error reading a profile CSV-DATA file: end of file";
  std::string line;
  int n = 0;
  for (;;) {
    if (Read_Line(unit, line, 180) != 0) {
      Set_Pattern_Error(End_Message);
      return;
    }
    const std::string_view text(line);
    const std::size_t last = Last_Non_Blank(text);
    // The values are taken by position: for the numeric keywords they start two columns after the
    // label, past a single separator. A number that cannot be read leaves its field unchanged.
    if (text.starts_with("Title 1")) p.title = std::string(Columns(text, 8, 180));
    else if (text.starts_with("K-Alpha1 wavelength")) Read_Free_Real(Columns(text, 21, last), p.wave[0]);
    else if (text.starts_with("K-Alpha2 wavelength")) Read_Free_Real(Columns(text, 21, last), p.wave[1]);
    else if (text.starts_with("Ratio K-Alpha2/K-Alpha1")) Read_Free_Real(Columns(text, 25, last), p.wave[2]);
    else if (text.starts_with("Data angle range")) Read_Free_Reals(Columns(text, 18, last), p.x_min, p.x_max);
    else if (text.starts_with("Scan step size")) Read_Free_Real(Columns(text, 16, last), p.step);
    else if (text.starts_with("No. of points")) Read_Free_Integer(Columns(text, 15, last), n);
    else if (text.starts_with("[Scan points]")) break;
  }
  if (Read_Line(unit, line, 180) != 0) {
    // No column headings, so no points: that is no pattern.
    Set_Pattern_Error(End_Message);
    return;
  }
  if (n < 1) {
    Set_Pattern_Error(" Error in (Csv)Intensity file, Number of points negative or zero!");
    return;
  }
  if (!Fits(unit, n, 1)) {
    Set_Pattern_Error(Too_Many);
    return;
  }
  Allocate_Diffraction_Pattern(p, n);
  if (Pattern_Error) return;
  int i = 0;
  // Ends at the first line that does not give two numbers. The points before it are kept, and the
  // shorter count becomes n_points without an error being set here.
  for (; i < n; ++i) {
    if (Read_Line(unit, line, 180) != 0) break;
    const std::string_view text(line);
    const std::size_t comma = text.find(',');
    float x = 0.0f, y = 0.0f;
    const bool ok = comma != std::string_view::npos
                        ? Read_Free_Real(text.substr(0, comma), x) && Read_Free_Real(text.substr(comma + 1), y)
                        : Read_Free_Reals(text, x, y);
    if (!ok) break;
    const std::size_t k = i;
    p.x[k] = x;
    p.y[k] = y;
    p.sigma[k] = std::fabs(y);
  }
  p.n_points = i;
  Set_Intensity_Range(p);
}

void Read_Pattern_UDF(int unit, Diffraction_Pattern& p) {
  Start(p);
  p.constant_step = true;
  constexpr std::string_view End_Message = " Error reading a profile UDF-DATA file: end of file";
  std::string line;
  int n = 0;
  bool first = true;
  for (;;) {
    if (Read_Line(unit, line, 132) != 0) {
      Set_Pattern_Error(End_Message);
      return;
    }
    if (first) p.title = line;
    first = false;
    const std::string_view text(line);
    const std::size_t last = Last_Non_Blank(text);
    // The value excludes the two closing characters of the line: "ScanStepSize, 0.020,/" gives "
    // 0.020". A line of fewer than two characters gives 0, and so an empty value.
    const std::size_t end = last >= 2 ? last - 2 : 0;
    if (text.starts_with("LabdaAlpha1,")) Read_Free_Real(Columns(text, 23, end), p.wave[0]);
    else if (text.starts_with("LabdaAlpha2,")) Read_Free_Real(Columns(text, 23, end), p.wave[1]);
    else if (text.starts_with("RatioAlpha21,")) Read_Free_Real(Columns(text, 14, end), p.wave[2]);
    else if (text.starts_with("DataAngleRange,")) {
      const std::string_view range = Columns(text, 16, end);
      const std::size_t comma = range.find(',');
      if (comma != std::string_view::npos) {
        Read_Free_Real(range.substr(0, comma), p.x_min);
        Read_Free_Real(range.substr(comma + 1), p.x_max);
      } else {
        // A single number is the upper end of the range; x_min stays as it was.
        Read_Free_Real(range, p.x_max);
      }
    } else if (text.starts_with("ScanStepSize,")) {
      Read_Free_Real(Columns(text, 14, end), p.step);
      // The count uses the range as known at this moment, so DataAngleRange has to come before
      // ScanStepSize. One is added for the end point and 0.2 against rounding: from 10 to 20 by
      // 0.02 the quotient may fall just short of 500, and the cut still gives 501.
      n = p.step > 0.0f ? Int_Part((p.x_max - p.x_min) / p.step + 1.2) : 0;
    } else if (text.starts_with("RawScan")) {
      break;
    }
  }
  // Checked before n, since a step that is not positive also leaves n at 0 and would otherwise be
  // reported as an end of file.
  if (!(p.step > 0.0f)) {
    Set_Pattern_Error(" Error in Intensity file, Step value was zero!");
    return;
  }
  if (n <= 0) {
    Set_Pattern_Error(End_Message);
    return;
  }
  if (!Fits(unit, n, 8)) {
    Set_Pattern_Error(Too_Many);
    return;
  }
  Allocate_Diffraction_Pattern(p, n);
  if (Pattern_Error) return;
  // The targets made from this span write straight into the pattern's intensities. Each call reads
  // one row, so 20 points take two full rows and a rest of 4.
  const std::span<float> y(p.y);
  const int full = n / 8;
  for (int k = 0; k < full; ++k) {
    const std::span<float> row = y.subspan(8 * k, 8);
    std::vector<Format_Target> targets(row.begin(), row.end());
    if (system::Read_Format_Unit(unit, "(7(f8.0,1x),f8.0)", targets) != 0) {
      Set_Pattern_Error(End_Message);
      return;
    }
  }
  const int rest = n - 8 * full;
  if (rest > 0) {
    const std::span<float> row = y.subspan(8 * full, rest);
    std::vector<Format_Target> targets(row.begin(), row.end());
    if (system::Read_Format_Unit(unit, "(8(f8.0,1x))", targets) != 0) {
      Set_Pattern_Error(End_Message);
      return;
    }
  }
  Constant_X(p, n);
  Absolute_Variances(p, n);
  Set_Intensity_Range(p);
}

// ---- XRDML and JCP

void Read_Pattern_XRDML(int unit, Diffraction_Pattern& p) {
  Start(p);
  constexpr std::string_view Prefix = " Error reading a profile XRDML-DATA file: ";
  std::string line;
  const int scans = Count_XRDML_Scans(unit, line);
  // Whole lines: a counts list of any length stays on its line with its closing tag.
  auto next = [&]() { return system::Read_Record(unit, line) == 0; };
  // Returns nothing, so that `return fail(...)` both records the message and leaves the reader.
  auto fail = [&](std::string_view what) { Set_Pattern_Error(std::string(Prefix) + std::string(what)); };
  // The four wavelength lines stand together: kAlpha1, kAlpha2, kBeta, ratio.
  for (;;) {
    if (!next()) return fail("end of file while trying to read Wavelength");
    if (!Contains(line, "<kAlpha1 unit=\"Angstrom\">")) continue;
    Read_Free_Real(Tag_Value(line, "<kAlpha1 unit=\"Angstrom\">", "</kAlpha1>"), p.wave[0]);
    if (!next()) return fail("end of file while trying to read Wavelength");
    if (Contains(line, "<kAlpha2 unit=\"Angstrom\">"))
      Read_Free_Real(Tag_Value(line, "<kAlpha2 unit=\"Angstrom\">", "</kAlpha2>"), p.wave[1]);
    if (!next()) return fail("end of file while trying to read Wavelength");
    if (Contains(line, "<kBeta unit=\"Angstrom\">"))
      Read_Free_Real(Tag_Value(line, "<kBeta unit=\"Angstrom\">", "</kBeta>"), p.wave[3]);
    // The second and third lines may lack their tags, which leaves wave[1] or wave[3] unchanged.
    // If this fourth line is not the ratio, the search resumes for another kAlpha1 line. The ratio
    // goes to wave[2] and kBeta to wave[3], not in file order.
    if (!next()) return fail("end of file while trying to read Wavelength");
    if (Contains(line, "<ratioKAlpha2KAlpha1>")) {
      Read_Free_Real(Tag_Value(line, "<ratioKAlpha2KAlpha1>", "</ratioKAlpha2KAlpha1>"), p.wave[2]);
      break;
    }
  }
  // The 2Theta axis must be reached first, so that the start and end positions read next are not
  // those of an axis listed before it. The searches run forward, and each begins on the line after
  // the previous match.
  do {
    if (!next()) return fail("end of file while trying to read positions axis=\"2Theta\" ");
  } while (!Contains(line, "<positions axis=\"2Theta\" unit=\"deg\">"));
  do {
    if (!next()) return fail("end of file while trying to read 2Theta_min");
  } while (!Contains(line, "<startPosition>"));
  Read_Free_Real(Tag_Value(line, "<startPosition>", "</startPosition>"), p.x_min);
  do {
    if (!next()) return fail("end of file while trying to read <endPosition>");
  } while (!Contains(line, "<endPosition>"));
  Read_Free_Real(Tag_Value(line, "<endPosition>", "</endPosition>"), p.x_max);
  std::vector<std::string> texts;
  // Collects one counts list per scan; a file that ends before the expected number is refused as a
  // whole.
  while (static_cast<int>(texts.size()) < scans) {
    if (!next()) return fail("end of file while trying to read <intensities unit=\"counts\">");
    if (!Contains(line, XRDML_Counts_Tag)) continue;
    texts.emplace_back(strings::Trim_Blanks(Tag_Value(line, XRDML_Counts_Tag, XRDML_Counts_End)));
  }
  if (texts.empty()) return fail("end of file while trying to read <intensities unit=\"counts\">");
  // The first scan fixes the number of points for the whole pattern, and the step follows from it:
  // 501 points from 10 to 20 give 0.02.
  const int n = strings::Count_Line_Items(texts[0]);
  if (n <= 0) return fail("npts <= 0 !!! ");
  Allocate_Diffraction_Pattern(p, n);
  if (Pattern_Error) return;
  p.step = n > 1 ? (p.x_max - p.x_min) / static_cast<float>(n - 1) : 0.0f;
  std::vector<float> work(n, 0.0f);
  for (const std::string& text : texts)
    if (!Add_Scan_Counts(text, p.y, work)) return fail("end of file while trying to read \"counts\"");
  Constant_X(p, n);
  // Has to follow the loop over the scans, because the variances are taken from the final
  // intensities.
  Absolute_Variances(p, n);
  Set_Intensity_Range(p);
}

void Read_Pattern_JCP(int unit, Diffraction_Pattern& p) {
  Start(p);
  p.constant_step = false;
  constexpr std::string_view Jcp_End = " Error reading a profile JCP-DATA file: end of file";
  constexpr std::string_view Xrdml_End = " Error reading a profile XRDML-DATA file: end of file";
  std::string line;
  bool first = true;
  // A data block with no NPOINTS line ahead of it uses the count the pattern came in with.
  int n = p.n_points;
  // The points of the block read: an NPOINTS line after it changes no count the arrays were made for.
  int points = 0;
  for (;;) {
    if (Read_Line(unit, line, 132) != 0) {
      Set_Pattern_Error(Jcp_End);
      return;
    }
    if (first) p.title = line;
    first = false;
    const std::string_view text(line);
    if (text.starts_with("## END=")) break;
    auto value = [&](std::size_t from, float& target) {
      // The start column is checked because a keyword line may end at its "=", and substr beyond
      // the end would throw; the empty text is then left to the number reader.
      return Read_Free_Real(from <= text.size() ? text.substr(from - 1) : std::string_view(), target);
    };
    if (text.starts_with("##$WAVELENGTH ALPHA1=")) {
      if (!value(22, p.wave[0])) {
        Set_Pattern_Error(" Error reading a profile  file: end of file");
        return;
      }
    } else if (text.starts_with("##$WAVELENGTH ALPHA2=")) {
      if (!value(22, p.wave[1])) return Set_Pattern_Error(Xrdml_End);
    } else if (text.starts_with("##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      if (!value(34, p.wave[2])) return Set_Pattern_Error(Xrdml_End);
    } else if (text.starts_with("## FIRSTX=")) {
      if (!value(11, p.x_min)) return Set_Pattern_Error(Xrdml_End);
    } else if (text.starts_with("## LASTX= ")) {
      if (!value(11, p.x_max)) return Set_Pattern_Error(Xrdml_End);
    } else if (text.starts_with("## DELTAX=")) {
      if (!value(11, p.step)) return Set_Pattern_Error(Xrdml_End);
    } else if (text.starts_with("## NPOINTS=")) {
      if (!Read_Free_Integer(text.substr(11), n) || n < 1) return Set_Pattern_Error(Xrdml_End);
    } else if (text.starts_with("## XYDATA= X++<Y..Y>")) {
      // NPOINTS and DELTAX have to precede the block, as the count sizes the arrays and the step
      // places the points within a line.
      if (n < 1) return Set_Pattern_Error(Xrdml_End);
      if (!Fits(unit, n, 5)) return Set_Pattern_Error(Too_Many);
      Allocate_Diffraction_Pattern(p, n);
      if (Pattern_Error) return;
      points = n;
      for (int first_point = 0; first_point < n; first_point += 5) {
        float x = 0.0f;
        float v[5] = {0, 0, 0, 0, 0};
        if (Read_Line(unit, line, 132) != 0 ||
            system::Read_Format(line, "(f9.3,1x,5f11.0)", x, v[0], v[1], v[2], v[3], v[4]) != 0)
          return Set_Pattern_Error(Xrdml_End);
        // A line gives the abscissa of its first value; the others follow by the step, so with x =
        // 10 and a step of 0.02 the third value lies at 10.04. The second bound drops the unused
        // fields of the last line: of 7 points it holds 2.
        for (int j = 0; j < 5 && first_point + j < n; ++j) {
          const std::size_t k = first_point + j;
          p.x[k] = x + static_cast<float>(j) * p.step;
          p.y[k] = v[j];
        }
      }
    }
  }
  // A file without a data block ends as an empty pattern with no error set here. The intensity
  // limits are left inverted, so that the first value compared with them would replace both.
  if (points == 0) {
    p.n_points = 0;
    p.y_min = Huge_Real;
    p.y_max = -Huge_Real;
    return;
  }
  Absolute_Variances(p, points);
  Set_Intensity_Range(p);
}

}  // namespace quellix::patterns
