/*
 * Shows the symmetry of a phase as editable rows and stores them back as the keyword lines and
 * counts that the model holds. Show_Symmetry_Pages sizes the grids for the chosen mode and lets
 * Fill_Lines spread the model's lines over them. Mode and count changes then rework the controls
 * alone. Store_Phase_Symmetry turns the rows back into lines, checks them, and only then changes
 * the phase. Both directions share one row layout, ordered by operator first, and the space group
 * calls report through a global error flag that is reset around their use.
 */
#include "phase_symmetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "spacegroups/class_names.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/point_rotations.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace sg = quellix::spacegroups;

namespace {

// One message serves all row faults: an empty text, a missing row, or a line that cannot be
// parsed.
constexpr const char* Undefined = "Symmetry Operators undefined";
constexpr int Operator_Cell_Length = 80, Basis_Cell_Length = 120, Operator_Text_Length = 50;

// Items 1 to 14 are positions in this array. Show_Symmetry_Operators maps class numbers 15 and 16
// onto items 13 and 14, so the two cubic entries must stay last.
constexpr std::array<const char*, Laue_Items> Laue_Texts{"-1", "2/m",  "mmm",  "4/m", "4/mmm", "-3 R", "-3m R",
                                                         "-3", "-3m1", "-31m", "6/m", "6/mmm", "m3",   "m3m"};
constexpr std::array<const char*, Symmetry_Mode_Items> Mode_Texts{
    "Generated automatically from the symbol", "User defined",
    "Basis functions of the irreducible representations of the propagation vector group"};

// 99 means that no mode is chosen: a mode change then does nothing, and storing keeps the phase's
// present Isy.
int Mode_Of_Item(int item) { return item == 1 ? 0 : item == 2 ? -1 : item == 3 ? -2 : 99; }

// The symmetry lines of a phase: its stored lines, or for operators read as matrices (mode 1)
// the same operators and matrices written as text lines.
std::vector<std::string> Source_Lines(int iph) {
  const PCR_Phase_Type& f = PCR_Phases[iph];
  const Magnetic_Phase_Model& m = f.Magnetic;
  std::vector<std::string> lines;
  if (f.Isy != Isy_Operators) {
    for (int l = 1; l <= m.N_Mag_Group_Text && l < static_cast<int>(m.Mag_Group_Text.size()); ++l)
      lines.push_back(m.Mag_Group_Text[l]);
    return lines;
  }
  // The size of the index picks one of 36 rotations and its sign negates the matrix, so -5 is the
  // fifth matrix with all elements reversed. An index of 0 or beyond 36 gives the zero matrix.
  const auto matrix = [](int index) {
    Mat3i r{};
    const int n = std::abs(index);
    if (n >= 1 && n <= 36) {
      r = sg::Point_Rotation_Matrices[n - 1];
      if (index < 0)
        for (auto& row : r)
          for (int& v : row) v = -v;
    }
    return r;
  };
  const auto rotation_text = [&](int index) {
    std::string t = sg::Format_Operator_Text(matrix(index), Vec3f{});
    // The operator formatter writes x, y, z; rotation lines use u, v, w, so the letters are
    // exchanged one by one.
    for (char& ch : t) ch = ch == 'x' ? 'u' : ch == 'y' ? 'v' : ch == 'z' ? 'w' : ch;
    return t;
  };
  const auto phase_text = [](float p) { return quellix::system::Write_Format("(F6.3)", p); };
  const int ja = std::abs(f.Jbt);
  for (int k = 1; k <= std::min(m.Nsym, Max_Operators); ++k) {
    // Each SYMM line comes before the rotations of its operator. Fill_Lines depends on this order,
    // since it numbers a rotation by the SYMM lines met so far.
    lines.push_back("SYMM " + sg::Format_Operator_Text(matrix(m.Sym_Index[k]), m.Sym_Trans[k]));
    if (ja == 1 || ja == 5 || ja == 10 || ja == 15)
      for (int j = 1; j <= std::min(m.MagMat, Max_Rotation_Sets); ++j)
        lines.push_back("MSYM " + rotation_text(m.MagMat_Index(j, k)) + "," + phase_text(m.MagMat_Phase(j, k)));
    if (ja == 15)
      for (int j = 1; j <= std::min(m.DepMat, Max_Rotation_Sets); ++j)
        lines.push_back("DSYM " + rotation_text(m.DepMat_Index(j, k)) + "," + phase_text(m.DepMat_Phase(j, k)));
  }
  return lines;
}

// The group of a symbol as the control file gives it: a Hall symbol after the word HALL, else a
// Hermann-Mauguin symbol. False when the symbol builds none.
bool Build_Group(const std::string& symbol, sg::Spg_Type& g, std::string& why) {
  // The error flag is global, so it is cleared first to keep an older failure from being taken for
  // this one, and again at the end once the flag and its text have been read.
  sg::Reset_Error_Symmetry();
  const std::string s(quellix::strings::Trim_Blanks(symbol));
  // An empty symbol fails without a reason; why is left as the caller passed it, and the message
  // is then shown without one.
  if (s.empty()) return false;
  if (quellix::strings::Make_Upper_Case(s).rfind("HALL", 0) == 0)
    sg::Set_SpaceGroup(std::string(quellix::strings::Trim_Blanks(s.substr(4))), g, nullptr, -1, "HAL");
  else sg::Set_SpaceGroup(s, g);
  const bool ok = !sg::Symmetry_Error_Flag;
  why = std::string(quellix::strings::Trim_Blanks(sg::Symmetry_Error_Text));
  sg::Reset_Error_Symmetry();
  return ok;
}

using Symmetry_Rows = quellix::Slot_Vector<Symmetry_Row>;

// Rows 1..count, blank; a negative count leaves none.
Symmetry_Rows Rows(int count) { return Symmetry_Rows(count); }

void Resize(Symmetry_Rows& rows, int count) { rows.Resize_Keeping(count); }

// The operator number of rows not filled from a line: `per` rows to an operator.
void Number_Rows(Symmetry_Rows& rows, int per) {
  // A count below 1 has no rows to number and would divide by zero; a negative count reaches this
  // point when MagMat marks complex basis functions. With per = 2, rows 1 to 4 belong to operators
  // 1, 1, 2, 2.
  if (per < 1) return;
  for (int r = 1; r <= rows.Last(); ++r)
    if (rows[r].Num == 0) rows[r].Num = (r - 1) / per + 1;
}

// Distributes the symmetry lines over grids that must already have their size: a line whose row
// lies past the end of its grid is dropped. Lines with a keyword that the mode does not use are
// skipped.
void Fill_Lines(Symmetry_Controls& c, int iph, int isy) {
  const bool user = isy == -Isy_Operators;
  const std::size_t cut = user ? Operator_Cell_Length : Basis_Cell_Length;
  int k = 0;
  int magnetic = 0, displacement = 0, real = 0, imag = 0;
  for (const std::string& line : Source_Lines(iph)) {
    const std::string key = quellix::strings::Make_Upper_Case(line.substr(0, 4));
    const std::size_t blank = line.find(' ');
    std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    if (rest.size() > cut) rest.resize(cut);
    const auto put = [&](Symmetry_Rows& rows, int row, bool phase) {
      if (row > rows.Last()) return;
      Symmetry_Row& r = rows[row];
      r.Num = k;
      r.Original = line;
      if (phase) {
        // The rotation contains commas itself, so the phase is what follows the last one:
        // "u,v,w,0.25" gives the text "u,v,w" and the phase 0.25. A line without a comma gets
        // phase 0.
        const std::size_t comma = rest.rfind(',');
        r.Text = std::string(
            quellix::strings::Trim_Blanks(rest.substr(0, comma == std::string::npos ? rest.size() : comma)));
        double v = 0.0;
        if (comma != std::string::npos) v = std::strtod(rest.c_str() + comma + 1, nullptr);
        r.Phase = Field_Real_Text(v, Symmetry_Phase_Format);
      } else {
        r.Text = rest;
      }
      // The texts as first shown are remembered next to the line, so that Row_Line can tell an
      // edited row from an untouched one.
      r.Shown_Text = r.Text;
      r.Shown_Phase = r.Phase;
    };
    if (key == "SYMM") {
      ++k;
      if (k <= c.Operators.Last()) {
        Symmetry_Row& o = c.Operators[k];
        const bool tr = o.TR;
        put(c.Operators, k, false);
        o.TR = tr;
      }
    } else if (user && key == "MSYM") {
      put(c.Magnetic, ++magnetic, true);
    } else if (user && key == "DSYM") {
      put(c.Displacement, ++displacement, true);
    } else if (!user && key == "BASR") {
      // Real and imaginary parts alternate: the first BASR goes to row 1 and the second to row 3,
      // while the first BASI goes to row 2. Without imaginary parts the even rows stay blank.
      put(c.Basis, 2 * (real++) + 1, false);
    } else if (!user && key == "BASI") {
      put(c.Basis, 2 * (++imag), false);
    }
  }
}

// The line a row stores: the line it came from while it is as shown, else the keyword and text.
std::string Row_Line(const char* key, const Symmetry_Row& r, bool phase, bool& ok) {
  // ok is only ever set to false here, so a caller can pass the same flag through many rows and
  // test it at the end.
  const std::string text(quellix::strings::Trim_Blanks(r.Text));
  if (text.empty()) ok = false;
  if (!phase) {
    // An untouched row returns its whole line, including any characters cut off for display and
    // the spacing that rebuilding would lose.
    if (!r.Original.empty() && r.Text == r.Shown_Text) return r.Original;
    const bool op = std::string(key) == "SYMM";
    std::string t = r.Text.substr(0, op ? Operator_Cell_Length : Basis_Cell_Length);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return std::string(key) + " " + t;
  }
  // Text and phase must both be unchanged, because the displayed phase is rounded to its format
  // and rebuilding from it could lose digits.
  if (!r.Original.empty() && r.Text == r.Shown_Text && r.Phase == r.Shown_Phase) return r.Original;
  double v = 0.0;
  if (!Field_Real_Value(r.Phase, 0.0, Symmetry_Phase_Format, v) || quellix::strings::Trim_Blanks(r.Phase).empty() ||
      std::fabs(v) > 99.0)
    ok = false;
  return std::string(key) + " " + text + "," + quellix::system::Write_Format("(F6.3)", static_cast<float>(v));
}

}  // namespace

// The operators a phase given by its symbol has, as the reader forms them.
static int Phase_Operator_Count(const sg::Spg_Type& g) {
  // With centre code 0 the images made by a centre away from the origin are listed as operators of
  // their own: 4 reduced operators with multiplicity 8 count as 8. With the centre at the origin
  // (code 2) the count stays 4. The multiplicity test keeps the doubled count within the group.
  return g.Centre_Code == 0 && g.Multiplicity >= 2 * g.Num_Reduced_Ops ? 2 * g.Num_Reduced_Ops : g.Num_Reduced_Ops;
}

const char* Laue_Text(int item) { return item >= 1 && item <= Laue_Items ? Laue_Texts[item - 1] : ""; }
const char* Symmetry_Mode_Text(int item) {
  return item >= 1 && item <= Symmetry_Mode_Items ? Mode_Texts[item - 1] : "";
}

// Rebuilds the operator grid, the Laue item and the time reversal boxes. Everything is cleared
// first, so a symbol that builds no group leaves an empty, disabled page. In the user modes the
// rows get only their numbers here; Fill_Lines adds the texts later.
void Show_Symmetry_Operators(Symmetry_Controls& c, int iph, int jbt, int isy, const std::string& symbol) {
  const PCR_Phase_Type& f = PCR_Phases[iph];
  const Magnetic_Phase_Model& m = f.Magnetic;
  c.Centric = false;
  c.Operator_Count = 0;
  c.Operators = Rows(0);
  c.Inversion_TR = false;
  c.Page_Fields = c.Operators_Grid = c.Operators_Read_Only = c.TR_Enabled = c.Inversion_Enabled = false;
  c.Laue_Item = 0;
  int shown = 0;
  if (isy == Isy_Symbol) {
    sg::Spg_Type g;
    std::string why;
    if (Build_Group(symbol, g, why)) {
      int laue = sg::Get_Laue_Class_Number(g.Laue_Class);
      if (laue == 15) laue = 13;
      if (laue == 16) laue = 14;
      c.Laue_Item = laue;
      c.Centric = g.Centre_Code == 2;
      // This is the full multiplicity, which can exceed the number of rows: the grid lists only
      // the operators counted by Phase_Operator_Count.
      c.Operator_Count = g.Multiplicity;
      shown = Phase_Operator_Count(g);
      c.Operators = Rows(shown);
      for (int k = 1; k <= shown && k <= static_cast<int>(g.Operator_Texts.size()); ++k) {
        Symmetry_Row& o = c.Operators[k];
        o.Num = k;
        o.Text = g.Operator_Texts[k - 1].substr(0, Operator_Text_Length);
      }
      c.Operators_Grid = shown > 0;
      c.Operators_Read_Only = true;
    }
  } else if (isy == -Isy_Operators || isy == Isy_Basis_Functions) {
    c.Page_Fields = true;
    c.Operator_Count = std::max(m.Nsym, 0);
    shown = c.Operator_Count;
    c.Operators = Rows(shown);
    for (int k = 1; k <= shown; ++k) c.Operators[k].Num = k;
    c.Operators_Grid = shown > 0;
    c.Centric = m.Cen == 2;
    c.Laue_Item = m.Laue;
  }
  const int ja = std::abs(jbt);
  // Time reversal applies only to these two |Jbt| values with Mag_Below 1. Store_Phase_Symmetry
  // repeats the condition, so the two must change together.
  if ((ja == 10 || ja == 15) && m.Mag_Below == 1) {
    c.Inversion_Enabled = true;
    c.TR_Enabled = shown > 0;
    for (int k = 1; k <= shown && k <= Max_Operators; ++k) c.Operators[k].TR = m.Time_Rev[k] == -1;
    // The flag of the inversion sits in the slot after the last operator: with 4 operators it is
    // Time_Rev[5]. It counts only when Cen says that there is a centre.
    const int inversion = m.Nsym + 1;
    c.Inversion_TR = m.Cen != 1 && inversion >= 1 && inversion <= Max_Operators + 1 && m.Time_Rev[inversion] == -1;
  }
}

// Sets up the whole dialog for one mode, discarding the rows it held. The counts come in as
// arguments and are kept in the controls, where later count changes work from them.
void Show_Symmetry_Pages(Symmetry_Controls& c, int iph, int jbt, int isy, const std::string& symbol, int nsym,
                         int magmat, int depmat) {
  // Modes 1 and 2 of a file are shown as the user modes they are written in.
  if (isy == Isy_Operators || isy == Isy_Shubnikov) isy = -isy;
  c.Phase = iph;
  c.Jbt = jbt;
  c.Isy = isy;
  c.Symbol = symbol;
  c.Nsym = nsym;
  c.MagMat = magmat;
  c.DepMat = depmat;
  const int a = std::abs(isy), ja = std::abs(jbt);
  c.Operators_Tab = c.Rotations_Tab = c.Basis_Tab = false;
  c.Mode_Item = a == 0 ? 1 : a == 1 ? 2 : 3;
  c.Automatic_Button = a == 0;
  c.Operators_Tab = true;
  Show_Symmetry_Operators(c, iph, jbt, isy, symbol);
  c.Magnetic_Count_Enabled = c.Displacement_Count_Enabled = c.Magnetic_Grid = c.Displacement_Grid = false;
  c.Magnetic = Rows(0);
  c.Displacement = Rows(0);
  if (a == 1 || (a == 2 && ja != 1)) {
    c.Rotations_Tab = true;
    c.Magnetic_Count_Enabled = true;
    c.Magnetic_Grid = magmat > 0;
    // One row per matrix and operator: 2 matrices for 4 operators give 8 rows. Negative counts are
    // taken as 0 because magmat carries a sign when it describes basis functions.
    c.Magnetic = Rows(std::max(magmat, 0) * std::max(nsym, 0));
    if (ja == 15) {
      c.Displacement_Count_Enabled = true;
      c.Displacement_Grid = depmat > 0;
      c.Displacement = Rows(std::max(depmat, 0) * std::max(nsym, 0));
    }
  }
  const PCR_Phase_Type& f = PCR_Phases[iph];
  c.Ci_Grid = c.Basis_Grid = false;
  c.Basis_Count = 0;
  c.Ci_Item.Resize(0, 1);
  c.Irreps_Count = 0;
  c.Complex = false;
  c.Basis = Rows(0);
  if (a == 2 && (isy == Isy_Basis_Functions || ja == 1)) {
    c.Basis_Tab = true;
    if (isy == Isy_Basis_Functions) {
      c.Basis_Count = std::clamp(f.Magnetic.N_Bas, 0, Max_Basis_Functions);
      c.Ci_Grid = c.Basis_Count > 0;
      // The list item is Ci_Imag plus one: 1 for real and 2 for imaginary. Storing subtracts the
      // one again.
      for (int j = 1; j <= c.Basis_Count; ++j) c.Ci_Item.Push_Back(f.Magnetic.Ci_Imag[j] == 1 ? 2 : 1);
    }
    if (ja == 1) {
      c.Irreps_Count = std::abs(magmat);
      // The sign of magmat marks complex basis functions: -3 means 3 representations with
      // imaginary parts.
      c.Complex = magmat < 0;
      c.Basis_Grid = c.Irreps_Count > 0;
      // Two rows are reserved for each operator and representation even when the functions are
      // real, so switching Complex needs no resize.
      c.Basis = Rows(2 * std::max(nsym, 0) * c.Irreps_Count);
    }
  }
  // Filling comes last, since Fill_Lines drops lines for which the grids have no row yet.
  if (isy == -Isy_Operators || isy == Isy_Basis_Functions) Fill_Lines(c, iph, isy);
}

Symmetry_Controls Open_Phase_Symmetry(int iph, int jbt) {
  Symmetry_Controls c;
  const PCR_Phase_Type& f = PCR_Phases[iph];
  const Magnetic_Phase_Model& m = f.Magnetic;
  // The symbol and mode at opening are kept for Store_Phase_Symmetry, which compares against them
  // to see what the user changed.
  c.Opening_Symbol = m.SpG_Symbol;
  c.Opening_Isy = f.Isy;
  Show_Symmetry_Pages(c, iph, jbt, f.Isy, m.SpG_Symbol, m.Nsym,
                      f.Isy == Isy_Basis_Functions || f.Isy == Isy_Shubnikov ? m.Ireps : m.MagMat, m.DepMat);
  return c;
}

// The pages are rebuilt from the model, so cells edited but not stored are lost when the mode
// changes. The symbol is taken from the argument.
void Symmetry_Mode_Changed(Symmetry_Controls& c, int item, const std::string& symbol) {
  const int isy = Mode_Of_Item(item);
  if (isy == 99) return;
  const PCR_Phase_Type& f = PCR_Phases[c.Phase];
  const int magmat = isy == Isy_Basis_Functions ? f.Magnetic.Ireps : f.Magnetic.MagMat;
  Show_Symmetry_Pages(c, c.Phase, c.Jbt, isy, symbol, isy == Isy_Symbol ? c.Nsym : f.Magnetic.Nsym, magmat,
                      f.Magnetic.DepMat);
  c.Mode_Item = item;
  c.Automatic_Button = item == 1;
}

void Symmetry_Automatic(Symmetry_Controls& c, const std::string& symbol) {
  Show_Symmetry_Pages(c, c.Phase, c.Jbt, Mode_Of_Item(c.Mode_Item), symbol, c.Nsym, c.MagMat, c.DepMat);
  // Must follow the rebuild, which switches the button on in symbol mode.
  c.Automatic_Button = false;
}

void Symmetry_Count_Changed(Symmetry_Controls& c, int field, int value) {
  const int v = std::max(value, 0);
  switch (field) {
    case 1234: {
      // Operators kept, new ones blank; the rows that run over all operators follow.
      const int old = c.Operators.Last();
      Resize(c.Operators, v);
      for (int k = old + 1; k <= c.Operators.Last(); ++k) c.Operators[k].Num = k;
      c.Operator_Count = v;
      c.Operators_Grid = v > 0;
      c.Nsym = v;
      // Rows are ordered by operator, so a new operator only appends: with 2 matrices, going from
      // 4 to 5 operators adds rows 9 and 10 and the earlier rows keep their place.
      if (c.Magnetic_Grid) Resize(c.Magnetic, c.MagMat * v);
      if (c.Displacement_Grid) Resize(c.Displacement, c.DepMat * v);
      if (c.Basis_Grid) Resize(c.Basis, 2 * c.Irreps_Count * v);
      Number_Rows(c.Magnetic, c.MagMat);
      Number_Rows(c.Displacement, c.DepMat);
      Number_Rows(c.Basis, 2 * c.Irreps_Count);
      break;
    }
    case 1240:
      c.MagMat = v;
      c.Magnetic_Grid = v > 0;
      Resize(c.Magnetic, v * c.Nsym);
      Number_Rows(c.Magnetic, v);
      break;
    case 1249:
      c.DepMat = v;
      c.Displacement_Grid = v > 0;
      Resize(c.Displacement, v * c.Nsym);
      Number_Rows(c.Displacement, v);
      break;
    case 1250:
      c.Irreps_Count = v;
      // The complex mark travels in the sign of MagMat, so it is put back whenever the count
      // changes.
      c.MagMat = c.Complex ? -v : v;
      c.Basis_Grid = v > 0;
      Resize(c.Basis, 2 * v * c.Nsym);
      Number_Rows(c.Basis, 2 * v);
      break;
    case 1252:
      // The raw value is tested, not v, so a negative value also counts as ticked.
      c.Complex = value != 0;
      c.Basis_Grid = true;
      c.MagMat = c.Complex ? -c.Irreps_Count : c.Irreps_Count;
      break;
    case 1251:
      c.Basis_Count = std::min(v, Basis_Function_Limit);
      c.Ci_Grid = c.Basis_Count > 0;
      // Basis functions added by a higher count start as real (item 1).
      c.Ci_Item.Resize_Keeping(c.Basis_Count, 1);
      break;
    default: break;
  }
}

// Returns an empty text on success and also for a phase number outside the model, where nothing is
// stored. Any other text is the reason for a refusal, and the phase is then unchanged.
std::string Store_Phase_Symmetry(const Symmetry_Controls& c) {
  const int iph = c.Phase;
  if (iph < 1 || iph > std::min(PCR.Nph, PCR_Max_Phases)) return {};
  PCR_Phase_Type& f = PCR_Phases[iph];
  Magnetic_Phase_Model& m = f.Magnetic;
  const int ja = std::abs(c.Jbt);
  const std::string symbol = std::string(quellix::strings::Trim_Blanks(c.Symbol)).substr(0, 20);
  const int isy = Mode_Of_Item(c.Mode_Item) == 99 ? f.Isy : Mode_Of_Item(c.Mode_Item);
  // A phase whose operators came in the magnetic-operator form (mode 2 of a file) keeps its
  // lines and counts while its item is left: the pages cannot hold that form.
  const bool keep_block = c.Opening_Isy == 2 && c.Mode_Item == 3;

  // Everything is checked before anything is stored.
  sg::Spg_Type g;
  std::vector<std::string> lines;
  int nsym = 0, magmat = 0, depmat = 0, ireps = 0;
  if (keep_block) {
  } else if (isy == Isy_Symbol) {
    std::string why;
    if (!Build_Group(symbol, g, why))
      return "The space group cannot be built from the symbol \"" + symbol + "\"" + (why.empty() ? "" : ": " + why);
  } else {
    nsym = c.Operator_Count;
    if (nsym > Max_Operators) return "Too many symmetry operators: at most " + std::to_string(Max_Operators);
    bool ok = c.Operators.Last() >= nsym;
    std::size_t count = 0;
    if (isy == -Isy_Operators) {
      magmat = c.MagMat;
      depmat = ja == 15 ? c.DepMat : 0;
      if (magmat > Max_Rotation_Sets || depmat > Max_Rotation_Sets)
        return "Too many rotation matrices per operator: at most " + std::to_string(Max_Rotation_Sets);
      // Each operator takes one SYMM line plus its rotations: 4 operators with 2 magnetic and 1
      // displacement matrix make 16 lines.
      count = static_cast<std::size_t>(nsym) * (1 + magmat + depmat);
    } else {
      ireps = c.Complex ? -c.Irreps_Count : c.Irreps_Count;
      if (ja == 15) return "Basis functions are not available for a modulated phase";
      if (c.Basis_Count < 1 || c.Basis_Count > Basis_Function_Limit)
        return "The number of atomic basis functions must be 1 to " + std::to_string(Basis_Function_Limit);
      if (ja == 1)
        count = static_cast<std::size_t>(nsym) * static_cast<std::size_t>(1 + (c.Complex ? 2 : 1) * c.Irreps_Count);
    }
    if (count > static_cast<std::size_t>(Max_Symmetry_Lines))
      return "Too many symmetry lines: " + std::to_string(count) + ", at most " + std::to_string(Max_Symmetry_Lines);
    if (isy == -Isy_Operators || ja == 1) {
      for (int k = 1; k <= nsym && ok; ++k) {
        const Symmetry_Row& o = c.Operators[k];
        lines.push_back(Row_Line("SYMM", o, false, ok));
        if (ok) {
          Mat3i r{};
          Vec3f t{};
          sg::Parse_Operator_Text(std::string(quellix::strings::Trim_Blanks(o.Text)), 0, r, &t);
          if (sg::Symmetry_Error_Flag) ok = false;
          sg::Reset_Error_Symmetry();
        }
        const auto rows = [&](const Symmetry_Rows& grid, int per, const char* key) {
          for (int j = 1; j <= per && ok; ++j) {
            // The matrices of operator k follow those of the operators before it: operator 3 with
            // 2 matrices each starts at row 5.
            const int row = (k - 1) * per + j;
            if (row > grid.Last()) {
              ok = false;
              return;
            }
            lines.push_back(Row_Line(key, grid[row], true, ok));
          }
        };
        if (isy == -Isy_Operators) {
          rows(c.Magnetic, magmat, "MSYM");
          rows(c.Displacement, depmat, "DSYM");
        } else {
          for (int b = 1; b <= c.Irreps_Count && ok; ++b) {
            // This is the real row, and the imaginary one follows it. For operator 2,
            // representation 1 of 3, it gives 2 * (3 + 1) - 1 = 7, the same place Fill_Lines uses.
            const int row = 2 * ((k - 1) * c.Irreps_Count + b) - 1;
            if (row + (c.Complex ? 1 : 0) > c.Basis.Last()) {
              ok = false;
              break;
            }
            lines.push_back(Row_Line("BASR", c.Basis[row], false, ok));
            if (c.Complex) lines.push_back(Row_Line("BASI", c.Basis[row + 1], false, ok));
          }
        }
      }
    }
    if (isy == Isy_Basis_Functions)
      for (int j = 1; j <= c.Basis_Count; ++j)
        if (j > c.Ci_Item.Last() || c.Ci_Item[j] < 1 || c.Ci_Item[j] > 2) ok = false;
    // Each line as the reader takes it: a rotation with its phase, or 3 N_Bas reals.
    for (const std::string& line : lines) {
      if (!ok) break;
      const std::string key = line.substr(0, 4);
      if (key == "MSYM" || key == "DSYM") {
        Mat3i r{};
        float phase = 0.0f;
        sg::Reset_Error_Symmetry();
        sg::Parse_Magnetic_Operator_Text(line, r, phase);
        if (sg::Symmetry_Error_Flag) ok = false;
        sg::Reset_Error_Symmetry();
      } else if (key == "BASR" || key == "BASI") {
        // Each basis function has three components, so 2 functions need 6 numbers on the line.
        std::vector<float> values(3 * c.Basis_Count);
        if (quellix::system::Read_List(line.size() > 4 ? line.substr(4, 252) : std::string(), values) != 0) ok = false;
      }
    }
    if (!ok) return Undefined;
  }

  // With |Jbt| 2, a new symbol sets the reflection lists of the patterns to 0, the value for
  // generation from the space group. A change of case or outer blanks does not count as new.
  if (quellix::strings::Make_Upper_Case(symbol) !=
          quellix::strings::Make_Upper_Case(std::string(quellix::strings::Trim_Blanks(c.Opening_Symbol))) &&
      ja == 2)
    for (int p = 1; p <= std::min(7, PCR_Max_Patterns); ++p) f.Irf[p] = 0;
  m.SpG_Symbol = symbol;
  // Only the symbol is stored for a kept block; leaving here protects its counts and lines from
  // the reset below.
  if (keep_block) return {};
  f.Isy = isy;
  // The counts are cleared first so that none from the previous mode survives in a mode that does
  // not set it.
  m.Nsym = m.MagMat = m.DepMat = 0;
  if (isy == Isy_Symbol) {
    // As the reader forms them: a centre away from the origin adds its images to the
    // operators and is no factor (Cen 1).
    m.Nsym = Phase_Operator_Count(g);
    // Centre code 0 becomes Cen 1, while code 2 stays 2 for a centre at the origin.
    m.Cen = std::max(g.Centre_Code, 1);
    m.SpG_Input_Kind = quellix::strings::Make_Upper_Case(symbol).rfind("HALL", 0) == 0 ? 1 : 0;
  } else {
    m.Laue = c.Laue_Item;
    m.Cen = 1 + (c.Centric ? 1 : 0);
    m.Nsym = nsym;
    if (isy == -Isy_Operators) {
      m.MagMat = magmat;
      m.DepMat = depmat;
    } else {
      m.Ireps = ireps;
      m.MagMat = ireps;
      m.N_Bas = c.Basis_Count;
      for (int j = 1; j <= c.Basis_Count; ++j) m.Ci_Imag[j] = c.Ci_Item[j] - 1;
    }
    // The text lines are replaced only in the cases where new ones were built above; otherwise
    // lines would be empty and would wipe the stored ones.
    if (isy == -Isy_Operators || ja == 1) {
      m.Mag_Group_Text.Resize(0);
      for (const std::string& line : lines) m.Mag_Group_Text.Push_Back(line);
      m.N_Mag_Group_Text = static_cast<int>(lines.size());
    }
    m.SpG_Input_Kind = 2;
  }
  // Runs after Nsym and Cen have been stored, because they decide how many flags are written and
  // which slot takes the inversion.
  if ((ja == 10 || ja == 15) && m.Mag_Below == 1) {
    for (int k = 1; k <= std::min(m.Nsym, Max_Operators) && k <= c.Operators.Last(); ++k)
      m.Time_Rev[k] = c.Operators[k].TR ? -1 : 1;
    if (m.Cen != 1 && m.Nsym + 1 <= Max_Operators + 1) m.Time_Rev[m.Nsym + 1] = c.Inversion_TR ? -1 : 1;
  }
  return {};
}

}  // namespace tarnvale::editor
