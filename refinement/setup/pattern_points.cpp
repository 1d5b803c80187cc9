// The points of each pattern at the start of a run.
#include "setup/pattern_points.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "patterns/pattern_text.h"
#include "model/pcr_model.h"
#include "base/setup_output.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;

// Every failure while reading the file returns through here. The text given stands between " => "
// and " in the intensity-correction file: ", so it must be a phrase that reads on into those
// words, as "Error reading a pair" does, with no full stop.
Read_Status Correction_File_Error(std::string_view what) {
  return Setup_Reading_Stopped(std::string(" => ") + std::string(what) +
                               " in the intensity-correction file: " + Shell_Files.Open_Names[0]);
}

// A '/' ends the values of a free-format line: "1/2" was read as 1 and the values after it kept
// what they held (0). The line the last read ended in is checked and the reading stopped there.
bool Slash_Hides_Values_Read() { return qs::Slash_Hides_Values(qs::Last_List_Unit_Record()); }

// Takes the line number from where the unit stands now, so it must be called before anything more
// is read from the unit.
Read_Status Slash_Error() {
  return Correction_File_Error("A '/' ends the numbers of line " +
                               std::to_string(qs::Unit_Line_Number(Correction_Unit)));
}

// Reads `count` values into table[1..count] in one free-format read.
Read_Status Read_Values(float* table, int count) {
  // One target per element from table[1] on, so the values may run over several lines of the file;
  // table must have at least count + 1 elements, because element 0 is left alone.
  std::vector<qs::Format_Target> targets;
  for (int j = 1; j <= count; ++j) targets.emplace_back(table[j]);
  if (qs::Read_List_Unit(Correction_Unit, targets) != 0) return Correction_File_Error("Error reading the coefficients");
  if (Slash_Hides_Values_Read()) return Slash_Error();
  return Read_Status::Done;
}

}  // namespace

Read_Status Read_Correction_File(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  Open_Run_File(run_file::Corrections, pattern);
  if (Open_Error_Stop() == Read_Status::Stopped) return Read_Status::Stopped;
  // Both tables are cleared before reading because the branches below fill only what the file
  // gives: kind 1 never touches the second table, and Correction_At relies on zeros for what was
  // not supplied.
  pat.Int_Cor_Table1.fill(0.0f);
  pat.Int_Cor_Table2.fill(0.0f);
  std::string title;
  // The first record is a title. It is read only to step past it, so that the numeric reads start
  // on the second line.
  qs::Read_Record(Correction_Unit, title);
  // Cor 1 carries no count in the file: pairs are read until the file ends, and the count comes
  // from the loop.
  if (pat.Cor == 1) {
    int count = 0;
    for (;;) {
      float a = 0.0f, b = 0.0f;
      const int status = qs::Read_List_From_Unit(Correction_Unit, a, b);
      // Running out of file is the normal end of the pair table, so it is tested before the
      // general error test.
      if (status == qs::IO_End_Of_File) break;
      if (status != 0) return Correction_File_Error("Error reading a pair");
      if (Slash_Hides_Values_Read()) return Slash_Error();
      // Tested before the pair is stored, so the index never passes the table limit. A file
      // holding exactly the limit is accepted, since its next read meets the end of the file.
      if (count == PCR_Correction_Terms) return Correction_File_Error("More than 150 pairs");
      ++count;
      pat.Int_Cor_Table1[count] = a;
      pat.Int_Cor_Table2[count] = b;
    }
    // The order is count, kind, sub-kind. The kind stays 0 for a pair table, so
    // Apply_Intensity_Correction passes over it.
    pat.Int_Cor_Counts = {count, 0, 0};
  } else if (pat.Cor == 2) {
    int kind = 0, sub_kind = 0, m = 0;
    if (qs::Read_List_From_Unit(Correction_Unit, kind, sub_kind, m) != 0)
      return Correction_File_Error("Error reading the kind");
    if (Slash_Hides_Values_Read()) return Slash_Error();
    // The count comes from the file and becomes an index into both tables, so both bounds are
    // checked before it is used.
    if (m < 0 || m > PCR_Correction_Terms)
      return Correction_File_Error("More than 150 coefficients, or a negative count,");
    if (kind == 1) {
      if (Read_Values(pat.Int_Cor_Table1.data(), m) == Read_Status::Stopped) return Read_Status::Stopped;
    } else if (kind == 2) {
      // Kind 2 has one more text record between the line of counts and the coefficients; kind 1
      // has none.
      std::string skipped;
      qs::Read_Record(Correction_Unit, skipped);
      // Each coefficient is followed by its standard deviation: m = 2 reads A_1 B_1 A_2 B_2.
      std::vector<qs::Format_Target> targets;
      for (int j = 1; j <= m; ++j) {
        targets.emplace_back(pat.Int_Cor_Table1[j]);
        targets.emplace_back(pat.Int_Cor_Table2[j]);
      }
      if (qs::Read_List_Unit(Correction_Unit, targets) != 0)
        return Correction_File_Error("Error reading the coefficients");
      if (Slash_Hides_Values_Read()) return Slash_Error();
    }
    pat.Int_Cor_Counts = {m, kind, sub_kind};
  }
  qs::Close_Unit(Correction_Unit);
  return Read_Status::Done;
}

// Chooses the formula by the sub-kind alone; the caller checks the kind. A sub-kind other than 1
// or 2 gives the defaults C = 1 and V = 0, which is no correction. Example for sub-kind 1 with A =
// 1, 0.5, B = 0.1, 0.02 and x = 2: C = 1 + 0.5*2 = 2 and V = 0.01 + 0.0004*4 = 0.0116.
Correction_Value Correction_At(int pattern, float x) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int m = pat.Int_Cor_Counts[0];
  const int u = pat.Int_Cor_Counts[2];
  const auto& a = pat.Int_Cor_Table1;  // coefficients A_1..A_m
  const auto& b = pat.Int_Cor_Table2;  // their standard deviations B_1..B_m
  // Coefficients past the count are 0 (the table is cleared when it is read).
  auto A = [&](int j) { return j <= m ? a[j] : 0.0f; };
  auto B = [&](int j) { return j <= m ? b[j] : 0.0f; };
  Correction_Value out;
  if (u == 1) {
    double c = 0.0, v = 0.0, power = 1.0;
    for (int j = 1; j <= m; ++j) {
      c += A(j) * power;
      v += static_cast<double>(B(j)) * B(j) * power * power;
      power *= x;
    }
    out.C = static_cast<float>(c);
    out.V = static_cast<float>(v);
  } else if (u == 2) {
    // C = A1 + A2 g + sum_k A(4+2k) exp(-A(5+2k) x^2), g = exp(-A3/x^2)/x^5. Its variance is the
    // sum of (dC/dA_j)^2 B_j^2, as for the polynomial.
    const double x2 = static_cast<double>(x) * x;
    // At x = 0 this divides by zero and C is not finite; Apply_Intensity_Correction stops the run
    // on that.
    const double g = std::exp(-A(3) / x2) / std::pow(static_cast<double>(x), 5);
    double c = A(1) + A(2) * g;
    double v = static_cast<double>(B(1)) * B(1) + g * g * B(2) * B(2);
    // A3 stands only in the exponent, so dg/dA3 = -g/x^2.
    const double dc_da3 = -A(2) * g / x2;
    v += dc_da3 * dc_da3 * B(3) * B(3);
    if (m >= 4) {
      // An even m ends with a height that has no width. The width then reads as 0 and the term is
      // the constant A(m): m = 6 gives two pairs, A4 with A5 and A6 with width 0.
      const int pairs = (m - 2) / 2;
      for (int k = 0; k < pairs; ++k) {
        const double e = std::exp(-A(5 + 2 * k) * x2);
        c += A(4 + 2 * k) * e;
        const double d_height = e, d_width = -A(4 + 2 * k) * x2 * e;
        v += d_height * d_height * B(4 + 2 * k) * B(4 + 2 * k) + d_width * d_width * B(5 + 2 * k) * B(5 + 2 * k);
      }
    }
    out.C = static_cast<float>(c);
    out.V = static_cast<float>(v);
  }
  return out;
}

void Apply_Intensity_Correction(int pattern) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  if (pat.Cor != 2 || pat.Int_Cor_Counts[1] != 2) return;
  const int u = pat.Int_Cor_Counts[2];
  if (u != 1 && u != 2) return;
  for (int i = 1; i <= pat.NPTS; ++i) {
    const float x = Pattern_Arrays.TXV(i, pattern);
    const Correction_Value c = Correction_At(pattern, x);
    // The comparison with 0 is false for NaN, so the finiteness test is needed as well.
    if (c.C == 0.0f || !std::isfinite(c.C))
      Stop_Setup(qs::Write_Format("(a,i6,a,f14.4)", " => The intensity correction is zero or not a number at point ", i,
                                  " of abscissa ", x));
    float& y = Pattern_Arrays.Y(i, pattern);
    float& v = Pattern_Arrays.VAR(i, pattern);
    // The variance of y/C when both y and C are uncertain.
    const float c2 = c.C * c.C;
    // The variance needs the uncorrected y, so it is computed before y is divided. With y = 100, v
    // = 100, C = 2 and V = 0.01 it becomes 25 + 6.25 = 31.25, and y becomes 50.
    v = v / c2 + y * y * c.V / (c2 * c2);
    y /= c.C;
  }
}

void Make_Calculation_Grid(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  // Written as a negation so that a NaN step is refused too.
  if (!(pat.Step > 0.0f))
    Stop_Setup(qs::Write_Format("(a,i3)", " => The step of a calculated pattern must be positive: pattern ", pattern));
  // Of the 1.5, 1 counts the first point and 0.5 rounds, so a quotient just under a whole number
  // does not lose the last point. From 10 to 20 in steps of 0.02 the sum is 501.5, which gives 501
  // points.
  const double points = (static_cast<double>(pat.Thmax) - pat.Thmin) / pat.Step + 1.5;
  // A range of more points than an int holds counts as the most it holds: the point limit stops it.
  const int n = points < 1.0 ? 0 : quellix::patterns::Int_Part(points);
  // Stored before the limit check, which reads NPTS from the pattern; an empty range leaves it at
  // 0.
  pat.NPTS = n;
  pat.Constant_Step = 1;
  if (n < 1) return;
  // The grid must fit the pattern arrays before it is written.
  Check_Pattern_Limits(pattern);
  // Each abscissa is computed from its index and not by repeated addition, so rounding errors do
  // not build up along the grid.
  for (int i = 1; i <= n; ++i) Pattern_Arrays.TXV(i, pattern) = pat.Thmin + static_cast<float>(i - 1) * pat.Step;
}

void Finish_Observed_Pattern(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int n = pat.NPTS;
  if (pat.Constant_Step == 0 && pat.Prf == Prf_Eight_Columns) pat.Prf = -Prf_Plotter;
  // Overwrites whatever variances reading and correction left, so it must follow
  // Apply_Intensity_Correction, which would otherwise rescale the ones.
  if (pat.Iwg == Iwg_Unit)
    for (int i = 1; i <= n; ++i) Pattern_Arrays.VAR(i, pattern) = 1.0f;
  if (pat.Ste >= 2) List_Line("(a,i2)", " => The number of data points has been reduced by a factor of ", pat.Ste);
  // The range listed is that of the points actually held; the limits of the pattern serve only
  // when it has no points.
  const float x_min = n >= 1 ? Pattern_Arrays.TXV(1, pattern) : pat.Thmin;
  const float x_max = n >= 1 ? Pattern_Arrays.TXV(n, pattern) : pat.Thmax;
  for (int unit : {Summary_Unit, Listing_Unit}) {
    if (pat.Uni == Uni_TOF) {
      qs::Write_Format_To_Unit(unit, "(a)", " ==> T.O.F. range, and number of points:");
      qs::Write_Format_To_Unit(unit, "(2(a,f14.6),/,a,i6)", "    TOFmin: ", x_min, "  TOFmax: ", x_max,
                               "    No. of points: ", n);
    } else if (pat.Uni == Uni_Energy) {
      qs::Write_Format_To_Unit(unit, "(a)", " ==> Energy range, and number of points:");
      qs::Write_Format_To_Unit(unit, "(2(a,f14.6),/,a,i6)", "   Emin: ", x_min, "  Emax: ", x_max,
                               "    No. of points: ", n);
    } else {
      qs::Write_Format_To_Unit(unit, "(a)", " ==> Angular range, step and number of points:");
      qs::Write_Format_To_Unit(unit, "(3(a,f14.6),a,i6)", "     2Thmin: ", x_min, "  2Thmax: ", x_max,
                               "  Step: ", pat.Step, "  No. of points: ", n);
    }
  }
}

void Check_Pattern_Limits(int pattern) {
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int n = pat.NPTS;
  const int max_points = Run_Dimensions.MaxPOINT;
  if (max_points < n) {
    List_Line("(a,i5,a,/,5x,i5,a)", " => Program can handle only", max_points, " points", n, " points were input");
    Write_Screen_Message(" Too many data points NPTS>MaxPOINT!");
    Stop_Setup(" Too many data points ");
  }
  if (pat.Nba == 2 && pat.Nba_Sign < 0) {
    // Half away from zero, as nint rounds.
    const long window = std::lround(pat.Fourier_Filter_Window);
    // The transform length is the smallest power of 2 that holds twice the points plus twice the
    // window. With 3000 points and a window of 50, 6100 are needed and m is 8192, so a pattern
    // within the point limit can still fail here. The sum is kept in 64 bits so that doubling
    // cannot overflow an int.
    const std::int64_t needed = 2 * static_cast<std::int64_t>(n) + 2 * window;
    std::int64_t m = 2;
    while (m < needed) m *= 2;
    if (m > max_points) {
      Write_Screen_Message(qs::Write_Format("(a,i8)", " Too many data points for Fourier filtering, NPTS= ", n));
      Write_Screen_Message(qs::Write_Format(
          "(a,f10.2)", "                                          FWINDOW= ", pat.Fourier_Filter_Window));
      Write_Screen_Message(qs::Write_Format("(a,i8)", " Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= ", m));
      Write_Screen_Message(qs::Write_Format("(a,i8)", " M(2^k) should be less than ", max_points));
      Stop_Setup(" You should diminish your maximum 2Theta/TOF/En ! ");
    }
  }
}

std::string Data_Format_Line(int pattern) {
  const int ins = PCR_Patterns[pattern].Ins;
  const char* text = nullptr;
  switch (ins) {
    case 0: text = " => Data supplied in free format for pattern:"; break;
    case 1: text = " => Data in KA7,KC7 (KVR) format for pattern:"; break;
    case 2: text = " => Data in KB7(KVR) format, Step=0.2 in 2theta for pattern:"; break;
    case 3: text = " => Data in KB7,KL7 format for pattern:"; break;
    case 4:
    // Only codes 4, 11 and 14 are also taken with a negative sign; another negative code falls to
    // the default.
    case -4: text = " => Data in BNBL(Synchrotron) format for pattern:"; break;
    case 5: text = " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:"; break;
    case 6: text = " => Data in KA7,KC7 format as prepared by KA7(KC7)SUM for pattern:"; break;
    case 7: text = " => Data in KD7,KL7L format for pattern:"; break;
    case 8: text = " => Data in DMC format at Wurenlingen for pattern:"; break;
    case 9: text = " => UXD data from Socabim Eva-2 Software for pattern:"; break;
    case 10: text = " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:"; break;
    case 11:
    case -11: text = " => Variable time data collection (format as LHPM) for pattern:"; break;
    case 12: text = " => Data read from GSAS file for pattern:"; break;
    case 13: text = " => Data in PANalytical format (csv, udf, jcp, xrdml) for pattern:"; break;
    case 14:
    case -14: text = " => Multi-bank TOF data (BANK records, then TOF Intens sigma) for pattern:"; break;
    // Returns here because text is still null, and a std::string must not be built from a null
    // pointer.
    default: return {};
  }
  return text;
}

}  // namespace tarnvale
