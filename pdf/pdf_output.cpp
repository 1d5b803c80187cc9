// Pelgrin's result files: the pairs list of a phase, the calculated G(r) and the profile file.
#include "pdf_output.h"

#include <initializer_list>
#include <string>

#include "pdf_compute.h"
#include "pdf_weights.h"
#include "run_state.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

int Open_For_Writing(const std::string& name) {
  sys::Open_Options options;
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  return Open_Or_Stop(name, options);
}

// Places `field` on `line` from column `col` (1-based), overwriting what stands there.
void Put_At(std::string& line, std::size_t col, const std::string& field) {
  if (line.size() < col - 1 + field.size()) line.resize(col - 1 + field.size(), ' ');
  line.replace(col - 1, field.size(), field);
}

// A point of the G(r) files: r after two blanks in the columns its field shows (the classic
// layout wrote the values over the last decimals of r: five written, three or four shown), then
// each value in its field of six decimals after a blank. A value those decimals would round takes
// the few more that give it back to a millionth of itself, so that r on a step of 0.00125 is no
// longer shown cut to 1.0012 nor a small G(r) written 0.
std::string Point_Line(float r, int r_width, int r_decimals, std::initializer_list<float> values, int width) {
  std::string line = "  " + sys::Write_Fixed_Within_A_Millionth(r, r_width, r_decimals);
  for (const float v : values) {
    const std::string field = sys::Write_Fixed_Within_A_Millionth(v, width, 6);
    if (field.empty() || field.front() != ' ') line.push_back(' ');
    line += field;
  }
  return line;
}

}  // namespace

std::string Without_Extension(std::string_view name) {
  const std::string n(quellix::strings::Trim_Blanks(name));
  const std::size_t slash = n.find_last_of("/\\");
  const std::size_t dot = n.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
      dot == (slash == std::string::npos ? 0 : slash + 1))
    return n;
  return n.substr(0, dot);
}

void Write_Pairs_List(int i_pattern, int i_phase, std::string_view name_in) {
  const PDF_Phase_Type& ph = PDF_Phases[i_phase];
  const std::string name(quellix::strings::Trim_Blanks(name_in.empty() ? std::string_view(ph.Pairs_File) : name_in));
  const int unit = Open_For_Writing(name);
  const Pair_Weight_Set& w = Pair_Weights[i_pattern][i_phase];
  const int n = N_Pairs_PDF;
  auto label = [&](int t) { return t < static_cast<int>(w.Pair_Label.size()) ? w.Pair_Label[t] : std::string(); };
  sys::Write_Record(unit, "# List of generated pairs for given compound of formula: " +
                              std::string(quellix::strings::Trim_Blanks(ph.Formula)));
  // A count beyond five digits is written whole rather than as a field of asterisks.
  sys::Write_Record(unit,
                    sys::Write_Format(n <= 99999 ? "(a,i5)" : "(a,i0)", "# Number of different kind of pairs: ", n));
  sys::Write_Record(unit, "# Number of distances for each kind: ");
  for (int t = 1; t <= n; ++t)
    sys::Write_Record(unit, sys::Write_Format("(i8,6x,a)", Pairs_PDF[t].N_Bins,
                                              std::string(quellix::strings::Trim_Blanks(label(t)))));
  for (int t = 1; t <= n; ++t) {
    const Pair_Histogram_Type& rec = Pairs_PDF[t];
    sys::Write_Record(unit, "# Label      bi          bj           amp");
    std::string line(2, ' ');
    std::string l20 = label(t);
    l20.resize(20, ' ');
    line += l20;
    Put_At(line, 11, sys::Write_Format("(2f12.6)", w.Site_Weight_I[t], w.Site_Weight_J[t]));
    Put_At(line, 36, sys::Write_Format("(f12.6)", w.Pair_Weight[t]));
    sys::Write_Record(unit, line);
    sys::Write_Record(unit, "#   Num   Rij         fwhm        mult");
    // Each bin as the format (i6,2f12.6,i5) writes it, field by field; the lines of the type go
    // to the file together.
    if (rec.N_Bins == 0) continue;
    std::string bins;
    bins.reserve(static_cast<std::size_t>(rec.N_Bins) * 36);
    for (int b = 0; b < rec.N_Bins; ++b) {
      if (b > 0) bins.push_back('\n');
      sys::Append_Integer_Field(bins, b + 1, 6);
      sys::Append_Fixed_Field(bins, rec.Distance[b], 12, 6);
      sys::Append_Fixed_Field(bins, rec.FWHM[b], 12, 6);
      sys::Append_Integer_Field(bins, rec.Weight[b], 5);
    }
    sys::Write_Record(unit, bins);
  }
  sys::Close_Unit(unit);
}

void Write_Calculated_PDF(const PDF_Pattern_Type* pattern, std::string_view name_in, std::string_view title) {
  if (!pattern) return;
  const std::string name = name_in.empty() ? Without_Extension(pattern->Pdf_File) + "_gr.dat"
                                           : std::string(quellix::strings::Trim_Blanks(name_in));
  const int unit = Open_For_Writing(name);
  sys::Write_Record(unit, "XYDATA");
  sys::Write_Record(unit, "TITLE Calculated PDF(r) for '" + std::string(quellix::strings::Trim_Blanks(title)) + "'");
  sys::Write_Record(unit, "Scattering variable: Distance");
  sys::Write_Record(unit, "# R           Gcalc(R)");
  sys::Write_Record(unit, sys::Write_Format("(a,i6)", "NPOINTS: ", pattern->Npts));
  sys::Write_Record(unit, "Legend_X    Distance");
  sys::Write_Record(unit, "Legend_Y      G(R)");
  for (int m = 0; m < pattern->Npts; ++m) {
    const std::size_t i = m;
    sys::Write_Record(unit, Point_Line(pattern->X[i], 10, 3, {pattern->Ycalc[i], pattern->Sigma[i]}, 13));
  }
  sys::Close_Unit(unit);
}

void Write_PDF_Profile_File(const PDF_Pattern_Type& pattern, std::string_view name_in) {
  std::string name(quellix::strings::Trim_Blanks(name_in));
  if (name.find(".prf") == std::string::npos) name += ".prf";
  const int unit = Open_For_Writing(name);
  sys::Write_Record(
      unit, "Title: Observed-Calculated PDF(r) for " + std::string(quellix::strings::Trim_Blanks(pattern.Pdf_File)));
  sys::Write_Record(unit, "# R           Gobs(R)       Sigma(Gobs)    Gcalc(R)");
  for (int f = 1; f <= N_Phases; ++f)
    sys::Write_Record(unit, "Pairs file for phase '" + std::string(quellix::strings::Trim_Blanks(PDF_Phases[f].Title)) +
                                "' : " + std::string(quellix::strings::Trim_Blanks(PDF_Phases[f].Pairs_File)));
  sys::Write_Record(unit, sys::Write_Format("(a,i6)", "NPOINTS: ", pattern.Npts));
  sys::Write_Record(unit, "Legend_X    Distance(Angstroms)");
  sys::Write_Record(unit, "Legend_Y      G(R)");
  for (int m = 0; m < pattern.Npts; ++m) {
    const std::size_t i = m;
    const float y = i < pattern.Y.size() ? pattern.Y[i] : 0.0f;
    sys::Write_Record(unit, Point_Line(pattern.X[i], 9, 4, {y, pattern.Sigma[i], pattern.Ycalc[i]}, 12));
  }
  sys::Close_Unit(unit);
}

}  // namespace pelgrin
