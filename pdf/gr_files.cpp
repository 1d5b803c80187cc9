// Observed G(r) files: the PDFgui, XYSIGMA and plain-column readers, the preparation of the
// observed points and the grid of a calculation.
#include "gr_files.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "run_state.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "text_utilities.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

// Turns observed G(r) files into patterns on a uniform r grid with a positive sigma at each point.
// Read_Observed_Patterns chooses a reader by the format name; each route keeps the points between
// Rmin and Rmax, sizes the arrays, estimates sigmas the file lacks and ends with
// Set_Grid_From_Points and Check_Sigmas. Plain columns take two steps through the shared table
// Column_Data: Read_Column_Data_File fills it, then Prepare_Ascii_Pattern cuts it to the range.
// The readers clear ok on entry and set it as their last act, so an early return means failure.
// Make_Calc_Grid builds a grid without observed data.
constexpr float Huge = std::numeric_limits<float>::max();

// All lines of a text file; a file that cannot be opened ends the run.
std::vector<std::string> Read_Lines(std::string_view name, std::size_t width) {
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  const int unit = Open_Or_Stop(std::string(quellix::strings::Trim_Line(name)), options);
  std::vector<std::string> lines;
  std::string record;
  while (sys::Read_Record(unit, record) == 0) {
    // Files with CR LF line ends leave a CR on each record, which would otherwise become part of
    // the last field.
    if (!record.empty() && record.back() == '\r') record.pop_back();
    // Text beyond the width is dropped, so a number that crosses that column is cut short.
    if (record.size() > width) record.resize(width);
    lines.push_back(record);
  }
  sys::Close_Unit(unit);
  return lines;
}

// Needs at least one point: with none, Ymin and Ymax keep their starting values of opposite sign.
// The sigma estimates that use the two extremes must come after this call.
void Extremes(PDF_Pattern_Type& pattern) {
  pattern.Ymin = Huge;
  pattern.Ymax = -Huge;
  double sum = 0.0;
  for (int m = 0; m < pattern.Npts; ++m) {
    const float y = pattern.Y[m];
    pattern.Ymin = std::min(pattern.Ymin, y);
    pattern.Ymax = std::max(pattern.Ymax, y);
    sum += std::fabs(y);
  }
  pattern.Sum_Abs_Gobs = static_cast<float>(sum);
}

// A '/' ends the numbers of a free-format line: "0.5/2" was read as 0.5 and the numbers after it
// as 0. True, with the line named on the screen, for a line (1-based) so written.
bool Slash_Cuts_Numbers(std::string_view line, int number) {
  if (!sys::Slash_Hides_Values(line)) return false;
  Screen(" => A '/' ends the numbers of line " + std::to_string(number) + " of the G(r) file");
  return true;
}

// Readers need this check because a NaN makes both range comparisons false and would pass as a
// point inside the range.
bool Finite_Numbers(std::initializer_list<float> values) {
  for (float v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

void Allocate_PDF_Pattern(PDF_Pattern_Type& pattern, const int* n) {
  // Npts takes the new count even when it is below 1 and the arrays are then left alone.
  if (n) pattern.Npts = *n;
  if (pattern.Npts < 1) {
    Screen("    Attempt to allocate PDF_Pattern with 0-dimension ");
    return;
  }
  const std::size_t size = pattern.Npts;
  // Earlier contents are lost, so the arrays are filled after this call and not before.
  pattern.Y.assign(size, 0.0f);
  pattern.Ycalc.assign(size, 0.0f);
  pattern.X.assign(size, 0.0f);
  pattern.Sigma.assign(size, 0.0f);
}

bool Set_Grid_From_Points(PDF_Pattern_Type& pattern) {
  const int n = pattern.Npts;
  if (n < 2) {
    Screen(" => The G(r) data hold fewer than two points in the range of refinement");
    return false;
  }
  const double r0 = pattern.X[0];
  // The step is the mean over the whole range, so rounding of a single r hardly moves it: 2000
  // points from 0.01 to 20 give 19.99 / 1999 = 0.01.
  const double step = (static_cast<double>(pattern.X[n - 1]) - r0) / (n - 1);
  if (!(step > 0.0)) {
    Screen(" => The r values of the G(r) data do not increase");
    return false;
  }
  // Peaks are placed on r0 + (i - 1) step: every point must lie on that grid.
  for (int m = 0; m < n; ++m) {
    const double expected = r0 + m * step;
    // The second term allows for the rounding of large r values. At r = 20 with a step of 0.01 the
    // limit is 0.0001 + 0.0002 = 0.0003.
    if (std::fabs(pattern.X[m] - expected) > 0.01 * step + 1.0e-5 * std::fabs(expected)) {
      Screen(sys::Write_Format("(a,f12.5)",
                               " => The r values of the G(r) data are not evenly spaced near r =", pattern.X[m]));
      return false;
    }
  }
  // The range asked for is replaced by that of the points kept, so the range printed after a
  // successful read is the actual one.
  pattern.Rmin = pattern.X[0];
  pattern.Rmax = pattern.X[n - 1];
  pattern.Step = static_cast<float>(step);
  return true;
}

bool Check_Sigmas(const PDF_Pattern_Type& pattern) {
  for (int m = 0; m < pattern.Npts; ++m) {
    const float s = pattern.Sigma[m];
    // The negated comparison also catches NaN; an infinite sigma would give the point no weight.
    if (!(s > 0.0f) || !std::isfinite(s)) {
      Screen(sys::Write_Format("(a,f12.5)", " => The standard deviation of G(r) is not positive at r =", pattern.X[m]));
      return false;
    }
    // The weight 1/sigma^2 of a point and its weighted squares must stay within the numbers the
    // fit sums in: a sigma of 1e-40 gave a weight of 1e80 and a Chi2 of NaN.
    if (s < 1.0e-15f) {
      Screen(sys::Write_Format("(a,f12.5,a)", " => The standard deviation of G(r) at r =", pattern.X[m],
                               " is below 1.0E-15: its weight 1/sigma^2 leaves the numbers"));
      return false;
    }
  }
  return true;
}

void Read_PDF_Pattern_PDFgui(PDF_Pattern_Type& pattern, float rmin, float rmax, bool& ok) {
  ok = false;
  const std::vector<std::string> lines = Read_Lines(pattern.Pdf_File, 132);
  const int L = static_cast<int>(lines.size());
  int k = 0;
  bool four = false;
  for (int l = 1; l <= L; ++l) {
    const std::string& line = lines[l - 1];
    if (line.find("start data") != std::string::npos) {
      k = l;
      // The search starts at the second character, so four columns are expected only if something
      // precedes the four '#': "##### start data" means four columns, "#### start data" at the
      // line's start means two.
      const std::size_t at = line.find("#### start data", 1);
      four = at != std::string::npos;
      break;
    }
  }
  int capacity = 0;
  int start = 0;  // index of the first line of data
  if (k == 0) {
    Screen("");
    Screen("    Warning: There is no end in the header!!!");
    Screen("    Will try to read 2 columns format from file beginning!!!");
    Screen("");
    capacity = L;
    start = 0;
  } else {
    capacity = four ? L - k - 6 : L - k - 4;
    // k counts lines from 1 while start is an index from 0, so the same number means the line
    // after the marker.
    start = k;
  }
  capacity = std::max(capacity, 0);
  std::vector<float> r(capacity), g(r.size()), sg(r.size());
  // c is the slot of the next point and f that of the first point in range, both from 1; read is
  // the last slot kept.
  int c = 1, f = 1, read = 0;
  for (int l = start; l < L; ++l) {
    const std::string& line = lines[l];
    // Such lines are skipped without taking a slot, so column labels after the marker do no harm.
    if (!line.empty() && line[0] == '#') continue;
    if (c > capacity) break;
    float x = 0, y = 0, dx = 0, dy = 0;
    // With four columns the sigma is the fourth; dx is read only to reach it.
    const int status = four ? sys::Read_List(line, x, y, dx, dy) : sys::Read_List(line, x, y);
    if (status != 0 || !Finite_Numbers({x, y, dy})) break;
    if (Slash_Cuts_Numbers(line, l + 1)) return;
    r[c - 1] = x;
    g[c - 1] = y;
    sg[c - 1] = dy;
    read = c;
    // Relies on r ascending: each point below rmin pushes f past itself. For r = 0.5, 1.0, 1.5 and
    // rmin = 1.0, f ends at 2 and two points are kept.
    if (x < rmin) f = c + 1;
    if (x > rmax) {
      read = c - 1;
      break;
    }
    ++c;
  }
  const int last = read;
  if (!four && capacity > 0) {
    // Missing deviations from the spread of the values read.
    float gmin = Huge, gmax = -Huge;
    for (int m = 0; m < capacity; ++m) {
      gmin = std::min(gmin, g[m]);
      gmax = std::max(gmax, g[m]);
    }
    // The base lies 1% of the spread below the minimum so that the lowest value still gets a
    // positive sigma. For values from -2 to 3 it is -2.05, and sigma runs from 0.0025 to 0.2525.
    const float base = gmin - 0.01f * (gmax - gmin);
    for (int m = 0; m < capacity; ++m) sg[m] = 0.05f * (g[m] - base);
  }
  const int npts = std::max(last - f + 1, 0);
  if (npts < 1) {
    Screen(" => No point of the G(r) file lies in the range of refinement");
    return;
  }
  Allocate_PDF_Pattern(pattern, &npts);
  for (int m = 0; m < npts; ++m) {
    pattern.X[m] = r[f - 1 + m];
    pattern.Y[m] = g[f - 1 + m];
    pattern.Sigma[m] = sg[f - 1 + m];
  }
  Extremes(pattern);
  if (!Set_Grid_From_Points(pattern) || !Check_Sigmas(pattern)) return;
  ok = true;
}

void Read_PDF_Pattern_XYSigma(PDF_Pattern_Type& pattern, bool& ok) {
  ok = false;
  const std::vector<std::string> lines = Read_Lines(pattern.Pdf_File, 132);
  const int L = static_cast<int>(lines.size());
  Screen(sys::Write_Format(
      "(a,i6)",
      " => Numer of lines read in the file '" + std::string(quellix::strings::Trim_Line(pattern.Pdf_File)) + "' :", L));
  int k = 0;
  for (int l = 1; l <= L; ++l) {
    const std::string& line = lines[l - 1];
    // An empty line also counts as the start of the data, so blank lines must not stand among the
    // header lines.
    if (line.empty() || (line[0] != '!' && line[0] != '#')) {
      k = l;
      break;
    }
  }
  if (k == 0 || L - k < 30) return;
  std::vector<float> x, y, s;
  float a = 0, b = 0, c = 0;
  // The first data line settles the number of columns for the whole file; in a three-column file a
  // later line with only two numbers ends the reading.
  const bool three = sys::Read_List(lines[k - 1], a, b, c) == 0 && Finite_Numbers({a, b, c});
  for (int l = k; l <= L; ++l) {
    const std::string& line = lines[l - 1];
    if (three) {
      if (sys::Read_List(line, a, b, c) != 0 || !Finite_Numbers({a, b, c})) break;
    } else {
      if (sys::Read_List(line, a, b) != 0 || !Finite_Numbers({a, b})) break;
      c = 0.0f;
    }
    if (Slash_Cuts_Numbers(line, l)) return;
    // Only the points of the keyword file's range are refined, as in the other formats: the
    // range was once passed over, and the updated file wrote the whole file's range for it.
    if (a < pattern.Rmin || a > pattern.Rmax) continue;
    x.push_back(a);
    y.push_back(b);
    s.push_back(c);
  }
  const int npts = static_cast<int>(x.size());
  if (npts < 1) {
    Screen(" => No point of the G(r) file lies in the range of refinement");
    return;
  }
  Allocate_PDF_Pattern(pattern, &npts);
  pattern.X = x;
  pattern.Y = y;
  pattern.Sigma = s;
  pattern.Ycalc.assign(x.size(), 0.0f);
  Extremes(pattern);
  if (!three) {
    // For values from -1 to 3 the base is -1.04, so sigma is 0.2 at the minimum and about 2.01 at
    // the maximum. If all values are equal, sigma is 0 and Check_Sigmas refuses the pattern.
    const float base = pattern.Ymin - 0.01f * (pattern.Ymax - pattern.Ymin);
    for (int m = 0; m < npts; ++m) pattern.Sigma[m] = std::sqrt(std::max(pattern.Y[m] - base, 0.0f));
  }
  if (!Set_Grid_From_Points(pattern) || !Check_Sigmas(pattern)) return;
  ok = true;
}

void Read_Column_Data_File(std::string_view file_name, quellix::Matrix<float>& table, int& rows, int& cols, bool& ok,
                           char separator, char comment) {
  ok = false;
  table = quellix::Matrix<float>();
  rows = cols = 0;
  const std::vector<std::string> lines = Read_Lines(file_name, 100);
  const std::string comments = std::string("_;!#") + (comment ? std::string(1, comment) : std::string());
  int n_lines = 0, n_comment = 0, n_blank = 0, header_blank = 0, later_blank = 0;
  bool only_header = true;
  for (const std::string& line : lines) {
    ++n_lines;
    if (n_lines > 10000)
      for (const char* t : {"", "  Warning: the file seems to have over 10000 lines !!!", ""}) Screen(t);
    std::string compact = line;
    // Blanks are removed from a copy so that the first character decides the kind of line even
    // when it is indented.
    Delete_Blanks(compact);
    if (compact.empty()) {
      ++n_blank;
      if (only_header) ++header_blank;
      else ++later_blank;
    } else if (comments.find(compact[0]) != std::string::npos || Is_Letter(compact[0])) {
      ++n_comment;
    } else {
      only_header = false;
    }
  }
  rows = n_lines - n_comment - header_blank - later_blank;
  if (header_blank + later_blank != n_blank)
    for (const char* t : {"", "  Warning: mismatch with the number of lines !!!", ""}) Screen(t);
  // Comment lines are counted wherever they stand, so this is the index of the first data row only
  // when all of them come before the data. Three comments and one blank line on top give 4.
  const int skip = n_comment + header_blank;
  if (rows <= 0 || skip >= static_cast<int>(lines.size())) {
    rows = 0;
    for (const char* t : {"", "  Warning: didn't read everything!!!", ""}) Screen(t);
    return;
  }
  auto fields = [&](std::string line) {
    // Runs of blanks must shrink first, or a blank separator would yield empty fields between
    // aligned columns.
    Compress_Blanks(line);
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < line.size()) {
      std::size_t e = line.find(separator, p);
      // The last field has no separator after it and ends with the line. An empty field between
      // two separators is kept, so later columns stay in place.
      if (e == std::string::npos) e = line.size();
      out.push_back(std::string(quellix::strings::Trim_Line(line.substr(p, e - p))));
      p = e + 1;
    }
    return out;
  };
  // The first data row fixes the width of the table: extra fields of later rows are ignored and
  // absent ones stay 0.
  cols = static_cast<int>(fields(lines[skip]).size());
  if (cols < 1) {
    rows = 0;
    return;
  }
  table = quellix::Matrix<float>(rows, cols, 0.0f);
  int stored = 0;
  for (int r = 0; r < rows && skip + r < static_cast<int>(lines.size()); ++r) {
    const std::vector<std::string> f = fields(lines[skip + r]);
    for (int c = 0; c < cols && c < static_cast<int>(f.size()); ++c) {
      float v = 0.0f;
      if (Slash_Cuts_Numbers(f[c], skip + r + 1)) return;
      // A field that cannot be read, or is not finite, leaves the 0 the table was made with.
      if (sys::Read_List(f[c], v) == 0 && std::isfinite(v)) table(r, c) = v;
    }
    ++stored;
  }
  if (stored == 0) {
    for (const char* t : {"", "  Warning: didn't read everything!!!", ""}) Screen(t);
    return;
  }
  Screen(" => Finished reading the file '" + std::string(file_name) + "'");
  ok = true;
}

bool Prepare_Ascii_Pattern(int p, int rows, int cols) {
  PDF_Pattern_Type& pattern = PDF_Patterns[p];
  // first and last count rows from 1, whereas Column_Data counts from 0. As in the PDFgui reader,
  // r must ascend for the cut to be right.
  int first = 1, last = rows;
  for (int i = 1; i <= rows; ++i) {
    const float r = Column_Data(i - 1, 0);
    if (r < pattern.Rmin) first = i + 1;
    if (r > pattern.Rmax) {
      last = i - 1;
      break;
    }
  }
  const int np = std::max(last - first + 1, 0);
  // The switch of PATT_NOACTIVE stays as the keyword file set it.
  if (np < 1) {
    Screen(" => No point of the G(r) file lies in the range of refinement");
    return false;
  }
  Allocate_PDF_Pattern(pattern, &np);
  for (int m = 0; m < np; ++m) {
    pattern.X[m] = Column_Data(first - 1 + m, 0);
    // A table with r alone gets G = 0 everywhere, hence an estimated sigma of 0, and Check_Sigmas
    // refuses it.
    pattern.Y[m] = cols > 1 ? Column_Data(first - 1 + m, 1) : 0.0f;
  }
  Extremes(pattern);
  for (int m = 0; m < np; ++m)
    pattern.Sigma[m] =
        cols > 2 ? Column_Data(first - 1 + m, 2)
                 : std::sqrt(std::max(pattern.Y[m] - pattern.Ymin + 0.01f * (pattern.Ymax - pattern.Ymin), 0.0f));
  return Set_Grid_From_Points(pattern) && Check_Sigmas(pattern);
}

void Read_Observed_Patterns() {
  for (int p = 1; p <= N_Patterns; ++p) {
    PDF_Pattern_Type& pattern = PDF_Patterns[p];
    // The case of the format name does not matter, and a name that matches neither format below
    // leads to the plain-column reader.
    const std::string format =
        quellix::strings::Make_Upper_Case(std::string(quellix::strings::Trim_Line(pattern.Pdf_Format)));
    bool ok = false;
    if (format == "PDFGUI") {
      Screen(" => Reading the data G(r) (PDF_GUI format) file ");
      Read_PDF_Pattern_PDFgui(pattern, pattern.Rmin, pattern.Rmax, ok);
    } else if (format == "XYSIGMA") {
      Screen(" => Reading the data G(r) (XYSIGMA) file ");
      Read_PDF_Pattern_XYSigma(pattern, ok);
    } else {
      Screen(" => Reading the data G(r) (ascii format) file ");
      int rows = 0, cols = 0;
      // Each plain-column pattern overwrites Column_Data, so its rows must be taken over before
      // the next pattern is read.
      Read_Column_Data_File(pattern.Pdf_File, Column_Data, rows, cols, ok);
      if (ok) ok = Prepare_Ascii_Pattern(p, rows, cols);
    }
    Screen(sys::Write_Format("(t2,a,2f8.3,a)", "=> Data is limited to range: ", pattern.Rmin, pattern.Rmax,
                             " for refinement"));
    if (!ok)
      Abort_Program("Error reading the PDF experimental data file: " +
                    std::string(quellix::strings::Trim_Line(pattern.Pdf_File)));
  }
}

void Make_Calc_Grid(std::string_view base_name) {
  PDF_Pattern_Type& pattern = PDF_Patterns[1];
  Pattern_Active[1] = true;
  // A range end below 1.01 is treated as not given, and likewise a step below 0.005 two lines on.
  if (pattern.Rmax < 1.01f) pattern.Rmax = 20.0f;
  pattern.Rmin = std::max(pattern.Rmin, 0.1f);
  if (pattern.Step < 0.005f) pattern.Step = 0.01f;
  // Rounded, not truncated, since the quotient may fall just short of a whole number; the 1 counts
  // the starting point. From 0.1 to 20 in steps of 0.01 there are 1991 points.
  const int np = static_cast<int>(std::lround((pattern.Rmax - pattern.Rmin) / pattern.Step)) + 1;
  Allocate_PDF_Pattern(pattern, &np);
  // Each r is computed from its index, so rounding errors do not build up as they would by
  // repeated addition.
  for (int m = 0; m < np; ++m) pattern.X[m] = pattern.Rmin + static_cast<float>(m) * pattern.Step;
  pattern.Pdf_File = std::string(base_name);
  PDF_Phases[1].Pairs_Out = true;
  PDF_Phases[1].Pairs_File = std::string(base_name) + "_pairs.lst";
  Run_State.have_data = false;
  // The other patterns have no grid in a calculation: they take no part in it.
  for (int p = 2; p <= N_Patterns; ++p) {
    Pattern_Active[p] = false;
    PDF_Patterns[p].Npts = 0;
  }
}

}  // namespace pelgrin
