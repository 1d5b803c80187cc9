// The multi-bank time-of-flight profile format (codes 14 and -14): one bank per pattern, the
// banks of one file read in turn while the file stays open; RALF bins, and the unequal bins of a
// file whose header says its intensities are counts per bin, turned into counts per unit of time
// of flight.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include "data/pattern_data.h"
#include "data/profile_formats.h"
#include "data/resolution_file.h"
#include "patterns/pattern_text.h"
#include "base/screen_messages.h"
#include "strings/findfmt.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

namespace qp = quellix::patterns;
namespace qs = quellix::system;
namespace qstr = quellix::strings;

// What the reader keeps of the file between its banks.
struct TOF_File_State {
  // The "BANK" line that opens the bank to read next: the file's first one, then the line that
  // ended the previous bank, so that each bank decides its own binning.
  std::string Bank_Line;
  // The sample temperature the file's header gave: every bank of the file was measured at it.
  float Tsamp = 0.0f;
  bool Tsamp_Given = false;
  // The header line that says the intensities are counts per bin ("# with Y multiplied by the
  // bin widths."); empty when none does.
  std::string Counts_Per_Bin_Line;
};
TOF_File_State File;

void Header(PCR_Pattern_Type& p) {
  std::string line;
  Pattern_Reader.fac_y = 1000.0f;
  if (qp::Read_Line(Data_Unit, line, 132) != 0)
    Stop_Data_Reading(" Error reading a multi-bank TOF file: end of file before any BANK line ");
  float temperature = -1.0f;
  const std::size_t t_at = line.find("T=");
  const std::size_t k_at = line.rfind('K');
  if (t_at != std::string::npos && k_at != std::string::npos && k_at > t_at + 2) {
    const std::string field = "    " + line.substr(t_at + 2, k_at - t_at - 2) + "   ";
    float t = 0.0f;
    if (qp::Read_Free_Real(field.substr(0, 18), t)) {
      temperature = t;
      p.Tsamp = t;
    }
  }
  File.Tsamp_Given = false;
  File.Counts_Per_Bin_Line.clear();
  List_Line(" -> Format ISIS multi-bank ");
  List_Line(" -> Title: " + line);
  if (temperature > 0.0f) List_Line(qs::Write_Format("(a,f8.2)", " -> Temperature read in Kelvin:", p.Tsamp));
  std::string instrument;
  for (;;) {
    // A file must have a bank: its end before any "BANK" line refuses it.
    if (qp::Read_Line(Data_Unit, line, 132) != 0)
      Stop_Data_Reading(" Error reading a multi-bank TOF file: no BANK line ");
    if (line.starts_with("BANK")) break;
    const std::string_view t(line);
    std::size_t at;
    if ((at = t.find("fac_y")) != std::string_view::npos) {
      qp::Read_Free_Real(t.substr(at + 5), Pattern_Reader.fac_y);
      // A factor of 0 or below would give every point the variance 0, an unbounded weight.
      if (!(Pattern_Reader.fac_y > 0.0f) || !std::isfinite(Pattern_Reader.fac_y)) {
        List_Line(" => A fac_y that is not a positive number is taken as 1.0: " + line);
        Pattern_Reader.fac_y = 1.0f;
      }
    }
    if ((at = t.find("Instrument:")) != std::string_view::npos)
      instrument = std::string(qstr::Trim_Blanks(t.substr(at + 11)));
    if (t.find("Run number :") != std::string_view::npos && !instrument.empty()) {
      at = t.find(instrument);
      if (at != std::string_view::npos) {
        float numor = 0.0f;
        if (qp::Read_Free_Real(t.substr(at + instrument.size()), numor)) p.Numor = qp::Int_Part(numor);
      }
    }
    if ((at = t.find("TEMP2")) != std::string_view::npos) {
      qp::Read_Free_Real(t.substr(at + 5), p.Tsamp);
    } else if ((at = t.find("TSAMP")) != std::string_view::npos) {
      float ts = 0.0f;
      p.Tsamp = qp::Read_Free_Real(t.substr(at + 5), ts) ? ts : 0.0f;
    }
    if (File.Counts_Per_Bin_Line.empty() && qp::States_Counts_Per_Bin(line))
      File.Counts_Per_Bin_Line = std::string(qstr::Trim_Blanks(line));
    List_Line(" -> COMMENT: " + line);
  }
  File.Bank_Line = line;
  File.Tsamp = p.Tsamp;
  File.Tsamp_Given = true;
}

// A bank of points (not RALF) of k points: on bins of unequal widths, counts per bin (the
// file's header says they are) become counts per microsecond, each point divided by the width of
// its bin; counts per bin on equal bins, or unequal bins the header says nothing of, are kept as
// read. The listing says which.
void Treat_Bins(const Pattern_Columns& c, int k) {
  const std::span<const float> x = c.TXV_Span().first(static_cast<std::size_t>(k));
  const qp::Bin_Width_Range widths = qp::Bin_Widths(x);
  const bool per_bin = !File.Counts_Per_Bin_Line.empty();
  if (!per_bin && !widths.Unequal()) return;
  const std::string bins =
      widths.Unequal() ? qs::Write_Format("(a,f0.3,a,f0.3,a)", "bins of unequal widths (", widths.smallest, " to ",
                                          widths.largest, " microseconds)")
                       : qs::Write_Format("(a,f0.3,a)", "bins of one width (", widths.smallest, " microseconds)");
  if (!per_bin) {
    List_Line(" => Intensities on " + bins + " taken as counts per microsecond, as read:");
    List_Line("    no header line says they are counts per bin (\"" + std::string(qp::Counts_Per_Bin_Words) + "\")");
    return;
  }
  List_Line(" => The header says the intensities are counts per bin: " + File.Counts_Per_Bin_Line);
  if (!widths.Unequal()) {
    List_Line("    On " + bins + " they are kept as read");
    return;
  }
  if (!qp::Divide_By_Bin_Widths(x, c.Y_Span().first(x.size()), c.VAR_Span().first(x.size())))
    Stop_Data_Reading(
        " Error reading a multi-bank TOF file: a bin without positive width (times of flight not increasing) ");
  List_Line("    On " + bins + " they are made counts per microsecond:");
  List_Line("          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
  List_Line("          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (the last point: the width of the bin before it)");
  for (int i = 1; i <= k; ++i) c.IWW(i) = std::max(1, qp::Nearest_Integer(c.Y(i) / c.VAR(i)));
}

}  // namespace

void Read_TOF_Banks(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  const Pattern_Columns c{n};
  const IRF_Type& irf = IRF[n];
  if (!Pattern_Reader.Keep_Data_File_Open) {
    Header(p);
  } else {
    if (!File.Bank_Line.starts_with("BANK"))
      Stop_Data_Reading(" Error reading a multi-bank TOF file: no further BANK line ");
    if (File.Tsamp_Given) p.Tsamp = File.Tsamp;
  }
  p.Constant_Step = 0;
  p.Cnorm = 1.0f;
  // RALF binning is a property of each bank, told by its own "BANK" line; a GSAS one gives the
  // bank's number and its count of points too.
  const bool ralf = qp::Contains(File.Bank_Line, "RALF");
  qp::GSAS_Bank_Header gsas;
  const bool counted = qp::Read_GSAS_Bank_Line(File.Bank_Line, gsas) && gsas.items >= 3 && gsas.nchan > 0;
  File.Bank_Line.clear();
  if (ralf) {
    List_Line(" => Input Data for RALF binning type are internally modified");
    List_Line("    Intensities and Standard deviations are trasformed as:");
    List_Line("          Ycorr(i)=fac_y*Yread(i)/(TOF(i+1)-TOF(i))");
    List_Line("          Scorr(i)=fac_y*Sread(i)/(TOF(i+1)-TOF(i))  (with fac_y=1000 by default)");
  }
  std::string line;
  std::string buffer(132, ' ');
  std::string format(132, ' ');
  double sum_var = 0.0;
  double sum_steps = 0.0;
  int k = 0;
  int lines = 0;  // the points of the file, those the filters below drop included
  // The bank ends at the next "BANK" line or the end of the file; a bank longer than the run
  // holds is refused rather than cut, so no later bank starts inside it.
  for (;;) {
    if (qp::Read_Line(Data_Unit, line, 132) != 0) break;
    if (line.starts_with("BANK")) {
      File.Bank_Line = line;
      break;
    }
    if (line.substr(0, 1) == "!" || line.substr(0, 1) == "#") continue;
    buffer.assign(132, ' ');
    buffer.replace(0, std::min<std::size_t>(line.size(), 132), line.substr(0, 132));
    // The line is decoded from the buffer: the decoder's count is set to its line of the file.
    qstr::FindFMT_Line_Number = qs::Unit_Line_Number(Data_Unit) - 1;
    qstr::FindFMT(0, buffer, "fff", format);
    // The end of the points is no error: the state must not reach the set-up, which takes any
    // code left by the line decoder for a failure of its own.
    if (qstr::FindFMT_Error_Code == -1) {
      qstr::FindFMT_Error_Code = 0;
      break;
    }
    if (qstr::FindFMT_Error_Code != 0) {
      Write_Screen_Message(" Error reading the profile data file " + qs::Unit_File_Name(Data_Unit) + ":");
      for (int m = 0; m < qstr::FindFMT_Messages.Count; ++m) Write_Screen_Message(qstr::FindFMT_Messages.Lines[m]);
      Stop_Data_Reading(" Program interrupted");
    }
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (!qp::Read_Free_Reals(line, x, y, s)) continue;
    ++lines;
    if ((irf.Tofmin_i > 1.0f && x < irf.Tofmin_i) || (irf.Tofmax_i > 1.0f && x > irf.Tofmax_i)) continue;
    if (std::fabs(x) < 1.0e-5f && y < 1.0e-5f && s < 1.0e-5f) continue;
    Check_Point_Limit(k + 1);
    ++k;
    y *= Pattern_Reader.fac_y;
    float v = (s * Pattern_Reader.fac_y) * (s * Pattern_Reader.fac_y);
    sum_var += v;
    // A point keeps the variance of its own sigma whatever its intensity (a bin of zero counts
    // has the sigma of its neighbours, not a weight of its own); one without a sigma takes the
    // variance of one unit of the file's intensity, scaled as its intensity is.
    if (v < 1.0e-5f) v = Pattern_Reader.fac_y * Pattern_Reader.fac_y;
    // A deviation whose square overflows single precision (1e30, say) would weigh the point by
    // nothing and make the sum of the variances infinite.
    Check_Finite_Point("a multi-bank TOF file", y, v);
    c.Y(k) = y >= 1.0e-5f ? y : 1.0e-5f;
    c.VAR(k) = v;
    c.IWW(k) = ralf ? 1 : std::max(1, qp::Nearest_Integer(c.Y(k) / c.VAR(k)));
    c.TXV(k) = x;
    if (k > 1) sum_steps += c.TXV(k) - c.TXV(k - 1);
  }
  if (k < 2) Stop_Data_Reading(" Error reading a multi-bank TOF file: a bank of fewer than two points ");
  if (counted && lines < gsas.nchan) Warn_Short_GSAS_Bank(gsas.ibank, lines, gsas.nchan);
  if (ralf) {
    for (int i = 1; i < k; ++i) {
      const float d = c.TXV(i + 1) - c.TXV(i);
      if (!(d > 0.0f)) Stop_Data_Reading(" Error reading a multi-bank TOF file: a RALF bin without positive width ");
      c.Y(i) /= d;
      c.VAR(i) /= d * d;
      c.IWW(i) = std::max(1, qp::Nearest_Integer(c.Y(i) / c.VAR(i)));
    }
  } else {
    Treat_Bins(c, k);
  }
  p.NPTS = k;
  p.Thmin = c.TXV(1);
  p.Thmax = c.TXV(k);
  p.Step = static_cast<float>(sum_steps / (k - 1));
  List_Line(qs::Write_Format("(a,e14.6)", "    Sum of variances: ", static_cast<float>(sum_var)));
  if (sum_var < 1.0e-5) {
    for (int i = 1; i <= k; ++i) c.VAR(i) = std::max(c.Y(i), 1.0e-5f);
    p.Cnorm = 1.0f;
    List_Line("    Warning! Problem reading variances! => Variance assumed to be equal to Intensity ");
  } else {
    double s = 0.0;
    for (int i = 1; i <= k; ++i) s += static_cast<double>(c.Y(i)) * c.Y(i) / c.VAR(i);
    List_Line(qs::Write_Format("(a,f12.4)", "    Maximum R-expected: ", static_cast<float>(100.0 * std::sqrt(k / s))));
  }
}

}  // namespace tarnvale
