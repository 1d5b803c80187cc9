// Variance corrections of a pattern and the sample temperature from the temperature file.
#include "setup/variance_and_temperature.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "model/pcr_model.h"
#include "base/setup_output.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "base/series_state.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;

// Corrects the variances of a pattern from a table file and looks up its sample temperature in a
// text file; the two tasks share only the small helpers. Read_Variance_Corrections picks a file,
// reads its head and table, interpolates a correction for each point, writes two check files and
// then overwrites the pattern's variances. Until that last step an early return leaves the
// variances as they were. Read_Sample_Temperature changes Tsamp only when a number was read, and
// otherwise raises a flag in the series state.
constexpr std::size_t Table_Line_Length = 120;
constexpr std::size_t Temperature_Line_Length = 132;

std::string Cut(std::string line, std::size_t length) {
  if (line.size() > length) line.resize(length);
  return line;
}

void Warn_Not_Used(std::string_view first, std::string_view name = {}) {
  List_Line("(/,a,a)", first, quellix::strings::Trim_Right_Blanks_Tabs_CR(name));
  List_Line("(a,/)", " => WARNING: corrected variances are not used!");
}

// The unit starts at -1, so a search that leaves it unset shows up as a negative number, which the
// callers test before opening an input file.
int Free_Unit() {
  int unit = -1;
  quellix::strings::Get_Free_Logical_Unit(unit);
  return unit;
}

}  // namespace

// Nodes are numbered from 1 and must ascend; with a descending table the range test rejects every
// J. Outside the table the correction is 0, not an extrapolation. With a going from 10 to 20 and c
// from 4 to 9, J = 14 gives 4 + 4 * 5 / 10 = 6.
float Interpolate_Variance_Correction(const quellix::Slot_Vector<float>& a, const quellix::Slot_Vector<float>& c,
                                      int nodes, float J) {
  if (nodes < 2 || J < a[1] || J > a[nodes]) return 0.0f;
  for (int j = 1; j <= nodes - 1; ++j) {
    const float width = a[j + 1] - a[j];
    // Two equal abscissae would make the division below one by zero; the neighbouring intervals
    // still cover that J.
    if (width == 0.0f) continue;
    if (a[j] <= J && J <= a[j + 1]) return c[j] + (J - a[j]) * (c[j + 1] - c[j]) / width;
  }
  return 0.0f;
}

void Read_Variance_Corrections(int pattern, int n) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  // 1. The file: the data file's own, else the common one.
  const std::string own = std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(Data_File(pattern))) + ".wgt";
  if (qs::File_Exists(own)) {
    Variance_Correction_File = own;
  } else if (qs::File_Exists("corr_var.wgt")) {
    Variance_Correction_File = "corr_var.wgt";
  } else {
    Warn_Not_Used(" => WARNING: File corr_var.wgt, for correcting variances, not found!");
    return;
  }
  const std::string& name = Variance_Correction_File;
  const int unit = Free_Unit();
  if (unit < 0 || qs::Open_Unit(unit, name, {qs::File_Status::Old, qs::File_Action::Read}) != 0) {
    Warn_Not_Used(" => WARNING: error reading file => ", name);
    return;
  }
  // 2. The head.
  std::string header;
  if (qs::Read_Record(unit, header) != 0) header.clear();
  header = Cut(header, Table_Line_Length);
  int kind = 0;
  float fact = 0.0f;
  // A '/' ends a line's values: "0 1/2" gave the factor 1 and the values after it 0.
  if (qs::Read_List_From_Unit(unit, kind, fact) != 0 || qs::Slash_Hides_Values(qs::Last_List_Unit_Record())) {
    qs::Close_Unit(unit);
    Warn_Not_Used(" => WARNING: error reading file => ", name);
    return;
  }
  // 3. Its listing.
  List_Line("(/,a,a)", " => File for modifying variances => ", quellix::strings::Trim_Right_Blanks_Tabs_CR(name));
  List_Line("(a)", " => Variances are modified according to Var= Var(statistics) - fact * corr ");
  List_Line("(a)", "    Where corr is interpolated between the SQUARES of the given values ");
  List_Line("(a,a)", " => Header: ", quellix::strings::Trim_Right_Blanks_Tabs_CR(header));
  List_Line("(a,f10.4)", "    Multiplier factor: ", fact);
  switch (kind) {
    case 0: List_Line("(a)", "    Scattering variable: 2Theta "); break;
    case 1: List_Line("(a)", "    Scattering variable: T.O.F. "); break;
    case 2: List_Line("(a)", "    Scattering variable: s=1/d "); break;
    case 3: List_Line("(a)", "    Scattering variable: Q= 2pi/d "); break;
    default: break;
  }
  // 4. The table, at most n lines; the last line counted is not a node.
  quellix::Slot_Vector<float> a(std::max(n, 0) + 1, 0.0f);
  quellix::Slot_Vector<float> c(a.Last(), 0.0f);
  int counted = 0;
  std::string line;
  for (int j = 1; j <= n; ++j) {
    if (qs::Read_Record(unit, line) != 0) break;
    line = Cut(line, Table_Line_Length);
    // Counted before the line is parsed, so an unreadable line that ends the table is included in
    // the count and taken off again by counted - 1. When the file simply ends, the line taken off
    // is the last good one: 10 good lines give 9 nodes.
    ++counted;
    if (qs::Read_List(line, a[j], c[j]) != 0) break;
    if (qs::Slash_Hides_Values(line)) {
      qs::Close_Unit(unit);
      // The table starts on the third line of the file, after the header and the line with kind
      // and factor, hence j + 2.
      Warn_Not_Used(" => WARNING: a '/' ends the numbers of line " + std::to_string(j + 2) + " of file => ", name);
      return;
    }
    // Squared before interpolation, so the interpolation is linear in the squares: halfway between
    // given values 2 and 4 the correction is 10, not 9.
    c[j] *= c[j];
  }
  qs::Close_Unit(unit);
  // 5. Enough lines?
  if (counted < 6) {
    Warn_Not_Used(" => WARNING: too small number of points in file => ", name);
    return;
  }
  const int nodes = counted - 1;
  // 6-7. Interpolation of the correction at every point.
  quellix::Slot_Vector<float> corr(n, 0.0f);
  // For any other unit of the scattering variable corr stays 0 throughout, and the variances come
  // out unchanged.
  if (pat.Uni == Uni_Angle || pat.Uni == Uni_TOF) {
    // u switches between the two kinds of abscissa: 0 uses x as it is, 1 uses s scaled by m, which
    // is 1 for 1/d and 2 pi for Q. An unknown kind is treated like 0 and 1.
    const float u = (kind == 2 || kind == 3) ? 1.0f : 0.0f;
    const float m = kind == 2 ? 1.0f : kind == 3 ? 6.2831855f : 0.0f;
    const float zero = pat.GLB[glb::Zero];
    for (int i = 1; i <= n; ++i) {
      const float x = Pattern_Arrays.TXV(i, pattern);
      float s = 0.0f;
      if (u != 0.0f) {
        // 114.59156 is 360/pi, turning 2Theta in degrees into Theta in radians, so the angle
        // branch is 2 sin(Theta) / lambda = 1/d. With x - zero = 60 and Lambda1 = 1 this gives s =
        // 1, and J = 6.283 for Q.
        s = pat.Uni == Uni_Angle ? 2.0f * std::sin((x - zero) / 114.59156f) / pat.Lambda1 : pat.Dtt1_Total / x;
      }
      const float J = (1.0f - u) * x + m * s;
      corr[i] = Interpolate_Variance_Correction(a, c, nodes, J);
    }
  }
  // 8. The differences, where a correction applies.
  const int unit_diff = Free_Unit();
  qs::Open_Unit(unit_diff, "test_var2.xy", {qs::File_Status::Replace, qs::File_Action::Write});
  for (int i = 1; i <= n; ++i) {
    const float ci = corr[i];
    if (ci <= 0.0f) continue;
    const float v = Pattern_Arrays.VAR(i, pattern);
    qs::Write_Format_To_Unit(unit_diff, "(3f20.5)", v - fact * ci, Pattern_Arrays.TXV(i, pattern), v / (fact * ci));
  }
  qs::Close_Unit(unit_diff);
  // 9. The corrected variances: the statistical one less fact * corr, kept positive.
  const int unit_var = Free_Unit();
  qs::Open_Unit(unit_var, "test_var.xy", {qs::File_Status::Replace, qs::File_Action::Write});
  for (int i = 1; i <= n; ++i) {
    const float ci = corr[i];
    float& v = Pattern_Arrays.VAR(i, pattern);
    const float corrected = v - fact * ci;
    // A correction that would leave nothing positive is dropped for that point. With v = 100 and
    // fact = 1, ci = 6 keeps 94, while ci = 120 would give -20 and keeps 100. v refers to the
    // stored variance, so the row has to be written before the assignment.
    const float kept = corrected > 0.0f ? corrected : v;
    qs::Write_Format_To_Unit(unit_var, "(4f20.5)", Pattern_Arrays.TXV(i, pattern), v, ci, kept);
    v = kept;
  }
  qs::Close_Unit(unit_var);
}

void Read_Sample_Temperature(int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const std::string_view file = quellix::strings::Trim_Right_Blanks_Tabs_CR(Series_State.Temperature_File);
  List_Line("(a,a)", " => Trying to read temperature in the external file: ", file);
  const std::string key = std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(Data_File(pattern))) +
                          std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(Data_Ext(pattern)));
  bool found = false;
  const int unit = Free_Unit();
  if (unit >= 0 && qs::Open_Unit(unit, file, {qs::File_Status::Old, qs::File_Action::Read}) == 0) {
    std::string line;
    while (qs::Read_Record(unit, line) == 0) {
      line = Cut(line, Temperature_Line_Length);
      // The data file name with its extension may stand anywhere in the line, as part of a longer
      // word too. A line with the name but no TSAMP is passed over and the search goes on.
      if (line.find(key) == std::string::npos) continue;
      const std::size_t at = line.find("TSAMP");
      if (at == std::string::npos) continue;
      float t = 0.0f;
      // A '/' after the value's first digits ("293/2") would give a part of it: no value then.
      const std::string_view value = std::string_view(line).substr(at + 5);
      if (qs::Read_List(value, t) == 0 && !qs::Slash_Hides_Values(value)) {
        pat.Tsamp = t;
        found = true;
      }
      // The first line holding both the name and TSAMP decides, even if its number cannot be read;
      // later lines are not tried.
      break;
    }
    qs::Close_Unit(unit);
  }
  if (found) List_Line("(a,i3,a,f8.2)", " => The temperature of pattern ", pattern, " is ", pat.Tsamp);
  else {
    Series_State.Temperature_Not_Found = true;
    List_Line("(a,i3,a,a)", " => Unable to read the temperature of pattern ", pattern, ":  ", file);
    // The listing of a series run is not kept: the screen (the series log) says it too.
    Write_Screen_Message(" => No temperature of " + key + " in " + std::string(file) + ": TSAMP stays " +
                         quellix::system::Write_Format("(f8.2)", pat.Tsamp));
  }
}

}  // namespace tarnvale
