// Read_Pattern_Data: opening, the dispatch on the data-format code, codes 0, 1 and 10, the
// point-limit check, the .rpa record and the common tail.
#include "data/pattern_data.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/finite_observations.h"
#include "data/profile_formats.h"
#include "data/resolution_file.h"
#include "math/splines.h"
#include "patterns/pattern_text.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/findfmt.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"
#include "strings/words_and_numbers.h"

namespace tarnvale {
namespace {

// Thrown by Stop_Data_Reading once the failure is listed and shown, caught by Read_Pattern_Data.
struct Data_Reading_Stopped {};

namespace qp = quellix::patterns;
namespace qs = quellix::system;
namespace qstr = quellix::strings;

std::string Line_Buffer;

// Fills x for a constant step.
void Constant_X(const Pattern_Columns& c, const PCR_Pattern_Type& p) {
  for (int i = 1; i <= p.NPTS; ++i) c.TXV(i) = p.Thmin + static_cast<float>(i - 1) * p.Step;
}

// The number of points of a range; the step must be positive.
int Range_Points(const PCR_Pattern_Type& p, double add) {
  if (!(p.Step > 0.0f)) Stop_Data_Reading(" Error on Intensity file, the step must be positive! ");
  return qp::Int_Part((p.Thmax - p.Thmin) / p.Step + add);
}

void Read_Code_0(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  std::string& line = Line_Buffer;
  std::string extension = qstr::Make_Lower_Case(Data_Ext(n));
  int titles = 0;
  for (;;) {
    if (qp::Read_Line(Data_Unit, line, 132) != 0) Stop_Data_Reading(" End of file *.DAT ");
    if (line.substr(0, 1) == "!" || line.substr(0, 1) == "#") continue;
    const std::string_view t(line);
    if (t.starts_with("BANK")) {
      float bank_points[2];
      float range[2];
      if (!qp::Read_Free_All(t.size() > 4 ? t.substr(4, 37) : "", bank_points) ||
          !qp::Read_Free_All(t.size() > 46 ? t.substr(46, 44) : "", range) ||
          bank_points[1] != std::trunc(bank_points[1]))
        Stop_Data_Reading(Intensity_File_Message);
      Pattern_Reader.Bank_Number = qp::Int_Part(bank_points[0]);
      p.NPTS = qp::Int_Part(bank_points[1]);
      p.Thmin = range[0];
      p.Step = range[1];
      p.Thmax = p.Thmin + static_cast<float>(p.NPTS - 1) * p.Step;
      break;
    }
    if (extension == ".mdi") {
      // The line read is the title; the range line follows.
      if (qp::Read_Line(Data_Unit, line, 132) != 0) Stop_Data_Reading(Intensity_File_Message);
      const std::string_view r(line);
      float first[2];
      float last = 0.0f;
      int count = 0;
      const std::string_view tail = r.size() > 32 ? r.substr(32) : std::string_view();
      float tail_values[2];
      if (!qp::Read_Free_All(r, first) || !qp::Read_Free_All(tail, tail_values) ||
          tail_values[1] != std::trunc(tail_values[1]))
        Stop_Data_Reading(Intensity_File_Message);
      last = tail_values[0];
      count = qp::Int_Part(tail_values[1]);
      p.Thmin = first[0];
      p.Step = first[1];
      p.Thmax = last;
      p.NPTS = count;
      break;
    }
    if (qp::Read_Free_Reals(t, p.Thmin, p.Step, p.Thmax)) {
      const std::size_t at = t.find("TSAMP");
      if (at != std::string_view::npos) {
        float ts = 0.0f;
        p.Tsamp = qp::Read_Free_Real(t.substr(at + 5), ts) ? ts : 0.0f;
      }
      p.NPTS = Range_Points(p, 1.5);
      break;
    }
    if (++titles >= 8) Stop_Data_Reading(Intensity_File_Message);
  }
  Check_Point_Limit(p.NPTS);
  const int npts = std::max(p.NPTS, 0);
  p.NPTS = npts;
  Pattern_Reader.Points_Announced = npts;
  int read = 0;
  const int status = npts > 0 ? qp::Read_Free_Reals_From_Unit(Data_Unit, c.Y_Span().first(npts), line, &read) : 0;
  if (status != 0) {
    Pattern_Reader.Points_Read = read;
    if (status > 0 && status != qs::IO_Record_Too_Long) {
      List_Line(" => The item after point " + std::to_string(read) + " is no number, on the line:");
      List_Line(" " + std::string(
                          qstr::Trim_Right(std::string_view(line).substr(0, std::min<std::size_t>(line.size(), 120)))));
    }
    Stop_Data_Reading(Intensity_File_Message);
  }
  // The count is its own variance, floored as for counters and counts: a zero (or negative)
  // count must not give an infinite or negative weight.
  for (int i = 1; i <= npts; ++i) c.VAR(i) = c.Y(i) <= 1.0e-5f ? 1.0f : c.Y(i);
  Constant_X(c, p);
  Write_Rpa_Record(n);
}

// True when a record of counters and counts keeps the layout of ten (I2,F6.0) pairs: nothing past
// column 80, each counter blank or digits, each count one number without blanks inside it. A
// free-format line of counts breaks it (its numbers straddle the 8-column fields).
bool Counts_Record_Layout(std::string_view line) {
  if (line.size() > 80 && line.substr(80).find_first_not_of(" \t\r") != std::string_view::npos) return false;
  for (std::size_t at = 0; at < std::min<std::size_t>(line.size(), 80); at += 8) {
    const std::string_view field = line.substr(at, 8);
    const std::string_view counter = field.substr(0, std::min<std::size_t>(2, field.size()));
    for (std::size_t k = counter.find_first_not_of(' '); k != std::string_view::npos && k < counter.size(); ++k)
      if (counter[k] < '0' || counter[k] > '9') return false;
    if (field.size() <= 2) continue;
    const std::string_view count = field.substr(2);
    const std::size_t first = count.find_first_not_of(' ');
    if (first == std::string_view::npos) continue;
    const std::size_t last = count.find_last_not_of(" \r");
    if (count.substr(first, last - first + 1).find(' ') != std::string_view::npos) return false;
  }
  return true;
}

void Read_Code_1(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  float range[3];
  if (qp::Read_Free_Reals_From_Unit(Data_Unit, range, Line_Buffer) != 0) Stop_Data_Reading(Intensity_File_Message);
  p.Thmin = range[0];
  p.Step = range[1];
  p.Thmax = range[2];
  p.NPTS = Range_Points(p, 1.5);
  // The limit holds before any point is stored.
  Check_Point_Limit(p.NPTS);
  Pattern_Reader.Points_Announced = p.NPTS;
  // Record by record, ten pairs each, so that a record out of layout is named.
  std::vector<qs::Format_Target> targets;
  targets.reserve(20);
  int record = 0;
  for (int i = 1; i <= p.NPTS; i += 10) {
    Pattern_Reader.Points_Read = i - 1;
    if (qp::Read_Line(Data_Unit, Line_Buffer, 512) != 0) Stop_Data_Reading(Intensity_File_Message);
    ++record;
    targets.clear();
    for (int j = i; j <= std::min(i + 9, p.NPTS); ++j) {
      targets.emplace_back(c.IWW(j));
      targets.emplace_back(c.Y(j));
    }
    if (!Counts_Record_Layout(Line_Buffer) || qs::Read_Format(Line_Buffer, "(10(i2,f6.0))", targets) != 0) {
      const std::string text(
          qstr::Trim_Right(std::string_view(Line_Buffer).substr(0, std::min<std::size_t>(Line_Buffer.size(), 80))));
      List_Line(
          qs::Write_Format("(a,i6,a)", " => Record", record, " of counters and counts is not ten (I2,F6.0) pairs:"));
      List_Line(" " + text);
      Write_Screen_Message(
          qs::Write_Format("(a,i6,a)", " => Record", record, " of counters and counts is not ten (I2,F6.0) pairs:"));
      Write_Screen_Message(" " + text);
      Stop_Data_Reading(qs::Write_Format("(a,i0,a)", " Error on Intensity file: record ", record,
                                         " of counters and counts is not ten (I2,F6.0) pairs "));
    }
    // A count is its own variance: NaN, an infinity or a count beyond single precision is refused.
    for (int j = i; j <= std::min(i + 9, p.NPTS); ++j) Check_Finite_Point("an intensity file", c.Y(j), c.Y(j));
  }
  for (int i = 1; i <= p.NPTS; ++i) {
    if (c.Y(i) <= 1.0e-5f) c.Y(i) = 1.0f;
    if (c.IWW(i) <= 0) c.IWW(i) = 1;
    c.VAR(i) = c.Y(i) / static_cast<float>(c.IWW(i));
  }
  Constant_X(c, p);
  Write_Rpa_Record(n);
}

// Code 10: free X, Y, sigma with its optional heading.
void Read_Code_10(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  const IRF_Type& irf = IRF[n];
  Pattern_Reader.fac_x = Pattern_Reader.fac_y = 1.0f;
  int inter = 0;
  float inter_step = 0.0f;
  p.Constant_Step = 0;
  int line_number = 1;
  std::string& line = Line_Buffer;
  if (qp::Read_Line(Data_Unit, line, 132) != 0) Stop_Data_Reading(" Error reading a profile DATA file: end of file");
  int k = 0;
  std::string buffer(132, ' ');
  auto findfmt_failure = [&]() {
    const std::string head = " Error reading the profile data file " + qs::Unit_File_Name(Data_Unit) + ":";
    Write_Screen_Message(head);
    List_Line(head);
    for (int m = 0; m < qstr::FindFMT_Messages.Count; ++m) {
      Write_Screen_Message(qstr::FindFMT_Messages.Lines[m]);
      List_Line(qstr::FindFMT_Messages.Lines[m]);
    }
    const std::string_view bank_line = qstr::Trim_Blanks(buffer);
    if (bank_line.starts_with("BANK")) {
      // A bank record of a GSAS file: a time-of-flight file is read with its own format code; a
      // constant-wavelength bank of the x-y-sigma layout (FXYE), by no code.
      qp::GSAS_Bank_Header bank;
      const bool fxye = qp::Read_GSAS_Bank_Line(bank_line, bank) && bank.dattyp == "FXYE";
      const std::string hint =
          fxye && p.Job >= 0
              ? std::string(Constant_Wavelength_FXYE_Message)
              : " => A BANK line is no X-Y-sigma point: a GSAS time-of-flight file (BANK records followed by"
                " TOF, Y, sigma) is read with the data format code Ins 14";
      Write_Screen_Message(hint);
      List_Line(hint);
    }
    Pattern_Reader.Points_Read = k;
    Stop_Data_Reading(" Program interrupted");
  };
  if (line.starts_with("XYDATA")) {
    List_Line(" => Heading of input data file X,Y,sigma");
    List_Line("");
    for (int k = 0; k < 5; ++k) {
      if (qp::Read_Line(Data_Unit, line, 132) != 0)
        Stop_Data_Reading(" Error reading a profile DATA file: end of file");
      List_Line(" -> " + line);
      ++line_number;
      if (line.starts_with("INTER")) {
        qs::Backspace_Unit(Data_Unit);
        qstr::Reset_FindFMT_State(line_number - 2);
        buffer.assign(132, ' ');
        std::string format(132, ' ');
        qstr::FindFMT(Data_Unit, buffer, "5ffif", format);
        std::string word(5, ' ');
        if (qstr::FindFMT_Error_Code != 0 ||
            qs::Read_Format(buffer, format, word, Pattern_Reader.fac_x, Pattern_Reader.fac_y, inter, inter_step) != 0)
          findfmt_failure();
        if (Pattern_Reader.fac_x <= 0.0f) Pattern_Reader.fac_x = 1.0f;
        if (Pattern_Reader.fac_y <= 0.0f) Pattern_Reader.fac_y = 1.0f;
        List_Line(qs::Write_Format("(a,f12.4)", " -> Input X-values multiplied internally by ", Pattern_Reader.fac_x));
        List_Line(qs::Write_Format("(a,f12.4)", " -> Input Y & Sigma-values multiplied internally by ",
                                   Pattern_Reader.fac_y));
      } else if (line.starts_with("TEMP")) {
        float t = 0.0f;
        if (qp::Read_Free_Real(std::string_view(line).substr(4, 76), t)) p.Tsamp = t;
        Pattern_Reader.Bank_Number = 1;
        p.Numor = 1;
        Write_Rpa_Record(n);
      }
    }
    // The first data line: two numbers, after any comment lines.
    for (;;) {
      if (qp::Read_Line(Data_Unit, line, 132) != 0)
        Stop_Data_Reading(" Error reading a profile DATA file: end of file");
      const std::string_view t = qstr::Trim_Blanks(line);
      float two[2];
      if (!t.empty() && t[0] != '!' && t[0] != '#' && qp::Read_Free_All(t, two)) break;
    }
    qs::Backspace_Unit(Data_Unit);
  } else if (float two[2]; qp::Read_Free_All(qstr::Trim_Blanks(line), two)) {
    // A first line of numbers is a point: the file has no heading at all, and its first six
    // lines are points, not comments.
    List_Line(" -> No heading in input data file X,Y,sigma: every line is a point");
    qs::Backspace_Unit(Data_Unit);
  } else {
    List_Line(" -> No recognizable heading in input data file X,Y,sigma");
    List_Line("    First 6 lines are considered as COMMENTS (except for TSAMP keyword)");
    List_Line(" -> COMMENT: " + line);
    for (int k = 2; k <= 6; ++k) {
      if (qp::Read_Line(Data_Unit, line, 132) != 0)
        Stop_Data_Reading(" Error reading a profile DATA file: end of file");
      const std::size_t at = line.find("TSAMP");
      if (at != std::string::npos) {
        float t = 0.0f;
        p.Tsamp = qp::Read_Free_Real(std::string_view(line).substr(at + 5), t) ? t : 0.0f;
      }
      List_Line(" -> COMMENT: " + line);
    }
  }
  if (inter == 1) {
    List_Line(qs::Write_Format("(a,f9.5)", " -> Internal interpolation for constant STEP =", inter_step));
    p.Constant_Step = 1;
  } else if (inter == 2) {
    List_Line(qs::Write_Format("(a,f9.5)", " -> XY-DATA are supplied with constant STEP =", inter_step));
    p.Constant_Step = 1;
  }

  double sum_var = 0.0;
  double sum_steps = 0.0;
  double cnorm = 0.0;
  // The decoder counts the lines of the data file from here, so that a fault names its line.
  qstr::Reset_FindFMT_State(qs::Unit_Line_Number(Data_Unit));
  // Points up to the end of the file: more than the run holds are refused, never cut.
  for (;;) {
    buffer.assign(132, ' ');
    float xys[3] = {};
    const int read_status = qstr::Read_FindFMT_Reals(Data_Unit, buffer, xys);
    // The end of the points is no error: the state must not reach the set-up, which takes any
    // code left by the line decoder for a failure of its own.
    if (qstr::FindFMT_Error_Code == -1) {
      qstr::FindFMT_Error_Code = 0;
      break;
    }
    if (qstr::FindFMT_Error_Code != 0 || read_status != 0) findfmt_failure();
    float x = xys[0], y = xys[1];
    const float s = xys[2];
    if ((irf.Tofmin_i > 1.0f && x < irf.Tofmin_i) || (irf.Tofmax_i > 1.0f && x > irf.Tofmax_i)) continue;
    if (std::fabs(x) < 1.0e-5f && y < 1.0e-5f && s < 1.0e-5f) continue;
    Check_Point_Limit(k + 1);
    ++k;
    x *= Pattern_Reader.fac_x;
    y *= Pattern_Reader.fac_y;
    float v = (s * Pattern_Reader.fac_y) * (s * Pattern_Reader.fac_y);
    sum_var += v;
    // A point keeps the variance of its own sigma whatever its intensity; one without a sigma
    // takes the variance of one unit of the file's intensity, scaled as its intensity is.
    if (v < 1.0e-5f) v = Pattern_Reader.fac_y * Pattern_Reader.fac_y;
    // A deviation whose square overflows single precision (1e30, say), or an intensity scaled
    // beyond it, would weigh the point by nothing and make the sum of the variances infinite.
    Check_Finite_Point("a profile DATA file", y, v);
    c.TXV(k) = x;
    c.Y(k) = y >= 1.0e-5f ? y : 1.0e-5f;
    c.VAR(k) = v;
    cnorm += c.VAR(k) / std::max(c.Y(k), 0.001f);
    if (k > 1) sum_steps += c.TXV(k) - c.TXV(k - 1);
  }
  if (k < 2) {
    Pattern_Reader.Points_Read = k;
    Stop_Data_Reading(" Error reading a profile DATA file: fewer than two points ");
  }
  p.NPTS = k;
  p.Thmin = c.TXV(1);
  p.Thmax = c.TXV(k);
  if (sum_var >= 1.0e-5) {
    p.Cnorm = static_cast<float>(cnorm / k);
  } else {
    for (int i = 1; i <= k; ++i) c.VAR(i) = c.Y(i);
    p.Cnorm = 1.0f;
  }
  if (inter == 0) {
    p.Step = static_cast<float>(sum_steps / (k - 1));
    return;
  }
  // Interpolation onto a constant step.
  if (!(inter_step > 0.0f))
    Stop_Data_Reading(" Error reading a profile DATA file: the interpolation step must be positive ");
  p.Step = inter_step;
  const int m = qp::Int_Part((c.TXV(k) - c.TXV(1)) / inter_step + 1.05);
  Check_Point_Limit(m);
  const std::span<float> x = c.TXV_Span().first(k);
  std::vector<float> xs(x.begin(), x.end());  // the abscissae read, before the grid replaces them
  for (std::span<float> column : {c.Y_Span(), c.VAR_Span()}) {
    const std::span<float> values = column.first(k);
    quellix::math::Setup_Spline(xs, values, k, 9.9e32f, 9.9e32f, c.BK_Span());
    for (int i = 1; i <= m; ++i) {
      float value = 0.0f;
      quellix::math::Interpolate_Spline(xs, values, c.BK_Span(), k, xs[0] + static_cast<float>(i - 1) * inter_step,
                                        value);
      c.YC(i) = std::max(value, 1.0f);
    }
    for (int i = 1; i <= m; ++i) {
      column[i - 1] = c.YC(i);
      c.YC(i) = 0.0f;
    }
    std::fill(c.BK_Span().begin(), c.BK_Span().end(), 0.0f);
  }
  p.NPTS = m;
  // The abscissae are those of the grid the values now stand on.
  for (int i = 1; i <= m; ++i) c.TXV(i) = p.Thmin + static_cast<float>(i - 1) * inter_step;
  p.Thmax = p.Thmin + static_cast<float>(m - 1) * p.Step;
  if (inter != 1 && inter != 2) p.Constant_Step = 1;  // the values stand on a constant step now
}

void Common_Tail(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  // A profile needs two points: one step, and the extra abscissa behind the last point.
  if (p.NPTS < 2) {
    Pattern_Reader.Points_Read = std::max(p.NPTS, 0);
    Stop_Data_Reading(" Error on Intensity file: fewer than two points were read! ");
  }
  if (PCR.NPATT < 2 || n >= PCR.NPATT) {
    qs::Close_Unit(Data_Unit);
    Pattern_Reader.Keep_Data_File_Open = false;
  } else if (Data_File(n + 1) + Data_Ext(n + 1) == Data_File(n) + Data_Ext(n)) {
    Pattern_Reader.Keep_Data_File_Open = true;
  } else {
    qs::Close_Unit(Data_Unit);
    Pattern_Reader.Keep_Data_File_Open = false;
  }
  if (p.Ste >= 2) {
    p.Step = static_cast<float>(p.Ste) * p.Step;
    p.NPTS = p.NPTS / p.Ste;
    p.Thmax = p.Thmin + static_cast<float>(p.NPTS - 1) * p.Step;
    for (int i = 2; i <= p.NPTS; ++i) {
      const int from = 1 + (i - 1) * p.Ste;
      c.Y(i) = c.Y(from);
      c.VAR(i) = c.VAR(from);
      c.IWW(i) = c.IWW(from);
      c.TXV(i) = c.TXV(from);
    }
  }
  // The largest intensity of this pattern's points (not of what lies behind them).
  float y_max = -std::numeric_limits<float>::max();
  for (int i = 1; i <= p.NPTS; ++i) y_max = std::max(y_max, c.Y(i));
  p.Ymax = y_max;
  std::fill(c.YC_Span().begin(), c.YC_Span().end(), 0.0f);
  if (p.NPTS >= 2 && p.NPTS < Run_Dimensions.MaxPOINT) c.TXV(p.NPTS + 1) = 2.0f * c.TXV(p.NPTS) - c.TXV(p.NPTS - 1);
}

}  // namespace

void List_Line(std::string_view text) { qs::Write_Record(Listing_Unit, text); }

void Warn_Short_GSAS_Bank(int bank, int points, int announced) {
  const std::string name = qs::Is_Unit_Connected(Data_Unit) ? qs::Unit_File_Name(Data_Unit) : std::string();
  const std::string line = qs::Write_Format("(a,i0,a,a,a,i0,a,i0,a)", " => WARNING: bank ", bank, " of ",
                                            std::string(qstr::Trim_Blanks(name)), " holds ", points,
                                            " points, its BANK line gives ", announced, ": the file may be cut short");
  Write_Screen_Message(line);
  List_Line(line);
}

namespace {

// The lines of a failure of a profile reader, named at `at` (0: where the unit stands), listed,
// shown on the stop box and then back to Read_Pattern_Data.
[[noreturn]] void Stop_Reading_At(std::string_view message, int at) {
  std::vector<std::string> lines{std::string(qstr::Trim_Right(message))};
  if (qs::Is_Unit_Connected(Data_Unit) && at > 0) {
    lines.push_back(Reading_Stopped_At(qs::Unit_File_Name(Data_Unit), at));
  } else if (qs::Is_Unit_Connected(Data_Unit)) {
    const std::string name = qs::Unit_File_Name(Data_Unit);
    const int line = qs::Unit_Line_Number(Data_Unit);
    // One more read tells an end of the file from a line that stopped the reader (the reading
    // ends here and the run with it, so the file's position no longer matters).
    std::string probe;
    const int next = qs::Read_Record(Data_Unit, probe);
    if (next == qs::IO_Record_Too_Long && line == qs::Unit_Line_Number(Data_Unit)) {
      lines.push_back(qs::Write_Format("(a,a,a,i0,a,i0,a)", " => Reading of ", name, " stopped at line ", line,
                                       ": it is longer than ", static_cast<int>(qs::Max_Record_Length),
                                       " characters (no text file?)"));
    } else if (next == qs::IO_End_Of_File && line == 0) {
      lines.push_back(" => The data file " + name + " is empty");
    } else if (next == qs::IO_End_Of_File) {
      lines.push_back(
          qs::Write_Format("(a,a,a,i0)", " => Reading of ", name, " stopped at its end, after line ", line));
    } else {
      lines.push_back(qs::Write_Format("(a,a,a,i0)", " => Reading of ", name, " stopped at line ", line));
    }
  }
  if (Pattern_Reader.Points_Announced >= 0 && Pattern_Reader.Points_Read >= 0) {
    lines.push_back(qs::Write_Format("(a,i0,a,i0)", " => Points announced by the header: ",
                                     Pattern_Reader.Points_Announced, ", points read: ", Pattern_Reader.Points_Read));
  } else if (Pattern_Reader.Points_Announced >= 0) {
    lines.push_back(
        qs::Write_Format("(a,i0)", " => Points announced by the header: ", Pattern_Reader.Points_Announced));
  }
  std::string text;
  for (const std::string& l : lines) {
    List_Line(l);
    if (!text.empty()) text += '\n';
    text += l;
  }
  Show_Stop_Warning(text, 0);
  throw Data_Reading_Stopped{};
}

}  // namespace

void Stop_Data_Reading(std::string_view message) { Stop_Reading_At(message, 0); }

void Stop_Data_Reading(std::string_view message, int line) { Stop_Reading_At(message, std::max(line, 1)); }

void Check_Finite_Point(std::string_view file, float y, float variance, int line) {
  if (Finite_Observation(y, variance)) return;
  Stop_Reading_At(Not_Finite_Observation_Message(file, "a point"), line > 0 ? line : qs::Unit_Line_Number(Data_Unit));
}

void Check_Number_Word(std::string_view file, std::string_view word) {
  if (qstr::Not_Finite_Number_Word(word))
    Stop_Reading_At(Not_Finite_Observation_Message(file, "a point"), qs::Unit_Line_Number(Data_Unit));
}

int Free_List_Line(int after, int index) {
  qs::Rewind_Unit(Data_Unit);
  std::string line;
  for (int k = 0; k < after; ++k)
    if (qs::Read_Record(Data_Unit, line) != 0) return after;
  std::vector<float> values(static_cast<std::size_t>(std::max(index, 1)));
  qp::Read_Free_Reals_From_Unit(Data_Unit, values, line);
  return qs::Unit_Line_Number(Data_Unit);
}

void Check_Point_Limit(int npts) {
  const int max_points = Run_Dimensions.MaxPOINT;
  if (npts <= max_points) return;
  // The counts in their own digits: a count of more than five digits is no row of stars.
  List_Line(qs::Write_Format("(a,i0,a)", " => Program can handle ", max_points, " points, "));
  List_Line(qs::Write_Format("(22x,i0,a)", npts, " points were input"));
  Write_Screen_Message(qs::Write_Format("(a,i0,a,i0,a)", " => Program can handle ", max_points, " points, ", npts,
                                        " points were input"));
  Stop_Data_Reading(" Too many points ");
}

void Write_Rpa_Record(int n) {
  if (PCR.Rpa <= 0) return;
  const PCR_Pattern_Type& p = PCR_Patterns[n];
  qs::Write_Record(Rpa_Unit,
                   qs::Write_Format("(a,i8,i4,f12.2)", "DATT ", p.Numor, Pattern_Reader.Bank_Number, p.Tsamp));
}

namespace {

// The reading proper of Read_Pattern_Data, left through Stop_Data_Reading on a failure.
void Read_Pattern_File(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  p.Constant_Step = 1;
  p.Cnorm = 1.0f;
  Pattern_Reader.Points_Announced = Pattern_Reader.Points_Read = -1;
  if (!Pattern_Reader.Keep_Data_File_Open) {
    qstr::Reset_FindFMT_State();
    Open_Run_File(run_file::Data, n);
    if (Run_Error) Stop_Data_Reading(Run_Error_Message);
  }
  List_Line("");
  List_Line(" => Reading Intensity data  =>>");
  List_Line("");
  // Every column starts clear, so that nothing of an earlier pattern or run is taken as data.
  const Pattern_Columns c{n};
  for (int i = 1; i <= Run_Dimensions.MaxPOINT; ++i) {
    c.IWW(i) = 1;
    c.Y(i) = 0.0f;
    c.VAR(i) = 0.0f;
    c.TXV(i) = 0.0f;
  }
  p.NPTS = 0;
  const int ins = p.Ins;
  if (ins == 0) Read_Code_0(n);
  else if (ins == 1) Read_Code_1(n);
  else if (ins == 2) Read_Code_2(n);
  else if (ins == 3) Read_Code_3(n);
  else if (std::abs(ins) == 4) ins == 4 ? Read_Code_4(n) : Read_Code_Minus_4(n);
  else if (ins == 5) Read_Code_5(n);
  else if (ins == 6) Read_Code_6(n);
  else if (ins == 7) Read_Code_7(n);
  else if (ins == 8) Read_Code_8(n);
  else if (ins == 9) {
    Read_UXD_Data(n);
    Constant_X(c, p);
  } else if (ins == 10) Read_Code_10(n);
  else if (std::abs(ins) == 11) Read_Code_11(n);
  else if (ins == 12) Read_GSAS_Data(n);
  else if (ins == 13) {
    List_Line("      Data from PANalytical formats");
    List_Line("      Extension:  " + Data_Ext(n));
    const std::string& e = Data_Ext(n);
    auto one_of = [&](std::initializer_list<const char*> forms) {
      for (const char* f : forms)
        if (e == f) return true;
      return false;
    };
    if (one_of({".csv", ".CSV", ".Csv", ".CSv"})) Read_Xcelerator_CSV_Data(n);
    else if (one_of({".udf", ".UDF", ".Udf", ".UDf"})) Read_UDF_Data(n);
    else if (one_of({".jcp", ".JCP", ".Jcp", ".JCp"})) Read_JCP_Data(n);
    else if (one_of({".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"})) Read_XRDML_Data(n);
    else Stop_Data_Reading(" Unknown extension of a PANalytical data file (csv, udf, jcp, xrdml): " + e);
  } else if (std::abs(ins) == 14) Read_TOF_Banks(n);
  else Stop_Data_Reading(" Invalid INSTR parameter ");
  Common_Tail(n);
}

}  // namespace

Read_Status Read_Pattern_Data(int n) {
  try {
    Read_Pattern_File(n);
  } catch (const Data_Reading_Stopped&) {
    return Read_Status::Stopped;
  }
  return Read_Status::Done;
}

}  // namespace tarnvale
