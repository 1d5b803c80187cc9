/*
 * Carries the restraints between the model and a record of the dialog's cells. Opening gathers one
 * list of parameter names, then fills the range limits, the linear restraints and the rows of
 * phase 1. The record holds one phase at a time, so a change of phase first stores the rows on
 * view and then loads the next. Real cells keep the model value they were filled from beside their
 * text, and it is handed along when the cell is read back. The store functions return an empty
 * string for success or else the message to show. Each checks all its rows before the model
 * changes, but what was stored before a failing group stays stored.
 */
#include "restraints_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "code_cells.h"
#include "code_groups.h"
#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "rotation_menu.h"
#include "base/run_arrays.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

constexpr const char* Undefined = "There are some fields undefined";
constexpr const char* No_Option = "Option no valid";
constexpr const char* Three_Reals = "Three reals are expected";
constexpr const char* Moment_Undefined = "Fields undefined";
constexpr const char* Angle_Range = "The angle must lie between 0 and 180";

// The rows the limit arrays hold: the extent of every array a limits row uses.
int Limit_Extent() {
  const Refined_Params_Type& rp = Refined_Params;
  if (!Exists(rp.ILI) || !Exists(rp.VLIM1) || !Exists(rp.VLIM2) || !Exists(rp.NAMPAR) || !Exists(rp.DVX) ||
      !Exists(rp.VX) || !Exists(rp.JPOUT))
    return 0;
  std::size_t n = rp.ILI.size();
  for (std::size_t size :
       {rp.VLIM1.size(), rp.VLIM2.size(), rp.NAMPAR.size(), rp.DVX.size(), rp.VX.size(), rp.JPOUT.size()})
    n = std::min(n, size);
  // Rows and parameters are numbered from 1, so the last usable index is one below the smallest
  // size: sizes of 101 and 51 give 50.
  return n == 0 ? 0 : static_cast<int>(n) - 1;
}

std::string Real_Text(float v, const char* format) { return Field_Real_Text(v, format); }

std::string Translation_Text(const Vec3f& t, const char* format) {
  return quellix::system::Write_Format(format, t[0], t[1], t[2]);
}

// Three reals read one after another (blanks or commas between them); a blank text is 0, 0, 0.
bool Read_Translation(const std::string& text, const std::string& shown, const Vec3f& model, Vec3f& t) {
  // An untouched cell gives back the model's own floats. A third, for instance, would otherwise
  // return as its rounded decimals and drift each time the dialog is stored.
  if (text == shown) {
    t = model;
    return true;
  }
  if (quellix::strings::Trim_Blanks(text).empty()) {
    t = {0.0f, 0.0f, 0.0f};
    return true;
  }
  const char* p = text.c_str();
  // A failure at the second or third number leaves t partly written. The callers pass a slot of a
  // working copy and drop that copy on failure.
  for (int i = 0; i < 3; ++i) {
    while (*p == ' ' || *p == ',' || *p == '\t') ++p;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    // The bound keeps the number well inside the range of a float before the cast. The finite test
    // refuses inf and nan, which strtod accepts.
    if (end == p || !std::isfinite(v) || std::fabs(v) > 1e30) return false;
    t[i] = static_cast<float>(v);
    p = end;
  }
  while (*p == ' ' || *p == ',' || *p == '\t') ++p;
  // Anything left over, such as a fourth number, makes the cell invalid.
  return *p == '\0';
}

bool Read_Real(const std::string& text, float shown, const char* format, float& value) {
  double v = 0.0;
  // The caller's value is set only on success, and the bound is applied while the number is still
  // a double.
  if (!Field_Real_Value(text, shown, format, v) || !std::isfinite(v) || std::fabs(v) > 1e30) return false;
  value = static_cast<float>(v);
  return true;
}

// The entry that shows parameter n: the first whose name is the one the model gives n (with one
// phase, the first containing it), else the first with that parameter number; 1 when none.
int Entry_Of(const Restraints_Controls& c, int n) {
  // Entries count from 1 while the vectors count from 0, hence the e - 1 below. Entry 1 is the
  // blank line, so a number below 1 is shown as no variable.
  if (n < 1) return 1;
  const Refined_Params_Type& rp = Refined_Params;
  const std::string name = Exists(rp.NAMPAR) && static_cast<std::size_t>(n) < rp.NAMPAR.size()
                               ? std::string(quellix::strings::Trim_Blanks(rp.NAMPAR[n]))
                               : std::string();
  const int entries = static_cast<int>(c.Variables.size());
  if (!name.empty()) {
    for (int e = 2; e <= entries; ++e)
      if (quellix::strings::Trim_Blanks(c.Variables[e - 1]) == name) return e;
    // The looser search starts only after the exact one has gone through the whole list, so an
    // exact name further down wins over an earlier entry that merely contains it.
    if (PCR.Nph == 1)
      for (int e = 2; e <= entries; ++e)
        if (c.Variables[e - 1].find(name) != std::string::npos) return e;
  }
  for (int e = 2; e <= entries; ++e)
    if (c.Variable_Numbers[e - 1] == n) return e;
  return 1;
}

// The blank entry 1 and entries outside the list give 0, which Store_Limits and Store_Linear
// refuse.
int Number_Of_Entry(const Restraints_Controls& c, int e) {
  return e >= 2 && e <= static_cast<int>(c.Variable_Numbers.size()) ? c.Variable_Numbers[e - 1] : 0;
}

std::string Label_Cell(const std::string& s) { return s.substr(0, Restraint_Label_Length); }

// Replaces all the phase rows of the record, so edits not yet stored are lost. j must be a valid
// phase, as it is used as an index unchecked.
void Fill_Phase(Restraints_Controls& c, int j) {
  PCR_Phase_Type& ph = PCR_Phases[j];
  c.Phase = j;
  c.Phase_Name = ph.Phase_Name;
  // The clamped count sizes the rows and bounds the reads from the model's arrays, so a count out
  // of range in the model cannot lead past them.
  c.Dis = std::clamp(ph.Dis, 0, Max_Soft_Constraints);
  c.Distance_Grid = c.Dis > 0;
  c.Distances.Resize(c.Dis);
  for (int r = 1; r <= c.Dis; ++r) {
    Restraint_Distance_Row& d = c.Distances[r];
    const std::size_t q = r;
    d.Atom1 = Label_Cell(ph.Dist_Label(1, r));
    d.Atom2 = Label_Cell(ph.Dist_Label(2, r));
    // The operator number holds two cells: its size picks the menu entry and its sign the C box.
    // Operator -5 gives entry 7 with C set, and Check_Operator joins them again.
    d.Rotation = Rotation_Entry(ph.Dist_Symop[q]);
    d.C = ph.Dist_Symop[q] < 0;
    d.Translation_Shown = ph.Dist_Trans[q];
    d.Translation = Translation_Text(d.Translation_Shown, Distance_Translation_Format);
    d.Distance_Shown = ph.Dist_Value[q];
    d.Sigma_Shown = ph.Dist_Sigma[q];
    d.Distance = Real_Text(d.Distance_Shown, Distance_Real_Format);
    d.Sigma = Real_Text(d.Sigma_Shown, Distance_Real_Format);
  }
  c.Distance_Filled = true;
  // Magnetic and conical phases, whatever the sign of Jbt, show moments in place of angles. The
  // Filled flags later tell Store_Phase_Pages which of the two to store, so the model's data of
  // the other sort is left alone.
  const bool moments = std::abs(ph.Jbt) == Jbt_Magnetic || std::abs(ph.Jbt) == Jbt_Conical;
  c.Angle_Tab = !moments;
  c.Moment_Tab = moments;
  c.Angle_Filled = !moments;
  c.Moment_Filled = moments;
  // Both sorts are emptied first, because only one is filled below and the other could still hold
  // rows of the previous phase.
  c.Ang = c.Mom = 0;
  c.Angles.Resize(0);
  c.Moments.Resize(0);
  if (!moments) {
    c.Ang = std::clamp(ph.Ang, 0, Max_Soft_Constraints);
    c.Angles.Resize(c.Ang);
    for (int r = 1; r <= c.Ang; ++r) {
      Restraint_Angle_Row& a = c.Angles[r];
      for (int e = 1; e <= 3; ++e) a.Atom[e] = Label_Cell(ph.Ang_Label(e, r));
      for (int e = 1; e <= 2; ++e) {
        const std::size_t i = e;
        a.Rotation[i] = Rotation_Entry(ph.Ang_Symop(e, r));
        a.C[i] = ph.Ang_Symop(e, r) < 0;
        a.Translation_Shown[i] = ph.Ang_Trans(e, r);
        a.Translation[i] = Translation_Text(a.Translation_Shown[i], Angle_Translation_Format);
      }
      a.Angle_Shown = ph.Ang_Value[r];
      a.Sigma_Shown = ph.Ang_Sigma[r];
      a.Angle = Real_Text(a.Angle_Shown, Distance_Real_Format);
      a.Sigma = Real_Text(a.Sigma_Shown, Distance_Real_Format);
    }
  } else {
    c.Mom = std::clamp(ph.Mom, 0, Max_Soft_Constraints);
    c.Moments.Resize(c.Mom);
    for (int r = 1; r <= c.Mom; ++r) {
      Restraint_Moment_Row& m = c.Moments[r];
      m.Atom = Label_Cell(ph.Mom_Label[r]);
      m.Moment_Shown = ph.Mom_Value[r];
      m.Sigma_Shown = ph.Mom_Sigma[r];
      m.Moment = Real_Text(m.Moment_Shown, Moment_Real_Format);
      m.Sigma = Real_Text(m.Sigma_Shown, Moment_Real_Format);
    }
  }
  c.Angle_Grid = c.Ang > 0;
  c.Moment_Grid = c.Mom > 0;
}

// The atom of the phase a label names (the reader links soft constraints by label and refuses
// a label of no atom); 0 when none.
int Atom_Of_Label(int j, const std::string& label) {
  // The phase's atoms follow its offset in the common array: with an offset of 12 and 5 atoms,
  // slots 13 to 17 are searched. The clamp stops the search at the end of the array, and the first
  // atom with the label wins.
  const int s = Atom_Offset(j);
  for (int n = s + 1; n <= s + std::clamp(PCR_Phases[j].Nat, 0, PCR_Max_Atoms - s); ++n)
    if (PCR_Atoms[n].Atom == label) return n;
  return 0;
}

// Sets the label and the atom's index together, so that the link always matches the name. The
// index is the position in the common atom array, not within the phase. Both may be written before
// a failure is returned, so they should belong to a working copy.
std::string Check_Label(int j, const std::string& cell, std::string& label, int& atom) {
  label = std::string(quellix::strings::Trim_Blanks(cell)).substr(0, Restraint_Label_Length);
  if (label.empty()) return Undefined;
  atom = Atom_Of_Label(j, label);
  if (atom == 0) return "The atom " + label + " is not an atom of the phase";
  return {};
}

// The blank entry and the two headings of the menu have no operator and are refused. Entry 7 with
// C set gives -5.
std::string Check_Operator(int entry, bool c, int& op) {
  op = Rotation_Operator(entry);
  if (op == 0) return No_Option;
  if (c) op = -op;
  return {};
}

std::string Store_Limits(const Restraints_Controls& c) {
  Refined_Params_Type& rp = Refined_Params;
  if (c.Nre > c.Limit_Capacity) return "Too many range limiting relations: at most " + std::to_string(c.Limit_Capacity);
  struct Limit {
    int n;
    float low, high, step;
  };
  // All rows are read into this list first, so that a bad cell in row 3 does not leave rows 1 and
  // 2 already changed in the model.
  quellix::Slot_Vector<Limit> rows(c.Nre);
  for (int r = 1; r <= c.Nre; ++r) {
    const Restraint_Limit_Row& l = c.Limits[r];
    Limit& t = rows[r];
    t.n = Number_Of_Entry(c, l.Variable);
    // The number becomes an index into the bounds and the names, so it is held to the extent the
    // arrays have now as well as to the capacity found at opening.
    if (t.n < 1 || t.n > c.Limit_Capacity || t.n > Limit_Extent()) return Undefined;
    if (!Read_Real(l.Low, l.Low_Shown, Restraint_Real_Format, t.low) ||
        !Read_Real(l.High, l.High_Shown, Restraint_Real_Format, t.high) ||
        !Read_Real(l.Step, l.Step_Shown, Restraint_Real_Format, t.step))
      return Undefined;
  }
  PCR.Nre = c.Nre;
  for (int r = 1; r <= c.Nre; ++r) {
    const Limit& t = rows[r];
    // Two ways of indexing meet here. ILI, DVX, VX and JPOUT go by row, the bounds and names by
    // parameter number: row 2 limiting parameter 7 sets ILI[2] to 7 and VLIM1[7]. If two rows name
    // the same parameter, the bounds of the later row remain.
    rp.ILI[r] = t.n;
    rp.VLIM1[t.n] = t.low;
    rp.VLIM2[t.n] = t.high;
    // A negative step is the file's mark of a parameter whose search starts from its value.
    rp.DVX[r] = std::fabs(t.step);
    // A step of -0.5 is kept as DVX 0.5 with VX 1, and Open_Restraints puts the sign back for
    // display.
    rp.VX[r] = t.step < 0.0f ? 1.0f : 0.0f;
    rp.JPOUT[r] = c.Limits[r].Boundary ? 1 : 0;
    // A row left on the entry shown keeps the name the file gave (the list may add a suffix).
    const Restraint_Limit_Row& l = c.Limits[r];
    // A parameter that has no name yet takes the list's text even if the entry did not change. The
    // index is in range, because a number of 1 or more comes only from entry 2 or higher.
    if (l.Variable != l.Variable_Shown || quellix::strings::Trim_Blanks(rp.NAMPAR[t.n]).empty())
      rp.NAMPAR[t.n] = std::string(quellix::strings::Trim_Blanks(c.Variables[l.Variable - 1]));
  }
  return {};
}

std::string Store_Linear(const Restraints_Controls& c) {
  if (c.NLI > Max_Linear_Restraints)
    return "Too many linear restraints: at most " + std::to_string(Max_Linear_Restraints);
  // The rows are written into a copy of the settings, so a failure at any term discards everything
  // read so far. The copy and the count reach the model together at the end.
  PCR_Run_Settings_Type s = PCR_Settings;
  for (int r = 1; r <= c.NLI; ++r) {
    const Restraint_Linear_Row& l = c.Linear[r];
    const std::size_t q = r;
    if (l.Terms < 0 || l.Terms > Max_Restraint_Terms) return Undefined;
    s.LR_Name[q] = std::string(quellix::strings::Trim_Blanks(l.Name)).substr(0, 8);
    s.LR_Ncoef[q] = l.Terms;
    if (!Read_Real(l.Value, l.Value_Shown, Restraint_Real_Format, s.LR_Value[q]) ||
        !Read_Real(l.Sigma, l.Sigma_Shown, Restraint_Real_Format, s.LR_Sigma[q]))
      return Undefined;
    for (int k = 1; k <= l.Terms; ++k) {
      const std::size_t i = k;
      const int n = Number_Of_Entry(c, l.Variable[i]);
      // Each counted term needs a chosen variable and a readable coefficient: three terms with one
      // left on the blank entry make the whole store fail.
      if (n < 1 || !Read_Real(l.Coeff[i], l.Coeff_Shown[i], Restraint_Real_Format, s.LR_Coef(k, r))) return Undefined;
      s.LR_Par(k, r) = n;
    }
  }
  PCR_Settings = std::move(s);
  PCR.NLI = c.NLI;
  return {};
}

std::string Store_Distances(const Restraints_Controls& c) {
  const int j = c.Phase;
  if (c.Dis > Max_Soft_Constraints) return Undefined;
  // The whole phase is copied because the checks below write labels, atoms and operators as they
  // go. The model's phase is replaced only once each row has passed.
  PCR_Phase_Type work = PCR_Phases[j];
  for (int r = 1; r <= c.Dis; ++r) {
    const Restraint_Distance_Row& d = c.Distances[r];
    const std::size_t q = r;
    std::string m;
    int op = 0;
    if (!(m = Check_Label(j, d.Atom1, work.Dist_Label(1, r), work.Dist_Atom(1, r))).empty()) return m;
    if (!(m = Check_Label(j, d.Atom2, work.Dist_Label(2, r), work.Dist_Atom(2, r))).empty()) return m;
    if (!(m = Check_Operator(d.Rotation, d.C, op)).empty()) return m;
    work.Dist_Symop[q] = op;
    // The text the cell was filled with is rebuilt from the kept value, so it must use the format
    // of Fill_Phase. With another one, untouched cells would look edited and be parsed from their
    // rounded text.
    const std::string shown = Translation_Text(d.Translation_Shown, Distance_Translation_Format);
    if (!Read_Translation(d.Translation, shown, d.Translation_Shown, work.Dist_Trans[q])) return Three_Reals;
    if (!Read_Real(d.Distance, d.Distance_Shown, Distance_Real_Format, work.Dist_Value[q]) ||
        !Read_Real(d.Sigma, d.Sigma_Shown, Distance_Real_Format, work.Dist_Sigma[q]))
      return Undefined;
  }
  // Rows beyond the new count are not cleared in the arrays: the count alone marks where the list
  // ends.
  work.Dis = c.Dis;
  PCR_Phases[j] = std::move(work);
  return {};
}

std::string Store_Angles(const Restraints_Controls& c) {
  const int j = c.Phase;
  if (c.Ang > Max_Soft_Constraints) return Undefined;
  PCR_Phase_Type work = PCR_Phases[j];
  for (int r = 1; r <= c.Ang; ++r) {
    const Restraint_Angle_Row& a = c.Angles[r];
    std::string m;
    // An angle takes three atoms but two operators and two translations, so the loops below run to
    // 2.
    for (int e = 1; e <= 3; ++e)
      if (!(m = Check_Label(j, a.Atom[e], work.Ang_Label(e, r), work.Ang_Atom(e, r))).empty()) return m;
    for (int e = 1; e <= 2; ++e) {
      const std::size_t i = e;
      int op = 0;
      if (!(m = Check_Operator(a.Rotation[i], a.C[i], op)).empty()) return m;
      work.Ang_Symop(e, r) = op;
    }
    for (int e = 1; e <= 2; ++e) {
      const std::size_t i = e;
      const std::string shown = Translation_Text(a.Translation_Shown[i], Angle_Translation_Format);
      if (!Read_Translation(a.Translation[i], shown, a.Translation_Shown[i], work.Ang_Trans(e, r))) return Three_Reals;
    }
    if (!Read_Real(a.Angle, a.Angle_Shown, Distance_Real_Format, work.Ang_Value[r]) ||
        !Read_Real(a.Sigma, a.Sigma_Shown, Distance_Real_Format, work.Ang_Sigma[r]))
      return Undefined;
    // The calculated angle lies in 0..180: the refinement refuses a target beyond it.
    if (!(work.Ang_Value[r] >= 0.0f && work.Ang_Value[r] <= 180.0f)) return Angle_Range;
  }
  work.Ang = c.Ang;
  PCR_Phases[j] = std::move(work);
  return {};
}

std::string Store_Moments(const Restraints_Controls& c) {
  const int j = c.Phase;
  if (c.Mom > Max_Soft_Constraints) return Moment_Undefined;
  PCR_Phase_Type work = PCR_Phases[j];
  for (int r = 1; r <= c.Mom; ++r) {
    const Restraint_Moment_Row& m = c.Moments[r];
    const std::size_t q = r;
    const std::string label = std::string(quellix::strings::Trim_Blanks(m.Atom)).substr(0, Restraint_Label_Length);
    if (label.empty()) return Moment_Undefined;
    work.Mom_Label[q] = label;
    if (!Read_Real(m.Moment, m.Moment_Shown, Moment_Real_Format, work.Mom_Value[q]) ||
        !Read_Real(m.Sigma, m.Sigma_Shown, Moment_Real_Format, work.Mom_Sigma[q]))
      return Moment_Undefined;
  }
  work.Mom = c.Mom;
  // The count of moment constraints is written on the phase's second flag line only.
  if (work.Mom != 0) work.More = 1;
  PCR_Phases[j] = std::move(work);
  return {};
}

std::string Store_Phase_Pages(const Restraints_Controls& c) {
  // Having no phase on view is not an error: the empty string lets Store_Restraints finish
  // normally.
  if (!c.Phase_Pages || c.Phase < 1 || c.Phase > std::min(PCR.Nph, PCR_Max_Phases)) return {};
  std::string m;
  // Each page is written to the model on its own, so when the angles fail the distances of the
  // same phase are already stored. A page whose flag is not set is not called at all.
  if (c.Distance_Filled && !(m = Store_Distances(c)).empty()) return m;
  if (c.Angle_Filled && !(m = Store_Angles(c)).empty()) return m;
  if (c.Moment_Filled && !(m = Store_Moments(c)).empty()) return m;
  // All phases are looked at, since those not on view may hold restraints too.
  for (int j = 1; j <= std::min(PCR.Nph, PCR_Max_Phases); ++j)
    if (PCR_Phases[j].Dis != 0 || PCR_Phases[j].Ang != 0 || PCR_Phases[j].Mom != 0) PCR.Any_Soft_Constraints = true;
  return {};
}

template <class Row>
void Resize_Rows(quellix::Slot_Vector<Row>& rows, int count) {
  rows.Resize_Keeping(count);
}

}  // namespace

const std::vector<std::string>& Rotation_Menu() {
  // Built at the first call and kept. The order fixes the entry numbers: 1 blank, 2 a heading, 3
  // to 26 operators 1 to 24, 27 a heading, 28 to 39 operators 25 to 36. Rotation_Entry and
  // Rotation_Operator count on this layout, so all three must change together.
  static const std::vector<std::string> menu = [] {
    std::vector<std::string> m{std::string(), "Non-Hexagonal Frames"};
    for (int k = 1; k <= 24; ++k) m.emplace_back(Rotation_Part_Texts[k - 1]);
    m.emplace_back("Hexagonal Frames");
    for (int k = 25; k <= 36; ++k) m.emplace_back(Rotation_Part_Texts[k - 1]);
    return m;
  }();
  return menu;
}

int Rotation_Entry(int op) {
  const int a = std::abs(op);
  // The second heading adds one more to the shift: operator 24 is entry 26, but operator 25 is
  // entry 28. Zero and numbers beyond 36 fall to the blank entry.
  if (a >= 1 && a <= 24) return a + 2;
  if (a >= 25 && a <= 36) return a + 3;
  return 1;
}

int Rotation_Operator(int entry) {
  // Entries 1, 2 and 27 match neither range and give 0, which Check_Operator turns into a message.
  if (entry >= 3 && entry <= 26) return entry - 2;
  if (entry >= 28 && entry <= Rotation_Menu_Entries) return entry - 3;
  return 0;
}

std::string Relation_Row_Label(int row) {
  // The two-character field puts a blank before a single digit, and trimming it gives "Relation
  // #5".
  return "Relation #" + std::string(quellix::strings::Trim_Blanks(quellix::system::Write_Format("(I2)", row)));
}

Restraints_Controls Open_Restraints() {
  Restraints_Controls c;
  // The list starts with a blank entry that stands for no variable, so parameters begin at entry
  // 2.
  c.Variables.assign(1, std::string(Group_Name_Length, ' '));
  Free_Group_Parameter_Lists();
  // The order of the groups sets the order of the entries, and so which one Entry_Of finds first
  // when a name occurs more than once.
  for (const char* word : {"glb", "xl", "par", "nvk"}) {
    Count_Codes_In_Group(word);
    const quellix::Slot_Vector<std::string> list = Group_Parameter_List(word);
    if (list.Last() >= 1) c.Variables.insert(c.Variables.end(), list.begin() + 1, list.end());
  }
  c.Variable_Numbers.reserve(c.Variables.size());
  // Runs parallel to Variables: the same index must lead to a name and to its number.
  for (const std::string& v : c.Variables) c.Variable_Numbers.push_back(Parameter_Number_Of(v));

  Refined_Params_Type& rp = Refined_Params;
  // The capacity is 0 when one of the limit arrays is missing or empty. The count is then clamped
  // to 0 and the loop below does not touch them.
  c.Limit_Capacity = std::min(Restraint_Count_Limit, Limit_Extent());
  c.Nre = std::clamp(PCR.Nre, 0, c.Limit_Capacity);
  c.Limits_Grid = c.Nre > 0;
  c.Limits.Resize(c.Nre);
  const int extent = Limit_Extent();
  for (int r = 1; r <= c.Nre; ++r) {
    Restraint_Limit_Row& l = c.Limits[r];
    const int n = rp.ILI[r];
    l.Variable = Entry_Of(c, n);
    // The entry is kept twice, so that Store_Limits can tell a row whose variable was changed from
    // one left alone.
    l.Variable_Shown = l.Variable;
    // The bounds are indexed by parameter number, which comes from the model and may lie outside
    // the arrays. Such a row keeps the record's initial bounds, while its step, indexed by row, is
    // read in any case.
    if (n >= 1 && n <= extent) {
      l.Low_Shown = rp.VLIM1[n];
      l.High_Shown = rp.VLIM2[n];
    }
    l.Step_Shown = rp.VX[r] != 0.0f ? -rp.DVX[r] : rp.DVX[r];
    l.Low = Real_Text(l.Low_Shown, Restraint_Real_Format);
    l.High = Real_Text(l.High_Shown, Restraint_Real_Format);
    l.Step = Real_Text(l.Step_Shown, Restraint_Real_Format);
    l.Boundary = rp.JPOUT[r] != 0;
  }

  const PCR_Run_Settings_Type& s = PCR_Settings;
  c.NLI = std::clamp(PCR.NLI, 0, Max_Linear_Restraints);
  c.Linear_Grid = c.NLI > 0;
  c.Linear.Resize(c.NLI);
  for (int r = 1; r <= c.NLI; ++r) {
    Restraint_Linear_Row& l = c.Linear[r];
    const std::size_t q = r;
    l.Name = s.LR_Name[q];
    l.Terms = std::clamp(s.LR_Ncoef[q], 0, Max_Restraint_Terms);
    l.Value_Shown = s.LR_Value[q];
    l.Sigma_Shown = s.LR_Sigma[q];
    l.Value = Real_Text(l.Value_Shown, Restraint_Real_Format);
    l.Sigma = Real_Text(l.Sigma_Shown, Restraint_Real_Format);
    // All the terms start on the blank entry and the loop then sets those in use, so a term added
    // later begins without a variable.
    l.Variable.fill(1);
    for (int k = 1; k <= l.Terms; ++k) {
      const std::size_t i = k;
      l.Coeff_Shown[i] = s.LR_Coef(k, r);
      l.Coeff[i] = Real_Text(l.Coeff_Shown[i], Restraint_Real_Format);
      l.Variable[i] = Entry_Of(c, s.LR_Par(k, r));
    }
  }

  c.Phase_Pages = PCR.Nph >= 1;
  if (c.Phase_Pages) Fill_Phase(c, 1);
  return c;
}

std::string Restraints_Count_Changed(Restraints_Controls& c, Restraint_Count which, int count) {
  // A negative count is dropped without a message, and the record keeps its rows.
  if (count < 0) return {};
  switch (which) {
    case Restraint_Count::Limits:
      if (count > c.Limit_Capacity)
        return "Too many range limiting relations: at most " + std::to_string(c.Limit_Capacity);
      c.Nre = count;
      c.Limits_Grid = count > 0;
      Resize_Rows(c.Limits, count);
      // All rows go back to the blank entry, those filled before included. Store_Limits refuses a
      // row left there, so each variable has to be chosen again after a change of count.
      for (Restraint_Limit_Row& l : c.Limits) l.Variable = 1;
      break;
    case Restraint_Count::Linear:
      if (count > Max_Linear_Restraints)
        return "Too many linear restraints: at most " + std::to_string(Max_Linear_Restraints);
      c.NLI = count;
      c.Linear_Grid = count > 0;
      Resize_Rows(c.Linear, count);
      for (Restraint_Linear_Row& l : c.Linear) l.Variable.fill(1);
      break;
    case Restraint_Count::Distances:
      // A count too large for this page returns the empty string, as success does, and leaves the
      // old count and rows in place. The two cases for angles and moments work the same way.
      if (count > Restraint_Count_Limit) return {};
      c.Dis = count;
      c.Distance_Grid = count > 0;
      Resize_Rows(c.Distances, count);
      break;
    case Restraint_Count::Angles:
      if (count > Restraint_Count_Limit) return {};
      c.Ang = count;
      c.Angle_Grid = count > 0;
      Resize_Rows(c.Angles, count);
      break;
    case Restraint_Count::Moments:
      if (count > Restraint_Count_Limit) return {};
      c.Mom = count;
      c.Moment_Grid = count > 0;
      Resize_Rows(c.Moments, count);
      break;
  }
  return {};
}

std::string Restraints_Phase_Changed(Restraints_Controls& c, int phase) {
  if (!c.Phase_Pages || phase == c.Phase || phase < 1 || phase > std::min(PCR.Nph, PCR_Max_Phases)) return {};
  // Storing must come first because Fill_Phase overwrites the rows. On a message the record stays
  // on the old phase with its edits, ready to be corrected. Limits and linear restraints are not
  // stored by a change of phase.
  const std::string m = Store_Phase_Pages(c);
  if (!m.empty()) return m;
  Fill_Phase(c, phase);
  return {};
}

std::string Store_Restraints(const Restraints_Controls& c) {
  std::string m;
  // The first message ends the store. Limits or linear restraints that already passed stay in the
  // model, and a second call after a correction writes them again from the record.
  if (!(m = Store_Limits(c)).empty()) return m;
  if (!(m = Store_Linear(c)).empty()) return m;
  return Store_Phase_Pages(c);
}

// The record holds its own copies of the names, so freeing the group lists does not affect it.
void Close_Restraints() { Free_Group_Parameter_Lists(); }

}  // namespace tarnvale::editor
