/*
 * Runs an atoms page whose two lower grids list just the atoms that need them, as decided by the
 * option chosen for each atom. Moments_Atom and Terms_Atom map a grid row to its atom, and
 * Terms_Form tells whether a terms row holds form-factor terms or betas. Lay_Out rebuilds grids
 * and maps together after a change of option or count, carrying typed cells over. The store reads
 * through the same maps into copies of the atoms, so maps and grids must not get out of step.
 */
#include "moment_coefficients_page.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "atoms_page.h"
#include "dialog_fields.h"
#include "magnetic_atom_rows.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

constexpr const char* Format = Magnetic_Cell_Format;
constexpr const char* Undefined = "Some Cells are undefined";

int Row_Kind(const Moment_Coefficients_Page& page, int phase, int row) {
  return Magnetic_Row_Kind(page.Option, phase, row);
}
// The rows a kind takes, as the control-file reader reads them: moments for 1, 3 and -3, betas
// for 2 and 3, form-factor terms for 4, 5 and -5.
bool Has_Moment(int kind) { return kind == 1 || kind == 3 || kind == -3; }
bool Has_Betas(int kind) { return kind == 2 || kind == 3; }
bool Has_Form(int kind) { return kind == 4 || kind == 5 || kind == -5; }

void Fill_Terms_Row(Moment_Coefficients_Page& page, int row, const PCR_Atom_Type& a, bool form,
                    const Shared_Code_Counts& counts) {
  // The store names these slot ranges by number, 13 with 6 slots for betas and 19 with 14 for form
  // factors, so a change here has to be matched there.
  Fill_Code_Slots(page.Terms, row, a, form ? apar::FF1 : apar::bet11, form ? 14 : apar::Beta_Count, counts);
}

// The labels and column count of grid 1364 by its form-factor rows F among R rows.
void Lay_Out_Terms(Moment_Coefficients_Page& page, int form, int rows) {
  page.Terms_Labels.fill(std::string{});
  const char* betas[] = {"B11", "B22", "B33", "B12", "B13", "B23"};
  page.Terms_Last_Pair_Disabled = false;
  int columns = 28;
  // Betas alone fill 12 columns; the grid gets 14, with the last pair blank and disabled.
  if (form == 0) {
    columns = 14;
    for (int j = 0; j < 6; ++j) page.Terms_Labels[2 * j + 1] = betas[j];
    page.Terms_Labels[13] = " ";
    page.Terms_Last_Pair_Disabled = true;
  } else if (form == rows) {
    for (int k = 1; k <= 14; ++k) page.Terms_Labels[2 * k - 1] = "F" + std::to_string(k);
  } else {
    // In a mixed grid the first six pairs serve both sorts of row, hence labels such as "B11/F1",
    // while pairs 7 to 14 have a meaning in form-factor rows only.
    for (int j = 0; j < 6; ++j) page.Terms_Labels[2 * j + 1] = std::string(betas[j]) + "/F" + std::to_string(j + 1);
    for (int k = 7; k <= 14; ++k) page.Terms_Labels[2 * k - 1] = "F" + std::to_string(k);
  }
  page.Terms.Resize(page.Terms.Id, columns, page.Terms.Rows);
}

// Grids 1363 and 1364 laid out from the kinds of rows 1..Count. An atom that had a row of the
// same kind keeps its cells (they move with it); an atom new to a grid shows the model's values.
void Lay_Out(Moment_Coefficients_Page& page, int phase, bool from_model) {
  const Shared_Code_Counts counts = Count_Model_Codes();
  // For each atom, its row in the grids as they stand, 0 when it has none. Filling from the model
  // leaves the zeros, so that no cell is carried over.
  quellix::Slot_Vector<int> old_moment(page.Count, 0), old_terms = old_moment;
  quellix::Slot_Vector<int> old_form(page.Count, -1);
  if (!from_model) {
    for (int r = 1; r <= page.Moments_Atom.Last() && r <= page.Moments.Rows; ++r) {
      const int i = page.Moments_Atom[r];
      if (i >= 1 && i <= page.Count) old_moment[i] = r;
    }
    for (int r = 1; r <= page.Terms_Atom.Last() && r <= page.Terms.Rows; ++r) {
      const int i = page.Terms_Atom[r];
      if (i >= 1 && i <= page.Count) {
        old_terms[i] = r;
        old_form[i] = page.Terms_Form[r] != 0 ? 1 : 0;
      }
    }
  }
  // The old grids are copied before the new ones replace them, and the old row maps have been read
  // by now, since the next lines empty them.
  const Code_Grid old_moments = page.Moments, old_term_grid = page.Terms;
  page.Moments_Atom.Resize(0);
  page.Terms_Atom.Resize(0);
  page.Terms_Form.Resize(0);
  int form = 0;
  // Atoms are taken in ascending order and one may enter both grids: kinds 1, 0 and 3 give moment
  // rows for atoms 1 and 3 and a terms row for atom 3.
  for (int i = 1; i <= page.Count; ++i) {
    const int kind = Row_Kind(page, phase, i);
    if (Has_Moment(kind)) page.Moments_Atom.Push_Back(i);
    if (Has_Betas(kind) || Has_Form(kind)) {
      page.Terms_Atom.Push_Back(i);
      page.Terms_Form.Push_Back(Has_Form(kind) ? 1 : 0);
      form += Has_Form(kind);
    }
  }
  const int moment_rows = page.Moments_Atom.Last();
  const int term_rows = page.Terms_Atom.Last();
  page.Moments = Code_Grid(page.Moments.Id, 14, moment_rows);
  page.Terms = Code_Grid(page.Terms.Id, 28, term_rows);
  page.Moments_Enabled = moment_rows > 0;
  page.Terms_Enabled = term_rows > 0;
  // Sets the column count, so it has to come before the rows are filled.
  if (term_rows > 0) Lay_Out_Terms(page, form, term_rows);
  for (int r = 1; r <= moment_rows; ++r) {
    const int i = page.Moments_Atom[r];
    page.Moments.Row_Labels[r] = Magnetic_Left_Label(i);
    const int old = old_moment[i];
    // An atom that left the grid in an earlier layout has no old row, so on its return it shows
    // the model's values and not what was typed before.
    if (old > 0) Copy_Code_Row(old_moments, old, page.Moments, r);
    else Fill_Code_Slots(page.Moments, r, Phase_Model_Atom(phase, i), apar::Rx, 7, counts);
  }
  for (int r = 1; r <= term_rows; ++r) {
    const int i = page.Terms_Atom[r];
    const bool is_form = page.Terms_Form[r] != 0;
    page.Terms.Row_Labels[r] = Magnetic_Left_Label(i);
    const int old = old_terms[i];
    // The same columns stand for other slots in the two sorts of row. An atom going from betas to
    // form factors is therefore filled afresh from the model, while one going from kind 3 to 2
    // keeps its betas.
    if (old > 0 && old_form[i] == (is_form ? 1 : 0)) Copy_Code_Row(old_term_grid, old, page.Terms, r);
    else Fill_Terms_Row(page, r, Phase_Model_Atom(phase, i), is_form, counts);
  }
}

}  // namespace

Moment_Coefficients_Page Fill_Moment_Coefficients_Page(int phase) {
  Moment_Coefficients_Page page;
  const PCR_Phase_Type& f = Phase(phase);
  page.Title = "Atoms Information: Phase " + quellix::system::Write_Format("(i2)", phase);
  const char* cartesian[] = {"Re[x]", "Re[y]", "Re[z]", "Im[x]", "Im[y]", "Im[z]"};
  const char* coefficients[] = {"C1", "C2", "C3", "C4", "C5", "C6"};
  const char* spherical[] = {"Re[m]", "Re[Phi]", "Re[Thet]", "Im[m]", "Im[Phi]", "Im[Thet]"};
  // The sign of Jbt is tested first, so a positive Jbt gives the Cartesian labels even when Isy
  // names basis functions.
  const char** labels = f.Jbt > 0 ? cartesian : f.Isy == Isy_Basis_Functions ? coefficients : spherical;
  for (int j = 0; j < 6; ++j) page.Moment_Labels[2 * j + 1] = labels[j];
  page.Moment_Labels[13] = "MPhase";
  // A phase of more atoms than the spinner offers still shows them all: an OK never drops atoms.
  page.Count = std::clamp(f.Nat, 0, PCR_Max_Atoms);
  page.Atoms_Enabled = page.Count > 0;
  // Sets the options that Lay_Out derives the kinds from, so it must run first.
  Fill_Magnetic_Atom_Rows(page.Atoms, page.Option, phase, page.Count, &PCR_Atom_Type::Spc);
  Lay_Out(page, phase, true);
  return page;
}

void Moment_Coefficients_Type_Changed(Moment_Coefficients_Page& page, int phase, int row, int option) {
  // A refused row or option changes nothing, and the lower grids are then not rebuilt.
  if (Set_Magnetic_Atom_Option(page.Atoms, page.Option, page.Count, row, option)) Lay_Out(page, phase, false);
}

void Moment_Coefficients_Count_Changed(Moment_Coefficients_Page& page, int phase, int count) {
  // The rows of the atoms kept keep their cells; atoms beyond the new count leave the grids.
  page.Count = Resize_Magnetic_Atom_Rows(page.Atoms, page.Option, page.Count, count);
  // Uses the new Count: going from 5 to 3 atoms, the old rows of atoms 4 and 5 are passed over.
  // Added atoms start with the first option, kind 0, and so get no row in the lower grids.
  Lay_Out(page, phase, false);
  page.Atoms_Enabled = page.Count > 0;
}

void Moment_Coefficients_Cell_Changed(Moment_Coefficients_Page& page) {
  const Event_Record& e = Last_Event;
  // Acts only on a move between cells of one grid; entering or leaving a grid updates nothing.
  if (e.Kind != Event_Kind::Field_Changed || e.Field_Left != e.Field_Entered) return;
  if (e.Field_Left == Moment_Atoms_Grid_Id) {
    const int column = Cell_Column(e.Cell_Entered);
    // The atoms grid also has text, option and integer columns, which this range keeps out. The
    // other two grids consist of value and box pairs, so they need no such test.
    if (column >= 6 && column <= 14) Update_Code_Cell(page.Atoms, 2, Format);
  } else if (e.Field_Left == Moment_Parts_Grid_Id) {
    Update_Code_Cell(page.Moments, 2, Format);
  } else if (e.Field_Left == Moment_Terms_Grid_Id) {
    Update_Code_Cell(page.Terms, 2, Format);
  }
}

void Moment_Coefficients_Button(Moment_Coefficients_Page& page, int button) {
  const int n = page.Count;
  // The value columns are the odd ones, with the box of each in the even column after it.
  const std::initializer_list<int> terms{1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27};
  if (button == 1269) Paint_Code_Columns(page.Atoms, {5, 7, 9}, n, "refin");
  if (button == 1509) Paint_Code_Columns(page.Atoms, {11}, n, "refin");
  if (button == 1510 && page.Terms_Enabled) Paint_Code_Columns(page.Terms, terms, page.Terms.Rows, "refin");
  if (button == 1343) {
    Paint_Code_Columns(page.Atoms, {5, 7, 9, 11, 13}, n, "fixed");
    if (page.Moments_Enabled) Paint_Code_Columns(page.Moments, {1, 3, 5, 7, 9, 11, 13}, page.Moments.Rows, "fixed");
    if (page.Terms_Enabled) Paint_Code_Columns(page.Terms, terms, page.Terms.Rows, "fixed");
  }
}

bool Store_Moment_Coefficients_Page(int phase, const Moment_Coefficients_Page& page, std::string& message) {
  // Every cell is read into copies first: a refused OK stores nothing.
  quellix::Slot_Vector<PCR_Atom_Type> atoms;
  // With INT_MAX as the limit no species number can be too large, so the text passed for that case
  // is just a filler.
  if (!Read_Magnetic_Atom_Rows(page.Atoms, page.Option, phase, page.Count, &PCR_Atom_Type::Spc, INT_MAX, Undefined,
                               atoms, message))
    return false;
  const auto terms = [&](int r) { return page.Terms_Form[r] != 0 ? std::pair{19, 14} : std::pair{13, 6}; };
  // The enabled flags need no test, because a disabled grid lists no atoms and its loop makes no
  // turn.
  if (!Read_Code_Slot_Rows(page.Moments, page.Moments_Atom, atoms, 6, 7) ||
      !Read_Code_Slot_Rows(page.Terms, page.Terms_Atom, atoms, terms)) {
    message = Undefined;
    return false;
  }
  return Replace_Phase_Atoms(phase, atoms, message);
}

}  // namespace tarnvale::editor
