// Listings of numor records.
#include "instrument/numor_listings.h"

#include <algorithm>
#include <cmath>

#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::instrument {

namespace {

using system::Write_Format;
using Lines = std::vector<std::string>;

// Lays out numor records as lists of text lines and, on request, writes them to a unit. Each
// listing begins with the common block from Opening, appends labelled values in a fixed order and
// returns the finished list; the full powder and single-crystal listings end with their frames.
// The Write functions build the whole list first and pass it to Write_Lines. The records are only
// read, and nothing is kept between calls.
std::string Dash_Line() { return " " + std::string(75, '-'); }

// Nearest integer, halves away from zero; values beyond any field stay beyond it.
long long Rounded(double v) {
  // Tested first because NaN fails every comparison below and would reach llround, whose result is
  // then unspecified. The twelve digits returned are wider than the 8-character fields these
  // numbers are printed in.
  if (!std::isfinite(v)) return 999999999999LL;
  // llround has no defined result outside the range of long long, so large values are replaced
  // while their sign is kept. Ordinary values round as 2.5 to 3 and -2.5 to -3.
  if (std::fabs(v) > 1.0e15) return v > 0 ? 999999999999LL : -999999999999LL;
  return std::llround(v);
}

// A template because the powder and single-crystal records are separate types; it needs only the
// members numor, instrument, header, title and scan_type, under the same names in both.
template <class Numor>
void Opening(const Numor& num, const char* title, Lines& out) {
  out.push_back(Dash_Line());
  out.push_back(Write_Format("(a,i6,a,a)", title, num.numor, " of instrument ",
                             std::string(strings::Trim_Right(num.instrument))));
  out.push_back(Dash_Line());
  out.push_back(" ");
  out.push_back("         HEADER: " + std::string(strings::Trim_Right(num.header)));
  out.push_back("          TITLE: " + std::string(strings::Trim_Right(num.title)));
  out.push_back("      INTRUMENT: " + std::string(strings::Trim_Right(num.instrument)));
  out.push_back("      SCAN_TYPE: " + std::string(strings::Trim_Right(num.scan_type)));
}

// All single values share this layout, three decimals in 14 characters, so they line up when the
// labels have equal length. The text in after follows the number directly and must bring its own
// leading blank, as " Kelvin" does.
void Value(Lines& out, const char* label, float v, const char* after = "") {
  out.push_back(Write_Format("(a,f14.3,a)", label, v, after));
}

// Ends with the heading of the count profile, so the frame lines have to be appended right after
// this call.
template <class Numor>
void Counts_Summary(const Numor& num, Lines& out) {
  out.push_back(Write_Format("(a,i6)", "  Calc. angl. type: ", num.calc_angle_type));
  out.push_back(Write_Format("(a,i6)", "  Principal  angle: ", num.principal_angle));
  out.push_back(Write_Format("(a,i6)", "  Number of frames: ", num.n_frames));
  out.push_back(Write_Format("(a,i6)", "  Number of angles: ", num.n_angles));
  out.push_back(Write_Format("(a,i6)", "  Number of pixels: ", num.n_pixels));
  out.push_back(" ");
  out.push_back("  Profile with all counts in detector: ");
}

void Orientation_Block(const SXTAL_Numor_Type& num, Lines& out) {
  out.push_back(" ");
  out.push_back("       ORIENTATION MATRIX  UB");
  out.push_back(" --------------------------------------");
  out.push_back(" ");
  // One line per row of the matrix, the first index being the row.
  for (int i = 0; i < 3; ++i) out.push_back(Write_Format("(2x,3f12.7)", num.ub[i][0], num.ub[i][1], num.ub[i][2]));
  out.push_back(" ");
}

const char* Scan_Unit(const SXTAL_Numor_Type& num) {
  return strings::Trim_Right(num.scan_type) == "phi" ? " r.l.u." : " ";
}

// A null unit selects standard output; a given one is read through the pointer and not changed.
void Write_Lines(const Lines& lines, const int* unit) {
  const int u = unit != nullptr ? *unit : system::Standard_Output_Unit;
  for (const auto& line : lines) system::Write_Record(u, line);
}

}  // namespace

Lines Numor_Header_Info_Lines(const Powder_Numor_Type& num) {
  Lines out;
  Opening(num, " ---  Header Information about the NUMOR: ", out);
  Value(out, "     SCAN_START: ", num.scans[0]);
  Value(out, "     SCAN_STEP : ", num.scans[1]);
  Value(out, "      MONITOR: ", num.monitor);
  Value(out, "    TIME(seg): ", num.time);
  Value(out, "    Temp-SETPNT: ", num.conditions[0], " Kelvin");
  Value(out, "    Temp-REGUL.: ", num.conditions[1], " Kelvin");
  Value(out, "    Temp-SAMPLE: ", num.conditions[2], " Kelvin");
  // Element 3 of the conditions is passed over here: the full listings print it as the voltmeter
  // reading between the sample temperature and the field.
  Value(out, " Magnetic Field: ", num.conditions[4]);
  out.push_back(" ");
  return out;
}

Lines Powder_Numor_Info_Lines(const Powder_Numor_Type& num) {
  Lines out;
  Opening(num, " ---  Information about the NUMOR: ", out);
  const char* angle_labels[] = {
      "      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ", "    ANGLE_GAMMA: ", "      ANGLE_PSI: "};
  // Labels and angles are matched by position alone, so the order of the labels must follow that
  // of the record's angles.
  for (int i = 0; i < 5; ++i) Value(out, angle_labels[i], num.angles[i]);
  Value(out, "     SCAN_START: ", num.scans[0]);
  Value(out, "     SCAN_STEP : ", num.scans[1]);
  Value(out, "     SCAN_WIDTH: ", num.scans[2]);
  Value(out, "      MONITOR: ", num.monitor);
  Value(out, "    TIME(min): ", num.time);
  Value(out, "    Temp-SETPNT: ", num.conditions[0], " Kelvin");
  Value(out, "    Temp-REGUL.: ", num.conditions[1], " Kelvin");
  Value(out, "    Temp-SAMPLE: ", num.conditions[2], " Kelvin");
  Value(out, "      VOLTMETER: ", num.conditions[3]);
  Value(out, " Magnetic Field: ", num.conditions[4]);
  out.push_back(" ");
  Counts_Summary(num, out);
  // The frames and cells the arrays hold.
  const int frames = std::min(num.n_frames, num.counts.cols);
  // The counts are stored with cells as rows and frames as columns. Taking the smaller of the
  // announced and the stored number keeps the loops inside the array, and an empty array gives no
  // count lines at all.
  const int cells = std::min(num.n_pixels, num.counts.rows);
  std::vector<long long> row;
  for (int f = 0; f < frames; ++f) {
    // Ten cells to a line, with a new line begun for every frame: 25 cells give lines of 10, 10
    // and 5 numbers. Nothing marks the frame borders, so a reader must work them out from the
    // number of pixels.
    for (int j = 0; j < cells; j += 10) {
      row.clear();
      for (int i = j; i < std::min(j + 10, cells); ++i) row.push_back(Rounded(num.counts(i, f)));
      // The format has ten fields, and the row never holds more than ten numbers; the last line of
      // a frame may hold fewer.
      out.push_back(Write_Format("(10i8)", row));
    }
  }
  return out;
}

// The short single-crystal listing: it stops after the orientation matrix and prints neither
// angles nor frames, which SXTAL_Numor_Info_Lines adds.
Lines Numor_Info_Lines(const SXTAL_Numor_Type& num) {
  Lines out;
  Opening(num, " ---  Information about the NUMOR: ", out);
  out.push_back(Write_Format("(a,3f8.3)", "      HKL(Min.): ", num.hkl_min[0], num.hkl_min[1], num.hkl_min[2]));
  out.push_back(Write_Format("(a,3f8.3)", "      HKL(Max.): ", num.hkl_max[0], num.hkl_max[1], num.hkl_max[2]));
  Value(out, "     SCAN_START: ", num.scans[0], Scan_Unit(num));
  Value(out, "     SCAN_STEP : ", num.scans[1], Scan_Unit(num));
  Value(out, "     SCAN_WIDTH: ", num.scans[2], Scan_Unit(num));
  Value(out, "    Temp-SETPNT: ", num.conditions[0], " Kelvin");
  Value(out, "    Temp-REGUL.: ", num.conditions[1], " Kelvin");
  Value(out, "    Temp-SAMPLE: ", num.conditions[2], " Kelvin");
  Value(out, "      VOLTMETER: ", num.conditions[3]);
  Value(out, " Magnetic Field: ", num.conditions[4]);
  Orientation_Block(num, out);
  return out;
}

Lines SXTAL_Numor_Info_Lines(const SXTAL_Numor_Type& num) {
  Lines out;
  Opening(num, " ---  Information about the NUMOR: ", out);
  out.push_back(Write_Format("(a,f8.3)", "  COUPLING_FACT: ", num.coupling_factor));
  out.push_back(Write_Format("(a,3f8.3)", "      HKL(Min.): ", num.hkl_min[0], num.hkl_min[1], num.hkl_min[2]));
  out.push_back(Write_Format("(a,3f8.3)", "      HKL(Max.): ", num.hkl_max[0], num.hkl_max[1], num.hkl_max[2]));
  out.push_back(Write_Format("(a,3f8.3)", "      DELTA-hkl: ", num.delta_hkl[0], num.delta_hkl[1], num.delta_hkl[2]));
  const char* angle_labels[] = {
      "      ANGLE_PHI: ", "      ANGLE_CHI: ", "    ANGLE_OMEGA: ", "    ANGLE_GAMMA: ", "      ANGLE_PSI: "};
  // The blank passed as the last argument ends each of these lines with one more character than
  // the same lines of the powder listing.
  for (int i = 0; i < 5; ++i) Value(out, angle_labels[i], num.angles[i], " ");
  Value(out, "     SCAN_START: ", num.scans[0], Scan_Unit(num));
  Value(out, "     SCAN_STEP : ", num.scans[1], Scan_Unit(num));
  Value(out, "     SCAN_WIDTH: ", num.scans[2], Scan_Unit(num));
  Value(out, "         PRESET: ", num.preset);
  Value(out, "    Temp-SETPNT: ", num.conditions[0], " Kelvin");
  Value(out, "    Temp-REGUL.: ", num.conditions[1], " Kelvin");
  Value(out, "    Temp-SAMPLE: ", num.conditions[2], " Kelvin");
  Value(out, "      VOLTMETER: ", num.conditions[3]);
  Value(out, " Magnetic Field: ", num.conditions[4]);
  Orientation_Block(num, out);
  Counts_Summary(num, out);
  // A frame is listed only if the angle array has a column for it and, when counts are allocated,
  // the count array too. Without counts the frames are still listed, with a sum of 0.
  const int frames = std::min(
      num.n_frames, std::min(num.tmc_angles.cols, num.counts.allocated() ? num.counts.cols : num.tmc_angles.cols));
  for (int f = 0; f < frames; ++f) {
    // Missing rows of a short column are written as 0.
    auto t = [&](int r) { return r < num.tmc_angles.rows ? num.tmc_angles(r, f) : 0.0f; };
    // Summed in double precision, which holds whole numbers exactly far beyond the range of a
    // float, so adding many cells does not lose single counts.
    double sum = 0.0;
    if (num.counts.allocated())
      for (int i = 0; i < num.counts.rows; ++i) sum += num.counts(i, f);
    // Rows 0, 1, 3 and 4 of the column come first as reals; row 2 is moved behind them and printed
    // as a whole number beside the summed counts. The line is 4 * 12 + 2 * 8 = 64 characters wide.
    out.push_back(Write_Format("(4f12.2,2i8)", t(0), t(1), t(3), t(4), Rounded(t(2)), Rounded(sum)));
  }
  return out;
}

// The listing is complete before the first record is written, so the unit gets the same lines that
// Numor_Header_Info_Lines returns.
void Write_Numor_Header_Info(const Powder_Numor_Type& num, const int* unit) {
  Write_Lines(Numor_Header_Info_Lines(num), unit);
}
void Write_Powder_Numor_Info(const Powder_Numor_Type& num, const int* unit) {
  Write_Lines(Powder_Numor_Info_Lines(num), unit);
}
void Write_Numor_Info(const SXTAL_Numor_Type& num, const int* unit) { Write_Lines(Numor_Info_Lines(num), unit); }
void Write_SXTAL_Numor_Info(const SXTAL_Numor_Type& num, const int* unit) {
  Write_Lines(SXTAL_Numor_Info_Lines(num), unit);
}

}  // namespace quellix::instrument
