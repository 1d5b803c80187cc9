/*
 * Moves the hkl shift parameters between the phase model and a page without a window, and keeps
 * the page consistent while the user works on it. Filling reads Sol and ModS to choose the tab in
 * front; storing goes the other way, and the tab in front decides which ModS is written. A value
 * and its code box sit in neighbouring columns and share one slot number in PAR and PAR_Code, so
 * filling and storing must compute slots alike. Storing writes into the model as it reads, so a
 * failed store can leave part of the page there.
 */
#include "hkl_shift_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>

#include "dialog_fields.h"
#include "laue_class_labels.h"
#include "laue_class_tables.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"
#include "base/parameter_slots.h"
#include "model_slots.h"

namespace tarnvale::editor {

namespace {

constexpr int Shift_Slot = par::Shift1 - 1;   // Shift1..Shift3 in PAR slots Shift_Slot + 1..3
constexpr int Rule_Slot = par::Shf1 - 1;      // the shift of rule r in PAR slot Rule_Slot + r
constexpr int Quadratic_Slot = par::D2_Shf1;  // general formulation: the quadratic terms
constexpr int Quartic_Slot = par::D4_Shf1;    // and the quartic terms

// Null for a code that is not in the class table, which is how filling tells a general formulation
// from other ModS values.
const Shift_Laue_Class* Class_Of(int code) {
  const int entry = Shift_Laue_Entry(code);
  return entry == 0 ? nullptr : &Shift_Laue_Classes[entry - 1];
}

// PAR slot of coefficient t (1-based, quadratic terms first) of a class.
int Coefficient_Slot(const Shift_Laue_Class& c, int t) {
  // With two quadratic terms, t = 2 gives Quadratic_Slot + 1 and t = 3 gives Quartic_Slot: the
  // quartic terms count afresh from their own block.
  return t <= c.Quadratic ? Quadratic_Slot + t - 1 : Quartic_Slot + (t - c.Quadratic) - 1;
}

// Accepts one whole integer with spaces around it. Blank text, trailing characters as in "2.0" and
// numbers beyond int are refused, and value then stays as it was.
bool Read_Integer(const std::string& text, int& value) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return false;
  const std::size_t last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // std::from_chars takes a minus sign but no plus sign, so a plus is stepped over first.
  if (*begin == '+') ++begin;
  int v = 0;
  const auto [ptr, ec] = std::from_chars(begin, end, v);
  if (ec != std::errc{} || ptr != end) return false;
  value = v;
  return true;
}

// Changes the flags of the tab in front only; those of the other tabs keep their last state.
void Enable_Front_Fields(Hkl_Shift_Page& page, bool on) {
  if (page.Front == Shift_Rules_Tab_Id) page.Rules_Enabled = on;
  else if (page.Front == Shift_General_Tab_Id) page.Laue_Enabled = page.General_Enabled = on;
  else page.Axis_Enabled = on;
}

}  // namespace

// Entries count from 1 so that 0 is free to mean "not found": the class at index 0 of the table is
// entry 1.
int Shift_Laue_Entry(int code) {
  for (std::size_t k = 0; k < Shift_Laue_Classes.size(); ++k)
    if (Shift_Laue_Classes[k].Code == code) return static_cast<int>(k) + 1;
  return 0;
}

void Set_Shift_Grid_Columns(int code, Hkl_Shift_Page& page) {
  const Shift_Laue_Class* c = Class_Of(code);
  if (c == nullptr) return;
  // Resized only when the width differs, so the cells stay untouched between classes with equally
  // many columns.
  if (page.General.Columns != c->Columns) page.General.Resize(Shift_General_Grid_Id, c->Columns, 1);
  page.General_Captions.Resize(c->Columns);
  page.General_States.Resize(c->Columns, Column_Enabled);
  // Term t is captioned over its value column 2t - 1, so term 3 heads column 5; the even columns
  // are the boxes.
  for (int t = 1; t <= c->Quadratic + c->Quartic; ++t)
    page.General_Captions[2 * t - 1] =
        t <= c->Quadratic ? c->Quadratic_Terms[t - 1] : c->Quartic_Terms[t - c->Quadratic - 1];
  // The cubic classes have three coefficients in a grid of four pairs: the last pair is empty.
  if (code == 113 || code == 114) {
    page.General_Captions[7] = " ";
    page.General_States[7] = page.General_States[8] = Column_Read_Only;
  }
}

Hkl_Shift_Page Fill_Hkl_Shift_Page(int ph, int p) {
  Hkl_Shift_Page page;
  page.Phase = ph;
  page.Pattern = p;
  page.Title = "HKL Shifts: Phase " + quellix::system::Write_Format("(i2)", ph) + "   Pattern " +
               quellix::system::Write_Format("(i1)", p) + " ";
  page.Shifts.Row_Labels[1] = "Coefficents";
  page.Axis.Row_Labels[1] = "Parameters";
  for (int r = 1; r <= Max_Shift_Rules; ++r) page.Rules.Row_Labels[r] = "#" + std::to_string(r);
  page.General.Row_Labels[1] = "Coefficients";
  for (const Shift_Laue_Class& c : Shift_Laue_Classes) page.Laue_Entries.Push_Back(c.Text);
  Set_Shift_Grid_Columns(101, page);
  // As loaded the grid shows the quadratic terms of the triclinic class only.
  page.General.Resize(Shift_General_Grid_Id, 12, 1);
  // The keeping form preserves the captions just written for code 101 while the arrays are brought
  // to the grid's 12 columns.
  page.General_Captions.Resize_Keeping(12);
  page.General_States.Resize_Keeping(12);

  const PCR_Phase_Type& f = Phase(ph);
  // With Sol at zero the page opens switched off. The return comes before PAR is read, so the
  // value cells stay unfilled.
  if (f.Sol == 0) {
    page.Front = Shift_Axis_Tab_Id;
    page.Axis_Enabled = false;
    return page;
  }
  page.In_Use = true;
  page.Shifts_Enabled = page.Tabs_Enabled = true;
  const Shared_Code_Counts counts = Count_Model_Codes();
  auto put = [&](Code_Grid& grid, int column, int row, int slot, const char* format) {
    Put_Code_Cell(grid, column, row, f.PAR(slot, p), Get_Code_State(f.PAR_Code(slot, p), counts), format);
  };
  // Shift i goes into column 2i - 1 with its box after it: shift 2 uses columns 3 and 4.
  for (int i = 1; i <= 3; ++i) put(page.Shifts, 2 * i - 1, 1, Shift_Slot + i, Shift_Fill_Format);

  const int mods = f.ModS;
  if (mods == 1 || mods == -1) {
    // 1 and -1 both open the axis tab; an OK from that tab stores -1.
    page.Front = Shift_Axis_Tab_Id;
    for (int i = 1; i <= 3; ++i) page.Axis.At(i, 1).Text = Field_Real_Text(f.Shift_Axis[i], Shift_Axis_Format);
  } else if (mods <= -2 && mods >= -Max_Shift_Rules) {
    // -ModS is the number of rules: -4 fills rows 1 to 4 and leaves the rest unfilled.
    page.Front = Shift_Rules_Tab_Id;
    for (int r = 1; r <= -mods; ++r) {
      for (int i = 1; i <= 5; ++i) page.Rules.At(i, r).Text = std::to_string(f.Shift_Cond(i, r));
      put(page.Rules, 6, r, Rule_Slot + r, Shift_Table_Format);
    }
  } else if (const Shift_Laue_Class* c = Class_Of(mods)) {
    page.Front = Shift_General_Tab_Id;
    page.Laue_Selected = Shift_Laue_Entry(mods);
    // The columns must be set before the coefficients go in, because a class can need more than
    // the 12 columns given above.
    Set_Shift_Grid_Columns(mods, page);
    for (int t = 1; t <= c->Quadratic + c->Quartic; ++t)
      put(page.General, 2 * t - 1, 1, Coefficient_Slot(*c, t), Shift_Table_Format);
  } else {
    // ModS matches no formulation, so the tabs are shut while the grid of the three shifts stays
    // enabled.
    page.Tabs_Enabled = false;
    page.Front = Shift_Axis_Tab_Id;
    page.Axis_Enabled = false;
  }
  return page;
}

void Hkl_Shift_Switch_Changed(Hkl_Shift_Page& page, bool checked) {
  page.In_Use = checked;
  page.Shifts_Enabled = page.Tabs_Enabled = checked;
  Enable_Front_Fields(page, checked);
}

void Hkl_Shift_Class_Chosen(Hkl_Shift_Page& page, int entry) {
  if (entry < 1 || entry > static_cast<int>(Shift_Laue_Classes.size())) return;
  page.Laue_Selected = entry;
  Set_Shift_Grid_Columns(Shift_Laue_Classes[entry - 1].Code, page);
}

// The axis tab has no code boxes, so with it in front only the three shifts change.
void Hkl_Shift_Set_All(Hkl_Shift_Page& page, const std::string& state) {
  // The texts as shown stay, so that an OK keeps the model's values of untouched cells.
  if (page.Shifts_Enabled) Set_All_Code_Cells(page.Shifts, 2, state, Shift_Fill_Format);
  if (!page.In_Use) return;
  // Column 7 is the only box of a rule row, after the five integers and the value in column 6.
  if (page.Front == Shift_Rules_Tab_Id) Set_All_Code_Cells(page.Rules, 7, state, Shift_Table_Format);
  else if (page.Front == Shift_General_Tab_Id) Set_All_Code_Cells(page.General, 2, state, Shift_Table_Format);
}

bool Store_Hkl_Shift_Page(const Hkl_Shift_Page& page, std::string& message) {
  message.clear();
  PCR_Phase_Type& f = Phase(page.Phase);
  const int p = page.Pattern;
  // Switching off writes Sol alone; ModS, the values and the codes stay in the model.
  f.Sol = page.In_Use ? 1 : 0;
  if (f.Sol == 0) return true;
  // Sol is written on the line that More switches on: without it the shifts would not reach
  // the saved file.
  if (f.More == 0) f.More = 1;

  // Reads a value cell and its box into PAR / PAR_Code slot k; false when the value is unreadable.
  auto read = [&](const Code_Grid& grid, int column, int row, int slot, const char* format) {
    float value = f.PAR(slot, p);
    const bool ok = Get_Cell_Value(grid, column, row, f.PAR(slot, p), format, value);
    if (ok) f.PAR(slot, p) = value;
    Get_Cell_Refine_Multiplier(grid, column + 1, row, f.PAR_Code(slot, p));
    return ok;
  };
  bool ok = true;
  // read stands before "&& ok" so that one unreadable shift does not keep the later ones from
  // being read.
  for (int i = 1; i <= 3; ++i) ok = read(page.Shifts, 2 * i - 1, 1, Shift_Slot + i, Shift_Fill_Format) && ok;
  if (!ok) {
    message = "Some cells are undefined";
    return false;
  }

  if (page.Front == Shift_Rules_Tab_Id) {
    int n = 0;
    for (int r = 1; r <= Max_Shift_Rules; ++r) {
      std::array<int, 6> hkl{};
      bool row_ok = true;
      for (int i = 1; i <= 5; ++i) row_ok = Read_Integer(page.Rules.At(i, r).Text, hkl[i]) && row_ok;
      // Counting stops at the first incomplete row, so row r is rule r.
      const int slot = Rule_Slot + r;
      float value = f.PAR(slot, p);
      row_ok = row_ok && Get_Cell_Value(page.Rules, 6, r, f.PAR(slot, p), Shift_Table_Format, value);
      // If rows 1 to 3 are complete, row 4 is blank and row 5 is filled, n ends at 3 and row 5 is
      // ignored.
      if (!row_ok) break;
      ++n;
      for (int i = 1; i <= 5; ++i) f.Shift_Cond(i, n) = hkl[i];
      f.PAR(slot, p) = value;
      Get_Cell_Refine_Multiplier(page.Rules, 7, r, f.PAR_Code(slot, p));
    }
    // One rule cannot be stored, because ModS = -1 already means the axis vector. Rows read so far
    // are in the model by now, but ModS is not yet changed.
    if (n < 2) {
      message = "Insufficient number of relations";
      return false;
    }
    f.ModS = -n;
    return true;
  }
  if (page.Front == Shift_General_Tab_Id) {
    const int entry = page.Laue_Selected;
    if (entry < 1 || entry > static_cast<int>(Shift_Laue_Classes.size())) return true;
    const Shift_Laue_Class& c = Shift_Laue_Classes[entry - 1];
    // The class must be known first: its number of quadratic terms decides which slot each
    // coefficient goes to.
    f.ModS = c.Code;
    bool all = true;
    for (int t = 1; t <= c.Quadratic + c.Quartic; ++t)
      all = read(page.General, 2 * t - 1, 1, Coefficient_Slot(c, t), Shift_Table_Format) && all;
    if (!all) message = "Some Cells are undefined";
    return true;
  }
  f.ModS = -1;
  // The components are collected here so that Shift_Axis changes only when all three can be read.
  std::array<float, 3> axis{};
  for (int i = 1; i <= 3; ++i) {
    float& v = axis[i - 1];
    v = f.Shift_Axis[i];
    if (!Get_Cell_Value(page.Axis, i, 1, f.Shift_Axis[i], Shift_Axis_Format, v)) {
      message = "Some cells are undefined in axis vector";
      return false;
    }
  }
  for (int i = 1; i <= 3; ++i) f.Shift_Axis[i] = axis[i - 1];
  return true;
}

}  // namespace tarnvale::editor
