// The powder-pattern calculator's model, input file, calculation and outputs.
#include "pattern_calculator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <random>

#include "atoms/atom_listing.h"
#include "math/math_state.h"
#include "math/trigonometry.h"
#include "math/vector_matrix.h"
#include "messages/message_boxes.h"
#include "metrics/cell_io.h"
#include "profiles/peak_shapes.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/reflection_generators.h"
#include "scattering/structure_factors.h"
#include "settings/group_reports.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "structures/structure_dispatch.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "system/paths.h"

namespace ostrevan {

namespace qs = quellix::system;
using quellix::Vec3f;

namespace {

constexpr double Rad_To_Deg = 57.29577951308232;

// Columns from..80 (1-based) of a line, blank when the line is shorter.
std::string columns_from(const std::string& line, std::size_t from) {
  // A line of exactly from - 1 characters or fewer gives an empty text, which also keeps substr
  // from being called past the end. For from = 7 the count is 80 - 6 = 74 characters, that is
  // columns 7 to 80, and anything written beyond column 80 is dropped.
  if (line.size() < from) return {};
  return line.substr(from - 1, 80 - std::min<std::size_t>(80, from - 1));
}

// The angle is in degrees and the sine is taken in double, so that rounding to float happens once,
// on the result.
float sind(float deg) { return static_cast<float>(std::sin(static_cast<double>(deg) / Rad_To_Deg)); }

// Shows the message and also sets State.Status to 1, which is how callers of the calculator learn
// of the failure. It does not leave the calling function, so a return has to follow it.
void error_box(std::string_view text) {
  quellix::messages::Show_Error_Box(text);
  State.Status = 1;
}

// Opens a file for writing on a free unit; -1 when it cannot be created.
int open_output(const std::string& name) {
  // The Replace status discards an existing file of that name as soon as it is opened, not when it
  // is closed. The unit returned belongs to the caller, who must close it with Close_Unit.
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  qs::Open_Options o;
  o.status = qs::File_Status::Replace;
  o.action = qs::File_Action::Write;
  if (qs::Open_Unit(unit, name, o) != 0) return -1;
  return unit;
}

void line(int unit, std::string_view text) { qs::Write_Record(unit, text); }

template <class... Args>
void fline(int unit, std::string_view format, const Args&... values) {
  qs::Write_Format_To_Unit(unit, format, values...);
}

}  // namespace

// The limit of sin(theta)/lambda reaches 10 degrees of 2Theta past the end of the range, so that
// peaks centred beyond it still bring in their tails. With Thmax = 140 and Lambda = 1.56 the angle
// is 75 degrees and the result 0.9659 / 1.56 = 0.619. From Thmax = 170 on, theta is held at 90
// degrees, where the sine is largest. Lambda must be positive: it is a divisor and is not checked
// here.
float Max_Sinthl(const Pattern_Conditions& c) { return sind(std::min(0.5f * (c.Thmax + 10.0f), 90.0f)) / c.Lambda; }

// Puts back the defaults of the conditions but carries a title already entered across the reset;
// Default_Title is taken when there is none. The limit for the reflections is derived last, since
// it depends on the Lambda and Thmax just restored. State and Model are not touched.
void Set_Default_Conditions() {
  const std::string title = Conditions.Title;
  Conditions = Pattern_Conditions{};
  Conditions.Title = title.empty() ? std::string(Default_Title) : title;
  Conditions.Sinthl_Max = Max_Sinthl(Conditions);
}

// Returns the message of the first condition that fails, or an empty text when the conditions can
// be used. The comparisons are written as !(a > b) so that a NaN, for which every comparison is
// false, is refused too; turning them round into a <= b would let it through.
std::string Check_Pattern_Conditions(const Pattern_Conditions& c) {
  if (!(c.Step > 0.0f)) return "The 2Theta step must be positive!";
  if (!(c.Thmax >= c.Thmin)) return "The maximum 2Theta must not be below the minimum!";
  if (!(c.Thmin >= 0.0f) || !(c.Thmax < 180.0f)) return "The 2Theta range must lie between 0 and 180 degrees!";
  if (!(c.Lambda > 0.0f)) return "The wavelength must be positive!";
  if (!(c.Ls > 0.0f) || !(c.Gs > 0.0f)) return "The Lorentzian and Gaussian sizes must be positive!";
  if (!std::isfinite(c.U) || !std::isfinite(c.V) || !std::isfinite(c.W) || !std::isfinite(c.X) || !std::isfinite(c.Bkg))
    return "The resolution parameters and the background must be finite numbers!";
  // Bounds the size of the pattern before Calculate_Profile_Sum converts the number of points to
  // int and allocates it. The division relies on the check of Step at the top having been made
  // first.
  if ((c.Thmax - c.Thmin) / c.Step > 1.0e7f) return "Too many points in the 2Theta range!";
  return {};
}

// ---- Input file --------------------------------------------------------------------------------

void Scan_Pattern_Keywords(const std::vector<std::string>& lines, int nlines) {
  // Works directly on the shared Conditions and State: a keyword that does not occur leaves its
  // value as it was, and a repeated one overrides the earlier line. The flags for the super-cell,
  // the saved atoms and the reflection list are switched on here but never off, so they must be
  // reset elsewhere before another file is scanned.
  auto& c = Conditions;
  auto& s = State;
  const int n = std::min<int>(nlines, static_cast<int>(lines.size()));
  for (int i = 0; i < n; ++i) {
    const std::string adjusted(quellix::strings::Trim_Line(lines[i]));  // original case
    const std::string up = quellix::strings::Make_Upper_Case(adjusted);
    // The scan ends at the first line that begins with ATOM, so a pattern keyword placed after the
    // atoms has no effect.
    if (up.rfind("ATOM", 0) == 0) break;
    std::string key = up.substr(0, std::min<std::size_t>(7, up.size()));
    key.resize(7, ' ');
    // Keywords are compared over exactly seven columns, padded with blanks. "Lambda 1.54" gives
    // the key "LAMBDA " and matches, while UVWX must be followed by three blanks, as a digit in
    // column 6 or 7 would become part of the key.
    auto is = [&](std::string_view word) {
      std::string w(word);
      w.resize(7, ' ');
      return key == w;
    };
    if (is("TITLE")) {
      // The text is taken from the line in its original case, from column 6 on; the size test
      // avoids calling substr on a line that holds nothing after the keyword. The title is cut to
      // 140 characters after trimming.
      c.Title = std::string(quellix::strings::Trim_Line(adjusted.size() >= 6 ? adjusted.substr(5) : std::string()))
                    .substr(0, 140);
    } else if (is("SUPCEL")) {
      int n1 = 0, n2 = 0, n3 = 0;
      std::string answer(1, ' ');
      // All or nothing: if the list cannot be read or a dimension is below 1, neither the
      // dimensions nor the Super_Cell flag change. The answer is compared with a capital Y because
      // the list is read from the upper-case copy of the line.
      if (qs::Read_List(columns_from(up, 7), n1, n2, n3, answer) == 0 && n1 >= 1 && n2 >= 1 && n3 >= 1) {
        s.N1 = n1;
        s.N2 = n2;
        s.N3 = n3;
        s.Super_Cell = true;
        if (!answer.empty() && answer[0] == 'Y') s.Save_Atoms = true;
      }
    } else if (is("UVWX")) {
      float u = 0, v = 0, w = 0, x = 0;
      // The four values are read into locals first, so a line that fails halfway cannot leave a
      // mixture of old and new parameters. A line that cannot be read sets fixed values instead of
      // keeping the previous ones; the other numeric keywords, apart from SupCel, work the same
      // way.
      if (qs::Read_List(columns_from(up, 7), u, v, w, x) == 0) {
        c.U = u, c.V = v, c.W = w, c.X = x;
      } else {
        c.U = 0.02f, c.V = -0.02f, c.W = 0.12f, c.X = 0.0015f;
      }
    } else if (is("REFLIST")) {
      s.Reflection_List = true;
    } else if (is("RANDOMB")) {
      float d = 0;
      s.Random_Distortion = qs::Read_List(columns_from(up, 8), d) == 0 ? d : 0.5f;
    } else if (is("LAMBDA")) {
      float l = 0;
      c.Lambda = qs::Read_List(columns_from(up, 7), l) == 0 ? l : 1.56f;
    } else if (is("BACKGD")) {
      float b = 0;
      c.Bkg = qs::Read_List(columns_from(up, 7), b) == 0 ? b : 20.0f;
    } else if (is("JOBTYPE")) {
      const std::string v(quellix::strings::Trim_Line(columns_from(adjusted, 8)));
      // Only the first letter counts: N or n selects neutrons, and anything else, a blank field
      // included, selects X-rays.
      c.Radiation = (!v.empty() && (v[0] == 'N' || v[0] == 'n')) ? 1 : 0;
    } else if (is("PATTERN")) {
      float a = 0, st = 0, b = 0;
      if (qs::Read_List(columns_from(up, 8), a, st, b) == 0) {
        c.Thmin = a, c.Step = st, c.Thmax = b;
      } else {
        c.Thmin = 1.0f, c.Step = 0.05f, c.Thmax = 140.0f;
      }
    } else if (is("SIZE_LG")) {
      float l = 0, g = 0;
      if (qs::Read_List(columns_from(up, 8), l, g) == 0) {
        c.Ls = l, c.Gs = g;
      } else {
        c.Ls = 4900.0f, c.Gs = 4900.0f;
      }
    } else if (is("POWFILE")) {
      // Read from the line in its original case, since file names can be case-sensitive. An empty
      // name falls back to one built from State.Code, so Code has to be set before the file is
      // scanned.
      const std::string v = std::string(quellix::strings::Trim_Line(columns_from(adjusted, 8))).substr(0, 80);
      s.Pattern_File = v.empty() ? std::string(quellix::strings::Trim_Line(s.Code)) + "_ostrevan.dat" : v;
    }
  }
}

// Leaves State.Status at 0 after a successful read, -1 when no file name is set (without any
// message), and 1 after an error box. It fills Model from the file and, for the XTD type, also
// updates Conditions and State through Scan_Pattern_Keywords.
void Read_Pattern_Input_File() {
  auto& s = State;
  s.Status = 0;
  std::string name(quellix::strings::Trim_Line(s.File_Name));
  if (name.empty()) {
    s.Status = -1;
    return;
  }
  std::string type;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    // A name without an extension is tried as .cif first, so when both sample.cif and sample.xtd
    // exist, "sample" opens the CIF file.
    if (qs::File_Exists(name + ".cif")) {
      type = "CIF";
      name += ".cif";
    } else if (qs::File_Exists(name + ".xtd")) {
      type = "XTD";
      name += ".xtd";
    }
  } else {
    // Only three characters after the last dot are compared, in lower case, so "SAMPLE.CIF" is
    // accepted like "sample.cif".
    const std::string ext = quellix::strings::Make_Lower_Case(name.substr(dot + 1, 3));
    if (ext == "cif") type = "CIF";
    if (ext == "xtd") type = "XTD";
  }
  // Reached with an empty type in two cases: an extension that is neither of the two, and a bare
  // name for which neither file exists.
  if (type.empty()) {
    error_box("Extention file unknown!");
    return;
  }
  s.File_Name = name;
  namespace st = quellix::structures;
  // The error state of the reader is global, so it is cleared before the call; otherwise an error
  // from an earlier file would be reported for this one at the test below.
  st::Reset_Error_Formats();
  quellix::spacegroups::Symmetry_Error_Flag = false;
  Model.File_Lines = {};
  st::Read_Structure_File(name, Model.Cell, Model.Spg, Model.Atoms, type, std::nullopt, nullptr,
                          type == "XTD" ? &Model.File_Lines : nullptr);
  if (st::Err_Formats) {
    error_box(st::Err_Formats_Mess);
    return;
  }
  Model.Spg_Text = std::string(quellix::strings::Trim_Line(Model.Spg.HM_Symbol));
  // The lines of the file are requested from the reader for the XTD type alone, so a CIF file
  // leaves the conditions at their current values.
  if (type == "XTD") Scan_Pattern_Keywords(Model.File_Lines.Line, Model.File_Lines.NLines);
  // The file may have given a wavelength of zero or less. The limit is then left alone rather than
  // divided by it, and Calculate_Powder_Pattern refuses the wavelength later with a message.
  if (Conditions.Lambda > 0.0f) Conditions.Sinthl_Max = Max_Sinthl(Conditions);
}

// Both separators are recognised on every platform: "data/run1/sample.xtd" gives "sample.xtd", and
// so does the same path written with backslashes. A path that ends in a separator gives an empty
// name.
std::string Base_Name(std::string_view path) {
  const std::string t(quellix::strings::Trim_Line(path));
  const std::size_t k = t.find_last_of("/\\");
  return k == std::string::npos ? t : t.substr(k + 1);
}

namespace {

// The pattern keywords shared by the writer and the template.
// Reals in fields of `width` with `decimals`, each written with more digits after a blank when its
// field would not give it back: a step of 0.025 is not saved as 0.03, nor an occupancy of 1/48 as
// 0.0208, so that a save changes no value of the model it writes.
std::string kept_values(std::initializer_list<float> values, int width, int decimals) {
  std::string text;
  for (const float v : values) text += qs::Write_Fixed_Within_A_Millionth(v, width, decimals);
  return text;
}

// The labels and field widths have to agree with what Scan_Pattern_Keywords expects in its first
// seven columns. "UVWX " fills five of them, and the other two are the leading blanks of the wide
// first field: 0.02 written with five decimals takes 7 of its 15 columns.
void write_condition_lines(int u) {
  const auto& c = Conditions;
  line(u, "Lambda " + kept_values({c.Lambda}, 12, 5));
  line(u, "UVWX " + kept_values({c.U, c.V, c.W, c.X}, 15, 5));
  line(u, "Pattern " + kept_values({c.Thmin, c.Step, c.Thmax}, 12, 2));
  line(u, "Backgd " + kept_values({c.Bkg}, 12, 3));
  line(u, "Size_LG " + kept_values({c.Ls, c.Gs}, 10, 2));
}

}  // namespace

// When State.Code is set the file is Code.xtd and the chosen path is ignored; otherwise the chosen
// path is used. The path written is returned. An empty result means either that nothing was
// chosen, with Status unchanged, or that the file could not be opened, with Status 1.
std::string Write_Pattern_Input_File(const std::optional<std::string>& chosen) {
  auto& s = State;
  std::string path;
  if (!quellix::strings::Trim_Line(s.Code).empty()) {
    s.File_Name = std::string(quellix::strings::Trim_Line(s.Code)) + ".xtd";
    path = s.File_Name;
  } else {
    if (!chosen || quellix::strings::Trim_Line(*chosen).empty()) return {};
    path = std::string(quellix::strings::Trim_Line(*chosen));
    // State keeps the bare name while the file is opened under its full path, so reading it again
    // through File_Name depends on the current directory.
    s.File_Name = Base_Name(path);
  }
  const int u = open_output(path);
  if (u < 0) {
    error_box("The file " + path + " cannot be written!");
    return {};
  }
  const auto& c = Conditions;
  const auto& cell = Model.Cell;
  // The keyword takes seven columns so that the reader recognises it again.
  line(u, "Title  " + std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(c.Title)));
  // The cell is made again from its parameters as it is read, which moves them by a unit of their
  // last float digit: well within the millionth that keeps their text, so that a beta of 105.125
  // is not saved as 105.12 and the text of a cell saved again is the same.
  line(u, "Cell " + kept_values({cell.Lengths[0], cell.Lengths[1], cell.Lengths[2]}, 10, 4) +
              kept_values({cell.Angles[0], cell.Angles[1], cell.Angles[2]}, 10, 2));
  line(u, "Spgr " + std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(Model.Spg.HM_Symbol.substr(0, 20))));
  line(u, c.Radiation == 1 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  write_condition_lines(u);
  if (s.Reflection_List) line(u, "Reflist ");
  if (s.Super_Cell) {
    // The fields are separated by blanks so that the list-directed read takes them apart again: 2
    // x 3 x 4 with saved atoms gives "SupCel    2   3   4    Y".
    fline(u, "(a,3i4,a)", "SupCel ", s.N1, s.N2, s.N3, s.Save_Atoms ? "    Y" : "    N");
    line(u, "RandomB " + kept_values({s.Random_Distortion}, 12, 3));
  }
  for (int i = 0; i < Model.Atoms.Natoms; ++i) {
    const auto& a = Model.Atoms.Atom[i];
    std::string sym = std::string(quellix::strings::Trim_Line(a.Chem)).substr(0, 2);
    // Right-justifies the symbol in the four columns of its field, "O" becoming three blanks and
    // O. The cut to two characters on the line before keeps the count of blanks from going below
    // zero.
    sym.insert(0, 4 - sym.size(), ' ');
    line(u,
         qs::Write_Format("(a,a8,a4)", "Atom ", std::string(quellix::strings::Trim_Line(a.Label)).substr(0, 8), sym) +
             kept_values({a.X[0], a.X[1], a.X[2]}, 14, 4) + kept_values({a.Biso, a.Occ}, 12, 4));
  }
  qs::Close_Unit(u);
  return path;
}

// Writes a fixed SrTiO3 structure together with the conditions currently in force, not the default
// ones. Returns false without a message when nothing was chosen, and with an error box when the
// file cannot be opened.
bool Write_Template_File(const std::optional<std::string>& chosen) {
  if (!chosen || quellix::strings::Trim_Line(*chosen).empty()) return false;
  const std::string path(quellix::strings::Trim_Line(*chosen));
  const int u = open_output(path);
  if (u < 0) {
    error_box("The file " + path + " cannot be written!");
    return false;
  }
  auto& s = State;
  // The names in State change only once the file is open, so a failed attempt keeps the previous
  // ones. For "perovskite.xtd" Code becomes "perovskite" and the pattern file
  // "perovskite_ostrevan.dat", which the POWfile line below writes out.
  s.File_Name = Base_Name(path);
  const std::size_t dot = s.File_Name.rfind('.');
  s.Code = dot == std::string::npos ? s.File_Name : s.File_Name.substr(0, dot);
  s.Pattern_File = s.Code + "_ostrevan.dat";
  line(u, "Title  Powder diffraction pattern calculation for SrTiO3");
  line(u, "Cell     3.900   3.900  3.900   90.0  90.0  90.0");
  line(u, "Spgr  P m -3 m");
  line(u, "Jobtype   neutrons");
  write_condition_lines(u);
  line(u, "POWfile " + s.Pattern_File);
  // The occupancies 1, 1 and 3 are in proportion to the multiplicities of the three sites, which
  // is the convention Expand_Cell_Contents relies on. Changing one of them to 1 for "fully
  // occupied" would alter the composition.
  line(u, "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000");
  line(u, "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000");
  line(u, "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000");
  qs::Close_Unit(u);
  return true;
}

// Sets the names only and reads nothing. The directory is dropped, so Read_Pattern_Input_File will
// look for the bare name. Returns false, with State unchanged, when no file was chosen.
bool Select_Input_File(const std::optional<std::string>& chosen) {
  if (!chosen || quellix::strings::Trim_Line(*chosen).empty()) return false;
  auto& s = State;
  s.File_Name = Base_Name(*chosen).substr(0, 80);
  const std::size_t dot = s.File_Name.rfind('.');
  // Cut at the last dot, so "run.2.cif" gives the code "run.2". The names of the listing and of
  // the default pattern file are built from it.
  s.Code = dot == std::string::npos ? s.File_Name : s.File_Name.substr(0, dot);
  return true;
}

// ---- Super-cell -----------------------------------------------------------------------------------

void Expand_Cell_Contents(const quellix::atoms::Atom_List_Type& atoms, const quellix::spacegroups::Spg_Type& g,
                          std::vector<Vec3f>& positions, std::vector<float>& biso, std::vector<float>& occ,
                          std::vector<std::string>& symbols) {
  // The four vectors run in parallel: element k of each describes the same atom of the full cell.
  // Generate_Super_Cell_Atoms indexes them together and takes their common length from the
  // positions.
  positions.clear(), biso.clear(), occ.clear(), symbols.clear();
  // Room for a general position, the largest orbit the group can produce; at least one element
  // even if the group has no multiplicity set.
  std::vector<Vec3f> orbit(std::max(g.Multiplicity, 1));
  for (int i = 0; i < atoms.Natoms; ++i) {
    const auto& a = atoms.Atom[i];
    int n = 0;
    quellix::spacegroups::Generate_Orbit(a.X, g, n, orbit);
    std::string sym = std::string(quellix::strings::Trim_Line(a.Chem)).substr(0, 2);
    // Padding to four characters guarantees that the later substr(0, 2) on the symbol always finds
    // two characters, also for a one-letter element.
    sym.resize(4, ' ');
    for (int j = 0; j < n; ++j) {
      const Vec3f& p = orbit[j];
      const int m = std::max(quellix::spacegroups::Get_Site_Multiplicity(p, g), 1);
      positions.push_back(p);
      biso.push_back(a.Biso);
      symbols.push_back(sym);
      // Turns an occupancy that includes the site multiplicity into one for a single atom. In a
      // group of order 48, an atom on a site of multiplicity 1 stored as 1/48 gives 48 x (1/48) /
      // 1 = 1, and one on a site of multiplicity 3 stored as 3/48 gives 48 x (3/48) / 3 = 1.
      occ.push_back(static_cast<float>(g.Multiplicity) * a.Occ / static_cast<float>(m));
    }
  }
}

std::int64_t Generate_Super_Cell_Atoms(const std::vector<Vec3f>& positions, const std::vector<float>& biso,
                                       const std::vector<float>& occ, const std::vector<std::string>& symbols, int n1,
                                       int n2, int n3, const Vec3f& half_box, quellix::atoms::Atom_List_Type& list,
                                       unsigned seed) {
  // Both refusals below return -1 before the list is touched; otherwise the number of atoms
  // generated is returned. The same seed and input give the same displacements on a given library.
  const std::int64_t t = static_cast<std::int64_t>(positions.size());
  if (n1 < 1 || n2 < 1 || n3 < 1) return -1;
  // The cast on the first factor makes the whole product 64-bit, so that large dimensions reach
  // the comparison with the limit instead of overflowing int. The test must stay ahead of the
  // allocation, which narrows the total back to int.
  const std::int64_t total = static_cast<std::int64_t>(n1) * n2 * n3 * t;
  if (total > Max_Super_Cell_Atoms) return -1;
  quellix::atoms::Allocate_Atom_List(static_cast<int>(total), list);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::size_t n = 0;
  char index[48];
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j)
      for (int k = 0; k < n3; ++k)
        for (std::int64_t l = 0; l < t; ++l) {
          // Separate declarators are evaluated from left to right, which fixes which draw goes to
          // which axis. Moved into the arguments of a function call, the draws would have no
          // guaranteed order and a seed would no longer define one structure.
          const float r1 = uniform(rng), r2 = uniform(rng), r3 = uniform(rng);
          // Maps a draw from 0..1 to -1..1 and scales it by half the box: a draw of 0.75 with a
          // half box of 0.05 gives a shift of +0.025, in fractions of the subcell.
          const Vec3f d{(2 * r1 - 1) * half_box[0], (2 * r2 - 1) * half_box[1], (2 * r3 - 1) * half_box[2]};
          auto& a = list.Atom[n++];
          const std::string& sym = symbols[l];
          // The cell indices count from 0, so an Sr atom in cell (0, 1, 2) is labelled Sr_000102.
          // The position within the cell is not part of the label, so atoms of one element in the
          // same cell share it.
          std::snprintf(index, sizeof index, "_%02d%02d%02d", i, j, k);
          a.Label = std::string(quellix::strings::Trim_Line(sym)) + index;
          a.Chem = sym.substr(0, 2);
          a.Sfac_Symbol = sym;
          const Vec3f& x = positions[l];
          // Converts subcell fractions to fractions of the super-cell: i = 1, x = 0.5 and a shift
          // of 0.02 with n1 = 2 give 1.52 / 2 = 0.76. The result is not wrapped, so an atom at 0
          // shifted downwards has a slightly negative coordinate.
          a.X = {(static_cast<float>(i) + x[0] + d[0]) / static_cast<float>(n1),
                 (static_cast<float>(j) + x[1] + d[1]) / static_cast<float>(n2),
                 (static_cast<float>(k) + x[2] + d[2]) / static_cast<float>(n3)};
          a.Occ = occ[l];
          a.Biso = biso[l];
          // The super-cell is treated in P 1, where an atom has no symmetry copies.
          a.Mult = 1;
        }
  list.Natoms = static_cast<int>(n);
  return static_cast<std::int64_t>(n);
}

// ---- Profile sum ------------------------------------------------------------------------------------

std::string Calculate_Profile_Sum(const Pattern_Conditions& c, const quellix::reflections::Reflection_List_Type& reflex,
                                  quellix::patterns::Diffraction_Pattern& pattern) {
  namespace qp = quellix::patterns;
  // Cleared before the check, so that after a refusal the caller holds an empty pattern and not
  // the previous one.
  pattern = qp::Diffraction_Pattern{};
  if (std::string refusal = Check_Pattern_Conditions(c); !refusal.empty()) return refusal;
  // One point more than the number of steps, with 0.02 to absorb rounding before the cast
  // truncates. From 1 to 140 in steps of 0.05 there are 2780 steps and 2781 points, and a quotient
  // that came out as 2779.99 would still give 2781.
  const int n = static_cast<int>((c.Thmax - c.Thmin) / c.Step + 1.02f);
  qp::Allocate_Diffraction_Pattern(pattern, n);
  std::string title = std::string(quellix::strings::Trim_Line(c.Title)) +
                      qs::Write_Format("(a,f7.4,2f7.1)", " => lambda,Ls,Gs: ", c.Lambda, c.Ls, c.Gs);
  pattern.title = title.substr(0, 180);
  pattern.scat_var = "2-Theta";
  pattern.format_tag = "Calculated Pattern";
  pattern.x_min = c.Thmin;
  pattern.x_max = c.Thmax;
  pattern.step = c.Step;
  pattern.n_points = n;
  pattern.constant_step = true;
  pattern.t_sample = 300.0f;
  pattern.t_setting = 300.0f;
  pattern.scale_factor = 1.0f;
  pattern.wave[0] = c.Lambda;
  pattern.wave[1] = c.Lambda;
  // Each abscissa is computed from its index rather than by adding the step repeatedly, which
  // would let the rounding error grow along the pattern.
  for (int i = 0; i < n; ++i) pattern.x[i] = c.Thmin + static_cast<float>(i) * c.Step;
  std::fill(pattern.calc.begin(), pattern.calc.end(), 0.0f);

  // The wavelength times 180/pi, so that dividing by a size gives a width in degrees. For Lambda =
  // 1.56 and Ls = 4900 this is 89.38 / 4900 = 0.018 degrees, which is divided by cos(theta) for
  // each reflection. The Gaussian part is kept squared because it is added to squared widths.
  const float cl = c.Lambda * static_cast<float>(Rad_To_Deg);
  const float gl = cl / c.Ls;
  const float gg2 = (cl / c.Gs) * (cl / c.Gs);
  const std::span<const float> x(pattern.x);
  std::array<float, 2> par{};
  for (int j = 0; j < reflex.Nref; ++j) {
    const auto& r = reflex.Ref[j];
    const float sint = r.S * c.Lambda;
    // Both bounds protect the divisions further down: sin(theta) and cos(theta) are divisors, and
    // the arcsine needs an argument of at most 1.
    if (!(sint > 0.0f) || sint >= 1.0f) continue;  // the origin, or beyond the sphere of reflection
    const float cos2 = std::abs(1.0f - sint * sint);
    const float cost = std::sqrt(cos2);
    const float t = sint / cost;
    const float p = 2.0f * quellix::math::Arcsin_Deg(sint);
    // Square of the Gaussian width: the resolution terms in tan(theta), plus the size term. With U
    // = 0.02, V = -0.02, W = 0.12 and tan(theta) = 1 the first two cancel and leave 0.12 plus the
    // size term. A negative V can bring the sum below zero, hence the test before the square root,
    // which also catches NaN.
    const float hg2 = c.U * t * t + c.V * t + c.W + gg2 / cos2;
    if (!(hg2 >= 0.0f)) {
      pattern = qp::Diffraction_Pattern{};
      return qs::Write_Format("(a,3i4,a)", "The Gaussian width of reflection ", r.H[0], r.H[1], r.H[2],
                              " is imaginary: check U, V, W!");
    }
    const float hg = std::sqrt(hg2);
    const float hl = c.X * t + gl / cost;
    const float hg3 = hg2 * hg, hg4 = hg2 * hg2, hl2 = hl * hl, hl3 = hl2 * hl, hl4 = hl2 * hl2;
    // Fifth root of the Thompson-Cox-Hastings polynomial, which joins the Gaussian and Lorentzian
    // widths into one full width. With either width at zero it reduces to the other.
    const float h = std::pow(
        hg4 * hg + 2.69269f * hg4 * hl + 2.42843f * hg3 * hl2 + 4.47163f * hg2 * hl3 + 0.07842f * hg * hl4 + hl4 * hl,
        0.2f);
    // Both widths are zero here at the latest, and the ratio hl / h below would be undefined.
    if (!(h > 0.0f)) {
      pattern = qp::Diffraction_Pattern{};
      return qs::Write_Format("(a,3i4,a)", "The width of reflection ", r.H[0], r.H[1], r.H[2],
                              " is zero: check the resolution and size parameters!");
    }
    const float q = hl / h;
    // The Lorentzian fraction of the peak: q = 1 gives 1.36603 - 0.47719 + 0.11116 = 1, a pure
    // Lorentzian, and q = 0 gives 0, raised to a small positive floor.
    const float eta = std::max(1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q, 1.0e-6f);
    // The more Lorentzian the peak, the slower its tails fall and the wider the window in which it
    // is summed. For eta = 0.43, k is 4 and f is 45, so a peak of width 0.1 is added over 4.5
    // degrees on either side of its centre.
    const long k = std::lround(10.0f * eta);
    const float f = k <= 2 ? 25.0f : k <= 5 ? 45.0f : k <= 7 ? 60.0f : 90.0f;
    // Locate_In_Sorted_Array counts from 0; the limits below are the points k1..k2 (from 0).
    const int k1 = std::max(quellix::math::Locate_In_Sorted_Array(x, n, p - f * h), 0);
    // The window is clipped to the grid, not the centre of the peak, so a reflection just outside
    // the range still adds the tail that falls inside it.
    const int k2 = std::min(quellix::math::Locate_In_Sorted_Array(x, n, p + f * h), n - 1);
    // Multiplicity times scale times the squared structure factor, with the geometric factor 1 /
    // (2 sin^2(theta) cos(theta)). It uses c.Scale as it stands, so the caller must set that
    // first.
    const float intensity = static_cast<float>(r.Mult) * c.Scale * r.Fc * r.Fc * 0.5f / (cost * sint * sint);
    // The order matters to the profile function: full width first, then the Lorentzian fraction.
    par = {h, eta};
    for (int i = k1; i <= k2; ++i)
      pattern.calc[i] += intensity * quellix::profiles::Pseudo_Voigt_Profile(x[i] - p, par);
  }
  return {};
}

// ---- Calculation ------------------------------------------------------------------------------------

namespace {

// The structure factor of each reflection of the model (its modulus, parts and phase in degrees).
void Set_Structure_Factors(std::string_view rad, const quellix::spacegroups::Spg_Type& group) {
  // Reads Model.Work_Atoms, so the scattering factors must already have been set on that list.
  // Errors are not returned: the caller has to look at SF_Error afterwards.
  auto& m = Model;
  for (auto& r : m.Reflections.Ref) {
    float f2 = 0.0f;
    std::complex<float> f;
    // Takes the square of sin(theta)/lambda, whereas r.S holds the value itself. The modulus
    // squared comes back in f2 and the complex value in f; the phase, real and imaginary parts
    // then go to Aux[0], Aux[1] and Aux[2].
    quellix::scattering::Calc_Structure_Factors_Full("P", rad, r.H, r.S * r.S, m.Work_Atoms, group, f2, {}, &f);
    r.Fc = std::sqrt(f2);
    r.Aux[1] = f.real();
    r.Aux[2] = f.imag();
    r.Aux[0] = quellix::math::Arctan2_Deg(f.imag(), f.real());
  }
}

}  // namespace

// Runs the whole chain on the shared Model, Conditions and State, ending with the pattern file and
// the listing. An error shows a box, sets Status to 1 and stops the chain, leaving the results of
// the steps already done. The seed matters for a super-cell only; without one the clock is used
// and every run places the atoms differently.
void Calculate_Powder_Pattern(std::optional<unsigned> seed) {
  namespace qr = quellix::reflections;
  namespace qsf = quellix::scattering;
  auto& s = State;
  auto& m = Model;
  auto& c = Conditions;
  s.Status = 0;
  if (std::string refusal = Check_Pattern_Conditions(c); !refusal.empty()) {
    error_box(refusal);
    return;
  }
  // Computed again because the conditions may have been edited since the file was read. It follows
  // the check, which guarantees a positive wavelength.
  c.Sinthl_Max = Max_Sinthl(c);
  if (m.Spg.Multiplicity <= 0 || m.Spg.Operators.empty()) {
    error_box("Unknown space group: " +
              std::string(quellix::strings::Trim_Line(m.Spg_Text.empty() ? m.Spg.HM_Symbol : m.Spg_Text)));
    return;
  }
  const auto& cl = m.Cell;
  if (!(cl.Lengths[0] > 0 && cl.Lengths[1] > 0 && cl.Lengths[2] > 0) || !(cl.Volume > 1.0e-3f) ||
      !std::isfinite(cl.Volume)) {
    error_box("Impossible cell parameters!");
    return;
  }
  if (m.Atoms.Natoms <= 0) {
    error_box("No atoms was defined!");
    return;
  }
  // These pointers name the group and cell used from here on: the model's own, or those of the
  // super-cell once it has been built. Later steps should go through them and not through m.Spg
  // and m.Cell.
  const quellix::spacegroups::Spg_Type* group = &m.Spg;
  const quellix::metrics::Cell_Type* cell = &m.Cell;
  int bound = 0;
  if (s.Super_Cell) {
    if (s.N1 < 1 || s.N2 < 1 || s.N3 < 1 || s.N1 > 200 || s.N2 > 200 || s.N3 > 200 || !(s.Random_Distortion >= 0.0f)) {
      error_box("Problem reading the SuperCell dimensions!");
      return;
    }
    // Random_Distortion is the full side of the box in angstroms; it becomes half a side in
    // fractions of each subcell edge. A side of 0.5 on an edge of 5 gives 0.05, a shift of up to
    // 0.25 angstroms either way.
    const Vec3f half{0.5f * s.Random_Distortion / cl.Lengths[0], 0.5f * s.Random_Distortion / cl.Lengths[1],
                     0.5f * s.Random_Distortion / cl.Lengths[2]};
    quellix::metrics::Set_Cell_From_Parameters(
        {static_cast<float>(s.N1) * cl.Lengths[0], static_cast<float>(s.N2) * cl.Lengths[1],
         static_cast<float>(s.N3) * cl.Lengths[2]},
        cl.Angles, m.Super_Cell);
    // This tolerance is global and stays in force while the orbits and the reflections are
    // generated. It must be reset on every way out: the refusal below does so itself, and the
    // normal path does so after the reflection list.
    quellix::math::Set_Math_Tolerance(0.0011f);
    std::vector<Vec3f> pos;
    std::vector<float> biso, occ;
    std::vector<std::string> sym;
    Expand_Cell_Contents(m.Atoms, m.Spg, pos, biso, occ, sym);
    quellix::spacegroups::Set_SpaceGroup("P 1", m.Super_Spg);
    const unsigned sd =
        seed ? *seed : static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    // The dimensions have been checked above, so a negative result here can only mean too many
    // atoms.
    if (Generate_Super_Cell_Atoms(pos, biso, occ, sym, s.N1, s.N2, s.N3, half, m.Work_Atoms, sd) < 0) {
      quellix::math::Reset_Math_Tolerance();
      error_box("The super-cell is too large: at most 2000000 atoms can be generated!");
      return;
    }
    group = &m.Super_Spg;
    cell = &m.Super_Cell;
    bound = qr::Get_Max_Num_Reflections(c.Sinthl_Max, cell->Volume, std::nullopt, 1);
  } else {
    // The plain case works on a copy in the same list as the super-cell, so the steps after the
    // branch need not distinguish the two, and the scattering factors are set on the copy.
    m.Work_Atoms = m.Atoms;
    // The bound of every lattice point in the sphere: divided by the order of the group it
    // undercounts the reflections on mirrors and axes of cubic groups, and the list would lose them.
    bound = qr::Get_Max_Num_Reflections(c.Sinthl_Max, cell->Volume, std::nullopt, 1);
  }
  qr::Reflections_Error = false;
  qr::Generate_Reflection_List(*cell, *group, true, 0.0f, c.Sinthl_Max, "s", bound, m.Reflections);
  quellix::math::Reset_Math_Tolerance();

  if (c.Radiation == 1) qsf::Set_Scattering_Factors(m.Work_Atoms, "NUC");
  else qsf::Set_Scattering_Factors(m.Work_Atoms, "XRA", c.Lambda);
  if (qsf::SF_Error) {
    error_box(qsf::SF_Error_Message);
    return;
  }
  const std::string_view rad = c.Radiation == 1 ? "N" : "X";
  Set_Structure_Factors(rad, *group);
  if (qsf::SF_Error) {
    error_box(qsf::SF_Error_Message);
    return;
  }
  // Uses the volume of the cell actually calculated, the super-cell's when there is one, and must
  // come before the profile sum, which reads it from the conditions.
  c.Scale = 1.0f / cell->Volume;
  if (std::string refusal = Calculate_Profile_Sum(c, m.Reflections, m.Pattern); !refusal.empty()) {
    error_box(refusal);
    return;
  }
  if (quellix::strings::Trim_Line(s.Pattern_File).empty())
    s.Pattern_File = std::string(quellix::strings::Trim_Line(s.Code)) + "_ostrevan.dat";
  // The background is added while the file is written; the pattern kept in Model stays without it.
  if (!Write_Pattern_File(std::string(quellix::strings::Trim_Line(s.Pattern_File)), m.Pattern, c.Bkg)) {
    error_box("The file " + std::string(quellix::strings::Trim_Line(s.Pattern_File)) + " cannot be written!");
    return;
  }
  if (!Write_Pattern_Listing())
    error_box("The file " + std::string(quellix::strings::Trim_Line(s.Code)) + ".powder cannot be written!");
}

// ---- Outputs ----------------------------------------------------------------------------------------

namespace {

// A value of the pattern file in its field of `width` columns and four decimals, or with the
// decimals it needs to come back; always after a blank, so that no two values touch.
void Append_Separated_Value(std::string& text, float value, int width) {
  const std::string field = qs::Write_Fixed_Within_A_Millionth(value, width, 4);
  if (field.empty() || field.front() != ' ') text.push_back(' ');
  text += field;
}

}  // namespace

bool Write_Pattern_File(const std::string& name, const quellix::patterns::Diffraction_Pattern& pattern, float bkg) {
  const int u = open_output(name);
  if (u < 0) return false;
  line(u, "!" + std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(pattern.title)));
  const int n = pattern.n_points;
  // An empty pattern has no abscissae to index, so the stored limits are written instead.
  const float last = n > 0 ? pattern.x[n - 1] : pattern.x_max;
  const float first = n > 0 ? pattern.x[0] : pattern.x_min;
  // The last abscissa of the grid, not the typed maximum, so that a reader counting points from
  // the range finds n again.
  // The range and the intensities in their classic fields of four decimals, or with the few more
  // decimals that give each back to a millionth after a blank: a step of 0.00125 written 0.0013
  // gave the reader another count of points, and the weak intensities of a pattern calculated
  // without background were written 0.
  std::string text;
  for (const float v : {first, pattern.step, last}) Append_Separated_Value(text, v, 10);
  line(u, text);
  // Eight intensities to a line, the last line holding the rest: 2781 points make 347 full lines
  // and one of 5.
  for (int i = 0; i < n; i += 8) {
    text.clear();
    for (int k = i; k < std::min(n, i + 8); ++k) Append_Separated_Value(text, pattern.calc[k] + bkg, 16);
    line(u, text);
  }
  // The result of closing is part of the answer, so a failure reported at that point is not taken
  // for a complete file.
  return qs::Close_Unit(u) == 0;
}

bool Write_Pattern_Listing() {
  auto& s = State;
  auto& c = Conditions;
  const std::string name = std::string(quellix::strings::Trim_Line(s.Code)) + ".powder";
  const int u = open_output(name);
  if (u < 0) return false;
  line(u, "");
  line(u, "");
  line(u, "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------");
  line(u, "                     ---- Version 0.1 April-2009----");
  line(u, "    ***********************************************************************");
  line(u, "    * Calculates powder diffraction patterns from a *.XTD or a *.CIF file *");
  line(u, "    ***********************************************************************");
  line(u, "                            (April 2009)");
  line(u, "");
  quellix::metrics::Write_Cell_Info(Model.Cell, &u);
  quellix::settings::Report_SpaceGroup(Model.Spg, u);
  // The super-cell section repeats the half box used when the atoms were generated, computed again
  // from the same distortion and cell edges. Its values describe the last calculation only while
  // State and Model have not been changed since.
  if (s.Super_Cell) {
    const float d = s.Random_Distortion;
    line(u, "");
    line(u, " -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
    line(u, " -- The Effective Space Group after atom ramdomization is 'P 1' ");
    fline(u, "(a,f8.4)", " -- Box side for atom generation in angstroms: ", d);
    fline(u, "(a,i3,2(a,i3))", "    SuperCell : ", s.N1, " x ", s.N2, " x ", s.N3);
    fline(u, "(a,3f9.5)", "    Fractional (Subcell) Box Values for atom generation: ", 0.5f * d / Model.Cell.Lengths[0],
          0.5f * d / Model.Cell.Lengths[1], 0.5f * d / Model.Cell.Lengths[2]);
    quellix::metrics::Write_Cell_Info(Model.Super_Cell, &u);
    line(u, "");
    line(u, "    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
  }
  // The list holds the generated atoms for a super-cell and a copy of the model's atoms otherwise.
  quellix::atoms::Write_Atom_List(Model.Work_Atoms, 0, u);
  line(u, " ");
  line(u, " ");
  line(u, "");
  if (c.Radiation == 1) {
    line(u, " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN");
    c.Title = (std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(c.Title)) + "; NEUTRONS: ").substr(0, 140);
  } else {
    line(u, " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN ");
    c.Title = (std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(c.Title)) + "; X-RAYS: ").substr(0, 140);
  }
  fline(u, "(a,4f10.5)", " => Resolution parameters UVWX: ", c.U, c.V, c.W, c.X);
  fline(u, "(a,f10.5)", " => Lambda: ", c.Lambda);
  fline(u, "(a,f10.5,a)", " => Background level: ", c.Bkg, " counts");
  fline(u, "(a,2f10.2)", " => Lorentzian and Gaussian sizes: ", c.Ls, c.Gs);
  fline(u, "(a,3f10.5)", " => 2Theta range and step: ", c.Thmin, c.Step, c.Thmax);
  fline(u, "(a,3f10.5)", " => Maximum sin(Theta)/Lambda (for generating reflections): ", c.Sinthl_Max);
  if (s.Reflection_List)
    quellix::scattering::Write_Structure_Factors(u, Model.Reflections, c.Radiation == 1 ? "NUC" : "XRA");
  return qs::Close_Unit(u) == 0;
}

// ---- Viewers ---------------------------------------------------------------------------------------

std::vector<std::string> Plotter_Command(const std::string& pattern_file) {
  // The variable may be unset, in which case getenv returns null; the path is then built from an
  // empty suite directory.
  const char* suite = std::getenv("TARNVALE");
  const std::string program =
      quellix::system::Suite_Program_Path(suite != nullptr ? quellix::strings::Trim_Line(suite) : "", "vistrell-2006");
  return {program, quellix::system::Program_File_Argument(quellix::strings::Trim_Line(pattern_file))};
}

// Returns false after an error box, which also sets Status to 1, when the pattern file is missing.
// True means that the file exists: without a Start_Program hook nothing is started and the result
// is the same.
bool Show_Pattern_In_Plotter() {
  const std::string name(quellix::strings::Trim_Line(State.Pattern_File));
  if (name.empty() || !qs::File_Exists(name)) {
    error_box("Sorry, the file " + name + " was not found");
    return false;
  }
  if (Hooks.Start_Program) Hooks.Start_Program(Plotter_Command(name));
  return true;
}

// A missing listing is reported by an information box and leaves State.Status unchanged, unlike a
// missing pattern file in Show_Pattern_In_Plotter.
bool View_Pattern_Listing() {
  const std::string name = std::string(quellix::strings::Trim_Line(State.Code)) + ".powder";
  if (!qs::File_Exists(name)) {
    quellix::messages::Show_Info_Box("The file " + name + " does not exist!");
    return false;
  }
  if (Hooks.Show_Text_File) Hooks.Show_Text_File("Ostrevan Text Editor", name);
  return true;
}

}  // namespace ostrevan
