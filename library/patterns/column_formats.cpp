// XY-sigma files (reader and writer) and free-format .dat and .MDI files.
#include "patterns/column_formats.h"

#include <cmath>
#include <vector>

#include "math/splines.h"
#include "patterns/pattern_text.h"
#include "strings/findfmt.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::patterns {
namespace {

// Moves powder patterns between text files and a Diffraction_Pattern. The two readers take an
// already open unit, work through a header of loosely fixed form until they meet the data,
// allocate the arrays and fill them; the writer opens and closes a file of its own. What the
// header yields (multipliers, interpolation code, range and step) decides how the numbers after it
// are stored. Failures are reported through the shared pattern error state, which the readers and
// the writer clear on entry, so a caller has to look at it after the call. The sigma array filled
// by the readers holds variances, while the file written holds standard deviations.
constexpr std::string_view No_Points = " Error in Intensity/Profile file, Number of points negative or zero!";
constexpr std::string_view Header_End = " Error reading a profile DATA file of XYSigma format";

// The text after a keyword found in the line, `skip` characters past its end, left-adjusted.
std::string After(std::string_view line, std::size_t at, std::size_t length, std::size_t skip) {
  // For "Legend_X=Q" found at 0, length 8 and skip 1 give from = 9 and the text "Q". A keyword
  // that ends the line gives an empty string instead of a substr past the end.
  const std::size_t from = at + length + skip;
  return from >= line.size() ? std::string() : std::string(strings::Trim_Blanks(line.substr(from)));
}

// The label keywords of a header or comment line; true when one of them was there.
bool Label_Keywords(std::string_view line, Diffraction_Pattern& p) {
  // The keywords are sought anywhere in the line and with their exact case, and one line may set
  // several labels. A later line overwrites what an earlier one gave.
  bool found = false;
  std::size_t at;
  if ((at = line.find("TITLE")) != std::string_view::npos) {
    p.title = After(line, at, 5, 0);
    found = true;
  }
  if ((at = line.find("Scattering variable:")) != std::string_view::npos) {
    p.scat_var = After(line, at, 20, 0);
    found = true;
  }
  if ((at = line.find("Legend_X")) != std::string_view::npos) {
    p.legend_x = After(line, at, 8, 1);
    found = true;
  }
  if ((at = line.find("Legend_Y")) != std::string_view::npos) {
    p.legend_y = After(line, at, 8, 1);
    found = true;
  }
  return found;
}

void Append_Header(std::string* header, std::string_view line) {
  if (header == nullptr) return;
  // Leading blanks are kept and trailing ones cut; a blank line is stored as an empty entry, so
  // the header keeps its line count.
  header->append(std::string(strings::Trim_Blanks(line).empty() ? std::string_view()
                                                                : line.substr(0, line.find_last_not_of(' ') + 1)));
  header->push_back('\0');
}

// Removes the last line appended (back to the separator before it).
void Drop_Last_Header_Line(std::string* header) {
  if (header == nullptr || header->empty()) return;
  // The last character is the separator of the line being dropped, so it goes first; otherwise
  // rfind would stop at it. With "ab\0cd\0" the search then finds the separator at 2 and the
  // resize to 3 leaves "ab\0".
  header->pop_back();
  const std::size_t cut = header->rfind('\0');
  header->resize(cut == std::string::npos ? 0 : cut + 1);
}

}  // namespace

// Reads in two passes: the first counts records to size the arrays, the second reads the header
// and then the points. The header part must leave the unit just before the first point, because
// the data loop simply goes on from there; that is why a line read too far is given back with
// Backspace_Unit.
void Read_Pattern_XYSigma(int unit, Diffraction_Pattern& p, bool gr, std::string* header) {
  Reset_Pattern_Error();
  p.t_sample = p.t_setting = p.scale_factor = p.monitor = 0.0f;
  p.scat_var.clear();
  float fac_x = 1.0f;
  float fac_y = 1.0f;
  int code = 0;
  float constant_step = 0.0f;
  if (header != nullptr) header->clear();

  // First pass: the data lines (after the last G(r) marker when there is one).
  std::string line;
  // In a file with a header, count includes the header lines too, so it is an upper bound for the
  // points and not their number; n holds the true number later.
  int count = 0;
  int marker = 0;
  int number = 0;
  while (system::Read_Record(unit, line) == 0) {
    ++number;
    ++count;
    if (Contains(line, "#L r(A)")) {
      marker = number;
      // Counting restarts at each marker, so what remains is the number of records after the last
      // one.
      count = 0;
    }
  }
  if (count < 1) {
    Set_Pattern_Error(No_Points);
    return;
  }
  system::Rewind_Unit(unit);

  if (gr) {
    // Reads the marker - 1 lines before the marker; the marker line itself is left on the unit for
    // the data loop. Without a marker nothing is read here.
    for (int k = 1; k < marker; ++k) {
      if (Read_Line(unit, line, 180) != 0) break;
      Append_Header(header, line);
      const std::size_t at = line.find("title=");
      if (at != std::string::npos) p.title = After(line, at, 6, 0);
    }
    p.scat_var = "Distance";
    p.legend_x = "Distance R(Angstroms)";
    p.legend_y = "G(R)x1000";
  } else {
    if (Read_Line(unit, line, 180) != 0) {
      Set_Pattern_Error(Header_End);
      return;
    }
    float probe[2];
    if (line.substr(0, 6) == "XYDATA") {
      p.title = line;
      int counted = 0;
      // After XYDATA the header has five lines, as Write_Pattern_XYS puts them: TITLE, COND, FILE,
      // TEMP and INTER. Lines starting with "#" go into the header without being counted, but
      // lines starting with "!" do count.
      while (counted < 5) {
        if (Read_Line(unit, line, 180) != 0) {
          Set_Pattern_Error(Header_End);
          return;
        }
        if (line.substr(0, 1) != "#") ++counted;
        Append_Header(header, line);
        Label_Keywords(line, p);
        if (line.starts_with("INTER")) {
          // FindFMT reads its line from the unit itself, so the INTER line already read has to be
          // given back first. The pattern "5ffif" stands for a five-character word, two reals, an
          // integer and a real: the multipliers of x and y, the interpolation code and the step.
          system::Backspace_Unit(unit);
          strings::Reset_FindFMT_State();
          std::string buffer(180, ' ');
          std::string format(132, ' ');
          strings::FindFMT(unit, buffer, "5ffif", format);
          std::string word(5, ' ');
          if (strings::FindFMT_Error_Code != 0 ||
              system::Read_Format(buffer, format, word, fac_x, fac_y, code, constant_step) != 0) {
            Set_Pattern_Error(" Error reading");
            return;
          }
          // A multiplier of zero or below would collapse or mirror the data, so it is replaced by
          // 1.
          if (fac_x <= 0.0f) fac_x = 1.0f;
          if (fac_y <= 0.0f) fac_y = 1.0f;
        }
        if (line.starts_with("TEMP")) {
          // The writer gives the sample and the set-point temperature; one value stands for both.
          float t[2] = {0.0f, 0.0f};
          const Free_Read_Result r = Read_Free_Reals(line.size() > 4 ? std::string_view(line).substr(4, 76) : "", t);
          if (r.bad || r.count < 1) {
            p.t_sample = p.t_setting = 0.0f;
          } else {
            p.t_sample = t[0];
            p.t_setting = r.count >= 2 ? t[1] : t[0];
          }
        }
      }
    } else if (Read_Free_All(line, probe)) {
      // A file without any header: its first line is already a point.
      system::Backspace_Unit(unit);
    } else {
      // Without XYDATA the header has no fixed length: it runs until a line reads as numbers.
      // Label lines and comments are passed over before that test, so they are not taken for
      // points.
      p.title = line;
      for (;;) {
        if (Read_Line(unit, line, 180) != 0) {
          Set_Pattern_Error(Header_End);
          return;
        }
        Append_Header(header, line);
        if (Label_Keywords(line, p)) continue;
        if (line.substr(0, 1) == "!" || line.substr(0, 1) == "#") continue;
        if (Read_Free_All(line, probe)) {
          // The line is the first point: it goes back to the unit for the data loop, and out of
          // the header, where it was appended before it was recognised.
          system::Backspace_Unit(unit);
          Drop_Last_Header_Line(header);
          break;
        }
      }
    }
    // Any code other than 0, 1 or 2 leaves the flag as the caller had it. A file without an INTER
    // line has code 0.
    if (code == 0) p.constant_step = false;
    if (code == 1 || code == 2) p.constant_step = true;
  }

  Allocate_Diffraction_Pattern(p, count);
  if (Pattern_Error) return;
  strings::Reset_FindFMT_State();
  std::string buffer(256, ' ');
  std::string format(132, ' ');
  double sum_v = 0.0;
  int n = 0;
  while (n < count) {
    buffer.assign(256, ' ');
    strings::FindFMT(unit, buffer, "ffff", format);
    // The normal way out for a file with header lines, since count is then larger than the number
    // of points.
    if (strings::FindFMT_Error_Code == -1) break;
    if (strings::FindFMT_Error_Code != 0) {
      Set_Pattern_Error(" Error reading X,Y, Sigma Ycalc in profile DATA file");
      return;
    }
    float x = 0.0f, y = 0.0f, s = 0.0f, c = 0.0f;
    // A G(r) line has its sigma in the fourth column; the third is read into c to get past it and
    // then dropped.
    const int status =
        gr ? system::Read_Format(buffer, format, x, y, c, s) : system::Read_Format(buffer, format, x, y, s, c);
    if (gr) c = 0.0f;
    if (status != 0) {
      Set_Pattern_Error(" Error in Intensity file, check your instr parameter!");
      return;
    }
    // A line of zeros after the tenth point ends the data. Before that it is kept, since a pattern
    // may really start at zero.
    if (n >= 10 && std::fabs(x) < 1.0e-6f && std::fabs(y) < 1.0e-6f && std::fabs(s) < 1.0e-6f) break;
    const std::size_t i = n;
    p.x[i] = x * fac_x;
    p.y[i] = y * fac_y;
    p.calc[i] = c * fac_y;
    // Sigma is scaled with the intensity and stored squared: s = 2 with fac_y = 3 gives 36. A
    // vanishing variance becomes 1, but sum_v takes the value before that replacement, so a file
    // without sigmas can still be told below.
    const float v = (fac_y * s) * (fac_y * s);
    sum_v += v;
    p.sigma[i] = v < 1.0e-6f ? 1.0f : v;
    ++n;
  }
  if (n < 1) {
    p.n_points = 0;
    Set_Pattern_Error(No_Points);
    return;
  }
  p.x_min = p.x[0];
  p.x_max = p.x[n - 1];
  // No sigma in the whole file: the variance is taken as the intensity itself, as for counts.
  if (sum_v < 1.0e-6)
    for (int i = 0; i < n; ++i) p.sigma[i] = std::fabs(p.y[i]);

  // Codes 0 and 2 and G(r) data keep the points as read, with the mean spacing as step. Any other
  // code goes on to resample the points by splines onto the step of the INTER line.
  if (gr || code == 0 || code == 2) {
    p.step = n > 1 ? (p.x_max - p.x_min) / static_cast<float>(n - 1) : 0.0f;
    p.n_points = n;
  } else {
    if (!(constant_step > 0.0f)) {
      Set_Pattern_Error(" Error in Intensity file, Step value was zero!");
      return;
    }
    // The extra 0.05 absorbs rounding in the division: from 10 to 20 in steps of 0.02, a quotient
    // of 499.99 still gives 501 points.
    const int m = Int_Part((p.x_max - p.x_min) / constant_step + 1.05);
    // The arrays were allocated for count points, so a finer grid would not fit, and a single
    // point cannot be interpolated. The points then stay as they were read.
    if (m > count || n < 2) {
      p.step = n > 1 ? (p.x_max - p.x_min) / static_cast<float>(n - 1) : 0.0f;
      p.n_points = n;
    } else {
      p.step = constant_step;
      p.n_points = m;
    }
    // The read points (n) and the grid (n_points) each keep their own arrays for the splines.
    const std::size_t size = std::max(n, p.n_points);
    // Copies are needed because the loops below write the grid values over p.x, p.y and p.sigma
    // while the splines still use the points read.
    std::vector<float> xs(p.x.begin(), p.x.begin() + n);
    std::vector<float> ys(p.y.begin(), p.y.begin() + n);
    std::vector<float> vs(p.sigma.begin(), p.sigma.begin() + n);
    std::vector<float> second(size, 0.0f);
    math::Setup_Spline(xs, ys, n, 9.9e32f, 9.9e32f, second);
    for (int k = 0; k < p.n_points; ++k) {
      const float t = p.x_min + static_cast<float>(k) * p.step;
      math::Interpolate_Spline(xs, ys, second, n, t, p.y[k]);
    }
    math::Setup_Spline(xs, vs, n, 9.9e32f, 9.9e32f, second);
    for (int k = 0; k < p.n_points; ++k) {
      const float t = p.x_min + static_cast<float>(k) * p.step;
      float v = 0.0f;
      math::Interpolate_Spline(xs, vs, second, n, t, v);
      // A spline can swing below zero between points, and a variance must not be negative.
      p.sigma[k] = std::fabs(v);
      // The abscissae follow the grid the values now stand on.
      p.x[k] = t;
    }
    // The grid may end short of the last point read, so x_max moves to the last grid point.
    p.x_max = p.x_min + static_cast<float>(p.n_points - 1) * p.step;
  }
  Set_Intensity_Range(p);
}

// Writes the points between x_from and x_to, both included, leaving out those the mask excludes.
// An existing file of that name is replaced.
void Write_Pattern_XYS(std::string_view file_name, const Diffraction_Pattern& p, std::span<const bool> excluded,
                       std::optional<float> x_from, std::optional<float> x_to) {
  Reset_Pattern_Error();
  const std::string name(strings::Trim_Blanks(file_name));
  int unit = -1;
  strings::Get_Free_Logical_Unit(unit);
  system::Open_Options options;
  options.status = system::File_Status::Replace;
  options.action = system::File_Action::Write;
  if (unit < 0 || system::Open_Unit(unit, name, options) != 0) {
    Set_Pattern_Error(" Error opening the file: " + name + " for writing!");
    return;
  }
  const int n = std::min<int>(p.n_points, static_cast<int>(p.x.size()));
  int first = 0;
  if (x_from) {
    for (int i = 0; i < n; ++i)
      if (p.x[i] >= *x_from) {
        first = i;
        break;
      }
  }
  int last = n - 1;
  if (x_to) {
    // Searched from the end, so last is the highest index within the limit: for x = 10, 11, 12, 13
    // with limits 10.5 and 12, first is 1 and last is 2.
    for (int i = n - 1; i >= 0; --i)
      if (p.x[i] <= *x_to) {
        last = i;
        break;
      }
  }
  // A mask shorter than the pattern keeps the points beyond its end, and an empty one keeps them
  // all.
  auto is_excluded = [&](int i) { return static_cast<std::size_t>(i) < excluded.size() && excluded[i]; };
  // The count of the lines that follow: the window's points that the mask keeps.
  int written = 0;
  for (int i = first; i <= last; ++i)
    if (!is_excluded(i)) ++written;

  auto write = [&](std::string_view text) { system::Write_Record(unit, text); };
  // The order matters to Read_Pattern_XYSigma, which looks for TEMP and INTER among the five lines
  // after this one that do not start with "#". A further line put before INTER, even one starting
  // with "!", would push INTER out of its reach.
  write("XYDATA");
  write("TITLE " + std::string(strings::Trim_Blanks(p.title)));
  write("COND: " + std::string(strings::Trim_Blanks(p.radiation_kind)) + "-" +
        std::string(strings::Trim_Blanks(p.scat_var)) + "-" + std::string(strings::Trim_Blanks(p.format_tag)));
  const std::string var = strings::Make_Upper_Case(p.scat_var);
  if (Contains(var, "THET")) {
    write("FILE: " + name + system::Write_Format("('   Wavelengths: ',3f9.5)", p.wave[0], p.wave[1], p.wave[2]));
  } else if (Contains(var, "TOF")) {
    write("FILE: " + name + system::Write_Format("('   TOF Dtt1, Dtt2: ',2f9.5)", p.wave[0], p.wave[1]));
  } else {
    write("FILE: " + name);
  }
  write("TEMP" + system::Write_Fixed_Within_A_Millionth(p.t_sample, 10, 3) +
        system::Write_Fixed_Within_A_Millionth(p.t_setting, 10, 3));
  // The values are written unscaled, hence multipliers of 1. The code is 2 or 0 and never 1, so
  // that reading the file back does not resample it.
  write(system::Write_Format("('INTER ',2f8.4,i3,f8.5,a)", 1.0f, 1.0f, p.constant_step ? 2 : 0,
                             p.constant_step ? p.step : 0.0f,
                             " <- internal multipliers for X, Y-Sigma, Interpol, StepIn"));
  write(system::Write_Format("('! MONITOR & N POINTS ',f12.2,i8)", p.monitor, written));
  write("! Scatt. Var., Profile Intensity, Standard Deviation ");
  if (!excluded.empty()) {
    std::string list = "! Excluded points (absent in the file):";
    for (std::size_t i = 0; i < excluded.size(); ++i) {
      if (!excluded[i]) continue;
      const std::string number = system::Write_Format("(i6)", static_cast<int>(i + 1));
      // Positions are 1-based and six columns wide. After the 39 characters of the heading, 36 of
      // them fit into 256; the list stops there, while the points themselves are still left out of
      // the file.
      if (list.size() + number.size() > 256) break;
      list += number;
    }
    write(list);
  }
  // Pads or cuts the variable name to 10 columns; the min keeps the unsigned subtraction from
  // wrapping for a longer name.
  write("!     " + p.scat_var.substr(0, 10) + std::string(10 - std::min<std::size_t>(10, p.scat_var.size()), ' ') +
        "        Y          Sigma ");
  std::string line;
  for (int i = first; i <= last; ++i) {
    if (is_excluded(i)) continue;
    const std::size_t k = i;
    // The file carries standard deviations: a variance of 9 is written as 3, and
    // Read_Pattern_XYSigma squares it again.
    const float s = p.sigma_is_variance ? std::sqrt(std::fabs(p.sigma[k])) : p.sigma[k];
    // One blank between the fields, so that values filling their 14 columns never touch; a value
    // its five decimals would round (an intensity of a pattern normalised to a small monitor, a
    // calculated one, an abscissa on a fine step) takes the few more decimals that give it back.
    line = system::Write_Fixed_Within_A_Millionth(p.x[k], 14, 5);
    line.push_back(' ');
    line += system::Write_Fixed_Within_A_Millionth(p.y[k], 14, 5);
    line.push_back(' ');
    line += system::Write_Fixed_Within_A_Millionth(s, 14, 5);
    write(line);
  }
  system::Close_Unit(unit);
}

namespace {

// The sample temperature given after TSAMP, 0 when it cannot be read.
void Read_Sample_Temperature(std::string_view text, Diffraction_Pattern& p) {
  const std::size_t at = text.find("TSAMP");
  // Without the keyword the temperature found earlier stays.
  if (at == std::string_view::npos) return;
  float t = 0.0f;
  p.t_sample = Read_Free_Real(text.substr(at + 5), t) ? t : 0.0f;
}

// The words of text parted by blanks, with the position after each.
void Split_Words(std::string_view text, std::vector<std::string_view>& words, std::vector<std::size_t>& ends) {
  words.clear();
  ends.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ') ++j;
    // The words are views into text, so they hold only until the line behind them is read anew.
    // For "5 0.02 120 abc" the ends are 1, 6, 10 and 14. Tabs do not part words.
    words.push_back(text.substr(i, j - i));
    ends.push_back(j);
    i = j;
  }
}

// A comment line of the header: the legends, the scattering variable, the sample temperature
// and the title it may give.
void Read_Comment_Line(const std::string& line, Diffraction_Pattern& p, bool& title_found) {
  std::size_t at;
  if ((at = line.find("Legend_X")) != std::string::npos) p.legend_x = After(line, at, 8, 1);
  if ((at = line.find("Legend_Y")) != std::string::npos) p.legend_y = After(line, at, 8, 1);
  if ((at = line.find("Scattering variable:")) != std::string::npos) p.scat_var = After(line, at, 20, 0);
  Read_Sample_Temperature(line, p);
  if ((at = line.find("TITLE")) != std::string::npos) {
    // Skips the keyword and one separator; unlike the labels above, the title is not trimmed.
    // Setting title_found keeps Read_Pattern_Free from taking a later text line as the title.
    p.title = at + 6 < line.size() ? line.substr(at + 6) : std::string();
    title_found = true;
  }
  if ((at = line.find("Title:")) != std::string::npos) {
    p.title = at + 7 < line.size() ? line.substr(at + 7) : std::string();
    title_found = true;
  }
}

}  // namespace

// The header loop runs until a line gives start, step and number of points, in one of three forms:
// a BANK line, the second line of an .MDI file, or a line beginning with three numbers. The
// intensities that follow have no abscissae, so these are computed from start and step.
void Read_Pattern_Free(int unit, Diffraction_Pattern& p, std::string_view extension) {
  Reset_Pattern_Error();
  p.t_sample = p.t_setting = p.scale_factor = p.monitor = 0.0f;
  p.x_min = p.x_max = p.step = 0.0f;
  p.scat_var = "2theta";
  const bool mdi = strings::Trim_Blanks(extension) == ".MDI";
  constexpr std::string_view Range_Message =
      " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !";
  std::string line;
  bool title_found = false;
  int counted = 0;
  int n = 0;
  std::vector<std::string_view> words;
  std::vector<std::size_t> ends;
  for (;;) {
    if (Read_Line(unit, line, 180) != 0) {
      Set_Pattern_Error(" End of file *.dat");
      return;
    }
    if (line.substr(0, 1) == "!" || line.substr(0, 1) == "#") {
      Read_Comment_Line(line, p, title_found);
      continue;
    }
    if (line.starts_with("BANK")) {
      float bank_points[2] = {0.0f, 0.0f};
      float first_step[2] = {0.0f, 0.0f};
      const std::string_view text(line);
      // The fields are taken by column: the second number after BANK is the number of points, and
      // the text from offset 46 gives start and step. With start 10, step 0.02 and 5001 points,
      // x_max is 110.
      Read_Free_All(text.size() > 4 ? text.substr(4, 37) : "", bank_points);
      Read_Free_All(text.size() > 46 ? text.substr(46, 44) : "", first_step);
      n = Int_Part(bank_points[1]);
      p.x_min = first_step[0];
      p.step = first_step[1];
      p.x_max = p.x_min + static_cast<float>(n - 1) * p.step;
      break;
    }
    if (mdi) {
      // The first line that is not a comment is the title, unless a comment gave one already; in
      // that case it must be the range line, with start, step and end as words 1, 2 and 6.
      if (!title_found) {
        p.title = strings::Trim_Blanks(line);
        title_found = true;
        continue;
      }
      Split_Words(line, words, ends);
      float v[3] = {0.0f, 0.0f, 0.0f};
      if (words.size() >= 6 && Read_Number_Word(words[0], v[0]) && Read_Number_Word(words[1], v[1]) &&
          Read_Number_Word(words[5], v[2])) {
        p.x_min = v[0];
        p.step = v[1];
        p.x_max = v[2];
      }
      // A step that is not positive gives no count, and the range check refuses it.
      n = p.step > 1.0e-6f ? Nearest_Integer((p.x_max - p.x_min) / p.step + 1.0) : 0;
      break;
    }
    Split_Words(line, words, ends);
    float v[3];
    if (words.size() >= 3 && Read_Number_Word(words[0], v[0]) && Read_Number_Word(words[1], v[1]) &&
        Read_Number_Word(words[2], v[2])) {
      p.x_min = v[0];
      p.step = v[1];
      p.x_max = v[2];
      if (!(p.step > 1.0e-6f)) {
        Set_Pattern_Error(" Error in Intensity file, Step value was zero!");
        return;
      }
      // Rounded to the nearest integer, since the quotient is seldom exact: 5 to 120 in steps of
      // 0.02 gives 5751.
      n = Nearest_Integer((p.x_max - p.x_min) / p.step + 1.0);
      // Text after the third number serves as title when none was found before.
      const std::string_view rest = ends[2] < line.size() ? std::string_view(line).substr(ends[2]) : std::string_view();
      if (!strings::Trim_Blanks(rest).empty() && !title_found) p.title = rest;
      break;
    }
    if (words.size() >= 3) Read_Sample_Temperature(line, p);
    if (!title_found) {
      p.title = line;
      title_found = true;
    }
    // Free text lines, the title among them, may number seven; lines starting with "!" or "#" are
    // not counted.
    if (++counted > 7) {
      Set_Pattern_Error(" Error on Intensity file, Number of Comment lines was exceeded ( > 7) !");
      return;
    }
  }
  // A value takes at least a digit and a separator, so a file of 1000 bytes cannot hold more than
  // 501 of them. The test comes before the allocation, so that a wrong header cannot ask for huge
  // arrays.
  if (n < 11 || p.x_min > p.x_max || p.step > p.x_max || static_cast<long long>(n) > File_Size(unit) / 2 + 1) {
    Set_Pattern_Error(Range_Message);
    return;
  }
  Allocate_Diffraction_Pattern(p, n);
  if (Pattern_Error) return;
  if (Read_Free_Reals_From_Unit(unit, p.y, line) != 0) {
    Set_Pattern_Error(" Error in Intensity file, Number of intensities values is wrong!!");
    return;
  }
  for (int i = 0; i < n; ++i) {
    const std::size_t k = i;
    // Computed from the start for every point, so rounding does not build up as it would by adding
    // steps.
    p.x[k] = p.x_min + static_cast<float>(i) * p.step;
    // These files give no sigma; the variance of a count is taken as the count.
    p.sigma[k] = p.y[k];
  }
  Set_Intensity_Range(p);
  // An angle cannot pass 180 degrees, so a longer range under the default name is taken as time of
  // flight. Another name given in a comment line stays.
  if (p.scat_var == "2theta" && p.x_max > 180.0f) p.scat_var = "TOF";
}

}  // namespace quellix::patterns
