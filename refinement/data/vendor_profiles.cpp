// The vendor readers of the observed profile: UXD, GSAS, XRDML, UDF, Xcelerator csv and JCP.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/finite_observations.h"
#include "data/pattern_data.h"
#include "data/profile_formats.h"
#include "data/resolution_file.h"
#include "patterns/pattern_text.h"
#include "base/screen_messages.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

namespace qp = quellix::patterns;
namespace qs = quellix::system;

// Reads six vendor layouts into the columns of one pattern: intensities in Y, variances in VAR and
// abscissae in TXV, with range, step and count in its PCR_Patterns entry. A reader walks the
// header for the values it knows, then takes the points and sets NPTS to the number it keeps.
// Failures leave through Stop_Data_Reading, directly or by way of Interrupt. Line is a buffer
// shared by the UXD, UDF, csv and JCP readers, so a string_view into it must not be used after the
// next Read_Line.
std::string Line;

// Callers put no return or break after this, and some call it inside an endless loop, so control
// must not come back from Stop_Data_Reading.
void Interrupt(std::string_view message) {
  Write_Screen_Message(message);
  Stop_Data_Reading(" Program interrupted");
}

// The result is a 1-based column, equal to the length without trailing spaces, and 0 for a blank
// line. Only spaces are dropped: a trailing tab or carriage return still counts.
std::size_t Last_Non_Blank(std::string_view line) {
  const std::size_t at = line.find_last_not_of(' ');
  return at == std::string_view::npos ? 0 : at + 1;
}

// Columns from..last (1-based) of a line.
std::string_view Columns(std::string_view line, std::size_t from, std::size_t last) {
  // A short line is clamped instead of making substr throw: columns 4 to 9 of "ab,12" give "12",
  // and a start past the end gives an empty view. The view shares the storage of the line.
  if (from < 1 || from > line.size() || last < from) return {};
  return line.substr(from - 1, std::min(last, line.size()) - from + 1);
}

// Counting statistics put the variance equal to the count. A point at or below 1e-5 gets 1
// instead, because a zero variance would mean an infinite weight.
void Minimum_Variances(const Pattern_Columns& c, int npts) {
  for (int i = 1; i <= npts; ++i) c.VAR(i) = c.Y(i) <= 1.0e-5f ? 1.0f : c.Y(i);
}

}  // namespace

// ---- UXD

void Read_UXD_Data(int n) {
  // The header is read up to the keyword that opens the data, which also fixes their layout. The
  // loop further down splits the data lines itself, since a line may hold any number of values.
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  constexpr std::string_view Failure = " Error on Socabim UXD Intensity file, check your instr parameter! ";
  List_Line("");
  List_Line(" => Reading intensity in a UXD file, the heading of the file is written below:");
  List_Line("");
  enum class Data { Counts, Cps, Two_Theta_Counts, Two_Theta_Cps };
  Data kind = Data::Counts;
  float step_time = 0.0f;
  bool step_time_given = false;
  auto value = [&](std::string_view line, float& target) {
    const std::size_t eq = line.find('=');
    const std::string_view text = eq == std::string_view::npos ? line : line.substr(eq + 1);
    // A keyword without a value leaves the target as it was; text that is present but is not a
    // number stops the reading.
    if (quellix::strings::Trim_Blanks(text).empty()) return;
    if (!qp::Read_Free_Real(text, target)) Stop_Data_Reading(Failure);
  };
  for (;;) {
    if (qp::Read_Line(Data_Unit, Line, 132) != 0) Stop_Data_Reading(Failure);
    const std::string_view t(Line);
    const std::size_t at = t.find("TSAMP");
    // TSAMP is looked for anywhere in the line, so it need not open it, and the temperature is
    // what follows the word.
    if (at != std::string_view::npos && !qp::Read_Free_Real(t.substr(at + 5), p.Tsamp)) Stop_Data_Reading(Failure);
    List_Line("    " + std::string(t.substr(0, Last_Non_Blank(t))));
    // The data keywords have to be tested before the others: _2THETACOUNTS and _2THETACPS also
    // begin with _2THETA, and would otherwise be taken for a start angle and the data never found.
    if (t.starts_with("_COUNTS")) kind = Data::Counts;
    else if (t.starts_with("_CPS")) kind = Data::Cps;
    else if (t.starts_with("_2THETACOUNTS")) kind = Data::Two_Theta_Counts;
    else if (t.starts_with("_2THETACPS")) kind = Data::Two_Theta_Cps;
    else {
      if (t.starts_with("_2THETA") || t.starts_with("_START")) value(t, p.Thmin);
      else if (t.starts_with("_STEPSIZE")) value(t, p.Step);
      else if (t.starts_with("_STEPTIME")) {
        value(t, step_time);
        step_time_given = true;
      } else if (t.starts_with("_STEPCOUNT")) {
        // Starting from the present NPTS keeps it when the keyword has no value. The announced
        // count serves the early limit check; the number of values actually read replaces it at
        // the end.
        float count = static_cast<float>(p.NPTS);
        value(t, count);
        p.NPTS = qp::Int_Part(count);
        Check_Point_Limit(p.NPTS);
      }
      continue;
    }
    break;
  }
  // When the data keyword is written with an equals sign, one more line is passed over before the
  // data.
  if (qp::Contains(Line, "=") && qp::Read_Line(Data_Unit, Line, 132) != 0) Stop_Data_Reading(Failure);
  // The layout of the data lines from the first one.
  if (qp::Read_Line(Data_Unit, Line, 132) != 0) Stop_Data_Reading(Failure);
  const char separator = qp::Data_Separator(Line);
  // The line was read just to find its separator; stepping back lets the loop below read it again
  // as the first data line.
  qs::Backspace_Unit(Data_Unit);
  const bool with_x = kind == Data::Two_Theta_Counts || kind == Data::Two_Theta_Cps;
  // Counts per second become counts as they are read, so that a count that the step time takes
  // beyond single precision is refused at its line.
  if (kind == Data::Two_Theta_Cps && !step_time_given) {
    Write_Screen_Message(" => Warning: counts per second without _STEPTIME in the UXD file: a step time of 1 is taken");
    step_time = 1.0f;
  }
  const float count_factor = kind == Data::Two_Theta_Cps ? step_time : 1.0f;
  const int max_points = Run_Dimensions.MaxPOINT;
  int m = 0;
  bool over = false;
  while (!over && qp::Read_Line(Data_Unit, Line, 132) == 0) {
    const std::string_view t(Line);
    if (quellix::strings::Trim_Blanks(t).empty()) continue;  // a blank line holds no point
    std::size_t pos = 0;
    bool first = true;
    for (;;) {
      std::string_view field;
      // A run of blanks counts as one separator, whereas with any other separator each occurrence
      // ends a field.
      if (separator == ' ') {
        while (pos < t.size() && t[pos] == ' ') ++pos;
        if (pos >= t.size()) break;
        const std::size_t end = std::min(t.find(' ', pos), t.size());
        field = t.substr(pos, end - pos);
        pos = end;
      } else {
        if (pos > t.size()) break;
        const std::size_t end = std::min(t.find(separator, pos), t.size());
        field = t.substr(pos, end - pos);
        pos = end + 1;
        // A separator at the end of the line leaves an empty last field that is no value: "12,15,"
        // holds two values, not three.
        if (end == t.size() && quellix::strings::Trim_Blanks(field).empty()) break;
      }
      float v = 0.0f;
      if (!qp::Read_Free_Real(quellix::strings::Trim_Blanks(field), v)) {
        // A line that is no data (a second range's header) ends the data; a number single
        // precision cannot hold (nan, inf, 1e39) is refused.
        Check_Number_Word("a UXD file", quellix::strings::Trim_Blanks(field));
        // Values already taken from this line stay stored; the flag ends the outer loop as well as
        // this one.
        over = true;
        break;
      }
      if (with_x && first) {
        first = false;
        // The abscissa belongs to the next point to be stored. With the columns full it is not
        // written, and an intensity after it is then refused by Check_Point_Limit.
        if (m < max_points) c.TXV(m + 1) = v;
        continue;
      }
      first = false;
      Check_Point_Limit(m + 1);
      c.Y(++m) = v * count_factor;
      Check_Finite_Point("a UXD file", c.Y(m), c.Y(m));
    }
  }
  p.NPTS = m;
  // The range has one step fewer than it has points: three points from 10 with a step of 0.02 end
  // at 10.04.
  p.Thmax = p.Thmin + static_cast<float>(m - 1) * p.Step;
  for (int i = 1; i <= m; ++i) c.VAR(i) = c.Y(i);
  for (float& v : c.VAR_Span())
    if (v <= 1.0e-5f) v = 1.0f;
}

// ---- GSAS

// A time-of-flight bank of GSAS's x-y-sigma layout is read by the multi-bank code.
constexpr std::string_view FXYE_Time_Of_Flight_Message =
    " => GSAS bank in the FXYE layout (TOF, y, sigma a line): read it with the data format code Ins 14";

// Takes one bank a call. The BANK line steers what follows: DATTYP picks the record format, BINTYP
// the treatment of the abscissae, and the sign of Job tells times of flight (negative) from
// angles. When the file is kept open between calls, it must stand before the next BANK line, which
// is why the record loop steps back over a line it cannot use.
void Read_GSAS_Data(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  const IRF_Type& irf = IRF[n];
  static qp::GSAS_Bank_Header header;  // BINTYP and COEFFS of one file carry on from bank to bank
  std::string line;
  bool found = false;
  if (!Pattern_Reader.Keep_Data_File_Open) {
    // A new file must not inherit the binning and coefficients that the static header kept from
    // the previous one.
    header = qp::GSAS_Bank_Header{};
    List_Line("");
    List_Line(" => Heading of GSAS file:");
    for (int k = 0; k < 7; ++k) {
      if (qp::Read_Line(Data_Unit, line, 80) != 0) break;
      List_Line("    " + line);
      if (line.starts_with("BANK")) {
        found = true;
        break;
      }
    }
  } else {
    // The file stays where the previous bank ended: its next bank line comes next.
    while (qp::Read_Line(Data_Unit, line, 80) == 0)
      if (line.starts_with("BANK")) {
        found = true;
        break;
      }
  }
  if (!found) {
    // A long head (GSAS-II's) puts the BANK line of an x-y-sigma bank beyond the first seven
    // lines: such a bank is named as what it is.
    while (qp::Read_Line(Data_Unit, line, 80) == 0 && !line.starts_with("BANK")) continue;
    qp::GSAS_Bank_Header later;
    if (line.starts_with("BANK") && qp::Read_GSAS_Bank_Line(line, later) && later.dattyp == "FXYE")
      Stop_Data_Reading(p.Job < 0 ? FXYE_Time_Of_Flight_Message : Constant_Wavelength_FXYE_Message);
    Stop_Data_Reading(" => Error in the input GSAS-file: BANK not found!");
  }
  // Constant-wavelength banks give start and step in hundredths of a degree, so 1000 and 5 become
  // 10.00 and 0.05; time-of-flight values are not scaled.
  const float divisor = p.Job < 0 ? 1.0f : 100.0f;
  if (!qp::Read_GSAS_Bank_Line(line, header) || header.items < 3)
    Stop_Data_Reading(" => Error in the input GSAS-file: unreadable items of the BANK line!");
  List_Line(qs::Write_Format("(a,i2)", " => Number of items read in BANK line: ", header.items));
  List_Line(qs::Write_Format("(a,3i5)", " -> IBANK,NCHAN,NREC: ", header.ibank, header.nchan, header.nrec));
  List_Line(" -> BINTYP          : " + header.bintyp);
  List_Line(qs::Write_Format("(a,4f14.3)", " -> COEFFS          : ", header.coeffs[0], header.coeffs[1],
                             header.coeffs[2], header.coeffs[3]));
  List_Line(" -> DATTYP          : " + header.dattyp);
  const int nchan = header.nchan;
  // This has to come before any record is read, because the format targets below write straight
  // into the columns.
  Check_Point_Limit(nchan);
  if (nchan < 2) Stop_Data_Reading(" => Error in the input GSAS-file: fewer than two channels in the BANK line!");
  const bool std_data = header.dattyp == "STD";
  const bool esd_data = header.dattyp == "ESD";
  const bool alt_data = header.dattyp == "ALT";
  if (header.dattyp == "FXYE")
    Stop_Data_Reading(p.Job < 0 ? FXYE_Time_Of_Flight_Message : Constant_Wavelength_FXYE_Message);
  if (!std_data && !esd_data && !alt_data)
    Stop_Data_Reading(" => Unknown DATTYP in the GSAS BANK line: " + header.dattyp);
  if (std_data && header.bintyp != "CONST") Stop_Data_Reading(" => Only BINTYP=CONST is allowed for standard data");
  if (esd_data && header.bintyp != "CONST") Stop_Data_Reading(" => Only BINTYP=CONST is allowed for ESD data");
  if (alt_data && header.bintyp != "RALF" && header.bintyp != "CONST")
    Stop_Data_Reading(" => Only BINTYP=RALF or CONST is allowed for ALT data");

  // Records one at a time, so that a short bank gives the points it holds.
  const bool tof_std = std_data && p.Job < 0;
  // A record is 80 columns wide: four triplets of 20, five pairs of 16 or ten fields of 8. The
  // format, the width used further down and line_of rest on the same layout, so they have to
  // change together.
  const int per_record = alt_data ? 4 : esd_data ? 5 : 10;
  std::string_view format = alt_data ? "(4(f8.0,f7.4,f5.4))" : (std_data && !tof_std) ? "(10(i2,f6.0))" : "(10f8.0)";
  if (alt_data && header.bintyp == "RALF") {
    List_Line(" => Input Data for format RALF are internally modified");
    List_Line(" => The format of the triplets TOF,Y,Sigma is read as");
    List_Line("                FMT = 4(F8.0,F7.4,F5.4)");
    List_Line("    The input TOF is divided by 32 and then ");
    List_Line("    Intensities and Standard deviations are trasformed as:");
    List_Line("          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))");
    List_Line("          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))");
  }
  int read = 0;
  // Each record of the bank holds per_record points, one record a line: a point refused is named
  // at its line.
  const int first_line = qs::Unit_Line_Number(Data_Unit) + 1;
  // With ten points a record, point 10 lies on first_line and point 11 on the line after it.
  const auto line_of = [&](int i) { return first_line + (i - 1) / per_record; };
  constexpr std::string_view File_Kind = "a GSAS file";
  std::vector<qs::Format_Target> targets;
  while (read < nchan) {
    if (qp::Read_Line(Data_Unit, line, 80) != 0) break;
    if (line.starts_with("BANK")) {
      // The next call begins by looking for this line, so it has to be left unread.
      qs::Backspace_Unit(Data_Unit);
      break;
    }
    // A short record holds only the fields its length reaches (the last record of a bank).
    const std::size_t length = line.find_last_not_of(' ') == std::string::npos ? 0 : line.find_last_not_of(' ') + 1;
    const std::size_t width = alt_data ? 20 : esd_data ? 16 : 8;
    // The division rounds up, so a field cut short by missing trailing blanks still counts: 50
    // characters of ALT data at 20 a triplet give 3 points.
    const int present = static_cast<int>((length + width - 1) / width);
    const int take = std::min({per_record, nchan - read, present});
    // A blank line has no field present and ends the bank, just as an unreadable record does.
    if (take <= 0) {
      qs::Backspace_Unit(Data_Unit);
      break;
    }
    targets.clear();
    for (int j = 1; j <= take; ++j) {
      const int i = read + j;
      if (alt_data) {
        targets.emplace_back(c.TXV(i));
        targets.emplace_back(c.Y(i));
        // VAR holds the standard deviation as read, for ESD data too, until the loops after the
        // reading square it.
        targets.emplace_back(c.VAR(i));
      } else if (esd_data) {
        targets.emplace_back(c.Y(i));
        targets.emplace_back(c.VAR(i));
      } else if (tof_std) {
        targets.emplace_back(c.Y(i));
      } else {
        targets.emplace_back(c.IWW(i));
        targets.emplace_back(c.Y(i));
      }
    }
    // An unreadable record ends the bank without advancing read, so whatever it may have put in
    // the columns is not counted as points.
    if (qs::Read_Format(line, format, std::span<const qs::Format_Target>(targets)) != 0) {
      qs::Backspace_Unit(Data_Unit);
      break;
    }
    read += take;
  }
  // The points actually read.
  p.NPTS = read;
  if (read < 2) Stop_Data_Reading(" => Error in the input GSAS-file: fewer than two points in the bank!");
  if (read < nchan) Warn_Short_GSAS_Bank(header.ibank, read, nchan);
  if (std_data || esd_data) {
    p.Constant_Step = 1;
    p.Thmin = header.coeffs[0] / divisor;
    p.Step = header.coeffs[1] / divisor;
    p.Thmax = p.Thmin + static_cast<float>(read - 1) * p.Step;
  }
  double sum = 0.0;
  if (std_data) {
    for (int i = 1; i <= read; ++i) {
      if (tof_std) c.IWW(i) = 1;
      if (c.Y(i) <= 1.0e-5f) c.Y(i) = 1.0f;
      if (c.IWW(i) <= 0) c.IWW(i) = 1;
      // A count of 400 with IWW = 4 gets the variance 100. The lines above have replaced zero or
      // negative values of both, so the quotient is positive and the division defined.
      c.VAR(i) = c.Y(i) / static_cast<float>(c.IWW(i));
      Check_Finite_Point(File_Kind, c.Y(i), c.VAR(i), line_of(i));
      c.TXV(i) = p.Thmin + static_cast<float>(i - 1) * p.Step;
    }
    p.Cnorm = 1.0f;
    return;
  }
  if (esd_data) {
    for (int i = 1; i <= read; ++i) {
      c.VAR(i) *= c.VAR(i);
      Check_Finite_Point(File_Kind, c.Y(i), c.VAR(i), line_of(i));
      if (c.VAR(i) < 1.0e-5f) c.VAR(i) = 1.0f;  // no zero variance: an infinite weight
      // Cnorm becomes the mean ratio of variance to intensity. The floor of 0.001 keeps a zero
      // intensity from dividing by zero and a negative one from turning its ratio negative.
      sum += c.VAR(i) / std::max(c.Y(i), 0.001f);
      c.TXV(i) = p.Thmin + static_cast<float>(i - 1) * p.Step;
    }
    p.Cnorm = static_cast<float>(sum / read);
  } else {
    for (int i = 1; i <= read; ++i) c.TXV(i) /= 32.0f;
    if (header.bintyp == "RALF") {
      p.Constant_Step = 0;
      // A bin's width is the distance to the next abscissa, so the last point has none: it is not
      // converted here and is dropped from NPTS below.
      for (int i = 1; i < read; ++i) {
        const float dt = c.TXV(i + 1) - c.TXV(i);
        if (!(dt > 0.0f)) Stop_Data_Reading(" => Error in the input GSAS-file: a RALF bin without positive width!");
        // For a bin 8 wide, unit is 125: an intensity of 2 becomes 250, and a sigma of 0.1 becomes
        // 12.5, which is stored as the variance 156.25.
        const float unit = 1000.0f / dt;
        c.Y(i) = unit * c.Y(i);
        const float s = unit * c.VAR(i);
        // A point without a sigma: the variance of one unit of the file's intensity, scaled as
        // its intensity is.
        c.VAR(i) = s * s < 1.0e-5f ? unit * unit : s * s;
        Check_Finite_Point(File_Kind, c.Y(i), c.VAR(i), line_of(i));
        sum += c.VAR(i) / std::max(c.Y(i), 0.001f);
      }
      p.Cnorm = static_cast<float>(sum / read);
      p.NPTS = read - 1;
      p.Thmax = c.TXV(p.NPTS);
      p.Thmin = header.coeffs[0] / 32.0f;
      p.Step = header.coeffs[1] / 32.0f;
    } else {
      p.Constant_Step = 1;
      for (int i = 1; i <= read; ++i) {
        c.VAR(i) *= c.VAR(i);
        Check_Finite_Point(File_Kind, c.Y(i), c.VAR(i), line_of(i));
        if (c.VAR(i) < 1.0e-5f) c.VAR(i) = 1.0f;
        sum += c.VAR(i) / std::max(c.Y(i), 0.001f);
      }
      p.Cnorm = static_cast<float>(sum / read);
      // The range and step of the abscissae read (divided by 32 like them), so that they agree.
      p.Thmin = c.TXV(1);
      p.Thmax = c.TXV(read);
      p.Step = (p.Thmax - p.Thmin) / static_cast<float>(read - 1);
    }
  }
  if (irf.Tofmin_i > 1.0f && irf.Tofmax_i > 1.0f) {
    int kept = 0;
    // Points inside the window move to the front of the same columns; kept never passes i, so no
    // point is overwritten before it is read. Stopping at the first abscissa above the window
    // relies on increasing abscissae.
    for (int i = 1; i <= p.NPTS; ++i) {
      if (c.TXV(i) < irf.Tofmin_i) continue;
      if (c.TXV(i) > irf.Tofmax_i) break;
      ++kept;
      c.Y(kept) = c.Y(i);
      c.TXV(kept) = c.TXV(i);
      c.VAR(kept) = c.VAR(i);
    }
    p.NPTS = kept;
    if (kept < 2)
      Stop_Data_Reading(" => Error in the input GSAS-file: fewer than two points in the time-of-flight window!");
    p.Thmin = c.TXV(1);
    p.Thmax = c.TXV(kept);
  }
}

// ---- XRDML

void Read_XRDML_Data(int n) {
  // The search runs forward through the file, so the 2theta positions, their start, their end and
  // then the counts must come in this order. Several scans are added point by point into one
  // pattern.
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  constexpr std::string_view Prefix = " Error reading a profile XRDML-DATA file: ";
  std::string line;
  // The number of scans is needed ahead, because the loop that collects the count lists stops
  // after that many and treats an earlier end of the file as an error.
  const int scans = qp::Count_XRDML_Scans(Data_Unit, line);
  // Whole lines: a counts list of any length stays on its line with its closing tag.
  auto next = [&]() { return quellix::system::Read_Record(Data_Unit, line) == 0; };
  auto fail = [&](std::string_view what) { Interrupt(std::string(Prefix) + std::string(what)); };
  do {
    if (!next()) fail("end of file while trying to read Wavelength");
  } while (!qp::Contains(line, "<positions axis=\"2Theta\" unit=\"deg\">"));
  do {
    if (!next()) fail("<startPosition> string not found!");
  } while (!qp::Contains(line, "<startPosition>"));
  if (!qp::Read_Free_Real(qp::Tag_Value(line, "<startPosition>", "</startPosition>"), p.Thmin))
    fail("unreadable <startPosition>");
  do {
    if (!next()) fail("<endPosition> string not found!");
  } while (!qp::Contains(line, "<endPosition>"));
  if (!qp::Read_Free_Real(qp::Tag_Value(line, "<endPosition>", "</endPosition>"), p.Thmax))
    fail("unreadable <endPosition>");
  std::vector<std::string> texts;
  std::vector<int> lines;  // the line of each scan's counts
  if (scans < 1) fail("<intensities unit=\"counts\"> string not found!");
  while (static_cast<int>(texts.size()) < scans) {
    if (!next()) fail("<intensities unit=\"counts\"> string not found!");
    if (!qp::Contains(line, qp::XRDML_Counts_Tag)) continue;
    texts.emplace_back(quellix::strings::Trim_Blanks(qp::Tag_Value(line, qp::XRDML_Counts_Tag, qp::XRDML_Counts_End)));
    // The texts are decoded later, when the unit has moved on, so the line is kept here for
    // reporting a bad count.
    lines.push_back(qs::Unit_Line_Number(Data_Unit));
  }
  const int npts = quellix::strings::Count_Line_Items(texts[0]);
  Check_Point_Limit(npts);
  if (npts < 2) fail("error reading the intensities");
  p.NPTS = npts;
  // The first scan's list fixes the number of points and with it the step: 3501 counts from 10 to
  // 80 give 70 / 3500 = 0.02.
  p.Step = (p.Thmax - p.Thmin) / static_cast<float>(npts - 1);
  const std::span<float> y = c.Y_Span().first(npts);
  // The scans are added to what the column holds, so values left from an earlier use have to be
  // cleared first.
  std::fill(y.begin(), y.end(), 0.0f);
  std::vector<float> work(npts, 0.0f);
  constexpr std::string_view File_Kind = "an XRDML file";
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (!qp::Add_Scan_Counts(texts[k], y, work)) {
      // A count single precision cannot hold (nan, inf, 1e39) is refused at its line.
      for (const std::string_view word : quellix::strings::Split_Words_At(texts[k], " \t\r"))
        if (quellix::strings::Not_Finite_Number_Word(word))
          Stop_Data_Reading(Not_Finite_Observation_Message(File_Kind, "a point"), lines[k]);
      fail("error reading the intensities");
    }
    // A sum of scans beyond single precision likewise.
    for (const float v : y) Check_Finite_Point(File_Kind, v, v, lines[k]);
  }
  // This comes after the scans are added, so that the variance is that of the total: scans of 50
  // and 70 counts give 120 for both.
  Minimum_Variances(c, npts);
  for (int i = 1; i <= npts; ++i) c.TXV(i) = p.Thmin + static_cast<float>(i - 1) * p.Step;
}

// ---- UDF

void Read_UDF_Data(int n) {
  // DataAngleRange has to come before ScanStepSize, which works out the number of points from it.
  // The points follow RawScan in records of eight, and a file that ends early keeps the records
  // already read.
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  p.Constant_Step = 1;
  List_Line("");
  List_Line(" => Reading a profile DATA file in format: PANalytical-UDF");
  bool have_points = false;
  for (;;) {
    if (qp::Read_Line(Data_Unit, Line, 132) != 0) Interrupt(" Error reading a profile UDF-DATA file: end of file!");
    const std::string_view t(Line);
    const std::size_t last = Last_Non_Blank(t);
    // Leaves out the two characters that close a header line: in "ScanStepSize,0.02,/" last is 19
    // and end is 17, so columns 14 to 17 hold 0.02.
    const std::size_t end = last >= 2 ? last - 2 : 0;
    float v = 0.0f;
    if (t.starts_with("SampleIdent,")) {
      List_Line(" -> Sample Identification: " + std::string(quellix::strings::Trim_Blanks(Columns(t, 13, 132))));
    } else if (t.starts_with("LabdaAlpha1,")) {
      if (qp::Read_Free_Real(Columns(t, 23, end), v))
        List_Line(qs::Write_Format("(a,f10.5)", " -> K-Alpha1 wavelength: ", v));
    } else if (t.starts_with("LabdaAlpha2,")) {
      if (qp::Read_Free_Real(Columns(t, 23, end), v))
        List_Line(qs::Write_Format("(a,f10.5)", " -> K-Alpha2 wavelength: ", v));
    } else if (t.starts_with("RatioAlpha21,")) {
      if (qp::Read_Free_Real(Columns(t, 14, end), v))
        List_Line(qs::Write_Format("(a,f10.5)", " -> Ratio K-Alpha2/K-Alpha1: ", v));
    } else if (t.starts_with("DataAngleRange,")) {
      const std::string_view range = Columns(t, 16, end);
      const std::size_t comma = range.find(',');
      if (comma != std::string_view::npos) {
        qp::Read_Free_Real(range.substr(0, comma), p.Thmin);
        qp::Read_Free_Real(range.substr(comma + 1), p.Thmax);
      } else {
        // Without a comma the single value is taken as the upper limit, and Thmin keeps what it
        // had.
        qp::Read_Free_Real(range, p.Thmax);
      }
      List_Line(qs::Write_Format("(a,2f10.5)", " -> Data angle range: ", p.Thmin, p.Thmax));
    } else if (t.starts_with("ScanStepSize,")) {
      qp::Read_Free_Real(Columns(t, 14, end), p.Step);
      if (!(p.Step > 0.0f)) Interrupt(" Error reading a profile UDF-DATA file: the step must be positive!");
      // The count is the number of steps plus one, with 0.2 to spare against rounding before the
      // fraction is cut: 70 / 0.02 + 1.2 = 3501.2 gives 3501, and a quotient of 3499.9999 still
      // does.
      p.NPTS = qp::Int_Part((p.Thmax - p.Thmin) / p.Step + 1.2);
      have_points = true;
      List_Line(qs::Write_Format("(a,f10.6)", " -> Scan step size: ", p.Step));
      List_Line(qs::Write_Format("(a,i5)", " -> No. of points: ", p.NPTS));
    } else if (t.starts_with("RawScan")) {
      break;
    }
  }
  if (!have_points) Interrupt(" Error reading a profile UDF-DATA file: RawScan before ScanStepSize!");
  Check_Point_Limit(p.NPTS);
  const int npts = p.NPTS;
  int read = 0;
  std::vector<qs::Format_Target> targets;
  while (read < npts) {
    const int take = std::min(8, npts - read);
    if (qp::Read_Line(Data_Unit, Line, 132) != 0) break;
    targets.clear();
    for (int j = 1; j <= take; ++j) targets.emplace_back(c.Y(read + j));
    // A full record ends with its eighth number and no separator column behind it. A shorter last
    // record uses the repeating form, which stops when the targets run out.
    const std::string_view format = take == 8 ? "(7(f8.0,1x),f8.0)" : "(8(f8.0,1x))";
    // A line that does not read ends the points: what follows it is not taken as data.
    if (qs::Read_Format(Line, format, std::span<const qs::Format_Target>(targets)) != 0) break;
    for (int j = 1; j <= take; ++j) Check_Finite_Point("a UDF file", c.Y(read + j), c.Y(read + j));
    read += take;
  }
  p.NPTS = read;
  Minimum_Variances(c, read);
  for (int i = 1; i <= read; ++i) c.TXV(i) = p.Thmin + static_cast<float>(i - 1) * p.Step;
}

// ---- Xcelerator csv

void Read_Xcelerator_CSV_Data(int n) {
  // Both coordinates come from the point lines, so Constant_Step is 0 and the angle range and step
  // of the header do not place any point.
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  p.Constant_Step = 0;
  List_Line("");
  List_Line(" => Reading a profile DATA file in format: Philips_Xcelerator (csv)");
  for (;;) {
    if (qp::Read_Line(Data_Unit, Line, 132) != 0) Interrupt(" Error reading a profile CSV-DATA file: end of file!");
    const std::string_view t(Line);
    const std::size_t last = Last_Non_Blank(t);
    float v = 0.0f;
    if (t.starts_with("Title 1")) {
      List_Line(" -> Title of data file: " + std::string(quellix::strings::Trim_Blanks(Columns(t, 8, 132))));
    } else if (t.starts_with("K-Alpha1 wavelength")) {
      if (qp::Read_Free_Real(Columns(t, 21, last), v))
        List_Line(qs::Write_Format("(a,f10.5)", " -> K-Alpha1 wavelength: ", v));
    } else if (t.starts_with("K-Alpha2 wavelength")) {
      if (qp::Read_Free_Real(Columns(t, 21, last), v))
        List_Line(qs::Write_Format("(a,f10.5)", " -> K-Alpha2 wavelength: ", v));
    } else if (t.starts_with("Ratio K-Alpha2/K-Alpha1")) {
      if (qp::Read_Free_Real(Columns(t, 25, last), v))
        List_Line(qs::Write_Format("(a,f10.5)", " -> Ratio K-Alpha2/K-Alpha1: ", v));
    } else if (t.starts_with("Data angle range")) {
      if (!qp::Read_Free_Reals(Columns(t, 18, last), p.Thmin, p.Thmax))
        Interrupt(" Error reading a profile CSV-DATA file: unreadable angle range!");
      List_Line(qs::Write_Format("(a,2f10.5)", " -> Data angle range: ", p.Thmin, p.Thmax));
    } else if (t.starts_with("Scan step size")) {
      if (qp::Read_Free_Real(Columns(t, 16, last), p.Step))
        List_Line(qs::Write_Format("(a,f10.6)", " -> Scan step size: ", p.Step));
    } else if (t.starts_with("No. of points")) {
      if (qp::Read_Free_Integer(Columns(t, 15, last), p.NPTS))
        List_Line(qs::Write_Format("(a,i5)", " -> No. of points: ", p.NPTS));
    } else if (t.starts_with("[Scan points]")) {
      break;
    }
  }
  // The point loop stores no more than this announced count, so checking it here also protects the
  // columns.
  Check_Point_Limit(p.NPTS);
  const int declared = p.NPTS;
  int read = 0;
  // The first line after [Scan points] is read and dropped as holding no point; if the file ends
  // there, the pattern is left with none.
  if (qp::Read_Line(Data_Unit, Line, 132) == 0) {
    while (read < declared) {
      if (qp::Read_Line(Data_Unit, Line, 132) != 0) break;  // the end of the file ends the points
      const std::string_view t(Line);
      const std::size_t comma = t.find(',');
      float x = 0.0f, y = 0.0f;
      const bool ok = comma != std::string_view::npos
                          ? qp::Read_Free_Real(t.substr(0, comma), x) && qp::Read_Free_Real(t.substr(comma + 1), y)
                          : qp::Read_Free_Reals(t, x, y);
      if (!ok) {
        // The failed line is no point, unless it holds a number single precision cannot hold.
        for (const std::string_view word : quellix::strings::Split_Words_At(t, " ,\t\r"))
          Check_Number_Word("a CSV file", word);
        break;
      }
      ++read;
      c.TXV(read) = x;
      c.Y(read) = y;
    }
  }
  p.NPTS = read;
  Minimum_Variances(c, read);
}

// ---- JCP

void Read_JCP_Data(int n) {
  // NPOINTS and DELTAX have to precede the XYDATA section, because its points are bounded by the
  // one and spaced by the other. Reading then goes on to the END record, so a file without it is
  // refused even after its points were stored.
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  p.Constant_Step = 0;
  List_Line("");
  List_Line(" => Reading a profile DATA file in format: PANalytical-JCP");
  bool have_count = false;
  int stored = 0;  // points of the XYDATA section; a count without that section stores none
  for (;;) {
    if (qp::Read_Line(Data_Unit, Line, 132) != 0) Interrupt(" Error reading a profile JCP-DATA file: end of file!");
    const std::string_view t(Line);
    const std::size_t last = Last_Non_Blank(t);
    float v = 0.0f;
    if (t.starts_with("## END=")) break;
    if (t.starts_with("## TITLE=")) {
      List_Line(" -> Title: " + std::string(quellix::strings::Trim_Blanks(Columns(t, 10, 132))));
    } else if (t.starts_with("##$WAVELENGTH ALPHA1=")) {
      if (qp::Read_Free_Real(Columns(t, 22, last), v))
        List_Line(qs::Write_Format("(a,f10.5)", " -> K-Alpha1 wavelength: ", v));
    } else if (t.starts_with("##$WAVELENGTH ALPHA2=")) {
      if (qp::Read_Free_Real(Columns(t, 22, last), v))
        List_Line(qs::Write_Format("(a,f10.5)", " -> K-Alpha2 wavelength: ", v));
    } else if (t.starts_with("##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      if (qp::Read_Free_Real(Columns(t, 34, last), v))
        List_Line(qs::Write_Format("(a,f10.5)", " -> Ratio K-Alpha2/K-Alpha1: ", v));
    } else if (t.starts_with("## FIRSTX=")) {
      if (qp::Read_Free_Real(Columns(t, 11, last), p.Thmin))
        List_Line(qs::Write_Format("(a,f10.5)", " -> Initial angle: ", p.Thmin));
    } else if (t.starts_with("## LASTX= ")) {
      if (qp::Read_Free_Real(Columns(t, 11, last), p.Thmax))
        List_Line(qs::Write_Format("(a,f10.5)", " -> Final   angle: ", p.Thmax));
    } else if (t.starts_with("## DELTAX=")) {
      if (qp::Read_Free_Real(Columns(t, 11, last), p.Step))
        List_Line(qs::Write_Format("(a,f10.6)", " -> Scan step size: ", p.Step));
    } else if (t.starts_with("## NPOINTS=")) {
      if (qp::Read_Free_Integer(Columns(t, 12, last), p.NPTS)) {
        have_count = true;
        List_Line(qs::Write_Format("(a,i5)", " -> No. of points: ", p.NPTS));
      }
    } else if (t.starts_with("## XYDATA= X++<Y..Y>")) {
      if (!have_count || p.NPTS < 2)
        Interrupt(" Error reading a profile JCP-DATA file: XYDATA without a number of points!");
      Check_Point_Limit(p.NPTS);
      const int declared = p.NPTS;
      int read = 0;
      int k = 0;
      for (;;) {
        ++k;
        if (qp::Read_Line(Data_Unit, Line, 132) != 0) break;
        float x = 0.0f;
        float v5[5] = {0, 0, 0, 0, 0};
        // Whole-number intensities keep their value: no implied decimals (1234 is not 1.234).
        if (qs::Read_Format(Line, "(f9.3,1x,5f11.0)", x, v5[0], v5[1], v5[2], v5[3], v5[4]) != 0) break;
        const int first = 5 * k - 4;
        // Only the points the header announced are stored.
        for (int j = 0; j < 5 && first + j <= declared; ++j) {
          // A line gives the abscissa of its first point; the other four are stepped from it.
          c.TXV(first + j) = x + static_cast<float>(j) * p.Step;
          c.Y(first + j) = v5[j];
          Check_Finite_Point("a JCP file", v5[j], v5[j]);
          read = first + j;
        }
        if (!(5 * k + 1 <= declared)) break;
      }
      stored = read;
    }
  }
  // The stored number replaces the announced one, so a section that breaks off early does not
  // count points that were never read.
  p.NPTS = stored;
  Minimum_Variances(c, p.NPTS);
}

}  // namespace tarnvale
