// The pattern listing, the eight-column profile file, the calculated pattern, the Igor file and
// the two-file plot formats.
#include "output/plot_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "math/vector_matrix.h"
#include "output/prf_file.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/stop_file_and_clocks.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

using quellix::strings::Trim_Right;
using quellix::system::Write_Format_To_Unit;
using quellix::system::Write_Format_Unit;

namespace {

// The count is held to the extent of the Y array, so loops up to it stay inside the column even if
// NPTS is larger.
int Points(int n) { return static_cast<int>(std::min<std::int64_t>(PCR_Patterns[n].NPTS, Pattern_Arrays.Y.n1)); }

// A negative count becomes 0 and a count beyond the reflection table is cut to its extent. The
// pattern number plays no part in the result.
int Reflections(int /*n*/, int q) { return static_cast<int>(std::clamp<std::int64_t>(q, 0, Refl_Arrays.IREFS.n1)); }

// Both limits belong to the region. The number of regions is capped at the size of the table
// before it is scanned.
bool In_Excluded(const PCR_Pattern_Type& pat, float x) {
  for (int e = 1; e <= std::min(pat.Nex, PCR_Max_Excluded_Regions); ++e) {
    if (pat.Excl_Low[e] <= x && x <= pat.Excl_High[e]) return true;
  }
  return false;
}

// The decimals of the intensities of the eight-column profile file, by the largest of them.
int Eight_Column_Decimals(float imax) {
  // Each limit keeps the value within seven characters: 99.9999 fills the field with four
  // decimals, while 100.0000 would need eight, so from 100 on one decimal is given up, and so on
  // for each further digit.
  if (imax < 100.0f) return 4;
  if (imax < 1000.0f) return 3;
  if (imax < 10000.0f) return 2;
  if (imax < 100000.0f) return 1;
  return 0;
}

// An intensity in the seven columns of the eight-column profile file, which its reader takes as
// F7.0: the field F7.d where the value fits it; otherwise the whole number without its point
// (1234567), and from ten million on a mantissa of four digits and its exponent (1.235E7), where
// the field gave seven asterisks, which stop the reading of the file.
void Append_Eight_Column_Value(std::string& text, float value, int decimals) {
  constexpr int Width = 7;
  const std::size_t start = text.size();
  quellix::system::Append_Fixed_Field(text, value, Width, decimals);
  // The search begins at start, so asterisks left by earlier columns of the same record do not
  // count. Values that are not finite keep whatever the fixed field produced.
  if (text.find('*', start) == std::string::npos || !std::isfinite(value)) return;
  text.resize(start);
  const double whole = std::round(static_cast<double>(value));
  std::array<char, 32> digits{};
  // These bounds are what seven characters can hold: 9999999 without a sign, or -999999 with one.
  if (std::fabs(whole) < 1.0e7 && whole > -1.0e6) {
    std::snprintf(digits.data(), digits.size(), "%7.0f", whole);
    text += digits.data();
    return;
  }
  // d.ddde+XX from the C library, rounded with its carry, then the exponent without sign and zeros.
  const int mantissa_decimals = value < 0.0f ? 2 : 3;
  // The mantissa gives up decimals until the field fits. For 1.234E10, eight characters long, the
  // next pass yields 1.23E10 with seven. A negative value starts with one decimal fewer because
  // its sign takes a place.
  for (int m = mantissa_decimals; m >= 0; --m) {
    std::snprintf(digits.data(), digits.size(), "%.*e", m, static_cast<double>(value));
    const std::string_view e(digits.data());
    const std::size_t at = e.find('e');
    // The conversion to an integer drops the plus sign and leading zeros of the exponent, so e+07
    // becomes E7.
    const std::string field = std::string(e.substr(0, at)) + "E" + std::to_string(std::atoi(e.data() + at + 1));
    if (static_cast<int>(field.size()) <= Width) {
      text += std::string(static_cast<std::size_t>(Width) - field.size(), ' ') + field;
      return;
    }
  }
  text += std::string(Width, '*');
}

// Writes a column of intensities of pattern n, eight a line, each in seven columns, a blank between.
void Write_Eight_Column_Values(int unit, int decimals, const float* column, int count) {
  // An empty column still takes one blank record, so the number of sections in the file does not
  // depend on the data.
  if (count == 0) {
    quellix::system::Write_Record(unit, "");
    return;
  }
  std::string record;
  for (int i = 0; i < count; ++i) {
    if (i % 8 != 0) record += ' ';
    Append_Eight_Column_Value(record, column[i], decimals);
    // A record goes out after the eighth value or after the last one; ten values give a line of
    // eight and a line of two.
    if (i % 8 == 7 || i == count - 1) {
      quellix::system::Write_Record(unit, record);
      record.clear();
    }
  }
}

// Writes values of a column of pattern n through the format.
void Write_Column(int unit, const char* format, const float* column, int count) {
  // The scratch list is one buffer reused by the writers here, so it has to be cleared before it
  // is filled, or values of an earlier record would be printed again.
  auto& values = quellix::system::detail::Value_Scratch();
  values.clear();
  for (int i = 0; i < count; ++i) values.emplace_back(column[i]);
  if (count == 0) {
    quellix::system::Write_Record(unit, "");
    return;
  }
  Write_Format_Unit(unit, format, values);
}

// Returns the number of an open unit, or 0 when no unit is free or the file can't be opened. An
// existing file of that name is replaced. The caller has to test for 0 and close the unit when it
// is done.
int Open_Output(const std::string& name) {
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (unit <= 0) return 0;
  if (quellix::system::Open_Unit(unit, name,
                                 {quellix::system::File_Status::Replace, quellix::system::File_Action::Write}) != 0) {
    Write_Screen_Message(" => Error opening file: " + name);
    return 0;
  }
  return unit;
}

// Turns YYYYMMDD into DD/MM/YYYY; a text shorter than eight characters is passed through as it is.
std::string Date_Text(const std::string& date) {
  return date.size() >= 8 ? date.substr(6, 2) + "/" + date.substr(4, 2) + "/" + date.substr(0, 4) : date;
}
// Turns 142530.123 into 14:25:30, dropping the fraction; a text shorter than six characters is
// returned unchanged.
std::string Time_Text(const std::string& time) {
  return time.size() >= 6 ? time.substr(0, 2) + ":" + time.substr(2, 2) + ":" + time.substr(4, 2) : time;
}

}  // namespace

// Prints the points in pages of 240, as 60 rows of four groups. The points run down the columns,
// not along the rows, so the first row of a page holds points 1, 61, 121 and 181 of that page. The
// listing unit is neither opened nor closed here.
void Write_Pattern_Fixed_Columns(int n) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const auto& pa = Pattern_Arrays;
  const int npts = Points(n);
  const char* page = pat.Uni == Uni_Angle ? "(1('1 ',4('2THETA   YOBS    YCALC VARIANCE '),/,60(4(' ',F7.3,3F8.0),/)))"
                     : pat.Uni == Uni_TOF ? "(1('1 ',4('T.O.F.   YOBS    YCALC VARIANCE '),/,60(4(' ',F7.0,3F8.0),/)))"
                                          : "(1('1 ',4('Energy   YOBS    YCALC VARIANCE '),/,60(4(' ',F7.0,3F8.0),/)))";
  const char* heading = pat.Uni == Uni_Angle ? "(/,'1 ',4('2THETA   YOBS    YCALC VARIANCE '))"
                        : pat.Uni == Uni_TOF ? "(/,'1 ',4('T.O.F.   YOBS    YCALC VARIANCE '))"
                                             : "(/,'1 ',4('Energy   YOBS    YCALC VARIANCE '))";
  const char* row = pat.Uni == Uni_Angle ? "(4(1X,F7.3,3F8.0))" : "(4(1X,F7.0,3F8.0))";
  auto& values = quellix::system::detail::Value_Scratch();
  auto group = [&](int i) {
    values.emplace_back(pa.TXV(i, n));
    values.emplace_back(pa.Y(i, n));
    values.emplace_back(pa.YC(i, n));
    values.emplace_back(pa.VAR(i, n));
  };
  // With 500 points there are two full pages and 20 points left for the last, shorter one.
  const int full = npts / 240;
  for (int b = 0; b < full; ++b) {
    const int s = 240 * b;
    values.clear();
    // The format consumes its values row by row, so the row has to be the outer loop and the
    // column the inner one.
    for (int r = 1; r <= 60; ++r) {
      for (int c = 0; c < 4; ++c) group(s + 60 * c + r);
    }
    Write_Format_Unit(Listing_Unit, page, values);
  }
  const int rest = npts - 240 * full;
  // The heading is written before the test for remaining points, so it appears even when the full
  // pages have used them up.
  Write_Format_To_Unit(Listing_Unit, heading);
  if (rest == 0) return;
  const int s = 240 * full;
  // J is the number of complete columns and K the length of the last, partial one. For 130
  // remaining points J = 2 and K = 10, so rows 1 to 10 carry three groups and rows 11 to 60 two.
  // With J = 0 the rows past K are left out.
  const int J = rest / 60, K = rest % 60;
  for (int r = 1; r <= 60; ++r) {
    const int groups = r <= K ? J + 1 : J;
    if (groups == 0) continue;
    values.clear();
    for (int c = 0; c < groups; ++c) group(s + 60 * c + r);
    Write_Format_Unit(Listing_Unit, row, values);
  }
}

// Writes header, phase counts, observed and calculated columns, reflection codes and positions,
// then excluded regions, in that fixed order. A nonzero r adds the vectors of the phases and the
// IHKL values. Prf_Unit must be open on entry and stays open on return, unlike in
// Write_Igor_Waves, which closes it.
void Write_Pattern_8_Columns(int n, int r, int q, float Z, float Imax) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const auto& pa = Pattern_Arrays;
  const int npts = Points(n);
  q = Reflections(n, q);
  const int nph = std::clamp(PCR.Nph, 1, PCR_Max_Phases);
  Write_Format_To_Unit(Prf_Unit, "(A)", Plot_File_Title(n));
  Write_Format_To_Unit(Prf_Unit, "(A,F9.4)", "3111   1.0000", Z);
  Write_Format_To_Unit(Prf_Unit, "(2F8.3,F8.5,2I8)", pat.Thmax, pat.Thmin, pat.Step, 8, pat.Uni);
  Write_Format_To_Unit(Prf_Unit, "(I3,I7,5F10.5)", nph, npts, pat.Lambda1, pat.Lambda2, pat.GLB[glb::Zero],
                       pat.GLB[glb::SyCos], pat.GLB[glb::SySin]);
  {
    const auto& counts = PCR.Phase_Pattern_Count[n];
    auto& values = quellix::system::detail::Value_Scratch();
    values.clear();
    const int first = std::min(nph, 8);
    for (int p = 1; p <= first; ++p) values.emplace_back(counts[p]);
    for (int p = 1; p <= first; ++p) values.emplace_back(PCR_Phases[p].Nvk);
    Write_Format_Unit(Prf_Unit, "(8I5,8I3)", values);
    // The first record has room for eight phases, so the rest go into a second one whose format is
    // built to measure. Ten phases give (2i5,2i5,i5), the last field being the number of excluded
    // regions.
    if (nph > 8) {
      const int m = nph - 8;
      const std::string format = "(" + std::to_string(m) + "i5," + std::to_string(m) + "i5,i5)";
      values.clear();
      for (int p = 9; p <= nph; ++p) values.emplace_back(counts[p]);
      for (int p = 9; p <= nph; ++p) values.emplace_back(PCR_Phases[p].Nvk);
      values.emplace_back(pat.Nex);
      Write_Format_Unit(Prf_Unit, format, values);
    }
  }
  const int decimals = Eight_Column_Decimals(Imax);
  // The columns of the patterns lie one after another, each n1 long, so the column of pattern n
  // starts (n - 1) * n1 values into the storage.
  Write_Eight_Column_Values(Prf_Unit, decimals, pa.Y.data() + static_cast<std::size_t>(n - 1) * pa.Y.n1, npts);
  Write_Eight_Column_Values(Prf_Unit, decimals, pa.YC.data() + static_cast<std::size_t>(n - 1) * pa.YC.n1, npts);
  auto& values = quellix::system::detail::Value_Scratch();
  values.clear();
  for (int j = 1; j <= q; ++j) values.emplace_back(Refl_Arrays.IREFS(j, n));
  // As with the intensities, an empty list is written as one blank record, to keep its place in
  // the file.
  if (q > 0) {
    Write_Format_Unit(Prf_Unit, "(8I10)", values);
  } else {
    quellix::system::Write_Record(Prf_Unit, "");
  }
  values.clear();
  for (int j = 1; j <= q; ++j) values.emplace_back(Refl_Arrays.REFS(j, 2, n));
  if (q > 0) {
    Write_Format_Unit(Prf_Unit, "(10F8.3)", values);
  } else {
    quellix::system::Write_Record(Prf_Unit, "");
  }
  Write_Format_To_Unit(Prf_Unit, "(I8)", pat.Nex);
  for (int e = 1; e <= std::min(pat.Nex, PCR_Max_Excluded_Regions); ++e) {
    Write_Format_To_Unit(Prf_Unit, "(2F8.2)", pat.Excl_Low[e], pat.Excl_High[e]);
  }
  if (r != 0) {
    for (int p = 1; p <= nph; ++p) {
      const PCR_Phase_Type& ph = PCR_Phases[p];
      // The vector count of a phase is capped at the slots of the vector table, so a larger Nvk
      // does not read past it.
      for (int v = 1; v <= std::min(ph.Nvk, Max_Vector_Slots); ++v) {
        const Vec3f& k = ph.Magnetic.Kvec[v];
        Write_Format_To_Unit(Prf_Unit, "(3F10.5)", k[0], k[1], k[2]);
      }
    }
    values.clear();
    for (int j = 1; j <= q; ++j) values.emplace_back(Refl_Arrays.IHKL(j, n));
    if (q > 0) {
      Write_Format_Unit(Prf_Unit, "(24I3)", values);
    } else {
      quellix::system::Write_Record(Prf_Unit, "");
    }
  }
}

// Writes the calculated intensities to a file of their own. A constant step gives a header with
// start, step and end followed by bare intensities; otherwise each line holds a position and an
// intensity. If the file can't be opened, nothing is written.
void Write_Calc_Pattern(int n, float Imax) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const auto& pa = Pattern_Arrays;
  const int npts = Points(n);
  const std::string code(Trim_Right(Data_File(n)));
  const int unit = Open_Output(code + ".calc");
  if (unit == 0) return;
  const std::string title(Trim_Right(PCR.Title));
  // The nonzero test matters as well as the flag, since the point indexes below are found by
  // dividing by the step.
  if (pat.Constant_Step == 1 && pat.Step != 0.0f) {
    Write_Format_To_Unit(unit, "(A)", "! Calculated Pattern for " + code);
    Write_Format_To_Unit(unit, "(A)", "! TITLE: " + title);
    Write_Format_To_Unit(unit, "(3F15.6,A,F10.3)", pat.Th1_TOF1, pat.Step, pat.Th2_TOF2, "   TSAMP ", pat.Tsamp);
    // The plot range is held to the points of the pattern.
    const int i1 = std::max(1, static_cast<int>((pat.Th1_TOF1 - pat.Thmin) / pat.Step + 1.05f));
    // Adding 1.05 makes a one-based index and absorbs small rounding errors before truncation.
    // With Thmin = 10, a step of 0.1 and a limit of 12 the index is 21, even if the quotient comes
    // out as 19.98 instead of 20.
    const int i2 = std::min(npts, static_cast<int>((pat.Th2_TOF2 - pat.Thmin) / pat.Step + 1.05f));
    const char* f = Imax < 100.0f      ? "(8(f7.4,1x))"
                    : Imax < 1000.0f   ? "(8(f7.3,1x))"
                    : Imax < 10000.0f  ? "(8(f7.2,1x))"
                    : Imax < 100000.0f ? "(8(f7.1,1x))"
                                       : "(8(f9.0,1x))";
    // A plot range that misses the pattern leaves i2 below i1; the test then skips the column,
    // whose count would be zero or negative.
    if (i2 >= i1) Write_Column(unit, f, &pa.YC(i1, n), i2 - i1 + 1);
  } else {
    Write_Format_To_Unit(unit, "(A)", "XYDATA");
    Write_Format_To_Unit(unit, "(A)", "! Calculated pattern for data  file: " + code);
    Write_Format_To_Unit(unit, "(A)", "! Calculated pattern using PCR file: " + std::string(Trim_Right(Data_File(0))));
    Write_Format_To_Unit(unit, "(A)", "! Step size is not constant");
    Write_Format_To_Unit(unit, "(A)", "! TITLE: " + title);
    Write_Format_To_Unit(unit, "(A,F10.3)", "TEMP  ", pat.Tsamp);
    // The span needs the address of the first point, which exists only when the pattern has
    // points.
    if (npts > 0) {
      std::span<const float> x(&pa.TXV(1, n), npts);
      const int i1 = quellix::math::Locate_In_Sorted_Array(x, npts, pat.Th1_TOF1) + 1;
      const int i2 = quellix::math::Locate_In_Sorted_Array(x, npts, pat.Th2_TOF2) + 1;
      // The located indexes may fall outside the pattern when a limit does, so the loop is held
      // between 1 and npts.
      for (int i = std::max(i1, 1); i <= std::min(i2, npts); ++i)
        Write_Format_To_Unit(unit, "(2F14.4)", pa.TXV(i, n), pa.YC(i, n));
    }
  }
  quellix::system::Close_Unit(unit);
}

// Writes the data waves first and then the X commands that refer to them by name, so wave names
// and commands have to be changed together. The counts passed in are clamped to the arrays, and
// Prf_Unit, open on entry, is closed at the end.
void Write_Igor_Waves(int n, int q, int Nph, int npts) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const auto& pa = Pattern_Arrays;
  npts = std::clamp(npts, 0, Points(n));
  q = Reflections(n, q);
  Nph = std::clamp(Nph, 0, PCR_Max_Phases);
  // Without observed data the Iobs and Diff waves are left out, and every later choice of wave
  // list, display command and text box follows this flag.
  const bool observed = std::abs(pat.Job) < 2;
  float e = 0.0f, dmax = -99999.0f;
  for (int i = 1; i <= npts; ++i) {
    const float x = pa.TXV(i, n);
    // Only points inside the plotted range set the scale of the ticks and offsets, although the
    // waves below contain all npts points.
    if (x < pat.Thmin || x > pat.Thmax) continue;
    e = std::max(e, pa.YC(i, n));
    if (observed) e = std::max(e, pa.Y(i, n));
    dmax = std::max(dmax, pa.Y(i, n) - pa.YC(i, n));
  }
  // F is the height of a tick row and F4 the gap between rows. With a largest intensity of 3000,
  // two phases and dmax = 50, F = 100, F4 = 25, Od = -300 and He = -225. The highest point of the
  // shifted difference curve is then at -250, just beneath the tick rows.
  const int F = static_cast<int>(e / 30.0f);
  const int F4 = F / 4;
  const int Od = -static_cast<int>(dmax + static_cast<float>(Nph * (F + F4)));
  const int He = -(Nph * F + (Nph - 1) * F4);
  const bool tof = pat.Job < 0;
  Write_Format_To_Unit(Prf_Unit, "(A)", "IGOR");
  if (observed) {
    Write_Format_To_Unit(
        Prf_Unit, "(A,/,A)",
        tof ? "WAVES     TOF,       Iobs,   Icalc,  Diff" : "WAVES     TwoTheta,       Iobs,   Icalc,  Diff", "BEGIN");
    for (int i = 1; i <= npts; ++i) {
      Write_Format_To_Unit(Prf_Unit, "(F12.3,3F12.2)", pa.TXV(i, n), pa.Y(i, n), pa.YC(i, n), pa.Y(i, n) - pa.YC(i, n));
    }
  } else {
    Write_Format_To_Unit(Prf_Unit, "(A,/,A)", tof ? "WAVES     TOF,       Icalc" : "WAVES     TwoTheta,       Icalc",
                         "BEGIN");
    for (int i = 1; i <= npts; ++i) Write_Format_To_Unit(Prf_Unit, "(F12.3,F12.2)", pa.TXV(i, n), pa.YC(i, n));
  }
  Write_Format_To_Unit(Prf_Unit, "(A)", "END");
  for (int p = 1; p <= Nph; ++p) {
    // Each phase gets a pair of waves, its positions and a constant height of -F; the rows are
    // separated later by the offset commands.
    Write_Format_To_Unit(Prf_Unit, "(A,A,I0,A,I0,/,A)", "WAVES     ", "Phase", p, ", tik", p, "BEGIN");
    for (int j = 1; j <= q; ++j) {
      if (Decode_Reflection_Code(Refl_Arrays.IREFS(j, n)).phase != p) continue;
      Write_Format_To_Unit(Prf_Unit, "(F12.3,1X,I10)", static_cast<float>(Plot_Reflection_Position(j, n)), -F);
    }
    Write_Format_To_Unit(Prf_Unit, "(A)", "END");
  }
  for (int r = 1; r <= std::min(pat.Nex, PCR_Max_Excluded_Regions); ++r) {
    Write_Format_To_Unit(Prf_Unit, "(A,I0,A,I0,/,A)", "WAVES Excrg", r, ", excl", r, "BEGIN");
    // Two points at the height He span the region, cut to the plotted range, and the fill commands
    // below turn them into a shaded block.
    Write_Format_To_Unit(Prf_Unit, "(F12.2,1X,I10,/,F12.2,1X,I10,/,'END')", std::max(pat.Excl_Low[r], pat.Thmin), He,
                         std::min(pat.Excl_High[r], pat.Thmax), He);
  }
  Write_Format_To_Unit(Prf_Unit, "('X Silent 1',/,'X DefaultFont Times')");
  if (observed) {
    const char* display =
        tof ? "('X Display Iobs, Icalc, Diff vs TOF',/,'X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0),',' rgb(Diff)=(3800,44400,4000)',/,'X SetAxis bottom ',F8.2,', ',F8.2,/,'X Modify lsize(Iobs)=2',/,'X Modify offset(Diff)={0,',I7,'}')"
            : "('X Display Iobs, Icalc, Diff vs TwoTheta',/,'X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0),',' rgb(Diff)=(3800,44400,4000)',/,'X SetAxis bottom ',F8.2,', ',F8.2,/,'X Modify lsize(Iobs)=2',/,'X Modify offset(Diff)={0,',I7,'}')";
    Write_Format_To_Unit(Prf_Unit, display, pat.Thmin, pat.Thmax, Od);
  } else {
    Write_Format_To_Unit(Prf_Unit, "(A)", "X Display Icalc vs TwoTheta");
  }
  Write_Format_To_Unit(
      Prf_Unit,
      "('X Modify wbRGB=(48483,64909,65535),',' gbRGB=(64612,65535,49415)',/,'X Modify mirror(left)=2, mirror(bottom)=2',/,'X Modify gfSize=12')");
  // The Append commands have to follow the Display command, which creates the graph they add to.
  for (int r = 1; r <= std::min(pat.Nex, PCR_Max_Excluded_Regions); ++r) {
    Write_Format_To_Unit(
        Prf_Unit,
        "('X Append excl',I0,' vs Excrg',I0,/,'X Modify mode(excl',I0,')=7, hbFill(excl',I0,')=4',/,'X Modify rgb(excl',I0,')=(6421,62320,64794)')",
        r, r, r, r, r);
  }
  for (int p = 1; p <= Nph; ++p) {
    Write_Format_To_Unit(Prf_Unit, "('X Append tik',I0,' vs ',A,I0,/,'X Modify mode(tik',I0,')=1')", p, "Phase", p, p);
  }
  // Phase 1 stays in place and each further phase moves down by F + F4; with F = 100 and F4 = 25
  // the row of phase 3 is shifted by -250.
  for (int p = 2; p <= Nph; ++p)
    Write_Format_To_Unit(Prf_Unit, "('X Modify offset(tik',I0,')={0,',I6,'}')", p, -(p - 1) * (F + F4));
  std::string date, time;
  Write_Date_Time(date, time);
  std::string names;
  for (int p = 1; p <= Nph; ++p) {
    // The file receives a backslash and an r, not a line break; the plotting program breaks the
    // line when it draws the text box.
    if (p > 1) names += "\\r";
    names += std::string(Trim_Right(PCR_Phases[p].Phase_Name.substr(0, 30)));
  }
  const std::string code(Trim_Right(Data_File(0)));
  if (observed) {
    // The format takes exactly nine texts before the number, which is why the names and the Chi2
    // label are joined into one argument. One more text would push the number out of its F7.2
    // field.
    Write_Format_To_Unit(Prf_Unit, "(9A,F7.2,A)", "X TextBox /F=2/S=3/A=RT ", "\"", "Files: ", code,
                         "\\rDate of fit: \\Z09 ", Date_Text(date), "/ ", Time_Text(time),
                         "\\Z12\\r" + names + "\\rChi2 = ", PCR.Chi2_Previous, "\"");
  } else {
    // A calculated pattern randomised with counting noise says so under its date.
    const bool noise = PCR.Dum != 0;
    Write_Format_To_Unit(Prf_Unit, "(9A)", "X TextBox /F=2/S=3/A=RT ", "\"", "File:", code,
                         noise ? "\\rPattern calculation: \\Z09 " : " \\rPattern calculation: \\Z09 ", Date_Text(date),
                         "/ ", Time_Text(time),
                         (noise ? "\\Z12\\rRandomized with Poisson noise\\r" : "\\Z12\\r") + names + "\"");
  }
  Write_Format_To_Unit(
      Prf_Unit, "(A,/,A,/,A,/,A)", "X Label left \"\\Z14Intensity\"",
      tof ? "X Label bottom \"\\Z14 TOF(in micro-seconds)\"" : "X Label bottom \"\\Z142-Theta (in degrees)\"",
      "X TileWindows/O=1/C", "X ShowInfo");
  Write_Format_To_Unit(Prf_Unit, "(A,A)", "X | Title of data set: ", std::string(Trim_Right(PCR.Title)));
  Write_Format_To_Unit(Prf_Unit, "('X | Date of run: ',A,' / ',A,/,'X Beep',/,'X Beep')", Date_Text(date),
                       Time_Text(time));
  quellix::system::Close_Unit(Prf_Unit);
}

// The pattern number is added only when there are several patterns, for example name_2.pl1.
// Without it the patterns would replace one another's files, since Open_Output overwrites.
std::string PL_File_Name(int n, const std::string& extension) {
  std::string name(Trim_Right(Data_File(0)));
  if (PCR.NPATT > 1) name += "_" + std::to_string(n);
  return name + extension;
}

namespace {

// The profile copy of the Prf 4 writer, reused from call to call.
struct Profile_Copy {
  quellix::Slot_Vector<float> Y, YC;
};
Profile_Copy Copy;

// Writes the points to the .pl1 file and the reflections to the .pl2 file. Kind 5 writes whole
// numbers, kind 6 the same columns with decimals, and kind 4 unshifted curves with the excluded
// regions set to zero.
void Write_PL(int n, int q, float Bmin, float Imax, int kind) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const auto& pa = Pattern_Arrays;
  const int npts = Points(n);
  q = Reflections(n, q);
  // This return comes before the files are opened, so files from an earlier call stay as they
  // were.
  if (kind == 4 && Imax - Bmin <= 0.0f) return;
  const int u1 = Open_Output(PL_File_Name(n, ".pl1"));
  if (u1 == 0) return;
  const int u2 = Open_Output(PL_File_Name(n, ".pl2"));
  // The first unit is already open here and has to be released before leaving.
  if (u2 == 0) {
    quellix::system::Close_Unit(u1);
    return;
  }
  const int nex = std::min(pat.Nex, PCR_Max_Excluded_Regions);
  if (kind == 4) {
    // The zeros of the excluded regions go into a copy, so the pattern arrays keep their
    // intensities for the other writers.
    Copy.Y.Resize(npts);
    Copy.YC.Resize(npts);
    for (int i = 1; i <= npts; ++i) {
      Copy.Y[i] = pa.Y(i, n);
      Copy.YC[i] = pa.YC(i, n);
    }
    std::span<const float> x(npts > 0 ? &pa.TXV(1, n) : nullptr, npts);
    for (int e = 1; e <= nex && npts > 0; ++e) {
      const float lo = pat.Excl_Low[e], hi = pat.Excl_High[e];
      int a, b;
      if (pat.Constant_Step == 1 && pat.Step != 0.0f) {
        // Adding 1.5 rounds to the nearest point and makes the index one-based. With Thmin = 10
        // and a step of 0.1, a limit of 12.04 gives 21 and one of 12.06 gives 22.
        a = static_cast<int>((lo - pat.Thmin) / pat.Step + 1.5f);
        b = static_cast<int>((hi - pat.Thmin) / pat.Step + 1.5f);
      } else {
        a = quellix::math::Locate_In_Sorted_Array(x, npts, lo) + 1;
        b = quellix::math::Locate_In_Sorted_Array(x, npts, hi) + 1;
      }
      a = std::clamp(a, 1, npts);
      b = std::clamp(b, 1, npts);
      for (int i = a; i <= b; ++i) {
        Copy.Y[i] = 0.0f;
        Copy.YC[i] = 0.0f;
      }
    }
  }
  // These shifts set the difference curve a quarter of Imax below zero, lower the background by a
  // quarter of Bmin and space the tick rows by a sixteenth of Imax. For Imax = 1600, Sd = 400 and
  // G = 100. Kind 6 works with the fractions instead.
  const int Sb = static_cast<int>(Bmin / 4.0f), Sd = static_cast<int>(Imax / 4.0f), G = static_cast<int>(Imax / 16.0f);
  for (int i = 1; i <= npts; ++i) {
    const float x = pa.TXV(i, n);
    const float y = pa.Y(i, n), yc = pa.YC(i, n);
    const bool excluded = In_Excluded(pat, x);
    if (kind == 5) {
      // The cast truncates toward zero, so a difference of -0.7 counts as 0. Inside an excluded
      // region the curve runs flat at -Sd.
      const int d = excluded ? 0 : static_cast<int>(y - yc);
      Write_Format_To_Unit(u1, "(F14.4,4(1X,I8))", x, static_cast<int>(y), static_cast<int>(yc), d - Sd,
                           static_cast<int>(pa.BK(i, n)) - Sb);
    } else if (kind == 6) {
      const float d = excluded ? 0.0f : y - yc;
      Write_Format_To_Unit(u1, "(5F14.4)", x, y, yc, d - Imax / 4.0f, pa.BK(i, n) - Bmin / 4.0f);
    } else {
      const float cy = Copy.Y[i], cyc = Copy.YC[i];
      Write_Format_To_Unit(u1, "(4(1X,G0))", x, cy, cyc, cy - cyc);
      for (int e = 1; e <= nex; ++e) {
        const float lo = pat.Excl_Low[e], hi = pat.Excl_High[e];
        // The match is made on tenths, cut to whole numbers. With a lower limit of 20 and a step
        // of 0.05, 199.5 becomes 199 and matches points from 19.9 up to 20; each match adds a line
        // of zeros just outside the region.
        if (static_cast<int>(10.0f * (lo - pat.Step)) == static_cast<int>(10.0f * x)) {
          Write_Format_To_Unit(u1, "(4(1X,G0))", lo - pat.Step, 0.0f, 0.0f, 0.0f);
        } else if (static_cast<int>(10.0f * hi) == static_cast<int>(10.0f * x)) {
          Write_Format_To_Unit(u1, "(4(1X,G0))", hi + pat.Step, 0.0f, 0.0f, 0.0f);
        }
      }
    }
  }
  for (int j = 1; j <= q; ++j) {
    const std::int32_t code = Refl_Arrays.IREFS(j, n);
    const Reflection_Code_Parts c = Decode_Reflection_Code(code);
    const double pos = Plot_Reflection_Position(j, n);
    if (kind == 4) {
      const float t = Refl_Arrays.REFS(j, 2, n);
      bool skip = false;
      for (int e = 1; e <= nex; ++e) {
        const int lo = static_cast<int>(10.0f * pat.Excl_Low[e]);
        const int hi = static_cast<int>(10.0f * pat.Excl_High[e]);
        const int tt = static_cast<int>(10.0f * t);
        // The comparison is strict and again on tenths: for a region from 20 to 25, a reflection
        // at 20.05 gives 200 and is kept, while one at 20.15 is left out.
        if (lo < tt && tt < hi) skip = true;
      }
      if (skip) continue;
      // The quotient is truncated before it lowers the row: a code of 300000000 gives 2 and so the
      // height 8.
      Write_Format_To_Unit(u2, "(3(1X,G0))", static_cast<float>(pos), 10 - static_cast<int>(code / 140000000), 0.8f);
    } else {
      // Phase 1 has its ticks at zero and each further phase a sixteenth of Imax lower, so with
      // Imax = 1600 those of phase 3 are at -200.
      const int tick = kind == 5 ? -(c.phase - 1) * G : static_cast<int>(-(c.phase - 1) * Imax / 16.0f);
      Write_Format_To_Unit(u2, "(F14.4,I8,A,3I3,A,I3)", static_cast<float>(pos), tick, " (", c.h, c.k, c.l, ") ",
                           Refl_Arrays.IHKL(j, n));
    }
  }
  quellix::system::Close_Unit(u1);
  quellix::system::Close_Unit(u2);
}

}  // namespace

void Write_PL_Files_Prf4(int n, int q, float Bmin, float Imax) { Write_PL(n, q, Bmin, Imax, 4); }
void Write_PL_Files_Prf5(int n, int q, float Bmin, float Imax) { Write_PL(n, q, Bmin, Imax, 5); }
void Write_PL_Files_Prf6(int n, int q, float Bmin, float Imax) { Write_PL(n, q, Bmin, Imax, 6); }

}  // namespace tarnvale

namespace tarnvale {

namespace {

// Calculated (or observed) intensity of pattern r at x by linear interpolation over its points.
float Interpolated(int r, int npts, float x, bool observed) {
  const auto& pa = Pattern_Arrays;
  npts = std::clamp(npts, 0, Points(r));
  if (npts == 0) return 0.0f;
  auto value = [&](int i) { return observed ? pa.Y(i, r) : pa.YC(i, r); };
  // Outside the pattern the end values are held rather than extrapolated. After these two tests x
  // lies strictly between the first and last points, so the search below deals with interior
  // positions only.
  if (x <= pa.TXV(1, r)) return value(1);
  if (x >= pa.TXV(npts, r)) return value(npts);
  std::span<const float> xs(&pa.TXV(1, r), npts);
  const int j = quellix::math::Locate_In_Sorted_Array(xs, npts, x) + 1;  // x(j) < x <= x(j+1)
  const int k = std::min(j + 1, npts);
  const float x0 = pa.TXV(j, r), x1 = pa.TXV(k, r);
  // Two points at the same position would divide by zero; the weight 0 then takes the value of the
  // first. Between (10, 100) and (10.1, 200), x = 10.025 gives a weight of 0.25 and an intensity
  // of 125.
  const float t = x1 > x0 ? (x - x0) / (x1 - x0) : 0.0f;
  return value(j) + t * (value(k) - value(j));
}

}  // namespace

// Writes the graph settings first and the data after them, linked by set number: 0 observed, 1
// calculated, 2 difference, and 2 + p the ticks of phase p. The settings and data of a set
// therefore have to keep the same number.
void Write_Grace_Project(int n, int q, float Imax, int npts) {
  const PCR_Pattern_Type& pat = PCR_Patterns[n];
  const auto& pa = Pattern_Arrays;
  npts = std::clamp(npts, 0, Points(n));
  q = Reflections(n, q);
  Open_Run_File(run_file::Grace, n);
  if (!quellix::system::Is_Unit_Connected(Grace_Unit)) return;
  // The connection test above uses Grace_Unit while the lines below go to this number, so the two
  // have to denote the same unit.
  const int u = 36;
  const int nph = std::clamp(PCR.Nph, 1, PCR_Max_Phases);
  // An Imax that is zero, negative or not finite would collapse the vertical axis, so 1 takes its
  // place.
  const float top = std::isfinite(Imax) && Imax > 0.0f ? Imax : 1.0f;
  // The difference curve is drawn around this offset and the tick rows follow beneath it. With top
  // = 1600 and two phases the offset is -400, the rows lie at -500 and -600, and the axis ends at
  // -700.
  const float offset = -0.25f * top;
  const float tick = top / 16.0f;
  const char* xlabel = pat.Uni == Uni_TOF      ? "T.O.F. (microseconds)"
                       : pat.Uni == Uni_Energy ? "Energy (keV)"
                                               : "2Theta (degrees)";
  float xmin = npts > 0 ? pa.TXV(1, n) : 0.0f, xmax = npts > 0 ? pa.TXV(npts, n) : 1.0f;
  // One point, or none with a usable span, would leave an axis of zero width, so it is widened to
  // 1.
  if (xmax <= xmin) xmax = xmin + 1.0f;
  std::string title(Trim_Right(PCR.Title));
  if (title.substr(0, 4) == "COMM") title.erase(0, 4);
  // The title is written between double quotes, and one inside it would end the text early.
  for (char& c : title) {
    if (c == '"') c = '\'';
  }
  Write_Format_To_Unit(u, "(A)", "# Grace project file");
  Write_Format_To_Unit(u, "(A)", "@version 50125");
  Write_Format_To_Unit(u, "(A)", "@g0 on");
  Write_Format_To_Unit(u, "(A)", "@with g0");
  Write_Format_To_Unit(u, "(A,A,A)", "@    title \"", title, "\"");
  Write_Format_To_Unit(u, "(A,4(G0,A))", "@    world ", xmin, ", ", offset - (nph + 1) * tick, ", ", xmax, ", ",
                       1.05f * top, "");
  Write_Format_To_Unit(u, "(A)", "@    view 0.12, 0.12, 1.25, 0.92");
  Write_Format_To_Unit(u, "(A,A,A)", "@    xaxis  label \"", xlabel, "\"");
  Write_Format_To_Unit(u, "(A)", "@    yaxis  label \"Intensity (arb. units)\"");
  Write_Format_To_Unit(u, "(A)", "@    legend on");
  const char* legends[] = {"Yobs", "Ycalc", "Yobs-Ycalc"};
  for (int s = 0; s < 3; ++s) {
    Write_Format_To_Unit(u, "(A,I0,A)", "@    s", s, " type xy");
    // Observed points are drawn as symbols without a line, the two other curves as lines without
    // symbols.
    Write_Format_To_Unit(u, "(A,I0,A,I0)", "@    s", s, " symbol ", s == 0 ? 1 : 0);
    Write_Format_To_Unit(u, "(A,I0,A)", "@    s", s, " symbol size 0.3");
    Write_Format_To_Unit(u, "(A,I0,A,I0)", "@    s", s, " line type ", s == 0 ? 0 : 1);
    Write_Format_To_Unit(u, "(A,I0,A,I0)", "@    s", s, " line color ", s + 1);
    Write_Format_To_Unit(u, "(A,I0,A,I0)", "@    s", s, " symbol color ", s + 1);
    Write_Format_To_Unit(u, "(A,I0,A,A,A)", "@    s", s, " legend  \"", legends[s], "\"");
  }
  for (int p = 1; p <= nph; ++p) {
    const int s = 2 + p;
    Write_Format_To_Unit(u, "(A,I0,A)", "@    s", s, " type xy");
    Write_Format_To_Unit(u, "(A,I0,A)", "@    s", s, " symbol 11");  // a character symbol: a vertical bar
    Write_Format_To_Unit(u, "(A,I0,A)", "@    s", s, " symbol char 124");
    Write_Format_To_Unit(u, "(A,I0,A)", "@    s", s, " line type 0");
    Write_Format_To_Unit(u, "(A,I0,A,I0)", "@    s", s, " symbol color ", 3 + p);
    Write_Format_To_Unit(u, "(A,I0,A,I0,A)", "@    s", s, " legend  \"Phase ", p, "\"");
  }
  auto set_head = [&](int s) {
    Write_Format_To_Unit(u, "(A,I0)", "@target G0.S", s);
    Write_Format_To_Unit(u, "(A)", "@type xy");
  };
  set_head(0);
  for (int i = 1; i <= npts; ++i) Write_Format_To_Unit(u, "(G0,1X,G0)", pa.TXV(i, n), pa.Y(i, n));
  // The ampersand closes a data set, and it has to be written even after an empty one so that the
  // next target starts cleanly.
  Write_Format_To_Unit(u, "(A)", "&");
  set_head(1);
  for (int i = 1; i <= npts; ++i) Write_Format_To_Unit(u, "(G0,1X,G0)", pa.TXV(i, n), pa.YC(i, n));
  Write_Format_To_Unit(u, "(A)", "&");
  set_head(2);
  for (int i = 1; i <= npts; ++i) {
    const float x = pa.TXV(i, n);
    // Excluded points stay in the set with a zero difference, so the curve runs flat at the offset
    // instead of breaking off.
    const float d = In_Excluded(pat, x) ? 0.0f : pa.Y(i, n) - pa.YC(i, n);
    Write_Format_To_Unit(u, "(G0,1X,G0)", x, d + offset);
  }
  Write_Format_To_Unit(u, "(A)", "&");
  for (int p = 1; p <= nph; ++p) {
    set_head(2 + p);
    for (int j = 1; j <= q; ++j) {
      if (Decode_Reflection_Code(Refl_Arrays.IREFS(j, n)).phase != p) continue;
      Write_Format_To_Unit(u, "(G0,1X,G0)", static_cast<float>(Plot_Reflection_Position(j, n)), offset - p * tick);
    }
    Write_Format_To_Unit(u, "(A)", "&");
  }
  quellix::system::Close_Unit(u);
}

// Subtracts the reference at the positions of pattern n by interpolation, so the two patterns need
// not share their points. Beyond the range of the reference its end value is subtracted.
void Write_PGF_Difference(int n, int reference, int npts, int npts_reference) {
  const auto& pa = Pattern_Arrays;
  npts = std::clamp(npts, 0, Points(n));
  Open_Run_File(run_file::Difference_Plot, n);
  // When the file could not be opened the unit is not connected, and the function returns without
  // writing.
  if (!quellix::system::Is_Unit_Connected(Difference_Plot_Unit)) return;
  Write_Format_To_Unit(Difference_Plot_Unit, "(A,I0,A,I0)", "% Difference of pattern ", n,
                       " against its reference pattern ", reference);
  Write_Format_To_Unit(Difference_Plot_Unit, "(A)", "x dYobs dYcalc");
  for (int i = 1; i <= npts; ++i) {
    const float x = pa.TXV(i, n);
    Write_Format_To_Unit(Difference_Plot_Unit, "(F12.4,2(1X,F14.4))", x,
                         pa.Y(i, n) - Interpolated(reference, npts_reference, x, true),
                         pa.YC(i, n) - Interpolated(reference, npts_reference, x, false));
  }
  quellix::system::Close_Unit(Difference_Plot_Unit);
}

// Compares calculated intensities only, again by interpolating the reference at the points of
// pattern n, and writes both curves beside their difference.
void Write_Anomalous_Patterns(int n, int reference, int npts) {
  const auto& pa = Pattern_Arrays;
  npts = std::clamp(npts, 0, Points(n));
  Open_Run_File(run_file::Anomalous_Plot, n);
  if (!quellix::system::Is_Unit_Connected(Anomalous_Plot_Unit)) return;
  Write_Format_To_Unit(Anomalous_Plot_Unit, "(A,I0,A,I0)", "# Simulated anomalous difference of pattern ", n,
                       " and reference pattern ", reference);
  Write_Format_To_Unit(Anomalous_Plot_Unit, "(A)", "#           x          Ycalc      Ycalc(ref)      Difference");
  // The reference has its own number of points, which may differ from npts, so its full count is
  // taken here.
  const int nref = Points(reference);
  for (int i = 1; i <= npts; ++i) {
    const float x = pa.TXV(i, n);
    // The interpolated value is kept because it is written and also subtracted, which spares a
    // second search for the same point.
    const float r = Interpolated(reference, nref, x, false);
    Write_Format_To_Unit(Anomalous_Plot_Unit, "(F14.4,3(1X,F15.4))", x, pa.YC(i, n), r, pa.YC(i, n) - r);
  }
  quellix::system::Close_Unit(Anomalous_Plot_Unit);
}

}  // namespace tarnvale
