// The institute's fixed-column profile formats: codes 2, 3, 6 and -4 (multidetector and
// multi-counter files) and 4, 5, 7, 8, 11 and -11 (counts with deviations, monitors or times).
//
// Every variance is at least 1: a zero variance would be an infinite weight in the cycle. A point
// whose intensity or variance is not a finite number stops the reading at its line.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/finite_observations.h"
#include "data/pattern_data.h"
#include "data/profile_formats.h"
#include "patterns/pattern_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

namespace qp = quellix::patterns;
namespace qs = quellix::system;

// Record buffer shared by the readers below. Text_Line calls on it, Free_Values, Read_Record and
// List_Header all reuse it, so anything needed from a line must be taken out before the next read.
std::string Line;

[[noreturn]] void Bad() { Stop_Data_Reading(Intensity_File_Message); }

void Text_Line(std::string& line, std::size_t width = 132) {
  if (qp::Read_Line(Data_Unit, line, width) != 0) Bad();
}

// A line without the word TSAMP leaves p.Tsamp as it was, while the word without a readable number
// after it sets 0. The offset 5 is the length of the word, so the number is looked for directly
// behind it.
void Header_Tsamp(PCR_Pattern_Type& p, std::string_view line) {
  const std::size_t at = line.find("TSAMP");
  if (at == std::string_view::npos) return;
  float t = 0.0f;
  p.Tsamp = qp::Read_Free_Real(line.substr(at + 5), t) ? t : 0.0f;
}

void Free_Values(std::span<float> values) {
  if (qp::Read_Free_Reals_From_Unit(Data_Unit, values, Line) != 0) Bad();
}

// Takes start, step and end in that order. Callers divide by the step afterwards, so it has to be
// settled here.
void Range(PCR_Pattern_Type& p) {
  float v[3];
  Free_Values(v);
  p.Thmin = v[0];
  p.Step = v[1];
  p.Thmax = v[2];
  // Written as a negated comparison so that a step that is not a number is refused along with zero
  // and negative ones.
  if (!(p.Step > 0.0f)) Stop_Data_Reading(" Error on Intensity file, the step must be positive! ");
}

// Needs NPTS, Thmin and Step to be final. Each position comes from its index and not from a
// running sum, so rounding errors do not pile up: with Thmin 10 and Step 0.2, point 3 lies at 10 +
// 2 * 0.2 = 10.4.
void Constant_X(const Pattern_Columns& c, const PCR_Pattern_Type& p) {
  for (int i = 1; i <= p.NPTS; ++i) c.TXV(i) = p.Thmin + static_cast<float>(i - 1) * p.Step;
}

// Only values below 1e-5 are replaced, and by 1, not by the threshold: 0 becomes 1 while 0.5 stays
// 0.5. A value that is not a number fails the comparison and comes back unchanged, so the finite
// check is still needed.
float Floor_Variance(float v) { return v < 1.0e-5f ? 1.0f : v; }

// The file as the refusal of a point names it.
constexpr std::string_view File_Kind = "an intensity file";

// Reads `count` values of a one-record layout from the next record into the targets.
bool Read_Record(std::string_view format, std::span<const qs::Format_Target> targets) {
  if (qp::Read_Line(Data_Unit, Line, 256) != 0) return false;
  return qs::Read_Format(Line, format, targets) == 0;
}

// Pairs (counter, count) of a ten-pair layout, one record at a time for points first..last.
void Pairs(const Pattern_Columns& c, std::string_view format, int first, int last) {
  std::vector<qs::Format_Target> t;
  // The last record may be short, as targets are made only up to `last`: 23 points take three
  // records with 10, 10 and 3 pairs.
  for (int i = first; i <= last; i += 10) {
    t.clear();
    for (int j = i; j <= std::min(last, i + 9); ++j) {
      t.emplace_back(c.IWW(j));
      t.emplace_back(c.Y(j));
    }
    if (!Read_Record(format, t)) Bad();
    // The variance is not known yet, so the count stands in for it. Checking after each record,
    // before the next is read, keeps the unit at the line that holds the point.
    for (int j = i; j <= std::min(last, i + 9); ++j) Check_Finite_Point(File_Kind, c.Y(j), c.Y(j));
  }
}

// Has to run before the variances are formed: they divide by the counter, and a count left at zero
// would give a zero variance. Negative counts and counters become 1 as well.
void Counter_Fix(const Pattern_Columns& c, int npts) {
  for (int i = 1; i <= npts; ++i) {
    if (c.IWW(i) <= 0) c.IWW(i) = 1;
    if (c.Y(i) <= 1.0e-5f) c.Y(i) = 1.0f;
  }
}

// Lists the heading lines and looks for TSAMP in the first one only. A caller that needs a heading
// line later passes `kept`, because Line holds just the latest one.
void List_Header(int lines, PCR_Pattern_Type& p, std::vector<std::string>* kept = nullptr) {
  List_Line(" -> Heading of input data:");
  List_Line("");
  for (int k = 1; k <= lines; ++k) {
    Text_Line(Line);
    if (k == 1) Header_Tsamp(p, Line);
    List_Line("   -> " + Line);
    if (kept) kept->push_back(Line);
  }
}

}  // namespace

// The layout is rigid: 40 records of ten counts, 400 points at a step of 0.2. Only the starting
// angle comes from the file; number of points, step and end are set here.
void Read_Code_2(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  List_Line("  -> Parameters from *.dat file:");
  std::string date, title, text1, text2;
  Text_Line(date, 80);
  List_Line("");
  List_Line("=> Date of experiment: " + date);
  Text_Line(title, 80);
  float io_numor[2];
  Free_Values(io_numor);
  p.Numor = qp::Int_Part(io_numor[1]);
  Pattern_Reader.Bank_Number = 1;
  // No temperature is read in this layout; Tsamp simply repeats Numor as a real number.
  p.Tsamp = static_cast<float>(p.Numor);
  Write_Rpa_Record(n);
  qs::Write_Record(Summary_Unit, qs::Write_Format("(a,i6,f8.2)", " -> Numor & Tsample: ", p.Numor, p.Tsamp));
  Text_Line(text1, 80);
  Text_Line(text2, 80);
  List_Line(qs::Write_Format("(a,i7,a,a)", " => Numor: ", p.Numor, " Title of experiment: ", title));
  List_Line("           " + text1);
  List_Line("           " + text2);
  List_Line(qs::Write_Format("(a,i5)", "IO: ", qp::Int_Part(io_numor[0])));
  // The limit must be tested before the first count is stored, since the targets below point
  // straight into the pattern's columns.
  Check_Point_Limit(400);
  float angle = 0.0f;
  std::vector<qs::Format_Target> t;
  t.emplace_back(angle);
  for (int i = 1; i <= 10; ++i) t.emplace_back(c.Y(i));
  if (!Read_Record("(f7.3,10f6.0)", t)) Bad();
  for (int i = 1; i <= 10; ++i) Check_Finite_Point(File_Kind, c.Y(i), c.Y(i));
  for (int j = 1; j < 40; ++j) {
    t.clear();
    for (int i = 10 * j + 1; i <= 10 * j + 10; ++i) t.emplace_back(c.Y(i));
    if (!Read_Record("(f7.3,10f6.0)", t)) Bad();
    for (int i = 10 * j + 1; i <= 10 * j + 10; ++i) Check_Finite_Point(File_Kind, c.Y(i), c.Y(i));
  }
  // The two end points take the counts of their neighbours. This comes before the variances are
  // formed, so these follow the replaced counts.
  c.Y(1) = c.Y(2);
  c.Y(400) = c.Y(399);
  // The angle in the first record is doubled to give the start, and 79.8 is 399 steps of 0.2: an
  // angle of 5 gives a pattern from 10 to 89.8.
  p.Thmin = 2.0f * angle;
  p.Step = 0.2f;
  p.Thmax = p.Thmin + 79.8f;
  p.NPTS = 400;
  for (int i = 1; i <= 400; ++i) c.VAR(i) = Floor_Variance(c.Y(i));
  Constant_X(c, p);
}

// The point count stands in the file and Thmax is derived from it. The records must be taken
// strictly in this order, because the bank number stands on the line right after the last pairs.
void Read_Code_3(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  List_Line("  -> Parameters from *.dat file:");
  int nset = 0;
  Text_Line(Line);
  if (qs::Read_Format(Line, "(i5)", nset) != 0) Bad();
  List_Line(qs::Write_Format("(a,i5)", "     Nset:", nset));
  std::string a(18, ' '), b(10, ' '), rest;
  Text_Line(Line);
  if (qs::Read_Format(Line, "(1x,a18,a10,a)", a, b, rest) != 0) Bad();
  List_Line(qs::Write_Format("(a18,1x,a10,1x,a72)", a, b, rest));
  float numbers[2];
  Free_Values(numbers);
  p.Numor = qp::Int_Part(numbers[1]);
  List_Line(qs::Write_Format("(3i8)", qp::Int_Part(numbers[0]), p.Numor));
  // Thirteen places for twelve fields, so that r[k] is the k-th field of the record. r[0] is never
  // filled and is left out of the listing.
  std::vector<float> r(13, 0.0f);
  std::vector<qs::Format_Target> t;
  for (int k = 1; k <= 12; ++k) t.emplace_back(r[k]);
  if (!Read_Record("(f13.0,f9.0,1x,10(f8.3,1x))", t)) Bad();
  List_Line(qs::Write_Format("(f13.0,f9.0,1x,10(f8.3,1x))", std::vector<float>(r.begin() + 1, r.end())));
  p.Thmin = r[3];
  p.Step = r[9];
  p.Tsamp = r[12];
  std::string text;
  Text_Line(Line);
  if (qs::Read_Format(Line, "(i4,a)", p.NPTS, text) != 0) Bad();
  List_Line(qs::Write_Format("(i4,1x,a)", p.NPTS, text));
  List_Line(qs::Write_Format("(a,i6,f8.4)", " -> Numor & Tsample: ", p.Numor, p.Tsamp));
  if (PCR.Rpa > 0)
    qs::Write_Record(Rpa_Unit, qs::Write_Format("(a,i8,i4,f12.2,7f8.3,a)", "DATT ", p.Numor, 1, p.Tsamp, r[10], r[11],
                                                r[4], r[5], r[6], r[7], r[8], text));
  // Every point has its line: (NPTS + 9) / 10 lines of ten pairs.
  const int lines = (std::max(p.NPTS, 0) + 9) / 10;
  qs::Write_Record(Summary_Unit, qs::Write_Format("(a,i6,f8.2)", " => Numor & Tsample: ", p.Numor, p.Tsamp));
  List_Line(qs::Write_Format("(a,i5)", " => Number of data lines: ", lines));
  List_Line("");
  // NPTS points span NPTS - 1 steps: 101 points from 10 at a step of 0.1 end at 20.
  p.Thmax = p.Thmin + static_cast<float>(p.NPTS - 1) * p.Step;
  Check_Point_Limit(p.NPTS);
  Pairs(c, "(10(i2,f8.0))", 1, p.NPTS);
  Text_Line(Line);
  if (qs::Read_Format(Line, "(i10)", Pattern_Reader.Bank_Number) != 0) Bad();
  // Raises counters to at least 1 before the division below. The variance is the count over the
  // number of counters: 100 from 4 counters gives 25.
  Counter_Fix(c, p.NPTS);
  for (int i = 1; i <= p.NPTS; ++i) c.VAR(i) = c.Y(i) / static_cast<float>(c.IWW(i));
  Constant_X(c, p);
}

// The file does not say how many points it has. Lines of ten pairs are read until one starts with
// the count -1000, and the pattern length follows from where that line stood.
void Read_Code_6(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  List_Line(" -> Heading of input data:");
  List_Line("");
  Text_Line(Line);
  Header_Tsamp(p, Line);
  List_Line("   ->   Title: " + Line);
  List_Line("");
  float m1 = 0.0f, m2 = 0.0f;
  Text_Line(Line);
  if (qs::Read_Format(Line, "(16x,f8.3)", p.Step) != 0) Bad();
  List_Line(qs::Write_Format("(a,f6.3)", "   ->    Step: ", p.Step));
  Text_Line(Line);
  if (qs::Read_Format(Line, "(f8.3)", p.Thmin) != 0) Bad();
  List_Line(qs::Write_Format("(a,f8.3)", "   ->   Thmin: ", p.Thmin));
  Text_Line(Line);
  if (qs::Read_Format(Line, "(2f8.0)", m1, m2) != 0) Bad();
  // A second monitor below 1 cannot serve as divisor, so the ratio becomes 1 and the listing shows
  // the first monitor twice. With monitors 20000 and 10000, Cnorm is 2.
  if (m2 >= 1.0f) {
    p.Cnorm = m1 / m2;
  } else {
    p.Cnorm = 1.0f;
    m2 = m1;
  }
  List_Line(qs::Write_Format("(a,2f8.0)", "   -> Monitors: ", m1, m2));
  if (!(p.Step > 0.0f)) Stop_Data_Reading(" Error on Intensity file, the step must be positive! ");
  // Upper bound for the loop: ten points a line over a span of 180 in the units of the step. A
  // step of 0.1 allows 180 lines, or 1800 points.
  const int lines = qp::Nearest_Integer(18.0 / p.Step);
  const int first_line = qs::Unit_Line_Number(Data_Unit) + 1;  // that of points 1 to 10
  int before_end = 0;
  for (int k = 1; k <= lines; ++k) {
    // The real length is unknown at this stage, so room is checked line by line, each time before
    // the line is stored.
    Check_Point_Limit(10 * k);
    Pairs(c, "(10(i2,f6.0))", 10 * k - 9, 10 * k);
    // The comparison has a tolerance because the marker is held as a real number. The break comes
    // before before_end is updated, so before_end remains the number of the line ahead of the
    // marker.
    if (std::fabs(c.Y(10 * k - 9) + 1000.0f) < 0.001f) break;
    before_end = k;
  }
  p.NPTS = 10 * before_end - 10;
  // The ending line and the line before it hold no points of the pattern.
  for (int i = std::max(p.NPTS, 0) + 1; i <= std::min(10 * (before_end + 1), Run_Dimensions.MaxPOINT); ++i) {
    // If no marker ended the loop, the range reaches one line beyond the last one read, which is
    // why it is capped at MaxPOINT.
    c.Y(i) = 0.0f;
    c.IWW(i) = 1;
  }
  p.Thmax = p.Thmin + static_cast<float>(p.NPTS - 1) * p.Step;
  Counter_Fix(c, p.NPTS);
  for (int i = 1; i <= p.NPTS; ++i) {
    // A count of 100 from 4 counters with Cnorm 2 gets the variance 100 * 2 / 4 = 50. The unit has
    // long passed the point's line by now, so the line is worked out from the index: point 25 is
    // on first_line + 2.
    c.VAR(i) = c.Y(i) * p.Cnorm / static_cast<float>(c.IWW(i));
    // The monitors' ratio may take a variance beyond single precision.
    Check_Finite_Point(File_Kind, c.Y(i), c.VAR(i), first_line + (i - 1) / 10);
  }
  Constant_X(c, p);
}

// Joins several sets into one pattern. Each set brings its own range, time, background terms and
// step, but its points are appended by index to the grid that the first set defines.
void Read_Code_Minus_4(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  std::string code(5, ' '), title(56, ' ');
  Text_Line(Line);
  if (qs::Read_Format(Line, "(a5,a56)", code, title) != 0) Bad();
  List_Line(title);
  int sets = 0;
  float e = 0.0f, unused = 0.0f;
  Text_Line(Line);
  if (qs::Read_Format(Line, "(i8,f8.0,f10.0)", sets, e, unused) != 0) Bad();
  // The code on the first line selects the record layout: OCT85 and FEB86 carry the count before
  // the monitor value, AUG86 carries it after and in other columns.
  const bool oct_feb = code == "OCT85" || code == "FEB86";
  const bool aug = code == "AUG86";
  if (!oct_feb && !aug) {
    List_Line("     When was this data taken. OCT85,FEB86 or AUG86 ?");
    Stop_Data_Reading(" Error on Intensity file, unknown layout code (OCT85, FEB86 or AUG86) ");
  }
  p.NPTS = 0;
  double sum = 0.0;
  for (int s = 1; s <= sets; ++s) {
    float h[6] = {0, 0, 0, 0, 0, 0};
    std::vector<qs::Format_Target> t(h, h + 6);
    if (!Read_Record("(6f8.0)", t)) Bad();
    const float first = h[0], step = h[1], last = h[2], tt = h[3], bb = h[4], dd = h[5];
    if (!(step > 0.0f)) Stop_Data_Reading(" Error on Intensity file, the step must be positive! ");
    // The extra 0.5 rounds the quotient, so 99.9999 steps still count as 100: a set from 10 to 20
    // at a step of 0.1 has 101 points.
    const int m = qp::Int_Part((last - first) / step + 1.5);
    // A set ends at or after its start: a later set's first point repeats the previous set's last.
    if (m < 1) Stop_Data_Reading(" Error on Intensity file, a set ends before it starts! ");
    if (s == 1) {
      p.Thmin = first;
      p.Step = step;
    }
    p.Thmax = last;
    if (s > 1) {
      float skip[2];
      std::vector<qs::Format_Target> st(skip, skip + 2);
      for (int k = 0; k < m; ++k)
        if (!Read_Record("(24x,f7.0,1x,f7.0)", st)) Bad();
    }
    // The shared point is counted once: two sets of 51 points make 51 + 50 = 101.
    const int count = s == 1 ? m : m - 1;
    Check_Point_Limit(p.NPTS + count);
    for (int k = 1; k <= count; ++k) {
      float y = 0.0f, q = 0.0f;
      std::vector<qs::Format_Target> pt;
      if (oct_feb) {
        pt.emplace_back(y);
        pt.emplace_back(q);
      } else {
        pt.emplace_back(q);
        pt.emplace_back(y);
      }
      if (!Read_Record(oct_feb ? "(24x,f7.0,1x,f7.0)" : "(51x,f10.0,1x,f10.0)", pt)) Bad();
      // Corrections need a non-zero time, normalisation and monitor difference.
      if (tt == 0.0f || e == 0.0f || q - bb == 0.0f) Bad();
      const int i = p.NPTS + k;
      // The count becomes a rate, and f lowers the divisor as the rate grows: 1000 counts in a
      // time of 10 give r = 100 and f = 0.99975, so r / f is about 100.02.
      const float r = y / tt;
      const float f = 1.0f - 2.4621e-6f * r;
      float yy = e * (r / f - dd) / (q - bb);
      // Values close to zero on either side become 1, because the sum below divides by Y. Clearly
      // negative intensities are kept.
      if (std::fabs(yy) < 0.01f) yy = 1.0f;
      // Without the dd term the intensity is y / g, so the count's own variance y is carried over
      // as y / g^2. With (q - bb) / e = 1, time 10 and y = 1000, g is about 9.9975 and the
      // variance about 10.005.
      const float g = ((q - bb) / e) * tt * f;
      c.Y(i) = yy;
      c.VAR(i) = Floor_Variance(y / (g * g));
      Check_Finite_Point(File_Kind, c.Y(i), c.VAR(i));
      c.TXV(i) = p.Thmin + static_cast<float>(i - 1) * p.Step;
      sum += c.VAR(i) / c.Y(i);
    }
    p.NPTS += count;
  }
  if (p.NPTS > 0) p.Cnorm = static_cast<float>(sum / p.NPTS);
  Write_Rpa_Record(n);
}

// Lines starting with "!" are passed over; the first other line must give start, step and end.
void Read_Code_4(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  for (;;) {
    Text_Line(Line);
    const std::string_view t = quellix::strings::Trim_Blanks(Line);
    if (t.substr(0, 1) != "!") {
      if (!qp::Read_Free_Reals(t, p.Thmin, p.Step, p.Thmax)) Bad();
      break;
    }
  }
  if (!(p.Step > 0.0f)) Stop_Data_Reading(" Error on Intensity file, the step must be positive! ");
  p.NPTS = qp::Int_Part((p.Thmax - p.Thmin) / p.Step + 1.5);
  Check_Point_Limit(p.NPTS);
  // Groups of ten points (two lines: counts, deviations) as many as the points need.
  quellix::Slot_Vector<float> s(p.NPTS, 0.0f);
  float yg[10], sg[10];
  // All ten fields of both lines are read even in a short last group, and the small buffers keep
  // the surplus out of the columns: 23 points take three groups, and seven fields of the last are
  // ignored.
  for (int first = 1; first <= p.NPTS; first += 10) {
    std::vector<qs::Format_Target> ty(yg, yg + 10), ts(sg, sg + 10);
    if (!Read_Record("(10f8.0)", ty) || !Read_Record("(10f8.1)", ts)) Bad();
    for (int j = 0; j < 10 && first + j <= p.NPTS; ++j) {
      c.Y(first + j) = yg[j];
      s[first + j] = sg[j];
      // The counts on the line before the deviations.
      Check_Finite_Point(File_Kind, yg[j], yg[j], qs::Unit_Line_Number(Data_Unit) - 1);
      // The square is tested, not the deviation itself, since a finite deviation can still
      // overflow when squared.
      Check_Finite_Point(File_Kind, yg[j], sg[j] * sg[j]);
    }
  }
  double sum = 0.0;
  for (int i = 1; i <= p.NPTS; ++i) {
    float& si = s[i];
    if (si < 1.0e-5f) si = 1.0f;  // point 1 too
    // An empty count takes over the one before it. As the loop runs upwards, a whole gap is filled
    // with the last good count. Point 1 has no predecessor and may stay at zero, hence the lower
    // bound of 0.001 in the division below.
    if (i > 1 && c.Y(i) < 1.0e-5f) c.Y(i) = c.Y(i - 1);
    c.VAR(i) = si * si;
    sum += c.VAR(i) / std::max(c.Y(i), 0.001f);
  }
  if (p.NPTS > 0) p.Cnorm = static_cast<float>(sum / p.NPTS);
  Constant_X(c, p);
  Write_Rpa_Record(n);
}

// The fourth heading line gives the point count, temperatures, deviation flag and monitors, and
// the range follows on its own. NPTS is taken from the heading and not derived from the range.
void Read_Code_5(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  std::vector<std::string> header;
  List_Header(4, p, &header);
  float v[6] = {0, 0, 0, 0, 0, 0};
  if (!qp::Read_Free_All(quellix::strings::Trim_Blanks(header[3]), v)) Bad();
  p.NPTS = qp::Int_Part(v[0]);
  p.Tsamp = v[1];
  const float regulation = v[2];
  const int flag = qp::Int_Part(v[3]);
  const float m1 = v[4], m2 = v[5];
  List_Line(qs::Write_Format("(a,i5,a,2f8.2)", "   -> NPTS: ", p.NPTS, " Temperature (Sample & Regul): ", p.Tsamp,
                             regulation));
  Range(p);
  List_Line(qs::Write_Format("(a,3f12.5,2f12.1)", "   -> THMIN,STEP,THMAX,MONITs: ", p.Thmin, p.Step, p.Thmax, m1, m2));
  Check_Point_Limit(p.NPTS);
  const std::size_t npts = std::max(p.NPTS, 0);
  // The lines after which the counts and the deviations start: a point refused is named at the
  // line of its number.
  const int counts_after = qs::Unit_Line_Number(Data_Unit);
  if (npts > 0) Free_Values(c.Y_Span().first(npts));
  if (flag != 0) {
    List_Line("   -> Standard deviations of Yi read from file ");
    List_Line("");
    // Must be noted between the two lists, because reading the deviations moves the unit on.
    const int deviations_after = qs::Unit_Line_Number(Data_Unit);
    if (npts > 0) Free_Values(c.VAR_Span().first(npts));
    double sum = 0.0;
    for (int i = 1; i <= p.NPTS; ++i) {
      // Keeps the division by Y below defined. With Y as first argument std::max hands back a
      // value that is not a number unchanged, so the check still catches it.
      c.Y(i) = std::max(c.Y(i), 1.0e-4f);
      // Up to here VAR holds the deviations as read; they are squared in place.
      c.VAR(i) *= c.VAR(i);
      if (!Finite_Observation(c.Y(i), c.VAR(i)))
        Check_Finite_Point(File_Kind, c.Y(i), c.VAR(i), Free_List_Line(deviations_after, i));
      if (c.VAR(i) < 1.0e-6f) c.VAR(i) = 1.0f;
      sum += c.VAR(i) / c.Y(i);
    }
    if (p.NPTS > 0) p.Cnorm = static_cast<float>(sum / p.NPTS);
  } else {
    // Both monitors must exceed 1 for their ratio to count. With 2000 and 1000, a count of 100
    // gets the variance 200.
    if (m1 > 1.0f && m2 > 1.0f) {
      p.Cnorm = m1 / m2;
      List_Line("   -> Standard deviations of Yi assumed SQRT(Yi*Cnorm/Monitor) ");
    } else {
      p.Cnorm = 1.0f;
      List_Line("   -> Standard deviations of Yi assumed SQRT(Yi) ");
    }
    for (int i = 1; i <= p.NPTS; ++i) {
      c.VAR(i) = Floor_Variance(p.Cnorm * c.Y(i));
      if (!Finite_Observation(c.Y(i), c.VAR(i)))
        Check_Finite_Point(File_Kind, c.Y(i), c.VAR(i), Free_List_Line(counts_after, i));
    }
  }
  Constant_X(c, p);
  Write_Rpa_Record(n);
}

// Positions come from the file, five triples of position, count and deviation to a line, so
// Constant_X is not called and would overwrite them.
void Read_Code_7(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  std::string title;
  Text_Line(Line);
  if (qs::Read_Format(Line, "(i5,1x,f5.0,1x,a72)", p.NPTS, p.Tsamp, title) != 0) Bad();
  Check_Point_Limit(p.NPTS);
  quellix::Slot_Vector<float> s(p.NPTS, 0.0f);
  std::vector<qs::Format_Target> t;
  for (int first = 1; first <= p.NPTS; first += 5) {
    t.clear();
    for (int i = first; i <= std::min(p.NPTS, first + 4); ++i) {
      t.emplace_back(c.TXV(i));
      t.emplace_back(c.Y(i));
      t.emplace_back(s[i]);
    }
    if (!Read_Record("(5(f7.2,1x,f8.1,1x,f5.1))", t)) Bad();
    for (int i = first; i <= std::min(p.NPTS, first + 4); ++i)
      Check_Finite_Point(File_Kind, c.Y(i), 0.5f * s[i] * s[i]);
  }
  // The step is the distance between the first two points and needs both of them.
  if (p.NPTS < 2) Stop_Data_Reading(" Error on Intensity file: fewer than two points were read! ");
  p.Constant_Step = 0;
  p.Thmin = c.TXV(1);
  p.Step = c.TXV(2) - c.TXV(1);
  p.Thmax = c.TXV(p.NPTS);
  double sum = 0.0;
  for (int i = 1; i <= p.NPTS; ++i) {
    const float si = s[i];
    // The variance is half the squared deviation: 10 gives 50. The finite check above uses the
    // same expression.
    c.VAR(i) = Floor_Variance(0.5f * si * si);
    sum += c.VAR(i) / std::max(c.Y(i), 0.001f);
  }
  p.Cnorm = static_cast<float>(sum / p.NPTS);
  Write_Rpa_Record(n);
}

void Read_Code_8(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  List_Header(2, p);
  Range(p);
  // Adding 1.005 forgives only a small rounding loss, and a partial step is cut off: 100.6 steps
  // give 101 points, where 1.5 would give 102.
  p.NPTS = qp::Int_Part((p.Thmax - p.Thmin) / p.Step + 1.005);
  if (p.NPTS < 20) Bad();
  Check_Point_Limit(p.NPTS);
  // Counts, then deviations, ten to a line; the file may end inside either list: the points
  // read are the pattern, and a point without its deviation takes its counts as variance.
  int counts = 0;
  int deviations = 0;
  quellix::Slot_Vector<float> s(p.NPTS, 0.0f);
  float row[10];
  for (int pass = 0; pass < 2; ++pass) {
    int& done = pass == 0 ? counts : deviations;
    // The second pass wants only as many deviations as there are counts, a number final once the
    // first pass is over.
    const int limit = pass == 0 ? p.NPTS : counts;
    while (done < limit) {
      std::vector<qs::Format_Target> t(row, row + 10);
      // A failed read just ends the current list, while a line that does not fit the format stops
      // the reading. If 25 points are due and input ends after two lines of counts, 20 points
      // remain and all take their counts as variance.
      if (qp::Read_Line(Data_Unit, Line, 256) != 0) break;
      if (qs::Read_Format(Line, "(10f8.0)", std::span<const qs::Format_Target>(t)) != 0) Bad();
      for (int j = 0; j < 10 && done < limit; ++j) {
        ++done;
        if (pass == 0) c.Y(done) = row[j];
        else s[done] = row[j];
        Check_Finite_Point(File_Kind, c.Y(done), pass == 0 ? row[j] : row[j] * row[j]);
      }
    }
  }
  p.NPTS = counts;
  double sum = 0.0;
  for (int i = 1; i <= p.NPTS; ++i) {
    const float si = s[i];
    c.VAR(i) = Floor_Variance(i <= deviations ? si * si : c.Y(i));
    c.IWW(i) = 1;
    sum += c.VAR(i) / std::max(c.Y(i), 0.001f);
  }
  if (p.NPTS > 0) p.Cnorm = static_cast<float>(sum / p.NPTS);
  Constant_X(c, p);
  Write_Rpa_Record(n);
}

// Each count comes with its own measuring time, and the counts are brought to the mean time.
void Read_Code_11(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  List_Header(4, p);
  Range(p);
  p.NPTS = qp::Int_Part((p.Thmax - p.Thmin) / p.Step + 1.5);
  List_Line(qs::Write_Format("(a,3f10.4,i8)", "   -> THMIN,STEP,THMAX, NPTS: ", p.Thmin, p.Step, p.Thmax, p.NPTS));
  Check_Point_Limit(p.NPTS);
  const int first_line = qs::Unit_Line_Number(Data_Unit) + 1;  // that of points 1 to 5
  std::vector<qs::Format_Target> t;
  for (int first = 1; first <= p.NPTS; first += 5) {
    t.clear();
    for (int i = first; i <= std::min(p.NPTS, first + 4); ++i) {
      // BK serves as a store for the times during this reader and is cleared before it returns.
      t.emplace_back(c.BK(i));
      t.emplace_back(c.Y(i));
    }
    if (!Read_Record("(5(f6.0,f10.0))", t)) Bad();
  }
  double total = 0.0;
  for (int i = 1; i <= p.NPTS; ++i) {
    // All times are tested before the mean is formed, and so before the loop below divides by
    // them.
    if (c.BK(i) <= 0.0f) Stop_Data_Reading(" Zero time in *.DAT ");
    total += c.BK(i);
  }
  const float mean = p.NPTS > 0 ? static_cast<float>(total / p.NPTS) : 0.0f;
  for (int i = 1; i <= p.NPTS; ++i) {
    // Times of 10 and 20 have the mean 15, so counts of 100 and 200 both become 150.
    c.Y(i) = c.Y(i) * mean / c.BK(i);
    c.VAR(i) = Floor_Variance(c.Y(i));
    // A count normalised by a short time may go beyond single precision.
    Check_Finite_Point(File_Kind, c.Y(i), c.VAR(i), first_line + (i - 1) / 5);
  }
  // The whole column is cleared, not just the first NPTS places, so no time stays behind as a
  // background value.
  std::fill(c.BK_Span().begin(), c.BK_Span().end(), 0.0f);
  Constant_X(c, p);
  List_Line(qs::Write_Format("(a,a,f10.4)", " => Variable time data collection,", " Normalizing Time: ", mean));
}

}  // namespace tarnvale
